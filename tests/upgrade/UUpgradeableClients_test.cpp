// The upgradeable-client record: reading a program file, the stored form with its fall-backs,
// version comparisons, the HL7 table and parameter forms, and the server's answer.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/StringList.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/ISPRGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "upgrade/UUpgradeableClients.h"

namespace halyard {
namespace {

class TUpgradeableClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    TTestServices services;
    services.GlobalStorage = Global;
    services.Log = Log;
    services.HL7Registrar = Registrar;
    StartTestFramework(services);
    Manager->Servers["Main"] = Main;
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Manager); });
  }
  void TearDown() override {
    SetConnectionManagerAccessor(nullptr);
    StopTestFramework();
  }

  // A record with every stored field set.
  static void Fill(TUpgradeableClient& client) {
    client.SetClientName("Halyard.exe:linux-x86_64|Clinic");
    client.SetFileMD5Hash("0123456789abcdef0123456789abcdef");
    client.URLs().Add("https://a.example/x");
    client.URLs().Add("https://b.example/y,z");
    client.SetLocalPath("/opt/halyard/Halyard.exe");
    client.SetDescription("Release build");
    client.SetFileTS("202401021200");
    client.SetRawVersionString("3.5.1.1187");
    client.SetTargetPlatform("linux-x86_64");
    client.SetFileName("Halyard.exe");
    client.SetTryServerConnection(true);
    client.SetFileSHA256Hash(std::string(64, 'a'));
    client.SetPackageDescription("UEsDBA==");
    client.SetPackagedFile("bin\\Halyard.exe");
    client.SetBuildProfile("CLINIC");
    client.SetTargetEnvironment("production");
    client.SetPreferServerConnection(true);
  }

  TRef<TFakeStorage> Global = MakeRef<TFakeStorage>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
  TRef<TNamedConnections> Manager = MakeRef<TNamedConnections>();
  TRef<TFakeHL7Connection> Main = MakeRef<TFakeHL7Connection>("Main");
};

TEST_F(TUpgradeableClientTest, ReadsTheRunningExecutable) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  auto client = TUpgradeableClient::CreateFromFile(self, nullptr);
  const std::string name = std::filesystem::path(self).filename().string();
  EXPECT_EQ(client->FileName(), name);
  EXPECT_EQ(client->LocalPath(), self);
  EXPECT_EQ(client->FileMD5Hash().size(), 32u);
#if defined(__x86_64__)
  EXPECT_EQ(client->TargetPlatform(), "linux-x86_64");
#elif defined(__aarch64__)
  EXPECT_EQ(client->TargetPlatform(), "linux-aarch64");
#endif
  const std::string profile = client->BuildProfile();
  EXPECT_EQ(client->ClientName(),
            name + ":" + client->TargetPlatform() + (profile.empty() ? "" : "|" + profile));
  EXPECT_EQ(client->FileTS().size(), 12u);
}

