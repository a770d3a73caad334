// The value model: the conversion table, objects, arrays, path look-up and the iterator.
#include "json/JSONValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "core/Streams.h"
#include "core/StringList.h"
#include "json/JSONExceptions.h"
#include "json/JSONParser.h"
#include "json/JSONTextConvert.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Checks the JSON value classes through their interfaces, on trees built by hand and on trees from
// ParseJSONText. The helpers serve the tables: Value wraps a new raw object in a counted
// reference, OneOfEachKind supplies a sample per type, and Outcome turns a result or an EJSONError
// into one comparable string. Later tests use reference counts and pointer comparisons to pin down
// ownership: who shares a value, when it is released, and that a parsed scalar stays the same
// object. The last ones cover path look-up, cursors and iteration.
TRef<IJSONValue> Value(IJSONValue* raw) { return TRef<IJSONValue>(raw); }

// One value of each kind, in TJSONType order.
std::vector<TRef<IJSONValue>> OneOfEachKind() {
  TRef<TJSONObject> object = MakeRef<TJSONObject>();
  object->Add("a", 1.0);
  TRef<TJSONArray> array = MakeRef<TJSONArray>();
  array->Add(2.0);
  // The order has to match the columns of the conversion table and the numeric values of
  // TJSONType, since tests index this list by kind. The samples tell conversions apart: "-0012.50"
  // shows normalising, and the string "true" converts to a boolean but not to a number.
  return {Value(new TJSONNull), Value(new TJSONBoolean(true)), Value(new TJSONNumber("-0012.50")),
          Value(new TJSONString("true")), TRef<IJSONValue>(array), TRef<IJSONValue>(object)};
}

// Runs `op` and gives its result as text, or "!" and the EJSONError message.
std::string Outcome(const std::function<std::string()>& op) {
  // Exceptions other than EJSONError pass through to the caller.
  try {
    return op();
  } catch (const EJSONError& e) {
    // The "!" keeps an expected error apart from a value that happens to have the same text.
    return "!" + e.Message();
  }
}

TEST(JSONValue, ConversionTable) {
  using Op = std::function<std::string(IJSONValue&)>;
  struct Row {
    const char* name;
    Op op;
    // An entry is the text the operation gives, "!" plus the error message, or "=convert" for the
    // one case that raises EConvertError.
    const char* expected[6];  // null, boolean, number, string, array, object
  };
  // Gives "self" for a non-null reference; the pointer itself is not compared with the value it
  // came from.
  auto self = [](bool same) { return std::string(same ? "self" : "other"); };
  // The assigning rows read the text back to show what was stored. SetasInteger goes through the
  // fifteen-digit float form, so 12345678901234567 reads back as 1.23456789012346E16. GetasInteger
  // cuts -12.5 to -12 and, unlike GetasNumber, does not try to convert a string.
  const Row rows[] = {
      {"GetasString", [](IJSONValue& v) { return v.GetasString(); },
       {"null", "true", "-12.50", "true", "!type mismatch - read string",
        "!type mismatch - read string"}},
      {"GetasBoolean", [](IJSONValue& v) { return std::string(v.GetasBoolean() ? "T" : "F"); },
       {"!type mismatch - read boolean", "T", "!type mismatch - read boolean", "T",
        "!type mismatch - read boolean", "!type mismatch - read boolean"}},
      {"GetasNumber", [](IJSONValue& v) { return JSONFloatToStr(v.GetasNumber()); },
       {"!type mismatch - read number", "!type mismatch - read number", "-12.5", "=convert",
        "!type mismatch - read number", "!type mismatch - read number"}},
      {"GetasInteger", [](IJSONValue& v) { return std::to_string(v.GetasInteger()); },
       {"!type mismatch - read integer", "!type mismatch - read integer", "-12",
        "!type mismatch - read integer", "!type mismatch - read integer",
        "!type mismatch - read integer"}},
      {"GetasArray",
       [&](IJSONValue& v) { return self(static_cast<void*>(v.GetasArray().get()) != nullptr); },
       {"!type mismatch - read array", "!type mismatch - read array", "!type mismatch - read array",
        "!type mismatch - read array", "self", "!type mismatch - read array"}},
      {"GetasObject",
       [&](IJSONValue& v) { return self(static_cast<void*>(v.GetasObject().get()) != nullptr); },
       {"!type mismatch - read object", "!type mismatch - read object",
        "!type mismatch - read object", "!type mismatch - read object",
        "!type mismatch - read object", "self"}},
      {"SetasBoolean", [](IJSONValue& v) { v.SetasBoolean(false); return v.GetasString(); },
       {"!type mismatch - assign boolean", "false", "!type mismatch - assign boolean",
        "!type mismatch - assign boolean", "!type mismatch - assign boolean",
        "!type mismatch - assign boolean"}},
      {"SetasInteger", [](IJSONValue& v) { v.SetasInteger(12345678901234567); return v.GetasString(); },
       {"!type mismatch - assign integer", "!type mismatch - assign integer", "1.23456789012346E16",
        "!type mismatch - assign integer", "!type mismatch - assign integer",
        "!type mismatch - assign integer"}},
      {"SetasNumber", [](IJSONValue& v) { v.SetasNumber(0.1 + 0.2); return v.GetasString(); },
       {"!type mismatch - assign number", "!type mismatch - assign number", "0.3",
        "!type mismatch - assign number", "!type mismatch - assign number",
        "!type mismatch - assign number"}},
      {"SetasString", [](IJSONValue& v) { v.SetasString("x"); return v.GetasString(); },
       {"!type mismatch - assign string", "!type mismatch - assign string",
        "!type mismatch - assign string", "x", "!type mismatch - assign string",
        "!type mismatch - assign string"}},
  };
  for (const Row& row : rows) {
    // Built anew for every row, because the assigning operations change the values they run on.
    const std::vector<TRef<IJSONValue>> values = OneOfEachKind();
    for (int kind = 0; kind < 6; ++kind) {
      SCOPED_TRACE(std::string(row.name) + " on " + values[kind]->GetJSONTypeAsString());
      if (std::string(row.expected[kind]) == "=convert") {
        // The string "true" is no number: the conversion error passes through unchanged.
        ExpectRaises<EConvertError>([&] { row.op(*values[kind]); },
                                    "'true' is not a valid floating point value");
        continue;
      }
      EXPECT_EQ(Outcome([&] { return row.op(*values[kind]); }), row.expected[kind]);
    }
  }
}

