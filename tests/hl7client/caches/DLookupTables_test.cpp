// The HL7 look-up table service against a temporary data folder and fake servers: built-in
// tables, the cache files and their precedence, the server fetch and its failures, the expiry of
// cache files, the Medicare row, concurrent loads and the service's life with the framework.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigObjects.h"
#include "core/StoreNotices.h"
#include "core/StringList.h"
#include "core/SysError.h"
#include "ebobj/ebBusyIndicator.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/HL7ClientServicesFixture.h"
#include "hl7client/VQQTestSupport.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "platform/SetAsideFiles.h"
#include "support/ByteSweep.h"
#include "support/FakeStore.h"
#include "support/IoFaultLoop.h"
#include "support/RecordingMailer.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// A server's reply to the master-table query with one row per "code|text|scheme" line.
std::string TableReply(const std::vector<std::string>& rows) {
  std::string segments = "RDF|3|CODE^ST~DESC^ST~SCHEME^ST\r";
  for (const std::string& row : rows) segments += "RDT|" + row + "\r";
  return TBRBatch(segments);
}

// A stored table as the cache file holds it: a message with one RDT per row.
std::string VQQFile(const std::vector<std::string>& rows) {
  std::string text = "MSH|^~\\&|S|F||C|20240601||TBR|R1|P|2.3.1\r";
  for (const std::string& row : rows) text += "RDT|" + row + "\r";
  return text;
}

class DLookupTablesTest : public THL7ClientServicesTest {
 protected:
  void SetUp() override {
    THL7ClientServicesTest::SetUp();
    SetEMailSenderAccessor([this] { return TRef<IEMailSender>(FMailer); });
    fs::create_directories(CacheFolder());
  }
  void TearDown() override {
    THL7ClientServicesTest::TearDown();
    SetEMailSenderAccessor(nullptr);
    SetLookupTablesClock(nullptr);
  }
  std::string CacheFolder() const { return FData.Path() + "/cache/cds"; }
  std::string CacheFile(const std::string& name) const { return CacheFolder() + "/" + name; }
  void WriteCacheFile(const std::string& name, const std::string& text) const {
    std::ofstream(CacheFile(name), std::ios::binary) << text;
  }
  // Ends this run of the service (writing and expiring its cache files) and starts the next.
  void NextRun() {
    HL7TableLookupStop();
    HL7TableLookupStart();
  }
  std::size_t TableRequests() const {
    std::size_t count = 0;
    for (const TFakeHL7Request& request : Main->Requests())
      if (request.Body.find("HL7_MASTER_TABLE") != std::string::npos) ++count;
    return count;
  }

  // The contents of the copies of `name` kept beside it.
  std::vector<std::string> KeptCopies(const std::string& name) const {
    std::vector<std::string> kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(CacheFolder()))
      if (IsSetAsideNameOf(entry.path().filename().string(), name)) {
        std::ifstream file(entry.path(), std::ios::binary);
        kept.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      }
    return kept;
  }

  TRef<TRecordingMailer> FMailer = MakeRef<TRecordingMailer>();
};

TEST_F(DLookupTablesTest, BuiltInTablesAreAnsweredFromMemoryEvenWithCacheFiles) {
  for (const char* name : {"411", "336", "281", "282", "127", "128"})
    WriteCacheFile(std::string(name) + ".vqq", VQQFile({"X|Cached|L", "Y|Cached|L"}));
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  struct Case {
    const char* Table;
    const char* Code;
    const char* Text;
    std::int32_t Rows;
  };
  const Case cases[] = {
      {"411", "lft", "Left", 30},
      {"336", "F", "Notification (FYI)", 6},
      {"281", "DSU", "Decision Support System Update", 12},
      {"282", "FI", "Notification - No Further action", 9},
      {"127", "FA", "Food allergy ", 10},
      {"128", "MO", "Moderate", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Table);
    EXPECT_EQ(lookup->CodeDescription(c.Table, c.Code), c.Text);
    TRef<IHL7CEList> rows = lookup->HL7Table(c.Table, true);
    ASSERT_EQ(rows->GetCount(), c.Rows);
    EXPECT_EQ(rows->GetItem(0)->GetNameOfCodingSystem(), std::string("HL70") + c.Table);
  }
  TRef<IHL7CEList> severities = lookup->HL7Table("128", false);
  std::string codes;
  for (std::int32_t row = 0; row < severities->GetCount(); ++row)
    codes += severities->GetItem(row)->GetIdentifier() + " ";
  EXPECT_EQ(codes, "SV MO MI U ");
  EXPECT_EQ(TableRequests(), 0u);
}

