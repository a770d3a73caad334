// The upgradeable-client record from a signed package description: the client's section found
// by its name, the metadata checks, merging into a server record, and nothing changed when the
// description does not verify or lacks the client.
#include <gtest/gtest.h>

#include "core/Streams.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "upgrade/QDSecurePackageTrust.h"
#include "upgrade/ReleasePackages.h"
#include "upgrade/UUpgradeableClients.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

using testnet::TPackagePKI;

constexpr const char* kSection =
    "Name=HALYARD.EXE\r\nTargetPlatform=linux-x86_64\r\nTargetEnvironment=production\r\n"
    "MD5=ABCDEF0123456789ABCDEF0123456789\r\nSHA256=%SHA%\r\nDate=20240102123456+1000\r\n"
    "MajorVersion=3\r\nMinorVersion=6\r\nReleaseVersion=0\r\nBuildNumber=12\r\n"
    "BuildDescription=Release\r\n";

class TPackageMetadataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.Log = Log;
    StartTestFramework(services);
    const TPackagePKI& pki = TPackagePKI::Shared();
    SetPackageRootCertificate(pki.Root->Der());
    SetPackageTrustSources({[] { return std::vector<std::string>{}; }, [] {
                              const TPackagePKI& shared = TPackagePKI::Shared();
                              return std::vector<std::string>{shared.RootCrl,
                                                              shared.IntermediateCrl};
                            }});
  }
  void TearDown() override {
    SetPackageTrustSources({});
    SetPackageRootCertificate("");
    StopTestFramework();
  }

  // A signed description whose manifest is `manifest` (one file "bin\HALYARD.EXE").
  static std::string Description(const std::string& manifest, bool signedWell = true) {
    const TPackagePKI& pki = TPackagePKI::Shared();
    testnet::TSignatureRequest request;
    request.Signer = signedWell ? pki.Signer.get() : pki.PlainSigner.get();
    request.Carried.push_back(signedWell ? pki.Intermediate.get() : pki.PlainIntermediate.get());
    const std::string package = testnet::ZipOf(
        {{"META", manifest}, {"SIG\\a.p7s", testnet::SignDetached(manifest, request)}});
    return Base64EncodeAnsi(package);
  }

  static std::string Section(const std::string& name, const std::string& extra = "",
                             const std::string& without = "") {
    std::string text = kSection;
    text.replace(text.find("%SHA%"), 5, std::string(64, 'A'));
    if (!without.empty()) {
      const std::size_t at = text.find(without + "=");
      text.erase(at, text.find("\r\n", at) + 2 - at);
    }
    return "[" + name + "]\r\n" + text + extra;
  }

  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
};

TEST_F(TPackageMetadataTest, FillsTheRecordFromTheClientsSection) {
  const std::string manifest = Section("bin\\other.dll", "BuildProfile=X\r\n") +
                               Section("bin\\HALYARD.EXE|linux", "Executable=1\r\n");
  const std::string description = Description(manifest);
  TUpgradeableClient client;
  client.LoadFromPackageDescription("halyard.exe:LINUX-X86_64|", description, false);
  EXPECT_EQ(client.ClientName(), "HALYARD.EXE:linux-x86_64|");
  EXPECT_EQ(client.PackagedFile(), "bin\\HALYARD.EXE");
  EXPECT_EQ(client.FileMD5Hash(), "abcdef0123456789abcdef0123456789");
  EXPECT_EQ(client.FileSHA256Hash(), std::string(64, 'a'));
  EXPECT_EQ(client.FileTS(), "202401021234");
  EXPECT_EQ(client.RawVersionString(), "3.6.0.12");
  EXPECT_EQ(client.Description(), "Release");
  EXPECT_TRUE(client.ExecutableFile());
  EXPECT_FALSE(client.PackageFlag());
  EXPECT_EQ(client.LocalPath(), "");
  EXPECT_EQ(client.PackageDescription(), description);

  // Without the "|" the name is no client of the package, and the record stays as it is.
  TUpgradeableClient other;
  other.SetFileName("kept");
  ExpectRaises<EQDException>(
      [&] {
        other.LoadFromPackageDescription("HALYARD.EXE:linux-x86_64", Description(manifest), false);
      },
      "Client \"HALYARD.EXE:linux-x86_64 not found in package");
  EXPECT_EQ(other.FileName(), "kept");
}

