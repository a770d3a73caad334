// Settings files kept in SQLite: names, typed values, lists, imports and locking between
// connections.
#include "store/DISQLite3IniFile.h"

#include <gtest/gtest.h>

#include "core/StringList.h"
#include "store/StoreFixture.h"

namespace halyard {
namespace {

class SQLiteIniFileTest : public ScratchFolderTest {
 protected:
  std::string DbFile() const { return Path("settings.db3"); }
};

// A source ini file that fails once it reaches a given section.
class TFailingIniFile : public TMemIniFile {
 public:
  explicit TFailingIniFile(std::string failAt) : FFailAt(std::move(failAt)) {}
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override {
    // The failure comes on reading a value, not on listing the sections, so an import has already
    // begun when it strikes. The section name is compared exactly, with its case.
    if (section == FFailAt) throw EReadError("source unreadable");
    return TMemIniFile::ReadString(section, ident, defaultValue);
  }

 private:
  std::string FFailAt;
};

TEST_F(SQLiteIniFileTest, NamesIgnoreAsciiCaseAndKeepTheirFirstSpelling) {
  TDISQLite3IniFile ini(DbFile());
  ini.WriteString("Server", "Port", "8080");
  ini.WriteString("SERVER", "PORT", "9090");
  EXPECT_EQ(ini.ReadString("server", "port", ""), "9090");
  TStringList sections, keys;
  ini.ReadSections(sections);
  ini.ReadSectionValues("SeRvEr", keys);
  // The second write found the same entry despite its capitals and replaced the value alone; the
  // names stay as the first write spelled them.
  EXPECT_EQ(sections.CommaText(), "Server");
  EXPECT_EQ(keys.CommaText(), "Port=9090");

  // Only the ASCII letters fold: these are two sections.
  ini.WriteString("\xC3\x84rzte", "K", "upper");
  // The two names differ in one byte, 84 against A4, the capital and the small A umlaut. Were they
  // folded together, this write would replace "upper".
  ini.WriteString("\xC3\xA4rzte", "K", "lower");
  EXPECT_EQ(ini.ReadString("\xC3\x84rzte", "K", ""), "upper");
  EXPECT_EQ(ini.ReadString("\xC3\xA4rzte", "K", ""), "lower");
}

TEST_F(SQLiteIniFileTest, SectionLivesExactlyWhileItHoldsAKey) {
  TDISQLite3IniFile ini(DbFile());
  ini.WriteString("S", "A", "1");
  ini.WriteString("S", "B", "2");
  // B still holds the section, so it must outlast this deletion; deleting B as well takes the
  // section with it.
  ini.DeleteKey("s", "a");
  EXPECT_TRUE(ini.SectionExists("S"));
  ini.DeleteKey("S", "B");
  EXPECT_FALSE(ini.SectionExists("S"));
  TStringList sections;
  ini.ReadSections(sections);
  EXPECT_EQ(sections.Count(), 0);

  ini.WriteString("T", "A", "1");
  ini.EraseSection("t");
  EXPECT_FALSE(ini.ValueExists("T", "A"));
}

TEST_F(SQLiteIniFileTest, TypedReadsFollowSQLiteIntegerConversion) {
  TDISQLite3IniFile ini(DbFile());
  struct Case {
    const char* stored;
    int asInteger;
    bool asBool;
  } cases[] = {
      {"12abc", 12, true}, {"abc", 0, false}, {"0x1F", 0, false}, {" 7", 7, true},
      {"-3", -3, true},    {"0", 0, false},   {"", 0, false},     {"true", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ini.WriteString("S", "K", c.stored);
    // The integer is read from the front of the text: "12abc" gives 12, "0x1F" stops at the x and
    // gives 0, and "abc" gives 0 rather than the default. The default -9 is no expected result in
    // the table, so a wrong fallback would show.
    EXPECT_EQ(ini.ReadInteger("S", "K", -9), c.asInteger);
    // True means that the integer reading is not 0, which makes the text "true" false. The default
    // is true, so the false rows also prove that it was not used.
    EXPECT_EQ(ini.ReadBool("S", "K", true), c.asBool);
  }
  EXPECT_EQ(ini.ReadInteger("S", "Absent", -9), -9);
  EXPECT_TRUE(ini.ReadBool("S", "Absent", true));

  ini.WriteInteger("S", "I", 5);
  EXPECT_EQ(ini.ReadString("S", "I", ""), "5");
  ini.WriteString("S", "Empty", "");
  // An empty value is a stored value; the default is for keys that are absent.
  EXPECT_EQ(ini.ReadString("S", "Empty", "default"), "");
  EXPECT_EQ(ini.ReadString("S", "Absent", "default"), "default");
  ini.WriteFloat("S", "F", 2.5);
  EXPECT_EQ(ini.ReadFloat("S", "F", 0), 2.5);
  // K still holds the last text of the loop above. Unlike ReadInteger, which gives 0 here,
  // ReadFloat falls back on its default.
  EXPECT_EQ(ini.ReadFloat("S", "K", 1.5), 1.5);  // "true" is no number
}

TEST_F(SQLiteIniFileTest, WriteStringListShrinksTheStoredList) {
  TDISQLite3IniFile ini(DbFile());
  TStringList five;
  five.SetCommaText("a,b,c,d,e");
  ini.DB().WriteStringList("L", five, "Item");
  TStringList two;
  two.SetCommaText("x,y");
  // Writing two items over five must also remove Item2, Item3 and Item4, or they would stay behind
  // as keys that ItemCount no longer covers.
  ini.DB().WriteStringList("L", two, "Item");
  TStringList keys;
  ini.ReadSection("L", keys);
  keys.Sort();
  EXPECT_EQ(keys.CommaText(), "Item0,Item1,ItemCount");
  EXPECT_EQ(ini.ReadInteger("L", "ItemCount", -1), 2);
  TStringList read;
  read.Add("kept");
  // With false the list is added to, not cleared first. The result is the number of items read, 2,
  // although `read` then holds 3.
  EXPECT_EQ(ini.DB().ReadStringList("L", read, false, "Item"), 2);
  EXPECT_EQ(read.CommaText(), "kept,x,y");
}

TEST_F(SQLiteIniFileTest, ImportIsAllOrNothing) {
  TDISQLite3IniFile ini(DbFile());
  ini.WriteString("A", "Old", "kept");

  TFailingIniFile failing("B");
  // Section A can be read and B cannot, so a copy made key by key without a transaction could
  // leave A's "New" behind.
  failing.WriteString("A", "New", "1");
  failing.WriteString("B", "X", "2");
  EXPECT_THROW(ini.Import(failing), EReadError);
  EXPECT_FALSE(ini.ValueExists("A", "New"));
  EXPECT_EQ(ini.ReadString("A", "Old", ""), "kept");
  // A count left above 0 would mean the update is still open, and later writes would wait in it
  // uncommitted.
  EXPECT_EQ(ini.DB().UpdateCount(), 0u);

  TMemIniFile source;
  source.WriteString("A", "Old", "replaced");
  source.WriteString("B", "X", "2");
  ini.Import(source);
  EXPECT_EQ(ini.ReadString("A", "Old", ""), "replaced");
  EXPECT_EQ(ini.ReadString("B", "X", ""), "2");
}

TEST_F(SQLiteIniFileTest, SecondWriterMeetsTheLockAtBeginUpdate) {
  TDISQLite3IniFileDb first(DbFile());
  TDISQLite3IniFileDb second(DbFile());
  // SQLite keeps trying for a locked database until this time is up, so 50 ms keeps the expected
  // failure quick.
  second.Database().SetBusyTimeout(50);
  first.BeginUpdate();
  first.BeginUpdate();  // nested: still one transaction
  first.WriteString("S", "K", "first");
  try {
    second.BeginUpdate();
    FAIL() << "the second writer got the lock";
  } catch (const EDISQLite3IniFileDb& e) {
    EXPECT_EQ(e.ErrorCode(), 5);
    EXPECT_EQ(std::string(e.what()), "DISQLite3IniFileDb Error 5: database is locked");
  }
  // The failed BeginUpdate is not counted, so `second` owes no EndUpdate.
  EXPECT_EQ(second.UpdateCount(), 0u);
  // This ends the nested update and lowers the count from 2 to 1; the commit comes with the outer
  // EndUpdate.
  first.EndUpdate();
  EXPECT_EQ(second.ReadString("S", "K", "none"), "none");  // not committed yet
  first.EndUpdate();
  EXPECT_EQ(second.ReadString("S", "K", "none"), "first");
}

TEST_F(SQLiteIniFileTest, NotADatabaseFailsToOpen) {
  // Text without SQLite's header, a full 4096 bytes of it. This class throws from its constructor,
  // where the pooled settings file sets such a file aside and goes on.
  WriteTextFile(DbFile(), std::string(4096, 'x'));
  EXPECT_THROW(TDISQLite3IniFile ini(DbFile()), EDISQLite3IniFileDb);
}

TEST_F(SQLiteIniFileTest, MemIniFileReadsItsCopyAndWritesThrough) {
  EXPECT_THROW(TDISQLite3MemIniFile empty(""), EAssertionFailed);
  TDISQLite3MemIniFile mem(DbFile());
  TDISQLite3IniFile other(DbFile());
  // One write reaches both the copy in memory and the database, so another connection sees it at
  // once.
  mem.WriteString("S", "K", "12abc");
  EXPECT_EQ(other.ReadString("S", "K", ""), "12abc");
  // The copy keeps the ini-file reading of integers.
  EXPECT_EQ(mem.ReadInteger("S", "K", -1), -1);
  // The copy is filled when the object is made. What another connection writes afterwards stays
  // unseen by `mem`, while an object made later has it.
  other.WriteString("S", "Other", "1");
  EXPECT_FALSE(mem.ValueExists("S", "Other"));
  TDISQLite3MemIniFile fresh(DbFile());
  EXPECT_TRUE(fresh.ValueExists("S", "Other"));
  mem.DeleteKey("S", "K");
  EXPECT_FALSE(mem.ValueExists("S", "K"));
}

}  // namespace
}  // namespace halyard
