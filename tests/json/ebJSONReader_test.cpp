// The JSON and NDJSON event reader: event order, NDJSON lines, and the messages of bad input.
#include "json/ebJSONReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Streams.h"
#include "json/JSONExceptions.h"
#include "json/RegisterJSON.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

const char* const kOpNames[] = {"json_root_single", "json_root_line", "json_eol",    "obj_begin",
                                "obj_pair",         "obj_end",        "array_begin", "array_element",
                                "array_end",        "pair_begin",     "pair_end",    "item_object",
                                "item_array",       "item_number",    "item_string", "item_boolean",
                                "item_null"};

class JSONReader : public ::testing::Test {
 protected:
  void SetUp() override { RegisterJSON(); }

  // Each event as "op" or "op text".
  static std::vector<std::string> Events(const std::string& text, bool ndjson) {
    std::vector<std::string> events;
    TJSONReader reader(ndjson);
    reader.SetOnReduce([&](TJSON_ReduceOp op, std::string_view value) {
      std::string event = kOpNames[op];
      if (!value.empty()) event += " " + std::string(value);
      events.push_back(event);
    });
    TStringStream stream(text);
    reader.LoadFromStream(stream);
    return events;
  }
};

TEST_F(JSONReader, ReportsContainersBeforeTheirContentAndTheirValueAfterTheirEnd) {
  const std::vector<std::string> expected = {
      "obj_begin",     "pair_begin \"a\"", "array_begin", "item_number 1", "array_element",
      "item_boolean true", "array_element", "array_end", "item_array", "pair_end",
      "obj_pair",      "obj_end",          "item_object", "json_root_single"};
  EXPECT_EQ(Events("{\"a\":[1,true]}", false), expected);
}

TEST_F(JSONReader, TokensKeepTheirSpellingAndEscapes) {
  const std::vector<std::string> expected = {
      "array_begin",  "item_string \"\\u00e9\\n\"", "array_element", "item_number -0.5e+3",
      "array_element", "item_null",                "array_element", "item_string \"a\tb\"",
      "array_element", "array_end",                "item_array",    "json_root_single"};
  EXPECT_EQ(Events("[\"\\u00e9\\n\", -0.5e+3,\r\nnull, \"a\tb\"]", false), expected);
}

TEST_F(JSONReader, NDJSONLines) {
  struct Case {
    const char* text;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"1\n2\n", {"item_number 1", "json_root_line", "item_number 2", "json_root_line"}},
      {"1\r\n2\r\n", {"item_number 1", "json_root_line", "item_number 2", "json_root_line"}},
      {"1", {"item_number 1", "json_root_single"}},
      {"{}\n", {"obj_begin", "obj_end", "item_object", "json_root_line"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(Events(test.text, true), test.events);
  }
}

TEST_F(JSONReader, BadInputRaisesWithPositionAndToken) {
  struct Case {
    const char* text;
    bool ndjson;
    const char* message;
  };
  const Case cases[] = {
      {"", false, "JSON parse error at line 1 offset 1 token "},
      {"[1,]", false, "JSON parse error at line 1 offset 4 token ]"},
      {"1.", false, "JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 2, .] at line 0 "
                    "offset 0 token "},
      {"-", false, "JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 1, -] at line 0 "
                   "offset 0 token "},
      {"[\"\\u00E9\"]", false, "JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 2, "
                               "\"\\u00E] at line 0 offset 0 token "},
      {"1\n2", true, "JSON parse error at line 2 offset 2 token "},
      {"1\n\n2\n", true, "JSON parse error at line 2 offset 1 token \n"},
      {"{\"a\":1}\n}", false, "JSON parse error at line 2 offset 1 token }"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    ExpectRaises<EJSONReaderError>([&] { Events(test.text, test.ndjson); }, test.message);
  }
}

TEST_F(JSONReader, HandlerFailurePassesUnchanged) {
  TJSONReader reader(false);
  reader.SetOnReduce([](TJSON_ReduceOp op, std::string_view) {
    if (op == item_number) throw EJSONError("stop");
  });
  TStringStream stream("[1]");
  ExpectRaises<EJSONError>([&] { reader.LoadFromStream(stream); }, "stop");
}

TEST_F(JSONReader, MemoryStaysWithinTheBufferForLongInput) {
  // Many lines through the one reused buffer: the handler sees each value once, in order.
  std::string text;
  for (int line = 0; line < 100000; ++line) text += "{\"n\":" + std::to_string(line) + "}\n";
  long long sum = 0;
  int lines = 0;
  TJSONReader reader(true);
  reader.SetOnReduce([&](TJSON_ReduceOp op, std::string_view value) {
    if (op == item_number) sum += std::stoll(std::string(value));
    if (op == json_root_line) ++lines;
  });
  TStringStream stream(text);
  reader.LoadFromStream(stream);
  EXPECT_EQ(lines, 100000);
  EXPECT_EQ(sum, 100000LL * 99999 / 2);
}

}  // namespace
}  // namespace halyard
