/*
 * Checks that the dictionary enumerates in the order of adding while looking keys up through a
 * separate index. Small tests fix the rules for order, null and duplicate keys, copying and
 * moving, and version numbers. The last test drives a long pseudo-random run of changes against a
 * plain vector as a model, using a key type whose hashes collide. After each step the two must
 * agree on every key, and at the end on the order.
 */
#include "casedata/base/SerializableDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Exception.h"

namespace {

using Entries = std::vector<std::pair<std::string, int>>;

template <class D>
Entries EntriesOf(const D& d) {
  // Copies the entries out in enumeration order, so a comparison checks order as well as content.
  Entries out;
  for (const auto& [k, v] : d) out.emplace_back(k, v);
  return out;
}

TEST(SerializableDictionaryTest, EnumeratesInTheOrderOfAdding) {
  SerializableDictionary<std::string, int> d;
  d.Add("zeta", 1);
  d.Add("alpha", 2);
  d.Add("mid", 3);
  EXPECT_EQ(EntriesOf(d), (Entries{{"zeta", 1}, {"alpha", 2}, {"mid", 3}}));
  d.SetItem("alpha", 20);  // a present key keeps its place
  d.SetItem("new", 4);     // a new one goes to the end
  EXPECT_TRUE(d.Remove("zeta"));
  EXPECT_FALSE(d.Remove("zeta"));
  d.Add("zeta", 5);  // removed and added again: at the end
  // Alpha kept its place with the new value 20, "new" went behind mid, and zeta lost its first
  // place by being removed.
  EXPECT_EQ(EntriesOf(d), (Entries{{"alpha", 20}, {"mid", 3}, {"new", 4}, {"zeta", 5}}));
  EXPECT_EQ(d.Keys(), (std::vector<std::string>{"alpha", "mid", "new", "zeta"}));
  EXPECT_EQ(d.Values(), (std::vector<int>{20, 3, 4, 5}));
  EXPECT_EQ(d.Count(), 4);
}

TEST(SerializableDictionaryTest, KeysAreUniqueAndNeverNull) {
  SerializableDictionary<Str, Str> d;
  d.Add("a", std::nullopt);  // a null value is fine
  EXPECT_THROW(d.Add("a", "other"), platform::ArgumentException);
  // The stored value is still null, so the refused Add did not overwrite it.
  EXPECT_EQ(d["a"], std::nullopt);
  try {
    d.Add(std::nullopt, "x");
    FAIL();
  } catch (const platform::ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "key");
  }
  EXPECT_THROW(d.SetItem(std::nullopt, "x"), platform::ArgumentNullException);
  EXPECT_THROW(d.ContainsKey(std::nullopt), platform::ArgumentNullException);
  // Find answers a null key with nullptr, whereas ContainsKey and SetItem throw for it.
  EXPECT_EQ(d.Find(std::nullopt), nullptr);
  EXPECT_FALSE(d.TryAdd("a", "x"));
  EXPECT_TRUE(d.TryAdd("b", "x"));
  EXPECT_EQ(d.Count(), 2);
}

TEST(SerializableDictionaryTest, ReadingByKey) {
  SerializableDictionary<std::string, float> d{{"Ibuprofen", 0.5f}};
  EXPECT_EQ(d["Ibuprofen"], 0.5f);
  try {
    (void)d["ibuprofen"];  // keys compare ordinally
    FAIL();
  } catch (const platform::KeyNotFoundException& e) {
    EXPECT_EQ(e.MessageText(), "The given key was not present in the dictionary.");
  }
  // Starts at a value that is not in the dictionary, which shows that a failed TryGetValue leaves
  // the variable alone.
  float v = 9;
  EXPECT_FALSE(d.TryGetValue("x", v));
  EXPECT_EQ(v, 9);
  EXPECT_TRUE(d.TryGetValue("Ibuprofen", v));
  EXPECT_EQ(v, 0.5f);
  EXPECT_TRUE(d.ContainsKey("Ibuprofen"));
  *d.Find("Ibuprofen") = 1.5f;
  // Find gives a pointer to the stored value, so the write through it is visible here.
  EXPECT_EQ(d.Item("Ibuprofen"), 1.5f);
  EXPECT_EQ(d.GetSchema(), nullptr);
}

