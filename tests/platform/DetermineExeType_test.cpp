// The format search behind GetExeTargetPlatform: PE, then Mach-O, then fat, then ELF.
#include "platform/DetermineExeType.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// Lowest byte first: 0x8664 becomes 64 86 00 00, which is why PeFile can cut the first two bytes
// out as a 16-bit field.
std::string LE32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int index = 0; index < 4; ++index) bytes[index] = static_cast<char>(value >> (8 * index));
  return bytes;
}

std::string BE32(std::uint32_t value) {
  std::string bytes = LE32(value);
  return std::string(bytes.rbegin(), bytes.rend());
}

// An "MZ" stub with its PE header at `newHeader`.
std::string PeFile(std::uint16_t machine, std::uint32_t newHeader = 0x40) {
  // The offset field fills bytes 60 to 63, so `newHeader` must be at least 64 or the signature
  // would overwrite it.
  std::string bytes(newHeader + 52, '\0');
  bytes.replace(0, 2, "MZ");
  bytes.replace(60, 4, LE32(newHeader));
  // The explicit length keeps the two NULs, which a plain literal would lose.
  bytes.replace(newHeader, 4, std::string("PE\0\0", 4));
  bytes.replace(newHeader + 4, 4, LE32(machine).substr(0, 2));
  return bytes;
}

// Gives 28 bytes, the 64-bit Mach-O header without its last four-byte field.
std::string MachO64(std::uint32_t cpu) {
  std::string bytes = LE32(0xFEEDFACF) + LE32(cpu) + LE32(0) + LE32(2);
  return bytes + std::string(12, '\0');
}

std::string Elf64(std::uint8_t abi, std::uint16_t machine) {
  std::string bytes(64, '\0');
  // The literal is split after \x7F because the E of "ELF" would otherwise be read as another hex
  // digit.
  bytes.replace(0, 8,
                std::string("\x7F"
                            "ELF\x02\x01\x01",
                            7) +
                    static_cast<char>(abi));
  bytes[16] = 2;
  bytes[18] = static_cast<char>(machine & 0xFF);
  bytes[19] = static_cast<char>(machine >> 8);
  bytes[20] = 1;
  return bytes;
}

TEST(DetermineExeType, EachFormatNamesItsPlatform) {
  // Fat headers are big-endian, the slices inside little-endian. The 8-byte header and two 20-byte
  // entries put the first slice at 48; four padding bytes fill its 32, so the second starts at 80.
  std::string fat = BE32(0xCAFEBABE) + BE32(2);
  fat += BE32(0x0100000C) + BE32(0) + BE32(48) + BE32(32) + BE32(0);
  fat += BE32(0x01000007) + BE32(0) + BE32(80) + BE32(32) + BE32(0);
  fat += MachO64(0x0100000C) + std::string(4, '\0') + MachO64(0x01000007);
  struct Case {
    const char* name;
    std::string bytes;
    const char* platform;
  };
  const Case cases[] = {
      {"Windows x64", PeFile(0x8664), "win64-x64"},
      {"Windows i386", PeFile(0x014C), "win32-i386"},
      {"Windows ARM64", PeFile(0xAA64), "unknownOSplatform-unknown"},
      {"Mach-O", MachO64(0x0100000C), "darwin64-arm64"},
      {"fat", fat, "darwin64-arm64/darwin64-x86_64"},
      {"Linux ELF", Elf64(3, 62), "Linux-64-x86_64"},
      {"System V ELF", Elf64(0, 62), "SysV-64-x86_64"},
      {"AArch64 ELF", Elf64(0, 183), "SysV-64-"},
      // Not a PE file for the reader: the search goes on, and nothing else knows it either.
      {"MZ with a far header", PeFile(0x8664, 1024), ""},
      {"text", "#!/bin/sh\necho hello\n", ""},
      {"empty", "", ""},
  };
  ScopedFolder folder("exetype");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file name is the same for each case, so only the bytes can decide the answer.
    EXPECT_EQ(GetExeTargetPlatform(folder.Write("program", c.bytes)), c.platform);
  }
}

// A broken signature behind a valid header offset raises, whereas the far header above merely lets
// the search go on.
TEST(DetermineExeType, ErrorsOfTheReadersPropagate) {
  ScopedFolder folder("exetype");
  std::string noSignature = PeFile(0x8664);
  noSignature[0x40] = 'X';
  try {
    GetExeTargetPlatform(folder.Write("bad.exe", noSignature));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalild EXE File PE signature not found");
  }
  EXPECT_THROW(GetExeTargetPlatform(folder.Write("x", "") + "-missing"), EFOpenError);
}

TEST(DetermineExeType, RunningProgramIsAnElfProgram) {
  std::string platform = GetExeTargetPlatform("/proc/self/exe");
  // Only the 64-bit part is checked, since the ABI and machine names depend on the build.
  EXPECT_NE(platform.find("-64-"), std::string::npos) << platform;
}

}  // namespace
}  // namespace halyard
