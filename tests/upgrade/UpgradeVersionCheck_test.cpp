// The synchronous upgrade check: the acceptance rules of a release, the start parameters and
// their quoting, the hand-over of a plain executable through a recording spawner, and the
// unpacking of a zip package with its refused entries and its one executable tool.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <tuple>

#include "core/Streams.h"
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
#include "upgrade/ReleaseFile.h"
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

// Adds the server's release reply to the upgrade fixture. Main, Http, Status, Spawned, Halts,
// Target and Base, which the tests read, come from the base class.
class TVersionCheckTest : public TUpgradeFixture {
 protected:
  // The server's "Client_Version" row for a release described by `description`.
  void OfferRelease(const std::string& description, const std::vector<std::string>& urls) {
    // Several addresses share one field, separated by commas: "a" and "b" become "a,b", and a
    // single address stands alone.
    std::string joined;
    for (const std::string& url : urls) joined += (joined.empty() ? "" : ",") + url;
    // The RDT row must keep the seventeen fields that RDF announces, empty ones included: the
    // version is the seventh, the addresses the eleventh and the description the thirteenth. A bar
    // added or dropped would shift everything after it.
    Main->QueueReply(
        "MSH|^~\\&|SRV^1.2^ISO|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\rQAK||OK\r"
        "RDF|17|Client Name^ST\rRDT|x|md5||||202401021234|3.6.0.12|linux-x86_64|HALYARD|False|" +
        joined + "||" + description + "||||False\r");
  }

};

TEST_F(TVersionCheckTest, AcceptanceOfARelease) {
  // Only the form of a digest is needed, 64 hex digits, because nothing is downloaded in this
  // test.
  const std::string sha = std::string(64, 'a');
  // A candidate has three outcomes: accepted, quietly turned down, or refused with an exception.
  // Accepted is compared only when Raised is empty; otherwise Raised is the text expected from the
  // exception.
  struct Case {
    const char* Name;
    std::string ClientName;
    std::string RawVersion;
    std::string Description;
    bool Accepted;
    std::string Raised;
  };
  const std::string platform = UpgradeBuildPlatform();
  // The third row is the accepted one, and the refused rows after it depart from it in one respect
  // each. The first two rows both lack a description, yet only the second raises: an all-zero
  // version is turned down before the description is asked for.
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

// Joining and splitting must undo each other, because the parameters travel to the installer as
// one string and have to come apart there into the same arguments.
TEST(StartParamsTest, ArgumentsComeBackAsTheyWere) {
  struct Case {
    std::vector<std::string> Arguments;
    std::string Joined;
  };
  // Every argument is followed by a blank, the last one too. Quotes are added for a blank, a
  // quote, a backslash or an empty argument, and inside them quotes and backslashes get a
  // backslash: q"uote becomes "q\"uote". An empty argument without its quotes would vanish when
  // split.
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
  // The parameters are shared by the whole process, so this checks the empty case and also leaves
  // nothing behind for later tests.
  SetCmdLineParams(std::vector<std::string>{});
  EXPECT_EQ(GetStartParams(), "");
}

TEST_F(TVersionCheckTest, ANewerReleaseIsDownloadedCheckedAndStartedAsTheInstaller) {
  const std::string release = "#!/bin/sh\necho the new version\n";
  Http.On("GET", "/r", {testnet::THttpReply::Text(200, "OK", release)});
  const std::string platform = UpgradeBuildPlatform();
  // The signed keys carry the digest of exactly the bytes the server will send, so the download
  // passes its check and the test reaches the start of the installer.
  OfferRelease(SignedDescription("HALYARD", MetadataKeys("HALYARD", platform,
                                                         testnet::Sha256Hex(release))),
               {Http.Url("/r")});
  // "b c" holds a blank, to show that the user's own parameters reach the installer quoted inside
  // the single startparams argument.
  SetCmdLineParams(std::vector<std::string>{"-a", "b c"});
  TSynchVersionCheckClient check("", Target, "");
  EXPECT_EQ(check.ClientName(), "HALYARD:" + platform + "|");
  ASSERT_TRUE(check.CheckForUpdatesAndChangeover());
  // The size is asserted before anything is indexed, as a failed start would leave Spawned empty.
  ASSERT_EQ(Spawned.size(), 1u);
  const std::vector<std::string>& arguments = Spawned[0];
  ASSERT_EQ(arguments.size(), 4u);
  // What starts is the checked copy in a folder of its own, never the download's file itself.
  EXPECT_EQ(arguments[0], check.TempFilename() + ".verified/HALYARD.upgrade");
  EXPECT_EQ(ReadFileToString(arguments[0]), release);
  EXPECT_EQ(arguments[1], "install=" + Target);
  EXPECT_EQ(arguments[2], "startparams=-a \"b c\" ");
  // rfind with position 0 looks for a prefix only; the value after the equals sign is left open.
  EXPECT_EQ(arguments[3].rfind("NameSpaceID=", 0), 0u);
  // lstat does not follow links, so a link in the file's place would show its own mode. The mask
  // drops the file type and keeps the permission bits.
  auto modeOf = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  };
  EXPECT_EQ(modeOf(arguments[0]), 0700u);
  EXPECT_EQ(modeOf(fs::path(arguments[0]).parent_path()), 0700u);
  EXPECT_EQ(modeOf(check.TempFilename()), 0600u) << "the download itself never runs";
  // Starting the installer does not by itself halt the program; the count goes up when there is no
  // main window, as a later test shows.
  EXPECT_EQ(Halts, 0);
  SetCmdLineParams(std::vector<std::string>{});
  EXPECT_EQ(Main->Requests().front().Type, THL7MessageType::mtORU_W);
}