TEST(JSONValue, StringToBooleanIsExactAndCaseSensitive) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // A string that is neither word raises its own message, not the "type mismatch" that the wrong
  // kinds give.
  const Case cases[] = {{"true", "T"}, {"false", "F"}, {"True", "!bad conversion of string to boolean"},
                        {"", "!bad conversion of string to boolean"},
                        {"1", "!bad conversion of string to boolean"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TRef<IJSONValue> value = Value(new TJSONString(c.text));
    EXPECT_EQ(Outcome([&] { return std::string(value->GetasBoolean() ? "T" : "F"); }), c.expected);
  }
}

TEST(JSONValue, KindsAndTheirNames) {
  const char* names[] = {"jt_null", "jt_boolean", "jt_number", "jt_string", "jt_array", "jt_object"};
  const std::vector<TRef<IJSONValue>> values = OneOfEachKind();
  for (int kind = 0; kind < 6; ++kind) {
    SCOPED_TRACE(names[kind]);
    // Ties the position in the list to the enumerator's numeric value, so reordering TJSONType
    // fails here.
    EXPECT_EQ(values[kind]->GetJSONType(), static_cast<TJSONType>(kind));
    EXPECT_EQ(values[kind]->GetJSONTypeAsString(), names[kind]);
    EXPECT_TRUE(values[kind]->isType(static_cast<TJSONType>(kind)));
    TRef<IJSONCursor> cursor = values[kind]->GetasCursor();
    const bool tests[] = {cursor->isNull(), cursor->isBoolean(), cursor->isNumber(),
                          cursor->isString(), cursor->isArray(), cursor->isObject()};
    // Exactly one of the six tests holds for a value: the one for its own kind.
    for (int other = 0; other < 6; ++other) EXPECT_EQ(tests[other], other == kind);
    // The cursor leads back to the very object it was taken from, not to a copy.
    EXPECT_EQ(cursor->GetasJSON().get(), values[kind].get());
  }
}

TEST(JSONNumber, KeepsNormalisedTextAndValue) {
  TRef<TJSONNumber> number = MakeRef<TJSONNumber>("-0012.50");
  EXPECT_EQ(number->Text(), "-12.50");
  EXPECT_EQ(number->GetValue(), -12.5);
  EXPECT_EQ(number->GetasString(), "-12.50");
  // A number made without an argument has no text of its own, yet reads as "0".
  TRef<TJSONNumber> empty = MakeRef<TJSONNumber>();
  EXPECT_EQ(empty->Text(), "");
  EXPECT_EQ(empty->GetasString(), "0");
  // Assigning a value has to replace the text kept from construction, or "-12.50" would still be
  // read.
  number->SetValue(2.5);
  EXPECT_EQ(number->GetasString(), "2.5");
}

