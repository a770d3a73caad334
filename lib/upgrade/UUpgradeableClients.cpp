// The upgradeable-client record: its reading from a program file, its stored form in section
// "CLIENTS" and its comparisons. The HL7 forms are in UUpgradeableClientsHL7.cpp and the package
// metadata in UUpgradeableClientsPackage.cpp.
#include "upgrade/UUpgradeableClients.h"

#include <filesystem>
#include <fstream>

#include "connection/StorageBrackets.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "platform/ElfUtil.h"
#include "platform/ModuleVersion.h"
#include "platform/PlatformExceptions.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

constexpr const char* kNameKey = "NAME";
constexpr const char* kLocalPathKey = "LOCALPATH";
constexpr const char* kOldURLKey = "URL";
constexpr const char* kURLsKey = "URLs";
constexpr const char* kMD5Key = "MD5HASH";
constexpr const char* kFileTSKey = "FILE_TS";
constexpr const char* kDescriptionKey = "DESCRIPTION";
constexpr const char* kBuildNumberKey = "BUILD_NUMBER";
constexpr const char* kMajorKey = "MAJOR_VERSION";
constexpr const char* kMinorKey = "MINOR_VERSION";
constexpr const char* kReleaseKey = "RELEASE_VERSION";
constexpr const char* kTargetPlatformKey = "TARGET_PLATFORM";
constexpr const char* kFileNameKey = "FILENAME";
constexpr const char* kTryServerKey = "TRY_SERVER_CONNECTION";
constexpr const char* kSHA256Key = "SHA256HASH";
constexpr const char* kPackageDescKey = "QDPACKAGE_DESC";
constexpr const char* kPackagedFileKey = "PACKAGED_FILE";
constexpr const char* kBuildProfileKey = "BUILD_PROFILE";
constexpr const char* kTargetEnvironmentKey = "TARGET_ENVIRONMENT";
constexpr const char* kPreferServerKey = "PREFER_SERVER_CONNECTION";

constexpr const char* kUpgradeConfigSection = "UPGRADE_CONFIG";
constexpr const char* kForcePreferServerKey = "ForcePreferServerConnectionForUpgradeDownload";
// The old single-platform names: "HALYARD.EXE:WIN32-I386" was stored as "HALYARD".
constexpr std::string_view kWin32ExeSuffix = ".EXE:WIN32-I386";

const char* BoolText(bool value) {
  return value ? "True" : "False";
}

TRef<IebStorage> GlobalStore(IFramework& framework) {
  TRef<IebStorage> storage = framework.GlobalStorage();
  if (!storage) throw EHL7ConfigError("No settings store for the upgradeable clients");
  return storage;
}

std::uint16_t StoredNumber(IebStorage& storage, const std::string& section, const char* key) {
  return static_cast<std::uint16_t>(storage.ReadInteger(section, key, 0));
}

std::string ProcessorName(std::uint16_t machine, const TElfFile& elf) {
  switch (machine) {
    case 3:
      return "i386";
    case 40:
      return "arm";
    case 62:
      return "x86_64";
    case 183:
      return "aarch64";
    default:
      break;
  }
  const std::string name = LowerCase(elf.MachineTypeAsShortDescription());
  return name.empty() ? "machine" + std::to_string(machine) : name;
}

}  // namespace

std::string UpgradeTargetPlatform(const std::string& fileName) {
  TElfFile elf;
  if (!elf.LoadFile(fileName) || !(elf.Class32() || elf.Class64())) return {};
  return "linux-" + ProcessorName(elf.MachineType(), elf);
}

TUpgradeableClient::TUpgradeableClient(TRef<IFramework> framework)
    : FFramework(std::move(framework)) {}

std::unique_ptr<TUpgradeableClient> TUpgradeableClient::CreateFromFile(const std::string& fileName,
                                                                       TRef<IFramework> framework) {
  auto client = std::make_unique<TUpgradeableClient>();
  client->ReadFromFile(fileName);
  client->SetFramework(std::move(framework));
  return client;
}

