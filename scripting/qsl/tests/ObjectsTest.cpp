// Script objects: the codecs, arrays, object types, "@" calls across two
// interpreters and exported interpreters.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/TestSupport.h"
#include "scripting/qsl/Expression.h"
#include "scripting/qsl/QSL_Objects.h"
#include "scripting/qsl/tests/InterpreterTestSupport.h"

namespace {

using qsl::Value;
using namespace qsl::testing;

// The comma expression runs AddResetHook while the program's statics are initialized and then
// yields true, so the flag exists to carry that side effect. The codec caches belong to
// QSL_Objects and not to an interpreter, so they can outlive a Harness; the hook is what empties
// them.
static bool registered = (platform::testing::AddResetHook([] { QSL_Objects::ClearCaches(); }), true);

// The UTF-8 bytes of the section sign U+00A7, which separates the fields of a reference. Written
// as escapes, the literal does not depend on the encoding of the source.
const std::string kSection = "\xC2\xA7";

// Builds the expected reference text by hand instead of through CreateObject, so that a change of
// the layout shows up as a failure. Ref("A", "Patient", "P1") is "interpreter=A", "type=Patient"
// and "@P1" joined by the section sign; the data comes last and runs to the end of the text.
std::string Ref(const std::string& owner, const std::string& type, const std::string& data) {
  return "interpreter=" + owner + kSection + "type=" + type + kSection + "@" + data;
}

// Runs a codec call and returns the message of the QSLException it raises. The codecs are called
// here without a script, so the exception has to carry an empty script text. Exceptions of other
// types pass through and fail the test.
std::string CodecError(const std::function<void()>& f) {
  try {
    f();
  } catch (const QSLException& e) {
    EXPECT_EQ(e.QSLCode(), Str(""));
    return e.MessageText();
  }
  // Reached when nothing was thrown. The expected messages are not empty, so a call that wrongly
  // succeeds fails the comparison at the caller.
  return "";
}

// ---- codecs ----------------------------------------------------------------------

TEST(Codecs, DictionaryExamplesByteForByte) {
  // The text holds the number of entries, then the length of each entry, then the entries as
  // "key:value" with nothing between them. Here "0:i:5" has 5 units and "1:s:ab" has 6, which
  // gives "2:5:6:" followed by both entries. The lengths are what tells the reader that "i:5" ends
  // before the next key "1".
  QSL_Objects::Dictionary d;
  d.Add("0", "i:5");
  d.Add("1", "s:ab");
  EXPECT_EQ(QSL_Objects::DicToString(d), "2:5:6:0:i:51:s:ab");
  EXPECT_EQ(QSL_Objects::DicToString(QSL_Objects::Dictionary()), "0:");
  // With the caches emptied, the text has to be parsed; otherwise the answer could come from an
  // entry left by the encoding above, and the parser would go untested.
  QSL_Objects::ClearCaches();
  const QSL_Objects::Dictionary back = QSL_Objects::StringToDic("2:5:6:0:i:51:s:ab");
  EXPECT_EQ(back.Keys(), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(back.Values(), (std::vector<std::string>{"i:5", "s:ab"}));
  EXPECT_EQ(QSL_Objects::StringToDic("0:").Count(), 0);
  // A value may hold ":".
  EXPECT_EQ(QSL_Objects::StringToDic("1:7:k:s:a:b")["k"], "s:a:b");
}

// Units, bytes and characters all differ here. "k:s:" plus the a-umlaut is 5 units but 6 bytes,
// and "e:s:" plus the emoji is 6 units but 8 bytes. The expected header "2:5:6:" therefore fails
// for an encoder that counts bytes, and the way back fails for a decoder that cuts by bytes.
TEST(Codecs, LengthsCountUtf16CodeUnits) {
  QSL_Objects::Dictionary d;
  d.Add("k", "s:\xC3\xA4");        // ä: one unit
  d.Add("e", "s:\xF0\x9F\x98\x80");  // an emoji: two units
  const std::string text = QSL_Objects::DicToString(d);
  // The literal is split before "e" because a hex escape takes in all hex digits that follow it,
  // and "e" is one.
  EXPECT_EQ(text, "2:5:6:k:s:\xC3\xA4" "e:s:\xF0\x9F\x98\x80");
  QSL_Objects::ClearCaches();
  const QSL_Objects::Dictionary back = QSL_Objects::StringToDic(text);
  EXPECT_EQ(back["k"], "s:\xC3\xA4");
  EXPECT_EQ(back["e"], "s:\xF0\x9F\x98\x80");
}

TEST(Codecs, MalformedDictionaryTextsFail) {
  // The first five texts fail at the count, which must be a whole number, not negative and within
  // range; the others have a good count and fail later. "1:99:" claims more than the text holds,
  // "1:3:abc" has no ":" after a key, and "2:3:3:0:a0:b" repeats the key 0. The emoji entry is 6
  // units long, so its stated length of 5 would cut a surrogate pair in half. "999999999:1:"
  // promises far more entries than the text has.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "Could not extract the dictionary size from []"},
      {"x:", "Could not extract the dictionary size from [x:]"},
      {"-1:", "Could not extract the dictionary size from [-1:]"},
      {"1.5:", "Could not extract the dictionary size from [1.5:]"},
      {"99999999999:", "Could not extract the dictionary size from [99999999999:]"},
      {"2:5:", "The dictionary text [2:5:] is malformed"},
      {"1:x:0:i:5", "The dictionary text [1:x:0:i:5] is malformed"},
      {"1:99:0:i:5", "The dictionary text [1:99:0:i:5] is malformed"},
      {"1:3:abc", "The dictionary text [1:3:abc] is malformed"},
      {"2:3:3:0:a0:b", "The dictionary text [2:3:3:0:a0:b] is malformed"},
      {"1:5:k:s:\xF0\x9F\x98\x80", "The dictionary text [1:5:k:s:\xF0\x9F\x98\x80] is malformed"},
      {"999999999:1:", "The dictionary text [999999999:1:] is malformed"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(CodecError([&] { QSL_Objects::StringToDic(text); }), message);
  }
}

TEST(Codecs, ADecodedDictionaryIsACopy) {
  // First direction: a decoded dictionary is changed and the same text is decoded again. The
  // second answer must still be "i:5", even when it comes from the cache.
  QSL_Objects::Dictionary d = QSL_Objects::StringToDic("1:5:0:i:5");
  d.SetItem("0", "i:6");
  EXPECT_EQ(QSL_Objects::StringToDic("1:5:0:i:5")["0"], "i:5");
  QSL_Objects::Dictionary e;
  e.Add("0", "i:1");
  const std::string text = QSL_Objects::DicToString(e);
  // Second direction: the dictionary is changed after it was encoded. If the encoder remembers it
  // under its text, it has to remember a copy, or the decoding below would return "i:2" for a text
  // that says "i:1".
  e.SetItem("0", "i:2");
  EXPECT_EQ(QSL_Objects::StringToDic(text)["0"], "i:1");
}

// Each round makes a different text, since a repeated one could share an entry and the limit would
// not be reached. After 500 texts more than fit, the count must equal the limit: a larger number
// means that nothing is dropped, a smaller one that too much is.
TEST(Codecs, TheDictionaryCacheIsBounded) {
  for (std::size_t i = 0; i < QSL_Objects::kCacheEntries + 500; ++i) {
    QSL_Objects::Dictionary d;
    d.Add("0", "i:" + std::to_string(i));
    QSL_Objects::StringToDic(QSL_Objects::DicToString(d));
  }
  EXPECT_EQ(QSL_Objects::CachedDictionaries(), QSL_Objects::kCacheEntries);
}

TEST(Codecs, TypedValues) {
  // The letter before the first ":" carries the kind, so 2.5 as a double and 2.5 as a single stay
  // apart. The single 0.1f is written with its own shortest digits, not with those of the double
  // it widens to. Booleans are written in lower case, though "b:True" is read as well.
  const std::vector<std::pair<Value, std::string>> cases = {
      {Value("ab"), "s:ab"}, {Value(""), "s:"},          {Value(-5), "i:-5"}, {Value(2.5), "d:2.5"},
      {Value(2.5f), "f:2.5"}, {Value(0.1f), "f:0.1"},    {Value(true), "b:true"}, {Value(false), "b:false"},
      {Value(1e20), "d:1E+20"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(QSL_Objects::SerializeQSLType(value), text);
    EXPECT_TRUE(QSL_Objects::DeserializeQSLType(text).SameAs(value));
  }
  EXPECT_TRUE(QSL_Objects::DeserializeQSLType("s:a:b").SameAs(Value("a:b")));
  EXPECT_TRUE(QSL_Objects::DeserializeQSLType("b:True").SameAs(Value(true)));
  EXPECT_TRUE(QSL_Objects::DeserializeQSLType("d:Infinity").SameAs(Value(std::numeric_limits<double>::infinity())));
  EXPECT_EQ(QSL_Objects::SerializeQSLType(Value(std::numeric_limits<double>::infinity())), "d:Infinity");

  // Long integers and null have no letter of their own and are refused when written, so a value of
  // these kinds cannot enter an encoded array.
  EXPECT_EQ(CodecError([] { QSL_Objects::SerializeQSLType(Value(std::int64_t{5})); }), "Unknown type: System.Int64");
  EXPECT_EQ(CodecError([] { QSL_Objects::SerializeQSLType(Value()); }), "Unknown type: null");
  // A text without the "letter:" form gets a message of its own; the texts in the loop below have
  // the form but an unknown letter or a payload that does not parse. "i:99999999999" is a number,
  // but too large for 32 bits.
  EXPECT_EQ(CodecError([] { QSL_Objects::DeserializeQSLType("abc"); }),
            "The string [abc] does not look like an qsl type");
  for (const char* bad : {"x:1", "i:1.5", "i:", "d:abc", "b:yes", "i:99999999999", "f:"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(CodecError([&] { QSL_Objects::DeserializeQSLType(bad); }),
              std::string("Unknown type or malformed string: ") + bad);
  }
}

// A real number in a text reads the same in arithmetic conversions and in
// the "d:" codec; the texts no reader accepts fail in both.
TEST(Codecs, RealTextsReadAsTheOperatorsReadThem) {
  // Blanks around the number are skipped, tab, vertical tab and form feed included, and the digits
  // before the point may be missing. Infinity is read as the word or as the sign U+221E, either
  // with a sign in front.
  const std::vector<std::pair<std::string, double>> readable = {
      {"2.5", 2.5},         {" -1e3\t", -1000.0}, {"\v.5\f", 0.5},   {"Infinity", INFINITY},
      {"+Infinity", INFINITY}, {"-Infinity", -INFINITY}, {"\xE2\x88\x9E", INFINITY}, {"-\xE2\x88\x9E", -INFINITY},
  };
  for (const auto& [text, expected] : readable) {
    SCOPED_TRACE(text);
    EXPECT_EQ(qsl::ToDouble(Value(text)), expected);
    EXPECT_TRUE(QSL_Objects::DeserializeQSLType("d:" + text).SameAs(Value(expected)));
  }
  // NaN is unequal to itself, so it cannot stand in the table above and is checked with isnan.
  EXPECT_TRUE(std::isnan(qsl::ToDouble(Value("NaN"))));
  EXPECT_TRUE(std::isnan(QSL_Objects::DeserializeQSLType("d:NaN").AsDouble()));
  // "INF" is not the accepted word, a comma is no decimal point, and the no-break space in the
  // last text does not count as a blank to skip. TryToDouble reports the failure by its result,
  // whereas the codec throws.
  for (const std::string text : {"INF", "-INF", "1,5", "", "\xC2\xA0" "1"}) {
    SCOPED_TRACE(text);
    double out = 0;
    EXPECT_FALSE(qsl::TryToDouble(Value(text), out));
    EXPECT_THROW(QSL_Objects::DeserializeQSLType("d:" + text), QSLException);
  }
}

TEST(Codecs, References) {
  // The data itself contains "@" and "=", the marks that the reference uses. The readers must
  // therefore take the first "@" as the start of the data and leave everything after it alone.
  const std::string r = QSL_Objects::CreateObject("A", "Patient", "P1@x=y");
  EXPECT_EQ(r, Ref("A", "Patient", "P1@x=y"));
  EXPECT_EQ(QSL_Objects::GetObjectData(r), "P1@x=y");
  EXPECT_EQ(QSL_Objects::GetObjectType(r), "Patient");
  EXPECT_EQ(QSL_Objects::GetObjectInterpreter(r), "A");
  EXPECT_EQ(QSL_Objects::GetObjectType(QSL_Objects::CreateObject("", "", "d")), "");
  EXPECT_EQ(QSL_Objects::GetObjectInterpreter(QSL_Objects::CreateObject("", "", "d")), "");

  // Quotes and both line break characters are refused when the reference is made. The message
  // names the one character it objects to; for data with a quote and a line feed that is the
  // quote.
  EXPECT_EQ(CodecError([] { QSL_Objects::CreateObject("A", "T", "it's"); }),
            "The data field does not allow the character [']! data: it's");
  EXPECT_EQ(CodecError([] { QSL_Objects::CreateObject("A", "T", "a\nb"); }),
            "The data field does not allow the character [\n]! data: a\nb");
  EXPECT_EQ(CodecError([] { QSL_Objects::CreateObject("A", "T", "a\rb"); }),
            "The data field does not allow the character [\r]! data: a\rb");
  EXPECT_EQ(CodecError([] { QSL_Objects::CreateObject("A", "T", "'\n"); }),
            "The data field does not allow the character [']! data: '\n");

  EXPECT_EQ(CodecError([] { QSL_Objects::CheckReference(Value()); }), "References cannot be null!");
  EXPECT_EQ(CodecError([] { QSL_Objects::CheckReference(Value("abc")); }),
            "This string [abc] does not look like a reference");
  EXPECT_EQ(CodecError([] { QSL_Objects::CheckReference(Value(5)); }),
            "Only strings can be used as reference. The provided type is System.Int32");
  EXPECT_EQ(CodecError([] { QSL_Objects::GetObjectData("no reference"); }),
            "This string [no reference] does not look like a reference");
  // This text has the word "interpreter" and an "@" but no "interpreter=" or "type=" field, so
  // looking for the "@" alone is not enough to accept a reference.
  EXPECT_EQ(CodecError([] { QSL_Objects::GetObjectType("interpreter@x"); }),
            "This string [interpreter@x] does not look like a reference");
}

// ---- arrays ------------------------------------------------------------------------

TEST(Arrays, EncodedAsTypedDictionaries) {
  // An array is a dictionary from index to typed value, wrapped in a reference. The entries
  // "0:i:1", "1:s:a", "2:b:true" and "3:d:2.5" have 5, 5, 8 and 7 units, hence "4:5:5:8:7:". Range
  // uses the numbers themselves as keys and leaves out the end, so Range(2, 5) has the keys 2, 3
  // and 4. Array_Where numbers its result anew from 0.
  Harness h;
  EXPECT_EQ(Text(h.Run("Array(1, 'a', true, 2.5)")), Ref("T", "Array", "4:5:5:8:7:0:i:11:s:a2:b:true3:d:2.5"));
  EXPECT_TRUE(h.Run("Array_Get(Array(1, 'a', true, 2.5), 1)").SameAs(Value("a")));
  EXPECT_EQ(Text(h.Run("Array(rnd(2.5, 2.5))")), Ref("T", "Array", "1:7:0:f:2.5"));
  EXPECT_EQ(Text(h.Run("Array()")), Ref("T", "Array", "0:"));
  EXPECT_EQ(Text(h.Run("Range(3)")), Ref("T", "Array", "3:5:5:5:0:i:01:i:12:i:2"));
  EXPECT_EQ(Text(h.Run("Range(2, 5)")), Ref("T", "Array", "3:5:5:5:2:i:23:i:34:i:4"));
  EXPECT_EQ(Text(h.Run("Range()")), Ref("T", "Array", "0:"));
  EXPECT_EQ(Text(h.Run("Array_Where(Range(5), {$0 > 2})")), Ref("T", "Array", "2:5:5:0:i:31:i:4"));
}

TEST(Arrays, ValueTable) {
  Harness h;
  // Array_Add returns a new array and leaves its argument alone: a keeps 2 elements while b has 3,
  // which gives "23". The new key has to be free: Range(1, 3) holds the keys 1 and 2, so 'x' lands
  // at 3 and not at the element count 2. Array_First gives the element as a text, "3", where
  // Array_Get keeps its kind.
  const std::vector<std::pair<const char*, Value>> cases = {
      {"Array_Length(Array())", Value(0)},
      {"Array_Length(Range(3))", Value(3)},
      {"Array_Get(Range(2, 5), 4)", Value(4)},
      {"Var('a', Array(1, 2)); Var('b', Array_Add(a, 'x')); String(Array_Length(a), Array_Length(b))", Value("23")},
      {"Array_Get(Array_Add(Array(1), 'x'), 1)", Value("x")},
      {"Array_Length(Array_Add(Array_Add(Range(1, 3), 'x'), 'y'))", Value(4)},
      {"Array_Get(Array_Add(Range(1, 3), 'x'), 3)", Value("x")},
      {"Array_Any(Range(3), {$0 == 1})", Value(true)},
      {"Array_Any(Array(), {true})", Value(false)},
      {"Array_First(Range(2, 6), {$0 > 2})", Value("3")},
      {"Array_First(Range(3), {false})", Value()},
      {"Array_Each(Range(3), {Print($0)})", Value()},
      {"Array_Get(Array(true), 0)", Value(true)},
      {"Var('a', Array('x', 'y')); a == Array('x', 'y')", Value(true)},
  };
  for (const auto& [script, expected] : cases) {
    SCOPED_TRACE(script);
    const Value v = h.Run(script);
    EXPECT_TRUE(v.SameAs(expected)) << Text(v);
  }
}

TEST(Arrays, ErrorTable) {
  Harness h;
  // Array_Get looks for a key, not a position, so Range(2, 5) has nothing at 0. Call(5) yields
  // null and 3000000000 does not fit 32 bits, and both kinds are refused by the codec. The limit
  // of Range keeps a short script from asking for two billion elements.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Array_Add(Array(1), 5)", "Array_Add: the value must be a text, not int"},
      {"Array_Get(Range(2, 5), 0)", "Array_Get: the array has no element with the index 0"},
      {"Range(1, 2, 3)", "The [Range] function allows 2 parameter max"},
      {"Range(2000000000)", "The [Range] function allows at most 1048576 elements"},
      {"Array(Call(5))", "Unknown type: null"},
      {"Array(3000000000)", "Unknown type: System.Int64"},
      {"Array_Length('abc')", "This string [abc] does not look like a reference"},
      {"Array_Length(5)", "Array_Length: the array must be a text, not int"},
      {"Array_Where(Range(2), {1})", "Array_Where: the result of the function must be a boolean, not int"},
      {"Array_Each(Range(2), 'none')", "The QSL function [none] does not exist in this context"},
  };
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    EXPECT_EQ(Unwrapped(RunError(*h.in, script)), message);
  }
}

TEST(Arrays, AnyVisitsEveryElementFirstStopsAtTheFirstTrue) {
  Harness h;
  // The counter makes the visits visible, which matters to scripts whose blocks have side effects.
  // Array_Any calls the block 5 times although the first call already gives true. Array_First sees
  // false for 0 and true for 1, and stops after 2 calls.
  int visits = 0;
  h.in->AddFunction(QSLFunction("Visit", 0, [&](std::span<const Value>) {
    ++visits;
    return Value();
  }));
  EXPECT_TRUE(h.Run("Array_Any(Range(5), {Visit(); true})").AsBool());
  EXPECT_EQ(visits, 5);
  visits = 0;
  EXPECT_TRUE(h.Run("Array_First(Range(5), {Visit(); $0 == 1})").SameAs(Value("1")));
  EXPECT_EQ(visits, 2);
  h.Run("Array_Each(Array('a', 'b'), {Print($0)})");
  EXPECT_EQ(h.log, (std::vector<std::string>{"a", "b"}));
}

// ---- object types and "@" calls --------------------------------------------------

// A game interpreter and a patient interpreter that reference each other;
// the patient's interpreter owns "Patient" objects.
struct TwoInterpreters {
  Harness game{"KOVANT"};
  Harness patient{"P1"};
  // One entry for each run of the member Alive, as data, "/" and the number of arguments.
  std::vector<std::string> calls;

  // The host functions registered here capture this, so the object has to stay where it was built
  // for as long as scripts run; the tests hold it as a local variable and do not copy it.
  TwoInterpreters() {
    // The game needs this link to get from "interpreter=P1" in a reference to the interpreter that
    // runs the member.
    game.in->AddInterpreterReference(patient.in);
    patient.in->AddInterpreterReference(game.in);
    // The third argument turns the constructor's arguments into the data of the reference, so
    // Patient('P1') carries "P1". A member receives that data and the arguments with the reference
    // itself in front: Alive declares 0 parameters and still sees 1 argument, and Echo finds its
    // own one in args[1]. Where shares its name with Array_Where, so "@Where" has to choose by the
    // type in the reference.
    patient.in->AddQSLObject(
        "Patient", 1, [](std::span<const Value> a) { return std::string(a[0].AsText()); },
        {QSLMemberFunction("Alive", 0,
                           [this](std::string_view data, std::span<const Value> args) {
                             calls.push_back(std::string(data) + "/" + std::to_string(args.size()));
                             return Value(data == "P1");
                           }),
         QSLMemberFunction("Echo", 1, [](std::string_view, std::span<const Value> args) { return args[1]; }),
         QSLMemberFunction("Where", 0, [](std::string_view, std::span<const Value>) { return Value("patient"); })});
    patient.in->AddFunction(QSLFunction("Me", 0, [](std::span<const Value>) { return Value("P1"); }));
    patient.in->AddFunction(QSLFunction("EchoText", 1, [](std::span<const Value> a) { return a[0]; }));
    // Runs the constructor in the patient's interpreter, so the game receives a reference whose
    // owner is P1 and not KOVANT.
    game.in->AddFunction(QSLFunction("PatientRef", 0, [this](std::span<const Value>) {
      return patient.in->Run("Patient('P1')");
    }));
  }
};

TEST(ObjectCalls, AMemberRunsInTheInterpreterThatOwnsTheReference) {
  // Four ways to the same member: by its full name and by "@" in the owner, then by "@" from the
  // other interpreter, with the reference taken from a call and from a variable.
  TwoInterpreters t;
  EXPECT_EQ(Text(t.patient.Run("Patient('P1')")), Ref("P1", "Patient", "P1"));
  EXPECT_TRUE(t.patient.Run("Patient_Alive(Patient('P1'))").AsBool());
  EXPECT_TRUE(t.patient.Run("@Alive(Patient('P1'))").AsBool());
  EXPECT_TRUE(t.game.Run("@Alive(PatientRef())").AsBool());
  EXPECT_TRUE(t.game.Run("Var('p', PatientRef()); @Alive(p)").AsBool());
  EXPECT_EQ(t.calls, (std::vector<std::string>{"P1/1", "P1/1", "P1/1", "P1/1"}));
  // The full name is known in the owner alone; it is "@" that looks for the owner. rfind with
  // position 0 tests for the start of the message, because text follows it.
  EXPECT_EQ(Unwrapped(RunError(*t.game.in, "Patient_Alive(PatientRef())")).rfind("Could not resolve [Patient_Alive]", 0),
            0u);
  // The stack level has to be back at 0 in both interpreters, also after the call that failed just
  // before.
  EXPECT_EQ(t.game.in->Stack.Level, 0);
  EXPECT_EQ(t.patient.in->Stack.Level, 0);
}

TEST(ObjectCalls, TextsSurviveTheCallIntoTheOtherInterpreter) {
  TwoInterpreters t;
  // The text would end a quoted literal and call Exception if it were pasted into the source of a
  // script. It enters through a host function for that reason, and it must come back unchanged.
  const std::string tricky = "it's a\nb\t{c} \\ ');Exception('x";
  t.game.in->AddFunction(QSLFunction("Tricky", 0, [&](std::span<const Value>) { return Value(tricky); }));
  EXPECT_EQ(Text(t.game.Run("@Echo(PatientRef(), Tricky())")), tricky);
}

TEST(ObjectCalls, BlockNamesOfTheCallerResolveInTheOwner) {
  TwoInterpreters t;
  t.game.in->AddFunction(QSLFunction("PatientList", 0, [&](std::span<const Value>) {
    return t.patient.in->Run("Range(5)");
  }));
  // The list holds 0 to 4, so 3 and 4 pass and the length is 2. The second script compares with
  // limit, a variable defined in the game, while @Where works on an array that the patient's
  // interpreter owns.
  EXPECT_TRUE(t.game.Run("@Length(@Where(PatientList(), {$0 > 2}))").SameAs(Value(2)));
  EXPECT_TRUE(t.game.Run("Var('limit', 3); @Length(@Where(PatientList(), {$0 >= limit}))").SameAs(Value(2)));
  // The result of @Where is owned by the patient's interpreter.
  EXPECT_EQ(Text(t.game.Run("@Where(PatientList(), {$0 > 3})")), Ref("P1", "Array", "1:5:0:i:4"));
}

TEST(ObjectCalls, FailuresAndReferencesThatAreNoReferences) {
  TwoInterpreters t;
  EXPECT_EQ(Unwrapped(RunError(*t.game.in, "@Alive(5)")),
            "Only strings can be used as reference. The provided type is System.Int32");
  EXPECT_EQ(Unwrapped(RunError(*t.game.in, "@Alive")), "The object call [@Alive] needs an object reference as its first argument");
  EXPECT_EQ(Unwrapped(RunError(*t.game.in, "@Alive(Call(5))")), "References cannot be null!");
  // The bracketed name is the interpreter that searched, KOVANT; X is the one it could not find.
  EXPECT_EQ(Unwrapped(RunError(*t.game.in, "@Alive('interpreter=X\xC2\xA7type=Patient\xC2\xA7@P1')")),
            "I_ID [KOVANT] Unknown interpreter requested: X");
  EXPECT_EQ(Unwrapped(RunError(*t.patient.in, "Patient_Alive('P1')")),
            "This string [P1] does not look like a reference");
  // A failure in the owner reaches the caller, wrapped at every level.
  const QSLException e = Raised([&] { t.game.Run("@Echo(PatientRef())"); });
  // Echo needs one argument besides the reference. The message is searched and not compared as a
  // whole, since the wrapping adds text around it.
  EXPECT_NE(e.MessageText().find("Wrong number of parameter"), std::string::npos);
}

TEST(ObjectCalls, AReferenceWithoutTypeCallsTheMemberByItsName) {
  Harness h;
  // With an empty type there is no "Type_" to put before the name, so "@Size" calls the plain
  // function Size. It receives the whole reference, and the expected result is therefore the
  // length of r and not that of "data".
  h.in->AddFunction(QSLFunction("Size", 1, [](std::span<const Value> a) {
    return Value(static_cast<std::int32_t>(a[0].AsText().size()));
  }));
  const std::string r = QSL_Objects::CreateObject("", "", "data");
  h.in->AddFunction(QSLFunction("Untyped", 0, [&](std::span<const Value>) { return Value(r); }));
  EXPECT_TRUE(h.Run("@Size(Untyped())").SameAs(Value(static_cast<std::int32_t>(r.size()))));
}

// ---- interpreter objects ----------------------------------------------------------------

TEST(InterpreterObjects, ReferencesIdsAndDo) {
  TwoInterpreters t;
  // An interpreter's reference names the same ID as owner and as data. Two arguments give null
  // instead of an error.
  EXPECT_EQ(Text(t.game.Run("Interpreter()")), Ref("KOVANT", "Interpreter", "KOVANT"));
  EXPECT_EQ(Text(t.game.Run("Interpreter('P1')")), Ref("P1", "Interpreter", "P1"));
  EXPECT_TRUE(t.game.Run("Interpreter('a', 'b')").IsNull());
  EXPECT_TRUE(t.game.Run("Interpreter_ID(Interpreter('P1'))").SameAs(Value("P1")));
  // Me exists in the patient's interpreter alone, so the answer shows where the text was run. In
  // the script after it, v comes from the game and Me from the patient, which makes "xP1".
  EXPECT_TRUE(t.game.Run("Interpreter_Do(Interpreter('P1'), 'Me()')").SameAs(Value("P1")));
  // The script sees every definition of the caller.
  EXPECT_TRUE(t.game.Run("Var('v', 'x'); Interpreter_Do(Interpreter('P1'), 'v + Me()')").SameAs(Value("xP1")));
  EXPECT_TRUE(t.game.Run("Var('v', 2); Interpreter_Do(Interpreter(), 'v * 2')").SameAs(Value(4)));
  EXPECT_EQ(Unwrapped(RunError(*t.game.in, "Interpreter('Q')")), "I_ID [KOVANT] Unknown interpreter requested: Q");
}

TEST(InterpreterObjects, ExportMakesTheHostFunctionsCallable) {
  TwoInterpreters t;
  // The export adds one function for the object and one for each host function of the source. The
  // second size is read after the export, so the sum also relies on the source gaining nothing.
  const std::size_t before = t.game.in->HostFunctions().size();
  t.patient.in->ExportInterpreterAsObject("PI", *t.game.in);
  EXPECT_EQ(t.game.in->HostFunctions().size(), before + 1 + t.patient.in->HostFunctions().size());
  // The exported object belongs to the destination: the owner is KOVANT, the type is the exported
  // name, and the data is the ID of the interpreter behind it.
  EXPECT_EQ(Text(t.game.Run("PI()")), Ref("KOVANT", "PI", "P1"));
  EXPECT_TRUE(t.game.Run("PI_Me(PI())").SameAs(Value("P1")));
  EXPECT_TRUE(t.game.Run("PI_StringContains(PI(), 'abc', 'b')").AsBool());
  const std::string tricky = "it's a\nb {x}\\";
  t.game.in->AddFunction(QSLFunction("Tricky", 0, [&](std::span<const Value>) { return Value(tricky); }));
  EXPECT_EQ(Text(t.game.Run("PI_EchoText(PI(), Tricky())")), tricky);
  // PI_If gets as far as the missing reference, while PI_Me stops at the count. Me takes 0
  // arguments on its own, and the reference in front makes that "Required: 1".
  EXPECT_EQ(Unwrapped(RunError(*t.game.in, "PI_If()")), "References cannot be null!");
  EXPECT_EQ(Unwrapped(RunError(*t.game.in, "PI_Me()")),
            "Wrong number of parameter (Required: 1, Provided: 0 ) for [PI_Me] in [PI_Me()]");
  EXPECT_EQ(Unwrapped(RunError(*t.game.in, "PI_Me(Interpreter())")), "I_ID [KOVANT] Unknown interpreter requested: KOVANT");

  // A destination that already has the name gets nothing.
  const std::size_t after = t.game.in->HostFunctions().size();
  t.patient.in->ExportInterpreterAsObject("PI", *t.game.in);
  // "PatientRef" is taken by a plain host function, not by an export, and that too keeps out the
  // object together with its members. Nothing is logged either.
  t.patient.in->ExportInterpreterAsObject("PatientRef", *t.game.in);
  EXPECT_EQ(t.game.in->HostFunctions().size(), after);
  EXPECT_TRUE(t.game.log.empty());
}

}  // namespace

namespace {

TEST(ObjectTypes, WithoutConstructorAndWithAnyNumberOfArguments) {
  Harness h;
  std::vector<std::size_t> counts;
  // The null constructor means that no function "Room" is registered, and -1 lets the member take
  // any number of arguments.
  h.in->AddQSLObject("Room", 0, nullptr,
                     {QSLMemberFunction("Count", -1, [&](std::string_view data, std::span<const Value> args) {
                       counts.push_back(args.size());
                       return Value(std::string(data));
                     })});
  EXPECT_FALSE(h.in->ExtFunctionExisting("Room"));
  EXPECT_TRUE(h.in->ExtFunctionExisting("Room_Count"));
  // With no constructor the reference is made by hand. Its owner "T" is the ID of the default
  // Harness, so the call stays in this interpreter.
  const std::string room = QSL_Objects::CreateObject("T", "Room", "R7");
  h.in->AddFunction(QSLFunction("TheRoom", 0, [&](std::span<const Value>) { return Value(room); }));
  EXPECT_TRUE(h.Run("@Count(TheRoom(), 1, 2, 3)").SameAs(Value("R7")));
  EXPECT_TRUE(h.Run("Room_Count(TheRoom())").SameAs(Value("R7")));
  // The reference is counted too: three arguments make 4, and none makes 1.
  EXPECT_EQ(counts, (std::vector<std::size_t>{4, 1}));
  EXPECT_EQ(Unwrapped(RunError(*h.in, "Room_Count()")), "References cannot be null!");
}

}  // namespace
