// The archetype store against a private cache folder and loopback template and ADL servers
// started by each test.
#include "archetype/ADLQDManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "archetype/Archetype.h"
#include "archetype/ArchetypeDescription.h"
#include "archetype/RegisterArchetype.h"
#include "config/ConfigObjects.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "hl7/RegisterHL7.h"
#include "support/FakeHL7Connection.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"

namespace halyard {
namespace {

using testnet::TFakeHttpServer;
using testnet::THttpReply;

// Describes one archetype for StoreDocument. Version 1, revision 0 is the baseline that the
// version and refresh tests start from, so changing these defaults changes what counts as outdated
// there.
struct TStoreArchetype {
  TStoreArchetype(std::string id, int version = 1, int revision = 0, std::string purpose = "",
                  std::string keywords = "")
      : ID(std::move(id)), Version(version), Revision(revision), Purpose(std::move(purpose)),
        Keywords(std::move(keywords)) {}
  // Deliberately not explicit: a literal or a const char* loop variable inside a braced list
  // converts straight to an archetype at version 1, revision 0.
  TStoreArchetype(const char* id) : TStoreArchetype(std::string(id)) {}
  std::string ID;
  int Version;
  int Revision;
  std::string Purpose;
  std::string Keywords;
};

// Builds the smallest document these tests need. The fields are pasted in unescaped, so
// identifiers, keywords and purposes passed here must not contain XML markup characters such as &
// or <.
std::string StoreDocument(const std::vector<TStoreArchetype>& archetypes) {
  std::string text = "<qda:qdArchetypes>";
  for (const TStoreArchetype& a : archetypes)
    text += "<archetype><concept><identifier>" + a.ID +
            "</identifier></concept><description><version>" + std::to_string(a.Version) +
            "</version><revision>" + std::to_string(a.Revision) + "</revision><keyWords>" +
            a.Keywords + "</keyWords><description lang=\"EN\"><purpose>" + a.Purpose +
            "</purpose></description></description></archetype>";
  return text + "</qda:qdArchetypes>";
}

// Goes through LoadFromString, so the collection is one the real reader produced. The file name is
// a label that GetFilename gives back; no file is opened or written here.
TRef<IArchetypeCollection> StoreCollection(const std::vector<TStoreArchetype>& archetypes,
                                           const std::string& fileName = "") {
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  doc->LoadFromString(StoreDocument(archetypes), fileName);
  return doc;
}

// A folder that does not exist gives an empty list, so a test for "nothing written" passes whether
// or not the store created its folder. The names are sorted because directory_iterator promises no
// order.
std::vector<std::string> StoreFolderFiles(const std::string& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Whether a line or a call of the log holds `part`.
bool StoreLogged(const TLinesLog& log, const std::string& part) {
  if (!log.LinesWith(part).empty()) return true;
  for (const TLoggedCall& call : log.Calls())
    if (call.Message.find(part) != std::string::npos || call.Value.find(part) != std::string::npos)
      return true;
  return false;
}

// GoogleTest builds a new fixture object for each test, so folder, storage and log start fresh
// every time. Registrations, configuration and the shared store live outside the fixture, which is
// why SetUp and TearDown handle them.
class ADLQDManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterArchetype();
    RegisterHL7();
    TTestServices services;
    services.GlobalStorage = Storage;
    services.Log = Log;
    services.BaseDirectory = Base.Path() + "/";
    StartTestFramework(services);
    // Configuration objects are dropped after the new services are in place, so that settings come
    // from this test's Storage and not from an earlier test.
    ReleaseFrameworkConfig();
  }
  void TearDown() override {
    // The shared store goes first, while the configuration and framework it was created under
    // still exist; the framework stops last.
    ReleaseArchetypeStore();
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  // Writing to Storage alone is not enough: configuration already read would keep its old value,
  // so it is released and the next reader picks up the new one.
  void Set(const std::string& section, const std::string& key, const std::string& value) {
    Storage->Set(section, key, value);
    ReleaseFrameworkConfig();
  }
  // The template server at "<server>/t/" and the ADL file server at "<server>/files".
  void UseServers(TFakeHttpServer& server) {
    Set("CDS", "TEMPLATE_SERVER_URL", server.Url("/t/"));
    Set("ARCHETYPE_SETUP", "ADL_SERVER_URL", server.Url("/files"));
  }
  // The cache folder is overwritten whatever the caller put in the setup, which keeps every store
  // made here inside the test's own folder. Other fields, such as Status, pass through.
  TRef<TQDADLManager> NewStore(TQDADLManagerSetup setup = {}) {
    setup.CacheFolder = Cache();
    return MakeRef<TQDADLManager>(std::move(setup));
  }
  // The trailing slash matters, since tests append file names directly. The path must also equal
  // the default folder of GetArchetypeStore, which one test checks through this method.
  std::string Cache() const { return Base.Path() + "/cache/Archetypes/"; }

  ScopedFolder Base{"archetype-store"};
  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
};

TEST_F(ADLQDManagerTest, LookUpIgnoresCaseTheNewestEntryWinsAndCopiesAreHandedOut) {
  TRef<TQDADLManager> store = NewStore();
  // The result is the position of the added document. New documents go to the front, so the second
  // add also gives 0 and old.xml moves to position 1.
  EXPECT_EQ(store->AddQDArchetype(StoreCollection({{"shared.item.v1"}}, "old.xml"), false), 0);
  EXPECT_EQ(store->AddQDArchetype(StoreCollection({{"Shared.Item.v1"}, {"other.item.v1"}}, "new.xml"),
                                  false),
            0);
  // Both documents hold this identifier in different case. The search starts at the front, so
  // new.xml answers for it.
  EXPECT_EQ(store->Indexof("SHARED.ITEM.V1"), 0);
  EXPECT_TRUE(store->HaveArchetype("OTHER.item.V1"));
  // The version suffix is part of the identifier; a prefix without it does not match.
  EXPECT_FALSE(store->HaveArchetype("shared.item"));

  TRef<IArchetypeCollection> found;
  ASSERT_TRUE(store->ArchetypebyID("SHARED.ITEM.V1", found));
  EXPECT_EQ(found->count(), 2);
  EXPECT_EQ(found->GetFilename(), "new.xml");
  found->DeleteArchetype(0);
  TRef<IArchetypeCollection> again;
  ASSERT_TRUE(store->ArchetypebyID("shared.item.v1", again));
  EXPECT_EQ(again->count(), 2) << "the cached document itself never leaves the store";
  // Two hits come from the two ArchetypebyID calls. The Indexof and HaveArchetype calls above,
  // which also matched new.xml, are not counted.
  EXPECT_EQ(store->HitCount("new.xml"), 2);

  TStringList ids;
  store->ArchetypeList(ids, "ignored");
  // The list runs document by document and keeps duplicates: positions 0 and 1 come from new.xml,
  // position 2 from old.xml.
  EXPECT_EQ(ids.CommaText(), "Shared.Item.v1,other.item.v1,shared.item.v1");
  // This index counts archetypes across documents, not documents, so 2 passes both archetypes of
  // new.xml and lands on the one in old.xml.
  EXPECT_EQ(store->ArchetypeCollectionByArchetypeIDIndex(2)->GetFilename(), "old.xml");
  try {
    store->ArchetypeCollectionByArchetypeIDIndex(3);
    ADD_FAILURE() << "no error for an index past the last archetype";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), kBadArchetypeIndex);
  }
  // Here the index counts documents. There are two, so 2 is already out of range although it was
  // valid as an archetype index above.
  EXPECT_THROW(store->GetItems(2), EListError);
  EXPECT_THROW(store->Delete(-1), EListError);
}

