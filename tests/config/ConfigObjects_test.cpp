// The framework configurations of the process and of server frameworks, the brackets, the list
// forms and the unit's procedures.
#include "config/ConfigObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ConfigFixture.h"
#include "config/ApptConfig.h"
#include "config/CAConfig.h"
#include "config/DataRepositoryConfig.h"
#include "config/EmailUpgradeConfig.h"
#include "config/EditingModelConfig.h"
#include "config/ELSConfig.h"
#include "config/OrderServerConfig.h"
#include "config/ProviderBulkEditorConfig.h"
#include "config/GeneralConfig.h"
#include "config/RegisterConfig.h"
#include "config/SpecificServerConfig.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "core/ebRegistrar.h"
#include "store/IniFiles.h"
#include "store/ebIniStore.h"

namespace halyard {
namespace {

// Only the ID is set. An empty one gives a framework that FrameworkConfig treats like the
// process's own.
TRef<TTestFramework> ServerFramework(const std::string& id) {
  TTestServices services;
  services.ID = id;
  return MakeTestFramework(services);
}

// Cuts the message at the first " (", so "Text (detail)" gives "Text". Without that mark find
// returns npos and the whole message stays. An exception of another type passes through to the
// test.
std::string AssertionText(const std::function<void()>& call) {
  try {
    call();
  } catch (const EAssertionFailed& e) {
    return e.Message().substr(0, e.Message().find(" ("));
  }
  return "nothing raised";
}

using FrameworkConfigTest = ConfigTest;

TEST_F(FrameworkConfigTest, TheProcessFrameworkAndAnyFrameworkWithoutIDShareOneConfiguration) {
  TRef<IFrameworkConfig> process = FrameworkConfig();
  EXPECT_EQ(FrameworkConfig(Framework()).get(), process.get());
  // What counts is the empty ID, not which object is passed: this framework was made on the spot
  // and still gets the process configuration.
  EXPECT_EQ(FrameworkConfig(ServerFramework("")).get(), process.get());
  EXPECT_FALSE(process->RemoteServerConfig());
  EXPECT_EQ(process->ID(), "");
}

TEST_F(FrameworkConfigTest, OneServerConfigurationIsHeldAndReplacedWhenAnotherIDAsks) {
  TRef<TTestFramework> a = ServerFramework("A");
  TRef<TTestFramework> b = ServerFramework("B");
  // The calls run A, A, A, B, A. One server configuration is held at a time, so the first three
  // share an object, B replaces it, and the last A has to be made afresh.
  TRef<IFrameworkConfig> first = FrameworkConfig(a);
  EXPECT_EQ(ServerFrameworkConfig(a).get(), first.get()) << "A twice makes one";
  EXPECT_EQ(ServerFrameworkConfig(ServerFramework("A")).get(), first.get())
      << "two framework objects with the same ID share one";
  TRef<IFrameworkConfig> second = ServerFrameworkConfig(b);
  TRef<IFrameworkConfig> third = ServerFrameworkConfig(a);
  EXPECT_NE(second.get(), first.get());
  // The variables first and second keep the replaced objects alive. Their addresses cannot be
  // reused, so a different pointer proves a different object.
  EXPECT_NE(third.get(), first.get()) << "A, B, A makes three";
  EXPECT_NE(third.get(), second.get());
  EXPECT_TRUE(third->RemoteServerConfig());
  EXPECT_EQ(third->ID(), "A");
  // The process configuration is held apart from the server one, and asking for A or B does not
  // displace it.
  EXPECT_NE(FrameworkConfig().get(), third.get());
}

TEST_F(FrameworkConfigTest, ServerConfigurationWithoutFrameworkFailsItsAssertion) {
  EXPECT_EQ(AssertionText([] { ServerFrameworkConfig(nullptr); }),
            "Framework must be created before call to ServerFrameworkConfig");
}

TEST_F(FrameworkConfigTest, ConfigurationObjectsReadTheStoresOfTheirOwnFramework) {
  TRef<TFakeStore> serverStore = MakeRef<TFakeStore>();
  TTestServices services;
  services.ID = "S1";
  services.GlobalStorage = serverStore->Global();
  TRef<TTestFramework> server = MakeTestFramework(services);
  // The same setting gets a different number in each store, so a read that went to the wrong
  // framework's store would show at once.
  serverStore->Global()->Set("GENERAL", "LOGLEVEL", "5");
  FStore->Global()->Set("GENERAL", "LOGLEVEL", "1");
  EXPECT_EQ(FrameworkConfig(server)->GeneralConfig()->GetLogLevel(), 5);
  EXPECT_EQ(FrameworkConfig()->GeneralConfig()->GetLogLevel(), 1);
}

TEST_F(FrameworkConfigTest, ReleasingMakesANewProcessConfigurationOnTheNextCall) {
  // Holding the old configuration across the release keeps its address taken. Without this
  // reference a new object could land at the same address and the comparison would fail by chance.
  TRef<IFrameworkConfig> first = FrameworkConfig();
  ReleaseFrameworkConfig();
  EXPECT_NE(FrameworkConfig().get(), first.get());
}

TEST_F(FrameworkConfigTest, AFrameworkReplacedWithoutItsShutDownGetsANewConfiguration) {
  TRef<IFrameworkConfig> first = FrameworkConfig();
  FinalizeFramework();  // no shut-down procedures run
  // The new framework gets a storage with its own log level. The 6 read at the end shows that the
  // new configuration works on the new framework, and not merely that its address differs.
  TRef<TFakeStorage> global = MakeRef<TFakeStorage>();
  global->Set("GENERAL", "LOGLEVEL", "6");
  TTestServices services;
  services.GlobalStorage = global;
  RegisterConfig();
  StartTestFramework(services);
  EXPECT_NE(FrameworkConfig().get(), first.get());
  EXPECT_EQ(FrameworkConfig()->GeneralConfig()->GetLogLevel(), 6);
}

TEST_F(FrameworkConfigTest, MembersMadeAtCreationAreHeldAndPerCallMembersAreNew) {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  EXPECT_EQ(config->GeneralConfig().get(), config->GeneralConfig().get());
  EXPECT_EQ(config->EditingConfig().get(), config->EditingConfig().get());
  // Both temporaries live until the comparison is done, so two objects exist at the same time and
  // cannot share an address.
  EXPECT_NE(config->SpecificServerConfig().get(), config->SpecificServerConfig().get());
  EXPECT_NE(config->GetDBBackupConfig("DB1").get(), config->GetDBBackupConfig("DB1").get());
}

TEST_F(FrameworkConfigTest, TwoThreadsOnAFirstUseMemberGetOneObject) {
  // A race shows up only now and then, hence the repeated rounds. Releasing the configuration in
  // each round makes the member unmade again; otherwise only the first round would test its
  // creation.
  for (int round = 0; round < 20; ++round) {
    ReleaseFrameworkConfig();
    TRef<IFrameworkConfig> config = FrameworkConfig();
    // The vector has its full size before a thread starts, and each thread writes its own element,
    // so the results need no lock. The pointers are compared after the joins.
    std::vector<IHL7EditingConfig*> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < seen.size(); ++index)
      threads.emplace_back([&, index] { seen[index] = config->EditingConfig().get(); });
    for (std::thread& thread : threads) thread.join();
    for (IHL7EditingConfig* object : seen) EXPECT_EQ(object, seen[0]);
  }
}

TEST_F(FrameworkConfigTest, ConcurrentFirstCallsMakeOneProcessConfiguration) {
  // Here the configuration itself is what the threads compete to create, so the one made by the
  // fixture or an earlier call has to go first.
  ReleaseFrameworkConfig();
  std::vector<IFrameworkConfig*> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t index = 0; index < seen.size(); ++index)
    threads.emplace_back([&, index] { seen[index] = FrameworkConfig().get(); });
  for (std::thread& thread : threads) thread.join();
  for (IFrameworkConfig* config : seen) EXPECT_EQ(config, seen[0]);
}

