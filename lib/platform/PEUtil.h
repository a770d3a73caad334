// Reader of the headers of Windows PE executables: which Windows model and processor a file was
// built for, as a target-platform text such as "win64-x64".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace halyard {

class TFileStream;

// The MS-DOS stub header that starts every PE file (64 bytes, little-endian).
struct Tdos_hdr {
  std::uint16_t e_magic;
  std::uint16_t e_cblp;
  std::uint16_t e_cp;
  std::uint16_t e_crlc;
  std::uint16_t e_cpadhdr;
  std::uint16_t e_minalloc;
  std::uint16_t e_maxalloc;
  std::uint16_t e_ss;
  std::uint16_t e_sp;
  std::uint16_t e_csum;
  std::uint16_t e_ip;
  std::uint16_t e_cs;
  std::uint16_t e_lfarlc;
  std::uint16_t e_ovno;
  std::uint16_t e_res[4];
  std::uint16_t e_oemid;
  std::uint16_t e_oeminfo;
  std::uint16_t e_res2[10];
  std::uint32_t e_lfanew;  // file offset of the PE signature
};

// The COFF file header that follows the PE signature (20 bytes).
struct Tcoff_hdr {
  std::uint16_t Machine;
  std::uint16_t nsections;
  std::uint32_t timedate;
  std::uint32_t symptr;
  std::uint32_t nsymbols;
  std::uint16_t optsize;
  std::uint16_t flags;
};

// The common start of the optional header (28 bytes); `magic` tells PE32 from PE32+.
struct Toptional_hdr {
  std::uint16_t magic;
  std::uint8_t MajorLinkerVersion;
  std::uint8_t MinorLinkerVersion;
  std::uint32_t SizeOfCode;
  std::uint32_t SizeOfInitializedData;
  std::uint32_t SizeOfUninitializedData;
  std::uint32_t AddressOfEntryPoint;
  std::uint32_t BaseOfCode;
  std::uint32_t BaseOfData;
};

// The PE signature, the COFF header and the start of the optional header (52 bytes).
struct TPeHdr {
  std::uint32_t pe_magic;
  Tcoff_hdr coffhdr;
  union {
    Toptional_hdr opthdr;
    std::uint8_t optbytes[28];
  };
};

static_assert(sizeof(Tdos_hdr) == 64 && sizeof(Tcoff_hdr) == 20 && sizeof(Toptional_hdr) == 28 &&
              sizeof(TPeHdr) == 52);

namespace PEUtil {
enum TArchType { atUnknown, atI386, atAMDx64, atIA64 };
enum TWindowsModel { wtUnknown, wtWin32, wtWin64 };
}  // namespace PEUtil

// Reads the DOS stub and PE headers of a Windows executable and names its target platform.
class TPEFile {
 public:
  TPEFile();
  TPEFile(const TPEFile&) = delete;
  TPEFile& operator=(const TPEFile&) = delete;
  ~TPEFile();

  // True when the file starts with an "MZ" stub whose new-header offset lies below 1024 and whose
  // PE header was read. Raises Exception "Invalild EXE File PE signature not found" when that
  // header lacks the "PE\0\0" signature, and the stream's open error when the file cannot be
  // opened. The file stays open until the next load or the reader's end.
  bool LoadFromExe(const std::string& exeFileName);

  const Tdos_hdr& dos_hdr() const { return Fdos_hdr; }
  const TPeHdr& PEHdr() const { return FPEHdr; }
  PEUtil::TArchType MachineType() const { return FMachineType; }
  PEUtil::TWindowsModel WindowsModel() const { return FWindowsModel; }
  bool PE32Plus() const { return FPE32Plus; }
  bool PE32() const { return FPE32; }

  // "i386", "x64", "IA64" or "unknown".
  std::string MachineTypeAsString() const;
  // "unknownOSplatform", "win32" or "win64".
  std::string WindowsModelAsString() const;
  // Model and machine joined by "-": "win64-x64", "win32-i386", "unknownOSplatform-unknown".
  std::string TargetPlatform() const;

  // The target platform of the file, or "" when it is not a PE file. Raises as LoadFromExe.
  static std::string TargetPlatformAsStringForExe(const std::string& exeFileName);

 private:
  std::unique_ptr<TFileStream> FFileStream;
  TPeHdr FPEHdr{};
  PEUtil::TArchType FMachineType = PEUtil::atUnknown;
  Tdos_hdr Fdos_hdr{};
  bool FPE32Plus = false;
  bool FPE32 = false;
  PEUtil::TWindowsModel FWindowsModel = PEUtil::wtUnknown;
};

}  // namespace halyard
