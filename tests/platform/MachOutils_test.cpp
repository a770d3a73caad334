// The Mach-O and fat Mach-O readers: magic numbers of both byte orders, processor types and the
// sorted list of a fat file's slices.
#include "platform/MachOutils.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

constexpr std::uint32_t kCpuI386 = 7;
// The 64-bit types are the 32-bit number with 0x01000000 added: 7 gives 0x01000007, and PowerPC's
// 18 (0x12) gives 0x01000012.
constexpr std::uint32_t kCpuX86_64 = 0x01000007;
constexpr std::uint32_t kCpuPowerPC = 18;
constexpr std::uint32_t kCpuPowerPC64 = 0x01000012;
constexpr std::uint32_t kCpuARM64 = 0x0100000C;

// Writes a 32-bit value at the offset, growing the string with zeros as needed, so fields that are
// skipped read as 0. For 0xCAFEBABE the first byte is 0xCA in big-endian order (shift 24) and 0xBE
// in little-endian order (shift 0).
void Put(std::string& bytes, std::size_t offset, std::uint32_t value, bool bigEndian) {
  if (bytes.size() < offset + 4) bytes.resize(offset + 4, '\0');
  for (int index = 0; index < 4; ++index) {
    int shift = 8 * (bigEndian ? 3 - index : index);
    bytes[offset + index] = static_cast<char>((value >> shift) & 0xFF);
  }
}

// A 28-byte Mach-O header in the given byte order.
std::string MachHeader(bool is64, std::uint32_t cpu, std::uint32_t fileType, bool bigEndian) {
  std::string bytes;
  Put(bytes, 0, is64 ? 0xFEEDFACF : 0xFEEDFACE, bigEndian);
  Put(bytes, 4, cpu, bigEndian);
  Put(bytes, 12, fileType, bigEndian);
  // Writes nothing but zeros; it is here to stretch the header to its full 28 bytes.
  Put(bytes, 24, 0, bigEndian);
  return bytes;
}

// A fat file with its header in the given byte order and one slice per image, each slice's
// image placed after the table.
std::string FatFile(const std::vector<std::string>& slices, bool bigEndian = true) {
  std::string bytes;
  Put(bytes, 0, 0xCAFEBABE, bigEndian);
  Put(bytes, 4, static_cast<std::uint32_t>(slices.size()), bigEndian);
  // The table takes 8 bytes plus 20 per slice. With two slices of 28 bytes the images start at 48
  // and 76.
  std::size_t imageOffset = 8 + 20 * slices.size();
  for (std::size_t index = 0; index < slices.size(); ++index) {
    // Only the offset, 8 bytes into the record, is filled in. Processor type and size stay 0, so
    // the platforms the tests expect can only come from the images' own headers.
    Put(bytes, 8 + 20 * index + 8, static_cast<std::uint32_t>(imageOffset), bigEndian);
    // Matters in the first round, where it pads the rest of the table with zeros; later the string
    // already ends at imageOffset.
    bytes.resize(imageOffset);
    bytes += slices[index];
    imageOffset = bytes.size();
  }
  return bytes;
}

