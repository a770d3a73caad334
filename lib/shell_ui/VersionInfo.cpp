// Version information from a program's version record, answered the way a version resource is.
#include "shell_ui/VersionInfo.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "platform/ElfUtil.h"
#include "platform/ModuleVersion.h"
#include "platform/Paths.h"
#include "platform/VersionRecord.h"
#include "store/IniFiles.h"

namespace halyard {
namespace {

constexpr const char* kVersionInfoRecordSection = "VersionInfo";
constexpr const char* kFixedFileVersionKey = "FILEVERSION";
constexpr const char* kFixedProductVersionKey = "PRODUCTVERSION";
constexpr const char* kTranslationTextFormat = "%.4x%.4x";

bool NamesRunningProgram(const std::string& fileName) {
  try {
    return fileName == ExecutablePath();
  } catch (const Exception&) {
    return false;
  }
}

// The record of the program file: empty when the file cannot be opened, is no ELF file or has
// no record.
std::string ReadProgramVersionRecord(const std::string& fileName) {
  if (NamesRunningProgram(fileName)) return std::string(RunningVersionRecord());
  try {
    TElfFile elf;
    std::string record;
    if (elf.LoadFile(fileName) && elf.ReadSection(kVersionSectionName, record)) return record;
  } catch (const Exception&) {
  }
  return {};
}

// "3.14.2.9" as the fixed part holds it: major and minor in the upper 32 bits, release and build
// in the lower.
std::uint64_t FixedVersion(const std::string& text) {
  TModuleVersion version;
  version.SetRawVersionString(text);
  return static_cast<std::uint64_t>(version.MajorVersion()) << 48 |
         static_cast<std::uint64_t>(version.MinorVersion()) << 32 |
         static_cast<std::uint64_t>(version.ReleaseVersion()) << 16 | version.BuildNumber();
}

}  // namespace

TVersionInfo::TVersionInfo(const std::string& fileName) {
  Read(ReadProgramVersionRecord(fileName));
}

TVersionInfo TVersionInfo::FromRecord(std::string_view record) {
  TVersionInfo info;
  info.Read(std::string(record));
  return info;
}

TVersionInfo::~TVersionInfo() = default;
TVersionInfo::TVersionInfo(TVersionInfo&&) noexcept = default;
TVersionInfo& TVersionInfo::operator=(TVersionInfo&&) noexcept = default;

void TVersionInfo::Read(std::string record) {
  FVersionBuffer = std::move(record);
  FValid = !FVersionBuffer.empty();
  if (!FValid) return;
  FStrings = std::make_unique<TMemIniFile>();
  FStrings->SetText(FVersionBuffer.substr(0, FVersionBuffer.find('\0')));
  const std::string fileVersion =
      FStrings->ReadString(kVersionInfoRecordSection, kFixedFileVersionKey, "");
  const std::string productVersion =
      FStrings->ReadString(kVersionInfoRecordSection, kFixedProductVersionKey, "");
  if (!fileVersion.empty() || !productVersion.empty()) {
    FFileInfo = std::make_unique<TFixedFileInfo>();
    FFileInfo->FileVersion = FixedVersion(fileVersion);
    FFileInfo->ProductVersion = FixedVersion(productVersion);
  }
  FTranslationTable = {{kVersionRecordLanguage, kVersionRecordCharset}};
  FTranslationCount = static_cast<int>(FTranslationTable.size());
}

std::uint64_t TVersionInfo::FileVersion() const {
  return FFileInfo ? FFileInfo->FileVersion : 0;
}

std::uint64_t TVersionInfo::ProductVersion() const {
  return FFileInfo ? FFileInfo->ProductVersion : 0;
}

std::uint32_t TVersionInfo::FileFlags() const {
  return FFileInfo ? FFileInfo->FileFlags & FFileInfo->FileFlagsMask : 0;
}

std::uint32_t TVersionInfo::FileType() const { return FFileInfo ? FFileInfo->FileType : 0; }

std::uint32_t TVersionInfo::FileSubtype() const {
  return FFileInfo ? FFileInfo->FileSubtype : 0;
}

std::uint32_t TVersionInfo::FileOS() const { return FFileInfo ? FFileInfo->FileOS : 0; }

std::uint64_t TVersionInfo::FileDate() const { return FFileInfo ? FFileInfo->FileDate : 0; }

const TVersionInfo::TTranslation& TVersionInfo::Translation(int index) const {
  if (!FValid || index < 0 || index >= FTranslationCount)
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FTranslationTable[static_cast<std::size_t>(index)];
}

std::uint16_t TVersionInfo::GetLanguage(int index) const { return Translation(index).Language; }

std::uint16_t TVersionInfo::GetCharset(int index) const { return Translation(index).Charset; }

std::string TVersionInfo::GetLanguageName(int index) const {
  return Translation(index).Language == kVersionRecordLanguage ? kVersionRecordLanguageName
                                                               : kNeutralLanguageName;
}

std::string TVersionInfo::GetString(const std::string& key, int index) const {
  if (!FValid) return {};
  const TTranslation& translation = Translation(index);
  return GetString(key, translation.Language, translation.Charset);
}

std::string TVersionInfo::GetString(const std::string& key, std::uint16_t language,
                                    std::uint16_t charset) const {
  return GetString(key, Format(kTranslationTextFormat, {int{language}, int{charset}}));
}

// The record's strings are its one translation's; as in a resource, the sub-block's names compare
// without regard to case.
std::string TVersionInfo::GetString(const std::string& key,
                                    const std::string& translation) const {
  if (!FValid || key.empty()) return {};
  const std::string own =
      Format(kTranslationTextFormat, {int{kVersionRecordLanguage}, int{kVersionRecordCharset}});
  if (!SameText(translation, own)) return {};
  return FStrings->ReadString(kVersionInfoRecordSection, key, "");
}

std::string TVersionInfo::DoGetString(const std::string& key) const {
  return FTranslationCount > 0 ? GetString(key, 0) : std::string();
}

}  // namespace halyard