TEST_F(ADLQDManagerTest, AMissingArchetypeIsFetchedFromTheTemplateServerAndCached) {
  TFakeHttpServer server;
  UseServers(server);
  // The route is registered without a query, while the recorded Target below includes it.
  server.On("GET", "/t/rest/template/byname",
            {THttpReply::Text(200, "OK", StoreDocument({{"a.b.v2", 2}}), "text/xml")});
  TRef<TQDADLManager> store = NewStore();
  TRef<IArchetypeCollection> found;
  ASSERT_TRUE(store->ArchetypebyID("a.b.v2", found));
  ASSERT_NE(found->ArchetypeByName("a.b.v2"), nullptr);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Target, "/t/rest/template/byname?ARCHETYPEID=a.b.v2");
  // The cache file name drops the version suffix: a.b.v2 is stored as a.b.xml, so a later version
  // of the same archetype would map to the same file name.
  EXPECT_EQ(StoreFolderFiles(Cache()), std::vector<std::string>{"a.b.xml"});
  EXPECT_EQ(store->Count(), 1);

  TRef<IArchetypeCollection> cached;
  ASSERT_TRUE(store->ArchetypebyID("A.B.V2", cached));
  EXPECT_EQ(server.Requests().size(), 1u) << "the second look-up is answered from the cache";
  EXPECT_EQ(cached->GetFilename(), Cache() + "a.b.xml");

  // A new store over the same folder finds it without asking.
  TRef<TQDADLManager> later = NewStore();
  later->LoadFromCache("");
  EXPECT_TRUE(later->HaveArchetype("a.b.v2"));
}

