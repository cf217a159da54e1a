#pragma once

// An immutable text that records with equal texts share: a handle to one
// block holding a Str, looked up in a process-wide table.

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "casedata/base/Record.h"
#include "casedata/base/RecordEquality.h"

// A text (a Str: null, empty or some bytes) held in a block that never
// changes once made. Copies share the block; making a text from bytes looks
// them up in a process-wide table and takes the block listed there, so
// records that are handed the same text (every patient asks the same
// questions and hears the same answers) hold it once between them.
//
// A write is always the assignment of another text: the handle takes the
// other block and the old one is untouched, so a write never shows in a
// record that shares the old block.
//
// The table lists at most kTableLimit blocks, of texts up to kListedLength
// bytes. When it is full it first drops the blocks that no text holds any
// more; a text that still finds no room gets a block of its own. Null needs
// no block. Making, copying and dropping texts is thread-safe.
class SharedText {
public:
  static constexpr std::size_t kTableLimit = 4096;
  static constexpr std::size_t kListedLength = 1024;

  // Null.
  SharedText() noexcept = default;
  SharedText(std::nullopt_t) noexcept {}
  SharedText(const Str& text) : m_block(text ? Find(*text) : nullptr) {}
  SharedText(Str&& text) : m_block(text ? Find(std::move(*text)) : nullptr) {}
  SharedText(const std::string& text) : m_block(Find(std::string_view(text))) {}
  SharedText(std::string&& text) : m_block(Find(std::move(text))) {}
  SharedText(std::string_view text) : m_block(Find(text)) {}
  // A null pointer is the null text.
  SharedText(const char* text) : m_block(text ? Find(std::string_view(text)) : nullptr) {}

  SharedText(const SharedText& other) noexcept : m_block(other.m_block) { Hold(m_block); }
  SharedText(SharedText&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
  SharedText& operator=(const SharedText& other) noexcept {
    Hold(other.m_block);
    Drop(std::exchange(m_block, other.m_block));
    return *this;
  }
  SharedText& operator=(SharedText&& other) noexcept {
    if (this != &other) Drop(std::exchange(m_block, std::exchange(other.m_block, nullptr)));
    return *this;
  }
  ~SharedText() { Drop(m_block); }

  // The text; a null text reads as a null Str that lives as long as the
  // process. The reference stays valid while this handle keeps its block.
  const Str& Get() const noexcept { return m_block ? m_block->text : NullText(); }
  operator const Str&() const noexcept { return Get(); }
  bool HasValue() const noexcept { return m_block != nullptr; }

  // A record's write of the text: an equal value (as records compare
  // texts) changes nothing; otherwise the handle takes the value's block.
  // Answers whether the text changed, for the record's notice.
  bool Assign(Str value) {
    if (RecordEquals(Get(), value)) return false;
    *this = SharedText(std::move(value));
    return true;
  }

  // Whether two texts sit in the same block (null texts share none; for
  // tests and callers that skip comparing bytes).
  bool SameBlock(const SharedText& other) const noexcept { return m_block != nullptr && m_block == other.m_block; }

  // Equal texts: both null, or both with the same bytes.
  friend bool operator==(const SharedText& a, const SharedText& b) {
    return a.m_block == b.m_block || a.Get() == b.Get();
  }
  friend bool operator==(const SharedText& a, const Str& b) { return a.Get() == b; }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.m_block && a.m_block->text == b; }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.m_block && *a.m_block->text == b; }
  friend bool operator==(const SharedText& a, const char* b) {
    return b == nullptr ? a.m_block == nullptr : a.m_block && *a.m_block->text == std::string_view(b);
  }

  // The empty text, made once (copying it takes no look-up).
  static const SharedText& Empty();

  // The number of blocks the table lists now (for tests).
  static std::size_t TableCount();

private:
  struct Block {
    explicit Block(std::string bytes, std::size_t hashOfBytes, int holders)
        : refs(holders), text(std::move(bytes)), hash(hashOfBytes) {}
    // The handles holding the block, and the table when it lists it.
    std::atomic<int> refs;
    const Str text;
    const std::size_t hash;
  };
  friend struct SharedTextTable;

  // The table's block of these bytes, held once more for the caller, or a
  // new block.
  static Block* Find(std::string_view bytes);
  static Block* Find(std::string&& bytes);
  static const Str& NullText() noexcept;

  static void Hold(Block* block) noexcept {
    if (block) block->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void Drop(Block* block) noexcept {
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
  }

  Block* m_block = nullptr;
};