std::unique_ptr<TUpgradeableClient> TUpgradeableClient::CreateFromClientName(
    const std::string& clientName, TRef<IFramework> framework,
    bool allowForcePreferServerConnection, bool allowLoadFromServer) {
  auto client = std::make_unique<TUpgradeableClient>();
  if (TRef<IebLog> log = client->Framework()->Log())
    log->SendString(4, "TUpgradeableClient.CreateFromClientName",
                    "ClientName = %s, AllowForcePreferServerConnection = %s",
                    {clientName, std::string(BoolText(allowForcePreferServerConnection))});
  if (!client->LoadFromStorage(clientName) && allowLoadFromServer) {
    client->LoadFromServer(clientName, "DEFAULT");
    if (allowForcePreferServerConnection) {
      IFramework& process = *client->Framework();
      bool force = true;
      {
        TStorageReadBracket bracket(client->Framework());
        TRef<IebStorage> global = process.GlobalStorage();
        if (global && global->ValueExists(kUpgradeConfigSection, kForcePreferServerKey)) {
          force = global->ReadBool(kUpgradeConfigSection, kForcePreferServerKey, true);
        } else if (TRef<IebSharedStorage> shared = process.SharedStorage()) {
          force = shared->ReadBool(kUpgradeConfigSection, kForcePreferServerKey, true);
        }
      }
      if (force) {
        client->SetTryServerConnection(true);
        client->SetPreferServerConnection(true);
      }
    }
  }
  client->SetFramework(std::move(framework));
  return client;
}

TRef<IFramework> TUpgradeableClient::Framework() {
  if (!FFramework) FFramework = halyard::Framework();
  return FFramework;
}

void TUpgradeableClient::SetClientName(const std::string& value) {
  FClientName = UpperCase(value);
}

void TUpgradeableClient::ReadFromFile(const std::string& fileName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error))
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ConfigError>(),
                                      kClientDoesNotExist);
  // Everything is read before the record changes, so a file that cannot be read leaves it whole.
  TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  const std::string md5 = HashStream(file, haMD5, heHex);
  const std::string fileTS = DateTimeToHL7TS(GetFileLastWriteTime(fileName), 4, false);

  Clear();
  FFileMD5Hash = md5;
  FLocalPath = fileName;
  FFileName = std::filesystem::path(fileName).filename().string();
  FFileTS = fileTS;
  try {
    TModuleVersion version(fileName);
    const std::string targetPlatform = UpgradeTargetPlatform(fileName);
    FMajorVersion = version.MajorVersion();
    FMinorVersion = version.MinorVersion();
    FReleaseVersion = version.ReleaseVersion();
    FBuildNumber = version.BuildNumber();
    FTargetPlatform = targetPlatform;
    FDescription = version.BuildDescription();
    FBuildProfile = version.BuildProfile();
    FClientName = FFileName + ":" + FTargetPlatform;
    if (!FBuildProfile.empty()) FClientName += "|" + FBuildProfile;
  } catch (const EModuleVersion&) {
    // A file without a readable version is still a client, with its digests and time only.
  }
}

bool TUpgradeableClient::LoadFromStorage(const std::string& clientName) {
  IFramework& framework = *Framework();
  TRef<IebLog> log = framework.Log();
  TRef<IInterface> methodScope;
  if (log) methodScope = log->EnterMethodAutoExit(nullptr, "LoadFromStorage");

  std::string section = kClientSectionPrefix + UpperCase(clientName);
  TStorageReadBracket bracket(FFramework);
  TRef<IebStorage> storage = GlobalStore(framework);
  bool found = storage->SectionExists(section);
  if (!found && section.find('|') != std::string::npos) {
    section.erase(section.find('|'));
    found = storage->SectionExists(section);
    if (!found && section.find(kWin32ExeSuffix) != std::string::npos) {
      section.erase(section.size() - kWin32ExeSuffix.size());
      found = storage->SectionExists(section);
    }
  }
  if (log)
    log->SendString(4, "SectionExists", "%s = %s", {section, std::string(BoolText(found))});
  if (!found) {
    Clear();
    return false;
  }
  FClientName = storage->ReadString(section, kNameKey, clientName);
  FLocalPath = storage->ReadString(section, kLocalPathKey, "");
  FURLs.SetCommaText(storage->ReadString(section, kURLsKey, ""));
  FFileMD5Hash = storage->ReadString(section, kMD5Key, "");
  FFileTS = storage->ReadString(section, kFileTSKey, "");
  FDescription = storage->ReadString(section, kDescriptionKey, "");
  FBuildNumber = StoredNumber(*storage, section, kBuildNumberKey);
  FMajorVersion = StoredNumber(*storage, section, kMajorKey);
  FMinorVersion = StoredNumber(*storage, section, kMinorKey);
  FReleaseVersion = StoredNumber(*storage, section, kReleaseKey);
  FTargetPlatform = storage->ReadString(section, kTargetPlatformKey, kDefaultTargetPlatform);
  FFileName = storage->ReadString(section, kFileNameKey, "");
  FTryServerConnection = storage->ReadBool(section, kTryServerKey, false);
  FFileSHA256Hash = storage->ReadString(section, kSHA256Key, "");
  FPackageDescription = storage->ReadString(section, kPackageDescKey, "");
  FPackagedFile = storage->ReadString(section, kPackagedFileKey, "");
  FBuildProfile = storage->ReadString(section, kBuildProfileKey, "");
  FTargetEnvironment = storage->ReadString(section, kTargetEnvironmentKey, "");
  FPreferServerConnection = storage->ReadBool(section, kPreferServerKey, false);
  return true;
}

