// Folder listing by masks, attributes, last-write date and the folder setting.
#include "platform/ebFileList.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "support/ScopedFolder.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

std::string Joined(const TStringList& list) {
  std::string text;
  for (const std::string& name : list) text += (text.empty() ? "" : ",") + name;
  return text;
}

// A folder of plain, hidden and special entries.
class FileListTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.txt", "B.TXT", "c.hl7", "D.HL7", "README", ".hidden"}) Touch(name);
    fs::create_directory(Path("sub"));
    fs::create_directory(Path(".hiddendir"));
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    fs::create_symlink(Path("nowhere"), Path("dangling"));
  }

  std::string Path(const std::string& name) const { return FFolder.Path() + "/" + name; }
  void Touch(const std::string& name) const { std::ofstream(Path(name)) << "x"; }

  std::string List(const std::string& mask, TFileType fileType = {ftNormal},
                   bool directoriesOnly = false) {
    TFileList list;
    list.SetMask(mask);
    list.ApplyFilePath(FFolder.Path());
    list.SetFileType(fileType);
    list.SetDirectoriesOnly(directoriesOnly);
    list.ReadFileNames();
    return Joined(list);
  }

  ScopedFolder FFolder;
};

TEST_F(FileListTest, ListsTheNamesThatMatchTheMasks) {
  struct Case {
    std::string mask;
    std::string expected;
  };
  const Case cases[] = {
      {"*.*", "a.txt,B.TXT,c.hl7,D.HL7,README"},
      {"*", "a.txt,B.TXT,c.hl7,D.HL7,README"},
      {"*.txt", "a.txt,B.TXT"},
      {"?.TXT", "a.txt,B.TXT"},
      {"*.hl7;*.HL7", "c.hl7,D.HL7"},
      {"c.hl7;a.txt", "a.txt,c.hl7"},
      {"*.txt;", "a.txt,B.TXT"},
      {"*.", "README"},
      {"readme.*", "README"},
      {"R*E", "README"},
      {"*.xml", ""},
      {"", ""},
      {";", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mask \"" + c.mask + "\"");
    EXPECT_EQ(List(c.mask), c.expected);
  }
}

TEST_F(FileListTest, ListsSpecialEntriesOnlyWhenTheirAttributesAreAsked) {
  const std::string plain = "a.txt,B.TXT,c.hl7,D.HL7,README";
  struct Case {
    const char* name;
    TFileType fileType;
    bool directoriesOnly;
    std::string expected;
  };
  const Case cases[] = {
      {"plain files by default", {ftNormal}, false, plain},
      {"empty set", {}, false, plain},
      {"read-only and archive do not filter", {ftReadOnly, ftArchive}, false, plain},
      {"hidden files", {ftNormal, ftHidden}, false, ".hidden," + plain},
      {"folders, not hidden ones", {ftNormal, ftDirectory}, false, ".,..," + plain + ",sub"},
      {"hidden folders too",
       {ftNormal, ftDirectory, ftHidden},
       false,
       ".,..,.hidden,.hiddendir," + plain + ",sub"},
      {"system entries",
       {ftNormal, ftSystem},
       false,
       "a.txt,B.TXT,c.hl7,D.HL7,dangling,pipe,README"},
      {"folders only", {ftDirectory}, true, ".,..,sub"},
      {"folders only without ftDirectory", {ftNormal}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(List("*", c.fileType, c.directoriesOnly), c.expected);
  }
}

TEST_F(FileListTest, RefillsTheListOnEveryRead) {
  TFileList list;
  list.ApplyFilePath(FFolder.Path());
  list.SetMask("*.txt");
  list.ReadFileNames();
  ASSERT_EQ(Joined(list), "a.txt,B.TXT");
  fs::remove(Path("a.txt"));
  list.ReadFileNames();
  EXPECT_EQ(Joined(list), "B.TXT");
}

TEST_F(FileListTest, BlankDirectoryRaisesAndKeepsTheList) {
  TFileList list;
  try {
    list.ReadFileNames();
    FAIL() << "expected EFileListDirectoryNotSet";
  } catch (const EFileListDirectoryNotSet& e) {
    EXPECT_EQ(e.Message(), "Directory must be set on TFileList before ReadFileNames");
  }
  list.ApplyFilePath(FFolder.Path());
  list.SetMask("*.txt");
  list.ReadFileNames();
  list.ApplyFilePath(" \t ");
  EXPECT_THROW(list.ReadFileNames(), EFileListDirectoryNotSet);
  EXPECT_EQ(Joined(list), "a.txt,B.TXT");
}

TEST_F(FileListTest, UsesTheDirectoryAsGiven) {
  TFileList list;
  list.ApplyFilePath(Path("missing"));
  list.ReadFileNames();
  EXPECT_EQ(list.Count(), 0);

  // Trailing blanks belong to the folder name.
  fs::create_directory(Path("blank  "));
  std::ofstream(Path("blank  /inside.txt")) << "x";
  list.ApplyFilePath(Path("blank  "));
  EXPECT_EQ(list.Directory(), Path("blank  "));
  list.ReadFileNames();
  EXPECT_EQ(Joined(list), "inside.txt");
  list.ApplyFilePath(Path("blank"));
  list.ReadFileNames();
  EXPECT_EQ(list.Count(), 0);
}

// Seconds since the epoch of a local time.
time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return mktime(&local);
}

