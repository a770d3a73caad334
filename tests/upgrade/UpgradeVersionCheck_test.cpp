// The synchronous upgrade check: the acceptance rules of a release, the start parameters and
// their quoting, the hand-over of a plain executable through a recording spawner, and the
// unpacking of a zip package with its refused entries and its one executable tool.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "hl7client/HL7ClientFixture.h"
#include "platform/ChildProcess.h"
#include "platform/TempFiles.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "upgrade/QDSecurePackageTrust.h"
#include "upgrade/ReleasePackages.h"
#include "upgrade/UUpgradeableClients.h"
#include "upgrade/UpgradeFixture.h"
#include "upgrade/UpgradeStatus.h"
#include "upgrade/UpgradeVersionCheck.h"
#include "util/ebBase64.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

class TVersionCheckTest : public TUpgradeFixture {
 protected:
  // The server's "Client_Version" row for a release described by `description`.
  void OfferRelease(const std::string& description, const std::vector<std::string>& urls) {
    std::string joined;
    for (const std::string& url : urls) joined += (joined.empty() ? "" : ",") + url;
    Main->QueueReply(
        "MSH|^~\\&|SRV^1.2^ISO|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\rQAK||OK\r"
        "RDF|17|Client Name^ST\rRDT|x|md5||||202401021234|3.6.0.12|linux-x86_64|HALYARD|False|" +
        joined + "||" + description + "||||False\r");
  }

};

TEST_F(TVersionCheckTest, AcceptanceOfARelease) {
  const std::string sha = std::string(64, 'a');
  struct Case {
    const char* Name;
    std::string ClientName;
    std::string RawVersion;
    std::string Description;
    bool Accepted;
    std::string Raised;
  };
  const std::string platform = UpgradeBuildPlatform();
  const Case cases[] = {
      {"all-zero version", "HALYARD:" + platform + "|", "0.0.0.0", "", false, ""},
      {"no package description", "HALYARD:" + platform + "|", "3.6.0.12", "", false,
       "Secure Upgrade Package is required"},
      {"the build's platform and no profile", "HALYARD:" + platform + "|", "3.6.0.12",
       SignedDescription("HALYARD", MetadataKeys("HALYARD", platform, sha)), true, ""},
      {"another platform", "HALYARD:win64-x86_64|", "3.6.0.12",
       SignedDescription("HALYARD", MetadataKeys("HALYARD", "win64-x86_64", sha)), false,
       "Upgrade available is for incorrect target platform. Expecting \"" + platform +
           "\", but got \"win64-x86_64\""},
      {"another profile", "HALYARD:" + platform + "|CLINIC", "3.6.0.12",
       SignedDescription("HALYARD", MetadataKeys("HALYARD", platform, sha, "BuildProfile=CLINIC\r\n")),
       false,
       "The upgrade available's application profile \"CLINIC\" does not match the currently "
       "running profile \"\""},
      {"Production with a capital", "HALYARD:" + platform + "|", "3.6.0.12",
       SignedDescription("HALYARD", MetadataKeys("HALYARD", platform, sha, "", "Production")),
       false, "Metadata target environment invalid"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    TUpgradeableClient release;
    release.SetRawVersionString(testCase.RawVersion);
    release.SetPackageDescription(testCase.Description);
    if (testCase.Raised.empty()) {
      EXPECT_EQ(ValidateUpgradeCandidate(testCase.ClientName, release, platform, Target),
                testCase.Accepted);
    } else {
      ExpectRaises<Exception>(
          [&] { ValidateUpgradeCandidate(testCase.ClientName, release, platform, Target); },
          testCase.Raised);
    }
  }
}

TEST(StartParamsTest, ArgumentsComeBackAsTheyWere) {
  struct Case {
    std::vector<std::string> Arguments;
    std::string Joined;
  };
  const Case cases[] = {
      {{}, ""},
      {{"-a", "b=c"}, "-a b=c "},
      {{"with blank", "q\"uote", "back\\slash"},
       "\"with blank\" \"q\\\"uote\" \"back\\\\slash\" "},
      {{"", "x"}, "\"\" x "},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Joined);
    EXPECT_EQ(JoinStartParams(testCase.Arguments), testCase.Joined);
    EXPECT_EQ(SplitStartParams(testCase.Joined), testCase.Arguments);
  }
  SetCmdLineParams(std::vector<std::string>{"-x", "a b"});
  EXPECT_EQ(GetStartParams(), "-x \"a b\" ");
  SetCmdLineParams(std::vector<std::string>{});
  EXPECT_EQ(GetStartParams(), "");
}