// Text already in normal form is kept as it stands; anything short of it (a sign, a missing
// digit, a leading zero in the number or its exponent, stray bytes) is normalised first.
TEST(JSONNumber, KeepsOnlyTextInNormalForm) {
  struct Case {
    const char* text;
    const char* kept;
    double value;
  };
  // Normal form here is not strict JSON: "+5", "1." and "1.e3" keep their spelling. "5e-0001"
  // loses just the zeros of its exponent, and "0x10" stops at the "x" and leaves "0".
  const Case cases[] = {
      {"1e0", "1e0", 1},          {"-1E-0", "-1E-0", -1},      {"2e+10", "2e+10", 2e10},
      {"1e05", "1e5", 1e5},       {"2E+007", "2E+7", 2e7},     {"1E-00", "1E-0", 1},
      {"5e-0001", "5e-1", 0.5},    {"0.5e-3", "0.5e-3", 0.5e-3},
      {"1.5e0300", "1.5e300", 1.5e300},                        {"-0012.50", "-12.50", -12.5},
      {"01", "1", 1},             {"-.5", "-0.5", -0.5},       {"+5", "+5", 5},
      {"1.", "1.", 1},            {"1.e3", "1.e3", 1000},      {"12abc", "12", 12},
      {"-", "-0", 0},
      {"", "0", 0},               {"0x10", "0", 0},            {"1 ", "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    TRef<TJSONNumber> number = MakeRef<TJSONNumber>(std::string_view(c.text));
    EXPECT_EQ(number->Text(), c.kept);
    // Rows whose value is 0 check the kept text alone.
    if (c.value != 0) {
      EXPECT_EQ(number->GetValue(), c.value);
    }
  }
  // Past the range of a double, in normal form or not; an exponent without digits.
  const std::pair<const char*, const char*> refused[] = {
      {"1e1000", "1e1000"}, {"1e01000", "1e1000"}, {"1e", "1e"}, {"1e+", "1e+"}};
  // Construction itself raises, and the message quotes the normalised text: "1e01000" is reported
  // as '1e1000'. No digit is supplied for an empty exponent, unlike "-", which becomes "-0".
  for (const auto& [given, normal] : refused) {
    // A lambda cannot capture a structured binding before C++20, so the text goes through a plain
    // variable.
    const char* text = given;
    SCOPED_TRACE(text);
    ExpectRaises<EConvertError>([&] { MakeRef<TJSONNumber>(std::string_view(text)); },
                                "'" + std::string(normal) + "' is not a valid floating point value");
  }
}

TEST(JSONNumber, IsIntegerOnlyForIntegerTextInRange) {
  struct Case {
    TRef<TJSONNumber> number;
    bool expected;
    const char* what;
  };
  // The spelling counts as well as the value: "1.0" and "1e5" are whole numbers but have a point
  // or an exponent. 9223372036854775807 has no exact double and rounds up to 2^63, one past the
  // largest 64-bit integer, while -2^63 is exact and still fits.
  const Case cases[] = {
      {MakeRef<TJSONNumber>("100"), true, "100"},
      {MakeRef<TJSONNumber>("-7"), true, "-7"},
      {MakeRef<TJSONNumber>("1.0"), false, "1.0"},
      {MakeRef<TJSONNumber>("1e5"), false, "1e5"},
      {MakeRef<TJSONNumber>("1E5"), false, "1E5"},
      {MakeRef<TJSONNumber>("9223372036854775807"), false, "2^63 after rounding"},
      {MakeRef<TJSONNumber>("-9223372036854775808"), true, "-2^63"},
      {MakeRef<TJSONNumber>("99999999999999999999"), false, "above 2^63"},
      {MakeRef<TJSONNumber>(), true, "no text, 0"},
      {MakeRef<TJSONNumber>(3.0), true, "from 3.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.number->isInteger(), c.expected);
    // The same answer has to come through the cursor interface.
    EXPECT_EQ(TRef<IJSONCursor>(c.number)->isInteger(), c.expected);
  }
  TRef<TJSONNumber> noText = MakeRef<TJSONNumber>();
  noText->SetValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(noText->isInteger());
  // A string is not an integer, whatever digits it holds.
  EXPECT_FALSE(TRef<IJSONCursor>(MakeRef<TJSONString>("1"))->isInteger());
}

// Converting a double outside the 64-bit range is undefined in C++: it must raise instead.
TEST(JSONNumber, GetasIntegerRefusesValuesOutsideTheRange) {
  struct Case {
    double value;
    const char* expected;
  };
  // Fractions are cut towards zero, so -2.9 gives -2. The limits are tested with neighbouring
  // doubles: -2^63 fits, and the next double below it, 2048 further down, does not. On the upper
  // side 2^63 itself is already too large.
  const Case cases[] = {
      {-2.9, "-2"},
      {2.9, "2"},
      {-9223372036854775808.0, "-9223372036854775808"},
      {9223372036854775808.0, "!type mismatch - read integer"},
      {-9223372036854777856.0, "!type mismatch - read integer"},
      {1e300, "!type mismatch - read integer"},
      {std::numeric_limits<double>::quiet_NaN(), "!type mismatch - read integer"},
      {std::numeric_limits<double>::infinity(), "!type mismatch - read integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TRef<IJSONValue> number = Value(new TJSONNumber(c.value));
    EXPECT_EQ(Outcome([&] { return std::to_string(number->GetasInteger()); }), c.expected);
  }
}

TEST(JSONObject, DuplicateNameIsRefusedAndChangesNothing) {
  TRef<TJSONObject> object = MakeRef<TJSONObject>();
  object->Add("a", 1.0);
  TRef<IJSONValue> extra = Value(new TJSONNumber(2.0));
  ExpectRaises<EJSONError>([&] { object->Add("a", extra); },
                           "Duplicate object member name : a members={a}");
  EXPECT_EQ(object->GetCount(), 1);
  // Only the local reference is left, so the refused Add kept none; a count of 2 would mean the
  // value leaks.
  EXPECT_EQ(dynamic_cast<TJSONNumber*>(extra.get())->Refcount(), 1);
  // Names are compared with case, so "A" is a new member and gets index 1.
  EXPECT_EQ(object->Add("A", 3.0), 1);
  object->Add("two words", true);
  // The message lists names in comma-text form, where a name with a space is put in quotes.
  ExpectRaises<EJSONError>([&] { object->Add("A", "x"); },
                           "Duplicate object member name : A members={a,A,\"two words\"}");
}

TEST(JSONObject, TypedAdditionsAndDefaults) {
  TRef<TJSONObject> object = MakeRef<TJSONObject>();
  TStringList list;
  list.Add("x");
  list.Add("y");
  EXPECT_EQ(object->Add("s", "text"), 0);
  object->Add("b", true);
  object->Add("n", 2.5);
  object->Add("l", list);
  object->AddDate("d", EncodeDateTime(2021, 3, 4, 9, 5, 7, 250));
  object->AddObject("o")->Add("inner", false);
  object->AddArray("a")->Add(1.0);
  object->Add("z", TRef<IJSONValue>(MakeRef<TJSONNull>()));
  // An unassigned reference takes a slot and is written as null, but it is not a TJSONNull: the
  // string default applies to it, while "z" gives the text "null".
  object->Add("unassigned", TRef<IJSONValue>());
  EXPECT_EQ(object->GetcompactText(),
            R"({"s":"text","b":true,"n":2.5,"l":["x","y"],"d":"2021-03-04T09:05:07.250Z",)"
            R"("o":{"inner":false},"a":[1],"z":null,"unassigned":null})");

  EXPECT_EQ(object->GetMemberStringDef("missing", "def"), "def");
  EXPECT_EQ(object->GetMemberStringDef("z", "def"), "null");
  EXPECT_EQ(object->GetMemberStringDef("unassigned", "def"), "def");
  // A default stands in for a missing or unassigned member, not for one of the wrong kind, which
  // still raises.
  ExpectRaises<EJSONError>([&] { object->GetMemberStringDef("o", "def"); },
                           "type mismatch - read string");
  EXPECT_EQ(object->GetMemberBooleanDef("missing", true), true);
  EXPECT_EQ(object->GetMemberNumberDef("n", 0), 2.5);
  // The integer read cuts 2.5 to 2, as GetasInteger does on a number.
  EXPECT_EQ(object->GetMemberIntegerDef("n", 0), 2);
  EXPECT_EQ(object->GetMemberIntegerDef("missing", 9), 9);
  EXPECT_TRUE(SameDateTime(object->GetMemberDateTime("d"), EncodeDateTime(2021, 3, 4, 9, 5, 7, 250)));
  // For dates the default also covers a string that does not parse, where GetMemberDateTime raises
  // a conversion error. An object in that place raises either way.
  EXPECT_EQ(object->GetMemberDateTimeDef("s", 5.0), 5.0);  // no date-time text
  EXPECT_EQ(object->GetMemberDateTimeDef("missing", 6.0), 6.0);
  ExpectRaises<EJSONError>([&] { object->GetMemberDateTimeDef("o", 0); },
                           "type mismatch - read string");
  ExpectRaises<EConvertError>([&] { object->GetMemberDateTime("s"); },
                              "XML DateTime conversion error (text)");
  ExpectRaises<EJSONError>([&] { object->GetMemberString("missing"); },
                           "Object member \"missing\" not found.");
  ExpectRaises<EJSONError>([&] { object->GetMemberInteger("missing"); },
                           "Object member \"missing\" not found.");

  TStringList read;
  // A missing member leaves the caller's list as it was, while a present one replaces its content:
  // "kept" is gone after the second read.
  read.Add("kept");
  object->ReadStrings("missing", read);
  EXPECT_EQ(read.CommaText(), "kept");
  object->ReadStrings("l", read);
  EXPECT_EQ(read.CommaText(), "x,y");
  TStringList replacement;
  replacement.Add("q");
  object->WriteStrings("l", replacement);
  object->WriteStrings("s", replacement);  // not an array: nothing
  EXPECT_EQ(object->GetMember("l")->GetcompactText(), R"(["q"])");
  EXPECT_EQ(object->GetMember("s")->GetcompactText(), R"("text")");
  // Look-up by kind gives an empty reference for a member of another kind instead of raising.
  EXPECT_TRUE(object->ArraybyName("a"));
  EXPECT_FALSE(object->ArraybyName("o"));
  EXPECT_TRUE(object->ObjectByName("o"));
  EXPECT_FALSE(object->ObjectByName("a"));
}

TEST(JSONObject, ReplaceDeleteAndSetKeepNamesAndPositions) {
  TRef<TJSONObject> object = MakeRef<TJSONObject>();
  object->Add("a", 1.0);
  object->Add("b", 2.0);
  object->Add("c", 3.0);
  TRef<IJSONValue> shared = Value(new TJSONString("s"));
  // SetMember replaces the value under a name that exists and appends a new member otherwise, so
  // "b" keeps its place and "d" goes to the end.
  object->SetMember("b", shared);
  object->SetMember("d", shared);
  object->Replace("c", Value(new TJSONBoolean(true)));
  // A missing name and the index -1 are both ignored by Replace, so neither call adds a member or
  // takes a reference.
  object->Replace("missing", shared);
  object->Replace(-1, shared);
  // The result is the member's index: 0 for the "a" that was there, 4 for "e", appended after four
  // members.
  EXPECT_EQ(object->AddOrReplace("a", Value(new TJSONNull)), 0);
  EXPECT_EQ(object->AddOrReplace("e", Value(new TJSONNull)), 4);
  EXPECT_EQ(object->GetcompactText(), R"({"a":null,"b":"s","c":true,"d":"s","e":null})");
  // Three holders: the local reference and the members "b" and "d".
  EXPECT_EQ(dynamic_cast<TJSONString*>(shared.get())->Refcount(), 3);
  object->Delete("b");
  object->Delete("missing");
  object->Delete(-1);
  EXPECT_EQ(object->GetcompactText(), R"({"a":null,"c":true,"d":"s","e":null})");
  // Delete and Replace ignore just -1, the index IndexOf gives for an unknown name. Other bad
  // indexes raise, and GetNames raises for -1 as well.
  ExpectRaises<EListError>([&] { object->Delete(4); }, "List index out of bounds (4)");
  ExpectRaises<EListError>([&] { object->GetNames(-1); }, "List index out of bounds (-1)");
  ExpectRaises<EListError>([&] { object->GetMembers(4); }, "List index out of bounds (4)");
  ExpectRaises<EListError>([&] { object->Replace(9, shared); }, "List index out of bounds (9)");
  object->Clear();
  EXPECT_EQ(object->GetCount(), 0);
  // Clear gives back the reference held by "d"; the one for "b" went with its deletion.
  EXPECT_EQ(dynamic_cast<TJSONString*>(shared.get())->Refcount(), 1);
}

// Freeing a container drops exactly one reference per entry, empty slots and lists longer than
// the few entries fetched ahead included.
TEST(JSONContainers, FreeingDropsEachEntrysReference) {
  for (const int count : {0, 1, 3, 4, 5, 11}) {
    SCOPED_TRACE(count);
    TRef<IJSONValue> shared = Value(new TJSONString("s"));
    auto* counted = dynamic_cast<TJSONString*>(shared.get());
    {
      TRef<TJSONArray> array = MakeRef<TJSONArray>();
      TRef<TJSONObject> object = MakeRef<TJSONObject>();
      for (int i = 0; i < count; ++i) {
        // Indexes 1, 4, 7 and so on get an empty slot, so freeing has to step over empty entries
        // between full ones.
        array->Add(i % 3 == 1 ? TRef<IJSONValue>() : shared);
        object->Add("m" + std::to_string(i), i % 3 == 1 ? TRef<IJSONValue>() : shared);
      }
      array->Add(TRef<IJSONValue>(object));
      // From here the array holds the last reference to the object, so freeing the array has to
      // free the object and its members too.
      object = nullptr;
      // (count + 1) / 3 is the number of empty slots. With count 5, slots 1 and 4 are empty and
      // three are filled, in the array and in the object, which gives 1 + 2 * 3 = 7.
      EXPECT_EQ(counted->Refcount(), 1 + 2 * (count - (count + 1) / 3));
    }
    EXPECT_EQ(counted->Refcount(), 1);
  }
}

// A parsed container keeps its scalars inline until they are asked for: each is then one object,
// the same on every later read, and what is done to it or to the container shows in the text.
TEST(JSONContainers, ParsedScalarsBecomeOneObjectEachWhenAskedFor) {
  const std::string text =
      R"({"s":"text","n":1.50,"e":2E+3,"t":true,"f":false,"z":null,"u":"\u00e9","":"",)"
      R"("a":["x",7,false,null,[],{}]})";
  const TRef<IJSONObject> object = ParseJSONText(text)->GetasObject();
  EXPECT_EQ(object->GetcompactText(),
            R"({"s":"text","n":1.50,"e":2E+3,"t":true,"f":false,"z":null,"u":"é","":"",)"
            R"("a":["x",7,false,null,[],{}]})");
  for (int i = 0; i < object->GetCount(); ++i) {
    SCOPED_TRACE(i);
    // Holding this reference keeps the object alive during the comparisons, so an equal address
    // cannot come from a new object in reused memory.
    const TRef<IJSONValue> first = object->GetMembers(i);
    EXPECT_EQ(object->GetMembers(i).get(), first.get());
    EXPECT_EQ(object->GetMember(object->GetNames(i)).get(), first.get());
  }
  EXPECT_EQ(object->GetMemberString("s"), "text");
  EXPECT_EQ(object->GetMember("n")->GetasString(), "1.50");
  EXPECT_EQ(object->GetMemberNumber("e"), 2000);
  EXPECT_EQ(object->GetMemberString("u"), "\xC3\xA9");
  EXPECT_TRUE(object->GetMember("z")->isType(jt_null));

  // The change is made on the object handed out, so it shows in the container's text only if the
  // container keeps that same object.
  object->GetMember("s")->SetasString("changed");
  const TRef<IJSONArray> array = object->ArraybyName("a");
  array->GetElements(1)->SetasNumber(8);
  // The array has six elements, so writing index 7 first fills index 6 with an empty slot, which
  // is written as null. Deleting index 0 afterwards moves the rest down by one.
  array->SetElements(7, Value(new TJSONString("end")));
  Supports<IJSONArrayWrite>(array)->Delete(0);
  // Replacing a member keeps its position: "t" stays between "e" and "z".
  Supports<IJSONObjectWrite>(object)->Replace("t", Value(new TJSONNumber("5")));
  Supports<IJSONObjectWrite>(object)->Delete("f");
  EXPECT_EQ(object->GetcompactText(),
            R"({"s":"changed","n":1.50,"e":2E+3,"t":5,"z":null,"u":"é","":"",)"
            R"("a":[8,false,null,[],{},null,"end"]})");
  Supports<IJSONArrayWrite>(array)->Clear();
  // A cleared container takes new elements as an empty one does, with nothing of its parsed
  // content left.
  array->Add(std::string("after"));
  EXPECT_EQ(array->GetcompactText(), R"(["after"])");
}

// Threads reading the same parsed tree agree on the object each scalar becomes.
TEST(JSONContainers, ThreadsAskingForTheSameScalarGetTheSameObject) {
  std::string text = "[";
  for (int i = 0; i < 2000; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  text += "]";
  const TRef<IJSONArray> array = ParseJSONText(text)->GetasArray();
  constexpr int kThreads = 4;
  // Sized before the threads start: each one appends to its own inner vector, and the outer one
  // never moves while they run.
  std::vector<std::vector<IJSONValue*>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      // Only the address is recorded and the returned reference is dropped, so the comparison
      // relies on the array keeping the object it handed out.
      for (int i = 0; i < array->GetCount(); ++i) seen[t].push_back(array->GetElements(i).get());
    });
  }
  // The lists are compared after the join, when no thread writes to them any more.
  for (std::thread& thread : threads) thread.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]);
  EXPECT_EQ(array->GetElements(1999)->GetasString(), "1999");
}

