// The scope stores' audit records: exact texts, masked secrets, silence for unchanged values and
// protected sections, section summaries, and each scope's own log file and sizes.
#include "ebobj/RegisterEbobj.h"
#include "store/RegisterStore.h"
#include "store/ebStorageAdapters.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/StringList.h"
#include "core/ebFrame.h"
#include "core/ebLogBase.h"
#include "ebobj/ebClientFramework.h"
#include "store/StoreFixture.h"
#include "store/ebIniStore.h"
#include "util/ebCmdLine.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Drives the scope stores of a started framework and compares the audit records they leave with
// exact texts. SetUp starts the framework, fetches the global scope and only then clears the
// captured records, so that records from the start do not mix with those of a test. A test writes
// through FGlobal or another scope, then reads CapturedRecords or the scope's own log object.
// TearDown drops FGlobal before the base class tears down, so that the reference does not outlast
// the framework. The last test uses another fixture, because it must register its own log class
// before the framework starts.
class StorageAdapterTest : public StoreFrameworkTest {
 protected:
  void SetUp() override {
    StoreFrameworkTest::SetUp();
    Start();
    FGlobal = Framework()->Store()->GlobalStore();
    ClearCapturedRecords();
  }
  void TearDown() override {
    FGlobal = nullptr;
    StoreFrameworkTest::TearDown();
  }
  TRef<IebGlobalStorage> FGlobal;
};

TEST_F(StorageAdapterTest, RecordsCreationChangeAndDeletionInExactForm) {
  FGlobal->WriteString("GENERAL", "LOGLEVEL", "2");
  FGlobal->WriteString("GENERAL", "LOGLEVEL", "3");
  FGlobal->WriteString("general", "loglevel", "3");  // unchanged: no record
  FGlobal->WriteString("S", "Pad", "05");
  // Values are compared as text: "5" differs from the stored "05", so this write is recorded
  // although the number is the same.
  FGlobal->WriteInteger("S", "Pad", 5);
  FGlobal->WriteBool("S", "Flag", true);
  // Deleting an absent key is still recorded, with an empty old value. Erasing an absent section,
  // tested further down, leaves no record.
  FGlobal->DeleteKey("S", "Absent");
  FGlobal->DeleteKey("S", "Flag");
  EXPECT_EQ(CapturedRecords(), (std::vector<std::string>{
                                   "Global Storage [GENERAL] LOGLEVEL = '+\"2\"'",
                                   "Global Storage [GENERAL] LOGLEVEL = '+\"3\", -\"2\"'",
                                   "Global Storage [S] Pad = '+\"05\"'",
                                   "Global Storage [S] Pad = '+\"5\", -\"05\"'",
                                   "Global Storage [S] Flag = '+\"1\"'",
                                   "Global Storage [S] Absent = '-\"\"'",
                                   "Global Storage [S] Flag = '-\"1\"'",
                               }));
}

TEST_F(StorageAdapterTest, RefusedValueChangesNothingAndRecordsNothing) {
  FGlobal->WriteString("S", "K", "old");
  // Creating the old value leaves a record of its own, which must go before the empty list below
  // can prove anything.
  ClearCapturedRecords();
  // The line break is refused before the store is touched, so both the old value and the audit
  // trail stay as they were.
  EXPECT_THROW(FGlobal->WriteString("S", "K", "two\r\nlines"), EHL7ValidationError);
  EXPECT_EQ(FGlobal->ReadString("S", "K", ""), "old");
  EXPECT_TRUE(CapturedRecords().empty());
}

TEST_F(StorageAdapterTest, ProtectedValuesAreMaskedAndProtectedSectionsSilent) {
  FGlobal->GetProtection()->AddProtectedSectionKey("DATABASE", "password");
  FGlobal->GetProtection()->AddProtectedSection("PKI");
  FGlobal->WriteString("DATABASE", "password", "first");
  FGlobal->WriteString("DATABASE", "password", "second");
  // The key differs only in case and the value is the same, so this counts as unchanged. It is the
  // reason why four writes to the password give three records.
  FGlobal->WriteString("DATABASE", "PASSWORD", "second");
  // Only a value with text in it is masked. Clearing the password therefore shows an empty new
  // value beside the masked old one.
  FGlobal->WriteString("DATABASE", "password", "");
  // A protected section is silent for creation and change alike, whereas a protected key in an
  // open section is recorded with its value masked.
  FGlobal->WriteString("PKI", "Plain", "x");
  FGlobal->WriteString("PKI", "Plain", "y");
  EXPECT_EQ(CapturedRecords(),
            (std::vector<std::string>{
                "Global Storage [DATABASE] password = '+\"<<masked>>\"'",
                "Global Storage [DATABASE] password = '+\"<<masked>>\", -\"<<masked>>\"'",
                "Global Storage [DATABASE] password = '+\"\", -\"<<masked>>\"'",
            }));
}

