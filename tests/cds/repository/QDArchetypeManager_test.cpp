// The archetype manager against the fake messaging server ("DEFAULT" being "Main") and a store
// over a temporary cache folder: the lists with the remote repository off and on, fetching from
// the store and the server, the MFN^M06 upload field by field with the keys its replies carry,
// removing, reporting and refreshing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "archetype/ADLQDManager.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeDescription.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypeIndex.h"
#include "archetype/ArchetypeSmallItems.h"
#include "archetype/QDArchetypeManagerClasses.h"
#include "archetype/RegisterArchetype.h"
#include "cds/ds_repository_fixture.h"
#include "cds/repository/QDArchetypeManager.h"
#include "config/FrameworkConfigIntf.h"
#include "config/PatientMatchingConfig.h"
#include "core/Exception.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// An archetype document of one archetype.
TRef<IArchetypeCollection> QDMDocument(const std::string& id, int version,
                                       const std::string& revision,
                                       std::initializer_list<const char*> keywords = {}) {
  TRef<IArchetypeCollection> document = TArchetypeCollection::Create();
  TArchetype* archetype = document->Add(id);
  archetype->SetArchetypeID(id);
  archetype->Description().SetVersion(version);
  archetype->Description().SetRevision(revision);
  archetype->Description().EnglishDescription().SetPurpose("To record " + id);
  for (const char* keyword : keywords) archetype->Description().Keywords().Add(keyword);
  return document;
}

// The document's XML as one ER7 field: line ends dropped, the separators escaped.
std::string QDMField(const std::string& text) {
  std::string field;
  for (char c : text) {
    switch (c) {
      case '\r':
      case '\n':
        break;
      case '\\':
        field += "\\E\\";
        break;
      case '|':
        field += "\\F\\";
        break;
      case '^':
        field += "\\S\\";
        break;
      case '&':
        field += "\\T\\";
        break;
      case '~':
        field += "\\R\\";
        break;
      default:
        field += c;
    }
  }
  return field;
}

std::string QDMIndexReply(const std::string& fileItems) {
  return DSReply("RDT|TEMPLATE|" + QDMField("<TEMPLATEList>" + fileItems + "</TEMPLATEList>") +
                 "\r");
}

std::string QDMFileItem(const std::string& id, const std::string& version,
                        const std::string& revision) {
  return "<fileItem filename=\"" + id + ".xml\"><t id=\"" + id + "\" title=\"" + id +
         "\" version=\"" + version + "\" revision=\"" + revision + "\"/></fileItem>";
}

std::string QDMContentReply(const TRef<IArchetypeCollection>& document) {
  return DSReply("RDT|" + QDMField(document->SaveToString()) + "\r");
}

class QDArchetypeManagerTest : public TDSRepositoryTest {
 protected:
  void SetUp() override {
    TDSRepositoryTest::SetUp();
    RegisterArchetype();
    TQDADLManagerSetup setup;
    setup.CacheFolder = FCache.Path() + "/";
    setup.Status = [](const std::string&) {};
    Store = MakeRef<TQDADLManager>(setup);
  }
  void TearDown() override {
    Store = nullptr;
    TDSRepositoryTest::TearDown();
  }
  void UseRemote(bool on) { FrameworkConfig()->ArchetypeConfig()->SetUseRemoteRepository(on); }
  TRef<TQDArchetypeManager> MakeManager() { return MakeRef<TQDArchetypeManager>(Store); }
  std::size_t Sent() const { return Main->Requests().size(); }
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FCache.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScopedFolder FCache{"qdarchetypes"};
  TRef<TQDADLManager> Store;
};

TEST_F(QDArchetypeManagerTest, ListsWhatTheServerOffersOnlyWhenAskedOrRemote) {
  TRef<TQDArchetypeManager> manager = MakeManager();
  TStringList list;
  list.Add("kept");
  manager->ArchetypeList(list, false);
  EXPECT_EQ(list.Count(), 1) << "remote off, not forced: nothing is listed";
  EXPECT_EQ(Sent(), 0u);

  Main->QueueReply(
      QDMIndexReply(QDMFileItem("A.one.v1", "1", "0") + QDMFileItem("A.two.v1", "2", "3")));
  manager->ArchetypeList(list, true);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[1], "A.one.v1");
  EXPECT_EQ(list[2], "A.two.v1");
  const TER7Fields sent = LastSent(*Main);
  EXPECT_EQ(sent.Field(1, 10), "INDEX_BY_CONTENT_TYPE");
  EXPECT_EQ(sent.Field(1, 11), "TEMPLATE");

  UseRemote(true);
  Main->QueueReply(QDMIndexReply(QDMFileItem("A.three.v1", "1", "0")));
  TStringList remote;
  manager->ArchetypeList(remote, false);
  ASSERT_EQ(remote.Count(), 1) << "the available archetypes are replaced";
  EXPECT_EQ(remote[0], "A.three.v1");
  EXPECT_EQ(manager->GetAvailableArchetypes()->IndexByID("a.THREE.v1"), 0);
}