// A parsed container is one piece of memory with its entries and their texts: held on its own,
// it outlives the tree it came from with every text intact, grows out of that room into a list of
// its own, takes members moved over deleted ones, and is freed with whatever it took in.
TEST(JSONContainers, ParsedContainersOutliveTheirTreeAndGrowOutOfTheirRoom) {
  // Declared outside the block so that these references outlive the root, which is freed at its
  // end.
  TRef<IJSONArray> list;
  TRef<IJSONObject> inner;
  TRef<IJSONArray> deepest;
  TRef<IJSONValue> shared;
  {
    const TRef<IJSONObject> root =
        ParseJSONText(R"({"list":["one",2,[3,"\t"],{"k":"v"}],"inner":{"a\u00e9":"x\ny","b":[]},)"
                      R"("shared":{"s":1}})")
            ->GetasObject();
    list = root->ArraybyName("list");
    inner = root->ObjectByName("inner");
    deepest = list->GetElements(2)->GetasArray();
    shared = root->GetMember("shared");
    // The same object now sits in two trees: freeing one leaves it to the other.
    inner->Add("shared", shared);
  }
  EXPECT_EQ(list->GetcompactText(), R"(["one",2,[3,"\t"],{"k":"v"}])");
  EXPECT_EQ(inner->GetcompactText(), R"({"aé":"x\ny","b":[],"shared":{"s":1}})");
  // Forty additions push both containers past what they were parsed with, and the long names need
  // memory of their own besides the new entries.
  for (int i = 0; i < 40; ++i) {
    list->Add(static_cast<double>(i));
    inner->Add("member name long enough for a piece of its own " + std::to_string(i), "v");
  }
  Supports<IJSONArrayWrite>(list)->Delete(0);
  Supports<IJSONObjectWrite>(inner)->Delete("a\xC3\xA9");
  // Four parsed elements plus forty added less one deleted make 43. The number 2 has moved to
  // index 0 and the last added value, 39, sits at index 42.
  EXPECT_EQ(list->GetCount(), 43);
  EXPECT_EQ(list->GetElements(0)->GetasString(), "2");
  EXPECT_EQ(list->GetElements(2)->GetcompactText(), R"({"k":"v"})");
  EXPECT_EQ(list->GetElements(42)->GetasString(), "39");
  EXPECT_EQ(inner->GetNames(0), "b");
  EXPECT_EQ(inner->GetMember("member name long enough for a piece of its own 39")->GetasString(),
            "v");
  // The inner array grows while its parent is still alive and is read after the parent is gone, so
  // old and new elements alike must not depend on the parent's memory.
  deepest->Add(std::string("grown"));
  list = nullptr;
  EXPECT_EQ(deepest->GetcompactText(), R"([3,"\t","grown"])");
  inner = nullptr;
  // Both trees that held this object are gone by now, and the local reference alone keeps it.
  EXPECT_EQ(shared->GetcompactText(), R"({"s":1})");
}