TEST_F(ADLQDManagerTest, TheADLServerIsAskedWhenTheTemplateServerFails) {
  std::ifstream adl(std::string(HALYARD_ARCHETYPE_DATA) + "/../adl/simple.adl", std::ios::binary);
  const std::string adlText((std::istreambuf_iterator<char>(adl)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(adlText.empty());
  TFakeHttpServer server;
  UseServers(server);
  server.On("GET", "/t/rest/template/byname", {THttpReply::Text(500, "Error", "down")});
  // The ADL server's path is built from the identifier without its version: the configured
  // address, then /adl/, then the name with .v1 replaced by .adl.
  server.On("GET", "/files/adl/openEHR-EHR-CLUSTER.simple.adl",
            {THttpReply::Text(200, "OK", adlText)});
  TRef<TQDADLManager> store = NewStore();
  TRef<IArchetypeCollection> found;
  ASSERT_TRUE(store->ArchetypebyID("openEHR-EHR-CLUSTER.simple.v1", found));
  EXPECT_NE(found->ArchetypeByName("openEHR-EHR-CLUSTER.simple.v1"), nullptr);
  // The reply was ADL, but the cache holds XML, again named without the version.
  EXPECT_EQ(StoreFolderFiles(Cache()), std::vector<std::string>{"openEHR-EHR-CLUSTER.simple.xml"});
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].Target, "/files/adl/openEHR-EHR-CLUSTER.simple.adl");
}