TEST_F(FrameworkConfigTest, EveryAccessorEndsItsBracketAlsoWhenTheStoreRaises) {
  // The cast is to a reference, so a framework with another kind of lock would end the test with
  // std::bad_cast instead of leaving the depth unchecked.
  auto& sync = dynamic_cast<TCountingSync&>(*RunningTestFramework().FStorageSync);
  TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
  general->SetLogLevel(3);
  EXPECT_EQ(general->GetLogLevel(), 3);
  // From here the storage raises for this section. Both the getter and the setter then leave by an
  // exception, and a depth of 0 afterwards shows that unwinding closed their brackets.
  FStore->Global()->FailSection = "GENERAL";
  EXPECT_THROW(general->GetLogLevel(), Exception);
  EXPECT_THROW(general->SetLogLevel(4), Exception);
  EXPECT_EQ(sync.Depth(), 0);
}

TEST_F(FrameworkConfigTest, TheUnitRegistersItsTwoProcedures) {
  // Each pair holds a priority and whether the entry has a start-up function. The entry at 100 has
  // none, and the one at 1200 has one.
  std::vector<std::pair<int, bool>> found;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == "ConfigObjects")
      found.emplace_back(proc.Priority, static_cast<bool>(proc.Startup));
  EXPECT_EQ(found, (std::vector<std::pair<int, bool>>{{100, false}, {1200, true}}));
  RegisterConfigObjects();
  int count = 0;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    count += proc.UnitName == "ConfigObjects";
  EXPECT_EQ(count, 2) << "a second registration adds nothing";
}

