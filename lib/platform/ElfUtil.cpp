// Reader of ELF headers and of named ELF sections.
#include "platform/ElfUtil.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/Streams.h"

namespace halyard {
namespace {

// The header records are filled straight from the file's bytes; fields the platform texts use
// are read little-endian, whatever the file's data encoding.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint8_t kClass32 = 1;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kDataLittleEndian = 1;
constexpr std::uint8_t kDataBigEndian = 2;
constexpr std::uint32_t kSectionNoBits = 8;             // SHT_NOBITS: occupies no file space
constexpr std::uint16_t kSectionIndexInExtra = 0xFFFF;  // SHN_XINDEX
// Bounds the memory a damaged file can make the section search take.
constexpr std::uint64_t kMaxNameTableSize = 4u << 20;

struct TAbiText {
  std::uint8_t Value;
  const char* Long;
  const char* Short;
};

constexpr TAbiText kAbiTexts[] = {
    {0, "UNIX System V ABI", "SysV"},
    {1, "HP-UX", "HPUX"},
    {2, "NetBSD. ", "NetBSD"},
    {3, "Linux", "Linux"},
    {6, "Sun_Solaris", "Solaris"},
    {7, "IBM_AIX", "IBM_AIX"},
    {8, "SGI_Irix", "SGI_Irix"},
    {9, "FreeBSD", "FreeBSD"},
    {10, "Compaq_TRU64_UNIX", "Compaq_TRU64_UNIX"},
    {11, "Novell_Modesto", "Novell_Modesto"},
    {12, "OpenBSD", "OpenBSD"},
    {97, "ARM", "ARM"},
    {255, "Standalone_(embedded)_application", "Standalone_(embedded)_application"},
};

// Long is null where the long text is the short one.
struct TMachineText {
  std::uint16_t Value;
  const char* Short;
  const char* Long;
};

constexpr TMachineText kMachineTexts[] = {
    {0, "No machine", nullptr},
    {1, "AT&T WE 32100", nullptr},
    {2, "SPARC", "SUN SPARC"},
    {3, "i386", "Intel 80386"},
    {4, "m68k", "Motorola m68k family"},
    {5, "m88k", "Motorola m88k family"},
    {7, "i80860", "Intel 80860"},
    {8, "MIPS R3000 big-endian", nullptr},
    {9, "IBM System/370", nullptr},
    {10, "MIPS R3000 little-endian", nullptr},
    {15, "HPPA", nullptr},
    {17, "Fujitsu VPP500", nullptr},
    {18, "Sun's \"v8plus\"", nullptr},
    {19, "Intel 80960", nullptr},
    {20, "ppc", "PowerPC"},
    {21, "ppc_64", "PowerPC 64-bit"},
    {22, "IBM S390", nullptr},
    {36, "NEC V800 series", nullptr},
    {37, "Fujitsu FR20", nullptr},
    {38, "TRW RH-32", nullptr},
    {39, "Motorola RCE", nullptr},
    {40, "ARM", nullptr},
    {41, "Digital Alpha", nullptr},
    {42, "Hitachi SH", nullptr},
    {43, "SPARC v9 64-bit", nullptr},
    {44, "Siemens Tricore", nullptr},
    {45, "Argonaut RISC Core", nullptr},
    {46, "Hitachi H8/300", nullptr},
    {47, "Hitachi H8/300H", nullptr},
    {48, "Hitachi H8S", nullptr},
    {49, "Hitachi H8/500", nullptr},
    {50, "Intel Merced", nullptr},
    {51, "Stanford MIPS-X", nullptr},
    {52, "Motorola Coldfire", nullptr},
    {53, "Motorola M68HC12", nullptr},
    {54, "Fujitsu MMA Multimedia Accelerato", nullptr},
    {55, "Siemens PCP", nullptr},
    {56, "Sony nCPU embeeded RISC", nullptr},
    {57, "Denso NDR1 microprocessor", nullptr},
    {58, "Motorola Start*Core processor", nullptr},
    {59, "Toyota ME16 processor", nullptr},
    {60, "STMicroelectronic ST100 processor", nullptr},
    {61, "Advanced Logic Corp. Tinyj emb.fa", nullptr},
    {62, "x86_64", "AMD x86-64 architecture"},
    {63, "Sony DSP Processor", nullptr},
    {66, "Siemens FX66 microcontroller", nullptr},
    {67, "STMicroelectronics ST9+ 8/16 mc", nullptr},
    {68, "STmicroelectronics ST7 8 bit mc", nullptr},
    {69, "Motorola MC68HC16 microcontroller", nullptr},
    {70, "Motorola MC68HC11 microcontroller", nullptr},
    {71, "Motorola MC68HC08 microcontroller", nullptr},
    {72, "Motorola MC68HC05 microcontroller", nullptr},
    {73, "Silicon Graphics SVx", nullptr},
    {74, "STMicroelectronics ST19 8 bit mc", nullptr},
    {75, "Digital VAX", nullptr},
    {76, "Axis Communications 32-bit embedded processor", nullptr},
    {77, "Infineon Technologies 32-bit embedded processor", nullptr},
    {78, "Element 14 64-bit DSP Processor", nullptr},
    {79, "LSI Logic 16-bit DSP Processor", nullptr},
    {80, "Vornaxel's educational 64-bit processor", nullptr},
    {81, "Harvard University machine-independent object files", nullptr},
    {82, "SiTera Prism", nullptr},
    {83, "Atmel AVR 8-bit microcontroller", nullptr},
    {84, "Fujitsu FR30", nullptr},
    {85, "Mitsubishi D10V", nullptr},
    {86, "Mitsubishi D30V", nullptr},
    {87, "NEC v850", nullptr},
    {88, "Mitsubishi M32R", nullptr},
    {89, "Matsushita MN10300", nullptr},
    {90, "Matsushita MN10200", nullptr},
    {91, "picoJava", nullptr},
    {92, "OpenRISC 32-bit embedded processor", nullptr},
    {93, "ARC Cores Tangent-A5", nullptr},
    {94, "Tensilica Xtensa Architecture", nullptr},
    {0x9026, "ALPHA", nullptr},
};

const TMachineText* FindMachine(std::uint16_t machine) {
  for (const TMachineText& entry : kMachineTexts)
    if (entry.Value == machine) return &entry;
  return nullptr;
}

const TAbiText* FindAbi(std::uint8_t abi) {
  for (const TAbiText& entry : kAbiTexts)
    if (entry.Value == abi) return &entry;
  return nullptr;
}

// Reads the integers of the section table in the file's own byte order.
class TByteOrderReader {
 public:
  explicit TByteOrderReader(bool bigEndian) : FBigEndian(bigEndian) {}
  std::uint64_t Get(const std::uint8_t* bytes, int size) const {
    std::uint64_t value = 0;
    for (int index = 0; index < size; ++index) {
      int shift = 8 * (FBigEndian ? size - 1 - index : index);
      value |= static_cast<std::uint64_t>(bytes[index]) << shift;
    }
    return value;
  }