// Every way a fetch fails: false, nothing cached, nothing written, the reason in the log; a bad
// identifier never reaches a server.
TEST_F(ADLQDManagerTest, AFailedFetchAnswersFalseAndChangesNothing) {
  TFakeHttpServer server;
  UseServers(server);
  // The template server answers successfully but with another archetype whatever identifier is
  // asked for, so each valid identifier below goes on to the ADL server.
  server.On("GET", "/t/rest/template/byname",
            {THttpReply::Text(200, "OK", StoreDocument({{"someone.else.v1"}}))});
  server.On("GET", "/files/adl/swapped.item.adl",
            {THttpReply::Text(200, "OK", "archetype\n  someone.else.v1\n")});
  // One byte over kMaxArchetypeReplyBytes, the smallest size beyond the limit.
  server.On("GET", "/files/adl/big.item.adl",
            {THttpReply::Text(200, "OK", std::string(kMaxArchetypeReplyBytes + 1, 'x'))});
  TRef<TQDADLManager> store = NewStore();
  store->LoadFromCache("");
  struct Case {
    std::string id;
    std::string logged;
    bool asksServer;
  } cases[] = {
      {"missing.item.v1", "Archetype server answered 404", true},
      {"swapped.item.v1", "archetype", true},
      {"big.item.v1", "", true},
      {"../escape.v1", "Invalid archetype identifier \"../escape.v1\"", false},
      {"a/b.v1", "Invalid archetype identifier \"a/b.v1\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Cleared for each case, otherwise a message from an earlier case could satisfy the log checks
    // below.
    Log->Clear();
    const std::size_t before = server.Requests().size();
    TRef<IArchetypeCollection> found;
    EXPECT_FALSE(store->ArchetypebyID(c.id, found));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(store->Count(), 0);
    EXPECT_TRUE(StoreFolderFiles(Cache()).empty());
    // Requests pile up on the server over the loop, so the count is compared with the one taken
    // before the call. For the malformed identifiers this demands no new request at all; for the
    // others at least one.
    EXPECT_EQ(server.Requests().size() > before, c.asksServer);
    EXPECT_TRUE(StoreLogged(*Log, "TQDADLManager.TryLoadingFromRepository"));
    EXPECT_TRUE(StoreLogged(*Log, c.logged));
  }
}

// Without the repository setting the template request goes to the "DEFAULT" connection's server:
// https first, then clear text because that server is on the loopback.
class TStoreDefaultServer : public TStubConnectionManager {
 public:
  // Public so that the test can point host and port at its fake server after the port is known.
  TRef<TFakeHL7Connection> Connection = MakeRef<TFakeHL7Connection>("Main");
  TRef<IHL7Connect> ServerConnection(const std::string& server) override {
    // The name is compared without regard to case, and any other server name gets a null
    // connection.
    return SameText(server, "DEFAULT") ? TRef<IHL7Connect>(Connection) : nullptr;
  }
};

TEST_F(ADLQDManagerTest, WithoutTheRepositorySettingTheDefaultServerIsAsked) {
  TFakeHttpServer server;
  UseServers(server);
  // UseServers has set a template address, but with this switch at 0 it is not used. The request
  // therefore arrives without the /t/ prefix.
  Set("ARCHETYPE_SETUP", "USE_REPOSITORY", "0");
  server.On("GET", "/rest/template/byname",
            {THttpReply::Text(200, "OK", StoreDocument({{"d.e.v1"}}))});
  TRef<TStoreDefaultServer> manager = MakeRef<TStoreDefaultServer>();
  manager->Connection->Host = "127.0.0.1";
  manager->Connection->Port = server.Port();
  SetConnectionManagerAccessor([manager] { return TRef<IConnectionManager>(manager); });
  TRef<TQDADLManager> store = NewStore();
  TRef<IArchetypeCollection> found;
  const bool fetched = store->ArchetypebyID("d.e.v1", found);
  // The accessor is global and holds a reference to the manager. It is cleared before the ASSERT
  // lines because a failing ASSERT leaves the test at once and would keep it installed for later
  // tests.
  SetConnectionManagerAccessor(nullptr);
  ASSERT_TRUE(fetched);
  std::vector<std::string> targets;
  for (const auto& request : server.Requests()) targets.push_back(request.Target);
  // Exactly one target is expected: the https attempt that comes first does not show up as a
  // request on this plain HTTP server.
  EXPECT_EQ(targets, std::vector<std::string>{"/rest/template/byname?ARCHETYPEID=d.e.v1"});
  EXPECT_EQ(StoreFolderFiles(Cache()), std::vector<std::string>{"d.e.xml"});
}

// Addresses in clear text to a host off the loopback are refused before anything is sent.
TEST_F(ADLQDManagerTest, ServersOffTheLoopbackMustBeHttps) {
  // The host lies in a range reserved for documentation, so no real server is expected there.
  Set("CDS", "TEMPLATE_SERVER_URL", "http://192.0.2.1:9/");
  Set("ARCHETYPE_SETUP", "ADL_SERVER_URL", "http://192.0.2.1:9");
  TRef<TQDADLManager> store = NewStore();
  TRef<IArchetypeCollection> found;
  EXPECT_FALSE(store->ArchetypebyID("a.b.v1", found));
  EXPECT_TRUE(StoreLogged(*Log, "The archetype server address \"http://192.0.2.1:9/adl/a.b.adl\" must be https"));
  EXPECT_TRUE(StoreLogged(*Log, "must be https"));
  // Loading the index raises for a refused address, whereas ArchetypebyID above answers false and
  // logs.
  EXPECT_THROW(store->LoadQDIndex(), Exception);
}

// Deleting an entry deletes its file only inside the cache folder; an unloaded entry without a
// file cannot be read again.
TEST_F(ADLQDManagerTest, OnlyCacheFilesAreDeletedAndAnEntryNeedsItsFile) {
  ScopedFolder elsewhere("archetype-elsewhere");
  const std::string outside = elsewhere.File("keep.xml");
  StoreCollection({{"k.keep.v1"}})->SaveToFile(outside);
  TRef<TQDADLManager> store = NewStore();
  TRef<IArchetypeCollection> kept = TArchetypeCollection::Create();
  // Loading from the file gives the collection that path as its file name, so the entry points
  // outside the cache folder. Adding it with false keeps it from being saved into the cache.
  kept->LoadFromFile(outside);
  store->AddQDArchetype(kept, false);
  store->AddQDArchetype(StoreCollection({{"k.cached.v1"}}, "cached.xml"), true);
  ASSERT_TRUE(std::filesystem::exists(Cache() + "cached.xml"));
  store->Delete(store->Indexof("k.keep.v1"));
  EXPECT_TRUE(std::filesystem::exists(outside));
  // The position is looked up again for each deletion, because removing an entry can shift the
  // others.
  store->Delete(store->Indexof("k.cached.v1"));
  EXPECT_FALSE(std::filesystem::exists(Cache() + "cached.xml"));

  store->AddQDArchetype(StoreCollection({{"k.nofile.v1"}}), false);
  TRef<IArchetypeCollection> found;
  // As long as the document is in memory, an entry without a file can still be handed out.
  ASSERT_TRUE(store->ArchetypebyID("k.nofile.v1", found));
  // A limit of 0 takes effect at once and unloads the entry, which stays in the list. GetItems
  // then has to reload it and finds no file name to read from.
  store->SetMaxCacheSize(0);
  EXPECT_FALSE(store->IsLoaded(0));
  try {
    store->GetItems(0);
    ADD_FAILURE() << "an entry without a file was read";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(kNoFileName), std::string::npos) << e.Message();
  }
}

