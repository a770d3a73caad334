// The BJSON writers: exact bytes of small documents, the sharing thresholds, NDJSON mode, names
// in one spelling, documents from value trees and cursors, and files replaced whole.
#include "json/BJSONWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "core/Streams.h"
#include "json/BJSONContext.h"
#include "json/BJSONCursor.h"
#include "json/JSONExceptions.h"
#include "json/JSONParser.h"
#include "json/JSONValues.h"
#include "json/RegisterJSON.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "BJSONTestSupport.h"

namespace halyard {
namespace {

class BJSONWriter : public ::testing::Test {
 protected:
  void SetUp() override { RegisterJSON(); }

  static std::string CompactText(const std::string& bytes) {
    TRef<TBJSONCursor> cursor = MakeRef<TBJSONCursor>(bytes, 0);
    TStringStream out("");
    cursor->WriteToText(out);
    return out.DataString();
  }
};

TEST_F(BJSONWriter, ArrayOfTwoScalarsGivesTheKnownBytes) {
  const std::string expected =
      std::string("BJqd") + Words({2, 0x07, 0x02, 0x12, 0x04, 0x31, 0x04, 0x00226122, 0x0E, 0x0A, 0x03, 0x0B});
  EXPECT_EQ(DictionaryBJSON("[1,\"a\"]"), expected);
  EXPECT_EQ(expected.size(), 8u + 44u);
}

TEST_F(BJSONWriter, ObjectWithArraySharesNamesDataAndContainers) {
  const std::vector<std::uint32_t> expected = {
      15,                          // root 0: object index 1
      0x0A, 0x04, 0x00226122,      // root 1: "a"
      0x12, 0x04, 0x31, 0x04, 0x32,  // root 2: 1, 2
      0x1A, 10, 3, 11, 9, 3, 7};   // root 3: [1,2] as index 0, {"a":…} as index 1
  EXPECT_EQ(DocumentWords(DictionaryBJSON("{\"a\":[1,2]}")), expected);
}

TEST_F(BJSONWriter, CompactThresholds) {
  const auto members = [](int count) {
    std::string text = "{";
    for (int index = 0; index < count; ++index)
      text += (index ? ",\"m" : "\"m") + std::to_string(index) + "\":" + std::to_string(index);
    return text + "}";
  };
  const auto elements = [](int count) {
    std::string text = "[";
    for (int index = 0; index < count; ++index) text += (index ? ",\"e" : "\"e") + std::to_string(index) + "\"";
    return text + "]";
  };
  const auto quoted = [](std::size_t length) { return "\"" + std::string(length - 2, 'x') + "\""; };
  struct Case {
    std::string name;
    std::string json;
    bool inlining;
    unsigned rootKind;  // of the first document word: 3 reference, 1 object, 2 array
    int dataCount;
    int objectCount;
  };
  const Case cases[] = {
      {"15 members", members(15), true, 3, 15, 1},
      {"16 members", members(16), true, 1, 16, 0},
      {"16 members inside an array", "[" + members(16) + "]", true, 2, 16, 0},
      {"254 elements", elements(254), true, 3, 254, 1},
      {"255 elements", elements(255), true, 2, 255, 0},
      {"127-byte literal", "[" + quoted(127) + "]", true, 3, 1, 1},
      {"128-byte literal", "[" + quoted(128) + "]", true, 2, 0, 0},
      {"inlining off", "[" + quoted(200) + "," + quoted(200) + "]", false, 3, 2, 1},
      {"equal empty objects", "[{},{}]", true, 3, 0, 2},
      {"empty array", "[]", true, 3, 0, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string bytes = DictionaryBJSON(test.json, false, 0, test.inlining);
    EXPECT_EQ(DocumentWords(bytes)[0] & 3u, test.rootKind);
    TRef<TJSONBinaryContext> context(MakeRef<TJSONBytesContext>(bytes));
    EXPECT_EQ(context->DataCount(), test.dataCount);
    EXPECT_EQ(context->ObjectCount(), test.objectCount);
    EXPECT_TRUE(context->Validate(nullptr, 0));
    EXPECT_EQ(CompactText(bytes), test.json);
  }
}

TEST_F(BJSONWriter, EmptyContainersAreSharedEntries) {
  // [{},{}]: the empty object (header 1) once, the array of two references to it.
  const std::vector<std::uint32_t> expected = {15, 0x02, 0x02, 0x12, 1, 10, 7, 7};
  EXPECT_EQ(DocumentWords(DictionaryBJSON("[{},{}]")), expected);
  EXPECT_EQ(DocumentWords(DictionaryBJSON("{}"))[0], 7u);
  EXPECT_EQ(DocumentWords(DictionaryBJSON("{}")).back(), 1u);
}

TEST_F(BJSONWriter, NDJSONLinesBecomeTheElementsOfTheDataRoot) {
  const std::string bytes = DictionaryBJSON("1\n{\"a\":true}\n\"x\"\n", true);
  EXPECT_EQ(bytes.substr(4, 4), Words({18}));
  const std::vector<std::uint32_t> words = DocumentWords(bytes);
  EXPECT_EQ(words[0], 15u);  // a reference to the compact array of the three lines
  EXPECT_EQ(CompactText(bytes), "[1,{\"a\":true},\"x\"]");
  TRef<TJSONBinaryContext> context(MakeRef<TJSONBytesContext>(bytes));
  EXPECT_TRUE(context->Validate(nullptr, 0));
}

TEST_F(BJSONWriter, NamesInternInOneSpelling) {
  const std::string bytes = DictionaryBJSON(
      "{\"x\":{\"a\":1},\"y\":{\"\\u0061\":2},\"z\":{\"a\\tb\":3,\"a\tb\":4}}");
  TRef<TJSONBinaryContext> context(MakeRef<TJSONBytesContext>(bytes));
  EXPECT_EQ(context->NameCount(), 5);  // x a y z "a\tb"
  TRef<TBJSONCursor> root = MakeRef<TBJSONCursor>(context, 0);
  EXPECT_EQ(root->GetbyName("y")->GetN("a"), 2);
  EXPECT_EQ(root->GetbyName("z")->GetName(1), "a\tb");
}

TEST_F(BJSONWriter, BaseWriterDocumentsAreSingleRootAndValid) {
  const std::string json = "{\"a\":[1,\"x\",{\"b\":null}],\"c\":-2.5e3}";
  const std::string bytes = BaseBJSON(json);
  EXPECT_EQ(bytes.substr(4, 4), Words({1}));
  EXPECT_EQ(BaseBJSON("1\n2\n", true).substr(4, 4), Words({17}));
  TRef<TJSONBinaryContext> context(MakeRef<TJSONBytesContext>(bytes));
  std::vector<std::string> report;
  EXPECT_TRUE(context->Validate([&](const std::string& line) { report.push_back(line); }, 0));
  EXPECT_TRUE(report.empty());
  EXPECT_EQ(CompactText(bytes), json);
  TRef<TBJSONCursor> root = MakeRef<TBJSONCursor>(context, 0);
  EXPECT_EQ(root->GetS("c"), "-2.5e3");
  ExpectRaises<EBJSONException>([&] { root->Query({"a"}, false); }, "Name Dictionary not array");
}

TEST_F(BJSONWriter, ValueTreesAndCursorsWriteTheirValues) {
  TRef<TJSONObject> object = MakeRef<TJSONObject>();
  object->Add("q\"b\\s", std::string("v\x01"));
  object->Add("n", TRef<IJSONValue>(MakeRef<TJSONNumber>(std::nan(""))));
  object->Add("i", TRef<IJSONValue>(MakeRef<TJSONNumber>(HUGE_VAL)));
  object->Add("t", true);
  object->Add("z", TRef<IJSONValue>(MakeRef<TJSONNull>()));
  TRef<TJSONArray> list = MakeRef<TJSONArray>();
  list->Add(1.5);
  object->Add("l", TRef<IJSONValue>(list));
  const std::string expected = "{\"q\\\"b\\\\s\":\"v\\u0001\",\"n\":null,\"i\":null,\"t\":true,\"z\":null,\"l\":[1.5]}";

  TStringStream fromTree;
  TJSONBinaryDictionary(fromTree).LoadFromJSON(TRef<IJSONValue>(object));
  TStringStream fromCursor;
  TJSONBinaryDictionary(fromCursor).LoadFromJSONCursor(object->GetasCursor());
  for (TStringStream* stream : {&fromTree, &fromCursor}) {
    const std::string bytes = stream->DataString();
    EXPECT_EQ(CompactText(bytes), expected);
    TRef<TBJSONCursor> root = MakeRef<TBJSONCursor>(bytes, 0);
    EXPECT_EQ(root->GetName(0), "q\"b\\s");
    EXPECT_EQ(root->GetS("q\"b\\s"), "v\x01");
    EXPECT_TRUE(root->GetbyName("z")->isNull());
  }

  // A BJSON cursor written again, element by element with progress.
  const std::string source = DictionaryBJSON("[{\"a\":1},[2,3],\"s\"]");
  TRef<TBJSONCursor> cursor = MakeRef<TBJSONCursor>(source, 0);
  std::vector<std::string> progress;
  TStringStream copy;
  TJSONBinaryDictionary(copy).LoadFromJSONCursor(*cursor, [&](TBJSONCursor&, int index, int state) {
    progress.push_back(std::to_string(index) + ":" + std::to_string(state));
  });
  EXPECT_EQ(CompactText(copy.DataString()), "[{\"a\":1},[2,3],\"s\"]");
  EXPECT_EQ(progress, (std::vector<std::string>{"0:1", "0:2", "1:1", "1:2", "2:1", "2:2"}));
}

TEST_F(BJSONWriter, RoundTripKeepsTheSpellingOfScalars) {
  const char* const texts[] = {
      "[1,\"a\"]", "{\"a\":[1,2]}", "null", "\"only\"", "-0.0e-0", "[[[[]]],{},{\"\":\"\"}]",
      "{\"a\":{\"b\":{\"c\":[true,false,null,1E+2,\"\\u00e9\\/\"]}}}", "[\"\xC3\xA9\",\"\\\"\"]"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(CompactText(DictionaryBJSON(text)), text);
    EXPECT_EQ(CompactText(BaseBJSON(text)), text);
  }
}

TEST_F(BJSONWriter, ReaderErrorsPassThrough) {
  ExpectRaises<EJSONReaderError>([] { DictionaryBJSON("[1,"); },
                                 "JSON parse error at line 1 offset 4 token ");
}

TEST_F(BJSONWriter, FileIsReplacedOnlyByACompleteDocument) {
  ScopedFolder folder;
  const std::string file = folder.Write("model.bjson", "old");
  {
    auto writer = TJSONBinary::Create<TJSONBinaryDictionary>(file);
    TStringStream in("[1,");
    EXPECT_THROW(writer->LoadFromStream(in), EJSONReaderError);
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"model.bjson"});
  {
    auto writer = TJSONBinary::Create<TJSONBinaryDictionary>(file);
    TStringStream in("[1,\"a\"]");
    writer->LoadFromStream(in);
  }
  TRef<TBJSONCursor> cursor = TBJSONCursor::CreateFileMapping(file);
  TStringStream out("");
  cursor->WriteToText(out);
  EXPECT_EQ(out.DataString(), "[1,\"a\"]");
}

TEST_F(BJSONWriter, StreamOutputLargerThanTheBufferPatchesFlushedHeaders) {
  // An inline root (more than 254 elements) spanning several buffer flushes, with long inline
  // literals, is patched in the stream after its bytes were written out.
  std::string json = "[";
  for (int index = 0; index < 3000; ++index)
    json += (index ? ",\"" : "\"") + std::string(200, static_cast<char>('a' + index % 26)) + "\"";
  json += "]";
  const std::string bytes = DictionaryBJSON(json);
  EXPECT_GT(bytes.size(), 262144u * 2);
  EXPECT_EQ(CompactText(bytes), json);
}

// Short literals are looked up a few at a time, after their words were written: across buffer
// flushes, containers shared or not, and long literals added unshared between them, every word
// reads back as its literal, and the data dictionary lists the literals in the order they first
// appear, as when each was looked up at once.
TEST_F(BJSONWriter, LiteralsLookedUpLaterKeepTheirWordsAndTheirOrder) {
  std::string json = "[";
  for (int index = 0; index < 20000; ++index) {
    const std::string number = std::to_string(index * 7919 % 20011);
    const std::string longText = "\"" + std::string(130, static_cast<char>('a' + index % 26)) +
                                 std::to_string(index) + "\"";
    if (index) json += ",";
    json += "{\"n\":" + number + ",\"r\":" + std::to_string(index % 5) + "},-" + number;
    if (index % 1000 == 0) json += "," + longText;
  }
  json += "]";
  for (const bool inlining : {true, false}) {
    SCOPED_TRACE(inlining ? "long literals inline" : "long literals unshared in the dictionary");
    const std::string bytes = DictionaryBJSON(json, false, 0, inlining);
    EXPECT_GT(bytes.size(), 262144u);
    EXPECT_EQ(CompactText(bytes), json);
    // The dictionary of the data texts is root 2.
    TRef<TJSONBinaryContext> context(MakeRef<TJSONBytesContext>(bytes));
    TRef<TBJSONCursor> literals = MakeRef<TBJSONCursor>(context, context->RootOffset(2));
    TStringStream out("");
    literals->WriteToText(out);
    const std::string dictionary = out.DataString();
    // Each number and each long literal (when unshared) appears once, where it first occurs.
    std::set<std::string> seen;
    std::string expected = "[";
    const auto add = [&](const std::string& text) {
      if (!seen.insert(text).second) return;
      expected += (expected.size() > 1 ? "," : "") + text;
    };
    for (int index = 0; index < 20000; ++index) {
      const std::string number = std::to_string(index * 7919 % 20011);
      add(number);
      add(std::to_string(index % 5));
      add("-" + number);
      if (index % 1000 == 0 && !inlining)
        add("\"" + std::string(130, static_cast<char>('a' + index % 26)) + std::to_string(index) +
            "\"");
    }
    EXPECT_EQ(dictionary, expected + "]");
  }
}

// [0,0] and [1,4] hash alike (the word hash rotates by 2 bits, and data references are index
// × 8 + 3): they share a bucket of the object table yet stay two entries, each reading back as
// itself, and a repeat of either is found.
TEST_F(BJSONWriter, ContainersThatHashAlikeStayApart) {
  const std::string json = "[[0,1,2,3,4],[0,0],[1,4],[1,4],[0,0]]";
  TBytesStream out;
  TJSONBinaryDictionary writer(out);
  TStringStream in(json);
  writer.LoadFromStream(in);
  EXPECT_EQ(writer.obj_misses(), 4);  // the three inner arrays and the root
  EXPECT_EQ(writer.obj_hits(), 2);
  EXPECT_EQ(writer.obj_collisions(), 1);
  EXPECT_EQ(CompactText(writer.asBytes()), json);
}

// Past a million distinct containers the object table is rebuilt larger. Entries matched before
// (whose words are then read from the matched entries' own area) and entries never matched are
// both found after it, each as itself.
TEST_F(BJSONWriter, RepeatsAreFoundAcrossTheObjectTablesGrowth) {
  constexpr int kDistinct = 1050000;
  std::string json = "[[5],[7],[5]";
  for (int index = 0; index < kDistinct; ++index) json += ",[" + std::to_string(index) + "]";
  json += ",[5],[7],[1049999],[12345]]";
  TBytesStream out;
  TJSONBinaryDictionary writer(out);
  TStringStream in(json);
  writer.LoadFromStream(in);
  EXPECT_EQ(writer.obj_misses(), kDistinct);
  EXPECT_EQ(writer.obj_hits(), 7);
  EXPECT_EQ(CompactText(writer.asBytes()), json);
}

// A source read front to back only, as a network stream is, whose size cannot be asked for.
class TForwardOnlyStream : public TStream {
 public:
  explicit TForwardOnlyStream(std::string text) : FText(std::move(text)) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    const std::int64_t moved =
        std::min<std::int64_t>(count, static_cast<std::int64_t>(FText.size()) - FAt);
    if (moved <= 0) return 0;
    std::memcpy(buffer, FText.data() + FAt, static_cast<std::size_t>(moved));
    FAt += moved;
    return moved;
  }
  std::int64_t Write(const void*, std::int64_t) override { throw EStreamError("read only"); }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    if (origin == soCurrent && offset == 0) return FAt;
    throw EStreamError("cannot seek");
  }

