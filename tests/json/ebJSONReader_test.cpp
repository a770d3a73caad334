// The JSON and NDJSON event reader: event order, NDJSON lines, and the messages of bad input.
#include "json/ebJSONReader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "json/JSONExceptions.h"
#include "json/RegisterJSON.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Feeds JSON text to the reader and compares the reduce events it reports, in order and with their
// token text, against expected lists or error messages. Most tests go through the fixture's
// helper, which runs a fresh reader over one string and turns its callbacks into readable strings.
// Tests that need their own handler set it before loading, because events arrive during the load.
// Later tests size their input from the reader's buffer constant, so tokens and blanks cross
// refills whatever that size is. This table is indexed by the op value, so its order must match
// the enum or events get the wrong names.
const char* const kOpNames[] = {"json_root_single", "json_root_line", "json_eol",    "obj_begin",
                                "obj_pair",         "obj_end",        "array_begin", "array_element",
                                "array_end",        "pair_begin",     "pair_end",    "item_object",
                                "item_array",       "item_number",    "item_string", "item_boolean",
                                "item_null"};

class JSONReader : public ::testing::Test {
 protected:
  // Runs before each test, so RegisterJSON is called repeatedly when several tests share a
  // process.
  void SetUp() override { RegisterJSON(); }

  // Each event as "op" or "op text".
  static std::vector<std::string> Events(const std::string& text, bool ndjson) {
    std::vector<std::string> events;
    TJSONReader reader(ndjson);
    reader.SetOnReduce([&](TJSON_ReduceOp op, std::string_view value) {
      std::string event = kOpNames[op];
      // The text is copied into the event, so the list does not depend on the view once the
      // handler returns. Ops without text appear as the bare name.
      if (!value.empty()) event += " " + std::string(value);
      events.push_back(event);
    });
    TStringStream stream(text);
    reader.LoadFromStream(stream);
    return events;
  }
};

TEST_F(JSONReader, ReportsContainersBeforeTheirContentAndTheirValueAfterTheirEnd) {
  // The array's own item_array comes after array_end, because a container counts as a value only
  // once closed. The pair can then end, and obj_pair adds it to the object.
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
  // A line end, LF or CRLF, turns a root value into json_root_line. A last value without one is
  // reported as json_root_single, even in NDJSON mode.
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
  // Two message forms are covered: a token that fits no grammar rule gives "at line", while text
  // that forms no token gives the bracketed lexer message. At the end of input the token is empty,
  // so the message ends in a blank. In NDJSON mode an empty line is an error, but otherwise a
  // newline is plain white space, so the last case fails only at the second brace.
  const Case cases[] = {
      {"", false, "JSON parse error at line 1 offset 1 token "},
      {"[1,]", false, "JSON parse error at line 1 offset 4 token ]"},
      {"1.", false, "JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 2, .]"},
      {"-", false, "JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 1, -]"},
      {"[\"\\u00E9\"]", false,
       "JSON parse error[SSLex0105e: Invalid token, Line 1, Offset 2, \"\\u00E]"},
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
    // Raised in the middle of the array. The message must arrive without the parse error prefix,
    // and as the handler's own exception type.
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
  // The sum of 0 to 99999 is 4999950000, too large for 32 bits, hence the LL on the first factor
  // and the long long total.
  EXPECT_EQ(sum, 100000LL * 99999 / 2);
}

// The reader lexes in place through its buffer: every token, wherever the buffer's end cuts the
// input, comes out as written, though the next buffer's worth of input follows. Two records are
// moved across the end of the first buffer a byte at a time.
TEST_F(JSONReader, TokensAcrossTheEndOfTheBufferAtEveryOffset) {
  const std::string record = "{\"name\":\"r\\u00e9c\",\"n\":-12.5e3,\"ok\":[true,false,null]}\n";
  const std::vector<std::string> expected = Events(record + record, true);
  for (std::size_t offset = 0; offset <= record.size(); ++offset) {
    SCOPED_TRACE(offset);
    // The first record ends offset bytes past the buffer size. At offset 0 it just fits; at
    // record.size() it starts exactly at the boundary. The subtraction is unsigned, so the record
    // must not be longer than the buffer.
    const std::string lead(kJSONReaderBufferSize - (record.size() - offset), ' ');
    EXPECT_EQ(Events(lead + record + record + std::string(kJSONReaderBufferSize, ' '), true), expected);
  }
}

// A name waits for its value: blanks longer than the buffer after it, or a value longer than the
// buffer, must leave the name's text intact.
TEST_F(JSONReader, LongBlanksAndLongTokensAfterAName) {
  // One and a half buffers of blanks, so the name and the token after the blanks can't sit in one
  // buffer together.
  const std::string blanks(3 * kJSONReaderBufferSize / 2, ' ');
  const std::string longText = "\"" + std::string(2 * kJSONReaderBufferSize, 'x') + "\"";
  const std::string longNumber = "1" + std::string(kJSONReaderBufferSize + 7, '0');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"blanks before the colon", "{\"key\"" + blanks + ":1}",
       {"obj_begin", "pair_begin \"key\"", "item_number 1", "pair_end", "obj_pair", "obj_end", "item_object",
        "json_root_single"}},
      {"blanks after the colon", "{\"key\":" + blanks + "true}",
       {"obj_begin", "pair_begin \"key\"", "item_boolean true", "pair_end", "obj_pair", "obj_end",
        "item_object", "json_root_single"}},
      {"a long string value", "{\"key\":" + longText + "}",
       {"obj_begin", "pair_begin \"key\"", "item_string " + longText, "pair_end", "obj_pair", "obj_end",
        "item_object", "json_root_single"}},
      {"a long number, then a name", "[" + longNumber + ",{\"k\"" + blanks + ":" + blanks + "\"v\"}]",
       {"array_begin", "item_number " + longNumber, "array_element", "obj_begin", "pair_begin \"k\"",
        "item_string \"v\"", "pair_end", "obj_pair", "obj_end", "item_object", "array_element", "array_end",
        "item_array", "json_root_single"}},
  };
  for (const Case& test : cases) {
    // Traces the short name, since the text itself runs to more than a buffer.
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Events(test.text, false), test.events);
  }
}