TEST_F(ADLQDManagerTest, ALaterVersionReplacesTheFileAndMovesToTheFront) {
  TRef<TQDADLManager> store = NewStore();
  ASSERT_EQ(store->AddQDArchetype(StoreCollection({{"x.first.v1", 1, 0, "first"}}, "x.first.xml"),
                                  true),
            0);
  ASSERT_EQ(store->AddQDArchetype(StoreCollection({{"x.other.v1"}}, "x.other.xml"), true), 0);
  // Adding x.other put it at the front, so x.first now stands at 1. That makes the later move back
  // to 0 visible.
  ASSERT_EQ(store->Indexof("x.first.v1"), 1);

  // Same version and revision as the stored entry, so -1 comes back and the stored document stays,
  // even though the purpose differs.
  EXPECT_EQ(store->AddQDArchetype(StoreCollection({{"x.first.v1", 1, 0, "same"}}), true), -1);
  EXPECT_EQ(store->Count(), 2);
  EXPECT_EQ(store->GetInfo(1)->GetArchetypeInfo("x.first.v1")->Purpose(), "first");

  // Revision 1.1 beats 1.0, so the entry is replaced rather than added: the count stays 2 and the
  // entry moves from 1 to 0.
  EXPECT_EQ(store->AddQDArchetype(StoreCollection({{"x.first.v1", 1, 1, "newer"}}), true), 0);
  EXPECT_EQ(store->Count(), 2);
  EXPECT_EQ(store->Indexof("x.first.v1"), 0);
  // The newer collection was given no file name; the replacement is saved under the name the old
  // entry had.
  EXPECT_EQ(store->GetInfo(0)->GetFilename(), Cache() + "x.first.xml");
  EXPECT_EQ(StoreFolderFiles(Cache()), (std::vector<std::string>{"x.first.xml", "x.other.xml"}));
  // Read back from disk, so the check covers the rewritten file and not just the entry in memory.
  TRef<IArchetypeCollection> onDisk = TArchetypeCollection::Create();
  onDisk->LoadFromFile(Cache() + "x.first.xml");
  EXPECT_EQ(onDisk->GetArchetype(0)->Description().Revision(), "1");
}

