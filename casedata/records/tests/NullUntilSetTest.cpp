/*
 * Checks that list members of several case records keep an absent list apart from an empty one
 * when they are read from XML, written back and copied. Row binds a record type and the accessor
 * of one list into a callable, which hides the type, so that a single loop can run different
 * records through the same document forms. The callable reports through reference parameters, and
 * the loop compares these with what the form expects. A separate test covers a list that comes
 * into being with the first entry added.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/CaseResultData.h"
#include "casedata/records/DiagnosisData.h"
#include "casedata/records/PatientData.h"

namespace {

// One list of the case records that is null until set: how a record whose
// file holds the given member text reads, writes and copies.
struct NullList {
  // Serves both as the root element of the document and as the name in the failure trace.
  const char* record;
  const char* member;
  // Reads a record document and answers whether its list is present, how
  // many entries it holds, the record written back, and the same for its
  // full copy and its copy through XML.
  std::function<void(const std::string& doc, bool& present, int& count, std::string& written, bool& fullPresent,
                     bool& xmlPresent)>
      run;
};

template <class T, class Get>
NullList Row(const char* record, const char* member, Get get) {
  // The accessor is captured by value because the callable is run long after Row has returned.
  return {record, member,
          [get](const std::string& doc, bool& present, int& count, std::string& written, bool& fullPresent,
                bool& xmlPresent) {
            const Ptr<T> r = SerializationHelper::ReadDataFromString<T>(doc);
            // A failed assertion leaves only this callable; the loop goes on with the starting
            // values of its outputs.
            ASSERT_NE(r, nullptr);
            present = get(*r).HasValue();
            using List = typename std::remove_cvref_t<decltype(get(*r))>::value_type;
            // An absent list counts as -1, since 0 is the count of a list that is present but
            // empty.
            count = present ? static_cast<int>(platform::ListTraits<List>::Count(get(*r).Value())) : -1;
            written = SerializationHelper::WriteDataToString<T>(r, false);
            // The copy is a temporary that the accessor's reference points into, so it must be
            // questioned within the same expression.
            fullPresent = get(*ObjectCopier::BinaryClone<T>(r)).HasValue();
            xmlPresent = get(*ObjectCopier::XmlClone<T>(r)).HasValue();
          }};
}

}  // namespace

TEST(NullUntilSetTest, ListsStayAbsentUntilAFileOrCallerSetsThem) {
  casedata::EnsureCaseRecordTypesRegistered();
  // The name in each row must match its template argument, as the document is built from the one
  // and read as the other. The accessors return references, so the record's own list is examined.
  const NullList lists[] = {
      Row<DiagnosisData>("DiagnosisData", "Keywords", [](const DiagnosisData& d) -> auto& { return d.Keywords(); }),
      Row<SymptomData>("SymptomData", "Keywords", [](const SymptomData& s) -> auto& { return s.Keywords(); }),
      Row<CaseData>("CaseData", "CaseSpecificAnamnesisAnswers",
                    [](const CaseData& c) -> auto& { return c.CaseSpecificAnamnesisAnswers(); }),
      Row<PatientData>("PatientData", "ExistingCaseFileEntries",
                       [](const PatientData& p) -> auto& { return p.ExistingCaseFileEntries(); }),
      Row<CaseResultData>("CaseResultData", "CorrectProcedure",
                          [](const CaseResultData& c) -> auto& { return c.CorrectProcedure(); }),
  };
  struct Form {
    const char* name;
    const char* text;  // %s stands for the member's name
    bool present;
  };
  const Form forms[] = {
      {"missing", "", false},
      {"empty element", "<%s />", true},
      {"nil", "<%s xsi:nil=\"true\" />", false},
  };
  for (const NullList& list : lists) {
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(list.record) + "." + list.member + ", " + form.name);
      std::string member = form.text;
      // The missing form has no placeholder and stays empty; for Keywords, "<%s />" becomes
      // "<Keywords />".
      if (const auto at = member.find("%s"); at != std::string::npos) member.replace(at, 2, list.member);
      const std::string doc = std::string("<") + list.record +
                              " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" + member + "</" +
                              list.record + ">";
      bool present = false, fullPresent = false, xmlPresent = false;
      int count = 0;
      std::string written;
      list.run(doc, present, count, written, fullPresent, xmlPresent);
      EXPECT_EQ(present, form.present);
      EXPECT_EQ(count, form.present ? 0 : -1);
      EXPECT_EQ(written.find(std::string("<") + list.member + " />") != std::string::npos, form.present) << written;
      if (!form.present) {
        // Searching without the closing part also catches a nil or filled element, so an absent
        // list must leave no element at all.
        EXPECT_EQ(written.find(std::string("<") + list.member), std::string::npos) << written;
      }
      EXPECT_EQ(fullPresent, form.present);
      EXPECT_EQ(xmlPresent, form.present);
    }
  }
}

TEST(NullUntilSetTest, CaseSpecificIdsAreMadeByTheFirstAdd) {
  casedata::EnsureCaseRecordTypesRegistered();
  const auto c = std::make_shared<CaseData>();
  EXPECT_FALSE(c->CaseSpecificIDs().HasValue());
  EXPECT_EQ(SerializationHelper::WriteDataToString<CaseData>(c, false).find("<CaseSpecificIDs"), std::string::npos);
  c->AddCaseSpecificID(Str("Lungenödem"));
  ASSERT_TRUE(c->CaseSpecificIDs().HasValue());
  EXPECT_NE(SerializationHelper::WriteDataToString<CaseData>(c, false).find("<CaseSpecificIDs><item>"),
            std::string::npos);
}