TEST(SerializableDictionaryTest, ChangingEndsEnumerations) {
  // One kind of change per round: add, remove, overwrite, clear. Overwriting a present key counts
  // as a change too, although no entry moves.
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    SerializableDictionary<std::string, int> d{{"a", 1}, {"b", 2}};
    EXPECT_THROW(
        {
          for (const auto& e : d) {
            if (kind == 0) d.Add("c", 3);
            if (kind == 1) d.Remove(e.first);  // the node under the iterator goes away
            if (kind == 2) d.SetItem("a", 7);
            if (kind == 3) d.Clear();
          }
        },
        platform::InvalidOperationException);
  }
  // Reading does not count as a change.
  SerializableDictionary<std::string, int> d{{"a", 1}};
  for (const auto& e : d) EXPECT_TRUE(d.ContainsKey(e.first));
}

TEST(SerializableDictionaryTest, AVersionNamesOneDictionaryInOneState) {
  using D = SerializableDictionary<std::string, int>;
  std::vector<std::uint64_t> seen;
  // Records the version after each step; all the recorded values are compared together at the end.
  auto note = [&seen](const D& d) { seen.push_back(d.Version()); };
  D d;
  note(d);
  d.Add("a", 1), note(d);
  d.SetItem("a", 2), note(d);
  d.SetItem("b", 3), note(d);
  d.Remove("a"), note(d);
  d.Clear(), note(d);
  D copy = d;
  // A copy has the same content but must get a version of its own, or something keyed on the
  // version would take the two dictionaries for one.
  note(copy);
  D moved = std::move(copy);
  note(moved);
  note(copy);  // NOLINT(bugprone-use-after-move): the emptied source changed too
  // Dictionaries made one after another (often at the same address) never
  // share a version either.
  for (int i = 0; i < 100; ++i) {
    auto fresh = std::make_unique<D>();
    note(*fresh);
    fresh->Add("a", i);
    note(*fresh);
  }
  // Failing and reading change nothing.
  d.Add("b", 1);
  const std::uint64_t before = d.Version();
  EXPECT_THROW(d.Add("b", 2), platform::ArgumentException);
  EXPECT_FALSE(d.TryAdd("b", 2));
  EXPECT_FALSE(d.Remove("none"));
  (void)d.Find("b");
  EXPECT_EQ(d.Version(), before);

  // Zero must not occur as a version, not even for a dictionary that was just made.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 0u), 0);
  // Sorting puts equal versions side by side, so finding no equal neighbours proves that all 209
  // recorded values differ: nine from the steps above and two from each of the 100 rounds.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

TEST(SerializableDictionaryTest, CopiesAreIndependentAndMovesEmptyTheSource) {
  SerializableDictionary<std::string, int> d{{"a", 1}, {"b", 2}};
  auto copy = d;
  copy.SetItem("a", 10);
  copy.Remove("b");
  EXPECT_EQ(EntriesOf(d), (Entries{{"a", 1}, {"b", 2}}));
  EXPECT_EQ(EntriesOf(copy), (Entries{{"a", 10}}));
  copy = d;
  EXPECT_EQ(EntriesOf(copy), EntriesOf(d));
  auto moved = std::move(copy);
  EXPECT_EQ(EntriesOf(moved), (Entries{{"a", 1}, {"b", 2}}));
  EXPECT_TRUE(moved.ContainsKey("b"));  // the index survived the move
  EXPECT_EQ(copy.Count(), 0);           // NOLINT(bugprone-use-after-move): left empty on purpose
  copy.Add("c", 3);
  EXPECT_EQ(EntriesOf(copy), (Entries{{"c", 3}}));
}

TEST(SerializableDictionaryTest, EnumerationKeys) {
  enum class TextEntries { Description, Title };
  SerializableDictionary<TextEntries, Str> d;
  d.Add(TextEntries::Title, "T");
  d.Add(TextEntries::Description, "D");
  // Title comes first because it was added first, although Description has the lower enumerator
  // value.
  EXPECT_EQ(d.Keys(), (std::vector<TextEntries>{TextEntries::Title, TextEntries::Description}));
}


// Keys whose hashes collide on purpose (and run round the end of the index),
// so that adding and removing exercise the index's probing and the closing of
// the gaps a removal leaves.
struct CollidingKey {
  int v = 0;
  bool operator==(const CollidingKey&) const = default;
};

}  // namespace

