// The upgradeable-client record from a signed package description: the description verified,
// the client's manifest section found, and the record filled from its metadata keys.
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "store/IniFiles.h"
#include "upgrade/QDSecurePackageTrust.h"
#include "upgrade/QDSecureReleasePackage.h"
#include "upgrade/UUpgradeableClients.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"
#include "wlt/wltCertStorage.h"

namespace halyard {
namespace {

constexpr const char* kProduction = "production";

// A decimal integer, or `absent` when the key is missing or holds no number.
int MetadataInteger(TMemIniFile& manifest, const std::string& section, const char* key,
                    int absent) {
  // Absent keys arrive as an empty string, which does not parse, so a missing key and an
  // unreadable value both end in `absent`. Callers choose that value to suit the check that
  // follows: -1 for a version part, so that the range check refuses it, and 0 for a flag.
  int value = 0;
  return TryStrToInt(Trim(manifest.ReadString(section, key, "")), value) ? value : absent;
}

// A flag is set by a nonzero number. A word such as "yes" holds no number and therefore reads as
// false.
bool MetadataBool(TMemIniFile& manifest, const std::string& section, const char* key) {
  return MetadataInteger(manifest, section, key, 0) != 0;
}

// The record's version fields hold 16 bits: a larger number is as invalid as a negative one.
std::uint16_t CheckedVersionPart(int value, const char* message) {
  // The check has to come before the cast: 65535 passes unchanged, while 65536 would wrap to 0 and
  // pass for a real version part. The -1 of a missing key is refused here too, with the message
  // that names the key.
  if (value < 0 || value > 0xFFFF) throw Exception(message);
  return static_cast<std::uint16_t>(value);
}

// Builds the name a client is looked up by. Name "app.pkg", platform "win64" and profile "Release"
// give "app.pkg:win64|Release". ReadPackageMetadata puts FClientName together in the same form, so
// a change to one must be made to both.
std::string PackageClientName(TMemIniFile& manifest, const std::string& section) {
  return manifest.ReadString(section, "Name", "") + ":" +
         manifest.ReadString(section, "TargetPlatform", "") + "|" +
         manifest.ReadString(section, "BuildProfile", "");
}

std::string StreamBytes(TStream& stream) {
  // Rewinding first makes the result independent of how far an earlier reader got; the description
  // is read again here after its verification. The stream is left at its end.
  stream.SetPosition(0);
  std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

// Verifies the description and reads its manifest; raises what the verification raises.
void ReadVerifiedManifest(TUpgradeableClient& client, TStream& description, TMemIniFile& manifest) {
  TRef<IwltCertStorage> trust = CreatePackageTrustStorage();
  TMemoryStream meta;
  VerifyPackage(description, *trust, TPackageFileProvider(), false, &meta,
                [&client](const std::string& message, const Exception& error) {
                  client.LogPackageVerifyError(message, error);
                },
                false);
  // Reached only when VerifyPackage returns without raising. After a raise the manifest stays as
  // the caller passed it, so no metadata is taken from a description that was refused.
  manifest.SetText(StreamBytes(meta));
}

}  // namespace

// Serves as the error callback of the verification. Without a log the message is dropped.
void TUpgradeableClient::LogPackageVerifyError(const std::string& message, const Exception& error) {
  if (TRef<IebLog> log = Framework()->Log())
    log->SendException(error, message, log->LogExceptionBackTraces());
}

// Finds the section by comparing composed client names, not section names, because the caller
// knows the client but not how its section is called. The first match wins and case is ignored. No
// source path is known here, so FLocalPath ends up empty.
void TUpgradeableClient::LoadFromPackageDescription(const std::string& clientName,
                                                    const std::string& packageDescription,
                                                    bool merge) {
  TMemoryStream description;
  const std::string bytes = Base64DecodeAnsi(packageDescription);
  description.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  TMemIniFile manifest;
  ReadVerifiedManifest(*this, description, manifest);
  TStringList sections;
  manifest.ReadSections(sections);
  std::string found;
  // A flag of its own keeps "no match" apart from whatever text the matching section's name holds.
  bool matched = false;
  for (int index = 0; index < sections.Count() && !matched; ++index) {
    if (SameText(PackageClientName(manifest, sections[index]), clientName)) {
      found = sections[index];
      matched = true;
    }
  }
  if (!matched)
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EQDException>(),
                                      "Client \"%s not found in package", {clientName});
  ReadPackageMetadata("", found, description, manifest, merge);
}

// Here the caller names the section itself and nothing is searched. A section that is not in the
// manifest yields empty strings and so fails at the target environment check. The unique_ptr frees
// the half-filled client when a step raises.
std::unique_ptr<TUpgradeableClient> TUpgradeableClient::CreateFromPackageDesc(
    const std::string& sectionName, const std::string& packageFile, TStream& packageDescription,
    TRef<IFramework> framework) {
  auto client = std::make_unique<TUpgradeableClient>(std::move(framework));
  TMemIniFile manifest;
  ReadVerifiedManifest(*client, packageDescription, manifest);
  client->ReadPackageMetadata(packageFile, sectionName, packageDescription, manifest, false);
  return client;
}

void TUpgradeableClient::ReadPackageMetadata(const std::string& sourcePath,
                                             const std::string& section, TStream& description,
                                             TMemIniFile& manifest, bool merge) {
  // Merging only spares the fields this method does not assign; those it does assign are
  // overwritten either way.
  if (!merge) Clear();
  // Dropped even when merging and set again as the very last step. A raise in between may leave
  // some fields new and others old, but FVerified is then empty, so it never describes a record
  // that failed a check.
  FVerified.reset();
  const std::string bytes = StreamBytes(description);
  // Kept in the encoding LoadFromPackageDescription takes, so the record can be loaded again from
  // this field.
  FPackageDescription = Base64EncodeAnsi(bytes);
  FTargetEnvironment = manifest.ReadString(section, "TargetEnvironment", "");
  // The comparison is exact, case included, and a missing key is refused as well.
  if (FTargetEnvironment != kProduction) throw Exception("Metadata target environment invalid");
  FFileMD5Hash = LowerCase(manifest.ReadString(section, "MD5", ""));
  FFileSHA256Hash = LowerCase(manifest.ReadString(section, "SHA256", ""));
  FLocalPath = sourcePath;
  FFileName = manifest.ReadString(section, "Name", "");
  // Section "app.pkg|win64" gives "app.pkg"; without a '|' the whole section name is taken.
  FPackagedFile = section.substr(0, section.find('|'));

  std::string date = manifest.ReadString(section, "Date", "");
  // The zone of the written time stamp is not kept.
  const std::size_t zone = date.find_first_of("+-");
  // A stamp ending in "+1000" loses those five characters. The cut is made at the first sign
  // found, so a date written with dashes would keep only its year.
  if (zone != std::string::npos) date.erase(zone);
  TDateTime stamp = kHL7NullDate;
  // Text shorter than a four-digit year is not parsed. The null date then leaves FFileTS empty,
  // which the Date check below refuses.
  if (date.size() >= 4) stamp = HL7TSToDateTime(date, 0);
  FFileTS = stamp > kHL7NullDate ? DateTimeToHL7TS(stamp, 4, false) : std::string();

  const int build = MetadataInteger(manifest, section, "BuildNumber", -1);
  const int major = MetadataInteger(manifest, section, "MajorVersion", -1);
  const int minor = MetadataInteger(manifest, section, "MinorVersion", -1);
  const int release = MetadataInteger(manifest, section, "ReleaseVersion", -1);
  FTargetPlatform = manifest.ReadString(section, "TargetPlatform", "");
  FDescription = manifest.ReadString(section, "BuildDescription", "");
  FBuildProfile = manifest.ReadString(section, "BuildProfile", "");

  FMajorVersion = CheckedVersionPart(major, "Metadata MajorVersion invalid");
  FMinorVersion = CheckedVersionPart(minor, "Metadata MinorVersion invalid");
  FReleaseVersion = CheckedVersionPart(release, "Metadata ReleaseVersion invalid");
  FBuildNumber = CheckedVersionPart(build, "Metadata BuildNumber invalid");
  if (FFileName.empty()) throw Exception("Metadata Name invalid");
  if (FTargetPlatform.empty()) throw Exception("Metadata TargetPlatform invalid");
  if (FFileTS.empty()) throw Exception("Metadata Date invalid");

  FExecutableFile = MetadataBool(manifest, section, "Executable");
  FPackageFlag = MetadataBool(manifest, section, "Package");
  FPackageType = Trim(manifest.ReadString(section, "PackageType", ""));
  FZipPackageInstallTool = manifest.ReadString(section, "ZipPackageInstallTool", "");
  FZipPackageInstallToolParams = manifest.ReadString(section, "ZipPackageInstallToolParams", "");
  // A stated package type decides the matter, even against a "Package" key of 0. The section's
  // extension is consulted only when neither key marks a package.
  if (!FPackageType.empty()) {
    FPackageFlag = true;
  } else if (!FPackageFlag) {
    // The extension of the whole section name, qualifier included: "app.pkg|win64" is no package.
    const std::size_t folder = section.find_last_of("\\:");
    const std::size_t dot = section.rfind('.');
    // A dot inside a folder name is no extension: in "C:\a.b\app" the last dot is at 4 and the
    // last separator at 6, so the test fails.
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder) &&
        SameText(section.substr(dot), ".pkg"))
      FPackageFlag = true;
  }
  FClientName = FFileName + ":" + FTargetPlatform + "|" + FBuildProfile;

  // "Size" (bytes) is optional: descriptions written before it was stated still read, and their
  // downloads are held to the downloader's fixed bound instead.
  std::int64_t size = 0;
  const std::string sizeText = Trim(manifest.ReadString(section, "Size", ""));
  // A missing size leaves 0, which therefore means "not stated"; a written 0, a negative number or
  // plain text raises instead.
  if (!sizeText.empty() && (!TryStrToInt64(sizeText, size) || size <= 0))
    throw Exception("Metadata Size invalid");
  TVerifiedRelease verified;
  verified.FSHA256 = FFileSHA256Hash;
  verified.FSize = size;
  // Has to follow the assignment of the four version fields, as it reads the record and not the
  // manifest.
  verified.FVersion = RawVersionString();
  FVerified = std::move(verified);
}

}  // namespace halyard