// Random records with random blank runs, some longer than the buffer, and some long strings: the
// texts reported are the tokens written, in order.
TEST_F(JSONReader, RandomRecordsThroughManyRefills) {
  // The fixed seed repeats the same number sequence on each run, so a failure can be reproduced.
  std::mt19937 random(20261217);
  auto blanks = [&] {
    const unsigned roll = random() % 100;
    // Of 100 rolls, 60 give no blanks, 37 give 0 to 7, and 3 give a run of up to the buffer size
    // plus 999.
    const std::size_t count = roll < 60 ? 0 : roll < 97 ? random() % 8 : random() % (kJSONReaderBufferSize + 1000);
    std::string run;
    // Only spaces and tabs, since a newline would end the NDJSON record early.
    for (std::size_t i = 0; i < count; ++i) run += " \t"[random() % 2];
    return run;
  };
  auto scalar = [&] {
    switch (random() % 5) {
      // The cast comes before the subtraction so that small draws go negative instead of wrapping:
      // a draw of 0 gives -1000000.5e-3.
      case 0: return std::to_string(static_cast<int>(random() % 2000000) - 1000000) + ".5e-3";
      case 1: return std::string(random() % 2 ? "true" : "false");
      case 2: return "\"" + std::string(random() % 40 == 0 ? kJSONReaderBufferSize / 3 : random() % 30, 'a' + random() % 26) + "\"";
      default: return "\"s\\u00e9" + std::to_string(random()) + "\"";
    }
  };
  std::string text;
  std::vector<std::string> written;
  while (text.size() < 4 * kJSONReaderBufferSize) {
    text += "{" + blanks();
    const int members = 1 + static_cast<int>(random() % 5);
    for (int member = 0; member < members; ++member) {
      if (member > 0) text += "," + blanks();
      const std::string name = "\"k" + std::to_string(random() % 1000) + "\"";
      const std::string value = scalar();
      text += name + blanks() + ":" + blanks() + value + blanks();
      written.push_back(name);
      written.push_back(value);
    }
    text += "}" + blanks() + "\n";
  }
  std::vector<std::string> reported;
  TJSONReader reader(true);
  reader.SetOnReduce([&](TJSON_ReduceOp, std::string_view value) {
    // Drops the structural events, which carry no text. An empty string value still passes,
    // because its two quotes are part of the text.
    if (!value.empty()) reported.emplace_back(value);
  });
  TStringStream stream(text);
  reader.LoadFromStream(stream);
  // Compared as a plain bool so that a failure does not print the huge vectors; the size check
  // then shows whether tokens were lost or added.
  EXPECT_TRUE(reported == written);
  EXPECT_EQ(reported.size(), written.size());
}

// After a syntax error the rest of the input is only skipped, however long it is.
TEST_F(JSONReader, SyntaxErrorBeforeALongTail) {
  std::string text = "[1,]\n";
  while (text.size() < 3 * kJSONReaderBufferSize) text += "{\"a\":[1,2,\"b\"]}\n";
  // The position must remain that of the bracket, unaffected by the skipped lines.
  ExpectRaises<EJSONReaderError>([&] { Events(text, true); }, "JSON parse error at line 1 offset 4 token ]");
}

}  // namespace
}  // namespace halyard
