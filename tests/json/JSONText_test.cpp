// JSON documents: roots, path accessors, saving, and reading text through the JSON grammar.
#include "json/JSONText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include "core/Streams.h"
#include "json/JSONExceptions.h"
#include "json/JSONParser.h"
#include "json/JSONValues.h"
#include "json/RegisterJSON.h"
#include "parsers/SSException.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(JSONText, DocumentWithoutRootWritesNothingAndRefusesPaths) {
  TRef<IJSONText> document = TJSONText::CreateEmpty();
  EXPECT_EQ(document->GetasText(), "");
  EXPECT_EQ(document->GetcompactText(), "");
  TMemoryStream stream;
  document->SaveToStream(stream);
  EXPECT_EQ(stream.Size(), 0);
  ExpectRaises<EJSONError>([&] { document->GetValueAt(""); }, "JSON document has no root");
  ExpectRaises<EJSONError>([&] { document->SetStringAt(".a", "x"); }, "JSON document has no root");
  EXPECT_EQ(TJSONText::Create()->GetcompactText(), "{}");
}

TEST(JSONText, PathSettersCreateAndAssignInPlace) {
  TRef<IJSONText> document = TJSONText::Create();
  document->SetStringAt(".a.s", "x");
  document->SetNumberAt(".a.n", 2.5);
  document->SetBooleanAt(".b", true);
  TRef<IJSONArray> list(MakeRef<TJSONArray>());
  document->SetArrayAt(".l", list);
  document->SetArrayAt(".l", MakeRef<TJSONArray>());  // present: left as it is
  document->SetObjectAt(".o", MakeRef<TJSONObject>());
  document->SetStringAt(".a.s", "y");
  EXPECT_EQ(document->GetcompactText(), R"({"a":{"s":"y","n":2.5},"b":true,"l":[],"o":{}})");
  EXPECT_EQ(document->GetArrayAt(".l").get(), list.get());
  EXPECT_EQ(document->GetStringAt(".a.s"), "y");
  EXPECT_EQ(document->GetNumberAt(".a.n"), 2.5);
  EXPECT_TRUE(document->GetBooleanAt(".b"));
  EXPECT_EQ(document->GetObjectAt(".o")->GetCount(), 0);
  ExpectRaises<EJSONError>([&] { document->SetBooleanAt(".a.s", true); },
                           "type mismatch - assign boolean");
  ExpectRaises<EJSONError>([&] { document->SetNumberAt(".b", 1); }, "type mismatch - assign number");
  ExpectRaises<EJSONError>([&] { document->SetStringAt(".a.n", "z"); },
                           "type mismatch - assign string");
  ExpectRaises<EJSONError>([&] { document->GetArrayAt(".b"); }, "type mismatch - read array");
  ExpectRaises<EJSONError>([&] { TJSONText::CreateFromCursor(document->GetRoot()->GetasCursor()); },
                           "TJSONValue.WriteToText not implemented.");
}

class JSONParse : public ::testing::Test {
 protected:
  void SetUp() override { RegisterJSON(); }

  static std::string Reparsed(const std::string& text) {
    return TJSONText::CreateFromString(text)->GetcompactText();
  }
};

TEST_F(JSONParse, AcceptsValidTextAndScalarRoots) {
  struct Case {
    const char* text;
    const char* compact;
  };
  const Case cases[] = {
      {"[1, 2 ,3]", "[1,2,3]"},
      {" \t\r\n{ \"a\" :\t[ true , false ,\fnull ] , \"b\"\n:\r{ } }\n ", R"({"a":[true,false,null],"b":{}})"},
      {"42", "42"},
      {R"("x")", R"("x")"},
      {"true", "true"},
      {"null", "null"},
      {"[]", "[]"},
      {"[[[]],{}]", "[[[]],{}]"},
      {R"({"":0,"a b":-1.5E+3})", R"({"":0,"a b":-1.5E+3})"},
      {R"(["\"\\\/\b\f\n\r\t\u0001"])", R"(["\"\\/\b\f\n\r\t\u0001"])"},
      {"1e05", "1e5"},
      {"-0", "-0"},
      {"0.000", "0.000"},
      // Containers inside containers at every position, names repeated across objects.
      {R"([{"a":[1,{"a":[]}],"b":{}},[],[[1,2],{"a":null,"b":[{}]}],"x"])",
       R"([{"a":[1,{"a":[]}],"b":{}},[],[[1,2],{"a":null,"b":[{}]}],"x"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Reparsed(c.text), c.compact);
  }
}

