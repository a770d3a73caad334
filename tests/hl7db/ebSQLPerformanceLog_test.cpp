// The slow-statement log: file name, message type, the RDT fields, the database path split,
// one file per statement, settings read again after Reload, and a failed write that stays
// with the log.
#include "hl7db/ebSQLPerformanceLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "SQLFixture.h"
#include "core/StringList.h"
#include "hl7/er7/HL7Decoder.h"

namespace halyard {
namespace {

// Sends slow statements to the log, then checks the files that land on disk and how the log picks
// up its settings. Files lists whatever a folder holds, in no fixed order, and gives an empty list
// when the folder does not exist; Field reads one value out of a decoded message. Tests that need
// settings write them before the first logging call, because the log keeps what it has read until
// Reload.
class SQLPerformanceLogTest : public SQLTest {
 protected:
  std::vector<std::filesystem::path> Files(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(folder))
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
  }
  // The message is read through a position it holds itself, so the old position is cleared before
  // the new one is set. Segments count from 0: Field(message, 0, 9, 1) is the first component of
  // field 9 in the first segment. Component 0 is used for fields that are read whole.
  std::string Field(THL7_Message& message, int segment, int field, int component = 0) {
    message.ClearFieldPosition();
    message.SetHL7SegmentIndex(segment);
    message.SetHL7Field(field);
    message.SetHL7RepeatNo(1);
    message.SetHL7Component(component);
    return message.GetHL7FieldText();
  }
};

TEST_F(SQLPerformanceLogTest, WritesOneSQLX01MessagePerStatement) {
  // The path holds two colons and only the first separates host from file; the second belongs to
  // the drive letter and must stay in the file part.
  FStore->Global()->WriteString("DATABASE", "PATH", "dbhost:C:\\data\\main.fdb");
  FStore->Global()->WriteString("SERVER", "FILE_PREFIX", "SITE");
  TStringList sql;
  sql.Add("SELECT *");
  sql.Add("FROM t");
  GetSQLPerformanceLog()->LogSQL("TRepo.Load", 4321, sql, "<QD_SQL_Log/>");
  GetSQLPerformanceLog()->LogSQL("TRepo.Load", 4500, sql, "");
  // No SQL_LOG setting is written here, so the files go to LOG/SQL below the test's root.
  const auto files = Files(FRoot / "LOG" / "SQL");
  ASSERT_EQ(files.size(), 2u);  // two in the same second, each under its own name
  const std::string name = files[0].filename().string();
  EXPECT_EQ(name.rfind("SITE_", 0), 0u) << name;
  EXPECT_EQ(files[0].extension(), ".rdt");

  std::ifstream in(files[0], std::ios::binary);
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  ASSERT_EQ(message->GetSegmentCount(), 2);
  EXPECT_EQ(Field(*message, 0, 9, 1), "SQL");
  EXPECT_EQ(Field(*message, 0, 9, 2), "X01");
  EXPECT_EQ(message->GetSegmentName(1), "RDT");
  EXPECT_EQ(Field(*message, 1, 1), "SLOW_SQL");
  // Fourteen digits of date and time plus a five-character zone such as +0100 make 19.
  EXPECT_EQ(Field(*message, 1, 2).size(), 19u);  // yyyymmddhhnnss and the zone
  EXPECT_EQ(Field(*message, 1, 3), "HOMEAF");
  // Directory order is unspecified, so files[0] may be either of the two statements; their times
  // are the only values checked here that differ.
  const std::string ms = Field(*message, 1, 6);
  EXPECT_TRUE(ms == "4321" || ms == "4500") << ms;
  EXPECT_EQ(Field(*message, 1, 7), "TRepo.Load");
  // The string list ends each line with CR LF. CR is also the HL7 segment terminator, so getting
  // the text back whole, with a segment count of 2, shows that line ends do not split the segment.
  EXPECT_EQ(Field(*message, 1, 8), "SELECT *\r\nFROM t\r\n");
  EXPECT_EQ(Field(*message, 1, 9), "dbhost");
  EXPECT_EQ(Field(*message, 1, 10), "C:\\data\\main.fdb");
}

TEST_F(SQLPerformanceLogTest, FollowsTheLogFolderSettingAfterReload) {
  const std::filesystem::path first = FRoot / "first";
  FStore->Global()->WriteString("GENERAL", "SQL_LOG", first.string());
  FStore->Global()->WriteString("DATABASE", "PATH", "justahost");
  TStringList sql;
  sql.Add("SELECT 1");
  GetSQLPerformanceLog()->LogSQL("M", 5000, sql, "");
  EXPECT_EQ(Files(first).size(), 1u);
  EXPECT_EQ(Files(first)[0].filename().string().rfind("_", 0), 0u);  // no prefix

  const std::filesystem::path second = FRoot / "second";
  // The folder is given with a trailing slash here and without one above; both forms must lead to
  // the folder itself.
  FStore->Global()->WriteString("GENERAL", "SQL_LOG", second.string() + "/");
  GetSQLPerformanceLog()->LogSQL("M", 5000, sql, "");
  // The new setting is already stored, yet this file still goes to the first folder: only Reload
  // makes the log look again.
  EXPECT_EQ(Files(first).size(), 2u);
  GetSQLPerformanceLog()->Reload();
  GetSQLPerformanceLog()->LogSQL("M", 5000, sql, "");
  EXPECT_EQ(Files(second).size(), 1u);
}

TEST_F(SQLPerformanceLogTest, FilesAndTheFolderItMakesAreTheOwnersOnly) {
  // Statement text can hold patient details: kept from other users whatever the umask.
  const mode_t umask = ::umask(022);
  TStringList sql;
  sql.Add("SELECT name FROM patients WHERE id = 7");
  GetSQLPerformanceLog()->LogSQL("M", 5000, sql, "");
  ::umask(umask);
  const auto files = Files(FRoot / "LOG" / "SQL");
  ASSERT_EQ(files.size(), 1u);
  struct stat info {};
  ASSERT_EQ(::stat(files[0].c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type. A umask of 022 alone would leave
  // 0644 for a file made with the usual 0666, so 0600 has to come from the log itself.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((FRoot / "LOG" / "SQL").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SQLPerformanceLogTest, AFolderThatCannotBeMadeIsLoggedNotRaised) {
  // A regular file used as a parent folder makes creation fail for any user, root included, which
  // removing write permission would not.
  std::ofstream(FRoot / "blocker") << "a file where the folder should be";
  FStore->Global()->WriteString("GENERAL", "SQL_LOG", (FRoot / "blocker" / "sql").string());
  TStringList sql;
  sql.Add("SELECT 1");
  EXPECT_NO_THROW(RecordSlowSQL("M", 5000, sql, ""));
  auto lines = FLog->LinesWith("SQL performance log not written");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Level, 2);
}

}  // namespace
}  // namespace halyard
