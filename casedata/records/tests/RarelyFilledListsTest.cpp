// The lists most results and questions never fill (a result's images and
// image bytes, a question's answers and keywords) are made on their first
// write. A record whose list was never made reads, notifies, copies and is
// written exactly as one whose list was made and left empty; one whose list
// was filled keeps what was put in through every kind of copy.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/tests/RecordTestSupport.h"

using casedata_test::NoticeRecorder;

namespace {

using Items = std::vector<std::string>;
using Record = Ptr<NotifyingRecord>;

// One such list of one record class, reached through the record's API.
struct ListMember {
  const char* name;  // the property, as its change notice names it
  bool stored;       // written to XML (image bytes are not)
  std::function<Record()> make;
  // The items as the const getter shows them (keys for the image bytes).
  std::function<Items(const NotifyingRecord&)> read;
  std::function<void(NotifyingRecord&, const Items&)> set;          // the setter
  std::function<void(NotifyingRecord&, const std::string&)> add;    // through the mutable getter
  std::function<void(NotifyingRecord&)> touch;                       // the mutable getter, nothing added
  std::function<Record(const Record&)> copy, xmlClone, binaryClone;  // copy constructor, the two full copies
  std::function<std::string(const Record&)> xml;
};

template <class T>
ListMember Member(const char* name, bool stored, std::function<Items(const T&)> read,
                  std::function<void(T&, const Items&)> set, std::function<void(T&, const std::string&)> add,
                  std::function<void(T&)> touch) {
  ListMember m;
  m.name = name;
  m.stored = stored;
  m.make = [] {
    auto r = std::make_shared<T>();
    if constexpr (std::is_same_v<T, ActionResult>)
      r->SetActionID(std::string("R"));
    else
      r->SetID(std::string("R"));
    return Record(r);
  };
  m.read = [read](const NotifyingRecord& r) { return read(static_cast<const T&>(r)); };
  m.set = [set](NotifyingRecord& r, const Items& items) { set(static_cast<T&>(r), items); };
  m.add = [add](NotifyingRecord& r, const std::string& item) { add(static_cast<T&>(r), item); };
  m.touch = [touch](NotifyingRecord& r) { touch(static_cast<T&>(r)); };
  m.copy = [](const Record& r) { return Record(std::make_shared<T>(static_cast<const T&>(*r))); };
  m.xmlClone = [](const Record& r) { return Record(ObjectCopier::XmlClone<T>(std::static_pointer_cast<T>(r))); };
  m.binaryClone = [](const Record& r) {
    return Record(ObjectCopier::BinaryClone<T>(std::static_pointer_cast<T>(r)));
  };
  m.xml = [](const Record& r) { return SerializationHelper::WriteDataToString<T>(std::static_pointer_cast<T>(r), false); };
  return m;
}

Items ListItems(const NotifierList<Str>& list) {
  Items out;
  for (const Str& s : list) out.push_back(platform::TextOf(s));
  return out;
}
NotifierList<Str> ListOf(const Items& items) {
  NotifierList<Str> list;
  for (const std::string& s : items) list.Add(s);
  return list;
}
using Bytes = SerializableDictionary<std::string, platform::ByteArray>;
Items KeysOf(const Bytes& bytes) {
  Items out;
  for (const auto& [key, value] : bytes) out.push_back(key);
  return out;
}
Bytes BytesOf(const Items& keys) {
  Bytes bytes;
  for (const std::string& k : keys) bytes.Add(k, platform::ByteArray{1, 2});
  return bytes;
}

std::vector<ListMember> Members() {
  casedata::EnsureTypesRegistered();
  return {
      Member<ActionResult>(
          "Images", true, [](const ActionResult& r) { return ListItems(r.Images()); },
          [](ActionResult& r, const Items& i) { r.SetImages(ListOf(i)); },
          [](ActionResult& r, const std::string& s) { r.Images().Add(s); }, [](ActionResult& r) { (void)r.Images(); }),
      Member<ActionResult>(
          "ImageData", false, [](const ActionResult& r) { return KeysOf(r.ImageData()); },
          [](ActionResult& r, const Items& i) { r.SetImageData(BytesOf(i)); },
          [](ActionResult& r, const std::string& s) { r.ImageData().Add(s, platform::ByteArray{3}); },
          [](ActionResult& r) { (void)r.ImageData(); }),
      Member<QuestionData>(
          "Answers", true, [](const QuestionData& q) { return ListItems(q.Answers()); },
          [](QuestionData& q, const Items& i) { q.SetAnswers(ListOf(i)); },
          [](QuestionData& q, const std::string& s) { q.Answers().Add(s); }, [](QuestionData& q) { (void)q.Answers(); }),
      Member<QuestionData>(
          "Keywords", true, [](const QuestionData& q) { return ListItems(q.Keywords()); },
          [](QuestionData& q, const Items& i) { q.SetKeywords(ListOf(i)); },
          [](QuestionData& q, const std::string& s) { q.Keywords().Add(s); },
          [](QuestionData& q) { (void)q.Keywords(); }),
  };
}

class RarelyFilledListsTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureTypesRegistered(); }
};