TEST_F(DLookupTablesTest, TheListFormsReadCodesWithoutRegardToCase) {
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  TStringList list;
  list.Add("kept");
  lookup->FillTableList("336", list);
  ASSERT_EQ(list.Count(), 7);
  EXPECT_EQ(list[1], "S=Second Opinion");
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(list.Objects(1)), 336);
  std::string value = "stale";
  EXPECT_TRUE(lookup->LookupCodeValue("336", "", value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(lookup->LookupCodeValue("336", "w", value));
  EXPECT_EQ(value, "Work Load");
  EXPECT_FALSE(lookup->CodeExists("336", "Z"));
  EXPECT_EQ(lookup->CodeDescription("336", "Z"), "Z");
  EXPECT_EQ(lookup->CodeDescription("336", ""), "");
  std::string description, scheme;
  EXPECT_FALSE(lookup->GetCodingDetails("336", "Z", description, scheme));
  EXPECT_EQ(description, "Z");
  EXPECT_EQ(scheme, "L");
  EXPECT_FALSE(lookup->GetCodingDetails("336", "", description, scheme));
  EXPECT_EQ(description + scheme, "");
}

TEST_F(DLookupTablesTest, AFetchedTableIsAskedForOnceAndItsSchemeComesFromTheName) {
  Main->QueueReply(TableReply({"A|Alpha|", "B|Beta|XYZ"}));
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  EXPECT_EQ(lookup->CodeDescription("5", "b"), "Beta");
  ASSERT_EQ(TableRequests(), 1u);
  EXPECT_EQ(VTQWithoutTag(Main->Requests().back().Body), "VTQ|||HL7_MASTER_TABLE|5");
  EXPECT_EQ(Main->Requests().back().Type, THL7MessageType::mtORU_R);
  std::string description, scheme;
  EXPECT_TRUE(lookup->GetCodingDetails("5", "B", description, scheme));
  EXPECT_EQ(description + "/" + scheme, "Beta/HL70005");
  TRef<IHL7CEList> rows = lookup->HL7Table("5", true);
  ASSERT_EQ(rows->GetCount(), 2);
  EXPECT_EQ(rows->GetItem(0)->GetNameOfCodingSystem(), "HL70005");
  EXPECT_EQ(rows->GetItem(1)->GetNameOfCodingSystem(), "XYZ");
  EXPECT_EQ(TableRequests(), 1u);
}

TEST_F(DLookupTablesTest, OnlyForegroundLoadsShowTheBusyIndication) {
  int shown = 0;
  SetBusyIndicator([&shown] {
    ++shown;
    return TRef<IInterface>();
  });
  Main->DefaultReply = TableReply({"A|Alpha|", "B|Beta|"});
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  EXPECT_EQ(lookup->CodeDescription("20", "A"), "Alpha");
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(lookup->CodeExists("21", "A"));
  EXPECT_EQ(shown, 1);
  // From memory: nothing to wait for.
  EXPECT_TRUE(lookup->CodeExists("21", "B"));
  EXPECT_TRUE(lookup->CodeExists("411", "LFT"));
  EXPECT_EQ(shown, 1);
  SetBusyIndicator(nullptr);
}

TEST_F(DLookupTablesTest, Table203AlwaysHoldsTheMedicareRow) {
  Main->QueueReply(TableReply({"DVA|Veterans|HL70203", "mc|lower case|HL70203"}));
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  TRef<IHL7CEList> rows = lookup->HL7Table("203", true);
  ASSERT_EQ(rows->GetCount(), 3);
  EXPECT_EQ(rows->GetItem(2)->GetIdentifier(), "MC");
  EXPECT_EQ(rows->GetItem(2)->GetText(), "Medicare Number");
  EXPECT_EQ(rows->GetItem(2)->GetNameOfCodingSystem(), "HL70203");
  // The list forms find the first line of any case: the server's own "mc".
  EXPECT_EQ(lookup->CodeDescription("203", "MC"), "lower case");
  Main->QueueReply(TableReply({"DVA|Veterans|", "MC|Medicare card|"}));
  EXPECT_EQ(lookup->HL7Table("0203", true)->GetCount(), 2);
}

// The service writes no table of fewer than two rows: such a file was damaged outside the
// program. It is kept beside (not deleted), the server asked and the CSV file not consulted.
TEST_F(DLookupTablesTest, AOneRowCacheFileIsSetAsideAndAOneRowReplyNeverWritten) {
  WriteCacheFile("500.vqq", VQQFile({"A|Cached only|"}));
  WriteCacheFile("500.csv", "id,code,text,scheme\n1,C,From CSV,L\n2,D,Also,L\n");
  Main->QueueReply(TableReply({"S|From server|"}));
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  EXPECT_EQ(lookup->CodeDescription("500", "S"), "From server");
  EXPECT_FALSE(fs::exists(CacheFile("500.vqq")));
  EXPECT_EQ(KeptCopies("500.vqq"), std::vector<std::string>{VQQFile({"A|Cached only|"})});
  EXPECT_EQ(TableRequests(), 1u);
  lookup = nullptr;
  NextRun();
  EXPECT_FALSE(fs::exists(CacheFile("500.vqq")));
}

TEST_F(DLookupTablesTest, TheVQQFileBeatsTheCSVFileAndACSVTableIsWrittenAtTheEnd) {
  WriteCacheFile("600.vqq", VQQFile({"V|From VQQ|", "W|Second|"}));
  WriteCacheFile("600.csv", "id,code,text,scheme\n1,V,From CSV,L\n2,X,Other,L\n");
  WriteCacheFile("abc.csv", "id,code,text,scheme\n1,\"Q,1\",Quoted,L\n2,R,Second\n");
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  EXPECT_EQ(lookup->CodeDescription("600", "V"), "From VQQ");
  EXPECT_EQ(lookup->CodeDescription("ABC", "q,1"), "Quoted");
  // abc and ABC are one table; a field the line lacks reads as empty.
  TRef<IHL7CEList> rows = lookup->HL7Table("abc", true);
  ASSERT_EQ(rows->GetCount(), 2);
  EXPECT_EQ(rows->GetItem(1)->GetNameOfCodingSystem(), "HL70abc");
  EXPECT_EQ(TableRequests(), 0u);
  lookup = nullptr;
  NextRun();
  ASSERT_TRUE(fs::exists(CacheFile("ABC.vqq")));
  // The cache file now takes precedence over the CSV file.
  WriteCacheFile("abc.csv", "id,code,text,scheme\n1,Q,Changed,L\n2,R,Changed,L\n");
  EXPECT_EQ(GetHL7TableLookup()->CodeDescription("abc", "Q,1"), "Quoted");
}

TEST_F(DLookupTablesTest, ATableThatCannotBeHadIsLoggedAndAskedForAgain) {
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  Main->QueueReply(kErrorReply);
  EXPECT_EQ(lookup->CodeDescription("700", "A"), "A");
  Main->QueueReply(TableReply({}));
  EXPECT_EQ(lookup->HL7Table("700", true)->GetCount(), 0);
  EXPECT_EQ(TableRequests(), 2u);
  // Not a number and no cache file: nothing is sent.
  std::string value;
  EXPECT_FALSE(lookup->LookupCodeValue("SEX", "M", value));
  EXPECT_EQ(TableRequests(), 2u);
  const auto logged = FLog->CallsWith(llError, "THL7LookupTables.HL7Table-1");
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_NE(logged[1].Value.find("Failed to retrieve lookup values"), std::string::npos)
      << logged[1].Value;
  Main->QueueReply(TableReply({"A|Alpha|", "B|Beta|"}));
  EXPECT_EQ(lookup->CodeDescription("700", "A"), "Alpha");
}

TEST_F(DLookupTablesTest, ATableFetchedInTheBackgroundIsThenAnsweredFromMemory) {
  Main->QueueReply(TableReply({"A|Alpha|", "B|Beta|"}));
  GetHL7TableLookup()->FetchTableInBackground("31");
  ASSERT_TRUE(WaitUntil([&] { return TableRequests() == 1; }));
  // The pool's shut-down waits for the fetch under way to store the table.
  ShutdownGlobalThreadPool();
  std::string value;
  EXPECT_TRUE(GetHL7TableLookup()->LookupCodeValue("31", "B", value));
  EXPECT_EQ(value, "Beta");
  EXPECT_EQ(TableRequests(), 1u);
  // Once the pool is shut down nothing is fetched.
  GetHL7TableLookup()->FetchTableInBackground("32");
  EXPECT_EQ(TableRequests(), 1u);
}

TEST_F(DLookupTablesTest, ARowThatCannotBeReadIsReportedToTheAdministrator) {
  // A hexadecimal escape with a letter that is no hex digit.
  Main->QueueReply(TableReply({"A\\X4G\\|x|", "B|Beta|"}));
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  EXPECT_EQ(lookup->CodeDescription("41", "B"), "B");
  ASSERT_EQ(FLog->CallsWith(llError, "THL7LookupTables.HL7Table-2").size(), 1u);
  ASSERT_EQ(FMailer->Sent.size(), 1u);
  const std::string& mail = FMailer->Sent[0];
  const std::string body = "Error with lookup procedure in HL7Table call\r\n";
  EXPECT_EQ(mail.substr(0, body.size()), body) << mail;
  const std::string rest = "||Error retrieving table 41|none|text|";
  EXPECT_EQ(mail.substr(mail.size() - rest.size()), rest) << mail;
  EXPECT_NE(mail.find("Invalid data in Hex Field"), std::string::npos) << mail;
  // Nothing was stored: the next request asks the server again.
  Main->QueueReply(TableReply({"A|Alpha|", "B|Beta|"}));
  EXPECT_EQ(lookup->CodeDescription("41", "B"), "Beta");
  EXPECT_EQ(TableRequests(), 2u);
}

// A cache file that does not read no longer fails every request for its table: it is kept
// beside, the person told once, and the server answers.
TEST_F(DLookupTablesTest, AnUnreadableCacheFileIsSetAsideAndTheServerAnswers) {
  WriteCacheFile("800.vqq", "this is no HL7 message");
  // Rows that load but do not read: the copy of the table would fail at every request.
  WriteCacheFile("801.vqq", VQQFile({"A|Al\\|", "B|Beta|"}));
  std::vector<std::string> notices;
  SetStoreNoticeHook([&](const std::string&, const std::string&, const std::string& text) {
    notices.push_back(text);
  });
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  Main->QueueReply(TableReply({"A|Alpha|", "B|Beta|"}));
  EXPECT_EQ(lookup->CodeDescription("800", "A"), "Alpha");
  Main->QueueReply(TableReply({"A|Alpha|", "B|Beta|"}));
  EXPECT_EQ(lookup->CodeDescription("801", "B"), "Beta");
  EXPECT_EQ(TableRequests(), 2u);
  EXPECT_EQ(KeptCopies("800.vqq").size(), 1u);
  EXPECT_EQ(KeptCopies("801.vqq").size(), 1u);
  EXPECT_EQ(notices.size(), 2u);
  SetStoreNoticeHook(nullptr);
  ForgetStoreNotices();
}

// The byte sweep of a cache file: whatever a cut or a flipped byte did to it, the table's look-up
// ends without an exception, every row the file still holds whole is in the table or in the copy
// kept beside, and the table is in a cache file the next run reads.
TEST_F(DLookupTablesTest, EveryDamageOfACacheFileAnswersTheLookUpAndKeepsEveryWholeRow) {
  const std::vector<std::string> rows = {"A|Alpha|", "B|Beta|L", "C|Gamma|"};
  const std::string valid = VQQFile(rows);
  const auto isRow = [](std::string_view line) { return line.starts_with("RDT|"); };
  Main->DefaultReply = TableReply(rows);
  int keptAside = 0;
  for (const TByteVariant& variant : ByteSweepVariants(valid, ER7Alphabet(), false)) {
    SCOPED_TRACE(variant.Name);
    HL7TableLookupStop();
    fs::remove_all(CacheFolder());
    fs::create_directories(CacheFolder());
    HL7TableLookupStart();
    WriteCacheFile("900.vqq", variant.Bytes);
    std::vector<std::string> read;
    try {
      TRef<IHL7CEList> table = GetHL7TableLookup()->HL7Table("900", true);
      for (std::int32_t index = 0; index < table->GetCount(); ++index) {
        TRef<IHL7CE> row = table->GetItem(index);
        read.push_back("RDT|" + row->GetIdentifier() + "|" + row->GetText() + "|");
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      continue;
    }
    const std::vector<std::string> kept = KeptCopies("900.vqq");
    keptAside += !kept.empty();
    std::vector<std::string> whole;
    for (const std::string& row : WholeRecords(valid, variant.Bytes, '\r', isRow))
      // The table gives a row's scheme from the table's name where the row has none.
      whole.push_back(row.substr(0, row.rfind('|') + 1));
    std::vector<std::string> copies;
    for (const std::string& copy : kept)
      for (const std::string& row : WholeRecords(copy, copy, '\r', isRow))
        copies.push_back(row.substr(0, row.rfind('|') + 1));
    const std::vector<std::string> lost = LostRecords(whole, read, {}, '\r');
    for (const std::string& row : lost)
      EXPECT_NE(std::find(copies.begin(), copies.end(), row), copies.end()) << "lost " << row;
    NextRun();
    const std::size_t asked = TableRequests();
    EXPECT_GE(GetHL7TableLookup()->HL7Table("900", true)->GetCount(), 1);
    EXPECT_EQ(TableRequests(), asked) << "read from the cache file by the next run";
  }
  EXPECT_GT(keptAside, 0);
}

// A full disk: the tables fetched stay in memory for the run, and the person is told once
// however many tables the folder cannot take.
TEST_F(DLookupTablesTest, OnAFullDiskTheTablesStayInMemoryAndTheFailureIsToldOnce) {
  std::vector<std::string> notices;
  SetStoreNoticeHook([&](const std::string&, const std::string&, const std::string& text) {
    notices.push_back(text);
  });
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  for (const char* table : {"51", "52", "53"}) {
    Main->QueueReply(TableReply({"A|Alpha|", "B|Beta|"}));
    EXPECT_EQ(lookup->CodeDescription(table, "B"), "Beta");
  }
  lookup = nullptr;
  {
    TFailingDisk full(ENOSPC);
    EXPECT_NO_THROW(HL7TableLookupStop());
  }
  HL7TableLookupStart();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(ErrnoText(ENOSPC)), std::string::npos) << notices[0];
  SetStoreNoticeHook(nullptr);
  ForgetStoreNotices();
}

TEST_F(DLookupTablesTest, NamesThatCannotBeFileNamesStayOutOfTheCacheFolder) {
  WriteCacheFile("..vqq", VQQFile({"A|Planted|", "B|Planted|"}));
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  EXPECT_EQ(lookup->CodeDescription("../x", "A"), "A");
  EXPECT_EQ(lookup->CodeDescription("", "A"), "A");
  EXPECT_EQ(lookup->CodeDescription("../x", "A"), "A");
  EXPECT_EQ(FLog->CallsWith(llError, "THL7LookupTables.CacheFileName").size(), 2u);
  lookup = nullptr;
  NextRun();
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(CacheFolder()))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  // The built-in tables are written; nothing else appears.
  EXPECT_EQ(files, (std::vector<std::string>{"..vqq", "127.vqq", "128.vqq", "281.vqq", "282.vqq",
                                             "336.vqq", "411.vqq"}));
  EXPECT_EQ(fs::status(CacheFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(DLookupTablesTest, CacheFilesOfUsedTablesExpireAfterFortyEightHours) {
  const fs::file_time_type now = fs::file_time_type::clock::now() + std::chrono::hours(1000);
  SetLookupTablesClock([now] { return now; });
  WriteCacheFile("901.vqq", VQQFile({"A|a|", "B|b|"}));
  WriteCacheFile("902.vqq", VQQFile({"A|a|", "B|b|"}));
  WriteCacheFile("903.vqq", VQQFile({"A|a|", "B|b|"}));
  fs::last_write_time(CacheFile("901.vqq"), now - std::chrono::hours(47));
  fs::last_write_time(CacheFile("902.vqq"), now - std::chrono::hours(49));
  fs::last_write_time(CacheFile("903.vqq"), now - std::chrono::hours(49));
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  EXPECT_EQ(lookup->CodeDescription("901", "A"), "a");
  EXPECT_EQ(lookup->CodeDescription("902", "A"), "a");
  lookup = nullptr;
  NextRun();
  EXPECT_TRUE(fs::exists(CacheFile("901.vqq")));
  EXPECT_FALSE(fs::exists(CacheFile("902.vqq")));
  // Not used in this run: left alone.
  EXPECT_TRUE(fs::exists(CacheFile("903.vqq")));
}

TEST_F(DLookupTablesTest, TwoThreadsLoadingOneTableShareTheStoredCopy) {
  Main->DefaultReply = TableReply({"A|Alpha|", "B|Beta|"});
  TRef<IHL7TableLookupService> lookup = GetHL7TableLookup();
  std::vector<std::string> answers(4);
  std::vector<std::thread> threads;
  for (std::size_t index = 0; index < answers.size(); ++index)
    threads.emplace_back([&, index] { answers[index] = lookup->CodeDescription("950", "B"); });
  for (std::thread& thread : threads) thread.join();
  for (const std::string& answer : answers) EXPECT_EQ(answer, "Beta");
  EXPECT_GE(TableRequests(), 1u);
  const std::size_t asked = TableRequests();
  EXPECT_EQ(lookup->CodeDescription("950", "A"), "Alpha");
  EXPECT_EQ(TableRequests(), asked);
}

TEST_F(DLookupTablesTest, TheServiceLivesBetweenStartAndShutDownAndServesTheRegistrar) {
  TRef<TFakeStore> store = MakeRef<TFakeStore>();
  RunningTestFramework().FStore = store;
  RunningTestFramework().FGlobalStorage = store->Global();
  RunningTestFramework().FHL7Registrar = MakeRef<THL7Registrar>();
  EXPECT_EQ(HL7TableLookup()->LookupDescription("411", "RGH"), "Right");
  auto ce = MakeRef<TDefaultCE>();
  ce->SetIdentifier("ant");
  CompleteCEFromHL7Table(ce, 411);
  EXPECT_EQ(ce->GetText(), "Anterior");
  HL7TableLookupStop();
  ExpectRaises<EHL7TableLookupShutdown>([] { GetHL7TableLookup(); },
                                        "HL7TableLookup is shutdown");
  EXPECT_THROW(HL7TableLookup()->LookupDescription("411", "RGH"), EFrameworkShutdown);
  HL7TableLookupStart();
  EXPECT_EQ(GetHL7TableLookup()->CodeDescription("411", "RGH"), "Right");
  RunningTestFramework().FHL7Registrar = Registrar;
  ReleaseFrameworkConfig();
}

}  // namespace
}  // namespace halyard