// Names short enough to sit in the member itself, and longer ones, keep their text while the list
// grows and members move up over a deleted one.
TEST(JSONObject, NamesOfEveryLengthSurviveTheListMoving) {
  // Covers the empty name, lengths 8 and 9 on either side of a boundary, and a name far beyond it.
  const std::vector<std::string> names = {"",   "a", "abcdefgh", "abcdefghi", std::string(40, 'n'),
                                          "xyz"};
  TRef<TJSONObject> object = MakeRef<TJSONObject>();
  for (const std::string& name : names) object->Add(name, 1.0);
  for (int i = 0; i < 100; ++i) object->Add("more" + std::to_string(i), 2.0);
  // Removes "a", so the names behind it move down by one index.
  object->Delete(1);
  // Replacing by index changes the value and leaves the name, here the empty one, in place.
  object->Replace(0, Value(new TJSONString("first")));
  // Six names and a hundred more, less the deleted one.
  ASSERT_EQ(object->GetCount(), 105);
  for (std::size_t i = 1; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    // The pass for the deleted name checks instead that the empty name is still at index 0. Later
    // names are expected one place lower: "abcdefgh", at index 2 before, is now at 1.
    EXPECT_EQ(object->GetNames(static_cast<int>(i) - 1), i == 1 ? names[0] : names[i]);
    EXPECT_EQ(object->IndexOf(names[i]), i == 1 ? -1 : static_cast<int>(i) - 1);
  }
  EXPECT_EQ(object->GetNames(104), "more99");
  EXPECT_EQ(object->GetMemberString(""), "first");
}