TEST_F(JSONParse, RefusesBadTextWithExactMessages) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"[1,]", "JSON parse error: failed at line 1 offset 4"},
      {"{,}", "JSON parse error: failed at line 1 offset 2"},
      {R"({"a"})", "JSON parse error: failed at line 1 offset 5"},
      {"01", "JSON parse error: failed at line 1 offset 2"},
      {"", "JSON parse error: failed at line 1 offset 1"},
      {"  \t\n ", "JSON parse error: failed at line 2 offset 2"},
      {"[1]\n[2]", "JSON parse error: failed at line 2 offset 1"},
      {"{\"a\":1,\n  \"b\" 2}", "JSON parse error: failed at line 2 offset 7"},
      {"+1", "JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 1, +]"},
      {".5", "JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 1, .]"},
      {"1.", "JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 2, .]"},
      {"NaN", "JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 1, N]"},
      {"True", "JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 1, T]"},
      {R"("\u00E9")",
       R"(JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 1, "\u00E])"},
      // The syntax error comes first; the lexer still reads the skipped tail.
      {"[1,] +", "JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 6, +] at line 1 offset 4"},
      {R"({"a":1,"a":2})", "Duplicate object member name : a members={a}"},
      // Names of the objects inside do not count; the inner object's own list is named.
      {R"({"x":[1,{"y":1}],"y":{"z":1,"x":{"z":0},"z":3}})",
       "Duplicate object member name : z members={z,x}"},
      // The duplicate is refused as soon as its pair is read, before a later syntax error.
      {R"({"a":1,"a":2,])", "Duplicate object member name : a members={a}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectRaises<EJSONError>([&] { TJSONText::CreateFromString(c.text); }, c.message);
  }
}

// A number the grammar takes but that does not convert: the error quotes at most 40 of its
// characters and tells where the number stands.
TEST_F(JSONParse, ANumberThatDoesNotConvertIsQuotedShortAndPlaced) {
  const std::string huge(1000000, '9');
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"[1e999]", "'1e999' is not a valid floating point value at line 1 offset 2"},
      {"[1,\n  -1e999 ]", "'-1e999' is not a valid floating point value at line 2 offset 3"},
      {"{\"a\":\n1e999\n}", "'1e999' is not a valid floating point value at line 2 offset 1"},
      {"1e999", "'1e999' is not a valid floating point value at line 1 offset 1"},
      {"[" + huge + "]",
       "'" + huge.substr(0, 40) + "...' is not a valid floating point value at line 1 offset 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    ExpectRaises<EConvertError>([&] { TJSONText::CreateFromString(c.text); }, c.message);
  }
}

TEST_F(JSONParse, StringBodies) {
  struct Case {
    std::string text;
    std::string value;
  };
  const Case cases[] = {
      {R"("\u00e9")", "\xC3\xA9"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {"\"a\tb\nc\"", "a\tb\nc"},               // raw tab and line feed kept
      {"\"a\rb\"", "ab"},                        // carriage return dropped by the text-mode input
      {"\"\xC3\xA9\xE2\x82\xAC\"", "\xC3\xA9\xE2\x82\xAC"},
      {"\"caf\xE9\"", "caf\xC3\xA9"},            // not UTF-8: read as Windows-1252
      {"\"\x80\"", "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(TJSONText::CreateFromString(c.text)->GetRoot()->GetasString(), c.value);
  }
  TRef<IJSONText> named = TJSONText::CreateFromString(R"({"\u0041\n":1})");
  EXPECT_EQ(named->GetRoot()->GetasObject()->GetNames(0), "A\n");
}

// Member names of every length, each shorter or longer than the one before, plain, escaped,
// multibyte and not UTF-8, keep their bytes and their order, from text and from a stream; a
// repeated long name is refused by name.
TEST_F(JSONParse, MemberNamesOfEveryLengthAndKind) {
  struct Case {
    std::string text;  // the name as written between the quotes
    std::string name;
  };
  const Case cases[] = {
      {"", ""},
      {"a", "a"},
      {std::string(63, 'b'), std::string(63, 'b')},
      {std::string(64, 'c'), std::string(64, 'c')},
      {"d", "d"},
      {std::string(65, 'e'), std::string(65, 'e')},
      {std::string(1000, 'f') + "\\n", std::string(1000, 'f') + "\n"},
      {std::string(200, 'g') + "\xC3\xA9", std::string(200, 'g') + "\xC3\xA9"},
      {"caf\xE9", "caf\xC3\xA9"},  // not UTF-8: read as Windows-1252
      {std::string(300, 'h') + "\\u0041", std::string(300, 'h') + "A"},
      {"i", "i"},
  };
  std::string text = "{";
  for (const Case& c : cases)
    text += (text.size() > 1 ? ",\"" : "\"") + c.text + "\":" + std::to_string(&c - cases);
  text += "}";
  TStringStream stream(text);
  const TRef<IJSONObject> objects[] = {
      TJSONText::CreateFromString(text)->GetRoot()->GetasObject(),
      TJSONText::CreateFromStream(stream)->GetRoot()->GetasObject()};
  for (const TRef<IJSONObject>& object : objects) {
    ASSERT_EQ(object->GetCount(), static_cast<int>(std::size(cases)));
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.text.substr(0, 20)));
      const int index = static_cast<int>(&c - cases);
      EXPECT_EQ(object->GetNames(index), c.name);
      EXPECT_EQ(object->GetMemberInteger(c.name), index);
    }
  }
  const std::string longName(100, 'x');
  ExpectRaises<EJSONError>(
      [&] {
        TJSONText::CreateFromString("{\"" + longName + "\":1,\"y\":2,\"" + longName + "\":3}");
      },
      "Duplicate object member name : " + longName + " members={" + longName + ",y}");
}