TEST_F(StorageAdapterTest, EraseSectionRecordsEachKeyAndTheSummaryWithoutSecrets) {
  FGlobal->GetProtection()->AddProtectedSectionKey("DATABASE", "password");
  FGlobal->WriteString("DATABASE", "user", "sa");
  FGlobal->WriteString("DATABASE", "password", "s3cret");
  FGlobal->WriteString("DATABASE", "host", "db1");
  ClearCapturedRecords();
  FGlobal->EraseSection("DATABASE");
  FGlobal->EraseSection("DATABASE");  // absent now: nothing
  std::vector<std::string> records = CapturedRecords();
  // Three keys give two key records and one summary. The deletion of the password has no record,
  // not even a masked one, and the password is missing from the summary as well.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], "Global Storage [DATABASE] user = '-\"sa\"'");
  EXPECT_EQ(records[1], "Global Storage [DATABASE] host = '-\"db1\"'");
  // The summary carries the section as ini text with the remaining pairs in the order they were
  // written. It begins with a line break, so the section header stands on a line of its own.
  EXPECT_EQ(records[2],
            "Global Storage [DATABASE] section deleted. Previous config = "
            "'\r\n[DATABASE]\r\nuser=sa\r\nhost=db1\r\n'");
  EXPECT_FALSE(FGlobal->SectionExists("DATABASE"));
}

TEST_F(StorageAdapterTest, EachScopeWritesItsOwnLogFileWithItsSizes) {
  // The section name is CONFIG_AUDIT_ followed by the scope name, with an underscore for the
  // space. Only the size is set here, so the number of parts below keeps its default of 3.
  FGlobal->WriteInteger("CONFIG_AUDIT_Global_Storage", "LOGMAXSIZE", 2000);
  TRef<IebStore> store = Framework()->Store();
  TRef<IebCounterStorage> counter = store->CounterStore();
  counter->WriteInteger("COUNTERS", "Next", 1);
  store->UserStore()->WriteString("Options", "K", "v");

  auto configLog = [](const TRef<IebStorage>& scope) -> TebCSConfigLog& {
    auto* adapter = dynamic_cast<TebStorageInterfaceAdapter*>(scope.get());
    // The cast to a reference throws std::bad_cast when the log is of another type, so a wrong log
    // cannot pass unnoticed.
    return dynamic_cast<TStorageAdapterMultiLog&>(*adapter->GetLog()).ConfigLogFile();
  };
  TebCSConfigLog& globalLog = configLog(TRef<IebStorage>(FGlobal));
  EXPECT_EQ(globalLog.LogFileName(), Path("CONFIG_AUDIT/Global Storage/Global Storage.csl"));
  EXPECT_EQ(globalLog.LogLevel(), 1);
  EXPECT_EQ(globalLog.MaxLogSize(), 2000u);
  EXPECT_EQ(globalLog.MaxLogParts(), 3u);
  TebCSConfigLog& counterLog = configLog(TRef<IebStorage>(counter));
  EXPECT_EQ(counterLog.LogFileName(), Path("CONFIG_AUDIT/Counter Storage/Counter Storage.csl"));
  EXPECT_EQ(counterLog.MaxLogSize(), 500u);
  TebCSConfigLog& userLog = configLog(TRef<IebStorage>(store->UserStore()));
  // The user scope names its log after the user's ini file, not after the scope, so the expected
  // name has to be taken from the store.
  const std::string account = std::filesystem::path(store->UserFilename()).stem().string();
  EXPECT_EQ(userLog.LogFileName(), Path("CONFIG_AUDIT/User Storage/" + account + ".csl"));

  // The writer rotates through numbered parts; the record is in one of the scope's files.
  counterLog.Stop();
  std::string written;
  for (const auto& entry :
       std::filesystem::directory_iterator(Path("CONFIG_AUDIT/Counter Storage")))
    written += ReadTextFile(entry.path().string());
  EXPECT_NE(written.find("Counter Storage [COUNTERS] Next"), std::string::npos);
}