TEST_F(QDArchetypeManagerTest, FindsArchetypesInTheStoreThenOnTheServer) {
  Store->AddQDArchetype(QDMDocument("A.stored.v1", 1, "0"), true);
  TRef<TQDArchetypeManager> manager = MakeManager();
  TRef<IArchetypeCollection> found;
  ASSERT_TRUE(manager->ArchetypeByID("a.STORED.v1", found));
  ASSERT_TRUE(found);
  EXPECT_NE(found->ArchetypeByName("A.stored.v1"), nullptr);

  UseRemote(true);
  found = nullptr;
  ASSERT_TRUE(manager->ArchetypeByID("A.stored.v1", found))
      << "remote on: through the repository, which takes it from the store";
  EXPECT_NE(found->ArchetypeByName("A.stored.v1"), nullptr);
  EXPECT_EQ(Sent(), 0u);

  // Not stored and not offered: no request, no find.
  EXPECT_FALSE(manager->ArchetypeByID("A.missing.v1", found));
  ASSERT_TRUE(found) << "an empty document";
  EXPECT_EQ(found->count(), 0);
  EXPECT_EQ(Sent(), 0u);

  // Offered: fetched, read and cached.
  Main->QueueReply(QDMIndexReply(QDMFileItem("A.remote.v2", "2", "0")));
  manager->LoadArchetypes(false);
  Main->QueueReply(QDMContentReply(QDMDocument("A.remote.v2", 2, "0")));
  ASSERT_TRUE(manager->ArchetypeByID("A.remote.v2", found));
  EXPECT_NE(found->ArchetypeByName("A.remote.v2"), nullptr);
  const TER7Fields sent = LastSent(*Main);
  EXPECT_EQ(sent.Field(1, 10), "CONTENT_BY_INSTANCEID");
  EXPECT_EQ(sent.Field(1, 11), "TEMPLATE~A.REMOTE.V2");
  EXPECT_TRUE(Store->HaveArchetype("A.remote.v2"));
  EXPECT_NE(manager->GetAvailableArchetypes()->ItemByID("A.remote.v2")->GetContent(), "");

  // Offered but the server has no content.
  Main->QueueReply(QDMIndexReply(QDMFileItem("A.empty.v1", "1", "0")));
  manager->LoadArchetypes(false);
  Main->QueueReply(DSReply());
  EXPECT_FALSE(manager->ArchetypeByID("A.empty.v1", found));
  EXPECT_FALSE(Store->HaveArchetype("A.empty.v1"));
}

TEST_F(QDArchetypeManagerTest, FetchesFromTheServerWithoutTheList) {
  TRef<TQDArchetypeManager> manager = MakeManager();
  TRef<IArchetypeCollection> found;
  Main->QueueReply(QDMContentReply(QDMDocument("A.direct.v1", 1, "0")));
  ASSERT_TRUE(manager->ArchetypeByIDFromServer("A.direct.v1", found));
  EXPECT_NE(found->ArchetypeByName("A.direct.v1"), nullptr);
  EXPECT_TRUE(Store->HaveArchetype("A.direct.v1"));
  EXPECT_EQ(manager->GetAvailableArchetypes()->GetCount(), 0);

  Main->QueueReply(DSReply());
  EXPECT_FALSE(manager->ArchetypeByIDFromServer("A.none.v1", found));
  EXPECT_EQ(found->count(), 0);

  Main->QueueReply(DSReply("RDT|31\r"));
  EXPECT_EQ(manager->ArchetypePrimaryKey("template:a.direct.v1"), "31");
  EXPECT_EQ(LastSent(*Main).Field(1, 11), "TEMPLATE:A.DIRECT.V1");
  Main->QueueReply(DSReply());
  EXPECT_EQ(manager->ArchetypePrimaryKey("x"), "0") << "no key";
}

