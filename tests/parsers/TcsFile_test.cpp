/*
 * Feeds delimited text to a table of rows and checks parsing, navigation, editing and saving.
 * Fields are read and changed through a current row, whose index is -1 until one is chosen. With a
 * header row, the first record supplies the field names and is left out of the row count, though
 * it is saved with the rest. Line breaks inside quotes belong to their field, so a record may span
 * several lines. Saving ends records with CR LF even when the input used LF alone.
 */
#include "parsers/TcsFile.h"

#include <gtest/gtest.h>

#include "core/Streams.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Each call needs a fresh list because ParseCSVLine appends to the one it is given. The copy into
// a vector lets a test compare all fields at once.
std::vector<std::string> Parse(std::string_view line, char quote = '\'') {
  TStringList fields;
  TcsFile::ParseCSVLine(line, fields, ',', quote);
  return {fields.begin(), fields.end()};
}

TStringList Fields(std::initializer_list<const char*> values) {
  TStringList fields;
  for (const char* value : values) fields.Add(value);
  return fields;
}

TEST(TcsFile, ParseCSVLine) {
  struct Case {
    std::string Line;
    std::vector<std::string> Fields;
  };
  // A delimiter opens another field even when nothing follows, so "a," has two fields, while an
  // empty record has none. In "'a''" the last two quotes are an escaped one, so the field is never
  // closed and its text is a'.
  const Case cases[] = {
      {"a,'b,c',d", {"a", "b,c", "d"}},
      {"'x ''y'' z'", {"x 'y' z"}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {"", {}},
      // Malformed fields keep their text: an unclosed field runs to the end of the record, and
      // what follows a closing quote joins the field; the fields after them stay.
      {"'abc", {"abc"}},
      {"a,'b", {"a", "b"}},
      {"'a''", {"a'"}},
      {"'abc'x,d", {"abcx", "d"}},
      {"'a' ,b", {"a ", "b"}},
      {"'a'x'y',z", {"ax'y'", "z"}},
      {"'a'x,", {"ax", ""}},
      {"'a'x", {"ax"}},
      {"a'b,c", {"a'b", "c"}},  // a quote inside a plain field is text
      {" a , b ", {" a ", " b "}},
      {"'',x", {"", "x"}},
      {"'a'", {"a"}},
      {"'a\r\nb',c", {"a\r\nb", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(Parse(c.Line), c.Fields);
  }
  // The list is appended to, not cleared.
  TStringList fields = Fields({"kept"});
  TcsFile::ParseCSVLine("n", fields, ',', '\'');
  EXPECT_EQ(fields.CommaText(), "kept,n");
}

// Files with malformed quoted fields: a quote never closed keeps the rest of the file in its
// field, text after a closing quote stays in its field and the records after it stay.
TEST(TcsFile, MalformedQuotedFieldsKeepTheirTextInTheFile) {
  TcsFile open(false, ',', '\'');
  open.LoadasString("1,'open\r\n2,two\r\n3,three\r\n");
  // The open quote takes in the line breaks that follow, so three lines make one record.
  ASSERT_EQ(open.Count(), 1);
  open.SetItemIndex(0);
  EXPECT_EQ(open.GetFieldValue(0), "1");
  EXPECT_EQ(open.GetFieldValue(1), "open\r\n2,two\r\n3,three\r\n");

  TcsFile trailing(false, ',', '\'');
  trailing.LoadasString("1,'a'x,y\r\n2,'b' \r\n3,c\r\n");
  // The loop below selects three rows, so a wrong count has to stop the test here.
  ASSERT_EQ(trailing.Count(), 3);
  const std::vector<std::vector<std::string>> expected = {{"1", "ax", "y"}, {"2", "b "}, {"3", "c"}};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    trailing.SetItemIndex(row);
    for (std::size_t field = 0; field < expected[row].size(); ++field)
      EXPECT_EQ(trailing.GetFieldValue(static_cast<int>(field)), expected[row][field]);
  }
}

TEST(TcsFile, WriteCSVLine) {
  struct Case {
    TStringList Fields;
    bool BlankRows;
    std::string Line;
  };
  // A field is quoted if it holds the delimiter, a quote, CR or LF, and quotes inside it are
  // doubled. BlankRows turns three empty fields into "" instead of ",,", but a row with some text
  // keeps its delimiters: "x,".
  const Case cases[] = {
      {Fields({"a'b", "c"}), false, "'a''b',c"},
      {Fields({"", "", ""}), false, ",,"},
      {Fields({"", "", ""}), true, ""},
      {Fields({"x", ""}), true, "x,"},
      {Fields({"a,b"}), false, "'a,b'"},
      {Fields({"two\r\nlines", "cr\r", "lf\n"}), false, "'two\r\nlines','cr\r','lf\n'"},
      {Fields({}), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(TcsFile::WriteCSVLine(c.Fields, ',', '\'', c.BlankRows), c.Line);
  }
}

TEST(TcsFile, HeaderNavigationAndFieldsByName) {
  TcsFile csv = TcsFile::CreateWithHeaderRow();
  csv.LoadasString("Code,Name\r\n1,One\r\n2,\"Two, too\"\r\n");
  EXPECT_EQ(csv.Count(), 2);
  EXPECT_EQ(csv.ItemIndex(), -1);
  EXPECT_EQ(csv.FieldCountCurrent(), 0);
  EXPECT_TRUE(csv.Bof());
  EXPECT_EQ(csv.GetHeaderRow(), "Code,Name");

  csv.SetItemIndex(1);
  EXPECT_EQ(csv.GetFieldbyName("name"), "Two, too");  // names ignore case by default
  EXPECT_EQ(csv.GetFieldValue(0), "2");
  // An index past the last field reads as empty, whereas an unknown name raises.
  EXPECT_EQ(csv.GetFieldValue(5), "");
  EXPECT_EQ(csv.GetCurrentRow(), "2,\"Two, too\"");
  ExpectRaises<EListError>([&] { csv.GetFieldbyName("Missing"); }, "Unknown Field");

  csv.SetCaseSensitiveFieldNames(true);
  ExpectRaises<EListError>([&] { csv.GetFieldbyName("name"); }, "Unknown Field");

  csv.SetItemIndex(-1);
  EXPECT_EQ(csv.FieldCountCurrent(), 0);

  // Visiting every row the way importers do.
  std::vector<std::string> codes;
  // Eof becomes true only when the index exceeds Count. With two rows it is still false at index
  // 2, so the comparison with Count is what ends the loop before a missing row is read.
  for (csv.First(); !csv.Eof() && csv.ItemIndex() < csv.Count(); csv.Next())
    codes.push_back(csv.GetFieldValue(0));
  EXPECT_EQ(codes, (std::vector<std::string>{"1", "2"}));
}

TEST(TcsFile, NavigationKeepsItsQuirks) {
  TcsFile withHeader(true, ',', '"');
  withHeader.LoadasString("h\r\na\r\nb\r\n");
  withHeader.Last();
  EXPECT_EQ(withHeader.ItemIndex(), 3);  // the number of stored lines, two past the last row
  EXPECT_TRUE(withHeader.Eof());
  EXPECT_EQ(withHeader.FieldCountCurrent(), 0);

  TcsFile plain(false, ',', '"');
  plain.LoadasString("a\nb\n");
  plain.Last();
  EXPECT_EQ(plain.ItemIndex(), 2);
  EXPECT_FALSE(plain.Eof());  // Eof is ItemIndex > Count
  plain.First();
  EXPECT_TRUE(plain.Next());   // 0 -> 1
  EXPECT_FALSE(plain.Next());  // 1 -> 2: the former index was the last row
  EXPECT_EQ(plain.ItemIndex(), 2);
  EXPECT_TRUE(plain.Prior());
  plain.SetItemIndex(0);
  // Prior returns false at row 0 but still moves, leaving no current row.
  EXPECT_FALSE(plain.Prior());
  EXPECT_EQ(plain.ItemIndex(), -1);
}

TEST(TcsFile, ChangingRows) {
  TcsFile csv(true, ',', '"');
  csv.LoadasString("A,B\r\n1,2\r\n");
  csv.SetItemIndex(0);
  // The line break is dropped when the field is set; the comma stays and causes the quoting.
  csv.SetFieldbyName("B", "x,\r\ny");
  EXPECT_EQ(csv.GetCurrentRow(), "1,\"x,y\"");
  // Setting field 3 of a two-field row fills the gap with an empty field 2.
  csv.SetFieldValue(3, "d");
  EXPECT_EQ(csv.GetCurrentRow(), "1,\"x,y\",,d");

  // The new row gets two fields like the header, not four like the row just edited. It also
  // becomes the current row, as does one made by InsertRow, so the next SetFieldValue goes to it.
  csv.AddRow();
  EXPECT_EQ(csv.ItemIndex(), 1);
  EXPECT_EQ(csv.FieldCountCurrent(), 2);
  csv.SetFieldValue(0, "added");
  csv.InsertRow(0);
  csv.SetFieldValue(1, "first");
  EXPECT_EQ(csv.SaveAsString(), "A,B\r\n,first\r\n1,\"x,y\",,d\r\nadded,\r\n");

  // The insertion moved the edited row from index 0 to 1. Deleting it selects no neighbour, so a
  // caller must choose a row again.
  csv.SetItemIndex(1);
  csv.DeleteCurrentRow();
  EXPECT_EQ(csv.ItemIndex(), -1);
  EXPECT_EQ(csv.SaveAsString(), "A,B\r\n,first\r\nadded,\r\n");
  EXPECT_EQ(csv.GetMaxFieldLength(0), 5);
  EXPECT_EQ(csv.GetMaxFieldLength(1), 5);
  EXPECT_EQ(csv.ItemIndex(), -1);

  // Without a current row there is nothing to change.
  EXPECT_THROW(csv.SetFieldValue(0, "x"), EListError);

  // Clear drops the header as well, so nothing is left to save.
  csv.Clear();
  EXPECT_EQ(csv.Count(), 0);
  EXPECT_EQ(csv.SaveAsString(), "");
}

TEST(TcsFile, MaxFieldLengthCountsCharactersAndKeepsTheCurrentRow) {
  TcsFile csv(true, ',', '"');
  csv.LoadasString("Name,Code\r\ncafé,1\r\nab,12345\r\n");
  csv.SetItemIndex(1);
  // "café" takes five bytes in UTF-8 but has four characters.
  EXPECT_EQ(csv.GetMaxFieldLength(0), 4);
  EXPECT_EQ(csv.GetMaxFieldLength(1), 5);
  EXPECT_EQ(csv.ItemIndex(), 1);
  EXPECT_EQ(csv.GetFieldValue(0), "ab");
}

TEST(TcsFile, AQuotedLineBreakStaysInItsFieldAndRoundTrips) {
  const std::string text =
      "id,note\r\n1,\"line one\r\nline two\"\r\n2,\"a \"\"b\"\"\nc\"\r\n3,plain\r\n";
  TcsFile csv(true, ',', '"');
  csv.LoadasString(text);
  ASSERT_EQ(csv.Count(), 3);
  csv.SetItemIndex(0);
  EXPECT_EQ(csv.GetFieldbyName("note"), "line one\r\nline two");
  csv.SetItemIndex(1);
  EXPECT_EQ(csv.GetFieldbyName("note"), "a \"b\"\nc");
  csv.SetItemIndex(2);
  EXPECT_EQ(csv.GetFieldbyName("note"), "plain");
  // The bare LF inside the second note is not turned into CR LF, which keeps the saved text
  // identical to the input.
  EXPECT_EQ(csv.SaveAsString(), text);

  // A field written with a line break is quoted, so it reads back whole.
  TStringList fields = Fields({"x", "two\nlines"});
  TcsFile again(false, ',', '"');
  again.LoadasString(TcsFile::WriteCSVLine(fields, ',', '"', false) + "\r\nnext\r\n");
  EXPECT_EQ(again.Count(), 2);
  again.First();
  EXPECT_EQ(again.GetFieldValue(1), "two\nlines");
}

TEST(TcsFile, DecodesByMarkThenUTF8ThenWindows1252AndSavesUTF8WithoutMark) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Field;
  };
  // A lone E9 byte is not valid UTF-8, so the second case falls back to Windows-1252, where 80 is
  // the euro sign. The UTF-16 case passes its length of 10 because the string would otherwise stop
  // at the first zero byte.
  const Case cases[] = {
      {"utf-8", "h\r\ncaf\xC3\xA9\r\n", "café"},
      {"windows-1252", "h\r\ncaf\xE9 \x80\r\n", "café €"},
      {"utf-8 mark", "\xEF\xBB\xBFh\r\ncaf\xC3\xA9\r\n", "café"},
      {"utf-16 mark", std::string("\xFF\xFEh\0\r\0\n\0\xE9\0", 10), "é"},
  };
  ScopedFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TcsFile csv(true, ',', '"');
    csv.LoadFromFile(folder.Write("in.csv", c.Bytes));
    // A byte order mark left in the text would become part of the first field name.
    EXPECT_EQ(csv.FieldList()[0], "h");
    csv.First();
    EXPECT_EQ(csv.GetFieldValue(0), c.Field);

    TStringStream saved;
    csv.SaveToStream(saved);
    EXPECT_EQ(saved.DataString(), "h\r\n" + c.Field + "\r\n");
  }

  TcsFile csv(false, ',', '"');
  csv.LoadasString("é,x");
  // Latin-1 holds é in one byte; ASCII has no such character, so "?" takes its place.
  TStringStream latin1;
  csv.SaveToStream(latin1, teLatin1);
  EXPECT_EQ(latin1.DataString(), "\xE9,x\r\n");
  TStringStream ascii;
  csv.SaveToStream(ascii, teASCII);
  EXPECT_EQ(ascii.DataString(), "?,x\r\n");
}

TEST(TcsFile, SavesAndLoadsFilesAndAFailedLoadChangesNothing) {
  ScopedFolder folder;
  TcsFile csv(true, ';', '"');
  csv.LoadasString("A;B\n1;2\n");
  const std::string fileName = folder.File("out.csv");
  csv.SaveToFile(fileName);
  EXPECT_EQ(ReadFileToString(fileName), "A;B\r\n1;2\r\n");

  TcsFile loaded(true, ';', '"');
  loaded.LoadFromFile(fileName);
  EXPECT_EQ(loaded.Count(), 1);
  // The missing file has to be noticed before the rows already loaded are given up.
  EXPECT_THROW(loaded.LoadFromFile(folder.File("missing.csv")), EFOpenError);
  EXPECT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.SaveAsString(), "A;B\r\n1;2\r\n");

  TStringStream stream("skip\nA;B\n3;4\n");
  // Loading starts at the stream's current position: skipping the five bytes of "skip\n" makes
  // "A;B" the header.
  stream.Seek(5, soBeginning);
  loaded.LoadFromStream(stream);
  loaded.First();
  EXPECT_EQ(loaded.GetFieldbyName("B"), "4");
}

}  // namespace
}  // namespace halyard
