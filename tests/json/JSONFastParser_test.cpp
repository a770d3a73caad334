// The fast JSON reader against the grammar's parser: the same values where it reads the text,
// and where it declines, the grammar's answer (values or the same error) through ParseJSONText.
#include "json/JSONFastParser.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "core/Exception.h"
#include "json/JSONParser.h"
#include "json/JSONValues.h"
#include "json/RegisterJSON.h"

namespace halyard {
namespace {

// Values in a form that differs wherever two trees differ: kinds, order, names, the bytes of
// strings and the kept text and value of numbers.
void Describe(IJSONValue& value, std::string& out) {
  switch (value.GetJSONType()) {
    case jt_null:
      out += "null";
      break;
    case jt_boolean:
      out += value.GetasBoolean() ? "true" : "false";
      break;
    case jt_number: {
      auto& number = dynamic_cast<TJSONNumber&>(value);
      out += "n(" + number.Text() + "=" + std::to_string(number.GetasNumber()) + ")";
      break;
    }
    case jt_string:
      out += "s(" + std::to_string(value.GetasString().size()) + ":" + value.GetasString() + ")";
      break;
    case jt_array: {
      TRef<IJSONArray> array = value.GetasArray();
      out += "[";
      for (int i = 0; i < array->GetCount(); ++i) {
        Describe(*array->GetElements(i), out);
        out += ";";
      }
      out += "]";
      break;
    }
    case jt_object: {
      TRef<IJSONObject> object = value.GetasObject();
      out += "{";
      for (int i = 0; i < object->GetCount(); ++i) {
        const std::string name = object->GetNames(i);
        out += std::to_string(name.size()) + ":" + name + "=";
        Describe(*object->GetMembers(i), out);
        out += ";";
      }
      out += "}";
      break;
    }
  }
}

std::string Describe(const TRef<IJSONValue>& value) {
  std::string out;
  Describe(*value, out);
  return out;
}

// "ok " and the values, or the error's class and message.
template <class Parse>
std::string Outcome(Parse parse, std::string_view text) {
  try {
    return "ok " + Describe(parse(text));
  } catch (const Exception& e) {
    return std::string(typeid(e).name()) + " " + e.Message();
  }
}

std::string ByGrammar(std::string_view text) {
  return Outcome(ParseJSONTextByGrammar, text);
}

class JSONFastParser : public testing::Test {
 protected:
  void SetUp() override { RegisterJSON(); }
};

std::string Nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// An object of `count` members "m0" … whose last name is `last`.
// Blanks after a document, so that a short string near its end is read as any other: the reader
// looks at the sixteen bytes after a string's opening quote at once when the text goes on that far.
const std::string kAfter(20, ' ');

std::string WideObject(int count, const std::string& last) {
  std::string text = "{";
  for (int i = 0; i < count - 1; ++i)
    text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  return text + "\"" + last + "\":true}";
}

TEST_F(JSONFastParser, ReadsWellFormedTextAsTheGrammarDoes) {
  const std::string cases[] = {
      "0",
      "-0",
      "12",
      "-3.25",
      "1e5",
      "1E+5",
      "2.5e-3",
      "1e05",
      "-0.0e00",
      "123456789012345678901234567890",
      "1.7976931348623157e308",
      "4.9e-324",
      "0.1",
      "9007199254740993",
      "true",
      "false",
      "null",
      "\"\"",
      "\"plain\"",
      "[]",
      "{}",
      "[[]]",
      "{\"\":{}}",
      " \t\n\r\f[ 1 ,\r\n 2 ]\f\r\n ",
      "{\"a\":1,\"b\":[true,false,null],\"c\":{\"d\":\"e\"}}",
      "[\"tab\there\", \"nl\nthere\", \"\\u0001\"]",
      "\"Zürich café 日本語 \xF0\x9F\x98\x80\"",
      "[\"Zürich\",\"café\",\"naïve €\",\"日本語\",\"\xF0\x9F\x98\x80\",\"fifteen bytes..日\"]" + kAfter,
      "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"",
      "\"\\u00e9\\u20ac\\ud83d\\ude00\"",
      "\"lone \\ud800 surrogate\"",
      "\"a long string of more than fifteen bytes, past the small-string room\"",
      "{\"esc\\u0041ped name\":1,\"escaped name\":2}",
      "{\"a\":1,\"A\":2,\"a \":3}",
      WideObject(40, "last"),
      "{\"" + std::string(TJSONObject::kLongestViewedName, 'n') + "\":1,\"short\":2}",
      "[1,[2,[{\"x\":[4]}]],\"s\",{},[]]",
      Nested(kJSONFastMaxDepth, "[", "1", "]"),
      Nested(kJSONFastMaxDepth - 1, "{\"k\":", "[]", "}"),
  };
  for (const std::string& alone : cases) {
    // Scalars inside a container are kept there inline until asked for: the same values (the
    // deepest texts stay alone, at the reader's depth limit).
    std::vector<std::string> texts{alone};
    if (alone.size() < 1000) {
      texts.push_back("[" + alone + ",\"x\"," + alone + "]");
      texts.push_back("{\"k\":" + alone + ",\"l\":[" + alone + "]}");
    }
    for (const std::string& text : texts) {
      SCOPED_TRACE(text.substr(0, 80));
      TRef<IJSONValue> fast = ParseJSONTextFast(text);
      ASSERT_TRUE(fast) << "declined";
      EXPECT_EQ("ok " + Describe(fast), ByGrammar(text));
    }
  }
}

// Text the fast reader leaves to the grammar's parser, which reads it (the bytes it drops, a
// string that is not UTF-8, deep nesting) or reports its error: ParseJSONText gives exactly the
// grammar's answer.
TEST_F(JSONFastParser, LeavesEverythingElseToTheGrammar) {
  struct Case {
    std::string Text;
    bool GrammarReads;
  };
  const Case cases[] = {
      // Read by the grammar.
      {"\"carriage\rreturn\"", true},
      {"[1,\x1A 2]", true},
      {"tr\rue", true},
      {"\"\x1A\"", true},
      {"\"caf\xE9\"", true},
      // Not UTF-8 in a short string, whose sequences are checked where they stand (with more
      // text after it than the sixteen bytes looked at): cut short by the closing quote,
      // overlong, a surrogate, above U+10FFFF, a bad byte after good ones, a lead byte at the
      // end of the sixteen.
      {std::string("[\"ab\xC3\"]") + kAfter, true},
      {std::string("[\"\xC0\xAF\"]") + kAfter, true},
      {std::string("[\"\xED\xA0\x80\"]") + kAfter, true},
      {std::string("[\"\xF4\x90\x80\x80\"]") + kAfter, true},
      {std::string("[\"\xC3\xA9\xE2\x82\xAC\xFF\"]") + kAfter, true},
      {std::string("[\"fifteen bytes..\xE6\x97\"]") + kAfter, true},
      {"[\"\\u0041\xFF\"]", true},
      {"{\"na\xE9me\":1}", true},
      {std::string("\"nul\0byte\"", 10), true},
      {Nested(kJSONFastMaxDepth + 1, "[", "", "]"), true},
      {Nested(1500, "{\"k\":", "0", "}"), true},
      {"{\"" + std::string(TJSONObject::kLongestViewedName + 1, 'n') + "\":[1]}", true},
      // Errors.
      {"", false},
      {"   ", false},
      {"[", false},
      {"]", false},
      {"{", false},
      {"[1,]", false},
      {"[,1]", false},
      {"{\"a\":1,}", false},
      {"{\"a\"}", false},
      {"{\"a\" 1}", false},
      {"{1:2}", false},
      {"[1 2]", false},
      {"[1]]", false},
      {"[1] x", false},
      {"1 2", false},
      {"01", false},
      {"-", false},
      {"-a", false},
      {"1.", false},
      {".5", false},
      {"1.e5", false},
      {"1e", false},
      {"1e+", false},
      {"+1", false},
      {"0x10", false},
      {"1e999", false},
      {"-1e999", false},
      {"tru", false},
      {"truex", false},
      {"nul", false},
      {"True", false},
      {"[truefalse]", false},
      {"\"open", false},
      {"\"bad \\x escape\"", false},
      {"\"upper \\u00E9\"", false},
      {"\"short \\u12\"", false},
      {"\"\\", false},
      {"{\"a\":1,\"a\":2}", false},
      {"{\"a\":1,\"\\u0061\":2}", false},
      {"{\"k\":{\"x\":1},\"k\":[]}", false},
      {WideObject(40, "m7"), false},
      {WideObject(9, "m0"), false},
      {"[\"x\"\"y\"]", false},
      {"\xEF\xBB\xBF[1]", false},
      {std::string("[1,\0 2]", 7), false},
      {"\v[1]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 80));
    EXPECT_FALSE(ParseJSONTextFast(c.Text)) << "not declined";
    const std::string grammar = ByGrammar(c.Text);
    EXPECT_EQ(grammar.rfind("ok ", 0) == 0, c.GrammarReads) << grammar;
    EXPECT_EQ(Outcome(ParseJSONText, c.Text), grammar);
  }
}

}  // namespace
}  // namespace halyard