TEST_F(FrameworkConfigTest, SecondHalfMembersAreHeldAndCertificateAuthoritiesAreNewPerCall) {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  // Made with the configuration, and made on first use: one object each.
  EXPECT_EQ(config->AppointmentConfig().get(), config->AppointmentConfig().get());
  EXPECT_EQ(config->GetProviderBulkEditorConfig().get(),
            config->GetProviderBulkEditorConfig().get());
  EXPECT_EQ(config->GetOrderServerConfig().get(), config->GetOrderServerConfig().get());
  EXPECT_EQ(config->ELSConfig().get(), config->ELSConfig().get());
  EXPECT_EQ(config->VMRCacheConfig().get(), config->VMRCacheConfig().get());
  EXPECT_EQ(config->QDServerCAConfig().get(), config->QDServerCAConfig().get());

  // The two objects share nothing but the store. The name is written through the first and read
  // through the second because both use the section "CA_" plus the name given, here "CA_X".
  TRef<ICAConfig> first = config->GetCAConfig("X");
  TRef<ICAConfig> second = config->GetCAConfig("X");
  EXPECT_NE(first.get(), second.get());
  first->SetCommonName("Authority X");
  EXPECT_EQ(second->GetCommonName(), "Authority X") << "one section";
  EXPECT_EQ(FStore->Global()->ReadString("CA_X", "CommonName", ""), "Authority X");
}

TEST_F(FrameworkConfigTest, TwoThreadsOnASecondHalfFirstUseMemberGetOneObject) {
  // As with the editing configuration, a new configuration per round brings back the moment before
  // the first use, this time for a member of the second group.
  for (int round = 0; round < 20; ++round) {
    ReleaseFrameworkConfig();
    TRef<IFrameworkConfig> config = FrameworkConfig();
    std::vector<IELSConfig*> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < seen.size(); ++index)
      threads.emplace_back([&, index] { seen[index] = config->ELSConfig().get(); });
    for (std::thread& thread : threads) thread.join();
    for (IELSConfig* object : seen) EXPECT_EQ(object, seen[0]);
  }
}