class FileListDateTest : public testing::Test {
 protected:
  void Write(const std::string& name, time_t modified) {
    std::string file = FFolder.Path() + "/" + name;
    std::ofstream(file) << "x";
    struct timespec times[2] = {{modified, 0}, {modified, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }
  std::string ListNewerThan(TDateTime newerThan) {
    TFileList list;
    list.ApplyFilePath(FFolder.Path());
    list.SetNewerThan(newerThan);
    list.ReadFileNames();
    return Joined(list);
  }

  ScopedFolder FFolder;
};

TEST_F(FileListDateTest, KeepsEntriesWrittenAfterTheDateToTheTwoSecondGrain) {
  time_t noon = LocalSeconds(2024, 3, 1, 12, 0, 0);
  Write("before.txt", noon - 60);
  Write("same.txt", noon);
  Write("same-grain.txt", noon + 1);
  Write("next-grain.txt", noon + 2);
  Write("later.txt", noon + 3600);
  EXPECT_EQ(ListNewerThan(EncodeDateTime(2024, 3, 1, 12, 0, 0, 0)), "later.txt,next-grain.txt");
  EXPECT_EQ(ListNewerThan(0), "before.txt,later.txt,next-grain.txt,same-grain.txt,same.txt");
}

TEST_F(FileListDateTest, DatesFrom2044OnStayInOrder) {
  // The year fills the top bits of the packed date; from 2044 on they set the sign bit.
  Write("future.txt", LocalSeconds(2050, 6, 1, 8, 0, 0));
  Write("past.txt", LocalSeconds(2020, 6, 1, 8, 0, 0));
  EXPECT_EQ(ListNewerThan(EncodeDateTime(2030, 1, 1, 0, 0, 0, 0)), "future.txt");
  EXPECT_EQ(ListNewerThan(EncodeDateTime(2049, 1, 1, 0, 0, 0, 0)), "future.txt");
  EXPECT_EQ(ListNewerThan(EncodeDateTime(2051, 1, 1, 0, 0, 0, 0)), "");
}

TEST(FileList, NewerThanKeepsTheTwoSecondGrainOfTheFileDate) {
  TFileList list;
  EXPECT_EQ(list.NewerThan(), 0);
  EXPECT_EQ(list.Mask(), "*.*");
  EXPECT_EQ(list.FileType(), TFileType({ftNormal}));
  EXPECT_FALSE(list.DirectoriesOnly());

  struct Case {
    TDateTime set;
    TDateTime expected;
  };
  const Case cases[] = {
      {EncodeDateTime(2024, 3, 1, 12, 0, 3, 500), EncodeDateTime(2024, 3, 1, 12, 0, 2, 0)},
      {EncodeDateTime(1980, 1, 1, 0, 0, 2, 0), EncodeDateTime(1980, 1, 1, 0, 0, 2, 0)},
      {EncodeDateTime(2107, 12, 31, 23, 59, 59, 0), EncodeDateTime(2107, 12, 31, 23, 59, 58, 0)},
      {EncodeDate(1979, 12, 31), 0},  // before the packed range: no filter
      {EncodeDate(2108, 1, 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    list.SetNewerThan(c.set);
    EXPECT_DOUBLE_EQ(list.NewerThan(), c.expected);
  }
}

}  // namespace
}  // namespace halyard
