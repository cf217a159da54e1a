#pragma once

// SitPositionAdjuster: the marker of a seated character's mesh object.

#include "platform/engine/ScriptBehaviour.h"

// Added to the mesh object of a character who sits down on a seat and
// destroyed when the character gets up; while it is there the seated body's
// height and tilt are corrected. The hospital only adds, finds and removes
// it: the staff subsystem provides the correction.
class SitPositionAdjuster : public platform::engine::ScriptBehaviour {};
