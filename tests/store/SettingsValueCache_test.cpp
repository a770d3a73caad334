// The value cache of pooled settings files: every read sees the last commit, whoever made it
// (another file object, another process, a tool outside the program), and cached reads convert
// values as SQLite does.
#include "store/SettingsValueCache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/StoreFixture.h"

namespace halyard {
namespace {

// Reads through one file object and changes the same database by another route: a second object, a
// forked process or a plain SQLite connection. The reader must return the new value on its very
// next read, even though it has just served the old one from its cache. Other tests switch the
// cache off and on to compare conversions, or query the cache class directly for its stamp, the
// number that differs after a commit. FReader and FWriter stay open for the whole test, so no
// reopening hides a stale entry.
class SettingsValueCacheTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    FFile = Path("Halyard.db3");
    FReader = std::make_unique<TDISQLite3ThreadsafeIniFile>(FFile);
    FWriter = std::make_unique<TDISQLite3ThreadsafeIniFile>(FFile);
    FWriter->WriteString("GENERAL", "NAME", "first");
  }
  void TearDown() override {
    // Both files are closed before the base class deletes the folder that holds their database.
    FReader.reset();
    FWriter.reset();
    // The switch is global, not per object, so it is turned on again for later tests even when a
    // test ended with it off.
    SetSettingsValueCacheEnabled(true);
    ScratchFolderTest::TearDown();
  }
  // Reads twice, so that the second read is the cached one.
  std::string ReadName() {
    // The two reads use different casing, so the second also shows that an entry is found
    // whichever way its name is written.
    FReader->ReadString("general", "name", "(absent)");
    return FReader->ReadString("GENERAL", "NAME", "(absent)");
  }

  std::string FFile;
  std::unique_ptr<TDISQLite3ThreadsafeIniFile> FReader;
  std::unique_ptr<TDISQLite3ThreadsafeIniFile> FWriter;
};

TEST_F(SettingsValueCacheTest, AWriteThroughAnotherObjectIsSeenByTheNextRead) {
  EXPECT_EQ(ReadName(), "first");
  FWriter->WriteString("GENERAL", "NAME", "second");
  EXPECT_EQ(ReadName(), "second");
  FWriter->DeleteKey("GENERAL", "NAME");
  EXPECT_EQ(ReadName(), "(absent)");
  FWriter->WriteString("GENERAL", "NAME", "back");
  EXPECT_EQ(ReadName(), "back");
  FWriter->EraseSection("GENERAL");
  EXPECT_EQ(ReadName(), "(absent)");
}

TEST_F(SettingsValueCacheTest, AWriteByAnotherProcessIsSeenByTheNextRead) {
  EXPECT_EQ(ReadName(), "first");
  const pid_t child = ::fork();
  if (child == 0) {
    // The child opens a file object of its own, since an SQLite connection must not be used across
    // a fork.
    TDISQLite3ThreadsafeIniFile other(FFile);
    other.WriteString("GENERAL", "NAME", "from child");
    // _exit skips the destructors and exit handlers copied from the parent, which would otherwise
    // act on the parent's connections and test state.
    _exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadName(), "from child");
}

TEST_F(SettingsValueCacheTest, AChangeByAToolOutsideTheProgramIsSeen) {
  EXPECT_EQ(ReadName(), "first");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(FFile.c_str(), &db), SQLITE_OK);
  // Without a WHERE clause this changes every row, which is enough here because SetUp stored a
  // single value.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE Keys SET KeyValue = 'by tool'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(ReadName(), "by tool");
}