TEST(JSONObject, AddMembersSharesValuesAndStopsAtADuplicate) {
  TRef<TJSONObject> source = MakeRef<TJSONObject>();
  source->Add("x", 1.0);
  source->Add("y", 2.0);
  source->Add("z", 3.0);
  TRef<TJSONObject> target = MakeRef<TJSONObject>();
  target->Add("y", 0.0);
  // Members are added in source order: "x" goes in, "y" is refused, and "z" is never reached. What
  // was added before the error stays, so the call is not all or nothing.
  ExpectRaises<EJSONError>([&] { target->AddMembers(source); },
                           "Duplicate object member name : y members={y,x}");
  EXPECT_EQ(target->GetcompactText(), R"({"y":0,"x":1})");
  // The value is shared, not copied, so a change made through one object shows in the other.
  EXPECT_EQ(target->GetMember("x").get(), source->GetMember("x").get());
}

TEST(JSONArray, ElementsSetElementsAndStrings) {
  TRef<TJSONArray> array = MakeRef<TJSONArray>();
  TRef<IJSONValue> v = Value(new TJSONString("v"));
  // Writing past the end extends the array: index 3 in an empty one gives three empty slots and
  // then the value.
  array->SetElements(3, v);
  EXPECT_EQ(array->GetcompactText(), R"([null,null,null,"v"])");
  TRef<TJSONArray> one = MakeRef<TJSONArray>();
  one->Add(1.0);
  one->SetElements(0, v);
  EXPECT_EQ(one->GetcompactText(), R"(["v"])");
  // Only the upper side is open for SetElements; a negative index raises. Delete(-1) raises here
  // too, though the object's Delete ignores it.
  ExpectRaises<EListError>([&] { one->SetElements(-1, v); }, "List index out of bounds (-1)");
  ExpectRaises<EListError>([&] { one->GetElements(1); }, "List index out of bounds (1)");
  ExpectRaises<EListError>([&] { one->Delete(-1); }, "List index out of bounds (-1)");

  EXPECT_EQ(array->Add("s"), 4);
  EXPECT_EQ(array->Add(true), 5);
  // A date with no time part is written as a plain date, without the "T" and the time.
  EXPECT_EQ(array->AddDate(EncodeDate(2021, 3, 4)), 6);
  array->AddObject()->Add("k", 1.0);
  array->Add(TRef<IJSONValue>());
  array->Delete(0);
  EXPECT_EQ(array->GetcompactText(), R"([null,null,"v","s",true,"2021-03-04",{"k":1},null])");

  TStringList list;
  TRef<TJSONArray> strings = MakeRef<TJSONArray>();
  strings->Add("a");
  strings->Add(1.5);
  strings->Add(TRef<IJSONValue>(MakeRef<TJSONNull>()));
  // Elements are read by their string conversion, so the number gives "1.5" and the null value
  // gives the word "null".
  strings->ReadStrings(list);
  EXPECT_EQ(list.CommaText(), "a,1.5,null");
  strings->AddObject();
  ExpectRaises<EJSONError>([&] { strings->ReadStrings(list); }, "type mismatch - read string");
  // The list held three strings already, so three and not six shows that the read starts the list
  // afresh. The error at the object leaves the strings read before it.
  EXPECT_EQ(list.Count(), 3);  // filled as far as it got
  // Writing the list back makes strings of what were a number and a null: the kinds are not
  // remembered.
  strings->WriteStrings(list);
  EXPECT_EQ(strings->GetcompactText(), R"(["a","1.5","null"])");
  strings->Clear();
  EXPECT_EQ(strings->GetCount(), 0);
}