TEST_F(JSONParse, NumbersKeepNormalisedText) {
  TRef<IJSONValue> root = TJSONText::CreateFromString("[1e05, -0, 0.10, 12345678901234567890]")->GetRoot();
  TRef<IJSONArray> array = root->GetasArray();
  EXPECT_EQ(array->GetElements(0)->GetasString(), "1e5");
  EXPECT_EQ(array->GetElements(0)->GetasNumber(), 100000);
  EXPECT_EQ(array->GetElements(1)->GetasString(), "-0");
  EXPECT_TRUE(std::signbit(array->GetElements(1)->GetasNumber()));
  EXPECT_EQ(array->GetElements(2)->GetasString(), "0.10");
  EXPECT_EQ(array->GetElements(3)->GetasString(), "12345678901234567890");
  EXPECT_FALSE(array->GetElements(3)->GetasCursor()->isInteger());
}

// Each number read keeps its text and has the double a full conversion of that text gives,
// whatever way it was read: short digits, long digits, exponents near and past the exact
// powers of ten, values at the ends of the range.
TEST_F(JSONParse, NumbersReadToTheNearestDouble) {
  std::vector<std::string> texts = {
      "0", "-0", "0.0", "-0.0", "1", "-1", "0.1", "0.3", "123.456", "-3.5e-3", "1E+5", "1e-0",
      "1e22", "1e23", "1e-22", "1e-23", "9007199254740992", "9007199254740993",
      "9007199254740993.0", "12345678901234567890", "0.12345678901234567", "17976931348623157e292",
      "1.7976931348623157e308", "4.9e-324", "2.2250738585072014e-308", "1e-400",
      "1234567890123456789e-22", "100000000000000000000000e-3", "5e-1", "-12.50"};
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    std::string text = (random() % 2 ? "-" : "") + std::to_string(random() % 100000000000000000ULL);
    const int point = static_cast<int>(random() % 8);
    if (point > 0 && text.size() > static_cast<std::size_t>(point) + 1)
      text.insert(text.size() - static_cast<std::size_t>(point), ".");
    if (random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
    texts.push_back(text);
  }
  std::string array = "[";
  for (const std::string& text : texts) array += (array.size() > 1 ? "," : "") + text;
  TRef<IJSONArray> values = TJSONText::CreateFromString(array + "]")->GetRoot()->GetasArray();
  ASSERT_EQ(values->GetCount(), static_cast<int>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    double expected = 0;
    std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), expected);
    const TRef<IJSONValue> value = values->GetElements(static_cast<int>(i));
    EXPECT_EQ(value->GetasString(), texts[i]);
    const double read = value->GetasNumber();
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << read << " against " << expected;
  }
}

// Escapes, multi-byte characters and not-UTF-8 bytes inside a string, and what they read as.
struct TStringPiece {
  std::string raw;  // inside the quotes
  std::string value;
};
const TStringPiece kStringPieces[] = {{R"(\")", "\""},          {R"(\\)", "\\"},         {R"(\n)", "\n"},
                                      {R"(\u00e9)", "\xC3\xA9"}, {"\xC3\xA9", "\xC3\xA9"}, {"\xE9", "\xC3\xA9"},
                                      {"x", "x"},               {"", ""}};