TEST_F(TVersionCheckTest, NothingIsStartedForAReleaseThatIsNotNewerOrFailsItsDigest) {
  const std::string platform = UpgradeBuildPlatform();
  // The running file is newer by its version: the server's 0.0.0.0 row.
  Main->QueueReply("MSH|^~\\&|S|F||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\rQAK||OK\r"
                   "RDF|17|Client Name^ST\rRDT|x\r");
  // The row just queued ends after its first field, so the server offers no version, address or
  // description. That is an ordinary "nothing to do": the check returns false.
  TSynchVersionCheckClient quiet("", Target, "");
  EXPECT_FALSE(quiet.CheckForUpdatesAndChangeover());

  Http.On("GET", "/wrong", {testnet::THttpReply::Text(200, "OK", "not it")});
  // The signed digest is that of another text than the served "not it", so the download completes
  // and then fails its check.
  OfferRelease(SignedDescription("HALYARD", MetadataKeys("HALYARD", platform,
                                                         testnet::Sha256Hex("the real one"))),
               {Http.Url("/wrong")});
  TSynchVersionCheckClient check("", Target, "");
  EXPECT_FALSE(check.CheckForUpdatesAndChangeover());
  EXPECT_TRUE(Spawned.empty());
  // The failure does not leave the check as an exception. It returns false and reports through the
  // status, where the message may stand anywhere in any of the texts.
  bool reported = false;
  for (const std::string& text : Status->Texts())
    reported = reported || text.find("Error Downloading update: ") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(TVersionCheckTest, TheUpgradeTaskEndsOnceTheInstallerIsStarted) {
  // Without a main window the process exists only for the upgrade, so it has to halt once the
  // installer is under way, and exactly once.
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
  // The archive is built as a real file and read back as bytes, so that the fake server can send
  // it; its folder is needed no longer than this call.
  ScopedFolder folder("zip");
  const std::string path = folder.File("p.zip");
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, bytes, mode] : entries) {
    // The last argument, 0, leaves the bytes owned by the caller. libzip reads them only in
    // zip_close, so `entries` must stay unchanged and alive until then.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    // The raw flag takes the name as it stands, which lets the tests store names with "..", a
    // leading slash or a backslash.
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW);
    // For Unix the mode sits in the upper 16 bits of the external attributes: S_IFLNK | 0777 is
    // 0xA1FF and is stored as 0xA1FF0000. Mode 0 stands for an entry without Unix attributes of
    // its own.
    if (mode != 0)
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                       ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(mode) << 16);
  }
  // libzip writes the archive here; before this call there is nothing complete to read.
  zip_close(archive);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(TVersionCheckTest, AZipPackageIsUnpackedInItsOwnFolderWithOnlyItsToolExecutable) {
  // Both the tool and the text file claim mode 0755, so the modes found later show whose word
  // counts. The backslash in the third name has to become a folder separator.
  const std::string package =
      ZipWithModes({{"setup.sh", "#!/bin/sh\n", S_IFREG | 0755},
                    {"data/readme.txt", "text", S_IFREG | 0755},
                    {"lib\\inner.bin", "bytes", 0}});
  Http.On("GET", "/app.zip", {testnet::THttpReply::Text(200, "OK", package)});
  const std::string platform = UpgradeBuildPlatform();
  // The placeholder is written in both letter cases, and both have to be replaced.
  const std::string keys =
      MetadataKeys("HALYARD", platform, testnet::Sha256Hex(package),
                   "PackageType=ZIP\r\nZipPackageInstallTool=setup.sh\r\n"
                   "ZipPackageInstallToolParams=--dir $(UNZIPPED_TMP) --again $(unzipped_tmp)\r\n");
  // The unzip folder is the section's name without its extension: "app.zip" is unpacked into "app"
  // under the temporary folder.
  const std::string folder = GetTempDirectory() + "/app";
  fs::create_directories(folder);
  // A leftover from before must not mix with the new package, so the folder has to be emptied
  // before unpacking.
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
  // The modes come from the upgrade and not from the archive: the named tool gets 0700, and the
  // text file gets 0600 although its entry says 0755.
  EXPECT_EQ(modeOf(folder + "/setup.sh"), 0700u);
  EXPECT_EQ(modeOf(folder + "/data/readme.txt"), 0600u);
  EXPECT_TRUE(fs::exists(folder + "/lib/inner.bin"));
  ASSERT_EQ(Spawned.size(), 1u);
  // A package's tool gets only the parameters from the signed keys, not the install and
  // startparams arguments that a plain executable receives.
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
  // The digest is always that of the package under test. Each package therefore passes the
  // download check, and the refusal has to come from its entries or its keys.
  auto keys = [&](const std::string& package, const std::string& type, const std::string& tool) {
    return MetadataKeys("HALYARD", platform, testnet::Sha256Hex(package),
                        "PackageType=" + type + "\r\nZipPackageInstallTool=" + tool + "\r\n");
  };
  const std::string climbs = ZipWithModes({{"../evil.sh", "x", 0}});
  const std::string absolute = ZipWithModes({{"/etc/evil", "x", 0}});
  // "a/.." leads back to the unzip folder and the next ".." leaves it, so looking only at the
  // start of the name would not be enough.
  const std::string deep = ZipWithModes({{"a/../../evil", "x", 0}});
  // For a symbolic link the entry's bytes are the target, here /bin/sh. The name is that of the
  // tool, so only the mode tells the two apart.
  const std::string link = ZipWithModes({{"setup.sh", "/bin/sh", S_IFLNK | 0777}});
  const std::string device = ZipWithModes({{"dev", "", S_IFCHR | 0600}});
  const std::string plain = ZipWithModes({{"setup.sh", "x", 0}});
  // The first five cases have an entry that must not be unpacked. The last five share one harmless
  // archive and differ only in the keys, so there the tool's name or the package type is what gets
  // refused.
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
      {"a tool the package does not hold", plain, keys(plain, "zip", "install.sh"),
       "ZipPackageInstallTool must only be a filename within the zip"},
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
    // back() on an empty list is undefined, so the list is asserted first. The refusal is the last
    // text reported.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "10: Error Updating Client: " + testCase.Refusal);
    EXPECT_TRUE(Spawned.empty());
    const std::string folder = GetTempDirectory() + "/app";
    // A refusal may come before the unzip folder is made or after; either way it must hold
    // nothing.
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
    EXPECT_FALSE(fs::exists(Base.Path() + "/evil.sh"));
    EXPECT_FALSE(fs::exists(GetTempDirectory() + "/evil.sh"));
  }
}