void TUpgradeableClient::SaveToStorage() {
  IFramework& framework = *Framework();
  TStorageWriteBracket bracket(FFramework);
  TRef<IebStorage> storage = GlobalStore(framework);
  storage->WriteString(kClientsSection, FClientName, "");
  const std::string section = kClientSectionPrefix + UpperCase(FClientName);
  storage->WriteString(section, kNameKey, FClientName);
  storage->WriteString(section, kLocalPathKey, FLocalPath);
  storage->DeleteKey(section, kOldURLKey);
  storage->WriteString(section, kURLsKey, FURLs.CommaText());
  storage->WriteString(section, kMD5Key, FFileMD5Hash);
  storage->WriteString(section, kFileTSKey, FFileTS);
  storage->WriteString(section, kDescriptionKey, FDescription);
  storage->WriteInteger(section, kBuildNumberKey, FBuildNumber);
  storage->WriteInteger(section, kMajorKey, FMajorVersion);
  storage->WriteInteger(section, kMinorKey, FMinorVersion);
  storage->WriteInteger(section, kReleaseKey, FReleaseVersion);
  storage->WriteString(section, kTargetPlatformKey, FTargetPlatform);
  storage->WriteString(section, kFileNameKey, FFileName);
  storage->WriteBool(section, kTryServerKey, FTryServerConnection);
  storage->WriteString(section, kSHA256Key, FFileSHA256Hash);
  storage->WriteString(section, kPackageDescKey, FPackageDescription);
  storage->WriteString(section, kPackagedFileKey, FPackagedFile);
  storage->WriteString(section, kBuildProfileKey, FBuildProfile);
  storage->WriteString(section, kTargetEnvironmentKey, FTargetEnvironment);
  storage->WriteBool(section, kPreferServerKey, FPreferServerConnection);
  storage->UpdateFile();
}

void TUpgradeableClient::DeleteClient(const std::string& clientName, TRef<IFramework> framework) {
  if (!framework) framework = halyard::Framework();
  TStorageWriteBracket bracket(framework);
  TRef<IebStorage> storage = GlobalStore(*framework);
  const std::string name = UpperCase(clientName);
  storage->DeleteKey(kClientsSection, name);
  storage->EraseSection(kClientSectionPrefix + name);
  storage->UpdateFile();
}

void TUpgradeableClient::Clear() {
  FClientName.clear();
  FFileMD5Hash.clear();
  FLocalPath.clear();
  FDescription.clear();
  FFileTS.clear();
  FTargetPlatform.clear();
  FFileName.clear();
  FBuildProfile.clear();
  FTargetEnvironment.clear();
  FURLs.Clear();
  FMajorVersion = FMinorVersion = FReleaseVersion = FBuildNumber = 0;
  FTryServerConnection = false;
  FVerified.reset();
}

std::string TUpgradeableClient::RawVersionString() const {
  return std::to_string(FMajorVersion) + "." + std::to_string(FMinorVersion) + "." +
         std::to_string(FReleaseVersion) + "." + std::to_string(FBuildNumber);
}

void TUpgradeableClient::SetRawVersionString(const std::string& value) {
  TModuleVersion version;
  version.SetRawVersionString(value);
  FMajorVersion = version.MajorVersion();
  FMinorVersion = version.MinorVersion();
  FReleaseVersion = version.ReleaseVersion();
  FBuildNumber = version.BuildNumber();
}

bool TUpgradeableClient::IsLaterVersionThan(const TUpgradeableClient* client) const {
  if (client == nullptr) return true;
  return client->FFileTS < FFileTS;
}

bool TUpgradeableClient::IsNewerThan(const TUpgradeableClient* version) const {
  if (FMajorVersion == 0 && FMinorVersion == 0 && FReleaseVersion == 0 && FBuildNumber == 0)
    return IsLaterVersionThan(version);
  HALYARD_ASSERT(version != nullptr, "Assertion failure");
  const std::uint16_t mine[] = {FMajorVersion, FMinorVersion, FReleaseVersion, FBuildNumber};
  const std::uint16_t theirs[] = {version->FMajorVersion, version->FMinorVersion,
                                  version->FReleaseVersion, version->FBuildNumber};
  for (int part = 0; part < 4; ++part)
    if (mine[part] != theirs[part]) return mine[part] > theirs[part];
  return false;
}

THashes TUpgradeableClient::HashesForServerVersion() const {
  THashes hashes;
  hashes[haMD5] = FFileMD5Hash;
  hashes[haSHA256] = FFileSHA256Hash;
  return hashes;
}

}  // namespace halyard