TEST_F(QDArchetypeManagerTest, UploadsADocumentAsAMasterFileNotification) {
  TRef<TQDArchetypeManager> manager = MakeManager();
  TRef<IArchetypeCollection> document = QDMDocument("A.bp.v1", 3, "2", {"bp", "adult"});
  Main->QueueReply(MFAReply("MSA|AA\rMFI|17\rMFA|MAD|1||S\rMFI|42\r"));
  EXPECT_EQ(manager->SaveArchetype(document), 42) << "the last MFI of the reply";

  const TER7Fields sent = LastSent(*Main);
  ASSERT_EQ(sent.Names(), (std::vector<std::string>{"MSH", "MFI", "MFE", "ZDS"}));
  EXPECT_EQ(sent.Field(0, 9), "MFN^M06");
  EXPECT_EQ(sent.Field(0, 7).size() >= 14u, true) << "a time stamp with seconds";
  EXPECT_EQ(sent.Field(1, 1), "TEM");
  EXPECT_EQ(sent.Field(1, 3), "UPD");
  EXPECT_FALSE(sent.Field(1, 4).empty());
  EXPECT_EQ(sent.Field(1, 6), "AL");
  EXPECT_EQ(sent.Field(2, 1), "MAD");
  EXPECT_EQ(sent.Field(2, 2), sent.Field(0, 10)) << "the MSH's control id";
  EXPECT_EQ(sent.Field(3, 1), "A.bp.v1");
  EXPECT_EQ(sent.Field(3, 2), "TEMPLATE");
  EXPECT_EQ(sent.Field(3, 3), "3");
  EXPECT_EQ(sent.Field(3, 4), "2");
  const std::string xml = document->SaveToString();
  EXPECT_EQ(sent.Field(3, 9), "^AP^^Base64^" + Base64Encode(xml.data(), std::int64_t(xml.size())));
  EXPECT_EQ(sent.Field(3, 10), "A.bp.v1");
  EXPECT_EQ(sent.Field(3, 11), "To record A.bp.v1");
  EXPECT_EQ(sent.Field(3, 13), "^bp~^adult");
  for (std::size_t field : {5u, 6u, 7u, 8u, 12u}) EXPECT_EQ(sent.Field(3, field), "") << field;
  ASSERT_EQ(manager->GetAvailableArchetypes()->GetCount(), 1) << "the document is now offered";
  EXPECT_EQ(manager->GetAvailableArchetypes()->GetItems(0)->GetVersion(), "3");

  Main->QueueReply(MFAReply());
  EXPECT_EQ(manager->SaveArchetype(QDMDocument("A.plain.v1", 1, "0")), -1) << "no MFI";
  EXPECT_EQ(LastSent(*Main).Field(3, 13), "") << "no keywords, no repetitions";

  Main->QueueReply(MFAReply("MSA|AA\rMFI|key\r"));
  ExpectRaisesPrefix<EConvertError>([&] { manager->SaveArchetype(QDMDocument("A.x.v1", 1, "0")); },
                                    "'key' is not a valid");
  EXPECT_EQ(manager->GetAvailableArchetypes()->GetCount(), 2) << "nothing added";
}

TEST_F(QDArchetypeManagerTest, UploadsAnOfferedItemByIdentifier) {
  TRef<TQDArchetypeManager> manager = MakeManager();
  ExpectRaisesPrefix<EListError>([&] { manager->SaveArchetype(std::string("A.none.v1")); },
                                 "List index out of bounds");
  EXPECT_EQ(Sent(), 0u);

  TRef<IQDArchetypeItem> item = MakeRef<TQDArchetypeItem>();
  item->SetArchetypeID("A.item.v1");
  item->SetContent_Type("OTHER");
  item->SetVersion("5");
  item->SetRevision("r");
  item->SetTitle("Title");
  item->SetPurpose("Purpose");
  item->SetContent("<x/>");
  manager->GetAvailableArchetypes()->Add(item);
  Main->QueueReply(MFAReply("MSA|AA\rMFI|7\r"));
  EXPECT_EQ(manager->SaveArchetype(std::string("a.item.V1")), 7);
  const TER7Fields sent = LastSent(*Main);
  EXPECT_EQ(sent.Field(3, 1), "A.item.v1");
  EXPECT_EQ(sent.Field(3, 2), "OTHER");
  EXPECT_EQ(sent.Field(3, 3), "5");
  EXPECT_EQ(sent.Field(3, 4), "r");
  EXPECT_EQ(sent.Field(3, 9), "^AP^^Base64^" + Base64Encode("<x/>", 4));
  EXPECT_EQ(sent.Field(3, 10), "Title");
  EXPECT_EQ(sent.Field(3, 11), "Purpose");
  EXPECT_EQ(manager->GetAvailableArchetypes()->GetCount(), 1) << "the list is not changed";
}