TEST(JSONArray, FindComparesTextOrByFunction) {
  TRef<TJSONArray> array = MakeRef<TJSONArray>();
  // An empty slot in front, which the searches below have to pass over.
  array->Add(TRef<IJSONValue>());
  array->Add(1.0);
  array->Add("1");
  array->AddObject()->Add("k", 1.0);
  // The number 1 comes first but does not match: as JSON text it is 1, while the string is "1"
  // with its quotes.
  EXPECT_EQ(array->Find(Value(new TJSONString("1"))).get(), array->GetElements(2).get());
  TRef<TJSONObject> probe = MakeRef<TJSONObject>();
  probe->Add("k", 1.0);
  // The probe is a different object with the same content, so the match is by text and not by
  // address.
  EXPECT_EQ(array->Find(TRef<IJSONValue>(probe)).get(), array->GetElements(3).get());
  EXPECT_FALSE(array->Find(Value(new TJSONString("2"))));
  // Searching for an empty reference finds nothing, even though the first slot is empty.
  EXPECT_FALSE(array->Find(TRef<IJSONValue>()));
  // A comparison function returns 0 for a match. It tests the kind first, since reading a number
  // from the object would raise. It also uses the element without a null test, so it depends on
  // Find not passing it the empty slot.
  auto sameNumber = [](const TRef<IJSONValue>& element, const TRef<IJSONValue>& wanted) {
    return element->isType(jt_number) && element->GetasNumber() == wanted->GetasNumber() ? 0 : 1;
  };
  EXPECT_EQ(array->Find(Value(new TJSONNumber(1.0)), sameNumber).get(),
            array->GetElements(1).get());
}