// Strings whose escapes and multi-byte characters sit at every place of an eight-byte run.
TEST_F(JSONParse, StringBodiesAtEveryOffset) {
  for (const TStringPiece& piece : kStringPieces) {
    for (std::size_t before = 0; before < 18; ++before) {
      const std::string pad(before, 'a');
      const std::string text = "[\"" + pad + piece.raw + "b\"]";
      SCOPED_TRACE(::testing::PrintToString(text));
      TRef<IJSONArray> array = TJSONText::CreateFromString(text)->GetRoot()->GetasArray();
      EXPECT_EQ(array->GetElements(0)->GetasString(), pad + piece.value + "b");
    }
  }
}

// The same pieces last in a name and in a value, after bodies of every length: the end of a
// body is read together with the bytes before it.
TEST_F(JSONParse, StringBodiesEndingInEveryPiece) {
  for (const TStringPiece& piece : kStringPieces) {
    for (std::size_t before = 0; before < 18; ++before) {
      const std::string pad(before, 'a');
      const std::string body = "\"" + pad + piece.raw + "\"";
      const std::string text = "{" + body + ":" + body + "}";
      SCOPED_TRACE(::testing::PrintToString(text));
      TRef<IJSONObject> object = TJSONText::CreateFromString(text)->GetRoot()->GetasObject();
      ASSERT_EQ(object->GetCount(), 1);
      EXPECT_EQ(object->GetNames(0), pad + piece.value);
      EXPECT_EQ(object->GetMembers(0)->GetasString(), pad + piece.value);
    }
  }
}

TEST_F(JSONParse, FailedLoadLeavesNoRoot) {
  TRef<IJSONText> document = TJSONText::CreateFromString(R"({"a":1})");
  ASSERT_TRUE(document->GetRoot());
  EXPECT_THROW(document->ReadFromString("[1,"), EJSONError);
  EXPECT_FALSE(document->GetRoot());
  EXPECT_EQ(document->GetasText(), "");
  document->SetasText("[2]");
  EXPECT_EQ(document->GetcompactText(), "[2]");
  EXPECT_THROW(document->SetasText("{\"a\":1,\"a\":1}"), EJSONError);
  EXPECT_FALSE(document->GetRoot());
}

TEST_F(JSONParse, StreamsFromTheirPositionAndFiles) {
  TStringStream stream("xx[1, \"\xC3\xA9\"]");
  stream.SetPosition(2);
  EXPECT_EQ(TJSONText::CreateFromStream(stream)->GetcompactText(), "[1,\"\xC3\xA9\"]");

  ScopedFolder folder;
  const std::string fileName = folder.Path() + "/doc.json";
  WriteStringToFile(fileName, "{\r\n \"k\": \"v\"\r\n}");
  TRef<IJSONText> document = TJSONText::CreateEmpty();
  document->LoadFromFile(fileName);
  EXPECT_EQ(document->GetcompactText(), R"({"k":"v"})");
  const std::string missing = folder.Path() + "/missing.json";
  ExpectRaises<SSException>([&] { document->LoadFromFile(missing); },
                            "SSLex0101e: Error opening file, " + missing);
  EXPECT_FALSE(document->GetRoot());
}

// A token longer than the buffer may grow fails; a caller sets a lower bound for untrusted input.
TEST_F(JSONParse, LexemeLongerThanTheBufferLimitFails) {
  const std::string text = "[\"" + std::string(100000, 'a') + "\"]";
  TStringStream stream(text);
  ExpectRaises<EJSONError>([&] { ParseJSONStream(stream, 40000); },
                           "JSON parse error[SSLex0103e: Lexeme too long, 40000]");
  TStringStream again(text);
  EXPECT_EQ(ParseJSONStream(again)->GetasArray()->GetElements(0)->GetasString().size(), 100000u);
}

TEST_F(JSONParse, DeepNestingParsesToItsBoundThenFails) {
  // The costliest shape: every level a member that follows another member.
  std::string deep;
  for (int level = 0; level < 2000; ++level) deep += R"({"a":0,"b":)";
  deep += "0";
  deep += std::string(2000, '}');
  EXPECT_EQ(TJSONText::CreateFromString(deep)->GetValueAt(".b.b.b.a")->GetasString(), "0");

  const std::string tooDeep = std::string(20000, '[') + std::string(20000, ']');
  ExpectRaises<EJSONError>([&] { TJSONText::CreateFromString(tooDeep); },
                           "JSON parse error[SSYacc0107e: Parse stack overflow, 10100]");
}

