// Compiled only to make the shared precompiled header its targets reuse.