TEST(JSONValue, LookupPaths) {
  const std::string text = R"({"a":{"b":[10,20]}})";
  TRef<TJSONObject> root = MakeRef<TJSONObject>();
  TRef<TJSONArray> b = MakeRef<TJSONArray>();
  b->Add(10.0);
  b->Add(20.0);
  root->AddObject("a")->Add("b", TRef<IJSONValue>(b));
  ASSERT_EQ(root->GetcompactText(), text);
  struct Case {
    const char* path;
    const char* expected;
  };
  // A path is a run of .field and [index] steps, and the empty path is the value itself. "[]"
  // counts as index 0 and leading zeros are allowed. An index too long for an int is capped rather
  // than wrapped: twenty nines are reported as 2147483648, which is 2^31.
  const Case cases[] = {
      {".a.b[1]", "20"},
      {".a.b[]", "10"},
      {".a.b[001]", "20"},
      {"", text.c_str()},
      {".a", R"({"b":[10,20]})"},
      {"a", "!Lookup: .field or [index] expected."},
      {".a.b[2]", "!Lookup: array index out of range (2)"},
      {".a.b[99999999999999999999]", "!Lookup: array index out of range (2147483648)"},
      {".a.b.c", "!Lookup: not object path:=\".a.b.c\""},
      {".a[0]", "!Lookup: not array"},
      {".a.b[1", "!Lookup: ] expected."},
      {".a.b[1x]", "!Lookup: ] expected."},
      {".x", "!Lookup: undefined object reference (x)"},
      {".a.b[0]x", "!Lookup: .field or [index] expected."},
      {".", "!Lookup: undefined object reference ()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Outcome([&] { return root->Lookup(c.path)->GetcompactText(); }), c.expected);
  }
  // The empty path gives the root object itself, not a copy with equal text.
  EXPECT_EQ(root->Lookup("").get(), static_cast<IJSONValue*>(root.get()));
}

TEST(JSONValue, LookupCreatesWhatIsMissing) {
  TRef<TJSONObject> root = MakeRef<TJSONObject>();
  // With a class given, a missing step is created: "x" becomes an object because a field follows
  // it, and "y" at the end gets the requested class.
  TRef<IJSONValue> made = root->Lookup(".x.y", JSONClass<TJSONString>);
  EXPECT_EQ(made->GetJSONType(), jt_string);
  EXPECT_EQ(root->GetcompactText(), R"({"x":{"y":""}})");

  TRef<IJSONValue> given = Value(new TJSONBoolean(true));
  // A value passed as third argument is put in the missing place itself, instead of a new object
  // of the class.
  EXPECT_EQ(root->Lookup(".x.z", JSONClass<TJSONString>, given).get(), given.get());
  // What exists wins: "y" stays a string although a number class and a value are offered.
  EXPECT_EQ(root->Lookup(".x.y", JSONClass<TJSONNumber>, given)->GetJSONType(), jt_string);

  // A missing array is made, and then its index 0 is out of range.
  ExpectRaises<EJSONError>([&] { root->Lookup(".list[0]", JSONClass<TJSONNumber>); },
                           "Lookup: array index out of range (0)");
  // The failed look-up leaves the array it made on the way, so an error does not undo the
  // creation.
  EXPECT_EQ(root->GetcompactText(), R"({"x":{"y":"","z":true},"list":[]})");

  // An empty element slot is filled: an object before ".", the new value at the end.
  TRef<IJSONArray> list = root->GetMember("list")->GetasArray();
  list->Add(TRef<IJSONValue>());
  list->Add(TRef<IJSONValue>());
  // Without a class nothing is created, and an empty slot ends the look-up with an error.
  ExpectRaises<EJSONError>([&] { root->Lookup(".list[0]"); }, "Lookup: undefined object");
  root->Lookup(".list[0].k", JSONClass<TJSONNumber>);
  root->Lookup(".list[1]", JSONClass<TJSONArray>);
  EXPECT_EQ(root->GetMember("list")->GetcompactText(), R"([{"k":0},[]])");
}

TEST(JSONCursor, NavigationOnObjectsArraysAndScalars) {
  TRef<TJSONObject> object = MakeRef<TJSONObject>();
  object->Add("x", true);
  object->Add("s", "true");
  object->Add("n", 4.5);
  TRef<IJSONCursor> cursor = object->GetasCursor();
  EXPECT_TRUE(cursor->GetB("x"));
  // GetB takes the string "true" as well as a boolean. The short getters do not raise for a
  // missing name: they give false, an empty string or 0.
  EXPECT_TRUE(cursor->GetB("s"));
  EXPECT_FALSE(cursor->GetB("missing"));
  EXPECT_EQ(cursor->GetS("n"), "4.5");
  EXPECT_EQ(cursor->GetS("missing"), "");
  EXPECT_EQ(cursor->GetN("n"), 4.5);
  EXPECT_EQ(cursor->GetN("missing"), 0);
  EXPECT_EQ(cursor->GetCount(), 3);
  EXPECT_EQ(cursor->GetName(1), "s");
  EXPECT_EQ(cursor->GetV(2)->GetasNumber(), 4.5);
  EXPECT_TRUE(cursor->GetbyName("x")->GetasBoolean());
  EXPECT_FALSE(cursor->GetbyName("missing"));
  EXPECT_FALSE(cursor->Query({"x"}, false));
  EXPECT_FALSE(cursor->QueryWhere({"x"}, {"y"}, "z"));
  TMemoryStream stream;
  ExpectRaises<EJSONError>([&] { cursor->WriteToText(stream); },
                           "TJSONValue.WriteToText not implemented.");

  TRef<IJSONCursor> boolean = Value(new TJSONBoolean(true))->GetasCursor();
  // On a boolean value GetB ignores the name and gives the value itself.
  EXPECT_TRUE(boolean->GetB("any name"));
  EXPECT_EQ(boolean->GetCount(), 0);
  // Scalars have no entries, and asking for one gives an empty result where GetMembers on an
  // object would raise.
  EXPECT_FALSE(boolean->GetV(0));
  EXPECT_EQ(boolean->GetName(0), "");
  TRef<TJSONArray> array = MakeRef<TJSONArray>();
  array->Add("e");
  EXPECT_EQ(array->GetasCursor()->GetV(0)->GetasString(), "e");
  // Array entries have no names, so the cursor gives an empty one.
  EXPECT_EQ(array->GetasCursor()->GetName(0), "");
  EXPECT_FALSE(array->GetasCursor()->GetB("e"));
}

TEST(JSONCursorIterator, VisitsEveryEntryOnce) {
  TRef<TJSONArray> empty = MakeRef<TJSONArray>();
  TRef<IJSONCursorIterator> none = empty->Iterator();
  // get_next returns true when there is nothing left, the reverse of what its name suggests, so
  // loops run while it is false. An empty container is at its end before the first call.
  EXPECT_TRUE(none->at_end());
  EXPECT_TRUE(none->get_next());

  TRef<TJSONArray> array = MakeRef<TJSONArray>();
  array->Add(7.0);
  array->Add(8.0);
  std::string seen;
  // The iterator starts before the first entry: get_next has to be called once before Getname and
  // Getval can be used.
  TRef<IJSONCursorIterator> it = array->Iterator();
  while (!it->get_next()) seen += "[" + it->Getname() + "=" + it->Getval()->GetasString() + "]";
  EXPECT_EQ(seen, "[=7][=8]");
  EXPECT_TRUE(it->at_end());
  // Calling again past the end keeps returning true; the iterator does not start over.
  EXPECT_TRUE(it->get_next());

  TRef<TJSONObject> object = MakeRef<TJSONObject>();
  object->Add("a", 1.0);
  object->Add("b", "x");
  seen.clear();
  it = object->Iterator();
  while (!it->get_next()) seen += "[" + it->Getname() + "=" + it->Getval()->GetasString() + "]";
  EXPECT_EQ(seen, "[a=1][b=x]");
  // A scalar has an iterator too, one that is finished at once, so a caller need not test the kind
  // first.
  EXPECT_TRUE(Value(new TJSONNull)->GetasCursor()->Iterator()->get_next());
}

}  // namespace
}  // namespace halyard