TEST_F(TPackageMetadataTest, MetadataChecks) {
  struct Case {
    const char* Name;
    std::string Manifest;
    std::string Raised;
  };
  const std::string name = "HALYARD.EXE:linux-x86_64|";
  std::string production = Section("bin\\HALYARD.EXE");
  production.replace(production.find("=production"), 11, "=Production");
  const Case cases[] = {
      {"Production with a capital", production, "Metadata target environment invalid"},
      {"no date", Section("bin\\HALYARD.EXE", "", "Date"), "Metadata Date invalid"},
      {"no build number", Section("bin\\HALYARD.EXE", "", "BuildNumber"),
       "Metadata BuildNumber invalid"},
      {"a version past 16 bits",
       Section("bin\\HALYARD.EXE", "", "MinorVersion") + "MinorVersion=70000\r\n",
       "Metadata MinorVersion invalid"},
      {"a negative version", Section("bin\\HALYARD.EXE", "", "MajorVersion") + "MajorVersion=-1\r\n",
       "Metadata MajorVersion invalid"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    TUpgradeableClient client;
    ExpectRaises<Exception>(
        [&] { client.LoadFromPackageDescription(name, Description(testCase.Manifest), false); },
        testCase.Raised);
  }
}

TEST_F(TPackageMetadataTest, PackageFlagFromTypeOrExtension) {
  struct Case {
    const char* Section;
    const char* Extra;
    bool Package;
    const char* Type;
  };
  const Case cases[] = {
      {"app.pkg", "", true, ""},
      {"app.PKG", "", true, ""},
      {"app.pkg|win64", "", false, ""},
      {"app.zip", "PackageType=  msi  \r\n", true, "msi"},
      {"app.zip", "Package=1\r\n", true, ""},
      {"app.zip", "Package=yes\r\n", false, ""},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.Section) + " " + testCase.Extra);
    TUpgradeableClient client;
    client.LoadFromPackageDescription(
        "HALYARD.EXE:linux-x86_64|", Description(Section(testCase.Section, testCase.Extra)), false);
    EXPECT_EQ(client.PackageFlag(), testCase.Package);
    EXPECT_EQ(client.PackageType(), testCase.Type);
  }
}

TEST_F(TPackageMetadataTest, MergeKeepsTheServersDownloadDataAndClearsTheLocalPath) {
  TUpgradeableClient client;
  client.URLs().Add("https://u.example/");
  client.SetTryServerConnection(true);
  client.SetPreferServerConnection(true);
  client.SetLocalPath("/tmp/old");
  client.LoadFromPackageDescription("HALYARD.EXE:linux-x86_64|",
                                    Description(Section("bin\\HALYARD.EXE")), true);
  EXPECT_EQ(client.URLs().Count(), 1);
  EXPECT_TRUE(client.TryServerConnection());
  EXPECT_TRUE(client.PreferServerConnection());
  EXPECT_EQ(client.LocalPath(), "");

  TUpgradeableClient cleared;
  cleared.URLs().Add("https://u.example/");
  cleared.LoadFromPackageDescription("HALYARD.EXE:linux-x86_64|",
                                     Description(Section("bin\\HALYARD.EXE")), false);
  EXPECT_EQ(cleared.URLs().Count(), 0);
}

TEST_F(TPackageMetadataTest, AnUnverifiedDescriptionChangesNothingAndIsLogged) {
  TUpgradeableClient client;
  client.SetFileName("kept");
  ExpectRaises<Exception>(
      [&] {
        client.LoadFromPackageDescription("HALYARD.EXE:linux-x86_64|",
                                          Description(Section("bin\\HALYARD.EXE"), false), false);
      },
      "No signatures verified");
  EXPECT_EQ(client.FileName(), "kept");
  EXPECT_FALSE(Log->LinesWith("Unable to verify signature \"SIG\\a.p7s\" in secure package").empty());
}

TEST_F(TPackageMetadataTest, ARecordFromANamedSectionOfAStream) {
  const std::string bytes = Base64DecodeAnsi(Description(Section("bin\\HALYARD.EXE")));
  TMemoryStream stream;
  stream.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  auto client = TUpgradeableClient::CreateFromPackageDesc("bin\\HALYARD.EXE", "/tmp/pkg.zip",
                                                          stream, nullptr);
  EXPECT_EQ(client->LocalPath(), "/tmp/pkg.zip");
  EXPECT_EQ(client->ClientName(), "HALYARD.EXE:linux-x86_64|");
  ExpectRaises<Exception>(
      [&] { TUpgradeableClient::CreateFromPackageDesc("absent", "/tmp/pkg.zip", stream, nullptr); },
      "Metadata target environment invalid");
}

}  // namespace
}  // namespace halyard