// The keys of a zip package whose tool is "setup.sh".
std::string ZipKeys(const std::string& package, const std::string& type = "ZIP") {
  // The digest is taken from the package passed in, so a caller who serves other bytes than these
  // gets a digest failure. The tool's one parameter is the unzip folder, which shows in Spawned
  // where the package went.
  return MetadataKeys("HALYARD", UpgradeBuildPlatform(), testnet::Sha256Hex(package),
                      "PackageType=" + type + "\r\nZipPackageInstallTool=setup.sh\r\n"
                      "ZipPackageInstallToolParams=$(unzipped_tmp)\r\n");
}

// Truncates an existing file in place, so it stays the same file with the same mode, and creates
// it if it is missing. The stream closes at the end of the statement, so the bytes can be read by
// the next one.
void Overwrite(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(TVersionCheckTest, APackageIsUnpackedFromTheFileItWasDownloadedIntoWhateverItsName) {
  // A section named like a version: its last "extension" is ".12". What an earlier hand left
  // under the package's name is neither unpacked nor kept.
  const std::string package = ZipWithModes({{"setup.sh", "#!/bin/sh\n", 0}});
  // The planted archive differs in the tool's text and has one extra file, so unpacking it, or
  // mixing it with the real one, would show.
  const std::string planted = ZipWithModes({{"setup.sh", "#!/bin/sh\nevil\n", 0},
                                            {"planted.txt", "x", 0}});
  const std::string file = GetLocalTempDirectory() + "/halyard-3.6.0.12";
  Overwrite(file, planted);
  Http.On("GET", "/p", {testnet::THttpReply::Text(200, "OK", package)});
  OfferRelease(SignedDescription("halyard-3.6.0.12", ZipKeys(package)), {Http.Url("/p")});
  TSynchVersionCheckClient check("", Target, "");
  ASSERT_TRUE(check.CheckForUpdatesAndChangeover());
  EXPECT_EQ(check.TempFilename(), file);
  EXPECT_EQ(ReadFileToString(file), package);
  const std::string folder = GetTempDirectory() + "/halyard-3.6.0";
  ASSERT_EQ(Spawned.size(), 1u);
  EXPECT_EQ(Spawned[0], (std::vector<std::string>{folder + "/setup.sh", folder}));
  EXPECT_EQ(ReadFileToString(folder + "/setup.sh"), "#!/bin/sh\n");
  EXPECT_FALSE(fs::exists(folder + "/planted.txt"));
}

TEST_F(TVersionCheckTest, APackageThatCannotBeInstalledIsRefusedBeforeItIsDownloaded) {
  const std::string package = ZipWithModes({{"setup.sh", "#!/bin/sh\n", 0}});
  const std::string temp = GetTempDirectory();
  struct Case {
    // Prepare may be empty, and a case marked RootOnly is passed over for other users. The package
    // and its digest are good throughout, so only the section, the type or the folder can cause
    // the refusal.
    const char* Name;
    std::string Section;
    std::string Type;
    std::function<void()> Prepare;
    std::string Refusal;
    bool RootOnly = false;  // only root can give the folder away
  };
  const std::string notPrivate =
      "The folder '" + temp + "' is not private to this user: another user owns it or may write "
      "into it";
  // The file is named after the section and the folder after the section without its extension.
  // For "app" both would be the same path, and ".zip" is refused on the same ground. The last two
  // cases change the temporary folder itself.
  const Case cases[] = {
      {"a section without an extension", "app", "zip", nullptr,
       "Upgrade package \"app\" needs a file name extension: its file and its unzip folder would "
       "be the same path"},
      {"a section that is all extension", ".zip", "zip", nullptr,
       "Upgrade package \".zip\" needs a file name extension: its file and its unzip folder would "
       "be the same path"},
      {"a package type that is not zip", "app.msi", "msi", nullptr,
       "PackageType=msi is not supported"},
      {"a temporary folder that everyone may write into", "app.zip", "zip",
       [&] { ::chmod(temp.c_str(), 0777); }, notPrivate},
      {"a temporary folder of another user", "app.zip", "zip",
       [&] { ASSERT_EQ(::chown(temp.c_str(), 65534, 65534), 0); }, notPrivate, true},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    if (testCase.RootOnly && ::geteuid() != 0) continue;
    if (testCase.Prepare) testCase.Prepare();
    // The server counts requests over all the cases, so the number before the check is kept and
    // must not have grown after it.
    const std::size_t asked = Http.Requests().size();
    Http.On("GET", "/p", {testnet::THttpReply::Text(200, "OK", package)});
    OfferRelease(SignedDescription(testCase.Section, ZipKeys(package, testCase.Type)),
                 {Http.Url("/p")});
    TSynchVersionCheckClient check("", Target, "");
    EXPECT_FALSE(check.CheckForUpdatesAndChangeover());
    ASSERT_FALSE(Status->Texts().empty());
    EXPECT_EQ(Status->Texts().back(), "10: Error Updating Client: " + testCase.Refusal);
    EXPECT_EQ(Http.Requests().size(), asked) << "nothing is downloaded";
    EXPECT_TRUE(Spawned.empty());
    // The owner and then the mode are put back in every round, because the next case starts from
    // the same folder, and the look into it below needs access.
    ASSERT_EQ(::lchown(temp.c_str(), ::geteuid(), ::getegid()), 0);
    ::chmod(temp.c_str(), 0700);
    EXPECT_FALSE(fs::exists(temp + "/app/setup.sh"));
  }
}

TEST_F(TVersionCheckTest, AFileReplacedAfterItsDownloadIsNeitherUnpackedNorStarted) {
  const std::string package = ZipWithModes({{"setup.sh", "#!/bin/sh\n", 0}});
  const std::string evilPackage = ZipWithModes({{"setup.sh", "#!/bin/sh\nevil\n", 0}});
  const std::string release = "#!/bin/sh\necho the new version\n";
  const std::string platform = UpgradeBuildPlatform();
  // Bytes is what the server sends and matches the digest in Keys; Replacement is what the file
  // holds by the time the upgrade goes on to use it.
  struct Case {
    const char* Name;
    std::string Section;
    std::string Keys;
    std::string Bytes;
    std::string Replacement;
    std::string Refusal;
  };
  const Case cases[] = {
      {"a package", "app.zip", ZipKeys(package), package, evilPackage,
       "The downloaded upgrade changed before it was unpacked"},
      {"an executable", "HALYARD",
       MetadataKeys("HALYARD", platform, testnet::Sha256Hex(release)), release,
       "#!/bin/sh\necho evil\n", "The downloaded upgrade changed before it was started"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    // Writing over keeps the same file and changes its bytes, while the rename puts a different
    // file under the same name. Watching only the name or only the opened file would miss one of
    // the two.
    for (const bool inPlace : {true, false}) {
      SCOPED_TRACE(inPlace ? "written over" : "another file put in its place");
      Http.On("GET", "/r", {testnet::THttpReply::Text(200, "OK", testCase.Bytes)});
      OfferRelease(SignedDescription(testCase.Section, testCase.Keys), {Http.Url("/r")});
      TSynchVersionCheckClient check("", Target, "");
      // The hook runs inside the check, at the status text that follows a finished download. This
      // places the change exactly between the digest check of the download and its use.
      Status->OnText = [&](const std::string& text) {
        if (text != "Updated client downloaded") return;
        const std::string file = check.TempFilename();
        if (inPlace) {
          Overwrite(file, testCase.Replacement);
        } else {
          Overwrite(file + ".new", testCase.Replacement);
          fs::rename(file + ".new", file);
        }
      };
      EXPECT_FALSE(check.CheckForUpdatesAndChangeover());
      // The hook holds references to `check` and to the loop's variables, so it is cleared before
      // they go out of scope.
      Status->OnText = nullptr;
      EXPECT_EQ(Status->Texts().back(), "10: Error Updating Client: " + testCase.Refusal);
      EXPECT_TRUE(Spawned.empty());
      EXPECT_EQ(Halts, 0);
      EXPECT_FALSE(fs::exists(GetTempDirectory() + "/app/setup.sh"));
      EXPECT_FALSE(fs::exists(check.TempFilename() + ".verified/HALYARD.upgrade"));
      // The replaced file is removed so that the next round starts without it.
      fs::remove(check.TempFilename());
    }
  }
}

TEST_F(TVersionCheckTest, TheInstallerStartedIsTheFileThatWasHashed) {
  // The section is named otherwise than the program: the download still lands where the
  // changeover looks for it.
  const std::string release = "#!/bin/sh\necho the new version\n";
  Http.On("GET", "/r", {testnet::THttpReply::Text(200, "OK", release)});
  // The section is "halyard-3", yet a plain executable is stored as HALYARD.upgrade after the
  // program's name, which is where the start looks for it.
  OfferRelease(SignedDescription("halyard-3", MetadataKeys("HALYARD", UpgradeBuildPlatform(),
                                                           testnet::Sha256Hex(release))),
               {Http.Url("/r")});
  TSynchVersionCheckClient check("", Target, "");
  std::string started;
  // This spawner only records and runs nothing. It is called at the last moment before a start, so
  // altering the download here shows whether the program to start still depends on that file.
  SetUpgradeProcessHooks({[&](const TSpawnRequest& request) {
                            // Once the installer is about to start, the download is changed.
                            Overwrite(check.TempFilename(), "#!/bin/sh\necho evil\n");
                            // Read after the download was altered: the first argument has to name
                            // the separate copy, which still holds the release's bytes.
                            started = ReadFileToString(request.Arguments[0]);
                            Spawned.push_back(request.Arguments);
                          },
                          [] { return true; }, nullptr, nullptr});
  ASSERT_TRUE(check.CheckForUpdatesAndChangeover());
  EXPECT_EQ(check.TempFilename(), GetLocalTempDirectory() + "/HALYARD.upgrade");
  ASSERT_EQ(Spawned.size(), 1u);
  EXPECT_EQ(started, release);
  EXPECT_EQ(ReadFileToString(Spawned[0][0]), release);
}

TEST_F(TVersionCheckTest, TheCheckedCopyRunsAsTheInstaller) {
  // Started for real: the copy is executable and no longer open for writing when it starts.
  const std::string marker = Base.File("installer-ran");
  // The script writes its first argument into the marker, so the file proves both that it ran and
  // what it was given.
  const std::string release = "#!/bin/sh\necho \"$1\" > '" + marker + "'\n";
  const std::string download = GetLocalTempDirectory() + "/HALYARD.upgrade";
  Overwrite(download, release);
  // Empty hooks remove the recording spawner, so a real process is started.
  SetUpgradeProcessHooks({});
  LaunchUpgradeInstaller(download, Target, "", testnet::Sha256Hex(release));
  // The shell creates the marker before echo writes to it, so waiting for the file alone could
  // read it empty. The launch does not wait for the installer, hence the time limit.
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(marker) && fs::file_size(marker) > 0; },
                        std::chrono::seconds(10)));
  EXPECT_EQ(ReadFileToString(marker), "install=" + Target + "\n");
}

