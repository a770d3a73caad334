// The string list: delimited and line text, sorted insertion and duplicates, name=value entries,
// objects and the error texts.
#include "core/StringList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/Exception.h"

namespace halyard {
namespace {

using Strings = std::vector<std::string>;

// Copies the items into a plain vector, so that one comparison covers count, order and exact
// spelling.
Strings Items(const TStringList& list) {
  return Strings(list.begin(), list.end());
}

// The list keeps its default settings and is unsorted, so the items stay in the order given,
// duplicates included.
TStringList ListOf(const Strings& items) {
  TStringList list;
  for (const std::string& item : items) list.Add(item);
  return list;
}

// The brackets make empty items and blanks visible in a failure trace: {"a", ""} becomes "[a][]".
std::string Joined(const Strings& items) {
  std::string text;
  for (const std::string& item : items) text += "[" + item + "]";
  return text;
}

// Fails both when nothing is raised and when the text differs. An exception of another type is not
// caught here and ends the test as a failure.
void ExpectListError(const std::function<void()>& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no EListError, expected: " << message;
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

TEST(StringList, WritesCommaTextWithDelphiQuoting) {
  struct Case {
    Strings Items;
    std::string Expected;
  };
  // An item is quoted when it holds a blank, a control character, the delimiter or the quote, and
  // inner quotes are doubled. A lone empty item must be written as two quotes, because empty text
  // reads back as no items at all; in a longer list the delimiters already show it, as in "a,".
  const Case cases[] = {
      {{}, ""},
      {{"a", "b"}, "a,b"},
      {{""}, "\"\""},
      {{"a", ""}, "a,"},
      {{"", "a"}, ",a"},
      {{"a", "", "b"}, "a,,b"},
      {{"", ""}, ","},
      {{"a b"}, "\"a b\""},
      {{"a,b"}, "\"a,b\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"tab\there", "line\nbreak"}, "\"tab\there\",\"line\nbreak\""},
      {{"caf\xC3\xA9", "x=1"}, "caf\xC3\xA9,x=1"},
      {{"it's"}, "it's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.Items));
    EXPECT_EQ(ListOf(c.Items).CommaText(), c.Expected);
  }
}

TEST(StringList, ReadsCommaTextWithDelphiRules) {
  struct Case {
    std::string Text;
    Strings Expected;
  };
  // Blanks around items are dropped, and a closing quote ends its item even without a delimiter
  // after it. A quote inside an unquoted item is ordinary text, and an unclosed quote runs to the
  // end. Note the pair "a," and "a, ": the first ends with an empty item, the second does not.
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"a,b", {"a", "b"}},
      {" a , b ", {"a", "b"}},
      {"a b", {"a", "b"}},  // an unquoted blank separates items
      {"a\tb\r\nc", {"a", "b", "c"}},
      {"\"a b\",c", {"a b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\"", {""}},
      {"a,", {"a", ""}},
      {"a, ", {"a"}},
      {",a", {"", "a"}},
      {"a,,b", {"a", "", "b"}},
      {"a, ,b", {"a", "", "b"}},
      {"\"a\"b,c", {"a", "b", "c"}},
      {"a\"b", {"a\"b"}},
      {"\"unterminated item", {"unterminated item"}},
      {"\"a,b\" , \"c\"", {"a,b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TStringList list;
    // The earlier item must be gone afterwards, even when the new text is empty: setting the text
    // replaces the content.
    list.Add("old");
    list.SetCommaText(c.Text);
    EXPECT_EQ(Items(list), c.Expected);
  }
}

TEST(StringList, DelimitedTextRoundTripsUnderEachSetting) {
  struct Setting {
    char Delimiter;
    char Quote;
    bool Strict;
  };
  const Setting settings[] = {
      {',', '"', false}, {',', '"', true}, {'|', '\'', false}, {';', '"', true}, {'\t', '"', true}};
  // The same characters are special under one setting and plain under another: "e;f" needs quotes
  // when the delimiter is ';' but not when it is ','.
  const Strings lists[] = {
      {"a", "b"},
      {""},
      {"a", "", "b", ""},
      {"", "x"},
      {"with blank", " lead", "trail "},
      {"q\"uote", "apo's", "\"\"", "'"},
      {"a,b", "c|d", "e;f", "tab\tx"},
      {"line\r\nbreak"},
      {"caf\xC3\xA9 \xE2\x82\xAC"},
  };
  for (const Setting& setting : settings) {
    for (const Strings& items : lists) {
      std::string trace = "delimiter ";
      trace += setting.Delimiter;
      trace += " quote ";
      trace += setting.Quote;
      trace += setting.Strict ? " strict " : " ";
      trace += Joined(items);
      SCOPED_TRACE(trace);
      TStringList list = ListOf(items);
      list.SetDelimiter(setting.Delimiter);
      list.SetQuoteChar(setting.Quote);
      list.SetStrictDelimiter(setting.Strict);
      TStringList copy;
      // The reader needs the same three settings before it parses, since the text itself does not
      // carry them.
      copy.SetDelimiter(setting.Delimiter);
      copy.SetQuoteChar(setting.Quote);
      copy.SetStrictDelimiter(setting.Strict);
      copy.SetDelimitedText(list.DelimitedText());
      EXPECT_EQ(Items(copy), items);
    }
  }
}

TEST(StringList, StrictDelimiterKeepsBlanksAsText) {
  TStringList list;
  list.SetDelimiter('|');
  list.SetStrictDelimiter(true);
  // In strict mode only the delimiter separates, so blanks stay part of the items. The quoted
  // "d|e" remains one item, and the trailing delimiter adds an empty one.
  list.SetDelimitedText(" a b | c|\"d|e\"|");
  EXPECT_EQ(Items(list), (Strings{" a b ", " c", "d|e", ""}));
  EXPECT_EQ(list.DelimitedText(), " a b | c|\"d|e\"|");

  list.SetStrictDelimiter(false);
  list.SetDelimitedText(" a b | c");
  EXPECT_EQ(Items(list), (Strings{"a", "b", "c"}));
}

TEST(StringList, CommaTextUsesItsOwnSettingsAndLeavesTheListsAlone) {
  TStringList list = ListOf({"a b", "c|d"});
  list.SetDelimiter('|');
  list.SetQuoteChar('\'');
  list.SetStrictDelimiter(true);
  // CommaText works with comma and double quote, and not strictly, whatever the list is set to. So
  // "a b" is quoted here and "c|d" is not, while DelimitedText does the reverse under '|' and
  // strict mode.
  EXPECT_EQ(list.CommaText(), "\"a b\",c|d");
  EXPECT_EQ(list.DelimitedText(), "a b|'c|d'");
  // The single quotes around z stay in the item although the list's own quote character is a
  // single quote.
  list.SetCommaText("x y,'z'");
  EXPECT_EQ(Items(list), (Strings{"x", "y", "'z'"}));
  EXPECT_EQ(list.Delimiter(), '|');
  EXPECT_EQ(list.QuoteChar(), '\'');
  EXPECT_TRUE(list.StrictDelimiter());
}

TEST(StringList, TextJoinsWithTheLineBreak) {
  TStringList list = ListOf({"a", "", "b"});
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
  list.SetLineBreak("\n");
  EXPECT_EQ(list.Text(), "a\n\nb\n");
  // Only the break after the last item goes; those between items stay.
  list.SetTrailingLineBreak(false);
  EXPECT_EQ(list.Text(), "a\n\nb");
  // No items give no text, while one empty item gives one line break, so the two can be told
  // apart.
  EXPECT_EQ(TStringList().Text(), "");
  EXPECT_EQ(ListOf({""}).Text(), "\r\n");
}

TEST(StringList, TextSplitsOnCrOrLfOrCrLf) {
  struct Case {
    std::string Text;
    Strings Expected;
  };
  // A break ends a line and does not start another, so "a\r\n" is one item. CR LF counts as one
  // break but LF CR as two, which is why "a\n\rb" has an empty item in the middle.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"\r\n", {""}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {" x \t", {" x \t"}},
  };
  // Both line breaks must split in the same way: with either one set, CR, LF and CR LF are all
  // recognised in the text.
  for (const std::string lineBreak : {"\r\n", "\n"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Text);
      TStringList list;
      list.SetLineBreak(lineBreak);
      list.Add("old");
      list.SetText(c.Text);
      EXPECT_EQ(Items(list), c.Expected);
    }
  }
}

TEST(StringList, TextSplitsOnACustomLineBreakExactly) {
  TStringList list;
  list.SetLineBreak("|");
  // With a custom line break only that string splits, so the CR LF stays inside the second item.
  list.SetText("a|b\r\nc|");
  EXPECT_EQ(Items(list), (Strings{"a", "b\r\nc"}));
  EXPECT_EQ(list.Text(), "a|b\r\nc|");
}

class SortedStringList : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sorting is switched on before the items are added, so each Add has to find its own place.
    FList.SetSorted(true);
    for (const char* item : {"delta", "Alpha", "charlie", "Bravo"}) FList.Add(item);
  }
  TStringList FList;
};

TEST_F(SortedStringList, AddsAtTheSortedPositionIgnoringCase) {
  EXPECT_EQ(Items(FList), (Strings{"Alpha", "Bravo", "charlie", "delta"}));
  // "b" is a prefix of "Bravo" when case is ignored, so it goes before it, at index 1.
  EXPECT_EQ(FList.Add("b"), 1);
  EXPECT_EQ(FList.Add("zulu"), 5);
  EXPECT_EQ(Items(FList), (Strings{"Alpha", "b", "Bravo", "charlie", "delta", "zulu"}));
}

TEST_F(SortedStringList, FindsByHalvesAndGivesTheInsertPosition) {
  struct Case {
    const char* Text;
    bool Found;
    int Index;
  };
  // On a miss the index is where the text would be inserted: "b" gives 1, and "echo" gives 4, one
  // past the last item. The start value of -1 shows that Find sets it in that case too.
  const Case cases[] = {{"alpha", true, 0}, {"CHARLIE", true, 2}, {"delta", true, 3},
                        {"", false, 0},     {"b", false, 1},      {"echo", false, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    int index = -1;
    EXPECT_EQ(FList.Find(c.Text, index), c.Found);
    EXPECT_EQ(index, c.Index);
    // IndexOf agrees with Find on a hit but gives -1 on a miss, not the insert position.
    EXPECT_EQ(FList.IndexOf(c.Text), c.Found ? c.Index : -1);
  }
}

TEST_F(SortedStringList, HandlesDuplicatesByTheDuplicatesSetting) {
  EXPECT_EQ(FList.Duplicates(), dupIgnore);
  // The duplicate is dropped and Add returns the index of the entry already there, which keeps its
  // spelling "Bravo".
  EXPECT_EQ(FList.Add("BRAVO"), 1);
  EXPECT_EQ(FList.Count(), 4);

  FList.SetDuplicates(dupError);
  ExpectListError([&] { FList.Add("charlie"); }, "String list does not allow duplicates");
  EXPECT_EQ(Items(FList), (Strings{"Alpha", "Bravo", "charlie", "delta"}));

  FList.SetDuplicates(dupAccept);
  // An accepted duplicate goes in front of the entry it equals, so "CHARLIE" lands at 2 and pushes
  // "charlie" to 3.
  EXPECT_EQ(FList.Add("CHARLIE"), 2);
  EXPECT_EQ(Items(FList), (Strings{"Alpha", "Bravo", "CHARLIE", "charlie", "delta"}));
}

TEST_F(SortedStringList, CaseSensitiveComparisonSortsAgainAndSeparatesCases) {
  FList.SetCaseSensitive(true);
  EXPECT_EQ(Items(FList), (Strings{"Alpha", "Bravo", "charlie", "delta"}));
  // With case counted, capitals sort before small letters, so "alpha" is no duplicate of "Alpha"
  // and comes after "Bravo".
  FList.Add("alpha");
  EXPECT_EQ(Items(FList), (Strings{"Alpha", "Bravo", "alpha", "charlie", "delta"}));
  EXPECT_EQ(FList.IndexOf("ALPHA"), -1);
  // Sorting again does not drop duplicates. "Alpha" and "alpha" are equal now, both stay, and they
  // keep the order they had.
  FList.SetCaseSensitive(false);
  EXPECT_EQ(Items(FList), (Strings{"Alpha", "alpha", "Bravo", "charlie", "delta"}));
}

TEST_F(SortedStringList, RefusesChangesThatWouldBreakTheOrder) {
  const Strings before = Items(FList);
  const std::string message = "Operation not allowed on sorted list";
  // The indexes are valid in all four calls, so the sorted state alone is the reason for the
  // refusal.
  ExpectListError([&] { FList.Insert(0, "zulu"); }, message);
  ExpectListError([&] { FList.Put(0, "zulu"); }, message);
  ExpectListError([&] { FList.Exchange(0, 3); }, message);
  ExpectListError([&] { FList.Move(0, 3); }, message);
  EXPECT_EQ(Items(FList), before);
}

TEST_F(SortedStringList, AddsDelimitedAndLineTextInOrder) {
  // Each item goes through the sorted insertion, so the later "ALPHA" is ignored as a duplicate of
  // "alpha". The fixture's four items are replaced.
  FList.SetCommaText("zulu,alpha,mike,ALPHA");
  EXPECT_EQ(Items(FList), (Strings{"alpha", "mike", "zulu"}));
  FList.SetText("b\na\nc\n");
  EXPECT_EQ(Items(FList), (Strings{"a", "b", "c"}));
}

TEST(StringList, SettingSortedSortsStablyAndKeepsObjects) {
  int one = 1, two = 2, three = 3;
  TStringList list;
  list.AddObject("b", &one);
  list.AddObject("A", &two);
  list.AddObject("a", &three);
  list.Add("B");
  // Equal items keep their order of arrival: "A" came before "a" and "b" before "B". The objects
  // are compared by address to show that each moved with its own item.
  list.SetSorted(true);
  EXPECT_EQ(Items(list), (Strings{"A", "a", "b", "B"}));
  EXPECT_EQ(list.Objects(0), &two);
  EXPECT_EQ(list.Objects(1), &three);
  EXPECT_EQ(list.Objects(2), &one);
  EXPECT_EQ(list.Objects(3), nullptr);
}

TEST(StringList, UnsortedListSearchesLinearlyAndAcceptsDuplicates) {
  TStringList list = ListOf({"b", "a", "B"});
  list.SetDuplicates(dupError);  // only a sorted list looks at it
  list.Add("a");
  EXPECT_EQ(list.IndexOf("A"), 1);
  int index = -1;
  EXPECT_TRUE(list.Find("B", index));
  // The linear search stops at the first match, which is "b" at 0 because case is ignored. On a
  // miss the index is the item count, here 4.
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list.Find("c", index));
  EXPECT_EQ(index, 4);
  list.SetCaseSensitive(true);
  // With case counted, the "b" at 0 no longer matches and the search goes on to 2.
  EXPECT_EQ(list.IndexOf("B"), 2);
}

TEST(StringList, CustomSortIsStableAndSurvivesABadComparison) {
  TStringList list = ListOf({"ccc", "a", "bb", "x", "yy"});
  // The callback gets two indexes into the list, and a negative result puts the first before the
  // second. Items of equal length give 0 and keep their order, so "a" stays ahead of "x".
  list.CustomSort([](const TStringList& l, int a, int b) {
    return static_cast<int>(l[a].size()) - static_cast<int>(l[b].size());
  });
  EXPECT_EQ(Items(list), (Strings{"a", "x", "bb", "yy", "ccc"}));

  TStringList many;
  for (int index = 0; index < 100; ++index) many.Add(std::to_string(index));
  // This comparison contradicts itself, as each item claims to come before any other. No order can
  // be expected, so both sides are sorted before comparing: what counts is that no item is lost or
  // doubled.
  many.CustomSort([](const TStringList&, int, int) { return -1; });
  std::vector<std::string> sorted = Items(many);
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> expected;
  for (int index = 0; index < 100; ++index) expected.push_back(std::to_string(index));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
}

TEST(StringList, ReadsAndWritesNameValueEntries) {
  // The name ends at the first separator, so "Url=a=b" has the value "a=b". "plain" has no
  // separator and cannot be found by name, while "=anonymous" has an empty name and is found by
  // asking for "".
  TStringList list = ListOf({"Host=example", "plain", "Port=2575", "Url=a=b", "=anonymous"});
  EXPECT_EQ(list.Names(0), "Host");
  EXPECT_EQ(list.Names(1), "");
  EXPECT_EQ(list.Names(4), "");
  EXPECT_EQ(list.Values("host"), "example");
  EXPECT_EQ(list.Values("Url"), "a=b");
  EXPECT_EQ(list.Values("plain"), "");
  EXPECT_EQ(list.Values(""), "anonymous");
  EXPECT_EQ(list.IndexOfName("PORT"), 2);
  EXPECT_EQ(list.IndexOfName("missing"), -1);
  EXPECT_EQ(list.ValueFromIndex(3), "a=b");
  EXPECT_EQ(list.ValueFromIndex(1), "");
  // An index of -1 gives an empty value, so the result of IndexOfName can be passed on unchecked.
  // Other indexes out of range raise an error.
  EXPECT_EQ(list.ValueFromIndex(-1), "");

  // An existing entry is replaced where it stands and takes the spelling of the name passed in. An
  // unknown name is appended, and an empty value deletes the entry or, if there is none, does
  // nothing.
  list.SetValue("PORT", "6661");
  list.SetValue("Timeout", "30");
  list.SetValue("Host", "");
  list.SetValue("absent", "");
  EXPECT_EQ(Items(list), (Strings{"plain", "PORT=6661", "Url=a=b", "=anonymous", "Timeout=30"}));

  // The order matters for the indexes: entry 2 is "Url" only until "plain" at 0 is deleted by the
  // empty value. Index -1 appends an entry with an empty name.
  list.SetValueFromIndex(2, "c");
  list.SetValueFromIndex(0, "");
  list.SetValueFromIndex(-1, "new");
  EXPECT_EQ(Items(list), (Strings{"PORT=6661", "Url=c", "=anonymous", "Timeout=30", "=new"}));
  list.AddPair("Mode", "test");
  EXPECT_EQ(list[5], "Mode=test");
}

TEST(StringList, NameValueSeparatorAndCaseSensitivityApplyToNames) {
  TStringList list;
  list.SetNameValueSeparator(':');
  list.AddPair("Content-Type", "text/plain").AddPair("X-Id", "7");
  EXPECT_EQ(list.Text(), "Content-Type:text/plain\r\nX-Id:7\r\n");
  EXPECT_EQ(list.Values("content-type"), "text/plain");
  // The case setting governs name lookup as well as whole items.
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.Values("content-type"), "");
  EXPECT_EQ(list.Values("X-Id"), "7");
}