TEST_F(StorageAdapterTest, LogSizesFallBackToEachScopesOwnDefaults) {
  TRef<IebStore> store = Framework()->Store();
  // The limits of the user scope's log are looked up in the global scope, so they are written
  // through FGlobal and not through the user store.
  FGlobal->WriteInteger("CONFIG_AUDIT_User_Storage", "LOGMAXPARTS", 7);
  struct Case {
    TRef<IebStorage> scope;
    int maxParts;
    int maxSize;
  } cases[] = {
      {TRef<IebStorage>(FGlobal), 3, 4000},
      {TRef<IebStorage>(store->UserStore()), 7, 1000},  // set in the global scope
      {TRef<IebStorage>(store->CounterStore()), 2, 500},
      {TRef<IebStorage>(store->StateStore()), 2, 1000},
  };
  for (const Case& c : cases) {
    // This casts across to a second interface of the same object. The result is null if the scope
    // lacks it, and the assertion then ends the test before the pointer is used.
    auto* loggable = dynamic_cast<IebLoggableStorage*>(c.scope.get());
    ASSERT_NE(loggable, nullptr);
    SCOPED_TRACE(loggable->GetScopeName());
    EXPECT_EQ(loggable->GetConfigLogMaxParts(), c.maxParts);
    EXPECT_EQ(loggable->GetConfigLogMaxSize(), c.maxSize);
  }
}

// A framework log that changes a setting while it is being made, as the file log does when the
// stored level is too low.
class TSettingLog : public TebConsoleLog {
 public:
  // The write happens inside the constructor, so the store is entered again before this log is
  // ready to take a record.
  TSettingLog() : TebConsoleLog(llDetails) {
    Framework()->GlobalStorage()->WriteString("GENERAL", "LOGLEVEL", "2");
  }
  using TebConsoleLog::SendString;
  // Joins message and value in the form of the expected texts, so a record reads as name =
  // 'value'.
  void SendString(int level, const std::string& msg, const std::string& value) override {
    Records.push_back(msg + " = '" + value + "'");
  }
  // Static because the framework makes the log object and the test holds no pointer to it. The
  // records also outlive that object.
  static inline std::vector<std::string> Records;
};

TEST_F(ScratchFolderTest, AuditLogWhoseFrameworkLogChangesASettingKeepsBothRecords) {
  // The class must be creatable by name and registered as IebLog before the framework starts, so
  // that a request for the log yields this one.
  RegisterCreatableObject<TSettingLog>("TSettingLog");
  Registrar().RegisterObject("IebLog", "TSettingLog", "ANY", TBaseClass::bcebObject);
  RegisterStore();
  RegisterEbobj();
  SetCmdLineParams({"-target=" + Path("Halyard.ini")});
  StartFramework();
  Framework()->GlobalStorage()->WriteString("GENERAL", "FIRST", "1");
  // The audit records only: the shared store that the audit log asks for its size logs too.
  std::vector<std::string> audit;
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  for (const std::string& record : TSettingLog::Records)
    if (record.rfind("Global Storage", 0) == 0) audit.push_back(record);
  // The record of the test's own write comes first and the one from the log's constructor second;
  // neither may be lost or doubled.
  EXPECT_EQ(audit,
            (std::vector<std::string>{"Global Storage [GENERAL] FIRST = '+\"1\"'",
                                      "Global Storage [GENERAL] LOGLEVEL = '+\"2\"'"}));
  StopFramework();
  FinalizeFramework();
  // The registrar is still there after the framework is finalized, so the entry is removed here to
  // keep later tests from getting this log.
  Registrar().UnRegisterObject("IebLog", "TSettingLog", "ANY", TBaseClass::bcebObject);
  UnregisterStore();
}

}  // namespace
}  // namespace halyard