TEST_F(TUpgradeableClientTest, AFileWithoutVersionKeepsItsDigestAndAMissingOneChangesNothing) {
  ScopedFolder folder("client");
  const std::string script = folder.Write("tool.sh", "abc");
  TUpgradeableClient client;
  client.ReadFromFile(script);
  EXPECT_EQ(client.FileMD5Hash(), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(client.TargetPlatform(), "");
  EXPECT_EQ(client.RawVersionString(), "0.0.0.0");

  ExpectRaises<EHL7ConfigError>([&] { client.ReadFromFile(folder.File("absent")); },
                                "Client does not exist");
  EXPECT_EQ(client.FileMD5Hash(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(TUpgradeableClientTest, StoredRecordComesBackWhole) {
  TUpgradeableClient saved;
  Fill(saved);
  saved.SaveToStorage();
  EXPECT_EQ(Global->ReadString("CLIENTS", "HALYARD.EXE:LINUX-X86_64|CLINIC", "absent"), "");
  EXPECT_EQ(Global->UpdateCount, 1);

  TUpgradeableClient loaded;
  ASSERT_TRUE(loaded.LoadFromStorage("halyard.exe:linux-x86_64|clinic"));
  EXPECT_EQ(loaded.ClientName(), saved.ClientName());
  EXPECT_EQ(loaded.URLs().CommaText(), saved.URLs().CommaText());
  EXPECT_EQ(loaded.URLs().Count(), 2);
  EXPECT_EQ(loaded.URLs()[1], "https://b.example/y,z");
  EXPECT_EQ(loaded.RawVersionString(), "3.5.1.1187");
  for (auto [got, want] : std::initializer_list<std::pair<std::string, std::string>>{
           {loaded.FileMD5Hash(), saved.FileMD5Hash()},
           {loaded.LocalPath(), saved.LocalPath()},
           {loaded.Description(), saved.Description()},
           {loaded.FileTS(), saved.FileTS()},
           {loaded.TargetPlatform(), saved.TargetPlatform()},
           {loaded.FileName(), saved.FileName()},
           {loaded.FileSHA256Hash(), saved.FileSHA256Hash()},
           {loaded.PackageDescription(), saved.PackageDescription()},
           {loaded.PackagedFile(), saved.PackagedFile()},
           {loaded.BuildProfile(), saved.BuildProfile()},
           {loaded.TargetEnvironment(), saved.TargetEnvironment()}})
    EXPECT_EQ(got, want);
  EXPECT_TRUE(loaded.TryServerConnection());
  EXPECT_TRUE(loaded.PreferServerConnection());

  TUpgradeableClient::DeleteClient("Halyard.exe:linux-x86_64|Clinic", nullptr);
  EXPECT_FALSE(loaded.LoadFromStorage("HALYARD.EXE:LINUX-X86_64|CLINIC"));
  EXPECT_TRUE(Global->Values().empty());
}

TEST_F(TUpgradeableClientTest, StoredSectionsFallBackFromProfileAndOldPlatformNames) {
  struct Case {
    const char* Stored;  // section held, "" for none
    const char* Asked;
    bool Found;
  };
  const Case cases[] = {
      {"CLIENTS/HALYARD", "HALYARD.EXE:WIN32-I386|X", true},
      {"CLIENTS/HALYARD.EXE:WIN32-I386", "Halyard.exe:win32-i386|X", true},
      {"CLIENTS/HALYARD", "HALYARD.EXE:WIN32-I386", false},  // no "|": no fall-back
      {"CLIENTS/TOOL", "TOOL:linux-x86_64|X", false},
      {"", "HALYARD.EXE:WIN32-I386|X", false},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Asked);
    Global->Clear();
    if (*testCase.Stored) Global->Set(testCase.Stored, "MD5HASH", "abc");
    TUpgradeableClient client;
    client.SetFileName("left over");
    EXPECT_EQ(client.LoadFromStorage(testCase.Asked), testCase.Found);
    EXPECT_EQ(client.FileMD5Hash(), testCase.Found ? "abc" : "");
    EXPECT_EQ(client.FileName(), "");
    if (testCase.Found) {
      // Absent keys: the asked name as asked, the old default platform.
      EXPECT_EQ(client.ClientName(), testCase.Asked);
      EXPECT_EQ(client.TargetPlatform(), "win32-i386");
    }
  }
  EXPECT_FALSE(Log->LinesWith("SectionExists").empty());
}

TEST_F(TUpgradeableClientTest, VersionComparisons) {
  auto make = [](const char* version, const char* stamp) {
    auto client = std::make_unique<TUpgradeableClient>();
    client->SetRawVersionString(version);
    client->SetFileTS(stamp);
    return client;
  };
  struct Case {
    const char* Mine;
    const char* MyStamp;
    const char* Theirs;  // null: no record
    const char* TheirStamp;
    bool Newer;
  };
  const Case cases[] = {
      {"2.0.0.0", "", "1.9.9.9", "", true},
      {"1.9.9.9", "", "2.0.0.0", "", false},
      {"1.2.3.4", "", "1.2.3.4", "", false},
      {"1.2.3.5", "", "1.2.3.4", "", true},
      {"1.2.65535.0", "", "1.3.0.0", "", false},
      {"0.0.0.0", "202401021200", "5.0.0.0", "202401011200", true},
      {"0.0.0.0", "202401011200", "5.0.0.0", "202401011200", false},
      {"0.0.0.0", "202401011200", nullptr, "", true},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.Mine) + " vs " + (testCase.Theirs ? testCase.Theirs : "none"));
    auto mine = make(testCase.Mine, testCase.MyStamp);
    auto theirs = testCase.Theirs ? make(testCase.Theirs, testCase.TheirStamp) : nullptr;
    EXPECT_EQ(mine->IsNewerThan(theirs.get()), testCase.Newer);
  }
  TUpgradeableClient client;
  client.SetRawVersionString("1.2.x.4");
  EXPECT_EQ(client.RawVersionString(), "1.2.0.4");
  client.SetRawVersionString("1.2.0.15");
  EXPECT_EQ(client.RawVersionString(), "1.2.0.15");
}

TEST_F(TUpgradeableClientTest, ClearKeepsPackageDataAndPreferences) {
  TUpgradeableClient client;
  Fill(client);
  client.Clear();
  EXPECT_EQ(client.ClientName(), "");
  EXPECT_EQ(client.URLs().Count(), 0);
  EXPECT_EQ(client.RawVersionString(), "0.0.0.0");
  EXPECT_FALSE(client.TryServerConnection());
  EXPECT_EQ(client.FileSHA256Hash(), std::string(64, 'a'));
  EXPECT_EQ(client.PackagedFile(), "bin\\Halyard.exe");
  EXPECT_TRUE(client.PreferServerConnection());
  const THashes hashes = client.HashesForServerVersion();
  EXPECT_EQ(hashes[haMD5], "");
  EXPECT_EQ(hashes[haSHA1], "");
  EXPECT_EQ(hashes[haSHA256], std::string(64, 'a'));
}

// ---------------------------------------------------------------------------------------------
// The HL7 forms

TRef<IRDT> NewRow(THL7SPRCreate& holder) {
  holder.BuildSPRMessage("", "T", "T");
  return Supports<IRDT>(holder.AddSegment("RDT"));
}

TEST_F(TUpgradeableClientTest, TableRowWritesAndReadsBack) {
  TUpgradeableClient client;
  Fill(client);
  client.SetFileMD5Hash("ABCDEF");
  THL7SPRCreate holder;
  TRef<IRDT> row = NewRow(holder);
  client.WriteToSegment(row.get(), false);
  EXPECT_EQ(row->GetField_Value(1), "abcdef");
  EXPECT_EQ(row->GetField_Value(2), "https://a.example/x");
  EXPECT_EQ(row->GetField_Value(3), "");
  EXPECT_EQ(row->GetField_Value(6), "3.5.1.1187");
  EXPECT_EQ(row->GetField_Value(9), "True");
  EXPECT_EQ(row->GetField_Value(10), "https://a.example/x,\"https://b.example/y,z\"");
  client.WriteToSegment(row.get(), true);
  EXPECT_EQ(row->GetField_Value(3), "/opt/halyard/Halyard.exe");

  TUpgradeableClient read;
  read.ReadFromSegment(row.get());
  EXPECT_EQ(read.ClientName(), client.ClientName());
  EXPECT_EQ(read.URLs().Count(), 2);
  EXPECT_EQ(read.URLs()[1], "https://b.example/y,z");
  EXPECT_EQ(read.RawVersionString(), "3.5.1.1187");
  EXPECT_EQ(read.LocalPath(), "/opt/halyard/Halyard.exe");
  EXPECT_TRUE(read.PreferServerConnection());
}

TEST_F(TUpgradeableClientTest, TableRowDefaultsAndTheSingleAddressColumn) {
  THL7SPRCreate holder;
  TRef<IRDT> row = NewRow(holder);
  row->SetField_Value(2, "https://only.example/");
  TUpgradeableClient read;
  read.ReadFromSegment(row.get());
  EXPECT_EQ(read.URLs().Count(), 1);
  EXPECT_EQ(read.URLs()[0], "https://only.example/");
  // Empty Boolean columns read true in the table form.
  EXPECT_TRUE(read.TryServerConnection());
  EXPECT_TRUE(read.PreferServerConnection());
  for (const char* text : {"false", "FALSE", "0"}) {
    row->SetField_Value(9, text);
    read.ReadFromSegment(row.get());
    EXPECT_FALSE(read.TryServerConnection()) << text;
  }
  row->SetField_Value(9, "7");
  read.ReadFromSegment(row.get());
  EXPECT_TRUE(read.TryServerConnection());
}

TEST_F(TUpgradeableClientTest, DummyRowAndHeaders) {
  THL7SPRCreate holder;
  TRef<IRDT> row = NewRow(holder);
  row->SetField_Value(16, "False");
  row->SetField_Value(1, "stale");
  TUpgradeableClient::WriteDummySegment(row.get(), "X:linux-x86_64");
  EXPECT_EQ(row->GetField_Value(0), "X:linux-x86_64");
  EXPECT_EQ(row->GetField_Value(1), "");
  EXPECT_EQ(row->GetField_Value(16), "False");

  TRef<IRDF> rdf = Supports<IRDF>(holder.AddSegment("RDF"));
  TUpgradeableClient::WriteHeaders(*rdf);
  ASSERT_EQ(rdf->GetColumn_Desc_Count(), 17);
  EXPECT_EQ(rdf->GetColumn_Desc(2)->GetHL7ItemNumber(), "URLs");
  EXPECT_EQ(rdf->GetColumn_Desc(10)->GetHL7ItemNumber(), "URLs");
  EXPECT_EQ(rdf->GetColumn_Desc(16)->GetHL7ItemNumber(), "Prefer Server Connection");
  EXPECT_EQ(rdf->GetColumn_Desc(16)->GetHL7DataType(), "ST");
  EXPECT_EQ(rdf->GetColumn_Desc(16)->GetMaximumColumnWidth(), "");
}

TEST_F(TUpgradeableClientTest, ParameterFormRoundTripsAndAppendsAddresses) {
  TUpgradeableClient client;
  Fill(client);
  THL7SPRCreate holder;
  TRef<ISPR> spr = holder.BuildSPRMessage("", "T", "T");
  client.WritetoSPR(*spr);
  ASSERT_EQ(spr->GetInput_Param_List_Count(), 16);
  EXPECT_EQ(spr->GetInput_Param_List(2)->GetFieldName(), "URL");
  EXPECT_EQ(spr->GetInput_Param_List(2)->GetValueList().Count(), 2);
  EXPECT_EQ(spr->GetInput_Param_List(9)->GetAValue(0), "True");

  TUpgradeableClient read;
  read.URLs().Add("x");
  read.ReadFromSPR(spr.get());
  EXPECT_EQ(read.ClientName(), client.ClientName());
  EXPECT_EQ(read.URLs().Count(), 3);
  EXPECT_EQ(read.URLs()[0], "x");
  EXPECT_EQ(read.URLs()[2], "https://b.example/y,z");
  EXPECT_EQ(read.RawVersionString(), "3.5.1.1187");
  EXPECT_TRUE(read.TryServerConnection());

  // A Boolean parameter without a value reads false in this form.
  THL7SPRCreate bare;
  TRef<ISPR> nameOnly = bare.BuildSPRMessage("", "T", "T");
  nameOnly->GetInput_Param_List(0)->SetFieldName("Try Server Connection");
  read.ReadFromSPR(nameOnly.get());
  EXPECT_FALSE(read.TryServerConnection());
}

std::string VersionReply(const std::vector<std::string>& rows) {
  std::string text =
      "MSH|^~\\&|SRV^1.2^ISO|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\rQAK||OK\r"
      "RDF|17|Client Name^ST\r";
  for (const std::string& row : rows) text += "RDT|" + row + "\r";
  return text;
}

TEST_F(TUpgradeableClientTest, ServerAnswerForOneClient) {
  Main->QueueReply(VersionReply({"HALYARD.EXE:linux-x86_64|abc123|https://u/|||202401021200|"
                                 "3.6.0.12|linux-x86_64|HALYARD.EXE||https://u/,https://v/"}));
  TUpgradeableClient client;
  client.SetFileName("stale");
  EXPECT_TRUE(client.LoadFromServer("HALYARD.EXE:linux-x86_64", "DEFAULT"));
  EXPECT_EQ(client.RawVersionString(), "3.6.0.12");
  EXPECT_EQ(client.URLs().Count(), 2);
  EXPECT_EQ(client.FileName(), "HALYARD.EXE");
  const TFakeHL7Request sent = Main->Requests().back();
  EXPECT_EQ(sent.Type, THL7MessageType::mtORU_W);
  EXPECT_NE(sent.Body.find("SPR|CLIENTS||Client_Version^^L|ClientName^HALYARD.EXE:linux-x86_64"),
            std::string::npos)
      << sent.Body;

  // The server's empty row for a client it does not hold.
  Main->QueueReply(VersionReply({"HALYARD.EXE:linux-x86_64"}));
  EXPECT_FALSE(client.LoadFromServer("HALYARD.EXE:linux-x86_64", "DEFAULT"));

  for (const std::vector<std::string>& rows :
       {std::vector<std::string>{}, std::vector<std::string>{"A|1", "B|2"}}) {
    Main->QueueReply(VersionReply(rows));
    ExpectRaises<EHL7FailedMethod>([&] { client.LoadFromServer("A", "DEFAULT"); },
                                   "Failed to retrieve version info");
    EXPECT_EQ(client.FileName(), "");
  }
}

TEST_F(TUpgradeableClientTest, NamedClientFromTheServerPrefersItsConnectionWhenSetSo) {
  for (const char* setting : {"", "0", "1"}) {
    SCOPED_TRACE(setting);
    Global->Clear();
    if (*setting) Global->Set("UPGRADE_CONFIG", "ForcePreferServerConnectionForUpgradeDownload",
                              setting);
    Main->QueueReply(VersionReply({"C:linux-x86_64|abc|||||1.0.0.1||C|False|||||||False"}));
    auto client = TUpgradeableClient::CreateFromClientName("C:linux-x86_64", nullptr, true, true);
    const bool forced = std::string(setting) != "0";
    EXPECT_EQ(client->TryServerConnection(), forced);
    EXPECT_EQ(client->PreferServerConnection(), forced);
  }
  // A stored record is used as it is, and nothing is asked.
  TUpgradeableClient stored;
  stored.SetClientName("D:linux-x86_64");
  stored.SetFileMD5Hash("def");
  stored.SaveToStorage();
  const std::size_t asked = Main->Requests().size();
  auto client = TUpgradeableClient::CreateFromClientName("D:linux-x86_64", nullptr, true, true);
  EXPECT_EQ(client->FileMD5Hash(), "def");
  EXPECT_FALSE(client->PreferServerConnection());
  EXPECT_EQ(Main->Requests().size(), asked);
}

}  // namespace
}  // namespace halyard
