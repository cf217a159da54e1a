// The stored records of the scripting library: registration, member order,
// copies.

#include <gtest/gtest.h>

#include "platform/core/TypeRegistry.h"
#include "scripting/qsl/QSLCode.h"
#include "scripting/qsl/QslTypes.h"
#include "scripting/qsl/Task.h"

namespace {

// Keeps the order in which XmlMembers yields the members, so comparing the result checks order as
// well as names.
std::vector<std::string> XmlMemberNames(const platform::ClassInfo& c) {
  std::vector<std::string> names;
  for (const platform::MemberInfo* m : c.XmlMembers()) names.push_back(m->Name());
  return names;
}

TEST(QslRecords, RegisteredWithTheirStoredMembersInOrder) {
  // Registration precedes the lookups, so this test does not rely on another one having run first.
  qsl::EnsureTypesRegistered();
  const platform::TypeRegistry& r = platform::TypeRegistry::Global();
  // Vector equality is strict: a missing, extra or swapped member fails the check.
  EXPECT_EQ(XmlMemberNames(r.ClassOf<QSLCode>()),
            (std::vector<std::string>{"qsl_functions", "FuncNames", "Compiled", "CompiledCode", "Code"}));
  EXPECT_EQ(XmlMemberNames(r.ClassOf<RuntimeFunction>()), (std::vector<std::string>{"Parameter", "Code"}));
  EXPECT_EQ(XmlMemberNames(r.ClassOf<Task>()),
            (std::vector<std::string>{"Deferment", "TimeLeft", "OnStart", "OnUpdate", "OnEnd"}));
  EXPECT_TRUE(r.ClassOf<QSLCode>().CanCreate());
  EXPECT_EQ(r.ClassOf<Task>().FullName(), "Brindlewood.QSL.Task");
}

TEST(QslRecords, CopyKeepsStatementsAliasesAndCopiesFunctions) {
  QSLCode code(std::string("x"));
  // The flag must be set for the statements to survive the copy; the last test shows that they are
  // dropped without it.
  code.Compiled = true;
  code.CompiledCode = {"a", "b"};
  code.FuncNames.Add("alias", std::string("target"));
  auto f = std::make_shared<RuntimeFunction>(0, std::make_shared<QSLCode>(std::string("5")));
  code.qsl_functions.Add("v", f);

  const Ptr<QSLCode> copy = code.Copy();
  EXPECT_EQ(copy->Code(), Str("x"));
  EXPECT_TRUE(copy->Compiled);
  EXPECT_EQ(copy->CompiledCode, code.CompiledCode);
  EXPECT_EQ(*copy->FuncNames.Find("alias"), Str("target"));
  const Ptr<RuntimeFunction> copied = *copy->qsl_functions.Find("v");
  // Both checks compare pointers. The copy must own a new function and a new code unit inside it,
  // so that changing one side leaves the other alone, while the contents stay equal.
  EXPECT_NE(copied, f);
  EXPECT_NE(copied->Code, f->Code);
  EXPECT_EQ(copied->Code->Code(), Str("5"));
  EXPECT_EQ(copied->Parameter, 0);
}

TEST(QslRecords, CopyOfAnUncompiledUnitIsUncompiled) {
  QSLCode code(std::string("x"));
  // Compiled is still false here, so these statements count as leftovers. Copy goes by the flag
  // and not by whether the list is empty.
  code.CompiledCode = {"stale"};
  const Ptr<QSLCode> copy = code.Copy();
  EXPECT_FALSE(copy->Compiled);
  EXPECT_TRUE(copy->CompiledCode.empty());
}

}  // namespace