// Siblings of very different sizes, one after another, at shallow and at deep levels (past
// twenty), read back whole: a container's size never depends on the one read before it.
TEST_F(JSONParse, SiblingsOfEverySizeReadWhole) {
  auto array = [](int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i > 0 ? "," : "") + std::to_string(i);
    return text + "]";
  };
  auto object = [](int count) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) text += (i > 0 ? ",\"m" : "\"m") + std::to_string(i) + "\":true";
    return text + "}";
  };
  std::string siblings;
  for (const int count : {7, 1, 0, 300, 2, 300, 5, 0, 1}) {
    if (!siblings.empty()) siblings += ",";
    siblings += array(count) + "," + object(count);
  }
  for (const int depth : {0, 1, 15, 16, 17, 25}) {
    SCOPED_TRACE(depth);
    std::string text;
    for (int level = 0; level < depth; ++level) text += level % 2 ? R"({"k":)" : "[";
    text += "[" + siblings + "]";
    for (int level = depth - 1; level >= 0; --level) text += level % 2 ? "}" : "]";
    EXPECT_EQ(Reparsed(text), text);
    // The same document twice over at one level: the second copy is read after the first.
    EXPECT_EQ(Reparsed("[" + text + "," + text + "]"), "[" + text + "," + text + "]");
  }
  ExpectRaises<EJSONError>([] { TJSONText::CreateFromString(R"([{"a":1,"b":2},{"a":1,"a":2}])"); },
                           "Duplicate object member name : a members={a}");
}

// Random trees written compact and through the 7-bit stream read back to the same text.
TEST_F(JSONParse, RandomTreesRoundTrip) {
  std::mt19937 random(20261217);
  const std::vector<std::string> pieces = {"a", " ", "\"", "\\", "/", "\n", "\x01", "\xC3\xA9",
                                           "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "z9", "\t"};
  auto randomText = [&] {
    std::string text;
    const int length = static_cast<int>(random() % 6);
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    return text;
  };
  std::function<TRef<IJSONValue>(int)> randomValue = [&](int depth) -> TRef<IJSONValue> {
    const int kind = static_cast<int>(random() % (depth > 3 ? 4 : 6));
    switch (kind) {
      case 0: return TRef<IJSONValue>(MakeRef<TJSONNull>());
      case 1: return TRef<IJSONValue>(MakeRef<TJSONBoolean>(random() % 2 == 0));
      case 2: {
        const double value = (static_cast<double>(random()) - 2147483648.0) / (1 + random() % 1000);
        return TRef<IJSONValue>(MakeRef<TJSONNumber>(value));
      }
      case 3: return TRef<IJSONValue>(MakeRef<TJSONString>(randomText()));
      case 4: {
        TRef<TJSONArray> array = MakeRef<TJSONArray>();
        for (int i = static_cast<int>(random() % 4); i > 0; --i) array->Add(randomValue(depth + 1));
        return TRef<IJSONValue>(array);
      }
      default: {
        TRef<TJSONObject> object = MakeRef<TJSONObject>();
        for (int i = static_cast<int>(random() % 4); i > 0; --i) {
          const std::string name = randomText() + std::to_string(i);
          if (object->IndexOf(name) < 0) object->Add(name, randomValue(depth + 1));
        }
        return TRef<IJSONValue>(object);
      }
    }
  };
  for (int round = 0; round < 200; ++round) {
    TRef<IJSONValue> tree = randomValue(0);
    const std::string compact = tree->GetcompactText();
    SCOPED_TRACE(compact);
    EXPECT_EQ(Reparsed(compact), compact);
    EXPECT_EQ(Reparsed(tree->GetasText()), compact);
    TMemoryStream stream;
    TJSONText::Create(tree)->SaveToStream(stream);
    const std::string saved(stream.Memory(), static_cast<std::size_t>(stream.Size()));
    for (const char ch : saved) ASSERT_LT(static_cast<unsigned char>(ch), 128) << saved;
    stream.SetPosition(0);
    EXPECT_EQ(TJSONText::CreateFromStream(stream)->GetcompactText(), compact);
  }
}

}  // namespace
}  // namespace halyard