TEST_F(TVersionCheckTest, ANewerReleaseIsDownloadedCheckedAndStartedAsTheInstaller) {
  const std::string release = "#!/bin/sh\necho the new version\n";
  Http.On("GET", "/r", {testnet::THttpReply::Text(200, "OK", release)});
  const std::string platform = UpgradeBuildPlatform();
  OfferRelease(SignedDescription("HALYARD", MetadataKeys("HALYARD", platform,
                                                         testnet::Sha256Hex(release))),
               {Http.Url("/r")});
  SetCmdLineParams(std::vector<std::string>{"-a", "b c"});
  TSynchVersionCheckClient check("", Target, "");
  EXPECT_EQ(check.ClientName(), "HALYARD:" + platform + "|");
  ASSERT_TRUE(check.CheckForUpdatesAndChangeover());
  ASSERT_EQ(Spawned.size(), 1u);
  const std::vector<std::string>& arguments = Spawned[0];
  ASSERT_EQ(arguments.size(), 4u);
  EXPECT_EQ(arguments[0], check.TempFilename());
  EXPECT_EQ(arguments[1], "install=" + Target);
  EXPECT_EQ(arguments[2], "startparams=-a \"b c\" ");
  EXPECT_EQ(arguments[3].rfind("NameSpaceID=", 0), 0u);
  struct stat info {};
  ASSERT_EQ(::stat(check.TempFilename().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(Halts, 0);
  SetCmdLineParams(std::vector<std::string>{});
  EXPECT_EQ(Main->Requests().front().Type, THL7MessageType::mtORU_W);
}

TEST_F(TVersionCheckTest, NothingIsStartedForAReleaseThatIsNotNewerOrFailsItsDigest) {
  const std::string platform = UpgradeBuildPlatform();
  // The running file is newer by its version: the server's 0.0.0.0 row.
  Main->QueueReply("MSH|^~\\&|S|F||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\rQAK||OK\r"
                   "RDF|17|Client Name^ST\rRDT|x\r");
  TSynchVersionCheckClient quiet("", Target, "");
  EXPECT_FALSE(quiet.CheckForUpdatesAndChangeover());

  Http.On("GET", "/wrong", {testnet::THttpReply::Text(200, "OK", "not it")});
  OfferRelease(SignedDescription("HALYARD", MetadataKeys("HALYARD", platform,
                                                         testnet::Sha256Hex("the real one"))),
               {Http.Url("/wrong")});
  TSynchVersionCheckClient check("", Target, "");
  EXPECT_FALSE(check.CheckForUpdatesAndChangeover());
  EXPECT_TRUE(Spawned.empty());
  bool reported = false;
  for (const std::string& text : Status->Texts())
    reported = reported || text.find("Error Downloading update: ") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(TVersionCheckTest, TheUpgradeTaskEndsOnceTheInstallerIsStarted) {
  HasMainWindow = false;
  const std::string release = "new";
  Http.On("GET", "/r", {testnet::THttpReply::Text(200, "OK", release)});
  OfferRelease(SignedDescription("HALYARD", MetadataKeys("HALYARD", UpgradeBuildPlatform(),
                                                         testnet::Sha256Hex(release))),
               {Http.Url("/r")});
  TSynchVersionCheckClient check("", Target, "");
  EXPECT_TRUE(check.CheckForUpdatesAndChangeover());
  EXPECT_EQ(Halts, 1);
}

// A zip archive whose entries may carry Unix modes (a link, a device).
std::string ZipWithModes(const std::vector<std::tuple<std::string, std::string, mode_t>>& entries) {
  ScopedFolder folder("zip");
  const std::string path = folder.File("p.zip");
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, bytes, mode] : entries) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW);
    if (mode != 0)
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                       ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(mode) << 16);
  }
  zip_close(archive);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(TVersionCheckTest, AZipPackageIsUnpackedInItsOwnFolderWithOnlyItsToolExecutable) {
  const std::string package =
      ZipWithModes({{"setup.sh", "#!/bin/sh\n", S_IFREG | 0755},
                    {"data/readme.txt", "text", S_IFREG | 0755},
                    {"lib\\inner.bin", "bytes", 0}});
  Http.On("GET", "/app.zip", {testnet::THttpReply::Text(200, "OK", package)});
  const std::string platform = UpgradeBuildPlatform();
  const std::string keys =
      MetadataKeys("HALYARD", platform, testnet::Sha256Hex(package),
                   "PackageType=ZIP\r\nZipPackageInstallTool=setup.sh\r\n"
                   "ZipPackageInstallToolParams=--dir $(UNZIPPED_TMP) --again $(unzipped_tmp)\r\n");
  const std::string folder = GetTempDirectory() + "/app";
  fs::create_directories(folder);
  std::ofstream(folder + "/stale.txt") << "from an earlier check";
  OfferRelease(SignedDescription("app.zip", keys), {Http.Url("/app.zip")});
  TSynchVersionCheckClient check("", Target, "");
  ASSERT_TRUE(check.CheckForUpdatesAndChangeover());
  EXPECT_FALSE(fs::exists(folder + "/stale.txt"));
  auto modeOf = [](const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
  };
  EXPECT_EQ(modeOf(folder + "/setup.sh"), 0700u);
  EXPECT_EQ(modeOf(folder + "/data/readme.txt"), 0600u);
  EXPECT_TRUE(fs::exists(folder + "/lib/inner.bin"));
  ASSERT_EQ(Spawned.size(), 1u);
  EXPECT_EQ(Spawned[0], (std::vector<std::string>{folder + "/setup.sh", "--dir", folder,
                                                  "--again", folder}));
}