TEST(MachOutils, HeadersOfBothByteOrdersGiveModelAndProcessor) {
  // The last row has a processor number the reader doesn't know: the model still comes from the
  // magic number, so only the processor part of the platform reads "unknown".
  struct Case {
    bool is64;
    std::uint32_t cpu;
    bool bigEndian;
    MachOutils::TArchType arch;
    const char* platform;
  };
  const Case cases[] = {
      {false, kCpuI386, false, MachOutils::atI386, "darwin32-i386"},
      {true, kCpuX86_64, false, MachOutils::atX86_64, "darwin64-x86_64"},
      {false, kCpuPowerPC, true, MachOutils::atPowerPC, "darwin32-ppc"},
      {true, kCpuPowerPC64, true, MachOutils::atPowerPC64, "darwin64-ppc64"},
      {true, kCpuARM64, false, MachOutils::atARM64, "darwin64-arm64"},
      {true, 0x0100000D, false, MachOutils::atUnknown, "darwin64-unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    TStringStream stream(MachHeader(c.is64, c.cpu, 2, c.bigEndian));
    TMachOFile reader;
    ASSERT_TRUE(reader.LoadStream(0, stream));
    EXPECT_EQ(reader.MachineType(), c.arch);
    EXPECT_EQ(reader.Mach64(), c.is64);
    EXPECT_EQ(reader.Mach32(), !c.is64);
    EXPECT_EQ(reader.OSModel(), c.is64 ? MachOutils::wtDarwin64 : MachOutils::wtDarwin32);
    EXPECT_EQ(reader.TargetPlatform(), c.platform);
  }
}

TEST(MachOutils, FileTypeTellsExecutableFromDylib) {
  struct Case {
    std::uint32_t fileType;
    bool executable;
    bool dylib;
  };
  // Type 1 is neither of the two, so a reader that took one as the opposite of the other would
  // fail here.
  const Case cases[] = {{2, true, false}, {6, false, true}, {1, false, false}};
  for (const Case& c : cases) {
    // The type field has to be read in the byte order the magic number announced, hence both
    // orders for each type.
    for (bool bigEndian : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.fileType << (bigEndian ? " big" : " little"));
      TStringStream stream(MachHeader(true, kCpuARM64, c.fileType, bigEndian));
      TMachOFile reader;
      ASSERT_TRUE(reader.LoadStream(0, stream));
      EXPECT_EQ(reader.Executable(), c.executable);
      EXPECT_EQ(reader.Dylib(), c.dylib);
    }
  }
}

TEST(MachOutils, ReadsTheHeaderAtTheOffsetGiven) {
  // The filler puts the magic number at 100, so the same stream fails at offset 0 and loads at
  // 100, even on a reader that has just failed.
  TStringStream stream(std::string(100, 'x') + MachHeader(true, kCpuARM64, 2, false));
  TMachOFile reader;
  EXPECT_FALSE(reader.LoadStream(0, stream));
  ASSERT_TRUE(reader.LoadStream(100, stream));
  EXPECT_EQ(reader.TargetPlatform(), "darwin64-arm64");
}

TEST(MachOutils, UnrecognisedHeaderGivesFalseAndClearsTheReader) {
  TMachOFile reader;
  TStringStream good(MachHeader(true, kCpuARM64, 2, false));
  // Loads a good header first, so that values kept from it would show up after the failed loads
  // below.
  ASSERT_TRUE(reader.LoadStream(0, good));
  // No magic number, a header cut off inside its magic number (3 of 4 bytes), and an empty stream.
  for (const std::string& bytes :
       {std::string("not a Mach-O file at all, really"),
        MachHeader(true, kCpuARM64, 2, false).substr(0, 3), std::string()}) {
    TStringStream stream(bytes);
    EXPECT_FALSE(reader.LoadStream(0, stream));
    EXPECT_EQ(reader.MachineType(), MachOutils::atUnknown);
    EXPECT_FALSE(reader.Executable());
    EXPECT_EQ(reader.OSModel(), MachOutils::wtUnknown);
    // The model part is empty and the processor part "unknown", unlike the "darwin64-unknown" of a
    // valid header with a strange processor.
    EXPECT_EQ(reader.TargetPlatform(), "-unknown");
  }
}

TEST(MachOutils, TargetPlatformOfAFile) {
  ScopedFolder folder("macho");
  EXPECT_EQ(TMachOFile::TargetPlatformAsStringForExe(
                folder.Write("app", MachHeader(true, kCpuX86_64, 2, false))),
            "darwin64-x86_64");
  // For a file that isn't Mach-O this function gives an empty string, not the "-unknown" of a
  // reader that failed to load.
  EXPECT_EQ(TMachOFile::TargetPlatformAsStringForExe(folder.Write("text", "hello")), "");
  // The suffix makes a path in an existing folder that names no file: a missing file raises, where
  // an unrecognised one only gives an empty string.
  EXPECT_THROW(TMachOFile::TargetPlatformAsStringForExe(folder.Write("x", "") + "-missing"),
               EFOpenError);
}

