// Reader of ELF headers: the ABI, word size and processor a file was built for, as a target
// platform text such as "SysV-64-x86_64", and the content of a named section of the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace halyard {

class TStream;
class TFileStream;

// The 16-byte identification at the start of an ELF file: "\x7F" "ELF", class, data encoding,
// identification version, OS/ABI, ...
union Te_ident {
  char AsChars[16];
  std::uint8_t AsBytes[16];
  std::uint32_t Magic;
};

// The ELF header of a 32-bit file (52 bytes).
struct Elf32_Ehdr {
  Te_ident e_ident;
  std::uint16_t e_type;
  std::uint16_t e_machine;
  std::uint32_t e_version;
  std::uint32_t e_entry;
  std::uint32_t e_phoff;
  std::uint32_t e_shoff;
  std::uint32_t e_flags;
  std::uint16_t e_ehsize;
  std::uint16_t e_phentsize;
  std::uint16_t e_phnum;
  std::uint16_t e_shentsize;
  std::uint16_t e_shnum;
  std::uint16_t e_shstrndx;
};

// The ELF header of a 64-bit file (64 bytes).
struct Elf64_Ehdr {
  Te_ident e_ident;
  std::uint16_t e_type;
  std::uint16_t e_machine;
  std::uint32_t e_version;
  std::uint64_t e_entry;
  std::uint64_t e_phoff;
  std::uint64_t e_shoff;
  std::uint32_t e_flags;
  std::uint16_t e_ehsize;
  std::uint16_t e_phentsize;
  std::uint16_t e_phnum;
  std::uint16_t e_shentsize;
  std::uint16_t e_shnum;
  std::uint16_t e_shstrndx;
};

// Both forms over the same 64 bytes; e_ident, e_type, e_machine and e_version lie at the same
// offsets in each.
union Elf_Ehdr {
  Elf32_Ehdr Elf32;
  Elf64_Ehdr Elf64;
};

static_assert(sizeof(Te_ident) == 16 && sizeof(Elf32_Ehdr) == 52 && sizeof(Elf64_Ehdr) == 64 &&
              sizeof(Elf_Ehdr) == 64);

// Reads an ELF header and names the file's target platform; also finds a section by name.
class TElfFile {
 public:
  TElfFile();
  TElfFile(const TElfFile&) = delete;
  TElfFile& operator=(const TElfFile&) = delete;
  ~TElfFile();

  // Opens the file (keeping it open until the next load or the reader's end) and reads the
  // header at offset 0. Raises the stream's open error.
  bool LoadFile(const std::string& executableFile);
  // True when a valid ELF identification of class 32 or 64 starts at `offset`: the magic, a
  // non-zero identification version and a non-zero e_version. The stream stays the caller's and
  // must outlive later calls of ReadSection.
  bool LoadStream(std::uint32_t offset, TStream& stream);
  // Resets Class32 and Class64.
  void Clear();

  bool Class32() const { return FClass32; }
  bool Class64() const { return FClass64; }
  // e_machine and e_type are taken little-endian whatever the file's data encoding says.
  std::uint16_t MachineType() const { return Felf_Hhdr.Elf32.e_machine; }
  std::uint8_t ABI() const { return Felf_Hhdr.Elf32.e_ident.AsBytes[7]; }
  bool Executable() const { return Felf_Hhdr.Elf32.e_type == 2; }
  bool SharedObject() const { return Felf_Hhdr.Elf32.e_type == 3; }

  // Texts of the machine number ("AMD x86-64 architecture" / "x86_64") and of the OS/ABI byte
  // ("UNIX System V ABI" / "SysV"); "" for numbers outside the tables.
  std::string MachineTypeAsString() const;
  std::string MachineTypeAsShortDescription() const;
  std::string AbiAsString() const;
  std::string AbiAsShortDescription() const;
  // "-64", "-32" or "".
  std::string ClassAsString() const;
  // ABI, class, "-" and machine: "SysV-64-x86_64".
  std::string TargetPlatform() const;

  // After a successful load: the bytes of the first section called `sectionName`, read through
  // the section table in the file's own byte order. False when the file has no such section or
  // its section table or the section lies outside the file, or the section holds more than
  // `maxSize` bytes. A section without file content (such as .bss) gives empty content.
  bool ReadSection(const std::string& sectionName, std::string& content,
                   std::uint64_t maxSize = kMaxSectionSize);
  static constexpr std::uint64_t kMaxSectionSize = 1u << 20;

  // The target platform of the file, or "" when it is not an ELF file. Raises as LoadFile.
  static std::string TargetPlatformAsStringForExe(const std::string& exeFileName);

 private:
  std::unique_ptr<TFileStream> Ffs;
  TStream* FStream = nullptr;  // the stream of the last successful load
  std::uint32_t FOffset = 0;   // where the ELF image starts in that stream
  bool FClass32 = false;
  bool FClass64 = false;
  Elf_Ehdr Felf_Hhdr{};
};

}  // namespace halyard
