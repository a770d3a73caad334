// Readers of Mach-O and fat Mach-O headers.
#include "platform/MachOutils.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "core/Streams.h"

namespace halyard {
namespace {

// The header records are filled straight from the file's bytes; "as read" means little-endian.
static_assert(std::endian::native == std::endian::little);

// Each magic is listed in both byte orders, as a little-endian host reads it. A 64-bit file that
// begins with the bytes CF FA ED FE gives 0xFEEDFACF and needs no swapping. One that begins with
// FE ED FA CF gives 0xCFFAEDFE, which says that its other fields must be swapped too.
constexpr std::uint32_t kMachMagic32 = 0xFEEDFACE;
constexpr std::uint32_t kMachCigam32 = 0xCEFAEDFE;
constexpr std::uint32_t kMachMagic64 = 0xFEEDFACF;
constexpr std::uint32_t kMachCigam64 = 0xCFFAEDFE;
constexpr std::uint32_t kFatMagic = 0xCAFEBABE;
constexpr std::uint32_t kFatCigam = 0xBEBAFECA;

constexpr std::uint32_t kCpuI386 = 7;
// A 64-bit processor type is its 32-bit family number with 0x01000000 added: 7 becomes 0x01000007,
// and PowerPC's 18 (0x12) becomes 0x01000012.
constexpr std::uint32_t kCpuX86_64 = 0x01000007;
constexpr std::uint32_t kCpuPowerPC = 18;
constexpr std::uint32_t kCpuPowerPC64 = 0x01000012;
constexpr std::uint32_t kCpuARM64 = 0x0100000C;

constexpr std::uint32_t kFileTypeExecute = 2;
constexpr std::uint32_t kFileTypeDylib = 6;

// Held as 64-bit values so that the record offsets and the division of the file size below are
// done in 64 bits.
constexpr std::int64_t kFatHeaderSize = sizeof(fat_header);
constexpr std::int64_t kFatArchSize = sizeof(fat_arch);

// Header records stay in file order in memory; a field goes through here when it is used, with the
// flag that the magic set.
std::uint32_t Swapped(std::uint32_t value, bool reverse) {
  return reverse ? __builtin_bswap32(value) : value;
}

// Reads up to `size` bytes at `offset`; the record is cleared first, so a short file leaves
// zeros behind and fails the magic tests.
void ReadRecordOrZerosAt(TStream& stream, std::int64_t offset, void* record, std::int64_t size) {
  std::fill_n(static_cast<char*>(record), size, '\0');
  stream.Seek(offset, soBeginning);
  stream.Read(record, size);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMachOFile

TMachOFile::TMachOFile() = default;
TMachOFile::~TMachOFile() = default;

bool TMachOFile::LoadFile(const std::string& executableFile) {
  // The earlier file is closed first, so an open that raises leaves the reader holding no file.
  Ffs.reset();
  Ffs = std::make_unique<TFileStream>(executableFile, fmOpenRead | fmShareDenyWrite);
  return LoadStream(0, *Ffs);
}

// The magic alone settles the word size, the byte order and the result; processor and file type
// are decoded only after it is recognised.
bool TMachOFile::LoadStream(std::uint32_t offset, TStream& stream) {
  using namespace MachOutils;
  // TFATFile runs one reader over many slices. Without this reset, a byte-swapped slice would
  // leave FReverseEndian set for the next one.
  Clear();
  ReadRecordOrZerosAt(stream, offset, &FMach_header, sizeof FMach_header);
  switch (FMach_header.magic) {
    case kMachMagic32:
      FMach32 = true;
      break;
    case kMachCigam32:
      FMach32 = true;
      FReverseEndian = true;
      break;
    case kMachMagic64:
      FMach64 = true;
      break;
    case kMachCigam64:
      FMach64 = true;
      FReverseEndian = true;
      break;
    default:
      // Everything is still cleared here, so TargetPlatform gives "-unknown" after a failed load.
      return false;
  }
  switch (Swapped(static_cast<std::uint32_t>(FMach_header.cputype), FReverseEndian)) {
    case kCpuI386:
      FMachineType = atI386;
      break;
    case kCpuX86_64:
      FMachineType = atX86_64;
      break;
    case kCpuPowerPC:
      FMachineType = atPowerPC;
      break;
    case kCpuPowerPC64:
      FMachineType = atPowerPC64;
      break;
    case kCpuARM64:
      FMachineType = atARM64;
      break;
    // An unlisted processor does not fail the load: a 64-bit header then reads as
    // "darwin64-unknown".
    default:
      FMachineType = atUnknown;
      break;
  }
  // Other file types, such as object files, leave both flags false and still load.
  std::uint32_t fileType = Swapped(FMach_header.filetype, FReverseEndian);
  FExecutable = fileType == kFileTypeExecute;
  FDylib = fileType == kFileTypeDylib;
  return true;
}

// Leaves FMach_header and the open file alone; LoadStream overwrites the header right after this
// call.
void TMachOFile::Clear() {
  FMachineType = MachOutils::atUnknown;
  FDylib = false;
  FExecutable = false;
  FMach32 = false;
  FMach64 = false;
  FReverseEndian = false;
}

// LoadStream sets at most one of the two flags, so the order of these tests does not matter.
MachOutils::TDarwinModel TMachOFile::OSModel() const {
  if (FMach64) return MachOutils::wtDarwin64;
  if (FMach32) return MachOutils::wtDarwin32;
  return MachOutils::wtUnknown;
}

std::string TMachOFile::MachineTypeAsString() const {
  switch (FMachineType) {
    case MachOutils::atI386:
      return "i386";
    case MachOutils::atX86_64:
      return "x86_64";
    case MachOutils::atPowerPC:
      return "ppc";
    case MachOutils::atPowerPC64:
      return "ppc64";
    case MachOutils::atARM64:
      return "arm64";
    default:
      return "unknown";
  }
}

std::string TMachOFile::OSModelAsString() const {
  switch (OSModel()) {
    case MachOutils::wtDarwin32:
      return "darwin32";
    case MachOutils::wtDarwin64:
      return "darwin64";
    default:
      return "";
  }
}

std::string TMachOFile::TargetPlatform() const {
  return OSModelAsString() + "-" + MachineTypeAsString();
}

std::string TMachOFile::TargetPlatformAsStringForExe(const std::string& exeFileName) {
  TMachOFile reader;
  return reader.LoadFile(exeFileName) ? reader.TargetPlatform() : std::string();
}

// ---------------------------------------------------------------------------------------------
// TFATFile

TFATFile::TFATFile() = default;
TFATFile::~TFATFile() = default;

// All results are reset before the open, so neither a raise nor a false return shows the platforms
// of an earlier file.
bool TFATFile::LoadFile(const std::string& executableFile) {
  Ffs.reset();
  FFAT = false;
  FReverseEndian = false;
  FTargetPlatforms.clear();
  Ffs = std::make_unique<TFileStream>(executableFile, fmOpenRead | fmShareDenyWrite);
  ReadRecordOrZerosAt(*Ffs, 0, &Ffat_header, sizeof Ffat_header);
  if (Ffat_header.magic == kFatMagic) {
    FFAT = true;
  } else if (Ffat_header.magic == kFatCigam) {
    FFAT = true;
    FReverseEndian = true;  // the usual case: fat headers are stored big-endian
  } else {
    return false;
  }

  // The count comes from the file and may be anything (a Java class file shares the magic), so
  // only the records that lie wholly inside the file are read.
  std::int64_t archCount = Swapped(Ffat_header.nfat_arch, FReverseEndian);
  // A file of 4096 bytes has room for (4096 - 8) / 20 = 204 records, so a claimed count of 1000 is
  // cut to 204.
  std::int64_t recordsInFile =
      std::max<std::int64_t>(0, (Ffs->Size() - kFatHeaderSize) / kFatArchSize);
  archCount = std::min(archCount, recordsInFile);

  TMachOFile slice;
  std::vector<std::string> platforms;
  for (std::int64_t archIndex = 0; archIndex < archCount; ++archIndex) {
    // Records follow the 8-byte header without gaps: the first is at offset 8, the second at 28.
    // Each one overwrites Ffat_arch, so the last record read stays there.
    ReadRecordOrZerosAt(*Ffs, kFatHeaderSize + kFatArchSize * archIndex, &Ffat_arch, sizeof Ffat_arch);
    // A slice that is not Mach-O still counts; its reader then names it "-unknown".
    slice.LoadStream(Swapped(Ffat_arch.offset, FReverseEndian), *Ffs);
    // Slices with equal platforms are kept as repeated entries.
    platforms.push_back(slice.TargetPlatform());
  }
  // Sorting makes the text independent of the order of the slices in the file.
  std::sort(platforms.begin(), platforms.end());
  for (const std::string& platform : platforms) {
    // A platform text holds at least "-", so an empty result here means that this is the first
    // entry.
    if (!FTargetPlatforms.empty()) FTargetPlatforms += '/';
    FTargetPlatforms += platform;
  }
  return true;
}

// A fat header with no readable records also gives "", the same text as a file that is not fat.
std::string TFATFile::TargetPlatformAsStringForExe(const std::string& exeFileName) {
  TFATFile reader;
  return reader.LoadFile(exeFileName) ? reader.TargetPlatforms() : std::string();
}

}  // namespace halyard