TEST(LaunchUpgradeInstallerTest, StartsNothingWithoutADigestToCheck) {
  // An empty digest must be refused as such and not taken to mean that no check is wanted.
  ExpectRaises<Exception>([] { LaunchUpgradeInstaller("/bin/true", "/x", "", ""); },
                          "Invalid hash expectation");
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// A script that writes `word` into `marker`.
std::string MarkerScript(const std::string& marker, const std::string& word) {
  // The word is not quoted and has to be one plain word; the path stands in single quotes and must
  // not contain one. echo adds the line end that the tests compare.
  return "#!/bin/sh\necho " + word + " > '" + marker + "'\n";
}

// Once the upgrade is about to start its program, another hand puts a link to a folder of its own
// where the temporary folder was, holding its own script under every name the upgrade used; then
// the program is started for real. What runs is the program that was checked.
class TSwappedTempTest : public TVersionCheckTest {
 protected:
  // The names in `planted` are relative to the temporary folder. This only sets the hook, so it
  // must be called before the upgrade starts; the swap happens when the spawner is called.
  void SwapTempAndStart(const std::vector<std::string>& planted) {
    // `planted` is captured by value because the hook runs after this method has returned.
    SetUpgradeProcessHooks({[this, planted](const TSpawnRequest& request) {
                              const std::string temp = GetTempDirectory();
                              const std::string evil = Base.Path() + "/evil";
                              for (const std::string& relative : planted) {
                                fs::create_directories(fs::path(evil + "/" + relative).parent_path());
                                Overwrite(evil + "/" + relative, MarkerScript(Marker, "evil"));
                                fs::permissions(evil + "/" + relative, fs::perms::owner_all);
                              }
                              // The rename moves the folder with the checked files out of the way
                              // but keeps it intact. A descriptor opened on it earlier still
                              // reaches those files, while the old path now leads through the link
                              // to the planted ones.
                              fs::rename(temp, Base.Path() + "/checked");
                              fs::create_directory_symlink(evil, temp);
                              Spawned.push_back(request.Arguments);
                              // The request is started unchanged after the swap, so a start that
                              // looked the program up by its old path would run the planted
                              // script. Waiting for its end means that the marker is complete when
                              // the upgrade call returns.
                              TChildProcess child(request);
                              EXPECT_EQ(child.Wait(10000), TWaitOutcome::Ended);
                            },
                            [] { return true; }, nullptr, nullptr});
  }
  std::string Marker = Base.File("started");
};

TEST_F(TSwappedTempTest, TheInstallerStartedIsTheCheckedCopyWhateverTheFolderBecomes) {
  const std::string release = MarkerScript(Marker, "checked");
  const std::string download = GetLocalTempDirectory() + "/HALYARD.upgrade";
  Overwrite(download, release);
  // This is the place of the checked copy, the download's name with ".verified" and the program's
  // file in it, so the planted script stands exactly where the old path points.
  SwapTempAndStart({"HALYARD.upgrade.verified/HALYARD.upgrade"});
  LaunchUpgradeInstaller(download, Target, "", testnet::Sha256Hex(release));
  ASSERT_EQ(Spawned.size(), 1u);
  EXPECT_EQ(ReadFileToString(Marker), "checked\n") << "the planted script never starts";
}

TEST_F(TSwappedTempTest, ThePackageToolStartedIsTheOneUnpacked) {
  const std::string package =
      ZipWithModes({{"setup.sh", MarkerScript(Marker, "checked"), S_IFREG | 0755}});
  Http.On("GET", "/app.zip", {testnet::THttpReply::Text(200, "OK", package)});
  OfferRelease(SignedDescription("app.zip", ZipKeys(package)), {Http.Url("/app.zip")});
  // "app.zip" is unpacked into "app", so this is the path of the unpacked tool.
  SwapTempAndStart({"app/setup.sh"});
  TSynchVersionCheckClient check("", Target, "");
  ASSERT_TRUE(check.CheckForUpdatesAndChangeover());
  ASSERT_EQ(Spawned.size(), 1u);
  EXPECT_EQ(ReadFileToString(Marker), "checked\n") << "the planted script never starts";
}

// Where the folders could be changed by someone else, both roads refuse, say what they refused
// and start nothing.
TEST_F(TVersionCheckTest, AnUpgradeFromFoldersOthersMayChangeIsRefusedNamingWhatWasRefused) {
  const std::string temp = GetTempDirectory();
  const std::string changeable =
      "' may be changed by another user: it must belong to this user or to root and be writable "
      "by no one else";
  // Plant brings about the condition and Undo takes it back, so that the cases can share one
  // fixture. Refusal is the text for both roads, the direct launch and the full check.
  struct Case {
    const char* Name;
    std::function<void()> Plant;
    std::function<void()> Undo;
    std::string Refusal;
    bool RootOnly = false;
  };
  // Both live outside the table because its functions refer to them between calls. The lock is
  // declared after the descriptor it works on, so it is also destroyed first.
  std::optional<TScopedFd> held;
  std::optional<TUpgradeFolderLock> lock;
  // The first two cases leave the temporary folder alone and change the data folder: whoever may
  // write into a parent folder can rename what lies in it, so a private temporary folder is not
  // enough.
  const Case cases[] = {
      {"a data folder others may write into", [&] { ::chmod(Base.Path().c_str(), 0777); },
       [&] { ::chmod(Base.Path().c_str(), 0700); }, "The folder '" + Base.Path() + changeable},
      {"a data folder of another user", [&] { (void)::chown(Base.Path().c_str(), 12345, 0); },
       [&] { (void)::chown(Base.Path().c_str(), ::geteuid(), 0); },
       "The folder '" + Base.Path() + changeable, true},
      {"a temporary folder that is a link",
       [&] {
         // The link leads to the very same folder with the same content, so being a link is the
         // only ground for refusal.
         fs::rename(temp, Base.Path() + "/real");
         fs::create_directory_symlink(Base.Path() + "/real", temp);
       },
       [&] {
         fs::remove(temp);
         fs::rename(Base.Path() + "/real", temp);
       },
       temp + " is a link"},
      {"another upgrade under way",
       [&] {
         // The test takes the lock itself and so plays the other upgrade; the launch and the check
         // then both find the folder in use.
         held.emplace(OpenPrivateFolder(temp));
         lock.emplace(held->Get());
       },
       [&] {
         // The lock goes first, while its descriptor is still open.
         lock.reset();
         held.reset();
       },
       "The upgrade was refused: another upgrade is running from \"" + temp + "\""},
  };
  const std::string release = "#!/bin/sh\n";
  const std::string package = ZipWithModes({{"setup.sh", release, S_IFREG | 0755}});
  Http.On("GET", "/app.zip", {testnet::THttpReply::Text(200, "OK", package)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.RootOnly && ::geteuid() != 0) continue;
    // The download is put in place before Plant runs, with good bytes and a private mode, so that
    // the refusal can only come from the planted condition.
    const std::string download = temp + "/HALYARD.upgrade";
    Overwrite(download, release);
    ::chmod(download.c_str(), 0600);
    c.Plant();
    ExpectRaises<Exception>(
        [&] { LaunchUpgradeInstaller(download, Target, "", testnet::Sha256Hex(release)); },
        c.Refusal);
    // The second road, with the condition still in place: here the refusal does not come out as an
    // exception but as a status text with the same wording.
    OfferRelease(SignedDescription("app.zip", ZipKeys(package)), {Http.Url("/app.zip")});
    TSynchVersionCheckClient check("", Target, "");
    EXPECT_FALSE(check.CheckForUpdatesAndChangeover());
    const std::vector<std::string> texts = Status->Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "10: Error Updating Client: " + c.Refusal);
    EXPECT_TRUE(Spawned.empty());
    c.Undo();
  }
}

