// The in-memory ini file (reading ini text, typed-value conventions) and the ini file whose save
// replaces its target atomically with a byte-order mark and a guard line.
#include "store/IniFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "store/StoreFixture.h"
#include "store/ebIniFiles.h"

namespace halyard {
namespace {

// Loads ini text into the in-memory class and compares the values read back, or the exact text it
// gives out again, with what the conventions demand. The typed-value test needs no file and writes
// straight into memory. The last two tests go through UpdateFile, the call that puts the content
// on disk, and then look at the target's bytes, its permission bits and the number of entries in
// the folder. The scratch folder starts out holding only what the test puts there, so that count
// also reveals leftovers.
class IniFilesTest : public ScratchFolderTest {};

TEST_F(IniFilesTest, MemIniFileReadsIniTextWithItsRules) {
  const std::string ini = Path("old.ini");
  WriteTextFile(ini,
                "\xEF\xBB\xBF"
                "ignored=before any section\r\n"
                "; a comment\r\n"
                "[ General ]\r\n"
                "  LogLevel =  4 \r\n"
                "flag\r\n"
                "\r\n"
                "[Server]\n"
                "Host=a=b\n"
                "[GENERAL]\n"
                "Extra=1\n");
  TMemIniFile file(ini);
  TStringList sections;
  file.ReadSections(sections);
  // "[GENERAL]" reopens the first section, because names match with case ignored, so two sections
  // come out, spelled as first met.
  EXPECT_EQ(sections.CommaText(), "General,Server");
  EXPECT_EQ(file.ReadString("general", "LOGLEVEL", ""), "4");
  EXPECT_TRUE(file.ValueExists("General", "flag"));
  // Only the first "=" splits the line; later ones belong to the value.
  EXPECT_EQ(file.ReadString("Server", "Host", ""), "a=b");
  EXPECT_EQ(file.ReadString("General", "Extra", ""), "1");
  EXPECT_FALSE(file.ValueExists("General", "ignored"));

  file.WriteString("GENERAL", "LOGLEVEL", "5");
  TStringList lines;
  file.GetStrings(lines);
  // Writing under another casing replaced the value but kept the stored spelling "LogLevel". The
  // bare "flag" gains its "=", the comment line is gone, and "Extra" joined the first General
  // section.
  EXPECT_EQ(lines.Text(),
            "[General]\r\nLogLevel=5\r\nflag=\r\nExtra=1\r\n\r\n[Server]\r\nHost=a=b\r\n\r\n");
}

TEST_F(IniFilesTest, AnsiTextWithoutMarkIsReadAsWindows1252) {
  const std::string ini = Path("ansi.ini");
  WriteTextFile(ini, "[S]\r\nName=M\xFCller\r\n");
  TMemIniFile file(ini);
  // The lone byte FC cannot be UTF-8, so it is taken as Windows-1252 and handed out as the two
  // UTF-8 bytes C3 BC.
  EXPECT_EQ(file.ReadString("S", "Name", ""), "M\xC3\xBCller");
}

TEST_F(IniFilesTest, TypedValuesFollowTheIniConventions) {
  TMemIniFile file;
  struct Case {
    const char* stored;
    int asInteger;
    bool asBool;
  } cases[] = {
      {"12", 12, true},    {"0x1F", 31, true}, {"0X10", 16, true}, {"0", 0, false},
      {"12abc", -7, true}, {"abc", -7, true},  {"", -7, true},
  };
  // A number must fill the whole text: "12abc" gives the default -7, not 12. ReadBool follows the
  // same parse, so "0" is the one case that is false, and unreadable text gives its default, true.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    file.WriteString("S", "K", c.stored);
    EXPECT_EQ(file.ReadInteger("S", "K", -7), c.asInteger);
    EXPECT_EQ(file.ReadBool("S", "K", true), c.asBool);
  }
  file.WriteBool("S", "B", false);
  EXPECT_EQ(file.ReadString("S", "B", ""), "0");
  file.WriteFloat("S", "F", 1234.5);
  EXPECT_EQ(file.ReadString("S", "F", ""), "1234.5");
  file.WriteDate("S", "D", EncodeDate(2024, 3, 9));
  // The day comes first: 9 March is stored as 09/03.
  EXPECT_EQ(file.ReadString("S", "D", ""), "09/03/2024");
  EXPECT_EQ(file.ReadDate("S", "D", 0), EncodeDate(2024, 3, 9));
  file.WriteString("S", "Bad", "not a date");
  EXPECT_EQ(file.ReadDate("S", "Bad", -30000), -30000);
  EXPECT_EQ(file.ReadFloat("S", "Bad", 2.5), 2.5);
}

TEST_F(IniFilesTest, SafeIniFileWritesMarkAndGuardLineAndKeepsPermissions) {
  const std::string ini = Path("safe.ini");
  WriteTextFile(ini, "[Old]\r\nK=1\r\n");
  // Under the common umask 022 a new file gets 0644, so 0600 shows that the replacement took over
  // the target's mode.
  chmod(ini.c_str(), 0600);
  TSafeMemIniFile file(ini);
  file.WriteString("New", "Key", "v");
  file.UpdateFile();

  std::string written = ReadTextFile(ini);
  EXPECT_EQ(written, std::string("\xEF\xBB\xBF") + kSafeIniGuardLine +
                         "\r\n[Old]\r\nK=1\r\n\r\n[New]\r\nKey=v\r\n\r\n");
  struct stat info {};
  ASSERT_EQ(stat(ini.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The guard line stands before any section header, so reading the saved file back yields no
  // extra section or key from it.
  TMemIniFile reread(ini);
  TStringList sections;
  reread.ReadSections(sections);
  EXPECT_EQ(sections.CommaText(), "Old,New");
  // Only the target is left in the folder: no temporary file stays behind.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FRoot)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(IniFilesTest, FailedSaveRaisesAndLeavesTargetAndFolderAsTheyWere) {
  // A folder in the target's place makes the final rename fail.
  const std::string target = Path("target.ini");
  std::filesystem::create_directories(target + "/inside");
  TSafeMemIniFile file(target);
  file.WriteString("S", "K", "v");
  EXPECT_THROW(file.UpdateFile(), EWriteError);
  EXPECT_TRUE(std::filesystem::is_directory(target + "/inside"));
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FRoot)) {
    (void)entry;
    ++entries;
  }
  // The one entry is the target folder itself; a leftover temporary file would make it two.
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace halyard
