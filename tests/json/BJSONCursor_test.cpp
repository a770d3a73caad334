// BJSON cursors and queries: reads over the bytes, index errors, integer rule, the query table in
// binary and generic form, query results queried again, and file lists.
#include "json/BJSONCursor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "core/StringList.h"
#include "core/Streams.h"
#include "json/JSONExceptions.h"
#include "json/RegisterJSON.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "BJSONTestSupport.h"

namespace halyard {
namespace {

class BJSONCursor : public ::testing::Test {
 protected:
  void SetUp() override { RegisterJSON(); }

  // Shares literals and small containers through dictionaries, so a small root is a reference into
  // the object dictionary. Base stores everything in place; together they exercise both ways of
  // reading.
  static TRef<TBJSONCursor> Dictionary(const std::string& json) {
    return MakeRef<TBJSONCursor>(DictionaryBJSON(json), 0);
  }
  static TRef<TBJSONCursor> Base(const std::string& json) {
    return MakeRef<TBJSONCursor>(BaseBJSON(json), 0);
  }
  static std::string Text(IJSONCursor& cursor) {
    TStringStream out("");
    cursor.WriteToText(out);
    return out.DataString();
  }
  // The results' texts, in order.
  static std::vector<std::string> Texts(const TRef<IJSONCursor>& results) {
    std::vector<std::string> texts;
    for (int index = 0; index < results->GetCount(); ++index) texts.push_back(Text(*results->GetV(index)));
    return texts;
  }
};

TEST_F(BJSONCursor, ReadsTheWorkedExample) {
  TRef<TBJSONCursor> root = Dictionary("[1,\"a\"]");
  EXPECT_EQ(root->GetJSONType(), jt_array);
  EXPECT_EQ(root->GetCount(), 2);
  EXPECT_EQ(root->GetItems(0)->GetasNumber(), 1);
  EXPECT_EQ(root->GetItems(0)->GetasString(), "1");
  EXPECT_TRUE(root->GetItems(1)->isString());
  EXPECT_EQ(root->GetItems(1)->GetasString(), "a");
  EXPECT_EQ(Text(*root), "[1,\"a\"]");
  // An array has no names: GetName gives the empty string and GetbyName a null reference, whereas
  // an index past the end raises.
  EXPECT_EQ(root->GetName(0), "");
  EXPECT_FALSE(root->GetbyName("a"));
  ExpectRaises<EBJSONException>([&] { root->GetItems(2); }, "index out of range for BJSON index (2)");
}

TEST_F(BJSONCursor, InlineAndCompactContainersAnswerAlike) {
  const std::string json = "{\"s\":\"true\",\"b\":true,\"n\":-2.5,\"o\":{\"x\":null},\"l\":[1,2]}";
  // Five members are few enough for the dictionary writer to store the root compactly, so the same
  // checks run over a referenced and an in-place object.
  for (const TRef<TBJSONCursor>& root : {Dictionary(json), Base(json)}) {
    EXPECT_EQ(root->GetCount(), 5);
    EXPECT_EQ(root->GetName(3), "o");
    EXPECT_FALSE(root->GetB("s"));  // a string, not the boolean
    EXPECT_TRUE(root->GetB("b"));
    EXPECT_EQ(root->GetN("n"), -2.5);
    // A missing member reads as the empty string instead of raising.
    EXPECT_EQ(root->GetS("missing"), "");
    EXPECT_TRUE(root->GetbyName("o")->GetbyName("x")->isNull());
    EXPECT_EQ(root->GetItems(4)->GetCount(), 2);
    // Out of order: member 0 after member 4 restarts the walk.
    EXPECT_EQ(root->GetItems(4)->GetItems(1)->GetasNumber(), 2);
    EXPECT_EQ(root->GetItems(0)->GetasString(), "true");
    EXPECT_EQ(Text(*root), json);
    // get_next moves first and returns true once the members are used up, so the loop runs while
    // it is false and reads no name before the first move.
    TRef<IJSONCursorIterator> iterator = root->Iterator();
    std::vector<std::string> names;
    while (!iterator->get_next()) names.push_back(iterator->Getname());
    EXPECT_EQ(names, (std::vector<std::string>{"s", "b", "n", "o", "l"}));
    EXPECT_EQ(root->GetasJSON()->GetcompactText(), "{\"s\":\"true\",\"b\":true,\"n\":-2.5,\"o\":{\"x\":null},\"l\":[1,2]}");
  }
}

TEST_F(BJSONCursor, ContainersAsStrings) {
  // An object reached through a reference reads as the empty string; one stored inline raises.
  EXPECT_EQ(Dictionary("{\"a\":1}")->GetasString(), "");
  ExpectRaises<EBJSONException>([] { Base("{\"a\":1}")->GetasString(); }, "bad string in BJSON");
  // The root cursor is a temporary, gone after this statement; its item must keep the document
  // readable by itself.
  TRef<TBJSONCursor> literal = Dictionary("[\"x\"]")->GetItems(0);
  EXPECT_EQ(literal->GetItems(7)->GetasString(), "x");  // a literal's item is the literal again
}

TEST_F(BJSONCursor, IntegerFollowsTheNumberText) {
  struct Case {
    const char* json;
    bool integer;
  };
  // The text decides, not the value: 1e3 is whole but has an exponent, the quoted 1 is a string,
  // and twenty nines do not fit in 64 bits.
  const Case cases[] = {{"[1]", true},     {"[-7]", true},   {"[1.5]", false},
                        {"[1e3]", false},  {"[\"1\"]", false}, {"[99999999999999999999]", false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.json);
    EXPECT_EQ(Dictionary(test.json)->GetItems(0)->isInteger(), test.integer);
    EXPECT_EQ(Base(test.json)->GetItems(0)->isInteger(), test.integer);
  }
}

TEST_F(BJSONCursor, LiteralKinds) {
  // An empty literal reads as the empty string; a first byte that names no type raises.
  TRef<TBJSONCursor> empty = MakeRef<TBJSONCursor>(std::string("BJqd") + Words({1, 0}), 0);
  EXPECT_TRUE(empty->isString());
  EXPECT_EQ(empty->GetasString(), "");
  // 0x78 is x, 120 in decimal, which starts no JSON value. The constructor accepts the document;
  // the raise comes only when the type is asked for.
  TRef<TBJSONCursor> bad = MakeRef<TBJSONCursor>(std::string("BJqd") + Words({1, 4, 0x78}), 0);
  ExpectRaises<EBJSONException>(
      [&] { bad->GetJSONType(); },
      "bad string type in BJSON = x (120) [cursor state: offset=00000000 hdr=00000004 "
      "gethdr=00000004 data=00000078 ]");
}

TEST_F(BJSONCursor, InlineElementsReadInAnyOrder) {
  std::string json = "[";
  for (int index = 0; index < 1000; ++index) json += (index ? "," : "") + std::to_string(index);
  json += "]";
  TRef<TBJSONCursor> root = Base(json);
  // In-place elements have no index table in the document, so they are found by walking. The order
  // jumps both ways and lands on both sides of multiples of 64 (63 and 64, 127 and 128, 639 to
  // 641), which would expose a wrongly reused position.
  const int order[] = {999, 0, 500, 64, 63, 128, 127, 1, 998, 640, 639, 641, 5, 999};
  for (const int index : order) EXPECT_EQ(root->GetItems(index)->GetasNumber(), index) << index;
  for (int index = 999; index >= 0; index -= 7) EXPECT_EQ(root->GetItems(index)->GetasNumber(), index);
  ExpectRaises<EBJSONException>([&] { root->GetItems(1000); }, "index out of range for BJSON index (1000)");
  // A refused index must not disturb later reads through the same cursor.
  EXPECT_EQ(root->GetItems(3)->GetasNumber(), 3);
}

TEST_F(BJSONCursor, CursorsShareDecodedDataTexts) {
  TRef<TBJSONCursor> root = Dictionary("[\"same\",\"same\"]");
  EXPECT_EQ(root->Context()->DataCount(), 1);
  EXPECT_EQ(root->GetItems(0)->GetasString(), root->GetItems(1)->GetasString());
}

TEST_F(BJSONCursor, ParallelReadersShareOneCursor) {
  std::string json = "[";
  // With its quotes each literal takes 132 bytes, too long to be shared, and 400 elements are too
  // many for a compact array, so the threads walk the same in-place elements.
  for (int index = 0; index < 400; ++index) json += (index ? ",\"" : "\"") + std::string(130, 'a') + "\"";
  json += "]";
  TRef<TBJSONCursor> root = Dictionary(json);  // inline: 400 elements
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int thread = 0; thread < 4; ++thread)
    threads.emplace_back([&, thread] {
      // 7 and 400 have no common factor, so each thread visits all 400 elements once, in jumps of
      // 7 and from its own starting point. Mismatches are counted here and asserted after the
      // join.
      for (int index = 0; index < 400; ++index)
        if (root->GetItems((index * 7 + thread) % 400)->GetasString().size() != 130) ++wrong;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(BJSONCursor, QueriesGiveTheSameResultsInBothForms) {
  struct Case {
    const char* name;
    std::string json;
    std::vector<std::string> keys;
    bool expand;
    std::vector<std::string> matchKeys;  // empty: Query
    std::string value;
    bool where;
    std::vector<std::string> results;
  };
  // The strings v0 to v2 take data entries 0 to 2, so the value 1 of member a is data entry 3,
  // word 3 × 8 + 3 = 27. The name d has index 3 and the same word 27. Sixteen members keep the
  // object in place, so a search that ignored the alternation of names and values would stop at
  // a's value.
  std::string wide = "[\"v0\",\"v1\",\"v2\",{";
  for (int index = 0; index < 16; ++index)
    wide += (index ? ",\"" : "\"") + std::string(1, static_cast<char>('a' + index)) + "\":" + std::to_string(index + 1);
  wide += "}]";
  // With no keys, Query finds nothing, but QueryWhere filters the root's own elements. Matching
  // compares text, so "7" and 7 both match. An empty value matches {} because a referenced object
  // reads as the empty string. The nested case crosses the array under k to reach v.
  const Case cases[] = {
      {"arrays are crossed", "[{\"a\":1},{\"a\":2},{\"b\":3}]", {"a"}, false, {}, "", false, {"1", "2"}},
      {"path through an array", "{\"a\":[{\"b\":1},{\"b\":2}]}", {"a", "b"}, false, {}, "", false, {"1", "2"}},
      {"expanded", "{\"a\":[1,2,3]}", {"a"}, true, {}, "", false, {"1", "2", "3"}},
      {"not expanded", "{\"a\":[1,2,3]}", {"a"}, false, {}, "", false, {"[1,2,3]"}},
      {"no keys", "{\"a\":1}", {}, false, {}, "", false, {}},
      {"unknown key", "{\"a\":1}", {"zz"}, false, {}, "", false, {}},
      {"value never taken for a name", wide, {"d"}, false, {}, "", false, {"4"}},
      {"where on elements", "[{\"id\":\"7\"},{\"id\":7},{\"id\":\"8\"}]", {}, false, {"id"}, "7", true,
       {"{\"id\":\"7\"}", "{\"id\":7}"}},
      {"where with empty value", "{\"list\":[{\"k\":{}},{\"k\":\"x\"}]}", {"list"}, false, {"k"}, "", true,
       {"{\"k\":{}}"}},
      {"where nested", "{\"l\":[{\"k\":{\"v\":[1,2]}},{\"k\":[{\"v\":3}]}]}", {"l"}, false, {"k", "v"}, "3",
       true, {"{\"k\":[{\"v\":3}]}"}},
      {"where without match keys", "[{\"id\":1}]", {}, false, {}, "1", true, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TRef<TBJSONCursor> root = Dictionary(test.json);
    const TRef<IJSONCursor> binary =
        test.where ? root->QueryWhere(test.keys, test.matchKeys, test.value) : root->Query(test.keys, test.expand);
    const TRef<IJSONCursor> generic = test.where
                                          ? GenericQueryWhere(*root, test.keys, test.matchKeys, test.value)
                                          : GenericQuery(*root, test.keys, test.expand);
    EXPECT_TRUE(binary->isArray());
    // Each form is compared with the written results, not just with the other, so a mistake common
    // to both still shows.
    EXPECT_EQ(Texts(binary), test.results);
    EXPECT_EQ(Texts(generic), test.results);
  }
}

TEST_F(BJSONCursor, QueryResultsCanBeQueriedAgain) {
  TRef<TBJSONCursor> root = Dictionary("{\"a\":[{\"b\":1,\"c\":{\"b\":9}},{\"b\":[2,3]}]}");
  const TRef<IJSONCursor> direct = root->Query({"a", "b"}, true);
  // The first query hands over the two elements of a, and the second looks only at their own
  // members: the 9 under c is not found, because a key matches one level at a time.
  const TRef<IJSONCursor> again = root->Query({"a"}, true)->Query({"b"}, true);
  EXPECT_EQ(Texts(direct), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Texts(again), Texts(direct));
  // Generic results queried again use the generic form.
  const TRef<IJSONCursor> generic = GenericQuery(*root, {"a"}, true)->Query({"b"}, false);
  EXPECT_EQ(Texts(generic), (std::vector<std::string>{"1", "[2,3]"}));
  // Without keys, the filter applies to the two results themselves.
  EXPECT_EQ(Texts(root->Query({"a"}, true)->QueryWhere({}, {"b"}, "1")),
            (std::vector<std::string>{"{\"b\":1,\"c\":{\"b\":9}}"}));
  // A result list raises EListError, not the EBJSONException that a document cursor raises for a
  // bad index.
  ExpectRaises<EListError>([&] { direct->GetV(3); }, "List index out of bounds (3)");
}

TEST_F(BJSONCursor, NestingBeyondTheLimitRaises) {
  const std::string bytes = BaseBJSON(std::string(1500, '[') + std::string(1500, ']'));
  TRef<TBJSONCursor> root = MakeRef<TBJSONCursor>(bytes, 0);
  EXPECT_EQ(Text(*root).size(), 3000u);
  // A hand-made document nested deeper than any writer would go.
  std::string document = "BJqd" + Words({2});
  // Each level is a bare array header whose payload is the headers below it: level 0 has size 4 ×
  // 2099 and level 2099 has size 0. Level n is therefore at offset 4 × n.
  for (int level = 0; level < 2100; ++level) document += Words({static_cast<std::uint32_t>(2 + 4 * (2099 - level))});
  // The name, data and object dictionaries, all empty, complete the version 2 layout.
  document += Words({2, 2, 2});
  TRef<TBJSONCursor> tooDeep = MakeRef<TBJSONCursor>(document, 0);
  ExpectRaises<EBJSONException>([&] { Text(*tooDeep); }, "BJSON nesting too deep (2001)");
  bool valid = true;
  std::vector<std::string> report;
  valid = tooDeep->Validate([&](const std::string& line) { report.push_back(line); }, 0);
  EXPECT_FALSE(valid);
  // 8004 is 4 × 2001, the first level past the limit. Validate returns false with a line where
  // writing the text raises.
  EXPECT_EQ(report, std::vector<std::string>{"element type 2 at 8004 exceeded max depth"});
}

TEST_F(BJSONCursor, FileListPresentsFilesAsOneArray) {
  ScopedFolder folder;
  folder.Write("a.bjson", DictionaryBJSON("{\"id\":1}"));
  folder.Write("b.bjson", DictionaryBJSON("{\"id\":2}"));
  folder.Write(".hidden.bjson", DictionaryBJSON("{\"id\":3}"));
  folder.Write("c.txt", "text");
  // The pattern leaves out the name that begins with a dot, as a shell would, so two of the four
  // files are listed.
  TRef<TBJSONCursorFileList> list = MakeRef<TBJSONCursorFileList>(folder.File("*.bjson"), true);
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_TRUE(list->isArray());
  EXPECT_EQ(list->GetFileName(1), folder.File("b.bjson"));
  EXPECT_EQ(list->GetFileSize(0), static_cast<std::int64_t>(DictionaryBJSON("{\"id\":1}").size()));
  EXPECT_EQ(list->GetV(1)->GetN("id"), 2);
  // Asking twice for an index gives the same cursor, not a second one over the same file.
  EXPECT_EQ(list->GetV(1), list->GetV(1));
  EXPECT_EQ(Texts(list->Query({"id"}, false)), (std::vector<std::string>{"1", "2"}));
  std::vector<std::string> report;
  EXPECT_TRUE(list->Validate([&](const std::string& line) { report.push_back(line); }, 0));
  EXPECT_EQ(report, (std::vector<std::string>{"Validating " + folder.File("a.bjson"),
                                              "Validating " + folder.File("b.bjson")}));
  // A pattern that matches nothing gives an empty list that validates; it does not raise.
  TRef<TBJSONCursorFileList> none = MakeRef<TBJSONCursorFileList>(folder.File("*.none"), false);
  EXPECT_EQ(none->GetCount(), 0);
  EXPECT_TRUE(none->Validate(nullptr, 0));
}

// The lines of /proc/self/maps that name `file`.
int MappingsOf(const std::string& file) {
  // Linux lists one mapping per line here. If the file cannot be opened, the loop never runs and
  // the count is 0, so the checks for 1 are what prove that the counting works.
  std::ifstream maps("/proc/self/maps");
  int count = 0;
  for (std::string line; std::getline(maps, line);)
    if (line.find(file) != std::string::npos) ++count;
  return count;
}

TEST_F(BJSONCursor, MappedFileClosesWithItsLastCursor) {
  ScopedFolder folder;
  const std::string file = folder.Write("doc.bjson", DictionaryBJSON("{\"a\":[1,2]}"));
  // Declared outside the block so that it outlives the root cursor, which is released at the
  // closing brace.
  TRef<IJSONCursor> member;
  {
    TRef<TBJSONCursor> root = TBJSONCursor::CreateFileMapping(file);
    member = root->GetbyName("a");
    EXPECT_EQ(MappingsOf(file), 1);
  }
  EXPECT_EQ(MappingsOf(file), 1);  // the member's cursor keeps the document open
  EXPECT_EQ(Text(*member), "[1,2]");
  // Dropping the last reference must unmap the file at once: the count that follows does not wait.
  member = nullptr;
  EXPECT_EQ(MappingsOf(file), 0);
}

}  // namespace
}  // namespace halyard
