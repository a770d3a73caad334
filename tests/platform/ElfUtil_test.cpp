// The ELF reader: identification checks, the OS/ABI and machine tables, the target platform
// text, and finding a named section in files of either class and byte order.
#include "platform/ElfUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "platform/VersionRecord.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// Writes integers in the byte order of the image being built.
struct TImageWriter {
  bool BigEndian;
  std::string Bytes;
  void Put(std::size_t offset, std::uint64_t value, int size) {
    if (Bytes.size() < offset + size) Bytes.resize(offset + size, '\0');
    for (int index = 0; index < size; ++index) {
      int shift = 8 * (BigEndian ? size - 1 - index : index);
      Bytes[offset + index] = static_cast<char>((value >> shift) & 0xFF);
    }
  }
};

struct TElfHeader {
  bool Is64 = true;
  bool BigEndian = false;
  std::uint8_t Abi = 0;
  std::uint16_t Type = 2;
  std::uint16_t Machine = 62;
  std::uint8_t IdentVersion = 1;
  std::uint32_t Version = 1;
};

struct TSection {
  std::string Name;
  std::string Content;
  bool NoBits = false;
};

// An ELF image: the header, the sections' contents, the section-name table, then the section
// table (a null entry, the sections, the name table).
std::string ElfImage(const TElfHeader& header, const std::vector<TSection>& sections = {}) {
  TImageWriter out{header.BigEndian, {}};
  const std::size_t headerSize = header.Is64 ? 64 : 52;
  out.Bytes.assign(headerSize, '\0');
  out.Bytes.replace(0, 4,
                    "\x7F"
                    "ELF");
  out.Bytes[4] = header.Is64 ? 2 : 1;
  out.Bytes[5] = header.BigEndian ? 2 : 1;
  out.Bytes[6] = static_cast<char>(header.IdentVersion);
  out.Bytes[7] = static_cast<char>(header.Abi);
  out.Put(16, header.Type, 2);
  out.Put(18, header.Machine, 2);
  out.Put(20, header.Version, 4);
  if (sections.empty()) return out.Bytes;

  std::string names(1, '\0');
  struct TPlaced {
    std::uint32_t name;
    std::uint64_t offset, size;
    bool noBits;
  };
  std::vector<TPlaced> placed;
  for (const TSection& section : sections) {
    placed.push_back({static_cast<std::uint32_t>(names.size()), out.Bytes.size(),
                      section.Content.size(), section.NoBits});
    names += section.Name + '\0';
    if (!section.NoBits) out.Bytes += section.Content;
  }
  placed.push_back({static_cast<std::uint32_t>(names.size()), out.Bytes.size(), 0, false});
  names += std::string(".shstrtab") + '\0';
  placed.back().size = names.size();
  out.Bytes += names;
  out.Bytes.resize((out.Bytes.size() + 7) / 8 * 8, '\0');

  const std::size_t tableOffset = out.Bytes.size();
  const std::size_t entrySize = header.Is64 ? 64 : 40;
  const std::size_t count = placed.size() + 1;
  out.Bytes.resize(tableOffset + entrySize * count, '\0');
  for (std::size_t index = 0; index < placed.size(); ++index) {
    std::size_t entry = tableOffset + entrySize * (index + 1);
    const TPlaced& section = placed[index];
    out.Put(entry, section.name, 4);
    out.Put(entry + 4, section.noBits ? 8 : 1, 4);
    out.Put(entry + (header.Is64 ? 24 : 16), section.offset, header.Is64 ? 8 : 4);
    out.Put(entry + (header.Is64 ? 32 : 20), section.size, header.Is64 ? 8 : 4);
  }
  if (header.Is64) {
    out.Put(40, tableOffset, 8);
    out.Put(58, entrySize, 2);
    out.Put(60, count, 2);
    out.Put(62, count - 1, 2);
  } else {
    out.Put(32, tableOffset, 4);
    out.Put(46, entrySize, 2);
    out.Put(48, count, 2);
    out.Put(50, count - 1, 2);
  }
  return out.Bytes;
}

