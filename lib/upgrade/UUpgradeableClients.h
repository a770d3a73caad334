// One upgradeable program file, a "client": which file for which platform and build profile, its
// version and digests, where it can be downloaded, and how it is packaged; made from the running
// executable, the settings store, the messaging server or a signed package description.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/StringList.h"
#include "core/ebCommon.h"
#include "core/ebInterface.h"
#include "upgrade/ebHash2.h"
#include "core/Exception.h"
#include "ebobj/HL7MessageType.h"

namespace halyard {

class IRDF;
class IRDT;
class ISPR;
class TStream;

inline constexpr const char* kClientDoesNotExist = "Client does not exist";
inline constexpr const char* kFailedToRetrieveVersionInfo = "Failed to retrieve version info";
inline constexpr const char* kClientsSection = "CLIENTS";
inline constexpr const char* kClientSectionPrefix = "CLIENTS/";
inline constexpr const char* kDefaultTargetPlatform = "win32-i386";

// The upgrade target platform of a program file: "linux-" and the processor of its ELF header
// ("linux-x86_64", "linux-aarch64"); "" for a file that is no ELF file.
std::string UpgradeTargetPlatform(const std::string& fileName);

// What a verified signed description states about one release: the digest a download of it is
// checked against, the size it may reach, and its version. Only a description that passed the
// package verification makes one (TUpgradeableClient::LoadFromPackageDescription and
// CreateFromPackageDesc); nothing a server writes into a record can.
class TVerifiedRelease {
 public:
  // Lower-case hex; "" when the description states none (no download can be checked then).
  const std::string& SHA256() const { return FSHA256; }
  // The release's size in bytes; 0 when the description states none (older descriptions).
  std::int64_t Size() const { return FSize; }
  // "Major.Minor.Release.Build".
  const std::string& RawVersionString() const { return FVersion; }

 private:
  friend class TUpgradeableClient;
  TVerifiedRelease() = default;

  std::string FSHA256;
  std::int64_t FSize = 0;
  std::string FVersion;
};

// A plain record; one thread at a time. Settings are read and written through the record's
// framework under its storage brackets.
class TUpgradeableClient {
 public:
  // An empty record: no URLs, server kind mtORU_W; null takes the process framework on first use.
  explicit TUpgradeableClient(TRef<IFramework> framework = nullptr);
  static std::unique_ptr<TUpgradeableClient> CreateFromFile(const std::string& fileName,
                                                            TRef<IFramework> framework);
  // The stored record of the client; when none is stored and `allowLoadFromServer`, the server's
  // (its errors propagate).
  static std::unique_ptr<TUpgradeableClient> CreateFromClientName(
      const std::string& clientName, TRef<IFramework> framework,
      bool allowForcePreferServerConnection, bool allowLoadFromServer);
  // A record filled from section `sectionName` of a package description given as a stream;
  // LocalPath is `packageFile`.
  static std::unique_ptr<TUpgradeableClient> CreateFromPackageDesc(
      const std::string& sectionName, const std::string& packageFile, TStream& packageDescription,
      TRef<IFramework> framework);

  // Fills the record from a local executable. Raises EHL7ConfigError "Client does not exist"
  // for a missing file, leaving the record as it was.
  void ReadFromFile(const std::string& fileName);
  // Reads the stored record (falling back from "name|profile" to "name", then from
  // "X.EXE:WIN32-I386" to "X"); clears the record and returns false when none is stored.
  bool LoadFromStorage(const std::string& clientName);
  void SaveToStorage();
  static void DeleteClient(const std::string& clientName, TRef<IFramework> framework);
  // Resets identity, version and file fields and forgets the verified release; the SHA-256
  // digest, package data, download preference, server kind and framework stay.
  void Clear();

  // True when `client` is null or its FileTS sorts before this record's.
  bool IsLaterVersionThan(const TUpgradeableClient* client) const;
  // A record of version 0.0.0.0 compares by time stamp; else the four numbers decide.
  bool IsNewerThan(const TUpgradeableClient* version) const;
  THashes HashesForServerVersion() const;

  // ---- The HL7 forms
  // Asks the server ("CLIENTS" / "Client_Version") for the version it offers; true when the
  // answer carries an MD5 digest. Raises EHL7FailedMethod "Failed to retrieve version info"
  // unless the reply holds exactly one row.
  bool LoadFromServer(const std::string& clientName, const std::string& serverName);
  static void WriteHeaders(IRDF& rdf);
  void WriteToSegment(IRDT* rdt, bool includePrivateFields) const;
  void ReadFromSegment(IRDT* rdt);
  static void WriteDummySegment(IRDT* rdt, const std::string& clientName);
  void WritetoSPR(ISPR& spr) const;
  void ReadFromSPR(ISPR* spr);

