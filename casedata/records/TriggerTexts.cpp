// The table of trigger text blocks that triggers with equal texts share.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "casedata/records/Trigger.h"

namespace {

using Texts = Trigger::Texts;
using Block = std::shared_ptr<const Texts>;

// Hash and equality over the texts a block holds, so that a block is found
// from the plain texts too.
struct TextsHash {
  using is_transparent = void;
  std::size_t operator()(const Texts& t) const {
    const std::hash<Str> h;
    std::size_t v = h(t.id);
    v = v * 0x9E3779B97F4A7C15ull ^ h(t.name);
    v = v * 0x9E3779B97F4A7C15ull ^ h(t.info);
    return v;
  }
  std::size_t operator()(const Block& b) const { return (*this)(*b); }
};

struct TextsEqual {
  using is_transparent = void;
  static bool Same(const Texts& a, const Texts& b) {
    return RecordEquals(a.id, b.id) && RecordEquals(a.name, b.name) && RecordEquals(a.info, b.info);
  }
  bool operator()(const Block& a, const Block& b) const { return Same(*a, *b); }
  bool operator()(const Texts& a, const Block& b) const { return Same(a, *b); }
  bool operator()(const Block& a, const Texts& b) const { return Same(*a, b); }
};

struct Table {
  std::mutex lock;
  std::unordered_set<Block, TextsHash, TextsEqual> blocks;
};

// Made once and never freed, so that triggers written late at exit still
// find it; it starts with the block of three null texts.
Table& TheTable() {
  static Table* const table = [] {
    auto* t = new Table();
    t->blocks.insert(std::make_shared<const Texts>());
    return t;
  }();
  return *table;
}

}  // namespace

const std::shared_ptr<const Trigger::Texts>& Trigger::NullTexts() {
  static const Block* const none = [] {
    Table& table = TheTable();
    const std::lock_guard<std::mutex> hold(table.lock);
    return new Block(*table.blocks.find(Texts{}));
  }();
  return *none;
}

std::shared_ptr<const Trigger::Texts> Trigger::SharedTexts(Texts texts) {
  Table& table = TheTable();
  const std::lock_guard<std::mutex> hold(table.lock);
  if (auto found = table.blocks.find(texts); found != table.blocks.end()) return *found;
  auto made = std::make_shared<const Texts>(std::move(texts));
  if (table.blocks.size() < kSharedTextsLimit) table.blocks.insert(made);
  return made;
}

std::size_t Trigger::SharedTextsCount() {
  Table& table = TheTable();
  const std::lock_guard<std::mutex> hold(table.lock);
  return table.blocks.size();
}