TEST(ElfUtil, OsAbiTable) {
  struct Case {
    std::uint8_t abi;
    const char* text;
    const char* shortText;
  };
  const Case cases[] = {
      {0, "UNIX System V ABI", "SysV"},
      {1, "HP-UX", "HPUX"},
      {2, "NetBSD. ", "NetBSD"},
      {3, "Linux", "Linux"},
      {6, "Sun_Solaris", "Solaris"},
      {7, "IBM_AIX", "IBM_AIX"},
      {9, "FreeBSD", "FreeBSD"},
      {12, "OpenBSD", "OpenBSD"},
      {97, "ARM", "ARM"},
      {255, "Standalone_(embedded)_application", "Standalone_(embedded)_application"},
      {4, "", ""},
      {13, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.abi));
    TElfHeader header;
    header.Abi = c.abi;
    TStringStream stream(ElfImage(header));
    TElfFile reader;
    ASSERT_TRUE(reader.LoadStream(0, stream));
    EXPECT_EQ(reader.ABI(), c.abi);
    EXPECT_EQ(reader.AbiAsString(), c.text);
    EXPECT_EQ(reader.AbiAsShortDescription(), c.shortText);
    EXPECT_EQ(reader.TargetPlatform(), std::string(c.shortText) + "-64-x86_64");
  }
}

TEST(ElfUtil, MachineTable) {
  struct Case {
    std::uint16_t machine;
    const char* text;
    const char* shortText;
  };
  const Case cases[] = {
      {0, "No machine", "No machine"},
      {2, "SUN SPARC", "SPARC"},
      {3, "Intel 80386", "i386"},
      {18, "Sun's \"v8plus\"", "Sun's \"v8plus\""},
      {20, "PowerPC", "ppc"},
      {21, "PowerPC 64-bit", "ppc_64"},
      {40, "ARM", "ARM"},
      {54, "Fujitsu MMA Multimedia Accelerato", "Fujitsu MMA Multimedia Accelerato"},
      {56, "Sony nCPU embeeded RISC", "Sony nCPU embeeded RISC"},
      {62, "AMD x86-64 architecture", "x86_64"},
      {94, "Tensilica Xtensa Architecture", "Tensilica Xtensa Architecture"},
      {0x9026, "ALPHA", "ALPHA"},
      {6, "", ""},
      {183, "", ""},  // AArch64 is not in the table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    TElfHeader header;
    header.Machine = c.machine;
    TStringStream stream(ElfImage(header));
    TElfFile reader;
    ASSERT_TRUE(reader.LoadStream(0, stream));
    EXPECT_EQ(reader.MachineType(), c.machine);
    EXPECT_EQ(reader.MachineTypeAsString(), c.text);
    EXPECT_EQ(reader.MachineTypeAsShortDescription(), c.shortText);
    EXPECT_EQ(reader.TargetPlatform(), std::string("SysV-64-") + c.shortText);
  }
}

TEST(ElfUtil, ClassTypeAndByteOrder) {
  struct Case {
    const char* name;
    TElfHeader header;
    const char* platform;
    bool executable;
    bool sharedObject;
  };
  const Case cases[] = {
      {"64-bit program", {true, false, 3, 2, 62, 1, 1}, "Linux-64-x86_64", true, false},
      {"32-bit shared object", {false, false, 0, 3, 3, 1, 1}, "SysV-32-i386", false, true},
      {"relocatable", {true, false, 0, 1, 62, 1, 1}, "SysV-64-x86_64", false, false},
      // Type and machine are read little-endian whatever the file says: 20 becomes 0x1400.
      {"big-endian PowerPC", {false, true, 0, 2, 20, 1, 1}, "SysV-32-", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream stream(ElfImage(c.header));
    TElfFile reader;
    ASSERT_TRUE(reader.LoadStream(0, stream));
    EXPECT_EQ(reader.Class64(), c.header.Is64);
    EXPECT_EQ(reader.Class32(), !c.header.Is64);
    EXPECT_EQ(reader.ClassAsString(), c.header.Is64 ? "-64" : "-32");
    EXPECT_EQ(reader.Executable(), c.executable);
    EXPECT_EQ(reader.SharedObject(), c.sharedObject);
    EXPECT_EQ(reader.TargetPlatform(), c.platform);
  }
}

TEST(ElfUtil, InvalidIdentificationIsRefused) {
  TElfHeader zeroIdentVersion;
  zeroIdentVersion.IdentVersion = 0;
  TElfHeader zeroVersion;
  zeroVersion.Version = 0;
  std::string badClass = ElfImage({});
  badClass[4] = 3;
  std::string badMagic = ElfImage({});
  badMagic[1] = 'e';
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"identification version 0", ElfImage(zeroIdentVersion)},
      {"e_version 0", ElfImage(zeroVersion)},
      {"class 3", badClass},
      {"magic", badMagic},
      {"header cut short", ElfImage({}).substr(0, 6)},
      {"empty", ""},
  };
  ScopedFolder folder("elfutil");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream stream(c.bytes);
    TElfFile reader;
    EXPECT_FALSE(reader.LoadStream(0, stream));
    EXPECT_EQ(TElfFile::TargetPlatformAsStringForExe(folder.Write("file", c.bytes)), "");
  }
}