  // ---- From a signed package description
  // Verifies the Base64 description and fills the record from the section whose client name
  // (Name:TargetPlatform|BuildProfile) is `clientName`, any case. Nothing changes when the
  // verification fails or the client is not in the package.
  void LoadFromPackageDescription(const std::string& clientName,
                                  const std::string& packageDescription, bool merge);
  // What the last verified description said about this release; none until a description was
  // verified, and none again once the record was cleared or read from a server's answer.
  const std::optional<TVerifiedRelease>& VerifiedRelease() const { return FVerified; }
  // The error procedure handed to the package verification: the failure goes to the log.
  void LogPackageVerifyError(const std::string& message, const Exception& error);

  // ---- Properties
  const std::string& ClientName() const { return FClientName; }
  void SetClientName(const std::string& value);
  const std::string& FileMD5Hash() const { return FFileMD5Hash; }
  void SetFileMD5Hash(const std::string& value) { FFileMD5Hash = value; }
  TStringList& URLs() { return FURLs; }
  const TStringList& URLs() const { return FURLs; }
  const std::string& LocalPath() const { return FLocalPath; }
  void SetLocalPath(const std::string& value) { FLocalPath = value; }
  const std::string& Description() const { return FDescription; }
  void SetDescription(const std::string& value) { FDescription = value; }
  const std::string& FileTS() const { return FFileTS; }
  void SetFileTS(const std::string& value) { FFileTS = value; }
  // "%d.%d.%d.%d"; setting it splits at "." and reads a missing or non-numeric part as 0.
  std::string RawVersionString() const;
  void SetRawVersionString(const std::string& value);
  std::uint16_t BuildNumber() const { return FBuildNumber; }
  std::uint16_t MajorVersion() const { return FMajorVersion; }
  std::uint16_t MinorVersion() const { return FMinorVersion; }
  std::uint16_t ReleaseVersion() const { return FReleaseVersion; }
  const std::string& BuildProfile() const { return FBuildProfile; }
  void SetBuildProfile(const std::string& value) { FBuildProfile = value; }
  bool ExecutableFile() const { return FExecutableFile; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value) { FFileName = value; }
  const std::string& FileSHA256Hash() const { return FFileSHA256Hash; }
  void SetFileSHA256Hash(const std::string& value) { FFileSHA256Hash = value; }
  TRef<IFramework> Framework();
  void SetFramework(TRef<IFramework> value) { FFramework = std::move(value); }
  const std::string& ZipPackageInstallTool() const { return FZipPackageInstallTool; }
  const std::string& ZipPackageInstallToolParams() const { return FZipPackageInstallToolParams; }
  const std::string& PackageDescription() const { return FPackageDescription; }
  void SetPackageDescription(const std::string& value) { FPackageDescription = value; }
  const std::string& PackagedFile() const { return FPackagedFile; }
  void SetPackagedFile(const std::string& value) { FPackagedFile = value; }
  bool PackageFlag() const { return FPackageFlag; }
  const std::string& PackageType() const { return FPackageType; }
  bool PreferServerConnection() const { return FPreferServerConnection; }
  void SetPreferServerConnection(bool value) { FPreferServerConnection = value; }
  const std::string& TargetPlatform() const { return FTargetPlatform; }
  void SetTargetPlatform(const std::string& value) { FTargetPlatform = value; }
  const std::string& TargetEnvironment() const { return FTargetEnvironment; }
  void SetTargetEnvironment(const std::string& value) { FTargetEnvironment = value; }
  THL7MessageType UseServerType() const { return FUseServerType; }
  void SetUseServerType(THL7MessageType value) { FUseServerType = value; }
  bool TryServerConnection() const { return FTryServerConnection; }
  void SetTryServerConnection(bool value) { FTryServerConnection = value; }

 private:
  void ReadPackageMetadata(const std::string& sourcePath, const std::string& section,
                           TStream& description, class TMemIniFile& manifest, bool merge);

  std::string FClientName;
  std::string FFileMD5Hash;
  TStringList FURLs;
  std::string FLocalPath;
  std::string FDescription;
  std::string FFileTS;
  std::uint16_t FBuildNumber = 0;
  std::string FBuildProfile;
  bool FExecutableFile = false;
  std::string FFileName;
  std::string FFileSHA256Hash;
  TRef<IFramework> FFramework;
  std::string FZipPackageInstallTool;
  std::string FZipPackageInstallToolParams;
  std::string FPackagedFile;
  std::uint16_t FMajorVersion = 0;
  std::uint16_t FMinorVersion = 0;
  std::string FPackageDescription;
  bool FPackageFlag = false;
  std::string FPackageType;
  bool FPreferServerConnection = false;
  std::uint16_t FReleaseVersion = 0;
  std::string FTargetPlatform;
  std::string FTargetEnvironment;
  THL7MessageType FUseServerType = THL7MessageType::mtORU_W;
  bool FTryServerConnection = false;
  std::optional<TVerifiedRelease> FVerified;
};

}  // namespace halyard