TEST_F(FrameworkConfigTest, AFirstUseCreationThatRaisesIsTriedAgainByTheNextCall) {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  TebCreationLock& lock = ConfigCreationLock();
  // Shutting the creation lock down is how the test makes a first-use creation fail.
  lock.Enter();
  lock.Shutdown();
  EXPECT_THROW(config->ELSConfig(), Exception);
  // The second failure shows that the first left no half-made object behind: the member is still
  // empty and its creation is attempted again.
  EXPECT_THROW(config->ELSConfig(), Exception) << "still not made";
  // With both fields back at 0 the lock can be entered again, so the next call can make the
  // member, which is then held as usual.
  lock._owner = 0;
  lock._state = 0;
  TRef<IELSConfig> made = config->ELSConfig();
  ASSERT_TRUE(made);
  EXPECT_EQ(config->ELSConfig().get(), made.get());
}

// A framework whose ID a test can change.
class TRenamableFramework : public TTestFramework {
 public:
  using TTestFramework::TTestFramework;
  using TFrameworkBase::SetID;
};

TEST_F(FrameworkConfigTest, IDFollowsTheFramework) {
  TTestServices services;
  services.ID = "A";
  TRef<TRenamableFramework> server = MakeRef<TRenamableFramework>(FrameworkReg(), services);
  TRef<IFrameworkConfig> config = FrameworkConfig(server);
  EXPECT_EQ(config->ID(), "A");
  // The configuration was made while the ID was "A". Answering "B" now means that it asks its
  // framework on each call and keeps no copy of the ID.
  server->SetID("B");
  EXPECT_EQ(config->ID(), "B");
}

// ---------------------------------------------------------------------------------------------
// List forms, through a small configuration class of the test

class TListConfig : public TConfigObjectBase {
 public:
  using TConfigObjectBase::TConfigObjectBase;
  using TConfigObjectBase::IncludeTrailingPathDelim;
  using TConfigObjectBase::ReadSectionValueList;
  using TConfigObjectBase::ReadTextSection;
  using TConfigObjectBase::WriteIndexedList;
  using TConfigObjectBase::WriteNameValueList;
  using TConfigObjectBase::WriteTextSection;
};

using ListFormTest = ConfigTest;

TEST_F(ListFormTest, TextSectionKeepsLinesUnderNumberedKeys) {
  TListConfig config(Framework());
  TFakeStorage& store = *FStore->Global();
  // The text mixes both kinds of line end on purpose. They separate lines alike and are not
  // stored, and the keys count from 0.
  config.WriteTextSection(store, "NOTES", "first\r\nsecond\nthird");
  EXPECT_EQ(store.Values(), (std::map<std::string, std::string>{
                                {"NOTES/0", "first"}, {"NOTES/1", "second"}, {"NOTES/2", "third"}}));
  // Reading puts CR LF after every line, the last one included, so the text does not come back
  // exactly as it was written.
  EXPECT_EQ(config.ReadTextSection(store, "NOTES", "none"), "first\r\nsecond\r\nthird\r\n");

  // One line over three: keys 1 and 2 must disappear, or the old "second" and "third" would be
  // read after the new text.
  config.WriteTextSection(store, "NOTES", "one line");
  EXPECT_EQ(config.ReadTextSection(store, "NOTES", "none"), "one line\r\n");

  // A text of nothing but white space removes the section instead of storing blank lines. A later
  // read then gives the caller's default.
  for (const char* blank : {"", "  \r\n "}) {
    config.WriteTextSection(store, "NOTES", blank);
    EXPECT_FALSE(store.SectionExists("NOTES"));
    EXPECT_EQ(config.ReadTextSection(store, "NOTES", "none"), "none");
  }
}