TEST_F(ADLQDManagerTest, TrimmingUnloadsTheLeastUsedFilesWhichReloadOnDemand) {
  std::filesystem::create_directories(Cache());
  for (const char* name : {"five", "one", "three"})
    StoreCollection({{std::string("t.") + name + ".v1"}})->SaveToFile(Cache() + name + ".xml");
  TRef<TQDADLManager> store = NewStore();
  store->LoadFromCache("");
  ASSERT_EQ(store->Count(), 3);
  EXPECT_EQ(store->GetMaxCacheSize(), kDefaultMaxArchetypeCacheSize);
  // With a limit of 2 for three loaded files, one has to go. The hits are 5, 1 and 3, so t.one is
  // the one unloaded.
  const std::pair<const char*, int> hits[] = {{"t.five.v1", 5}, {"t.one.v1", 1}, {"t.three.v1", 3}};
  for (const auto& [id, count] : hits)
    for (int i = 0; i < count; ++i) {
      TRef<IArchetypeCollection> found;
      ASSERT_TRUE(store->ArchetypebyID(id, found));
    }
  store->SetMaxCacheSize(2);
  for (int i = 0; i < store->Count(); ++i) {
    // Entries are recognised by identifier because the order in which the folder was read is not
    // fixed. The information from GetInfo remains available for the unloaded entry too.
    const bool isOne = store->GetInfo(i)->GetContainedArchetypes()[0] == "t.one.v1";
    EXPECT_EQ(store->IsLoaded(i), !isOne) << store->GetInfo(i)->GetFilename();
  }
  const int one = store->Indexof("t.one.v1");
  ASSERT_GE(one, 0) << "an unloaded entry stays listed";
  // GetItems reads the file again when the document is not in memory, which the next check
  // confirms.
  EXPECT_EQ(store->GetItems(one)->GetArchetype(0)->ArchetypeID(), "t.one.v1");
  EXPECT_TRUE(store->IsLoaded(one));
}

TEST_F(ADLQDManagerTest, LoadingTheCacheFolderCreatesItAndSkipsFilesThatDoNotRead) {
  EXPECT_FALSE(std::filesystem::exists(Cache()));
  // The shared store is created on first use with its default setup. NewStore is avoided here
  // because it would set the folder itself.
  TRef<IQDADLManager> shared = GetArchetypeStore();
  EXPECT_TRUE(std::filesystem::is_directory(Cache())) << "the default folder is under the base";
  EXPECT_EQ(shared->Count(), 0);
  EXPECT_EQ(GetArchetypeStore(), shared);

  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadFromCache reads it.
  std::ofstream(Cache() + "broken.xml") << "<qda:qdArchetypes><archetype>";
  StoreCollection({{"good.item.v1"}})->SaveToFile(Cache() + "good.xml");
  shared->LoadFromCache("");
  EXPECT_EQ(shared->Count(), 1);
  EXPECT_TRUE(shared->HaveArchetype("good.item.v1"));
  EXPECT_TRUE(StoreLogged(*Log, "TQDADLManager.LoadFromCache"));
}