TEST_F(SettingsValueCacheTest, CachedReadsConvertAsUncachedReads) {
  struct Case {
    const char* stored;
    int expected;
  } cases[] = {{"12abc", 12}, {"-7", -7}, {"abc", 0}, {"-2147483648", INT32_MIN},
               {"2147483647", INT32_MAX}, {"", 0}};
  // As in an SQLite cast, the leading number counts and text without one gives 0: "12abc" reads as
  // 12 and "abc" as 0. The default 99 must not appear, because the key exists.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    FWriter->WriteString("S", "K", c.stored);
    // The first pass bypasses the cache, the second may fill it and the third can be answered from
    // it; all must agree.
    for (bool cached : {false, true, true}) {
      SetSettingsValueCacheEnabled(cached);
      EXPECT_EQ(FReader->ReadInteger("S", "K", 99), c.expected);
      EXPECT_EQ(FReader->ReadString("S", "K", "?"), c.stored);
    }
  }
  for (bool cached : {false, true, true}) {
    SetSettingsValueCacheEnabled(cached);
    EXPECT_EQ(FReader->ReadInteger("S", "Absent", 99), 99);
    // The extreme integers serve as defaults to show that no int value is reserved to mean
    // "absent".
    EXPECT_EQ(FReader->ReadInteger("S", "Absent", INT32_MIN), INT32_MIN);
    EXPECT_EQ(FReader->ReadInteger("S", "Absent", INT32_MAX), INT32_MAX);
  }
}

TEST_F(SettingsValueCacheTest, TheStampChangesWithEveryCommit) {
  TSettingsValueCache cache(FFile);
  const std::optional<std::uint32_t> before = cache.Stamp();
  ASSERT_TRUE(before);
  FWriter->WriteString("GENERAL", "NAME", "changed");
  EXPECT_NE(cache.Stamp(), before);
  // A file that does not exist has no stamp, which differs from a stamp of zero.
  EXPECT_FALSE(TSettingsValueCache(Path("missing.db3")).Stamp());
}

TEST_F(SettingsValueCacheTest, TheStampIsMappedOnceTheFileHasItsHeader) {
  // A cache made before its file exists reads the stamp with system calls until the header is
  // there, then from the mapping; reads before and after follow every commit of another
  // connection.
  const std::string file = Path("Later.db3");
  TDISQLite3ThreadsafeIniFile reader(file);
  TSettingsValueCache cache(file);
  EXPECT_FALSE(cache.Stamp());
  EXPECT_FALSE(cache.StampIsMapped());
  EXPECT_EQ(reader.ReadString("S", "K", "(absent)"), "(absent)");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The first commit writes the database header, where the stamp is found; the next Stamp call can
  // then set up the mapping.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE T(x)", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::optional<std::uint32_t> first = cache.Stamp();
  ASSERT_TRUE(first);
  EXPECT_TRUE(cache.StampIsMapped());
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO T VALUES(1)", nullptr, nullptr, nullptr), SQLITE_OK);
  // The stamp is now read through the mapping and must still follow a commit made by another
  // connection.
  EXPECT_NE(cache.Stamp(), first);
  sqlite3_close(db);

  TDISQLite3ThreadsafeIniFile writer(file);
  for (int i = 0; i < 5; ++i) {
    const std::string value = std::to_string(i);
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Round 0 has to insert the row through the writer, since the plain UPDATE of the later rounds
    // changes existing rows only.
    if (i == 0) {
      writer.WriteString("S", "K", value);
    } else {
      const std::string update = "UPDATE Keys SET KeyValue = '" + value + "'";
      ASSERT_EQ(sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(db);
    SCOPED_TRACE(value);
    EXPECT_EQ(reader.ReadString("s", "k", "(absent)"), value);
    EXPECT_EQ(reader.ReadString("S", "K", "(absent)"), value);
    EXPECT_EQ(reader.ReadInteger("S", "K", -1), i);
  }
}

TEST_F(SettingsValueCacheTest, NamesThatJoinAlikeAreKeptApart) {
  // Cached entries are found by section and key with case ignored; the split between them
  // matters.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {{"AB", "C", "1"}, {"A", "BC", "2"}, {"ABC", "D", "3"},
                                     {"AB", "CD", "4"}, {"ab", "c2", "5"}};
  // "AB" + "C" and "A" + "BC" both join to "ABC", and "ABC" + "D" and "AB" + "CD" both to "ABCD".
  // All values are written before the first read, so a mix-up would return a neighbour's value.
  for (const Case& c : cases) FWriter->WriteString(c.section, c.key, c.value);
  // The second round reads when every entry has already been cached beside the others.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.section) + "/" + c.key);
      EXPECT_EQ(FReader->ReadString(c.section, c.key, "?"), c.value);
      std::string lower = c.section;
      // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
      // char.
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(FReader->ReadString(lower, c.key, "?"), c.value);
    }
  }
}

}  // namespace
}  // namespace halyard