TEST_F(ListFormTest, TextSectionLinesComeInTheStoresOrder) {
  TListConfig config(Framework());
  TFakeStorage& store = *FStore->Global();
  // Key 1 is stored ahead of key 0 and its line comes out first. Reading follows the order in
  // which the store lists the keys and does not sort by number.
  store.Set("NOTES", "1", "b");
  store.Set("NOTES", "0", "a");
  EXPECT_EQ(config.ReadTextSection(store, "NOTES", ""), "b\r\na\r\n");
}

TEST_F(ListFormTest, IndexedAndNameValueListsReplaceTheirSection) {
  TListConfig config(Framework());
  TFakeStorage& store = *FStore->Global();
  store.Set("S", "old", "gone");
  TStringList items;
  items.Add("x");
  items.Add("y=z");
  // The keys are made of the section name, an underscore and the index, as in "S_0". An item is
  // stored whole, so the equals sign in "y=z" stays part of the value, and the earlier key "old"
  // is gone.
  config.WriteIndexedList("S", items);
  EXPECT_EQ(store.Values(),
            (std::map<std::string, std::string>{{"S/S_0", "x"}, {"S/S_1", "y=z"}}));
  TStringList values;
  config.ReadSectionValueList("S", values);
  EXPECT_EQ(values.Text(), "x\r\ny=z\r\n");

  config.WriteIndexedList("S", TStringList());
  // Emptied before the read, so that a count of 0 says something about the section and not about
  // what the list held before.
  values.Clear();
  config.ReadSectionValueList("S", values);
  EXPECT_EQ(values.Count(), 0);

  store.Set("M", "stale", "1");
  TStringList pairs;
  // The name ends at the first equals sign: "Alpha=1=2" is stored as Alpha with the value "1=2". A
  // pair with nothing after the sign still gets its key, with an empty value.
  pairs.Add("Alpha=1=2");
  pairs.Add("Beta=");
  config.WriteNameValueList("M", pairs);
  EXPECT_EQ(store.Values(), (std::map<std::string, std::string>{{"M/Alpha", "1=2"},
                                                                {"M/Beta", ""}}));
}