 private:
  bool FBigEndian;
};

// The fields of one section header that the search needs.
struct TSectionHeader {
  std::uint32_t Name = 0;
  std::uint32_t Type = 0;
  std::uint64_t Offset = 0;
  std::uint64_t Size = 0;
  std::uint32_t Link = 0;
};

// Reads exactly `size` bytes at `offset`; false when the file ends before.
bool ReadExactly(TStream& stream, std::uint64_t offset, void* buffer, std::uint64_t size) {
  stream.Seek(static_cast<std::int64_t>(offset), soBeginning);
  return static_cast<std::uint64_t>(stream.Read(buffer, static_cast<std::int64_t>(size))) == size;
}

}  // namespace

TElfFile::TElfFile() = default;
TElfFile::~TElfFile() = default;

bool TElfFile::LoadFile(const std::string& executableFile) {
  FStream = nullptr;
  Ffs.reset();
  Ffs = std::make_unique<TFileStream>(executableFile, fmOpenRead | fmShareDenyWrite);
  return LoadStream(0, *Ffs);
}

bool TElfFile::LoadStream(std::uint32_t offset, TStream& stream) {
  Clear();
  FStream = nullptr;
  // A short file leaves zeros behind, which fail the identification tests.
  std::memset(&Felf_Hhdr, 0, sizeof Felf_Hhdr);
  stream.Seek(offset, soBeginning);
  stream.Read(&Felf_Hhdr, sizeof Felf_Hhdr);

  const std::uint8_t* ident = Felf_Hhdr.Elf32.e_ident.AsBytes;
  if (ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F') return false;
  FClass32 = ident[4] == kClass32;
  FClass64 = ident[4] == kClass64;
  if (!(FClass32 || FClass64) || ident[6] == 0 || Felf_Hhdr.Elf32.e_version == 0) return false;
  FStream = &stream;
  FOffset = offset;
  return true;
}

void TElfFile::Clear() {
  FClass32 = false;
  FClass64 = false;
}

std::string TElfFile::MachineTypeAsString() const {
  const TMachineText* entry = FindMachine(MachineType());
  if (entry == nullptr) return "";
  return entry->Long != nullptr ? entry->Long : entry->Short;
}

std::string TElfFile::MachineTypeAsShortDescription() const {
  const TMachineText* entry = FindMachine(MachineType());
  return entry != nullptr ? entry->Short : "";
}

std::string TElfFile::AbiAsString() const {
  const TAbiText* entry = FindAbi(ABI());
  return entry != nullptr ? entry->Long : "";
}

std::string TElfFile::AbiAsShortDescription() const {
  const TAbiText* entry = FindAbi(ABI());
  return entry != nullptr ? entry->Short : "";
}

std::string TElfFile::ClassAsString() const {
  if (FClass64) return "-64";
  if (FClass32) return "-32";
  return "";
}

std::string TElfFile::TargetPlatform() const {
  return AbiAsShortDescription() + ClassAsString() + "-" + MachineTypeAsShortDescription();
}

bool TElfFile::ReadSection(const std::string& sectionName, std::string& content,
                           std::uint64_t maxSize) {
  content.clear();
  if (FStream == nullptr) return false;
  const auto* header = reinterpret_cast<const std::uint8_t*>(&Felf_Hhdr);
  std::uint8_t encoding = header[5];
  if (encoding != kDataLittleEndian && encoding != kDataBigEndian) return false;
  TByteOrderReader order(encoding == kDataBigEndian);

  // Where the section table lies and how its entries are laid out, by class.
  std::uint64_t tableOffset, entrySize, sectionCount, namesIndex;
  std::uint64_t minEntrySize;
  if (FClass64) {
    tableOffset = order.Get(header + 40, 8);
    entrySize = order.Get(header + 58, 2);
    sectionCount = order.Get(header + 60, 2);
    namesIndex = order.Get(header + 62, 2);
    minEntrySize = 64;
  } else {
    tableOffset = order.Get(header + 32, 4);
    entrySize = order.Get(header + 46, 2);
    sectionCount = order.Get(header + 48, 2);
    namesIndex = order.Get(header + 50, 2);
    minEntrySize = 40;
  }
  if (tableOffset == 0 || entrySize < minEntrySize) return false;

  std::uint64_t imageSize = static_cast<std::uint64_t>(FStream->Size());
  if (imageSize <= FOffset) return false;
  imageSize -= FOffset;
  auto insideImage = [imageSize](std::uint64_t offset, std::uint64_t size) {
    return offset <= imageSize && size <= imageSize - offset;
  };

  std::vector<std::uint8_t> entry(entrySize);
  auto readEntry = [&](std::uint64_t index, TSectionHeader& section) {
    std::uint64_t offset = tableOffset + index * entrySize;
    if (!insideImage(offset, entrySize) ||
        !ReadExactly(*FStream, FOffset + offset, entry.data(), entrySize))
      return false;
    const std::uint8_t* bytes = entry.data();
    section.Name = static_cast<std::uint32_t>(order.Get(bytes, 4));
    section.Type = static_cast<std::uint32_t>(order.Get(bytes + 4, 4));
    if (FClass64) {
      section.Offset = order.Get(bytes + 24, 8);
      section.Size = order.Get(bytes + 32, 8);
      section.Link = static_cast<std::uint32_t>(order.Get(bytes + 40, 4));
    } else {
      section.Offset = order.Get(bytes + 16, 4);
      section.Size = order.Get(bytes + 20, 4);
      section.Link = static_cast<std::uint32_t>(order.Get(bytes + 24, 4));
    }
    return true;
  };

  // Files with very many sections keep the real count and the index of the name table in the
  // first entry of the table.
  if (sectionCount == 0 || namesIndex == kSectionIndexInExtra) {
    TSectionHeader first;
    if (!readEntry(0, first)) return false;
    if (sectionCount == 0) sectionCount = first.Size;
    if (namesIndex == kSectionIndexInExtra) namesIndex = first.Link;
  }
  if (namesIndex >= sectionCount || sectionCount > imageSize / entrySize) return false;

  TSectionHeader names;
  if (!readEntry(namesIndex, names) || names.Type == kSectionNoBits ||
      !insideImage(names.Offset, names.Size) || names.Size > kMaxNameTableSize)
    return false;
  std::string nameTable(names.Size, '\0');
  if (!ReadExactly(*FStream, FOffset + names.Offset, nameTable.data(), names.Size)) return false;

  for (std::uint64_t index = 0; index < sectionCount; ++index) {
    TSectionHeader section;
    if (!readEntry(index, section)) return false;
    if (section.Name >= nameTable.size()) continue;
    if (std::strcmp(nameTable.c_str() + section.Name, sectionName.c_str()) != 0) continue;
    if (section.Type == kSectionNoBits) return true;
    if (section.Size > maxSize || !insideImage(section.Offset, section.Size)) return false;
    content.resize(section.Size);
    if (!ReadExactly(*FStream, FOffset + section.Offset, content.data(), section.Size)) {
      content.clear();
      return false;
    }
    return true;
  }
  return false;
}

std::string TElfFile::TargetPlatformAsStringForExe(const std::string& exeFileName) {
  TElfFile reader;
  return reader.LoadFile(exeFileName) ? reader.TargetPlatform() : std::string();
}

}  // namespace halyard
