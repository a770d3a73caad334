// Module versions: display and raw strings, parsing display strings back, comparisons, and
// reading a program's version record from its file or from the running program.
#include "platform/ModuleVersion.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "core/Exception.h"
#include "platform/Paths.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

using namespace std::string_literals;

// Writes the low size bytes of value at offset, lowest byte first, and grows the string with zeros
// if it is too short. PutLE(bytes, 18, 62, 2) puts 0x3E at 18 and 0x00 at 19. Writes may also go
// back to earlier fields, as ElfProgram does once the place of its section table is known.
void PutLE(std::string& bytes, std::size_t offset, std::uint64_t value, int size) {
  if (bytes.size() < offset + size) bytes.resize(offset + size, '\0');
  for (int index = 0; index < size; ++index)
    bytes[offset + index] = static_cast<char>((value >> (8 * index)) & 0xFF);
}

// A little-endian 64-bit Linux x86-64 ELF program; with a record, it carries a
// ".halyard_version" section holding it.
std::string ElfProgram(const std::optional<std::string>& record) {
  std::string bytes(64, '\0');
  // The literal is split because a hex escape takes every hex digit that follows, so in one piece
  // the E of ELF would join the 7F. The bytes after the magic say 64-bit, little-endian, version 1
  // and Linux.
  bytes.replace(0, 8,
                std::string("\x7F"
                            "ELF\x02\x01\x01\x03",
                            8));
  PutLE(bytes, 16, 2, 2);
  PutLE(bytes, 18, 62, 2);
  PutLE(bytes, 20, 1, 4);
  // The section table's offset and count are still zero here, so a program without a record has no
  // sections at all.
  if (!record) return bytes;
  // Section headers name their section by an offset into this table: .halyard_version starts at 1
  // and .shstrtab at 18, after 1 + 16 + 1 bytes. The s suffix keeps the zero bytes, where a plain
  // C string would stop. A section name of another length moves the second offset.
  const std::string names = "\0.halyard_version\0.shstrtab\0"s;
  const std::size_t recordOffset = bytes.size();
  bytes += *record;
  const std::size_t namesOffset = bytes.size();
  bytes += names;
  const std::size_t tableOffset = bytes.size();
  // Three 64-byte headers: entry 0 stays all zero, as ELF requires, entry 1 describes the record
  // and entry 2 the names. In each, the name is at byte 0, the type at 4, the file offset at 24
  // and the size at 32.
  bytes.resize(tableOffset + 3 * 64, '\0');
  PutLE(bytes, tableOffset + 64, 1, 4);  // .halyard_version
  PutLE(bytes, tableOffset + 64 + 4, 1, 4);
  PutLE(bytes, tableOffset + 64 + 24, recordOffset, 8);
  PutLE(bytes, tableOffset + 64 + 32, record->size(), 8);
  PutLE(bytes, tableOffset + 128, 18, 4);  // .shstrtab
  PutLE(bytes, tableOffset + 128 + 4, 3, 4);
  PutLE(bytes, tableOffset + 128 + 24, namesOffset, 8);
  PutLE(bytes, tableOffset + 128 + 32, names.size(), 8);
  // Now the file header can point at the table: its offset, 64 bytes per entry, 3 entries, and
  // entry 2 as the one holding the names.
  PutLE(bytes, 40, tableOffset, 8);
  PutLE(bytes, 58, 64, 2);
  PutLE(bytes, 60, 3, 2);
  PutLE(bytes, 62, 2, 2);
  return bytes;
}

std::string Numbers(const TModuleVersion& version) {
  return version.RawVersionString();
}

