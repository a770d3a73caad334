// The streaming writer: items and separators, indentation, escapes, numbers, and children that
// share their parent's output.
#include "json/ebJSON.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace halyard {
namespace {

using ebJSON::TJSONEncoder;

// Each row drives a fresh encoder through a lambda, and the whole output is compared, so a missing
// or extra separator fails as surely as a wrong value.
TEST(StreamingJSONEncoder, WritesItemsCallByCall) {
  struct Case {
    const char* what;
    std::function<void(TJSONEncoder&)> calls;
    const char* expected;
  };
  const Case cases[] = {
      {"strings in an array",
       [](TJSONEncoder& w) {
         w.beginarray();
         w.putString("a");
         w.putString("");
         w.endarray();
       },
       R"(["a", ""])"},
      {"null and a negative integer",
       [](TJSONEncoder& w) {
         w.beginstruct();
         // A name with no value is written as a null member, "n":null.
         w.put("n");
         w.put("x", -5);
         w.endstruct();
       },
       R"({"n":null, "x":-5})"},
      {"value without name", [](TJSONEncoder& w) { w.put("", "v"); }, R"("v")"},
      {"escapes and characters above 127",
       [](TJSONEncoder& w) { w.put("t", "a\tb\"\\/\x01\xC3\xA9\xE2\x82\xAC"); },
       "\"t\":\"a\\tb\\\"\\\\/\\u0001\xC3\xA9\xE2\x82\xAC\""},
      {"numbers",
       [](TJSONEncoder& w) {
         w.beginarray();
         // The empty name leaves out both name and colon, which is how put writes array elements.
         w.put("", 0.1);
         // The cast keeps the binary value of the double 0.1, and the long double form shows it
         // with 17 significant digits, so the two results differ.
         w.put("", static_cast<long double>(0.1));
         // The minimum is built as -max - 1 because 9223372036854775808 does not fit a signed
         // 64-bit literal.
         w.put("", std::int64_t{-9223372036854775807 - 1});
         w.put("", 1e20);
         // JSON has no NaN or infinity, so both must come out as null.
         w.put("", std::numeric_limits<double>::quiet_NaN());
         w.put("", static_cast<long double>(std::numeric_limits<double>::infinity()));
         w.put("", true);
         w.put("", false);
         w.endarray();
       },
       "[0.1, 0.10000000000000001, -9223372036854775808, 1E20, null, null, true, false]"},
      {"names for nested items",
       [](TJSONEncoder& w) {
         w.beginstruct();
         w.putArrayName("a");
         // A bracket directly after a name takes no separator; the ", " appears before the next
         // name, "o".
         w.beginarray();
         w.endarray();
         w.putObjectName("o", false);
         w.beginstruct();
         w.endstruct();
         w.endstruct();
       },
       R"({"a":[], "o":{}})"},
      {"unbalanced end", [](TJSONEncoder& w) { w.endstruct(); w.endarray(); w.put("k", 1); },
       R"(}], "k":1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TJSONEncoder writer;
    c.calls(writer);
    EXPECT_EQ(writer.asString(), c.expected);
  }
}

TEST(StreamingJSONEncoder, IndentationBreaksLinesBeforeItems) {
  TJSONEncoder writer;
  // With indentation on, even the first brace is preceded by a line break, and an item at depth 1
  // gets four spaces.
  writer.SetWantIndentation(true);
  writer.beginstruct();
  writer.put("a", true);
  writer.endstruct();
  EXPECT_EQ(writer.asString(), "\r\n{\r\n    \"a\":true\r\n}");

  // The depth stays at 0 after an unbalanced end, so the next items are not indented oddly.
  TJSONEncoder unbalanced;
  unbalanced.SetWantIndentation(true);
  unbalanced.endarray();
  unbalanced.put("b", 1);
  EXPECT_EQ(unbalanced.asString(), "\r\n], \r\n\"b\":1");
}

// The terminology search's results: the outer writer places the separators, children write
// the items into the same output.
TEST(StreamingJSONEncoder, ChildrenShareTheOutput) {
  struct Result {
    const char* title;
    const char* conceptID;
  };
  const Result results[] = {{"Asthma", "195967001"}, {"Acute \"asthma\"", "304527002"}};
  TJSONEncoder outer;
  outer.beginstruct();
  outer.put("totalResultsAvailable", 2);
  outer.putObjectName("results", true);
  {
    TJSONEncoder list(&outer);
    list.beginarray();
    for (const Result& result : results) {
      // Called on list, not on item: item is new for each result and starts with no record of the
      // previous object, yet the expected text has ", " between the two.
      list.ObjectStart();
      TJSONEncoder item(&list);
      item.beginstruct();
      item.put("title", result.title);
      item.put("conceptID", result.conceptID);
      item.put("mimeType", "text/plain");
      item.endstruct();
      // Clearing a child must leave the shared output alone: both objects are still in the final
      // text.
      item.clear();
    }
    list.endarray();
  }
  outer.endstruct();
  EXPECT_EQ(outer.asString(),
            R"({"totalResultsAvailable":2, "results":[{"title":"Asthma", "conceptID":"195967001", )"
            R"("mimeType":"text/plain"}, {"title":"Acute \"asthma\"", "conceptID":"304527002", )"
            R"("mimeType":"text/plain"}]})");

  outer.clear();
  EXPECT_EQ(outer.asString(), "");
  // No separator may precede this item, so clear has to reset the writer's state as well as its
  // text.
  outer.put("k", "v");
  EXPECT_EQ(outer.asString(), R"("k":"v")");
}

}  // namespace
}  // namespace halyard
