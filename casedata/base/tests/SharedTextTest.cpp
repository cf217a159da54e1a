// Shared texts read and compare as the plain texts they were made from,
// whatever the order of makings, copies, moves and drops; equal texts share
// one block while the table has room, and a full table still gives every
// text its bytes.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "casedata/base/SharedText.h"

namespace {

// The plain texts of the runs: null, empty, short (kept inside the string),
// long, and one too long for the table.
std::vector<Str> Texts() {
  return {Str(),
          Str(""),
          Str("Q1"),
          Str("Q_BESCHWERDEN"),
          Str("Seit drei Tagen habe ich Husten und Fieber."),
          Str("Seit drei Tagen habe ich Husten und Fieber!"),
          Str(std::string(SharedText::kListedLength + 1, 'x'))};
}

bool Listable(const Str& s) { return s && s->size() <= SharedText::kListedLength; }

// Makes the text from the plain one in one of the ways callers do.
SharedText Make(const Str& plain, std::size_t way) {
  if (!plain) return way % 2 == 0 ? SharedText() : SharedText(Str());
  switch (way % 6) {
    case 0: return SharedText(plain);
    case 1: return SharedText(Str(plain));
    case 2: return SharedText(*plain);
    case 3: return SharedText(std::string(*plain));
    case 4: return SharedText(std::string_view(*plain));
    default: return SharedText(plain->c_str());
  }
}

// Seeded runs over a few texts and their plain twins: makings in every way,
// copies, assignments (self-assignment too), moves and drops. After every
// step each text reads and compares as its twin (with every kind of
// operand), and two texts share a block exactly when their twins are equal
// and fit the table.
TEST(SharedTextTest, TextsReadCompareAndShareAsPlainTextsWhateverTheOrderOfWrites) {
  const std::vector<Str> texts = Texts();
  const bool room = SharedText::TableCount() + 2 * texts.size() < SharedText::kTableLimit;
  constexpr std::size_t kSlots = 8;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::vector<SharedText> shared(kSlots);
    std::vector<Str> plain(kSlots);
    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE(step);
      const std::size_t i = pick(kSlots);
      const std::size_t j = pick(kSlots);
      switch (pick(6)) {
        case 0:
        case 1: {
          const Str& text = texts[pick(texts.size())];
          shared[i] = Make(text, pick(6));
          plain[i] = text;
          break;
        }
        case 2:
          shared[i] = shared[j];
          plain[i] = plain[j];
          break;
        case 3: {
          SharedText moved(std::move(shared[j]));
          ASSERT_FALSE(shared[j].HasValue());
          shared[i] = std::move(moved);
          plain[i] = plain[j];
          if (i != j) plain[j] = Str();
          break;
        }
        case 4:
          // Moving a text into itself (i == j) keeps it.
          shared[i] = std::move(shared[j]);
          plain[i] = plain[j];
          if (i != j) plain[j] = Str();
          break;
        case 5:
          shared[i] = SharedText();
          plain[i] = Str();
          break;
      }
      for (std::size_t a = 0; a < kSlots; ++a) {
        ASSERT_EQ(shared[a].Get(), plain[a]) << a;
        ASSERT_EQ(shared[a].HasValue(), plain[a].has_value()) << a;
        ASSERT_TRUE(shared[a] == plain[a]) << a;
        ASSERT_EQ(shared[a] == "Q1", plain[a] == Str("Q1")) << a;
        ASSERT_EQ(shared[a] == std::string("Q1"), plain[a] == Str("Q1")) << a;
        ASSERT_EQ(shared[a] == static_cast<const char*>(nullptr), !plain[a]) << a;
        for (std::size_t b = 0; b < kSlots; ++b) {
          ASSERT_EQ(shared[a] == shared[b], plain[a] == plain[b]) << a << " and " << b;
          // A text too long for the table is shared by its copies only.
          if (plain[a] && !Listable(plain[a])) {
            if (shared[a].SameBlock(shared[b])) {
              ASSERT_EQ(plain[a], plain[b]) << a << " and " << b;
            }
            continue;
          }
          const bool share = plain[a] && plain[a] == plain[b];
          if (room) {
            ASSERT_EQ(shared[a].SameBlock(shared[b]), share) << a << " and " << b;
          }
        }
      }
    }
  }
}

// Null and empty are different texts; the empty text is one block.
TEST(SharedTextTest, NullAndEmptyStayApart) {
  const SharedText null;
  const SharedText empty("");
  EXPECT_FALSE(null.HasValue());
  EXPECT_TRUE(empty.HasValue());
  EXPECT_FALSE(null == empty);
  EXPECT_EQ(null.Get(), Str());
  EXPECT_EQ(empty.Get(), Str(""));
  EXPECT_TRUE(SharedText::Empty() == empty);
  EXPECT_TRUE(SharedText::Empty().SameBlock(empty));
  EXPECT_FALSE(null.SameBlock(SharedText()));
}

// Many more distinct texts than the table lists, every third held: the
// table stays within its limit, the blocks nobody holds make room, and
// every text held still reads its own bytes.
TEST(SharedTextTest, AFullTableDropsUnheldBlocksAndStillGivesEveryTextItsBytes) {
  std::vector<SharedText> held;
  std::vector<std::string> bytes;
  for (std::size_t n = 0; n < 3 * SharedText::kTableLimit; ++n) {
    std::string text = "Antwort Nummer " + std::to_string(n) + " des Patienten";
    SharedText made(text);
    ASSERT_LE(SharedText::TableCount(), SharedText::kTableLimit);
    if (n % 3 == 0) {
      held.push_back(made);
      bytes.push_back(std::move(text));
    }
  }
  for (std::size_t k = 0; k < held.size(); ++k) ASSERT_EQ(held[k].Get(), Str(bytes[k])) << k;
  // A text made again equals the one held, shared or not.
  for (std::size_t k = 0; k < held.size(); k += 97) EXPECT_TRUE(SharedText(bytes[k]) == held[k]) << k;
  held.clear();
  // Once nothing holds them, the next text that finds the table full
  // clears them out and is listed.
  std::vector<SharedText> fresh;
  for (std::size_t n = 0; n < SharedText::kTableLimit; ++n) fresh.emplace_back("Neu " + std::to_string(n));
  EXPECT_TRUE(SharedText("Neu 17").SameBlock(fresh[17]));
  EXPECT_TRUE(SharedText("Neu 4000").SameBlock(fresh[4000]));
}

// Threads making, copying and dropping the same and distinct texts (enough
// to fill the table again and again) each read back their own bytes.
TEST(SharedTextTest, ThreadsMakingAndDroppingTextsReadTheirOwnBytes) {
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  std::vector<int> wrong(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      std::mt19937 rng(static_cast<unsigned>(t + 1));
      std::vector<SharedText> mine(16);
      std::vector<std::string> expect(16);
      for (int step = 0; step < 20000; ++step) {
        const std::size_t i = rng() % mine.size();
        const unsigned r = rng();
        std::string text = r % 2 ? "gemeinsam " + std::to_string(r % 8) : "eigen " + std::to_string(t) + " " +
                                                                              std::to_string(step);
        mine[i] = SharedText(text);
        expect[i] = std::move(text);
        const std::size_t k = rng() % mine.size();
        if (mine[k].HasValue() && *mine[k].Get() != expect[k]) ++wrong[t];
        SharedText copy = mine[k];
        if (copy.HasValue() && *copy.Get() != expect[k]) ++wrong[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

}  // namespace