TEST_F(QDArchetypeManagerTest, LoadingAFileUploadsWhatWasRead) {
  TRef<TQDArchetypeManager> manager = MakeManager();
  TRef<IQDArchetypeItem> earlier = MakeRef<TQDArchetypeItem>();
  earlier->SetArchetypeID("A.file.v1");
  earlier->SetVersion("1");
  manager->GetAvailableArchetypes()->Add(earlier);
  const std::string path = FCache.Path() + "/../qdm_upload.xml";
  QDMDocument("A.file.v1", 9, "4")->SaveToFile(path);
  Main->QueueReply(MFAReply("MSA|AA\rMFI|3\r"));
  manager->LoadFromFile(path, false);
  std::filesystem::remove(path);
  EXPECT_EQ(LastSent(*Main).Field(3, 3), "9") << "the document read, not the earlier item";
  EXPECT_EQ(manager->GetAvailableArchetypes()->GetCount(), 2);
}

TEST_F(QDArchetypeManagerTest, RemovesOnlyWhatTheServerOffers) {
  TRef<TQDArchetypeManager> manager = MakeManager();
  manager->RemoveArchetype("A.none.v1");
  EXPECT_EQ(Sent(), 0u);
  Main->QueueReply(QDMIndexReply(QDMFileItem("A.gone.v1", "1", "0")));
  manager->LoadArchetypes(true);
  Main->QueueReply(MFAReply());
  manager->RemoveArchetype("a.gone.v1");
  EXPECT_EQ(manager->GetAvailableArchetypes()->GetCount(), 0);
  const TER7Fields sent = LastSent(*Main);
  EXPECT_EQ(sent.Field(0, 9), "MFN^M06");
  EXPECT_EQ(sent.Field(2, 1), "MDL");
}

TEST_F(QDArchetypeManagerTest, RefreshReplacesOutdatedAndDropsUnofferedArchetypes) {
  Store->AddQDArchetype(QDMDocument("A.old.v1", 1, "0"), true);
  Store->AddQDArchetype(QDMDocument("A.dropped.v1", 1, "0"), true);
  Store->AddQDArchetype(QDMDocument("A.same.v1", 2, "3"), true);
  TRef<TQDArchetypeManager> manager = MakeManager();
  Main->QueueReply(
      QDMIndexReply(QDMFileItem("A.old.v1", "1", "2") + QDMFileItem("A.same.v1", "2", "3")));
  manager->LoadArchetypes(true);
  Main->QueueReply(QDMContentReply(QDMDocument("A.old.v1", 1, "2")));
  const std::size_t before = Sent();
  manager->RefreshArchetypes();
  EXPECT_EQ(Sent(), before + 1) << "only the outdated archetype is fetched";
  EXPECT_FALSE(Store->HaveArchetype("A.dropped.v1"));
  ASSERT_TRUE(Store->HaveArchetype("A.old.v1"));
  ASSERT_TRUE(Store->HaveArchetype("A.same.v1"));
  TRef<IArchetypeCollection> refreshed;
  ASSERT_TRUE(Store->ArchetypebyID("A.old.v1", refreshed));
  EXPECT_EQ(refreshed->ArchetypeByName("A.old.v1")->Description().Revision(), "2");
  EXPECT_EQ(Store->Count(), 2);

  // A.old.v1, refreshed last, is the newest entry and is judged first.
  Main->QueueReply(QDMIndexReply(QDMFileItem("A.same.v1", "one", "0")));
  manager->LoadArchetypes(true);
  ExpectRaisesPrefix<EConvertError>([&] { manager->RefreshArchetypes(); }, "'one' is not a valid");
  EXPECT_TRUE(Store->HaveArchetype("A.old.v1")) << "no longer offered, but nothing changed";
  EXPECT_EQ(Store->Count(), 2);
}

