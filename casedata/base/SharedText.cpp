// The process-wide table of shared text blocks.

#include "casedata/base/SharedText.h"

#include <functional>
#include <mutex>
#include <unordered_set>

struct SharedTextTable {
  using Block = SharedText::Block;

  // Looks blocks up by their bytes; the hash is kept in the block.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const Block* b) const { return b->hash; }
    std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(const Block* a, const Block* b) const { return a == b; }
    bool operator()(std::string_view a, const Block* b) const { return a == *b->text; }
    bool operator()(const Block* a, std::string_view b) const { return *a->text == b; }
  };

  std::mutex lock;
  std::unordered_set<Block*, Hash, Equal> blocks;

  // Made once and never freed, so that texts dropped late at exit still
  // find it.
  static SharedTextTable& Get() {
    static SharedTextTable* const table = new SharedTextTable();
    return *table;
  }

  // Drops the listed blocks that only the table holds. No handle can take
  // such a block again but through the table, whose lock is held.
  void Sweep() {
    for (auto it = blocks.begin(); it != blocks.end();) {
      Block* b = *it;
      if (b->refs.load(std::memory_order_acquire) == 1) {
        it = blocks.erase(it);
        delete b;
      } else {
        ++it;
      }
    }
  }

  // The listed block of the bytes, held for the caller, or a new block: made
  // from make() (which gives the bytes as a string), listed when there is
  // room.
  template <class Make>
  Block* Find(std::string_view bytes, Make&& make) {
    const std::size_t hash = Hash()(bytes);
    if (bytes.size() > SharedText::kListedLength) return new Block(make(), hash, 1);
    const std::lock_guard<std::mutex> hold(lock);
    if (auto found = blocks.find(bytes); found != blocks.end()) {
      (*found)->refs.fetch_add(1, std::memory_order_relaxed);
      return *found;
    }
    if (blocks.size() >= SharedText::kTableLimit) Sweep();
    if (blocks.size() >= SharedText::kTableLimit) return new Block(make(), hash, 1);
    // One hold for the caller, one for the table.
    Block* made = new Block(make(), hash, 2);
    blocks.insert(made);
    return made;
  }
};

SharedText::Block* SharedText::Find(std::string_view bytes) {
  return SharedTextTable::Get().Find(bytes, [bytes] { return std::string(bytes); });
}

SharedText::Block* SharedText::Find(std::string&& bytes) {
  return SharedTextTable::Get().Find(bytes, [&bytes] { return std::move(bytes); });
}

const Str& SharedText::NullText() noexcept {
  // Never freed, so that null texts read late at exit still read null.
  static const Str* const none = new Str();
  return *none;
}

const SharedText& SharedText::Empty() {
  // Never freed, so that records made or dropped late at exit still read it.
  static const SharedText* const empty = new SharedText(std::string_view());
  return *empty;
}

std::size_t SharedText::TableCount() {
  SharedTextTable& table = SharedTextTable::Get();
  const std::lock_guard<std::mutex> hold(table.lock);
  return table.blocks.size();
}