TEST(ElfUtil, ReadsTheHeaderAtTheOffsetGiven) {
  TStringStream stream(std::string(40, '\0') + ElfImage({}));
  TElfFile reader;
  EXPECT_FALSE(reader.LoadStream(0, stream));
  ASSERT_TRUE(reader.LoadStream(40, stream));
  EXPECT_EQ(reader.TargetPlatform(), "SysV-64-x86_64");
}

TEST(ElfUtil, FindsANamedSectionInEveryClassAndByteOrder) {
  const std::vector<TSection> sections = {
      {".text", std::string("\x90\x90\xC3", 3)},
      {".halyard_version", std::string("[VersionInfo]\nBuild=7\n\0described", 32)},
      {".bss", std::string(16, '\0'), true},
  };
  for (bool is64 : {true, false}) {
    for (bool bigEndian : {false, true}) {
      SCOPED_TRACE(testing::Message() << (is64 ? "64" : "32") << (bigEndian ? " big" : " little"));
      TElfHeader header;
      header.Is64 = is64;
      header.BigEndian = bigEndian;
      TStringStream stream(ElfImage(header, sections));
      TElfFile reader;
      ASSERT_TRUE(reader.LoadStream(0, stream));
      std::string content = "stale";
      ASSERT_TRUE(reader.ReadSection(".halyard_version", content));
      EXPECT_EQ(content, sections[1].Content);
      ASSERT_TRUE(reader.ReadSection(".text", content));
      EXPECT_EQ(content, sections[0].Content);
      EXPECT_TRUE(reader.ReadSection(".bss", content));
      EXPECT_EQ(content, "");
      EXPECT_FALSE(reader.ReadSection(".halyard", content));
      EXPECT_FALSE(reader.ReadSection(".data", content));
    }
  }
}

TEST(ElfUtil, DamagedOrMissingSectionTablesGiveFalse) {
  const std::vector<TSection> sections = {{".halyard_version", "record"}};
  const std::string good = ElfImage({}, sections);
  const std::size_t tableOffset = good.size() - 3 * 64;
  const std::size_t recordEntry = tableOffset + 64;

  std::string cutShort = good.substr(0, good.size() - 10);
  std::string sectionPastEnd = good;
  TImageWriter writer{false, sectionPastEnd};
  writer.Put(recordEntry + 24, good.size() - 2, 8);
  std::string hugeCount = good;
  TImageWriter countWriter{false, hugeCount};
  countWriter.Put(60, 0xFFF0, 2);
  countWriter.Put(62, 2, 2);
  std::string namesIndexOut = good;
  TImageWriter namesWriter{false, namesIndexOut};
  namesWriter.Put(62, 7, 2);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"no section table", ElfImage({})},
      {"table cut short", cutShort},
      {"section past the end", writer.Bytes},
      {"section count beyond the file", countWriter.Bytes},
      {"name table index out of range", namesWriter.Bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream stream(c.bytes);
    TElfFile reader;
    ASSERT_TRUE(reader.LoadStream(0, stream));
    std::string content;
    EXPECT_FALSE(reader.ReadSection(".halyard_version", content));
    EXPECT_EQ(content, "");
  }

  TStringStream stream(good);
  TElfFile reader;
  std::string content;
  EXPECT_FALSE(reader.ReadSection(".halyard_version", content)) << "nothing loaded";
  ASSERT_TRUE(reader.LoadStream(0, stream));
  EXPECT_FALSE(reader.ReadSection(".halyard_version", content, 5)) << "larger than allowed";
  EXPECT_TRUE(reader.ReadSection(".halyard_version", content, 6));
  EXPECT_EQ(content, "record");
}

TEST(ElfUtil, RunningProgramCarriesItsVersionRecord) {
  TElfFile reader;
  ASSERT_TRUE(reader.LoadFile("/proc/self/exe"));
  EXPECT_TRUE(reader.Class64());
  EXPECT_TRUE(reader.Executable() || reader.SharedObject());  // position-independent programs
  EXPECT_NE(reader.MachineTypeAsShortDescription(), "");
  std::string record;
  ASSERT_TRUE(reader.ReadSection(kVersionSectionName, record));
  // The record, and after it only the NUL bytes a sanitized build pads a global with.
  const std::string_view running = RunningVersionRecord();
  ASSERT_GE(record.size(), running.size());
  EXPECT_EQ(record.substr(0, running.size()), running);
  EXPECT_EQ(record.find_first_not_of('\0', running.size()), std::string::npos);
}

TEST(ElfUtil, MissingFileRaisesTheOpenError) {
  EXPECT_THROW(TElfFile::TargetPlatformAsStringForExe(testing::TempDir() + "no-such-file.elf"),
               EFOpenError);
}

}  // namespace
}  // namespace halyard
