// Readers of Mach-O executables and of fat (multi-architecture) Mach-O files: which Darwin model
// and processor a file was built for, as texts such as "darwin64-arm64".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace halyard {

class TStream;
class TFileStream;

// The Mach-O header (28 bytes), in the byte order of the file.
struct mach_header {
  std::uint32_t magic;
  std::int32_t cputype;
  std::int32_t cpusubtype;
  std::uint32_t filetype;
  std::uint32_t ncmds;
  std::uint32_t sizeofcmds;
  std::uint32_t flags;
};

// The header of a fat file (8 bytes), followed by `nfat_arch` fat_arch records.
struct fat_header {
  std::uint32_t magic;
  std::uint32_t nfat_arch;
};

// One slice of a fat file (20 bytes): its processor and where its Mach-O image lies.
struct fat_arch {
  std::int32_t cputype;
  std::int32_t cpusubtype;
  std::uint32_t offset;
  std::uint32_t size;
  std::uint32_t align;
};

static_assert(sizeof(mach_header) == 28 && sizeof(fat_header) == 8 && sizeof(fat_arch) == 20);

namespace MachOutils {
enum TArchType { atUnknown, atI386, atX86_64, atPowerPC, atPowerPC64, atARM64 };
enum TDarwinModel { wtUnknown, wtDarwin32, wtDarwin64 };
}  // namespace MachOutils

// Reads a Mach-O header, at the start of a file or at a slice's offset in a fat file.
class TMachOFile {
 public:
  TMachOFile();
  TMachOFile(const TMachOFile&) = delete;
  TMachOFile& operator=(const TMachOFile&) = delete;
  ~TMachOFile();

  // Opens the file (keeping it open until the next load or the reader's end) and reads the
  // header at offset 0. Raises the stream's open error.
  bool LoadFile(const std::string& executableFile);
  // True when a Mach-O header of either byte order starts at `offset` of the stream. Reads only
  // the header; the stream stays the caller's.
  bool LoadStream(std::uint32_t offset, TStream& stream);
  // Resets the flags and the machine type.
  void Clear();

  MachOutils::TArchType MachineType() const { return FMachineType; }
  bool Dylib() const { return FDylib; }
  bool Executable() const { return FExecutable; }
  bool Mach32() const { return FMach32; }
  bool Mach64() const { return FMach64; }
  MachOutils::TDarwinModel OSModel() const;

  // "i386", "x86_64", "ppc", "ppc64", "arm64" or "unknown".
  std::string MachineTypeAsString() const;
  // "darwin32", "darwin64" or "".
  std::string OSModelAsString() const;
  // Model and machine joined by "-": "darwin64-arm64"; a header not recognised gives "-unknown".
  std::string TargetPlatform() const;

  // The target platform of the file, or "" when it is not a Mach-O file. Raises as LoadFile.
  static std::string TargetPlatformAsStringForExe(const std::string& exeFileName);

 private:
  MachOutils::TArchType FMachineType = MachOutils::atUnknown;
  bool FDylib = false;
  bool FExecutable = false;
  std::unique_ptr<TFileStream> Ffs;
  bool FMach32 = false;
  bool FMach64 = false;
  mach_header FMach_header{};
  bool FReverseEndian = false;
};

// Reads the header of a fat file and the Mach-O header of each of its slices.
class TFATFile {
 public:
  TFATFile();
  TFATFile(const TFATFile&) = delete;
  TFATFile& operator=(const TFATFile&) = delete;
  ~TFATFile();

  // True when the file has a fat header (of either byte order); TargetPlatforms then lists the
  // platform of every slice. Raises the stream's open error.
  bool LoadFile(const std::string& executableFile);

  bool FAT() const { return FFAT; }
  // The slices' platforms, one per slice, sorted case-sensitively and joined by "/":
  // "darwin64-arm64/darwin64-x86_64".
  const std::string& TargetPlatforms() const { return FTargetPlatforms; }

  // TargetPlatforms of the file, or "" when it is not a fat file. Raises as LoadFile.
  static std::string TargetPlatformAsStringForExe(const std::string& exeFileName);

 private:
  bool FFAT = false;
  fat_arch Ffat_arch{};
  fat_header Ffat_header{};
  std::unique_ptr<TFileStream> Ffs;
  bool FReverseEndian = false;
  std::string FTargetPlatforms;
};

}  // namespace halyard