TEST_F(QDArchetypeManagerTest, ReportsSummariesOfOfferedArchetypesWhenRemote) {
  Store->AddQDArchetype(QDMDocument("A.stored.v1", 4, "1", {"kw"}), true);
  TRef<TQDArchetypeManager> manager = MakeManager();
  UseRemote(true);
  Main->QueueReply(
      QDMIndexReply(QDMFileItem("A.stored.v1", "4", "1") + QDMFileItem("A.nowhere.v1", "1", "0")));
  Main->QueueReply(DSReply());  // no content for A.nowhere.v1
  TRef<IReportArchetypes> report = manager->ReportArchetypes("ignored");
  ASSERT_EQ(report->Count(), 1) << "an archetype found nowhere gives no summary";
  EXPECT_EQ(report->GetItem(0)->ArchetypeID(), "A.stored.v1");
  EXPECT_EQ(report->GetItem(0)->Version(), 4);
  EXPECT_EQ(report->GetItem(0)->Revision(), 1);
}

TEST_F(QDArchetypeManagerTest, InstallsIntoTheStoreAndReadsTheServerIndexWhenRemote) {
  TRef<TQDArchetypeManager> manager = MakeManager();
  manager->InstallArchetype(QDMDocument("A.installed.v1", 1, "0"));
  EXPECT_TRUE(Store->HaveArchetype("A.installed.v1"));
  ASSERT_EQ(CacheFiles().size(), 1u) << "cached in the store's folder";
  EXPECT_TRUE(CacheFiles()[0].ends_with(".xml"));

  UseRemote(true);
  Main->QueueReply(DSReply(
      "RDT|TEMPLATE|" +
      QDMField("<ArchetypeSearchList><fileItem filename=\"f.xml\"><archetype "
               "archetypeID=\"A.idx.v1\" version=\"1\" revision=\"0\"><keyword>BLOOD</keyword>"
               "</archetype></fileItem></ArchetypeSearchList>") +
      "\r"));
  TRef<IQDIndexList> index = manager->LoadQDIndex();
  ASSERT_EQ(index->Count(), 1);
  EXPECT_EQ(index->GetArchetypeInfo(0)->ArchetypeID(), "A.idx.v1");
  Main->QueueReply(DSReply());
  EXPECT_EQ(manager->LoadQDIndex()->Count(), 0) << "an empty index";
}

TEST_F(QDArchetypeManagerTest, TheProcessManagerIsMadeOnceAndServesTheArchetypeModel) {
  RunningTestFramework().SetBaseDirectory(FCache.Path() + "/");
  ReleaseArchetypeManager();
  ReleaseArchetypeStore();
  UseRemote(true);
  Main->QueueReply(QDMIndexReply(QDMFileItem("A.one.v1", "1", "0")));
  TRef<IQDArchetypeManager> first = ArchetypeManager();
  EXPECT_EQ(first->GetAvailableArchetypes()->GetCount(), 1) << "loaded when made";
  EXPECT_EQ(ArchetypeManager().get(), first.get());
  EXPECT_EQ(Sent(), 1u) << "a second call does not reload";
  EXPECT_EQ(first->GetStoredArchetypes().get(), GetArchetypeStore().get())
      << "one store per process";

  UseRemote(false);
  GetArchetypeStore()->AddQDArchetype(QDMDocument("A.used.v1", 1, "0"), true);
  InstallArchetypeManagerLookup();
  TRef<IArchetypeCollection> looked = ArchetypeManagerLookup()("a.USED.v1");
  ASSERT_TRUE(looked);
  EXPECT_NE(looked->ArchetypeByName("A.used.v1"), nullptr);
  EXPECT_FALSE(ArchetypeManagerLookup()("A.nowhere.v1"));
  SetArchetypeManagerLookup(nullptr);

  // A first load that fails raises, and the manager made stays.
  ReleaseArchetypeManager();
  UseRemote(true);
  Main->QueueFailure([] { throw EConvertError("server down"); });
  const std::size_t before = Sent();
  EXPECT_THROW(ArchetypeManager(), EConvertError);
  TRef<IQDArchetypeManager> kept = ArchetypeManager();
  EXPECT_EQ(Sent(), before + 1) << "not made or loaded again";
  EXPECT_EQ(kept->GetAvailableArchetypes()->GetCount(), 0);
  ReleaseArchetypeManager();
  ReleaseArchetypeStore();
}

}  // namespace
}  // namespace halyard