TEST(StringList, SettingAValueOnASortedListMovesTheEntryAndKeepsItsObject) {
  int object = 0;
  TStringList list;
  list.SetSorted(true);
  list.AddObject("b=1", &object);
  list.Add("c=2");
  // Put is refused on a sorted list, but changing a value is allowed, because the entry is placed
  // anew by its changed text and takes its object along.
  list.SetValue("b", "9");
  list.SetValue("a", "0");
  EXPECT_EQ(Items(list), (Strings{"a=0", "b=9", "c=2"}));
  EXPECT_EQ(list.Objects(1), &object);

  // "B=9" would duplicate "b=9": the refused change leaves the old entry where it was.
  list.SetDuplicates(dupError);
  // Writing the value that is already there must not be refused as a duplicate of the entry
  // itself.
  list.SetValueFromIndex(1, "9");
  list.Add("B=10");
  ExpectListError([&] { list.SetValue("B", "9"); }, "String list does not allow duplicates");
  EXPECT_EQ(Items(list), (Strings{"a=0", "B=10", "b=9", "c=2"}));
}

TEST(StringList, RaisesIndexErrorsWithTheIndex) {
  TStringList list = ListOf({"a", "b"});
  struct Case {
    const char* Name;
    std::function<void()> Action;
    std::string Message;
  };
  // Insert accepts the item count as index, so 2 would append and 3 is the first error; Move
  // accepts existing positions only. Exchange names whichever index is wrong, here 7, and a
  // capacity below the item count is refused.
  const Case cases[] = {
      {"Get -1", [&] { list.Get(-1); }, "List index out of bounds (-1)"},
      {"operator[] past end", [&] { list[2]; }, "List index out of bounds (2)"},
      {"Put", [&] { list.Put(5, "x"); }, "List index out of bounds (5)"},
      {"Delete", [&] { list.Delete(2); }, "List index out of bounds (2)"},
      {"Insert past end", [&] { list.Insert(3, "x"); }, "List index out of bounds (3)"},
      {"Objects", [&] { list.Objects(-2); }, "List index out of bounds (-2)"},
      {"SetObject", [&] { list.SetObject(9, nullptr); }, "List index out of bounds (9)"},
      {"Exchange", [&] { list.Exchange(0, 7); }, "List index out of bounds (7)"},
      {"Move to end", [&] { list.Move(0, 2); }, "List index out of bounds (2)"},
      {"Names", [&] { list.Names(4); }, "List index out of bounds (4)"},
      {"ValueFromIndex", [&] { list.ValueFromIndex(2); }, "List index out of bounds (2)"},
      {"Capacity", [&] { list.SetCapacity(1); }, "List capacity out of bounds (1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectListError(c.Action, c.Message);
  }
  // None of the refused calls may have changed the list.
  EXPECT_EQ(Items(list), (Strings{"a", "b"}));
  list.Insert(2, "c");
  EXPECT_EQ(Items(list), (Strings{"a", "b", "c"}));
}

TEST(StringList, EditsAnUnsortedListInPlace) {
  int object = 0;
  TStringList list = ListOf({"a", "b", "c", "d"});
  list.SetObject(1, &object);
  // The target index counts after the item has been taken out, so "b" ends up exactly at 3.
  list.Move(1, 3);
  EXPECT_EQ(Items(list), (Strings{"a", "c", "d", "b"}));
  EXPECT_EQ(list.IndexOfObject(&object), 3);
  list.Exchange(0, 3);
  EXPECT_EQ(Items(list), (Strings{"b", "c", "d", "a"}));
  EXPECT_EQ(list.Objects(0), &object);
  list.Put(0, "B");
  // Put changes the text only; the object stays with the entry.
  EXPECT_EQ(list.Objects(0), &object);
  list.InsertObject(0, "first", nullptr);
  // The insertion at 0 moved "a" from 3 to 4, so this deletes "a".
  list.Delete(4);
  EXPECT_EQ(Items(list), (Strings{"first", "B", "c", "d"}));
  EXPECT_EQ(list.IndexOfObject(&list), -1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, AssignCopiesItemsAndTextSettingsButNotTheOrdering) {
  int object = 0;
  TStringList source = ListOf({"b", "a", "B"});
  source.SetObject(0, &object);
  source.SetDelimiter(';');
  source.SetQuoteChar('\'');
  source.SetNameValueSeparator(':');
  source.SetLineBreak("\n");
  source.SetStrictDelimiter(true);

  TStringList target;
  target.SetSorted(true);
  target.Add("old");
  target.Assign(source);
  // The source's "b", "a", "B" are added one by one: "a" goes before "b", and "B" is dropped as
  // equal to "b". The object follows "b" to index 1.
  EXPECT_EQ(Items(target), (Strings{"a", "b"}));  // the target's own sorting, duplicates ignored
  EXPECT_EQ(target.Objects(1), &object);
  EXPECT_EQ(target.Delimiter(), ';');
  EXPECT_EQ(target.QuoteChar(), '\'');
  EXPECT_EQ(target.NameValueSeparator(), ':');
  EXPECT_EQ(target.LineBreak(), "\n");
  EXPECT_TRUE(target.StrictDelimiter());
  EXPECT_TRUE(target.Sorted());

  TStringList plain;
  plain.Assign(source);
  EXPECT_TRUE(plain.Equals(source));
  // Assigning a list to itself must not clear the items before they are copied.
  plain.Assign(plain);
  EXPECT_TRUE(plain.Equals(source));
  // A difference in case alone makes the lists unequal, although searches in them ignore case.
  plain.Put(2, "b");
  EXPECT_FALSE(plain.Equals(source));
}

TEST(StringList, AddStringsAppendsEvenFromItself) {
  TStringList list = ListOf({"a", "b"});
  // Only the items present at the start may be added; following the growing list would never reach
  // an end.
  list.AddStrings(list);
  EXPECT_EQ(Items(list), (Strings{"a", "b", "a", "b"}));
}

}  // namespace
}  // namespace halyard