// The index of the store's own entries goes through the XML form and back.
TEST_F(ADLQDManagerTest, TheStoreWritesItsSearchIndexAndReportList) {
  TRef<TQDADLManager> store = NewStore();
  // The identifiers are added in reverse alphabetical order, so finding obs.alpha first in the
  // index shows that the index is sorted.
  store->AddQDArchetype(StoreCollection({{"obs.pressure.v1", 2, 3, "Pressure", "blood,heart"},
                                         {"obs.alpha.v1", 1, 0, "", ""}},
                                        "pair.xml"),
                        false);
  const std::string xml = store->CreateXMLIndex();
  EXPECT_NE(xml.find("<fileItem filename=\"pair.xml\"><archetype archetypeID=\"obs.alpha.v1\" "
                     "version=\"1\" revision=\"0\" purpose=\"\""),
            std::string::npos)
      << xml;
  TRef<IQDIndexList> index = store->MyArchetypes();
  ASSERT_EQ(index->Count(), 2);
  EXPECT_EQ(index->GetArchetypeInfo(1)->ArchetypeID(), "obs.pressure.v1");
  EXPECT_EQ(index->GetArchetypeInfo(1)->Version(), 2);
  EXPECT_EQ(index->GetArchetypeInfo(1)->Revision(), 3);
  std::vector<int> matches;
  TStringList terms;
  // The keyword text is split at commas, and part of a word in any case is enough: "hea" finds
  // "heart". The matched term comes back in upper case.
  EXPECT_EQ(index->Search("hea", matches, terms), 1);
  EXPECT_EQ(terms.CommaText(), "HEART");

  TRef<IReportArchetypes> reports = store->ReportArchetypes("");
  ASSERT_EQ(reports->Count(), 2);
  // A title is the purpose followed by version and revision, as in v2.3; obs.alpha, given no
  // purpose, shows its identifier instead. CommaText adds the quotes because the titles contain
  // spaces.
  EXPECT_EQ(reports->GetTitles().CommaText(), "\"Pressure (v2.3)\",\"obs.alpha.v1 (v1.0)\"");
}

TEST_F(ADLQDManagerTest, RefreshingFetchesOutdatedArchetypesAndCountsThem) {
  TFakeHttpServer server;
  UseServers(server);
  // The stored copies are all at 1.0. Against this index r.two is behind by revision and r.one by
  // version, r.same is equal, and r.absent is not in the store, so it is not fetched.
  server.On("GET", "/t/rest/decisionsupport/index",
            {THttpReply::Text(200, "OK",
                              "<ArchetypeSearchList><fileItem filename=\"r.xml\">"
                              "<archetype archetypeID=\"r.two.v1\" version=\"1\" revision=\"4\"/>"
                              "<archetype archetypeID=\"r.one.v1\" version=\"2\" revision=\"0\"/>"
                              "<archetype archetypeID=\"r.same.v1\" version=\"1\" revision=\"0\"/>"
                              "<archetype archetypeID=\"r.absent.v1\" version=\"9\"/>"
                              "</fileItem></ArchetypeSearchList>")});
  server.OnRequest("GET", "/t/rest/template/byname", [](const testnet::THttpRequest& request) {
    const std::string id = request.Target.substr(request.Target.find('=') + 1);
    // The replies must carry the versions the index promises, 2.0 for r.one and 1.4 for r.two;
    // otherwise the second refresh below would find them outdated again.
    return THttpReply::Text(200, "OK",
                            StoreDocument({{id, id == "r.one.v1" ? 2 : 1, id == "r.two.v1" ? 4 : 0}}));
  });
  std::vector<std::string> status;
  TQDADLManagerSetup setup;
  TRef<TQDADLManager> store;
  // The store is captured by reference because it does not exist until NewStore runs below. status
  // is declared before store, so it outlives the store that calls back into it.
  setup.Status = [&status, &store](const std::string& text) {
    status.push_back(text);
    // A refresh asked for while one runs returns at once.
    if (status.size() == 1) store->RefreshFromMaster(nullptr);
  };
  store = NewStore(setup);
  for (const char* id : {"r.one.v1", "r.two.v1", "r.same.v1"})
    store->AddQDArchetype(StoreCollection({{id}}), true);
  TStringList refreshed;
  store->RefreshFromMaster(&refreshed);
  EXPECT_EQ(refreshed.CommaText(), "r.one.v1,r.two.v1");
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.front(), kRefreshingArchetypes);
  EXPECT_EQ(status.back(), "2 Archetypes Refreshed");
  // A status text appears for r.same as well, although it is up to date and missing from the
  // refreshed list.
  EXPECT_NE(std::find(status.begin(), status.end(), "Refreshing Archetype \"r.same.v1\""),
            status.end());
  int indexRequests = 0;
  for (const auto& request : server.Requests())
    indexRequests += request.Target.starts_with("/t/rest/decisionsupport/index") ? 1 : 0;
  // One request shows that the nested refresh started from the status callback did not fetch the
  // index again.
  EXPECT_EQ(indexRequests, 1);
  TRef<IArchetypeCollection> one;
  ASSERT_TRUE(store->ArchetypebyID("r.one.v1", one));
  EXPECT_EQ(one->GetArchetype(0)->Description().Version(), 2);
  // Refreshed archetypes replaced their entries, and r.absent added none.
  EXPECT_EQ(store->Count(), 3);

  status.clear();
  store->RefreshFromMaster(nullptr);
  EXPECT_EQ(status.back(), kNoArchetypesRefreshed);
}

