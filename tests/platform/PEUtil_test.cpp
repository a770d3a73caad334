// The PE header reader: machine codes, the Windows model, the "MZ" and PE signature checks.
#include "platform/PEUtil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"

namespace halyard {
namespace {

// A private folder for the fixture files of one test.
class TFixtureFolder {
 public:
  TFixtureFolder() {
    std::string pattern = testing::TempDir() + "peutil-XXXXXX";
    FPath = mkdtemp(pattern.data());
  }
  ~TFixtureFolder() { std::filesystem::remove_all(FPath); }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::string fileName = FPath + "/" + name;
    WriteStringToFile(fileName, std::string(bytes.begin(), bytes.end()));
    return fileName;
  }

 private:
  std::string FPath;
};

void PutLE(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value, int size) {
  if (bytes.size() < offset + size) bytes.resize(offset + size);
  for (int index = 0; index < size; ++index) bytes[offset + index] = (value >> (8 * index)) & 0xFF;
}

// An "MZ" stub pointing at a PE header at `newHeader`, with the machine and optional-header magic
// given.
std::vector<std::uint8_t> PeImage(std::uint16_t machine, std::uint16_t optionalMagic = 0x020B,
                                  std::uint32_t newHeader = 0x80) {
  std::vector<std::uint8_t> bytes(newHeader + 52, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  PutLE(bytes, 60, newHeader, 4);
  std::memcpy(bytes.data() + newHeader, "PE\0\0", 4);
  PutLE(bytes, newHeader + 4, machine, 2);
  PutLE(bytes, newHeader + 24, optionalMagic, 2);
  return bytes;
}

TEST(PEUtil, MachineCodesGiveModelAndProcessor) {
  struct Case {
    std::uint16_t machine;
    PEUtil::TArchType arch;
    PEUtil::TWindowsModel model;
    const char* platform;
  };
  const Case cases[] = {
      {0x014C, PEUtil::atI386, PEUtil::wtWin32, "win32-i386"},
      {0x8664, PEUtil::atAMDx64, PEUtil::wtWin64, "win64-x64"},
      {0x0200, PEUtil::atIA64, PEUtil::wtWin64, "win64-IA64"},
      {0x0000, PEUtil::atUnknown, PEUtil::wtUnknown, "unknownOSplatform-unknown"},
      // ARM64 is recognised as a PE file but not as a processor of this reader.
      {0xAA64, PEUtil::atUnknown, PEUtil::wtUnknown, "unknownOSplatform-unknown"},
  };
  TFixtureFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    TPEFile reader;
    ASSERT_TRUE(reader.LoadFromExe(folder.Write("app.exe", PeImage(c.machine))));
    EXPECT_EQ(reader.MachineType(), c.arch);
    EXPECT_EQ(reader.WindowsModel(), c.model);
    EXPECT_EQ(reader.PEHdr().coffhdr.Machine, c.machine);
    EXPECT_EQ(reader.TargetPlatform(), c.platform);
    EXPECT_EQ(TPEFile::TargetPlatformAsStringForExe(folder.Write("again.exe", PeImage(c.machine))),
              c.platform);
  }
}

TEST(PEUtil, OptionalHeaderMagicTellsPE32FromPE32Plus) {
  struct Case {
    std::uint16_t magic;
    bool pe32;
    bool pe32Plus;
  };
  const Case cases[] = {{0x010B, true, false}, {0x020B, false, true}, {0x0107, false, false}};
  TFixtureFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    TPEFile reader;
    ASSERT_TRUE(reader.LoadFromExe(folder.Write("app.exe", PeImage(0x014C, c.magic))));
    EXPECT_EQ(reader.PE32(), c.pe32);
    EXPECT_EQ(reader.PE32Plus(), c.pe32Plus);
    EXPECT_EQ(reader.PEHdr().optbytes[0], c.magic & 0xFF);
  }
}

TEST(PEUtil, MissingPeSignatureRaisesTheGeneralException) {
  TFixtureFolder folder;
  std::vector<std::uint8_t> noSignature = PeImage(0x8664);
  noSignature[0x80] = 'N';
  // A new-header offset just inside the limit that points past the end reads zeros: no signature.
  std::vector<std::uint8_t> pastTheEnd = PeImage(0x8664);
  PutLE(pastTheEnd, 60, 1023, 4);
  for (const auto& image : {noSignature, pastTheEnd}) {
    TPEFile reader;
    try {
      reader.LoadFromExe(folder.Write("bad.exe", image));
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), "Exception");
      EXPECT_EQ(e.Message(), "Invalild EXE File PE signature not found");
    }
  }
}

TEST(PEUtil, FilesThatAreNotPeFilesGiveFalseWithoutError) {
  std::vector<std::uint8_t> farHeader = PeImage(0x8664, 0x020B, 1024);
  std::vector<std::uint8_t> lowerCaseMagic = PeImage(0x8664);
  lowerCaseMagic[0] = 'm';
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"new header at 1024", farHeader},
      {"no MZ", lowerCaseMagic},
      {"one byte", {'M'}},
      {"empty", {}},
      {"ELF", {0x7F, 'E', 'L', 'F', 2, 1, 1, 0}},
  };
  TFixtureFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string fileName = folder.Write("file.bin", c.bytes);
    TPEFile reader;
    EXPECT_FALSE(reader.LoadFromExe(fileName));
    EXPECT_EQ(TPEFile::TargetPlatformAsStringForExe(fileName), "");
  }
}

TEST(PEUtil, MissingFileRaisesTheOpenError) {
  TFixtureFolder folder;
  EXPECT_THROW(TPEFile::TargetPlatformAsStringForExe(folder.Write("x", {}) + "-missing"),
               EFOpenError);
}

TEST(PEUtil, ReusedReaderDoesNotKeepTheMachineOfAnEarlierFile) {
  TFixtureFolder folder;
  TPEFile reader;
  ASSERT_TRUE(reader.LoadFromExe(folder.Write("x64.exe", PeImage(0x8664))));
  ASSERT_TRUE(reader.LoadFromExe(folder.Write("arm64.exe", PeImage(0xAA64))));
  EXPECT_EQ(reader.TargetPlatform(), "unknownOSplatform-unknown");
  EXPECT_FALSE(reader.LoadFromExe(folder.Write("text.txt", {'h', 'i'})));
  EXPECT_EQ(reader.TargetPlatform(), "unknownOSplatform-unknown");
}

}  // namespace
}  // namespace halyard
