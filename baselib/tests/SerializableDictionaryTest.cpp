#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "baselib/BaseLibTypes.h"
#include "baselib/SerializableDictionary.h"
#include "baselib/XmlData.h"
#include "platform/core/Exception.h"
#include "platform/core/XmlObjectSerializer.h"

namespace {

using Dictionary = Serialization::SerializableDictionary<std::string, int>;
using Model = std::vector<std::pair<std::string, int>>;

// The reference: the entries in a plain vector, searched in order.
Model::iterator FindIn(Model& model, const std::string& key) {
  return std::find_if(model.begin(), model.end(), [&key](const auto& e) { return e.first == key; });
}

// Compares everything the dictionary shows with the model: the count, the
// entries in order by iteration and by position, and a look-up of every key
// of the key space (present or not).
void ExpectSame(const Dictionary& d, Model& model, int keySpace) {
  ASSERT_EQ(d.Count(), model.size());
  EXPECT_EQ(d.Empty(), model.empty());
  Model seen(d.begin(), d.end());
  ASSERT_EQ(seen, model);
  for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(d.EntryAt(i), model[i]) << "position " << i;
  for (int k = 0; k < keySpace; ++k) {
    const std::string key = "k" + std::to_string(k);
    auto it = FindIn(model, key);
    const int* found = d.Find(key);
    ASSERT_EQ(found != nullptr, it != model.end()) << key;
    EXPECT_EQ(d.ContainsKey(key), it != model.end()) << key;
    if (found != nullptr) {
      EXPECT_EQ(*found, it->second) << key;
    }
  }
}

// Random sequences of every change and read against the model. The key
// spaces keep a dictionary below the size where it indexes its keys, move
// it across that size both ways, and keep it large with many removals.
TEST(SerializableDictionaryTest, RandomChangesMatchAnOrderedReference) {
  struct Case {
    const char* name;
    std::uint32_t seed;
    int keySpace;
    int steps;
    int removeWeight;  // out of 10 changes
  };
  const Case cases[] = {
      {"small", 1, 5, 2000, 4},
      {"across the index size", 2, 12, 4000, 5},
      {"across the index size, mostly removing", 3, 14, 4000, 7},
      {"large", 4, 300, 6000, 4},
      {"large, mostly removing", 5, 300, 6000, 6},
      {"large, few removals", 6, 500, 4000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(c.seed);
    auto draw = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    Dictionary d;
    Model model;
    for (int step = 0; step < c.steps; ++step) {
      const std::string key = "k" + std::to_string(draw(c.keySpace));
      const int value = draw(1000);
      auto it = FindIn(model, key);
      const int op = draw(10);
      if (op < c.removeWeight) {
        const bool present = it != model.end();
        if (present) model.erase(it);
        ASSERT_EQ(d.Remove(key), present) << "step " << step;
      } else if (op == 9 && draw(20) == 0) {
        d.Clear();
        model.clear();
      } else {
        switch (draw(3)) {
          case 0:
            if (it != model.end()) it->second = value;
            else model.emplace_back(key, value);
            d.Set(key, value);
            break;
          case 1:
            ASSERT_EQ(d.TryAdd(key, value), it == model.end()) << "step " << step;
            if (it == model.end()) model.emplace_back(key, value);
            break;
          default:
            if (it == model.end()) {
              d.Add(key, value);
              model.emplace_back(key, value);
            } else {
              EXPECT_THROW(d.Add(key, value), platform::ArgumentException);
            }
        }
      }
      ASSERT_EQ(d.Count(), model.size()) << "step " << step;
      if (step % 97 == 0) {
        // A copy (vacant places and all) goes on in place of the original.
        Dictionary copy(d);
        Dictionary assigned;
        assigned = copy;
        d.Set("gone", 0);
        d = std::move(assigned);
      }
      if (step % 7 == 0) {
        ASSERT_NO_FATAL_FAILURE(ExpectSame(d, model, c.keySpace)) << "step " << step;
      }
    }
    ExpectSame(d, model, c.keySpace);
  }
}

// Removing every entry of a large dictionary one by one, in the order they
// came, backwards, and from the middle outwards; after each removal the rest
// stays in order and a removed key added again goes to the end.
TEST(SerializableDictionaryTest, RemovingAllEntriesKeepsTheOrderOfTheRest) {
  constexpr int kCount = 40;
  struct Case {
    const char* name;
    std::vector<int> order;
  };
  std::vector<int> forwards(kCount), backwards(kCount), outwards;
  for (int i = 0; i < kCount; ++i) forwards[i] = i, backwards[i] = kCount - 1 - i;
  for (int i = 0; i < kCount / 2; ++i) outwards.push_back(kCount / 2 + i), outwards.push_back(kCount / 2 - 1 - i);
  const Case cases[] = {{"in order", forwards}, {"backwards", backwards}, {"from the middle", outwards}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dictionary d;
    Model model;
    for (int i = 0; i < kCount; ++i) {
      d.Add("k" + std::to_string(i), i);
      model.emplace_back("k" + std::to_string(i), i);
    }
    for (int i : c.order) {
      const std::string key = "k" + std::to_string(i);
      ASSERT_TRUE(d.Remove(key));
      EXPECT_FALSE(d.Remove(key));
      model.erase(FindIn(model, key));
      ASSERT_NO_FATAL_FAILURE(ExpectSame(d, model, kCount));
    }
    // Emptied, the dictionary works as a new one.
    d.Set("k3", 3);
    d.Set("k1", 1);
    EXPECT_EQ(Model(d.begin(), d.end()), (Model{{"k3", 3}, {"k1", 1}}));
  }
  // A removed key added again goes to the end; the others keep their places.
  Dictionary d;
  for (int i = 0; i < 20; ++i) d.Set("k" + std::to_string(i), i);
  d.Remove("k4");
  d.Set("k4", 44);
  d.Set("k5", 55);
  EXPECT_EQ(d.EntryAt(3), (std::pair<std::string, int>("k3", 3)));
  EXPECT_EQ(d.EntryAt(4), (std::pair<std::string, int>("k5", 55)));
  EXPECT_EQ(d.EntryAt(19), (std::pair<std::string, int>("k4", 44)));
}

// A removed value is released by the removal itself, whether the dictionary
// is small or large and the entry last or not.
TEST(SerializableDictionaryTest, RemoveReleasesTheValueAtOnce) {
  struct Case {
    const char* name;
    int size;
    int removed;
  };
  const Case cases[] = {{"small, first", 3, 0}, {"small, last", 3, 2},  {"large, first", 30, 0},
                        {"large, middle", 30, 17}, {"large, last", 30, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Serialization::SerializableDictionary<std::string, std::shared_ptr<int>> d;
    std::vector<std::weak_ptr<int>> watched;
    for (int i = 0; i < c.size; ++i) {
      auto value = std::make_shared<int>(i);
      watched.push_back(value);
      d.Set("k" + std::to_string(i), std::move(value));
    }
    ASSERT_TRUE(d.Remove("k" + std::to_string(c.removed)));
    for (int i = 0; i < c.size; ++i) EXPECT_EQ(watched[static_cast<std::size_t>(i)].expired(), i == c.removed) << i;
  }
}

// The saved form of a dictionary that lost entries is that of a dictionary
// built with the remaining entries in their order.
TEST(SerializableDictionaryTest, SavedFormAfterRemovalsListsTheRestInOrder) {
  baselib::EnsureTypesRegistered();
  const platform::TypeRegistry& registry = platform::TypeRegistry::Global();
  auto node = [](int i) { return std::make_shared<XmlData>(Str("v" + std::to_string(i))); };
  XmlData::Children changed, built;
  for (int i = 0; i < 24; ++i) changed.Set("c" + std::to_string(i), node(i));
  for (int i = 0; i < 24; ++i)
    if (i % 3 != 1) {
      ASSERT_TRUE(changed.Remove("c" + std::to_string(i)));
    }
  changed.Set("c0", node(100));
  for (int i = 1; i < 24; i += 3) built.Set("c" + std::to_string(i), node(i));
  built.Set("c0", node(100));
  const platform::XmlWriteOptions options{.indent = false, .encoding = ""};
  const std::string xml = platform::XmlObjectSerializer::Write(registry, changed, options);
  EXPECT_EQ(xml, platform::XmlObjectSerializer::Write(registry, built, options));
  auto back = platform::XmlObjectSerializer::ReadText<XmlData::Children>(registry, xml);
  ASSERT_EQ(back.Count(), 9u);
  EXPECT_EQ(back.EntryAt(8).first, "c0");
  EXPECT_EQ(*back.At("c22")->Data, "v22");
}

}  // namespace