TEST(FATFile, ListsEverySliceSortedAndJoinedBySlash) {
  const std::string arm64 = MachHeader(true, kCpuARM64, 2, false);
  const std::string x86_64 = MachHeader(true, kCpuX86_64, 2, false);
  const std::string ppc = MachHeader(false, kCpuPowerPC, 2, true);
  struct Case {
    const char* name;
    std::string bytes;
    const char* platforms;
  };
  // The order is that of the text, not of the file: x86_64 comes first in the file but last in the
  // list, and "-unknown" leads because a dash sorts before "d". The 28 bytes of 'z' are as long as
  // a header, so that slice fails on its magic number and not on its length. A file with no slices
  // still counts as fat.
  const Case cases[] = {
      {"big-endian header", FatFile({x86_64, arm64}), "darwin64-arm64/darwin64-x86_64"},
      {"little-endian header", FatFile({x86_64, arm64}, false), "darwin64-arm64/darwin64-x86_64"},
      {"one line per slice", FatFile({arm64, arm64}), "darwin64-arm64/darwin64-arm64"},
      {"slice not Mach-O", FatFile({ppc, std::string(28, 'z'), arm64}),
       "-unknown/darwin32-ppc/darwin64-arm64"},
      {"no slices", FatFile({}), ""},
  };
  ScopedFolder folder("macho");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string fileName = folder.Write("universal", c.bytes);
    TFATFile reader;
    ASSERT_TRUE(reader.LoadFile(fileName));
    EXPECT_TRUE(reader.FAT());
    EXPECT_EQ(reader.TargetPlatforms(), c.platforms);
    EXPECT_EQ(TFATFile::TargetPlatformAsStringForExe(fileName), c.platforms);
  }
}

TEST(FATFile, SliceCountBeyondTheFileReadsOnlyTheRecordsInIt) {
  // A Java class file shares the fat magic; its version words make a slice count of 52.
  std::string classFile = FatFile({MachHeader(true, kCpuARM64, 2, false)});
  // The file has 56 bytes: 8 of header, one 20-byte record and a 28-byte image. Records would
  // start at 8, 28 and 48, and the third would run to 68, past the end, so two are read. The
  // second one's offset field falls on byte 36, a zero in the image's header.
  Put(classFile, 4, 52, true);
  std::string hugeCount = classFile;
  // The largest count there is: 20 times it doesn't fit in 32 bits, yet the list must come out the
  // same as for 52.
  Put(hugeCount, 4, 0xFFFFFFFF, true);
  ScopedFolder folder("macho");
  for (const std::string& bytes : {classFile, hugeCount}) {
    TFATFile reader;
    ASSERT_TRUE(reader.LoadFile(folder.Write("class", bytes)));
    // The one real record, then one more cut from the slice's own bytes (offset 0: the fat
    // header, not Mach-O); nothing beyond the end of the file.
    EXPECT_EQ(reader.TargetPlatforms(), "-unknown/darwin64-arm64");
  }
}

TEST(FATFile, OtherFilesAreNotFat) {
  ScopedFolder folder("macho");
  // A plain Mach-O file is valid but has no slice table, the second holds only half of the magic
  // number, and the last is empty. None raises; each gives false and an empty platform list.
  for (const std::string& bytes :
       {MachHeader(true, kCpuARM64, 2, false), std::string("\xCA\xFE"), std::string()}) {
    std::string fileName = folder.Write("file", bytes);
    TFATFile reader;
    EXPECT_FALSE(reader.LoadFile(fileName));
    EXPECT_FALSE(reader.FAT());
    EXPECT_EQ(TFATFile::TargetPlatformAsStringForExe(fileName), "");
  }
}

}  // namespace
}  // namespace halyard