TEST_F(ADLQDManagerTest, AFailedTemplateIndexRaisesToTheCaller) {
  TFakeHttpServer server;
  UseServers(server);
  server.On("GET", "/t/rest/decisionsupport/index", {THttpReply::Text(503, "Busy", "")});
  TRef<TQDADLManager> store = NewStore();
  // There is no second server to fall back on for the index, so the 503 reaches the caller as an
  // exception as well as the log.
  EXPECT_THROW(store->LoadQDIndex(), Exception);
  EXPECT_THROW(store->RefreshFromMaster(nullptr), Exception);
  EXPECT_TRUE(StoreLogged(*Log, "TQDADLManager.LoadQDIndex"));
}

TEST_F(ADLQDManagerTest, FoldersOfArchetypeFilesAreRead) {
  ScopedFolder source("archetype-source");
  StoreCollection({{"f.one.v1"}})->SaveToFile(source.File("one.xml"));
  source.Write("bad.xml", "not xml");
  TRef<TQDADLManager> store = NewStore();
  TStringList unused;
  // The result counts the files tried, including bad.xml, which fails to read and is logged; one
  // archetype is loaded.
  EXPECT_EQ(store->ReadQDFolder(source.Path(), unused), 2);
  EXPECT_TRUE(store->HaveArchetype("f.one.v1"));
  EXPECT_EQ(StoreFolderFiles(Cache()), std::vector<std::string>{"one.xml"});
  EXPECT_TRUE(StoreLogged(*Log, "TQDADLManager.ReadQDFolder"));

  ScopedFolder adl("archetype-adl");
  std::filesystem::copy_file(std::string(HALYARD_ARCHETYPE_DATA) + "/../adl/simple.adl",
                             adl.File("simple.adl"));
  // The text ends after the first keyword, so parsing fails. The file still counts towards the
  // result of 2 below, but adds nothing to ids.
  adl.Write("broken.adl", "archetype");
  TStringList ids;
  EXPECT_EQ(store->ReadOpenEHRFolder(adl.Path(), &ids), 2);
  EXPECT_EQ(ids.CommaText(), "openEHR-EHR-CLUSTER.simple.v1");
  EXPECT_TRUE(store->HaveArchetype("openEHR-EHR-CLUSTER.simple.v1"));
  EXPECT_TRUE(StoreLogged(*Log, "Error loading archetype"));
}

}  // namespace
}  // namespace halyard