// Every way of ending with an empty list gives the record a never-filled
// one reads as: the same items, the same XML, the same copies, and the
// setter's one notice.
TEST_F(RarelyFilledListsTest, AnEmptyListReadsWritesAndCopiesAsANeverMadeOne) {
  struct Way {
    const char* what;
    std::function<void(const ListMember&, NotifyingRecord&)> run;
    int notices;  // of the member's name
  };
  const Way ways[] = {
      {"never touched", [](const ListMember&, NotifyingRecord&) {}, 0},
      {"set to an empty list", [](const ListMember& m, NotifyingRecord& r) { m.set(r, {}); }, 1},
      {"set empty twice",
       [](const ListMember& m, NotifyingRecord& r) {
         m.set(r, {});
         m.set(r, {});
       },
       2},
      {"the mutable getter, nothing added", [](const ListMember& m, NotifyingRecord& r) { m.touch(r); }, 0},
      {"filled, then set empty",
       [](const ListMember& m, NotifyingRecord& r) {
         m.add(r, "a");
         m.set(r, {});
       },
       1},
      {"set filled, then set empty",
       [](const ListMember& m, NotifyingRecord& r) {
         m.set(r, {"a", "b"});
         m.set(r, {});
       },
       2},
  };
  for (const ListMember& m : Members()) {
    const Record plain = m.make();
    const std::string plainXml = m.xml(plain);
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(m.name) + ": " + w.what);
      const Record r = m.make();
      int notices = 0;
      {
        NoticeRecorder recorder(*r);
        w.run(m, *r);
        for (const std::string& n : recorder.Names()) notices += n == m.name;
      }
      EXPECT_EQ(notices, w.notices);
      EXPECT_TRUE(m.read(*r).empty());
      EXPECT_EQ(m.xml(r), plainXml);
      for (const Record& copy : {m.copy(r), m.xmlClone(r), m.binaryClone(r)}) {
        EXPECT_TRUE(m.read(*copy).empty());
        EXPECT_EQ(m.xml(copy), plainXml);
      }
    }
  }
}

// Seeded sequences of sets, adds through the mutable getter and copies of
// every kind over a few records, against a plain list of each record's
// items; a record never written stays empty throughout (the shared empty
// list is never written).
TEST_F(RarelyFilledListsTest, FilledListsFollowAPlainModelThroughSetsAddsAndCopies) {
  for (const ListMember& m : Members()) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
      SCOPED_TRACE(std::string(m.name) + ", seed " + std::to_string(seed));
      std::mt19937 random(seed);
      std::vector<Record> records;
      std::vector<Items> model;
      for (int i = 0; i < 4; ++i) {
        records.push_back(m.make());
        model.emplace_back();
      }
      const Record untouched = m.make();
      int next = 0;
      for (int step = 0; step < 30; ++step) {
        const std::size_t i = random() % records.size();
        switch (random() % 6) {
          case 0: {
            Items items;
            for (unsigned n = random() % 3; n > 0; --n) items.push_back("s" + std::to_string(next++));
            m.set(*records[i], items);
            model[i] = items;
            break;
          }
          case 1:
          case 2: {
            const std::string item = "a" + std::to_string(next++);
            m.add(*records[i], item);
            model[i].push_back(item);
            break;
          }
          case 3: m.touch(*records[i]); break;
          case 4: {
            // A copy of another record takes this one's place.
            const std::size_t from = random() % records.size();
            records[i] = m.copy(records[from]);
            model[i] = model[from];
            break;
          }
          default: {
            const bool xml = random() % 2 == 0;
            records[i] = xml ? m.xmlClone(records[i]) : m.binaryClone(records[i]);
            if (xml && !m.stored) model[i].clear();
            break;
          }
        }
        for (std::size_t k = 0; k < records.size(); ++k) ASSERT_EQ(m.read(*records[k]), model[k]) << "record " << k;
        ASSERT_TRUE(m.read(*untouched).empty());
        ASSERT_TRUE(m.read(*m.make()).empty());
      }
    }
  }
}

}  // namespace