TEST_F(TVersionCheckTest, UnsafePackagesAreRefusedWithNothingWritten) {
  struct Case {
    const char* Name;
    std::string Package;
    std::string Keys;
    std::string Refusal;  // the status text's error
  };
  const std::string platform = UpgradeBuildPlatform();
  auto keys = [&](const std::string& package, const std::string& type, const std::string& tool) {
    return MetadataKeys("HALYARD", platform, testnet::Sha256Hex(package),
                        "PackageType=" + type + "\r\nZipPackageInstallTool=" + tool + "\r\n");
  };
  const std::string climbs = ZipWithModes({{"../evil.sh", "x", 0}});
  const std::string absolute = ZipWithModes({{"/etc/evil", "x", 0}});
  const std::string deep = ZipWithModes({{"a/../../evil", "x", 0}});
  const std::string link = ZipWithModes({{"setup.sh", "/bin/sh", S_IFLNK | 0777}});
  const std::string device = ZipWithModes({{"dev", "", S_IFCHR | 0600}});
  const std::string plain = ZipWithModes({{"setup.sh", "x", 0}});
  const Case cases[] = {
      {"an entry that climbs out", climbs, keys(climbs, "zip", "setup.sh"),
       "Unsafe entry in upgrade package: ../evil.sh"},
      {"an absolute entry", absolute, keys(absolute, "zip", "setup.sh"),
       "Unsafe entry in upgrade package: /etc/evil"},
      {"a climb inside the path", deep, keys(deep, "zip", "setup.sh"),
       "Unsafe entry in upgrade package: a/../../evil"},
      {"a symbolic link", link, keys(link, "zip", "setup.sh"),
       "Unsafe entry in upgrade package: setup.sh"},
      {"a device", device, keys(device, "zip", "setup.sh"), "Unsafe entry in upgrade package: dev"},
      {"a tool outside the package", plain, keys(plain, "zip", "..\\setup.sh"),
       "ZipPackageInstallTool must only be a filename within the zip"},
      {"a tool named with a doubled dot", plain, keys(plain, "zip", "setup..sh"),
       "ZipPackageInstallTool must only be a filename within the zip"},
      {"no tool", plain, keys(plain, "zip", ""), "PackageType=zip requires ZipPackageInstallTool"},
      {"another package type", plain, keys(plain, "msi", "setup.sh"),
       "PackageType=msi is not supported"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    Http.On("GET", "/app.zip", {testnet::THttpReply::Text(200, "OK", testCase.Package)});
    OfferRelease(SignedDescription("app.zip", testCase.Keys), {Http.Url("/app.zip")});
    TSynchVersionCheckClient check("", Target, "");
    EXPECT_FALSE(check.CheckForUpdatesAndChangeover());
    const std::vector<std::string> texts = Status->Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "10: Error Updating Client: " + testCase.Refusal);
    EXPECT_TRUE(Spawned.empty());
    const std::string folder = GetTempDirectory() + "/app";
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
    EXPECT_FALSE(fs::exists(Base.Path() + "/evil.sh"));
    EXPECT_FALSE(fs::exists(GetTempDirectory() + "/evil.sh"));
  }
}

}  // namespace
}  // namespace halyard