TEST_F(ListFormTest, TrailingPathDelimiterIsTheFrameworks) {
  TListConfig config(Framework());
  EXPECT_EQ(config.IncludeTrailingPathDelim("a"), "a/");
  EXPECT_EQ(config.IncludeTrailingPathDelim("a/"), "a/");
  // An empty path stays empty. Adding the delimiter would turn "no path" into the root folder.
  EXPECT_EQ(config.IncludeTrailingPathDelim(""), "");
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

using BracketTest = ConfigTest;

TEST_F(BracketTest, ABracketLastsAsLongAsItsReference) {
  auto& sync = dynamic_cast<TCountingSync&>(*RunningTestFramework().FStorageSync);
  TRef<IInterface> read = ConfigReadLock();
  TRef<IInterface> write = ConfigWriteLock();
  EXPECT_EQ(sync.Depth(), 2);
  // Clearing the last reference ends the bracket there and then. The read bracket, opened first,
  // is also closed first, so the two need not be closed in reverse order.
  read = nullptr;
  EXPECT_EQ(sync.Depth(), 1);
  write = nullptr;
  EXPECT_EQ(sync.Depth(), 0);
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// The installation's store, counting the read brackets around it; after its first Reload the
// global scope lives in memory only, so that a read shows which scope store answered.
class TLinkTestStore : public TebIniStore {
 public:
  void BeginRead() override {
    ++Begun;
    TebIniStore::BeginRead();
  }
  void EndRead() override {
    ++Ended;
    TebIniStore::EndRead();
  }
  void Reload() override {
    // The flag must be set before the base class reloads, because the reload makes its new global
    // file through CreateGlobalIniFile, which looks at the flag.
    Reloaded = true;
    TebIniStore::Reload();
  }
  // The counters are static because the registrar creates the store and the test has no object of
  // its own to ask. They are atomic because several threads read at once.
  static inline std::atomic<int> Begun{0};
  static inline std::atomic<int> Ended{0};

 protected:
  std::unique_ptr<TCustomIniFile> CreateGlobalIniFile() override {
    if (Reloaded) return std::make_unique<TMemIniFile>();
    return TebIniStore::CreateGlobalIniFile();
  }

 private:
  bool Reloaded = false;
};

TEST_F(ConfigStoreTest, GettersReadTheStoresCurrentScopeStoreInsideTheStoresBracket) {
  RegisterCreatableObject<TLinkTestStore>("TLinkTestStore");
  Registrar().RegisterObject("IebStore", "TLinkTestStore", "RUNTIME", TBaseClass::bcebObject);
  // Unregisters on every way out, a failed ASSERT included, so later tests do not get this store.
  // It is declared before the references to the store and is therefore destroyed after them.
  struct TUnregister {
    ~TUnregister() {
      Registrar().UnRegisterObject("IebStore", "TLinkTestStore", "RUNTIME",
                                   TBaseClass::bcebObject);
    }
  } unregister;
  Start();
  TRef<IebStore> store = Framework()->Store();
  // Without this check the counts below could stay at 0 simply because another store class was in
  // use.
  ASSERT_TRUE(dynamic_cast<TLinkTestStore*>(store.get()));
  // Both objects are fetched before the reload and used after it, which shows that they look up
  // the scope store on each call.
  TRef<IEmailConfig> email = FrameworkConfig()->EmailConfig();
  TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
  store->GlobalStore()->WriteString("EMAIL", "SMTPHOST", "first.example");
  store->GlobalStore()->WriteInteger("EMAIL_MANAGER", "MaxQueueLength", 7);

  // The start-up has already read through the store, so the test compares differences: two getter
  // calls must add two begins and two ends.
  const int begun = TLinkTestStore::Begun;
  const int ended = TLinkTestStore::Ended;
  EXPECT_EQ(email->GetSMTPHost(), "first.example");
  EXPECT_EQ(email->GetMaxQueueLength(), 7);
  EXPECT_EQ(TLinkTestStore::Begun - begun, 2);
  EXPECT_EQ(TLinkTestStore::Ended - ended, 2);

  // Reloaded: the next reads go to the new scope store, and the replaced one still works for
  // whoever holds it.
  TRef<IebGlobalStorage> replaced = store->GlobalStore();
  store->Reload();
  EXPECT_EQ(email->GetSMTPHost(), "mail.quandrel.example") << "the new scope store is empty";
  store->GlobalStore()->WriteString("EMAIL", "SMTPHOST", "second.example");
  EXPECT_EQ(email->GetSMTPHost(), "second.example");
  EXPECT_EQ(replaced->ReadString("EMAIL", "SMTPHOST", ""), "first.example");

  // Four threads reading at once while a fifth writes: every read answers one of the values.
  store->GlobalStore()->WriteInteger("GENERAL", "LOGLEVEL", 5);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // Even rounds write 5 and odd ones 3. The last round is 199, which is odd, so 3 is what must
    // remain after the joins.
    for (int round = 0; round < 200; ++round)
      store->GlobalStore()->WriteInteger("GENERAL", "LOGLEVEL", round % 2 ? 3 : 5);
    stop = true;
  });
  std::vector<std::thread> readers;
  // The readers count wrong values here and the test thread checks the sum once they have ended.
  std::atomic<int> unexpected{0};
  for (int index = 0; index < 4; ++index)
    readers.emplace_back([&] {
      while (!stop) {
        const int level = general->GetLogLevel();
        if (level != 3 && level != 5) ++unexpected;
      }
    });
  // The writer sets the stop flag at its end, and the readers loop until they see it.
  writer.join();
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(unexpected, 0);
  EXPECT_EQ(general->GetLogLevel(), 3);
  // This holds only once all the threads have ended, since a read in progress would have begun but
  // not ended.
  EXPECT_EQ(TLinkTestStore::Begun, TLinkTestStore::Ended);
}

}  // namespace
}  // namespace halyard
