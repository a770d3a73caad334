// The version-record reader: strings by key and translation, the fixed part's versions, the
// translation table's bounds, and records read from program files.
#include "shell_ui/VersionInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Exception.h"
#include "platform/Paths.h"
#include "platform/VersionRecord.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using namespace std::string_literals;

// A record as the build writes it: the version information, a NUL, the build description.
const std::string kReleaseRecord =
    "\xEF\xBB\xBF[VersionInfo]\nFILEVERSION=3.14.2.9\nPRODUCTVERSION=3.14\nMajor=3\n"
    "BuildProfile=Release\n\0Built for the tests\0"s;

TEST(VersionInfo, StringsByKeyAndTranslation) {
  const TVersionInfo info = TVersionInfo::FromRecord(kReleaseRecord);
  struct Case {
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"FileVersion", "3.14.2.9"},
      {"FILEVERSION", "3.14.2.9"},
      {"ProductVersion", "3.14"},
      {"BuildProfile", "Release"},
      {"Major", "3"},
      // Keys the record does not hold.
      {"CompanyName", ""},
      {"FileDescription", ""},
      // Asked as shown, with its blank, the key is not the record's.
      {"File Version", ""},
      // The build description is not a version string.
      {"Built for the tests", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(info.DoGetString(c.key), c.value);
    EXPECT_EQ(info.GetString(c.key, 0), c.value);
    EXPECT_EQ(info.GetString(c.key, kVersionRecordLanguage, kVersionRecordCharset), c.value);
    EXPECT_EQ(info.GetString(c.key, "0c09fde9"), c.value);
    EXPECT_EQ(info.GetString(c.key, "0C09FDE9"), c.value) << "translation texts ignore case";
    // A translation the record does not have.
    EXPECT_EQ(info.GetString(c.key, 0x0409, 1200), "");
    EXPECT_EQ(info.GetString(c.key, "040904b0"), "");
  }
}

TEST(VersionInfo, FixedPartHoldsMajorAndMinorAboveReleaseAndBuild) {
  struct Case {
    const char* name;
    std::string record;
    std::uint64_t fileVersion;
    std::uint64_t productVersion;
  };
  const Case cases[] = {
      {"both versions", kReleaseRecord, 0x0003000E00020009u, 0x0003000E00000000u},
      {"largest parts", "[VersionInfo]\nFILEVERSION=65535.65535.65535.65535\n",
       0xFFFFFFFFFFFFFFFFu, 0},
      {"product version only", "[VersionInfo]\nPRODUCTVERSION=1.2.3.4\n", 0,
       0x0001000200030004u},
      {"no fixed part", "[VersionInfo]\nBuildProfile=Debug\n", 0, 0},
      {"versions outside the section", "FILEVERSION=1.2.3.4\n[Other]\nFILEVERSION=5.6.7.8\n", 0,
       0},
      {"no record", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TVersionInfo info = TVersionInfo::FromRecord(c.record);
    EXPECT_EQ(info.FileVersion(), c.fileVersion);
    EXPECT_EQ(info.ProductVersion(), c.productVersion);
    // The record holds no flags, file kinds, operating system or date.
    EXPECT_EQ(info.FileFlags(), 0u);
    EXPECT_EQ(info.FileType(), 0u);
    EXPECT_EQ(info.FileSubtype(), 0u);
    EXPECT_EQ(info.FileOS(), 0u);
    EXPECT_EQ(info.FileDate(), 0u);
  }
}

TEST(VersionInfo, TranslationTableAndItsBounds) {
  const TVersionInfo info = TVersionInfo::FromRecord(kReleaseRecord);
  ASSERT_TRUE(info.Valid());
  ASSERT_EQ(info.TranslationCount(), 1);
  EXPECT_EQ(info.GetLanguage(0), 0x0C09);
  EXPECT_EQ(info.GetCharset(0), 65001);
  EXPECT_EQ(info.GetLanguageName(0), "English (Australia)");
  for (int index : {1, -1}) {
    SCOPED_TRACE(index);
    const std::string message = "List index out of bounds (" + std::to_string(index) + ")";
    ExpectRaises<EListError>([&] { info.GetLanguage(index); }, message);
    ExpectRaises<EListError>([&] { info.GetCharset(index); }, message);
    ExpectRaises<EListError>([&] { info.GetLanguageName(index); }, message);
    ExpectRaises<EListError>([&] { info.GetString("FileVersion", index); }, message);
  }

  // Without a record nothing is valid: no translation, no strings, every index out of bounds.
  const TVersionInfo none = TVersionInfo::FromRecord("");
  EXPECT_FALSE(none.Valid());
  EXPECT_EQ(none.TranslationCount(), 0);
  ExpectRaises<EListError>([&] { none.GetLanguage(0); }, "List index out of bounds (0)");
  EXPECT_EQ(none.GetString("FileVersion", 0), "");
  EXPECT_EQ(none.GetString("FileVersion", "0c09fde9"), "");
  EXPECT_EQ(none.DoGetString("FileVersion"), "");
}

TEST(VersionInfo, ReadsTheRecordOfAProgramFile) {
  const TVersionInfo running = TVersionInfo::FromRecord(RunningVersionRecord());
  ASSERT_NE(running.DoGetString("FileVersion"), "");
  ScopedFolder folder("versioninfo");
  // Another name for this program's file: read from the file, not from memory.
  const std::string link = folder.File("program");
  std::filesystem::create_symlink(ExecutablePath(), link);
  struct Case {
    const char* name;
    std::string fileName;
    bool valid;
  };
  const Case cases[] = {
      {"the running program", ExecutablePath(), true},
      {"its file under another name", link, true},
      {"a text file", folder.Write("notes.txt", "[VersionInfo]\nFILEVERSION=9.9.9.9\n"), false},
      {"a missing file", folder.File("missing"), false},
      {"no name", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TVersionInfo info(c.fileName);
    EXPECT_EQ(info.Valid(), c.valid);
    EXPECT_EQ(info.DoGetString("FileVersion"),
              c.valid ? running.DoGetString("FileVersion") : "");
    EXPECT_EQ(info.FileVersion(), c.valid ? running.FileVersion() : 0u);
    EXPECT_EQ(info.TranslationCount(), c.valid ? 1 : 0);
  }
}

}  // namespace
}  // namespace halyard
