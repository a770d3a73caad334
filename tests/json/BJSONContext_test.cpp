// BJSON reading contexts and validation: the sources, their header checks, the validation
// reports, and damaged documents refused without reading outside them.
#include "json/BJSONContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/Streams.h"
#include "json/BJSONCursor.h"
#include "json/JSONExceptions.h"
#include "json/RegisterJSON.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "BJSONTestSupport.h"

namespace halyard {
namespace {

// [1,"a"] as the dictionary writer makes it.
const std::string kWorkedExample =
    std::string("BJqd") + Words({2, 0x07, 0x02, 0x12, 0x04, 0x31, 0x04, 0x00226122, 0x0E, 0x0A, 0x03, 0x0B});

// The worked example with the document word at `offset` replaced.
std::string Patched(std::int64_t offset, std::uint32_t word) {
  // The file header takes 8 bytes, so document offset 36 is byte 44 of the string. Replacing
  // exactly 4 bytes keeps the other words at their offsets.
  std::string bytes = kWorkedExample;
  bytes.replace(static_cast<std::size_t>(8 + offset), 4, Words({word}));
  return bytes;
}

class BJSONContext : public ::testing::Test {
 protected:
  void SetUp() override { RegisterJSON(); }

  // The verdict goes out through `result` because it and the lines are independent: a document can
  // validate and still produce a line. If Validate raises, `result` keeps its old value.
  static std::vector<std::string> Report(const std::string& bytes, int verbosity, bool& result) {
    std::vector<std::string> lines;
    TRef<TJSONBinaryContext> context(MakeRef<TJSONBytesContext>(bytes));
    result = context->Validate([&](const std::string& line) { lines.push_back(line); }, verbosity);
    return lines;
  }
};

// Magic and version word, 8 bytes, are enough for a byte context, but a stream context refuses the
// same 8 bytes. The magic is case-sensitive: BJQd is refused.
TEST_F(BJSONContext, SourcesOpenOnlyWithTheFileHeader) {
  const std::string headerOnly = std::string("BJqd") + Words({2});
  EXPECT_NO_THROW(MakeRef<TJSONBytesContext>(headerOnly));
  struct Case {
    const char* name;
    std::string bytes;
    bool stream;
  };
  const Case cases[] = {
      {"stream of the header alone", headerOnly, true},
      {"short byte array", "BJqd", false},
      {"bad magic", "BJQd" + Words({2, 7}), false},
      {"bad magic in a stream", "XJqd" + Words({2, 7}), true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ExpectRaises<EBJSONException>(
        [&] {
          if (test.stream) {
            TStringStream stream(test.bytes);
            MakeRef<TJSONStreamContext>(stream);
          } else {
            MakeRef<TJSONBytesContext>(test.bytes);
          }
        },
        "BJSON: missing header");
  }
}

// The 6 bytes before the stream position are no part of the document: 52 bytes follow, 8 of them
// the file header, so the context size is 44.
TEST_F(BJSONContext, StreamDocumentStartsAtTheStreamPosition) {
  TStringStream stream("prefix" + kWorkedExample);
  stream.Seek(6, soBeginning);
  TRef<TBJSONCursor> cursor = MakeRef<TBJSONCursor>(stream, 0);
  EXPECT_EQ(cursor->GetCount(), 2);
  EXPECT_EQ(cursor->GetItems(1)->GetasString(), "a");
  EXPECT_EQ(cursor->Context()->GetContextSize(), 44);
  EXPECT_TRUE(cursor->Validate(nullptr, 0));
}

// Indexes follow first appearance, so a is 0 and b is 1, and the repeated "x" is one data entry.
// An unknown name gives -1, while an index past the end raises.
TEST_F(BJSONContext, DictionariesAnswerByIndexAndName) {
  TRef<TJSONBinaryContext> context(MakeRef<TJSONBytesContext>(DictionaryBJSON("{\"a\":\"x\",\"b\":\"x\"}")));
  EXPECT_EQ(context->NameIndex("b"), 1);
  EXPECT_EQ(context->NameIndex("c"), -1);
  EXPECT_EQ(context->NameText(0), "a");
  EXPECT_EQ(context->DataText(0), "x");
  EXPECT_EQ(context->DataCount(), 1);
  ExpectRaises<EBJSONException>([&] { context->DataText(1); }, "index out of range for BJSON index (1)");
}

// Names 0 and 1 both decode to a, and the only member is stored under index 1 (word 11 = 1 × 8 +
// 3). NameIndex answers 0, so lookup by name and Query must still match a member stored under the
// other index.
TEST_F(BJSONContext, NamesThatDecodeAlikeKeepTheFirstIndex) {
  // Written before names were interned in one spelling: "a" and "\u0061" both in the dictionary.
  const std::string bytes = std::string("BJqd") +
                            Words({2, 0x09, 11, 3,                                 // {name 1: data 0}
                                   22, 4, 0x00226122, 8}) +
                            "\"\\u0061\"" + Words({0x0A, 4, 0x31, 2});
  // The same object stored compact, in the object dictionary.
  const std::string compact = std::string("BJqd") + Words({2, 7, 22, 4, 0x00226122, 8}) + "\"\\u0061\"" +
                              Words({0x0A, 4, 0x31, 14, 9, 11, 3});
  for (const std::string& document : {bytes, compact}) {
    TRef<TBJSONCursor> root = MakeRef<TBJSONCursor>(document, 0);
    EXPECT_EQ(root->Context()->NameIndex("a"), 0);
    EXPECT_EQ(root->GetName(0), "a");
    EXPECT_EQ(root->GetN("a"), 1);
    EXPECT_EQ(root->Query({"a"}, false)->GetCount(), 1);
    EXPECT_TRUE(root->Validate(nullptr, 0));
  }
}

TEST_F(BJSONContext, ValidationReports) {
  struct Case {
    const char* name;
    std::string bytes;
    bool result;
    std::vector<std::string> report;
  };
  // Offsets count from after the file header. In the child case the array at 0 ends at 4 + 8 = 12,
  // but the literal at 4 claims 8 bytes and would end at 16. Trailing bytes produce a line yet
  // leave the result true.
  const Case cases[] = {
      {"worked example", kWorkedExample, true, {}},
      {"header only", std::string("BJqd") + Words({2}), false,
       {"Root element size exceeds context maximum."}},
      {"NDJSON version word", DictionaryBJSON("1\n2\n", true), true, {}},
      {"trailing bytes", std::string("BJqd") + Words({1, 4, 0x31, 0}), true,
       {"Root list size does not match context size."}},
      {"child beyond its container", std::string("BJqd") + Words({2, 0x0A, 8, 0x31, 2, 2, 2}), false,
       {"container limit does not match seek ptr=12 p=4 "}},
      {"object entry refers to itself", Patched(36, 7), false,
       {"object dictionary index 0 at 36 is out of range."}},
      {"literal in the object dictionary", Patched(32, 4), false,
       {"element type 0 at 32 is not allowed here."}},
      {"name dictionary nested too deep", std::string("BJqd") + Words({2, 3, 6, 2, 2, 2}), false,
       {"element type 2 at 8 is not allowed here."}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    bool result = false;
    EXPECT_EQ(Report(test.bytes, 0, result), test.report);
    EXPECT_EQ(result, test.result);
  }
  // An unknown version word raises instead of being reported, so a caller that passes a report
  // function still has to expect an exception.
  ExpectRaises<EBJSONException>(
      [] {
        bool result = false;
        Report(std::string("BJqd") + Words({3, 7}), 0, result);
      },
      "Invalid binary json version 3");
}

TEST_F(BJSONContext, VerboseValidationReportsRootsAndItems) {
  bool result = false;
  // A header's low two bits are its kind, the rest its payload size: 0x12 is an array of 16 bytes,
  // so root 2 runs from 8 to 8 + 4 + 16 = 28, where root 3 starts. Kind 3 is a reference without
  // payload: 0x0B prints as dict[0:1], data entry 1, and 0x07 as dict[1:0], object entry 0.
  const std::vector<std::string> expected = {
      "Validating root elements",
      "Root 0 hdr 00000007 size          0 base          0 limit          4 context max         44",
      "Root 1 hdr 00000002 size          0 base          4 limit          8 context max         44",
      "Root 2 hdr 00000012 size         16 base          8 limit         28 context max         44",
      "Root 3 hdr 0000000E size         12 base         28 limit         44 context max         44",
      "Validating dictionary 1",
      "4: array[0]",
      "Validating dictionary 2",
      "8: array[16]",
      "  12: data 1",
      "  20: data a",
      "Validating dictionary 3",
      "28: array[12]",
      "  32: array[8]",
      "    36: dict[0:0]",
      "    40: dict[0:1]",
      "Validating Data",
      "0: dict[1:0]",
      "SUCCESS"};
  EXPECT_EQ(Report(kWorkedExample, 2, result), expected);
  EXPECT_TRUE(result);
}

TEST_F(BJSONContext, DamagedDocumentsRaiseInsteadOfReadingOutside) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // The truncated file needs bytes up to 44 and has 40. Word 2 × 8 + 3 asks for data entry 2 of
  // two, and 8 + 7 for object entry 1 of one. Sizes near 2^32 would be negative as signed 32-bit
  // numbers. In the nested case the array at 8 ends at 24, exactly the document's end, so only its
  // parent's limit of 12 shows the damage.
  const Case cases[] = {
      {"truncated payload", kWorkedExample.substr(0, kWorkedExample.size() - 4),
       "BJSON document damaged at offset 28"},
      {"index past the data dictionary", Patched(40, 2 * 8 + 3), "BJSON document damaged at offset 40"},
      {"entry refers to itself", Patched(36, 7), "BJSON document damaged at offset 36"},
      {"reference past the object dictionary", Patched(0, 8 + 7), "BJSON document damaged at offset 0"},
      {"huge literal", std::string("BJqd") + Words({1, 0xFFFFFFF0, 0x31}), "BJSON document damaged at offset 0"},
      {"huge container", std::string("BJqd") + Words({1, 0xFFFFFFF2, 4, 0x31}),
       "BJSON document damaged at offset 0"},
      {"child reaching past its container", std::string("BJqd") + Words({1, 0x0E, 0x06, 0x0E, 0, 0, 0}),
       "BJSON document damaged at offset 8"},
      {"no dictionaries", std::string("BJqd") + Words({1, 7}), "Name Dictionary not array"},
      {"data dictionary not an array", std::string("BJqd") + Words({2, 7, 2, 0}), "Data Dictionary not array"},
      {"no object dictionary", kWorkedExample.substr(0, 8 + 28), "Object Dictionary not array"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ExpectRaises<EBJSONException>(
        [&] {
          // The error may come from the constructor or from one of the reads below; the test fixes
          // only its type and message.
          TRef<TBJSONCursor> cursor = MakeRef<TBJSONCursor>(test.bytes, 0);
          TStringStream out("");
          cursor->WriteToText(out);
          cursor->GetCount();
          cursor->GetasString();
        },
        test.message);
  }
}

// Each object-dictionary entry doubles the one before it: 25 entries stand for 2^25 items in a
// file of a few hundred bytes. The dictionaries refuse it when they load, before any walk.
TEST_F(BJSONContext, ADictionaryThatExpandsPastTheBoundIsRefused) {
  // Word 0 refers to the last entry, the name dictionary is empty and the data dictionary holds
  // the single literal 1. An entry is a header and two references, 12 bytes, hence the size
  // entries × 12; the | 2 marks an array.
  auto doubling = [](int entries) {
    std::vector<std::uint32_t> words = {2, ObjectRef(static_cast<std::uint32_t>(entries - 1)),
                                        0x02, 0x0A, 0x04, 0x31,
                                        static_cast<std::uint32_t>(entries * 12) | 2u};
    for (int entry = 0; entry < entries; ++entry) {
      // Entry 0 holds the literal twice and entry n holds entry n - 1 twice, so references point
      // only backwards and entry n stands for 2^(n + 1) literals.
      const std::uint32_t child =
          entry == 0 ? DictionaryRef(0) : ObjectRef(static_cast<std::uint32_t>(entry - 1));
      words.insert(words.end(), {0x0A, child, child});
    }
    return std::string("BJqd") + Words(words);
  };
  // 2^10 items: read as before.
  TRef<TBJSONCursor> small = MakeRef<TBJSONCursor>(doubling(10), 0);
  TStringStream text("");
  small->WriteToText(text);
  const std::string& written = text.DataString();
  EXPECT_EQ(std::count(written.begin(), written.end(), '1'), 1024);
  // Entries begin at offset 24, so the one at 300 is entry 23: 24 + 23 × 12. Its literals alone
  // number 2^24 = 16777216, and the arrays around them come on top.
  ExpectRaises<EBJSONException>(
      [&] {
        TRef<TBJSONCursor> cursor = MakeRef<TBJSONCursor>(doubling(25), 0);
        TStringStream out("");
        cursor->WriteToText(out);
      },
      "BJSON dictionary entry at offset 300 expands to more than 16777216 items");
}

// Memory contexts read headers straight from their bytes; they must answer, and refuse, exactly
// as a stream context does, up to the last whole word.
TEST_F(BJSONContext, HeaderReadsAtTheEdgesAnswerAsAStreamDoes) {
  TRef<TJSONBinaryContext> bytes(MakeRef<TJSONBytesContext>(kWorkedExample));
  TStringStream stream(kWorkedExample);
  TRef<TJSONBinaryContext> streamed(MakeRef<TJSONStreamContext>(stream));
  const std::int64_t size = bytes->GetContextSize();
  ASSERT_EQ(size, streamed->GetContextSize());
  // With a size of 44 the last whole word is at 40; 41 leaves only three bytes. Offset 1 is
  // unaligned but still answered. 2^40 cut to 32 bits would be 0, a valid offset, so it shows that
  // offsets stay 64-bit.
  for (const std::int64_t offset : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, size - 4, size - 3, size,
                                    std::int64_t{1} << 40}) {
    SCOPED_TRACE(offset);
    std::string fromBytes;
    std::string fromStream;
    try {
      fromBytes = std::to_string(bytes->ReadHdr(offset));
    } catch (const EBJSONException& e) {
      fromBytes = e.Message();
    }
    try {
      fromStream = std::to_string(streamed->ReadHdr(offset));
    } catch (const EBJSONException& e) {
      fromStream = e.Message();
    }
    EXPECT_EQ(fromBytes, fromStream);
    // Agreement alone would pass if both contexts were wrong in the same way, so the refusal is
    // also checked against the rule. Comparing rfind from position 0 with 0 tests for a prefix.
    EXPECT_EQ(fromBytes.rfind("BJSON document damaged", 0) == 0, offset < 0 || offset > size - 4);
  }
}

TEST_F(BJSONContext, DestroyRefusesAReferencedContext) {
  TRef<TJSONBinaryContext> context(MakeRef<TJSONBytesContext>(kWorkedExample));
  EXPECT_EQ(context->RefCount(), 1);
  // The raise leaves the context usable: the Dup after it still succeeds and brings the count from
  // 1 to 2.
  ExpectRaises<EBJSONException>([&] { context->Destroy(); },
                                "Destroy called when ref count <> 0 - probably FreeAndNil used.");
  TRef<TJSONBinaryContext> second = context->Dup();
  EXPECT_EQ(context->RefCount(), 2);
}

TEST_F(BJSONContext, MappedFileMessages) {
  ScopedFolder folder;
  ExpectRaises<EBJSONException>([&] { MakeRef<TJSONMappedContext>(folder.File("missing")); },
                                "unable to create file handle for mapping");
  const std::string notBJSON = folder.Write("text.bjson", "not a document");
  ExpectRaises<EBJSONException>([&] { MakeRef<TJSONMappedContext>(notBJSON); }, "BJSON: missing header");
  // A mapping of length zero is an error on POSIX systems, yet an empty file must give the same
  // header message as one with the wrong magic.
  const std::string empty = folder.Write("empty.bjson", "");
  ExpectRaises<EBJSONException>([&] { MakeRef<TJSONMappedContext>(empty); }, "BJSON: missing header");
}

}  // namespace
}  // namespace halyard