 private:
  std::string FText;
  std::int64_t FAt = 0;
};

// Into memory the output is given room from the size of the text left; a source that cannot
// tell it is written all the same.
TEST_F(BJSONWriter, SourceWithoutASizeIsWrittenIntoMemory) {
  const std::string json = "{\"a\":[1,2,{\"b\":\"x\"}],\"c\":null}";
  TBytesStream out;
  TJSONBinaryDictionary writer(out);
  TForwardOnlyStream in(json);
  writer.LoadFromStream(in);
  EXPECT_EQ(writer.asBytes(), DictionaryBJSON(json));
}

TEST_F(BJSONWriter, NestingStopsAtTheReadersLimit) {
  const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  EXPECT_EQ(CompactText(BaseBJSON(nested(2001))), nested(2001));
  EXPECT_EQ(CompactText(DictionaryBJSON(nested(2001))), nested(2001));
  ExpectRaises<EBJSONException>([&] { BaseBJSON(nested(2002)); }, "BJSON nesting too deep (2001)");
  ExpectRaises<EBJSONException>([&] { DictionaryBJSON(nested(2002)); }, "BJSON nesting too deep (2001)");
}

TEST(LitDictionary, LookupInternsAndAddAppends) {
  TLitDictionary dictionary;
  EXPECT_EQ(dictionary.Lookup("a"), 0);
  EXPECT_EQ(dictionary.Lookup("b"), 1);
  EXPECT_EQ(dictionary.Lookup("a"), 0);
  EXPECT_EQ(dictionary.Add("a"), 2);
  EXPECT_EQ(dictionary.Lookup("a"), 0);
  EXPECT_EQ(dictionary.Hits(), 2);
  EXPECT_EQ(dictionary.Misses(), 2);
  EXPECT_EQ(dictionary.Count(), 3);
}

}  // namespace
}  // namespace halyard