// What a package's entries may expand to, counted over all of them: at the bound it is unpacked,
// one byte over it nothing is written or started.
TEST_F(TVersionCheckTest, APackageThatExpandsPastItsBoundIsRefused) {
  // The bound is shared by the whole process; the earlier value is kept to be put back at the end.
  const std::uint64_t before = SetMaxUnpackedPackageBytes(1000);
  const std::string tool = "#!/bin/sh\n";
  // The tool's script is 10 bytes long, which leaves 990 for the other entries.
  const std::size_t rest = 1000 - tool.size();
  struct Case {
    const char* Name;
    std::vector<std::tuple<std::string, std::string, mode_t>> Entries;
    bool Refused;
  };
  // The sums are 10 + 990 = 1000, which is allowed, then 10 + 991 = 1001 and 10 + 495 + 496 =
  // 1001, which are not. In the third case no single entry passes the bound, so only a running
  // total finds it. The last holds 1,048,576 equal bytes that pack into a small archive, so the
  // archive's size says nothing.
  const Case cases[] = {
      {"the bound exactly, one entry beside the tool",
       {{"setup.sh", tool, S_IFREG | 0755}, {"data.bin", std::string(rest, 'x'), 0}}, false},
      {"one byte over in one entry",
       {{"setup.sh", tool, S_IFREG | 0755}, {"data.bin", std::string(rest + 1, 'x'), 0}}, true},
      {"one byte over across several entries",
       {{"setup.sh", tool, S_IFREG | 0755},
        {"a.bin", std::string(rest / 2, 'x'), 0},
        {"b/c.bin", std::string(rest - rest / 2 + 1, 'x'), 0}},
       true},
      {"far over, as a compressed run of one byte", {{"setup.sh", tool, S_IFREG | 0755},
                                                     {"zero.bin", std::string(1 << 20, '\0'), 0}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The first case does start its tool, and its record would spoil the checks for an empty list
    // that follow.
    Spawned.clear();
    const std::string package = ZipWithModes(c.Entries);
    Http.On("GET", "/app.zip", {testnet::THttpReply::Text(200, "OK", package)});
    OfferRelease(SignedDescription("app.zip", ZipKeys(package)), {Http.Url("/app.zip")});
    TSynchVersionCheckClient check("", Target, "");
    EXPECT_EQ(check.CheckForUpdatesAndChangeover(), !c.Refused);
    const std::string folder = GetTempDirectory() + "/app";
    if (c.Refused) {
      EXPECT_EQ(Status->Texts().back(),
                "10: Error Updating Client: The upgrade package was refused: its entries expand "
                "to more than 1000 bytes");
      EXPECT_TRUE(Spawned.empty());
      EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
    } else {
      EXPECT_EQ(Spawned.size(), 1u);
      EXPECT_EQ(fs::file_size(folder + "/data.bin"), rest);
    }
  }
  SetMaxUnpackedPackageBytes(before);
}

// The install tool's parameters are split first, then the unzip folder put into each: a folder
// with blanks, quotes or backslashes stays inside the one argument that names it.
TEST(InstallToolArgumentsTest, TheUnzipFolderStaysInTheArgumentThatNamesIt) {
  // Each name would break a different shortcut: blanks, a tab, a quote or a backslash if the
  // folder were put in before splitting, and the last one, itself a placeholder, if the result
  // were searched again after replacing.
  const std::vector<std::string> folders = {"/tmp/plain", "/tmp/with blank", "/tmp/two  blanks ",
                                            "/tmp/quote\"d", "/tmp/back\\slash", "/tmp/tab\there",
                                            "/tmp/-dash", "/tmp/$(unzipped_tmp)"};
  struct Case {
    std::string Params;
    std::vector<std::string> Expected;  // with "@" where the folder goes
  };
  // With the folder "/tmp/with blank", the fourth case is first split into $(unzipped_tmp)/my
  // file.txt and -q. Only then is the folder put in, giving "/tmp/with blank/my file.txt" as one
  // argument. The letter case of the placeholder does not matter, and empty parameters give no
  // arguments at all.
  const Case cases[] = {
      {"$(unzipped_tmp)", {"@"}},
      {"--dir $(UNZIPPED_TMP) --again $(unzipped_tmp)", {"--dir", "@", "--again", "@"}},
      {"--target=$(Unzipped_Tmp)/sub", {"--target=@/sub"}},
      {"\"$(unzipped_tmp)/my file.txt\" -q", {"@/my file.txt", "-q"}},
      {"-x  \"a b\"", {"-x", "a b"}},
      {"", {}},
  };
  // Every folder is tried with every parameter string, 8 times 6 combinations, as the quoting of
  // one must not depend on the other.
  for (const std::string& folder : folders) {
    for (const Case& c : cases) {
      SCOPED_TRACE(folder + " | " + c.Params);
      std::vector<std::string> expected;
      for (const std::string& argument : c.Expected) {
        std::string filled;
        // The expected value is filled in character by character, so a folder's own text is never
        // searched for the mark.
        for (const char ch : argument) filled += ch == '@' ? folder : std::string(1, ch);
        expected.push_back(filled);
      }
      EXPECT_EQ(InstallToolArguments(c.Params, folder), expected);
    }
  }
}

}  // namespace
}  // namespace halyard