TEST(ModuleVersion, DisplayStrings) {
  struct Case {
    TModuleVersion version;
    const char* display;
  };
  const Case cases[] = {
      {{3, 14, 3, 9, "win64-x64"}, "3.14.3 (Build 9) [win64-x64]"},
      {{3, 0, 0, 0, ""}, "3.0 []"},
      {{3, 14, 0, 9, "x"}, "3.14 (Build 9) [x]"},
      {{1, 2, 3, 0, "SysV-64-x86_64"}, "1.2.3 [SysV-64-x86_64]"},
      {{0, 0, 0, 0, ""}, "0.0 []"},
      {{65535, 65535, 65535, 65535, "p"}, "65535.65535.65535 (Build 65535) [p]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(c.version.GetDisplayString(), c.display);
    // Every display string reads back as the version it came from.
    TModuleVersion parsed = TModuleVersion::CreateFromDisplayString(c.display);
    EXPECT_EQ(Numbers(parsed), Numbers(c.version));
    EXPECT_EQ(parsed.TargetPlatform(), c.version.TargetPlatform());
  }
}

// A number that is absent or unreadable gives zero, and the platform needs its closing bracket.
// Text that is no version gives an all-zero version, not an exception.
TEST(ModuleVersion, ParsesDisplayStrings) {
  struct Case {
    const char* display;
    const char* numbers;
    const char* platform;
  };
  const Case cases[] = {
      {"3.14.3 (Build 9) [win64-x64]", "3.14.3.9", "win64-x64"},
      // The display form leaves out a zero release; the build is still the fourth number.
      {"3.14 (Build 9) [x]", "3.14.0.9", "x"},
      {"3 (Build 7) [x]", "3.0.0.7", "x"},
      {"3.0 []", "3.0.0.0", ""},
      {"2.5", "2.5.0.0", ""},
      {"2.5 [unterminated", "2.5.0.0", ""},
      // Every ")" goes before the platform is taken.
      {"1.2 [a)b]", "1.2.0.0", "ab"},
      {"not a version", "0.0.0.0", ""},
      {"", "0.0.0.0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    TModuleVersion version = TModuleVersion::CreateFromDisplayString(c.display);
    EXPECT_EQ(Numbers(version), c.numbers);
    EXPECT_EQ(version.TargetPlatform(), c.platform);
    EXPECT_EQ(version.ModulePathName(), "");
    EXPECT_EQ(version.BuildProfile(), "");
  }
}

TEST(ModuleVersion, BuildWithoutReleaseComparesBelowTheNextRelease) {
  TModuleVersion build9 = TModuleVersion::CreateFromDisplayString("3.14 (Build 9) [x]");
  EXPECT_TRUE(build9.IsOlderThan(TModuleVersion(3, 14, 1, 0)));
  EXPECT_FALSE(build9.IsNewerThanOrSameAs(3, 14, 1, 0));
  EXPECT_TRUE(build9.IsNewerThan(TModuleVersion(3, 14, 0, 8)));
}

TEST(ModuleVersion, RawVersionStrings) {
  struct Case {
    const char* raw;
    const char* numbers;
  };
  const Case cases[] = {
      {"1.2.3.4", "1.2.3.4"},  {"1.2.3.4.5", "1.2.3.4"},  {"1.2", "1.2.0.0"},
      {"a.b", "0.0.0.0"},      {"70000.1", "4464.1.0.0"}, {"1..3", "1.0.3.0"},
      {"-1.2", "65535.2.0.0"}, {"", "0.0.0.0"},           {" 7.x.9", "7.0.9.0"},
      {"1.2.3.4 ", "1.2.3.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    TModuleVersion version(9, 9, 9, 9);
    version.SetRawVersionString(c.raw);
    EXPECT_EQ(version.RawVersionString(), c.numbers);
  }
  TModuleVersion version;
  version.SetRawVersionString("70000.1");
  EXPECT_EQ(version.MajorVersion(), 4464);
  EXPECT_EQ(version.MinorVersion(), 1);
}

TEST(ModuleVersion, IsNewerThanOrSameAs) {
  struct Case {
    TModuleVersion version;
    bool expected;
  };
  const Case cases[] = {
      {{2, 21, 0, 0}, true}, {{2, 20, 2, 3805}, true}, {{2, 20, 2, 3804}, false},
      {{2, 20, 3, 0}, true}, {{3, 0, 0, 0}, true},     {{1, 99, 99, 9999}, false},
      {{0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version.RawVersionString());
    EXPECT_EQ(c.version.IsNewerThanOrSameAs(2, 20, 2, 3805), c.expected);
  }
  // A version that could not be read is never new enough, not even against zero.
  EXPECT_FALSE(TModuleVersion().IsNewerThanOrSameAs(0, 0, 0, 0));
  EXPECT_TRUE(TModuleVersion(0, 0, 0, 1).IsNewerThanOrSameAs(0, 0, 0, 0));
  EXPECT_TRUE(TModuleVersion(1, 0, 0, 0).IsNewerThanOrSameAs(0, 70000, -1, 5));
}

TEST(ModuleVersion, ComparisonsAndTheZeroRule) {
  const TModuleVersion zero;
  const TModuleVersion one(1, 0, 0, 0);
  const TModuleVersion oneBuild2(1, 0, 0, 2);
  EXPECT_TRUE(zero.IsOlderThan(one));
  EXPECT_TRUE(one.IsNewerThan(zero));
  EXPECT_FALSE(zero.IsNewerThan(zero));
  EXPECT_FALSE(zero.IsNewerThan(TModuleVersion(0, 0, 0, 0)));
  // All zeros is not new enough even against itself, while CompareVersion at the end compares the
  // plain numbers and gives 0.
  EXPECT_FALSE(zero.IsNewerThanOrSame(zero));
  EXPECT_TRUE(one.IsNewerThanOrSame(one));
  EXPECT_FALSE(one.IsNewerThan(one));
  EXPECT_FALSE(one.IsOlderThan(one));
  EXPECT_TRUE(one.IsOlderThan(oneBuild2));
  EXPECT_TRUE(oneBuild2.IsNewerThan(one));
  EXPECT_FALSE(one.IsNewerThanOrSame(oneBuild2));

  struct Case {
    int major, minor, release, build;
    int expected;
  };
  // expected is the sign of the version against the arguments, and the first number that differs
  // decides, so 2.19.9.9999 is older. The arguments are not cut to 16 bits: a build of -1 is below
  // 3805 and gives 1, where 65535 would give -1.
  const Case cases[] = {
      {2, 20, 2, 3805, 0}, {2, 20, 2, 3806, -1}, {2, 20, 2, 3804, 1}, {2, 19, 9, 9999, 1},
      {3, 0, 0, 0, -1},    {1, 99, 99, 99, 1},   {2, 20, 2, -1, 1},   {2, 70000, 0, 0, -1},
  };
  const TModuleVersion version(2, 20, 2, 3805);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.major << "." << c.minor << "." << c.release << "." << c.build);
    EXPECT_EQ(version.CompareVersion(c.major, c.minor, c.release, c.build), c.expected);
  }
  EXPECT_EQ(zero.CompareVersion(0, 0, 0, 0), 0);
}

TEST(ModuleVersion, ReadsTheVersionRecordOfAProgramFile) {
  ScopedFolder folder("modver");
  std::string program =
      folder.Write("client", ElfProgram("[VersionInfo]\r\nFILEVERSION=2.20.2.3805\r\n"
                                        "PRODUCTVERSION=9.9.9.9\r\nBuildProfile=release\r\n\0"
                                        "Nightly build 3805\0"s));
  TModuleVersion version(program);
  EXPECT_EQ(version.RawVersionString(), "2.20.2.3805");
  EXPECT_EQ(version.TargetPlatform(), "Linux-64-x86_64");
  EXPECT_EQ(version.BuildProfile(), "release");
  EXPECT_EQ(version.ModulePathName(), program);
  EXPECT_EQ(version.BuildDescription(), "Nightly build 3805");
  EXPECT_EQ(version.GetDisplayString(), "2.20.2 (Build 3805) [Linux-64-x86_64]");
  EXPECT_EQ(ReadBuildProfile(program), "release");
}

TEST(ModuleVersion, VersionInfoIsIniTextWithCaseInsensitiveNames) {
  struct Case {
    const char* name;
    std::string record;
    const char* numbers;
    const char* profile;
  };
  // The single byte E9 and the pair C3 A9 must both end up as the same UTF-8 text. Build=5 leaves
  // the numbers at zero, as it is not FILEVERSION.
  const Case cases[] = {
      {"names in any case", "[versioninfo]\nfileversion = 1.2.3.4\nBUILDPROFILE = beta\n",
       "1.2.3.4", "beta"},
      {"other sections ignored", "[Other]\nBuildProfile=no\n[VersionInfo]\nBuild=5\n", "0.0.0.0",
       ""},
      // Without a byte-order mark the text is in the ANSI code page.
      {"ANSI text", "[VersionInfo]\nBuildProfile=caf\xE9\n", "0.0.0.0", "caf\xC3\xA9"},
      {"UTF-8 after a byte-order mark", "\xEF\xBB\xBF[VersionInfo]\nBuildProfile=caf\xC3\xA9\n",
       "0.0.0.0", "caf\xC3\xA9"},
      {"no description part", "[VersionInfo]\nFILEVERSION=4.5\n", "4.5.0.0", ""},
  };
  ScopedFolder folder("modver");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case reuses the file name client, so a record remembered by path would fail the next
    // case.
    std::string program = folder.Write("client", ElfProgram(c.record));
    TModuleVersion version(program);
    EXPECT_EQ(version.RawVersionString(), c.numbers);
    EXPECT_EQ(version.BuildProfile(), c.profile);
    EXPECT_EQ(ReadBuildProfile(program), c.profile);
    EXPECT_EQ(version.BuildDescription(), "");
  }
}

TEST(ModuleVersion, FileWithoutRecordGivesZeroAndEmptyTexts) {
  ScopedFolder folder("modver");
  struct Case {
    const char* name;
    std::string bytes;
    const char* platform;
  };
  // The platform comes from the file's own header, so an ELF program without a record still has
  // one, while the text file and the empty file have none.
  const Case cases[] = {
      {"ELF program without record", ElfProgram(std::nullopt), "Linux-64-x86_64"},
      {"text file", "just text\n", ""},
      {"empty file", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string fileName = folder.Write("module", c.bytes);
    TModuleVersion version(fileName);
    EXPECT_EQ(version.RawVersionString(), "0.0.0.0");
    EXPECT_EQ(version.TargetPlatform(), c.platform);
    // Nothing of the running program stands in for the missing record.
    EXPECT_EQ(version.BuildProfile(), "");
    EXPECT_EQ(version.BuildDescription(), "");
    EXPECT_EQ(ReadBuildProfile(fileName), "");
  }
}

TEST(ModuleVersion, ModuleThatCannotBeLoadedGivesEmptyLookups) {
  ScopedFolder folder("modver");
  std::string program =
      folder.Write("client", ElfProgram("[VersionInfo]\nBuildProfile=x\n\0desc"s));
  TModuleVersion version(program);
  // The description is looked up in the file when asked for, not kept from construction, so it
  // turns empty once the file is gone. Reading it here first proves that it was there.
  ASSERT_EQ(version.BuildDescription(), "desc");
  std::filesystem::remove(program);
  EXPECT_EQ(version.BuildDescription(), "");
  EXPECT_EQ(ReadBuildProfile(program), "");
  EXPECT_EQ(ReadBuildProfile(testing::TempDir() + "no-such-module"), "");
  // A missing file is an exception for the constructor but an empty text for the lookups.
  EXPECT_THROW(TModuleVersion(testing::TempDir() + "no-such-module"), EFOpenError);
}

TEST(ModuleVersion, RunningProgramReadsItsOwnRecord) {
  TModuleVersion fromMemory(ExecutablePath());
  // "/proc/self/exe" is not the program's path as text, so this one is read from the file.
  TModuleVersion fromFile("/proc/self/exe");
  // The test program must itself carry a record; otherwise the comparisons below would hold
  // between empty values and prove nothing.
  EXPECT_NE(fromMemory.RawVersionString(), "0.0.0.0");
  EXPECT_EQ(fromFile.RawVersionString(), fromMemory.RawVersionString());
  EXPECT_NE(fromMemory.BuildProfile(), "");
  EXPECT_EQ(fromFile.BuildProfile(), fromMemory.BuildProfile());
  EXPECT_EQ(ReadBuildProfile(""), fromMemory.BuildProfile());
  EXPECT_EQ(ReadBuildProfile(ExecutablePath()), fromMemory.BuildProfile());
  EXPECT_NE(fromMemory.BuildDescription(), "");
  EXPECT_EQ(fromFile.BuildDescription(), fromMemory.BuildDescription());
  EXPECT_EQ(fromFile.TargetPlatform(), fromMemory.TargetPlatform());
  EXPECT_NE(fromMemory.TargetPlatform(), "");
  // A version that names no module describes the running program's build.
  EXPECT_EQ(TModuleVersion(1, 2, 3, 4).BuildDescription(), fromMemory.BuildDescription());
}

TEST(ModuleVersion, FileLastWriteTimeIsLocal) {
  TScopedTimeZone zone("Australia/Sydney");
  ScopedFolder folder("modver");
  std::string fileName = folder.Write("stamp", "x");
  struct Case {
    std::time_t unixSeconds;
    long nanoseconds;
    TDateTime local;
  };
  const Case cases[] = {
      // 2023-11-14 22:13:20 UTC is summer time in Sydney (+11).
      {1700000000, 250000000, EncodeDateTime(2023, 11, 15, 9, 13, 20, 250)},
      // 2023-07-01 00:00:00 UTC is winter time (+10).
      {1688169600, 0, EncodeDateTime(2023, 7, 1, 10, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unixSeconds);
    // The two entries are the access and the modification time. The 250000000 ns of the first case
    // must come back as 250 ms.
    const timespec times[2] = {{c.unixSeconds, c.nanoseconds}, {c.unixSeconds, c.nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, fileName.c_str(), times, 0), 0);
    EXPECT_TRUE(SameDateTime(GetFileLastWriteTime(fileName), c.local));
  }
  // Set as local time, the stamp is the instant that clock time is in the zone: in the hour the
  // spring change skipped (02:00 became 03:00 on 4 October 2020), with the offset before it, as
  // every local time (LocalClockToUnixTime); in the hour the autumn change repeated (03:00 became
  // 02:00 on 5 April 2020), the earlier instant.
  const struct {
    TDateTime set;
    std::time_t unixSeconds;
  } stamps[] = {
      {EncodeDateTime(2023, 11, 15, 9, 13, 20, 0), 1700000000},
      {EncodeDateTime(2020, 10, 4, 2, 30, 0, 0), 1601742600},  // 2020-10-03 16:30 UTC
      {EncodeDateTime(2020, 4, 5, 2, 30, 0, 0), 1586014200},   // 2020-04-04 15:30 UTC
  };
  for (const auto& stamp : stamps) {
    SCOPED_TRACE(stamp.unixSeconds);
    SetFileLastWriteTime(fileName, stamp.set);
    struct stat info {};
    ASSERT_EQ(::stat(fileName.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, stamp.unixSeconds);
  }
  try {
    GetFileLastWriteTime(fileName + "-missing");
    ADD_FAILURE() << "no exception";
  } catch (const EOSError& e) {
    // rfind with position 0 matches only at the start of the text. Code 2 is ENOENT, the errno for
    // the missing file.
    EXPECT_EQ(e.Message().rfind("System Error.  Code: 2.\n", 0), 0u) << e.Message();
  }
}

}  // namespace
}  // namespace halyard
