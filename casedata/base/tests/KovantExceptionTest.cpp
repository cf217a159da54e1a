/*
 * Fixes the texts of the exception family, the moment at which the log hook runs and the way
 * PrintException joins a chain of causes. Each kind builds its text from its message, its extra
 * values and, for most of them, its cause. The log hook is shared by the whole family, so a test
 * that sets it affects each exception created until it is cleared.
 */
#include "casedata/base/KovantException.h"

#include <gtest/gtest.h>

#include "casedata/base/VersionData.h"
#include "platform/testing/TestSupport.h"

namespace {

// Registered while globals are initialized, before the tests run; the comma expression only
// supplies a value for the constant. The log test's hook refers to a local vector, and a failed
// ASSERT there leaves before the hook is cleared.
const bool kResetHook = (platform::testing::AddResetHook([] { KovantException::SetLogError(nullptr); }), true);

// The length is compared first: with a shorter s the subtraction would wrap around and compare
// would throw.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(KovantExceptionTest, BaseTextWithAndWithoutParts) {
  KovantException plain("Kaputt");
  const std::string text = plain.ToString();
  // rfind with position 0 looks only at the start, so this is a prefix check. The text is not
  // compared whole because a stack trace stands in the middle; only its two ends are fixed.
  EXPECT_EQ(text.rfind("Message: Kaputt\nKovantException: Kaputt", 0), 0u) << text;
  EXPECT_TRUE(EndsWith(text, "\nInnerException: ")) << text;
  EXPECT_EQ(plain.Show(), "Kaputt");

  KovantException empty;
  // Without a message the colon after the type name goes too, and the stack trace follows on the
  // next line.
  EXPECT_EQ(empty.ToString().rfind("Message: \nKovantException\n   at ", 0), 0u) << empty.ToString();
  EXPECT_EQ(empty.Show(), "");

  // The inner exception's own text follows the label, including its own empty InnerException line,
  // so the label appears twice at the end.
  KovantException wrapped("outer", std::make_shared<QSLException>("inner", "x=1"));
  EXPECT_TRUE(EndsWith(wrapped.ToString(), "\nInnerException: inner\nCode: x=1\nInnerException: "));
}

TEST(KovantExceptionTest, KindTexts) {
  auto inner = std::make_shared<KovantException>("cause");
  const std::string innerText = inner->ToString();
  // The GUI kind prints no cause even when it is given one. In the version row the second
  // argument, 0.1.0, is printed as the current version and the third as the required one; 0.2.3
  // comes from VersionData::CurrentVersion(), so a new version changes the expected text. Null and
  // missing parts print as nothing.
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {QSLException("Fehler", "SetVar('a',1)").ToString(), "Fehler\nCode: SetVar('a',1)\nInnerException: "},
      {QSLException("Fehler", "a", inner).ToString(), "Fehler\nCode: a\nInnerException: " + innerText},
      {QSLException().ToString(), "\nCode: \nInnerException: "},
      {QSLException(std::nullopt, std::nullopt).ToString(), "\nCode: \nInnerException: "},
      {KovantFileException("Nicht lesbar", "case.dat").ToString(), "Nicht lesbar\nFile: case.dat\nInnerException: "},
      {KovantFileException().ToString(), "\nFile: \nInnerException: "},
      {KovantGUIException("Fenster", "OKButton").ToString(), "Fenster\nGui element: OKButton"},
      {KovantGUIException("Fenster", "OKButton", inner).ToString(), "Fenster\nGui element: OKButton"},
      {KovantGUIException().ToString(), "\nGui element: "},
      {KovantStateMachineException("No state", "Main", "Start").ToString(),
       "No state\nStateMachine: Main\nState: Start\nInnerException: "},
      {KovantStateMachineException().ToString(), "\nStateMachine: \nState: \nInnerException: "},
      {WrongVersionException("Alt", std::make_shared<VersionData>("0.1.0"), VersionData::CurrentVersion()).ToString(),
       "Alt\n\nRequiredVersion: [0.2.3] CurrentVersion: [0.1.0]"},
      {WrongVersionException().ToString(), "\n\nRequiredVersion: [] CurrentVersion: []"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST(KovantExceptionTest, KindsAreCatchableAsTheFamily) {
  try {
    // Caught by const reference below; catching by value would cut the exception down to its base
    // part.
    throw KovantStateMachineException("m", "SM", "S");
  } catch (const KovantException& e) {
    EXPECT_EQ(e.Show(), "m");
    EXPECT_STREQ(e.TypeName(), "KovantStateMachineException");
  }
}

TEST(KovantExceptionTest, LogHookSeesTheTextBeforeExtraValues) {
  std::vector<std::string> seen;
  KovantException::SetLogError([&](const std::string& t) { seen.push_back(t); });
  // The three exceptions stay alive as variables because the code and file name are read from them
  // later, to show that these parts do arrive after the hook has run.
  QSLException q("Skript", "If(a,{b})");
  KovantFileException f("Datei", "x.kxc");
  KovantException k("Basis");
  ASSERT_EQ(seen.size(), 3u);
  // The hook ran inside the kind's construction, before the code or file name
  // were stored: the kind's own text, with those parts still empty.
  EXPECT_EQ(seen[0], "Skript\nCode: \nInnerException: ");
  EXPECT_EQ(seen[1], "Datei\nFile: \nInnerException: ");
  EXPECT_EQ(seen[2].rfind("Message: Basis\n", 0), 0u);
  EXPECT_EQ(q.QSLCode(), "If(a,{b})");
  EXPECT_EQ(f.FileName(), "x.kxc");

  // With the hook cleared, one more exception must leave the count at three.
  KovantException::SetLogError(nullptr);
  QSLException quiet("still", "x");
  EXPECT_EQ(seen.size(), 3u);
}

TEST(KovantExceptionTest, PrintJoinsTheChain) {
  KovantException alone("allein");
  EXPECT_EQ(PrintException::Print(alone, false), "allein");
  EXPECT_EQ(PrintException::Print(alone, true), alone.ToString());

  // The deepest cause comes from the platform and not from this family, so the chain is followed
  // beyond Kovant exceptions.
  auto deepest = std::make_shared<platform::FormatException>("drei");
  auto middle = std::make_shared<QSLException>("zwei", "c", deepest);
  KovantException top("eins", middle);
  EXPECT_EQ(PrintException::Print(top, false), "eins\n -> zwei\n -> drei");
  // Each link adds its full text. The text of top already ends with that of middle, so the causes
  // appear more than once.
  EXPECT_EQ(PrintException::Print(top, true),
            top.ToString() + "\n -> " + middle->ToString() + "\n -> " + deepest->ToString());
}

}  // namespace
