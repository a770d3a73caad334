// The package managers over the data repository and the OCL registry: "repo_lib:" libraries,
// "repo_db:" data packages made from the Gello files, "internal:" registered packages, and the
// read-only editor contexts they make.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "cds/database/SQLPackage.h"
#include "cds/gello_repository_fixture.h"
#include "cds/packages/GelloPackageManagers.h"
#include "core/Streams.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLImpl.h"
#include "platform/Paths.h"
#include "support/UntrustedFolders.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"

namespace halyard::gellorepo {
namespace {

namespace fs = std::filesystem;

std::string Names(IRTTIPackageManager& manager) {
  TStringList names;
  manager.ListPackages(names);
  std::string joined;
  for (int i = 0; i < names.Count(); ++i) joined += (i ? "," : "") + names[i];
  return joined;
}

using RepoLibManager = GelloRepositoryTest;

TEST_F(RepoLibManager, LibrariesByNameBehindTheirURI) {
  FRepository->Tables[kGelloLibraryTable] = {"RDT|1||Dosing|package Dosing endpackage|c|2",
                                             "RDT|2||Other|let y = 2", "RDT|3||NoContent|"};
  auto manager = MakeRef<TDataRepositoryPackageManagerLib>();
  EXPECT_EQ(Names(*manager), "Dosing,Other,NoContent") << "rows listed without the validity check";
  struct Case {
    const char* uri;
    const char* source;
  } sources[] = {
      {"repo_lib:dosing", "package Dosing endpackage"},
      {"repo_lib:Other", "let y = 2"},
      {"REPO_LIB:Dosing", ""},  // the scheme is compared exactly
      {"Repo_Lib:Dosing", ""},
      {"repo_lib:", ""},
      {"repo_db:Dosing", ""},
      {"Dosing", ""},
      {"repo_lib:Missing", ""},
  };
  for (const Case& c : sources) EXPECT_EQ(manager->LoadSource(c.uri), c.source) << c.uri;

  struct FileCase {
    const char* name;
    const char* file;
  } files[] = {{"DOSING", "repo_lib:DOSING"}, {"dosing", "repo_lib:dosing"}, {"Missing", ""}};
  for (const FileCase& c : files) EXPECT_EQ(manager->FindPackageFile(c.name), c.file) << c.name;

  std::string fileName = "stale";
  EXPECT_EQ(manager->GetPackageSource("other", fileName, false), "let y = 2");
  EXPECT_EQ(fileName, "repo_lib:other");
  EXPECT_EQ(manager->GetPackageSource("Missing", fileName, false), "");
  EXPECT_EQ(fileName, "");
  EXPECT_FALSE(manager->FindPackage("Dosing")) << "sources are compiled elsewhere";

  TRef<IGelloEditorContext> context = manager->CreateEditorContext("repo_lib:Dosing");
  ASSERT_TRUE(context);
  EXPECT_TRUE(context->GetReadOnly());
  EXPECT_EQ(context->GetShortContext(), "Dosing");
  EXPECT_EQ(context->GetContextID(), "repo_lib:Dosing");
  TStringList lines;
  lines.SetText("package Dosing endpackage");
  EXPECT_EQ(context->GetGelloSource()->Text(), lines.Text());
  EXPECT_FALSE(manager->CreateEditorContext("repo_lib:NoContent"));
  EXPECT_FALSE(manager->CreateEditorContext("REPO_LIB:Dosing"));
}

TEST_F(RepoLibManager, TheListIsASnapshotUntilReset) {
  FRepository->Tables[kGelloLibraryTable] = {"RDT|1||Dosing|code"};
  auto manager = MakeRef<TDataRepositoryPackageManagerLib>();
  EXPECT_EQ(Names(*manager), "Dosing");
  FRepository->Tables[kGelloLibraryTable].push_back("RDT|2||Later|code 2");
  EXPECT_EQ(manager->LoadSource("repo_lib:Later"), "");
  EXPECT_EQ(FRepository->Reads, 1);
  manager->ResetRegistry();
  EXPECT_EQ(manager->LoadSource("repo_lib:Later"), "code 2");
  EXPECT_EQ(FRepository->Reads, 2);
}

using RepoDBManager = GelloRepositoryTest;

TEST_F(RepoDBManager, DataFilesBecomePackagesBuiltOnceAtFirstUse) {
  FRepository->Tables[kGelloFilesTable] = {
      FileRow(1, "results.csv", "a,b\n1,2\n"), FileRow(2, "my results.csv", "a\n1\n"),
      FileRow(3, "notes.txt", "not data"),     FileRow(4, "lab.db3", "SQLite format 3"),
      FileRow(5, "script.sql", "select 1"),    FileRow(6, "broken.CSV", "x"),
  };
  auto manager = MakeRef<TDataRepositoryPackageManagerDB>();
  EXPECT_EQ(Names(*manager), "DB.results,DB.my results,DB.lab,DB.script,DB.broken");
  const std::string folder = GelloFilesFolder();
  EXPECT_EQ(manager->VirtualFileDir(), folder);
  EXPECT_EQ(Built, (std::vector<std::string>{folder + "results.csv", folder + "my results.csv",
                                             folder + "lab.db3", folder + "script.sql",
                                             folder + "broken.CSV"}));
  EXPECT_TRUE(fs::exists(folder + "notes.txt")) << "every file is written out";
  ASSERT_EQ(Logged("TDataRepositoryPackageManagerDB.BuildPackage Failed").size(), 1u);
  EXPECT_EQ(Logged("BuildPackage Failed")[0].Message,
            "TDataRepositoryPackageManagerDB.BuildPackage Failed : \"repo_db:DB.broken.CSV\" : "
            "DB.broken.CSV");

  struct Case {
    const char* name;
    const char* package;  // "" for none
  } cases[] = {
      {"DB.results", "DB.results"},
      {"db.RESULTS", "DB.results"},
      {"DB.my results", "DB.myresults"},  // listed with the blank, named without it
      {"DB.myresults", "DB.myresults"},
      {"DB.lab", "DB.lab"},
      {"DB.notes", ""},
      {"results", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IRTTIPackage> package = manager->FindPackage(c.name);
    EXPECT_EQ(package ? package->GetName() : std::string(), c.package);
  }
  EXPECT_EQ(Built.size(), 5u) << "found packages are kept, the blank name's too";
  EXPECT_FALSE(manager->FindPackage("DB.broken"));
  EXPECT_EQ(Built.size(), 6u) << "a file that failed is tried again";

  EXPECT_EQ(manager->FindPackageFile("db.LAB"), "repo_db:DB.lab.db3");
  EXPECT_EQ(manager->FindPackageFile("DB.notes"), "");
  EXPECT_EQ(manager->LoadSource("repo_db:DB.results.csv"), manager->FindPackage("DB.results")->asGello());
  EXPECT_NE(manager->LoadSource("repo_db:DB.results.csv"), "");
  EXPECT_EQ(manager->LoadSource("REPO_DB:DB.results.csv"), "");
  EXPECT_EQ(manager->LoadSource("repo_lib:DB.results.csv"), "");
  std::string fileName = "stale";
  EXPECT_EQ(manager->GetPackageSource("DB.results", fileName, false), "");
  EXPECT_EQ(fileName, "");

  EXPECT_FALSE(manager->BuildPackage("other:DB.results.csv"));
  EXPECT_FALSE(manager->BuildPackage("repo_db:DB.unlisted.csv"));
  ASSERT_TRUE(manager->BuildPackage("REPO_DB:db.RESULTS.csv")) << "scheme and URI case ignored";
  EXPECT_EQ(Built.size(), 7u);

  TRef<IGelloEditorContext> context = manager->CreateEditorContext("repo_db:DB.lab.db3");
  ASSERT_TRUE(context);
  EXPECT_TRUE(context->GetReadOnly());
  EXPECT_EQ(context->GetShortContext(), "DB.lab.db3");
  EXPECT_FALSE(manager->CreateEditorContext("repo_db:DB.notes.txt"));

  manager->ResetRegistry();
  EXPECT_EQ(manager->GetPackageRegistry()->GetPackageCount(), 0);
  EXPECT_EQ(Names(*manager), "DB.results,DB.my results,DB.lab,DB.script,DB.broken");
  EXPECT_EQ(Built.size(), 12u) << "rebuilt after a reset";
}

TEST_F(RepoDBManager, NoGelloFilesTableListsNothingUntilReset) {
  auto manager = MakeRef<TDataRepositoryPackageManagerDB>();
  EXPECT_EQ(Names(*manager), "");
  FRepository->Tables[kGelloFilesTable] = {FileRow(1, "results.csv", "a\n1\n")};
  EXPECT_EQ(Names(*manager), "");
  EXPECT_FALSE(manager->FindPackage("DB.results"));
  manager->ResetRegistry();
  EXPECT_EQ(Names(*manager), "DB.results");
}

TEST_F(RepoDBManager, RepositoryErrorsAreLoggedNeverRaised) {
  FRepository->Tables[kGelloFilesTable] = {FileRow(1, "results.csv", "a\n1\n")};
  FRepository->Failure = "database is locked";
  auto manager = MakeRef<TDataRepositoryPackageManagerDB>();
  EXPECT_EQ(Names(*manager), "");
  EXPECT_FALSE(manager->FindPackage("DB.results"));
  std::vector<TLoggedCall> logged = Logged("TDataRepositoryPackageManagerDB.GetURIList");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].Value.find("database is locked"), std::string::npos) << logged[0].Value;
}

TEST_F(RepoDBManager, AStoredPathBuildsFromTheExportedPlainName) {
  FRepository->Tables[kGelloFilesTable] = {FileRow(1, "../x.db3", "SQLite format 3")};
  auto manager = MakeRef<TDataRepositoryPackageManagerDB>();
  EXPECT_EQ(Names(*manager), "DB.../x");
  EXPECT_EQ(Built, std::vector<std::string>{GelloFilesFolder() + "x.db3"});
  EXPECT_TRUE(fs::exists(GelloFilesFolder() + "x.db3"));
  EXPECT_FALSE(fs::exists(FFolder / "junk" / "x.db3"));
}

// The files are written and built into packages only in a folder no one else may change: in any
// other, nothing is written (what it holds stays as it is) or built, and the log names the
// folder refused; the table's rows stay for a later run.
TEST_F(RepoDBManager, AFolderAnotherUserMayChangeGetsNoFileAndBuildsNoPackage) {
  FRepository->Tables[kGelloFilesTable] = {FileRow(1, "results.csv", "a\n1\n")};
  const std::string folder = ExcludeTrailingPathDelimiter(GelloFilesFolder());
  fs::create_directories(folder);
  for (const TUntrustedFolderCase& c : UntrustedFolderCases(folder)) {
    SCOPED_TRACE(c.Name);
    if (c.RootOnly && ::geteuid() != 0) continue;
    const std::string planted = folder + "/results.csv";
    {
      std::ofstream file(planted, std::ios::binary | std::ios::trunc);
      file << "planted\n";
    }
    FLog->Clear();
    Built.clear();
    c.Plant();
    auto manager = MakeRef<TDataRepositoryPackageManagerDB>();
    if (c.Refusal.empty()) {
      EXPECT_EQ(Names(*manager), "DB.results");
      EXPECT_EQ(Built, std::vector<std::string>{GelloFilesFolder() + "results.csv"});
      EXPECT_EQ(ReadFileToString(planted), "a\n1\n");
    } else {
      EXPECT_EQ(Names(*manager), "");
      EXPECT_FALSE(manager->FindPackage("DB.results"));
      EXPECT_TRUE(Built.empty());
      EXPECT_EQ(ReadFileToString(planted), "planted\n") << "nothing written into it";
      const std::vector<TLoggedCall> logged = Logged("TDataRepositoryPackageManagerDB.GetURIList");
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_NE(logged[0].Value.find(c.Refusal), std::string::npos) << logged[0].Value;
    }
    c.Undo();
  }
}

class RegistryBackedManagers : public GelloRepositoryTest {
 protected:
  void SetUp() override {
    GelloRepositoryTest::SetUp();
    RegisterISO21090();
    CreateOCLRegistry();
    HL7_v2_VMR_V1::RegisterVMRPackage();
  }
  void TearDown() override {
    HL7_v2_VMR_V1::UnregisterVMRPackage();
    ReleaseOCLRegistry();
    GelloRepositoryTest::TearDown();
  }
};

TEST_F(RegistryBackedManagers, RegisteredPackagesBehindInternalURIs) {
  auto manager = MakeRef<TGlobalsPackageManager>();
  TStringList names;
  manager->ListPackages(names);
  EXPECT_GE(names.IndexOf("HL7_v2_VMR_V1"), 0) << names.CommaText();
  EXPECT_GE(names.IndexOf("iso_21090_datatypes"), 0) << names.CommaText();
  EXPECT_EQ(manager->FindPackageFile("HL7_v2_VMR_V1"), "internal:HL7_v2_VMR_V1.package");
  EXPECT_EQ(manager->FindPackageFile("NoSuchPackage"), "");
  EXPECT_FALSE(manager->FindPackage("HL7_v2_VMR_V1")) << "its own registry stays empty";

  const std::string declaration = OCLRegistry().Globals()->FindPackage("HL7_v2_VMR_V1")->asGello();
  ASSERT_NE(declaration, "");
  EXPECT_EQ(manager->LoadSource("internal:HL7_v2_VMR_V1.package"), declaration);
  EXPECT_EQ(manager->LoadSource("any:folder/HL7_v2_VMR_V1.package"), declaration) << "scheme not tested";
  EXPECT_EQ(manager->LoadSource("internal:NoSuchPackage.package"), "");
  EXPECT_EQ(manager->LoadSource(""), "");
  std::string fileName;
  EXPECT_EQ(manager->GetPackageSource("HL7_v2_VMR_V1", fileName, false), declaration);
  EXPECT_EQ(fileName, "internal:HL7_v2_VMR_V1.package");
  EXPECT_EQ(manager->GetPackageSource("NoSuchPackage", fileName, false), "");
  EXPECT_EQ(fileName, "");

  TRef<IGelloEditorContext> context = manager->CreateEditorContext("internal:HL7_v2_VMR_V1.package");
  ASSERT_TRUE(context);
  EXPECT_TRUE(context->GetReadOnly());
  EXPECT_EQ(context->GetShortContext(), "HL7_v2_VMR_V1.package");
  TStringList expected;
  expected.SetText(declaration);
  EXPECT_EQ(context->GetGelloSource()->Text(), expected.Text());
  EXPECT_FALSE(manager->CreateEditorContext("internal:NoSuchPackage.package"));
}

// The data packages themselves, built from the exported files.
TEST_F(RegistryBackedManagers, RepoDBBuildsSQLAndCSVDataPackages) {
  SetGelloDataPackageBuilder(nullptr);
  FRepository->Tables[kGelloFilesTable] = {FileRow(1, "lab results.csv", "name,value\nNa,140\nK,4.1\n"),
                                           FileRow(2, "script.sql", "select 1"),
                                           FileRow(3, "broken.db3", "not an SQLite file at all")};
  auto manager = MakeRef<TDataRepositoryPackageManagerDB>();
  EXPECT_EQ(Names(*manager), "DB.lab results,DB.script,DB.broken");

  TRef<IRTTIPackage> csv = manager->FindPackage("DB.lab results");
  ASSERT_TRUE(csv);
  EXPECT_EQ(csv->GetName(), "DB.labresults");
  EXPECT_EQ(manager->FindPackage("DB.labresults").get(), csv.get());
  EXPECT_EQ(manager->FindPackage("DB.lab results").get(), csv.get()) << "kept, not imported again";
  auto* data = dynamic_cast<TSQLPackage*>(csv.get());
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->Root()) << "the CSV data was imported";
  EXPECT_EQ(manager->LoadSource("repo_db:DB.lab results.csv"), csv->asGello());

  TRef<IRTTIPackage> script = manager->FindPackage("DB.script");
  ASSERT_TRUE(script) << "a package without content is still answered";
  EXPECT_FALSE(dynamic_cast<TSQLPackage*>(script.get())->Root());
  EXPECT_EQ(FLog->CallsWith(2, kUnsupportedGelloSQLFile).size(), 1u);
  EXPECT_FALSE(manager->FindPackage("DB.broken"));
  EXPECT_EQ(Logged("TDataRepositoryPackageManagerDB.BuildPackage Failed : \"repo_db:DB.broken.db3\"").size(), 2u);
}

TEST(PackageURIs, NamesBehindURIs) {
  struct Case {
    const char* uri;
    const char* name;
  } cases[] = {
      {"internal:HL7_v2_VMR_V1.package", "HL7_v2_VMR_V1"}, {"DB.results.csv", "DB.results"},
      {"repo_db:DB.results.csv", "DB.results"},         {"a/b/c.gello_model", "c"},
      {"plain", "plain"},                               {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PackageNameOfURI(c.uri), c.name) << c.uri;
}

}  // namespace
}  // namespace halyard::gellorepo