// A specialization cannot be declared inside the unnamed namespace, which is why that namespace
// closes before it and opens again after it. It must also come before the first dictionary that
// uses this key.
template <>
struct DictionaryKeyTraits<CollidingKey> {
  // Hashes 0 and 1 included, which the index tells apart by the keys alone.
  static std::size_t Hash(const CollidingKey& k) {
    const int r = k.v % 5;
    // The remainders 0 to 4 give the hashes 0, 1, 19, 26 and 33. The 40 keys of the test below
    // thus share five hashes, eight keys to each.
    return r < 2 ? static_cast<std::size_t>(r) : static_cast<std::size_t>(r) * 7 + 5;
  }
  static bool Equal(const CollidingKey& a, const CollidingKey& b) { return a == b; }
  static bool IsNull(const CollidingKey&) { return false; }
};

namespace {

TEST(SerializableDictionaryTest, LookUpsStayRightThroughAddsAndRemovesOfCollidingKeys) {
  SerializableDictionary<CollidingKey, int> d;
  std::vector<std::pair<int, int>> model;  // the entries in enumeration order
  // The fixed seed makes each run take the same steps, so a failure comes back at the step number
  // it printed.
  unsigned state = 12345;
  // Unsigned arithmetic wraps without error, and the shift drops the low bits, which repeat
  // quickly in this kind of generator.
  auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
  for (int step = 0; step < 3000; ++step) {
    const int key = static_cast<int>(next() % 40);
    auto inModel = std::find_if(model.begin(), model.end(), [key](const auto& e) { return e.first == key; });
    switch (next() % 3) {
      case 0:
        // The expected answer is taken from the model before the model is updated: TryAdd succeeds
        // exactly when the key was absent.
        EXPECT_EQ(d.TryAdd(CollidingKey{key}, step), inModel == model.end());
        if (inModel == model.end()) model.emplace_back(key, step);
        break;
      case 1:
        d.SetItem(CollidingKey{key}, step);
        if (inModel == model.end()) model.emplace_back(key, step);
        else inModel->second = step;
        break;
      default:
        EXPECT_EQ(d.Remove(CollidingKey{key}), inModel != model.end());
        // Erasing from the vector keeps the order of the rest, as the dictionary must.
        if (inModel != model.end()) model.erase(inModel);
    }
    ASSERT_EQ(d.Count(), static_cast<int>(model.size())) << "step " << step;
    // Looks up all 40 keys after each step and not just the changed one, because a removal that
    // closes a gap wrongly would lose some other key with a colliding hash.
    for (int k = 0; k < 40; ++k) {
      auto m = std::find_if(model.begin(), model.end(), [k](const auto& e) { return e.first == k; });
      const int* found = d.Find(CollidingKey{k});
      ASSERT_EQ(found != nullptr, m != model.end()) << "key " << k << " at step " << step;
      if (found) {
        ASSERT_EQ(*found, m->second);
      }
    }
  }
  std::vector<std::pair<int, int>> enumerated;
  for (const auto& [k, v] : d) enumerated.emplace_back(k.v, v);
  EXPECT_EQ(enumerated, model);
}

}  // namespace
