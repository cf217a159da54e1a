/*
 * Exercises change notification from the setter down to the subscriber. A setter compares the new
 * value with the stored one, stores a changed value and reports its name; the report reaches the
 * subscribers only while the interceptor is enabled. The switch and the changed flag are static
 * and shared by all records, and several tests count on finding both off at their start. Tests
 * that look at raised names therefore enable the interceptor first, while those about storing
 * leave it alone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "casedata/base/Identifier.h"
#include "casedata/base/NotifierList.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/PropertyChangedNotificationInterceptor.h"
#include "casedata/base/VersionData.h"
#include "platform/core/Log.h"
#include "casedata/base/tests/NotificationTestSupport.h"

namespace {

using Interceptor = PropertyChangedNotificationInterceptor;

// Red is the first value and the default of Sample, so the table can test a write that changes
// nothing.
enum class Colour { Red, Green };

// A record with one change-notified property of every kind of value.
class Sample : public NotifyingRecord {
public:
  // The setters take their values by copy and move them on, so a caller's own object is not
  // altered by a write.
  const Str& Text() const { return m_text; }
  void SetText(Str v) { SetAndNotify(m_text, std::move(v), "Text"); }
  int Count() const { return m_count; }
  void SetCount(int v) { SetAndNotify(m_count, v, "Count"); }
  float Ratio() const { return m_ratio; }
  void SetRatio(float v) { SetAndNotify(m_ratio, v, "Ratio"); }
  bool Flag() const { return m_flag; }
  void SetFlag(bool v) { SetAndNotify(m_flag, v, "Flag"); }
  Colour Tint() const { return m_tint; }
  void SetTint(Colour v) { SetAndNotify(m_tint, v, "Tint"); }
  const std::optional<int>& Limit() const { return m_limit; }
  void SetLimit(std::optional<int> v) { SetAndNotify(m_limit, v, "Limit"); }
  const Ptr<VersionData>& Version() const { return m_version; }
  void SetVersion(Ptr<VersionData> v) { SetAndNotify(m_version, std::move(v), "Version"); }
  const Ptr<Identifier>& Entry() const { return m_entry; }
  void SetEntry(Ptr<Identifier> v) { SetAndNotify(m_entry, std::move(v), "Entry"); }
  const NotifierList<Str>& Tags() const { return m_tags; }
  void SetTags(NotifierList<Str> v) { SetAndNotify(m_tags, std::move(v), "Tags"); }

private:
  // The defaults matter to the comparison table: cases with an empty first step start from null
  // text, zero, false, Red, no limit and an empty list.
  Str m_text;
  int m_count = 0;
  float m_ratio = 0;
  bool m_flag = false;
  Colour m_tint = Colour::Red;
  std::optional<int> m_limit;
  Ptr<VersionData> m_version;
  Ptr<Identifier> m_entry;
  NotifierList<Str> m_tags;
};

// Collects what a record's subscribers receive.
struct Recorder {
  // Names and senders grow together, so the same index in both describes one notification.
  std::vector<std::string> names;
  std::vector<INotifyPropertyChanged*> senders;
  PropertyChangedHandler Handler() {
    // The handler holds a pointer to this recorder, so the recorder must stay in place for as long
    // as a record may still raise.
    return [this](INotifyPropertyChanged& sender, std::string_view name) {
      senders.push_back(&sender);
      names.emplace_back(name);
    };
  }
};

TEST(ChangeNotificationTest, DisabledInterceptorStopsEverything) {
  Sample s;
  Recorder r;
  s.SubscribePropertyChanged(r.Handler());
  std::vector<std::string> passed;
  // The observer would see a change that passes the interceptor even if no subscriber did, so an
  // empty list shows that the change was stopped there.
  Interceptor::SetPassObserver([&](INotifyPropertyChanged*, std::string_view n) { passed.emplace_back(n); });
  s.SetText("a");
  s.SetCount(3);
  EXPECT_EQ(s.Text(), "a");  // the value is stored all the same
  EXPECT_EQ(s.Count(), 3);
  EXPECT_TRUE(r.names.empty());
  EXPECT_TRUE(passed.empty());
  EXPECT_FALSE(Interceptor::ProtertyHasChanged);
}

TEST(ChangeNotificationTest, EnabledMarksAndRaisesExactNames) {
  Interceptor::SetEnabled(true);
  Sample s;
  Recorder first, second;
  s.SubscribePropertyChanged(first.Handler());
  s.SubscribePropertyChanged(second.Handler());
  // Enabling and subscribing do not set the flag; the first real change does.
  EXPECT_FALSE(Interceptor::ProtertyHasChanged);
  s.SetText("a");
  EXPECT_TRUE(Interceptor::ProtertyHasChanged);
  s.SetCount(1);
  s.SetTint(Colour::Green);
  EXPECT_EQ(first.names, (std::vector<std::string>{"Text", "Count", "Tint"}));
  // Both subscribers get the same names in the same order.
  EXPECT_EQ(second.names, first.names);
  ASSERT_EQ(first.senders.size(), 3u);
  // The cast gives the base address, which is what the handler receives as its sender.
  EXPECT_EQ(first.senders[0], static_cast<INotifyPropertyChanged*>(&s));

  // The flag is never cleared by the library.
  Interceptor::SetEnabled(false);
  EXPECT_TRUE(Interceptor::ProtertyHasChanged);
}

// Marking the flag does not depend on anyone listening: the write from false to true sets it with
// no handler present.
TEST(ChangeNotificationTest, WithoutSubscribersOnlyTheFlagIsSet) {
  Interceptor::SetEnabled(true);
  Sample s;
  s.SetFlag(true);
  EXPECT_TRUE(Interceptor::ProtertyHasChanged);
  EXPECT_TRUE(s.Flag());
}

// Each case writes a starting value, subscribes, writes once more and counts the notices. A pair
// such as 5 then 6 must give one, 5 then 5 none.
TEST(ChangeNotificationTest, ComparisonTable) {
  Interceptor::SetEnabled(true);
  auto version = std::make_shared<VersionData>(0, 2, 3);
  auto entry = std::make_shared<Identifier>("a", "b");
  const float nan = std::numeric_limits<float>::quiet_NaN();

  // The lambdas that take version, entry or nan capture the objects made above, so that "same
  // record" really writes one object twice, while its distinct twin is built inside the second
  // step.
  struct Case {
    const char* what;
    std::function<void(Sample&)> before;  // sets the stored value
    std::function<void(Sample&)> set;     // sets the new value
    bool reported;
  } cases[] = {
      {"equal text", [](Sample& s) { s.SetText("Blut"); }, [](Sample& s) { s.SetText(std::string("Blut")); }, false},
      {"text differs in case", [](Sample& s) { s.SetText("blut"); }, [](Sample& s) { s.SetText("Blut"); }, true},
      {"null to empty", [](Sample&) {}, [](Sample& s) { s.SetText(""); }, true},
      {"empty to null", [](Sample& s) { s.SetText(""); }, [](Sample& s) { s.SetText(std::nullopt); }, true},
      {"null to null", [](Sample&) {}, [](Sample& s) { s.SetText(std::nullopt); }, false},
      {"equal number", [](Sample& s) { s.SetCount(5); }, [](Sample& s) { s.SetCount(5); }, false},
      {"other number", [](Sample& s) { s.SetCount(5); }, [](Sample& s) { s.SetCount(6); }, true},
      {"default number", [](Sample&) {}, [](Sample& s) { s.SetCount(0); }, false},
      {"zero and minus zero", [](Sample&) {}, [](Sample& s) { s.SetRatio(-0.0f); }, false},
      {"NaN twice", [nan](Sample& s) { s.SetRatio(nan); }, [nan](Sample& s) { s.SetRatio(nan); }, false},
      {"number to NaN", [](Sample&) {}, [nan](Sample& s) { s.SetRatio(nan); }, true},
      {"equal flag", [](Sample&) {}, [](Sample& s) { s.SetFlag(false); }, false},
      {"equal enumeration", [](Sample&) {}, [](Sample& s) { s.SetTint(Colour::Red); }, false},
      {"optional without value", [](Sample&) {}, [](Sample& s) { s.SetLimit(std::nullopt); }, false},
      {"optional 0 from none", [](Sample&) {}, [](Sample& s) { s.SetLimit(0); }, true},
      {"equal optional", [](Sample& s) { s.SetLimit(4); }, [](Sample& s) { s.SetLimit(4); }, false},
      {"version by value", [&](Sample& s) { s.SetVersion(version); },
       [](Sample& s) { s.SetVersion(std::make_shared<VersionData>(0, 2, 3)); }, false},
      {"other version", [&](Sample& s) { s.SetVersion(version); },
       [](Sample& s) { s.SetVersion(std::make_shared<VersionData>(0, 2, 4)); }, true},
      {"version to null", [&](Sample& s) { s.SetVersion(version); }, [](Sample& s) { s.SetVersion(nullptr); }, true},
      {"same record", [&](Sample& s) { s.SetEntry(entry); }, [&](Sample& s) { s.SetEntry(entry); }, false},
      {"equal but distinct record", [&](Sample& s) { s.SetEntry(entry); },
       [](Sample& s) { s.SetEntry(std::make_shared<Identifier>("a", "b")); }, true},
      // A list handed to a setter is always another list than the stored one.
      {"list with equal items", [](Sample&) {}, [](Sample& s) { s.SetTags(NotifierList<Str>()); }, true},
      {"list of itself", [](Sample&) {}, [](Sample& s) { s.SetTags(s.Tags()); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sample s;
    // Runs before the subscription, so the notice of the starting value is not counted.
    c.before(s);
    Recorder r;
    s.SubscribePropertyChanged(r.Handler());
    c.set(s);
    // Exactly one notice is expected for a change, so a setter that reported twice would fail too.
    EXPECT_EQ(r.names.size(), c.reported ? 1u : 0u);
  }
}

// The comparison decides about storing as well as reporting, so this holds with the interceptor
// left off. For an equal version the setter keeps the old pointer, and others who hold that object
// still share it with the record.
TEST(ChangeNotificationTest, EqualValueKeepsTheStoredObject) {
  Sample s;
  auto stored = std::make_shared<VersionData>(1, 2, 3);
  s.SetVersion(stored);
  s.SetVersion(std::make_shared<VersionData>(1, 2, 3));
  EXPECT_EQ(s.Version().get(), stored.get());
  s.SetVersion(std::make_shared<VersionData>(1, 2, 4));
  EXPECT_NE(s.Version().get(), stored.get());

  auto entry = std::make_shared<Identifier>("x", "y");
  s.SetEntry(entry);
  auto twin = std::make_shared<Identifier>("x", "y");
  s.SetEntry(twin);  // records compare by identity: the twin replaces it
  EXPECT_EQ(s.Entry().get(), twin.get());
}

TEST(ChangeNotificationTest, UnsubscribeAndCopies) {
  Interceptor::SetEnabled(true);
  Sample s;
  Recorder a, b;
  const auto ta = s.SubscribePropertyChanged(a.Handler());
  s.SubscribePropertyChanged(b.Handler());
  // A null handler is not subscribed and gets token 0, which the unsubscribe call below refuses as
  // well.
  EXPECT_EQ(s.SubscribePropertyChanged(nullptr), 0u);
  EXPECT_TRUE(s.UnsubscribePropertyChanged(ta));
  // A token works once; the second use finds nothing to remove and answers false.
  EXPECT_FALSE(s.UnsubscribePropertyChanged(ta));
  EXPECT_FALSE(s.UnsubscribePropertyChanged(0));
  s.SetCount(1);
  EXPECT_TRUE(a.names.empty());
  EXPECT_EQ(b.names.size(), 1u);

  // Subscribers are not part of the record: a copy has none, and assigning
  // keeps the target's own.
  Sample copy = s;
  // The original's subscriber b stays at one notice, so the copy does not report to it.
  copy.SetCount(2);
  EXPECT_EQ(b.names.size(), 1u);
  Recorder c;
  copy.SubscribePropertyChanged(c.Handler());
  // This takes the count from 2 back to 1 without a notice: c later holds a single "Count", which
  // comes from the write of 9.
  copy = s;
  copy.SetCount(9);
  EXPECT_EQ(c.names, std::vector<std::string>{"Count"});
  EXPECT_EQ(b.names.size(), 1u);
}

TEST(ChangeNotificationTest, HandlerMayUnsubscribeItselfWhileRaised) {
  Interceptor::SetEnabled(true);
  Sample s;
  int calls = 0;
  // Declared ahead of the subscription and captured by reference, because the handler needs the
  // token that the subscribe call returns only afterwards.
  PropertyChangedToken token = 0;
  token = s.SubscribePropertyChanged([&](INotifyPropertyChanged& sender, std::string_view) {
    ++calls;
    sender.UnsubscribePropertyChanged(token);
  });
  Recorder later;
  s.SubscribePropertyChanged(later.Handler());
  // The handler removes itself during this first raise. The subscriber behind it must still be
  // reached now and again at the second write, hence one call against two names.
  s.SetCount(1);
  s.SetCount(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(later.names.size(), 2u);
}

// Four threads each add 200 handlers that stay and 200 that they remove at once. One write
// afterwards must reach 4 * 200 = 800 handlers and none of the removed ones, which shows that no
// list update overwrote another.
TEST(ChangeNotificationTest, ConcurrentSubscribersAreNotLost) {
  Sample s;
  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  std::atomic<int> kept{0};
  std::atomic<int> dropped{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) {
        s.SubscribePropertyChanged([&kept](INotifyPropertyChanged&, std::string_view) { ++kept; });
        const auto drop = s.SubscribePropertyChanged([&dropped](INotifyPropertyChanged&, std::string_view) { ++dropped; });
        EXPECT_TRUE(s.UnsubscribePropertyChanged(drop));
      }
    });
  // The write below waits for all threads, so the counts are taken from a finished list of
  // subscribers.
  for (auto& t : threads) t.join();
  Interceptor::SetEnabled(true);
  s.SetCount(1);
  EXPECT_EQ(kept.load(), kThreads * kPerThread);
  EXPECT_EQ(dropped.load(), 0);
}

// A record that overrides both notification steps.
class Overriding : public Identifier {
public:
  std::vector<std::string> outer, inner;
  // Recording comes before the base call. That call carries the change on to the interceptor and
  // from there to the inner step, so leaving it out would end the notification here.
  void OnPropertyChanged(std::string_view name) override {
    outer.emplace_back(name);
    Identifier::OnPropertyChanged(name);
  }
  void InnerOnPropertyChanged(std::string_view name) override {
    inner.emplace_back(name);
    Identifier::InnerOnPropertyChanged(name);
  }
};

TEST(ChangeNotificationTest, BothStepsAreOverridable) {
  Overriding o;
  // With the interceptor off the outer step still runs, which places the interceptor between the
  // two steps.
  o.SetID("a");
  EXPECT_EQ(o.outer, std::vector<std::string>{"ID"});
  EXPECT_TRUE(o.inner.empty());  // stopped at the interceptor
  Interceptor::SetEnabled(true);
  o.SetName("n");
  EXPECT_EQ(o.outer, (std::vector<std::string>{"ID", "Name"}));
  // Only the second write got through; the "ID" that was stopped earlier is not raised later.
  EXPECT_EQ(o.inner, std::vector<std::string>{"Name"});
}

TEST(ChangeNotificationTest, EnabledWritesTheTraceLineFirst) {
  // Starts as true so that the test also fails when the sink is never called.
  bool seenWhileTracing = true;
  auto previous = platform::Trace::SetSink([&](std::string_view) { seenWhileTracing = Interceptor::Enabled(); });
  Interceptor::SetEnabled(true);
  // The sink refers to a local variable, so the earlier one is put back before anything else is
  // traced.
  platform::Trace::SetSink(std::move(previous));
  EXPECT_FALSE(seenWhileTracing);  // the line comes before the value is stored
  EXPECT_TRUE(Interceptor::Enabled());
  platform::TraceCapture lines;
  // The interceptor is already on here, yet the line is expected again: each call traces, whether
  // or not it changes the value.
  Interceptor::SetEnabled(true);
  Interceptor::SetEnabled(false);
  EXPECT_EQ(lines.Lines(),
            (std::vector<std::string>{
                ":::::::::::::::::::::::::::::::::::::PROPERTYCHANGEDNOTIFICATIONS enabled =: "
                "True:::::::::::::::::::::::::::::::::",
                ":::::::::::::::::::::::::::::::::::::PROPERTYCHANGEDNOTIFICATIONS enabled =: "
                "False:::::::::::::::::::::::::::::::::"}));
  EXPECT_FALSE(Interceptor::Enabled());
}

TEST(ChangeNotificationTest, VersionNumbersAreChangeNotified) {
  Interceptor::SetEnabled(true);
  VersionData v(1, 2, 3);
  Recorder r;
  v.SubscribePropertyChanged(r.Handler());
  // Equal to the stored 1, so it is missing from the expected names, which follow the order of the
  // writes rather than of the numbers.
  v.Setv1(1);
  v.Setv2(5);
  v.Setv3(6);
  v.Setv1(0);
  EXPECT_EQ(r.names, (std::vector<std::string>{"v2", "v3", "v1"}));
  EXPECT_EQ(v.ToString(), "0.5.6");
}

}  // namespace
