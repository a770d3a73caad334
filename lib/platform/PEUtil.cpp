// Reader of the headers of Windows PE executables.
#include "platform/PEUtil.h"

#include <bit>
#include <cstring>

#include "core/Exception.h"
#include "core/Streams.h"

namespace halyard {
namespace {

// The header records are filled straight from the file's bytes, which are little-endian.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint16_t kDosMagic = 0x5A4D;  // "MZ"
constexpr std::uint32_t kMaxNewHeaderOffset = 1024;
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kOptionalMagicPE32 = 0x010B;
constexpr std::uint16_t kOptionalMagicPE32Plus = 0x020B;
constexpr char kNoPeSignature[] = "Invalild EXE File PE signature not found";

// Reads up to `size` bytes at `offset`; a short file leaves the rest of the record as it was.
void ReadRecordAt(TStream& stream, std::int64_t offset, void* record, std::int64_t size) {
  stream.Seek(offset, soBeginning);
  stream.Read(record, size);
}

}  // namespace

TPEFile::TPEFile() = default;
TPEFile::~TPEFile() = default;

bool TPEFile::LoadFromExe(const std::string& exeFileName) {
  using namespace PEUtil;
  FFileStream.reset();
  // A reader used for several files must not report the machine of an earlier one.
  Fdos_hdr = {};
  FPEHdr = {};
  FMachineType = atUnknown;
  FWindowsModel = wtUnknown;
  FPE32Plus = false;
  FPE32 = false;

  FFileStream = std::make_unique<TFileStream>(exeFileName, fmOpenRead | fmShareDenyWrite);
  ReadRecordAt(*FFileStream, 0, &Fdos_hdr, sizeof Fdos_hdr);
  if (Fdos_hdr.e_magic != kDosMagic || Fdos_hdr.e_lfanew >= kMaxNewHeaderOffset) return false;

  ReadRecordAt(*FFileStream, Fdos_hdr.e_lfanew, &FPEHdr, sizeof FPEHdr);
  if (FPEHdr.pe_magic != kPeSignature) throw Exception(kNoPeSignature);

  switch (FPEHdr.coffhdr.Machine) {
    case 0x0000:
      FMachineType = atUnknown;
      FWindowsModel = wtUnknown;
      break;
    case 0x014C:
      FMachineType = atI386;
      FWindowsModel = wtWin32;
      break;
    case 0x0200:
      FMachineType = atIA64;
      FWindowsModel = wtWin64;
      break;
    case 0x8664:
      FMachineType = atAMDx64;
      FWindowsModel = wtWin64;
      break;
    default:
      break;
  }
  FPE32Plus = FPEHdr.opthdr.magic == kOptionalMagicPE32Plus;
  FPE32 = FPEHdr.opthdr.magic == kOptionalMagicPE32;
  return true;
}

std::string TPEFile::MachineTypeAsString() const {
  switch (FMachineType) {
    case PEUtil::atI386:
      return "i386";
    case PEUtil::atAMDx64:
      return "x64";
    case PEUtil::atIA64:
      return "IA64";
    default:
      return "unknown";
  }
}

std::string TPEFile::WindowsModelAsString() const {
  switch (FWindowsModel) {
    case PEUtil::wtWin32:
      return "win32";
    case PEUtil::wtWin64:
      return "win64";
    default:
      return "unknownOSplatform";
  }
}

std::string TPEFile::TargetPlatform() const {
  return WindowsModelAsString() + "-" + MachineTypeAsString();
}

std::string TPEFile::TargetPlatformAsStringForExe(const std::string& exeFileName) {
  TPEFile reader;
  return reader.LoadFromExe(exeFileName) ? reader.TargetPlatform() : std::string();
}

}  // namespace halyard
