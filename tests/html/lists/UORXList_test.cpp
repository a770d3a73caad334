// The results navigator: folders by name, the page kind by folder and message, the page cache
// and history, the folder clearing, and the stores' events passed on (new results on the main
// thread through the dispatcher).
#include "html/lists/UORXList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/lookups/SPRBase.h"
#include "html/HTMLExceptions.h"
#include "html/ResultsInboxFixture.h"
#include "html/pages/UMIMSHTMLPage.h"
#include "html/pages/UORMHTMLPage.h"
#include "html/pages/UORXHTMLPage.h"
#include "html/pages/UREFHTMLPage.h"
#include "logging/ebStatusManager.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Work posted for the main thread, run when the test says.
struct TNavigatorQueue {
  // Calls stand here in the order they were posted; nothing runs until a test calls RunAll.
  std::vector<std::function<void()>> Work;
  void RunAll() {
    // The list is swapped out before the loop, so work that posts more work adds to the emptied
    // member. That new work waits for the next RunAll, and the vector being walked can't be
    // reallocated under the loop.
    std::vector<std::function<void()>> work;
    work.swap(Work);
    for (auto& item : work) item();
  }
};

// Post only stores the call, so a test can look at the state between the posting and the running,
// or change it there.
class TNavigatorDispatcher : public IMainThreadDispatcher {
 public:
  explicit TNavigatorDispatcher(TNavigatorQueue& queue) : FQueue(queue) {}
  void Post(std::function<void()> work) override { FQueue.Work.push_back(std::move(work)); }

 private:
  // Borrowed from the fixture, so the queue must outlive every dispatcher made by the factory.
  TNavigatorQueue& FQueue;
};

// Each test gets an empty navigator whose main-thread work is held back in Queue.
class ResultsNavigatorTest : public ResultsInboxTest {
 protected:
  void SetUp() override {
    ResultsInboxTest::SetUp();
    // Set before the list is made, so a dispatcher asked for at any point in the list's life is
    // the queueing one.
    SetMainThreadDispatcherFactory(
        [this] { return std::make_unique<TNavigatorDispatcher>(Queue); });
    List = MakeRef<TORXList>();
  }
  void TearDown() override {
    // The navigator goes first, while the queue and the factory it may use still exist. Work left
    // in the queue is then dropped without being run, since the folders it might speak of are
    // gone.
    List = nullptr;
    Queue.Work.clear();
    // The factory's lambda holds this fixture's address and must not stay installed after the
    // test.
    SetMainThreadDispatcherFactory(nullptr);
    FreeORXReportAdapter();
    ResultsInboxTest::TearDown();
  }
  // Adds the folders named, each with a new store.
  void Folders(const std::vector<std::string>& names) {
    // The order of the names fixes the folder indexes that the tests use: with {"Unreviewed",
    // "Query Results"}, the second is index 1.
    for (const std::string& name : names) List->Add(name, std::make_unique<TORXManager>());
  }
  // A result of its own in the folder's store; its key.
  std::int32_t Put(const std::string& folder, const std::string& filler) {
    // The folder must have been added before, because ORXByName gives null for an unknown name and
    // its answer is used directly. The row is filed as already reviewed.
    return List->ORXByName(folder)->AcceptMessage(InboxResult("CITIZEN", "JANE", "19800101",
                                                              filler),
                                                  "ORU", false, false);
  }
  // A borrowed pointer, meant for checking the kind and the identity of a page, not for keeping
  // it.
  IHTMLPage* Current() { return List->PageHistory().CurrentPage().get(); }

  // Declared before List, so it is destroyed after it.
  TNavigatorQueue Queue;
  TRef<TORXList> List;
};

TEST_F(ResultsNavigatorTest, FoldersAreFoundByNameInAnyCase) {
  // Having no folders is not an error: the current folder is simply null.
  EXPECT_EQ(List->CurrentORX(), nullptr);
  Folders({"Unreviewed", "Further Review", "Requested Charts", "Query Results",
           "Reports created"});
  EXPECT_EQ(List->ORXByName("FURTHER REVIEW"), List->GetItems(1));
  EXPECT_EQ(List->ORXByName("further review"), List->GetItems(1));
  // The whole name has to match; the beginning of one finds nothing.
  EXPECT_EQ(List->ORXByName("Further"), nullptr);
  // These five look for a fixed folder name each, and the indexes 0 to 4 follow from the order of
  // the names added above.
  EXPECT_EQ(List->UnreviewedORX(), List->GetItems(0));
  EXPECT_EQ(List->ParkedORX(), List->GetItems(1));
  EXPECT_EQ(List->ChartORX(), List->GetItems(2));
  EXPECT_EQ(List->QueryORX(), List->GetItems(3));
  EXPECT_EQ(List->CreatedORX(), List->GetItems(4));
  // Adding folders selects none of them, so a folder must be chosen before there is a current one.
  EXPECT_EQ(List->CurrentORX(), nullptr);
  List->SetCurrentFolder("query RESULTS");
  EXPECT_EQ(List->ItemIndex(), 3);
  EXPECT_EQ(List->CurrentORX(), List->QueryORX());
  ExpectRaises<EORXException>([&] { List->SetCurrentFolder("Elsewhere"); },
                              "No folder named \"Elsewhere\"");
  // The refused name left the selection at "Query Results", index 3, and did not reset it.
  EXPECT_EQ(List->ItemIndex(), 3);

  // The accessor for a fixed folder asserts when that folder is missing, while ORXByName answers
  // null for a name it doesn't find.
  TRef<TORXList> bare = MakeRef<TORXList>();
  EXPECT_THROW(bare->UnreviewedORX(), EAssertionFailed);
  EXPECT_THROW(bare->SetPageHistorySize(0), EAssertionFailed);
  // Page events reach the folders through the navigator.
  TRef<THTMLPageEvent> event = MakeRef<THTMLPageEvent>(nullptr, List.get(), "action=PARK");
  EXPECT_EQ(event->ORXByName("Query Results"), List->QueryORX());
}

TEST_F(ResultsNavigatorTest, EachFolderShowsItsResultsOnItsOwnPage) {
  // The kind is checked with dynamic_cast, so a page derived from the expected class passes too. A
  // folder name without a page kind of its own, such as "Anything else", gets the same kind as
  // "Reports created".
  struct Case {
    const char* folder;
    std::function<bool(IHTMLPage*)> isKind;
  } cases[] = {
      {"Unreviewed", [](IHTMLPage* p) { return dynamic_cast<TReviewingHTMLPage*>(p); }},
      {"Further Review", [](IHTMLPage* p) { return dynamic_cast<TParkedHTMLPage*>(p); }},
      {"Requested Charts", [](IHTMLPage* p) { return dynamic_cast<TChartHTMLPage*>(p); }},
      {"Query Results", [](IHTMLPage* p) { return dynamic_cast<TQueryHTMLPage*>(p); }},
      {"For Editing", [](IHTMLPage* p) { return dynamic_cast<TEditingHTMLPage*>(p); }},
      {"Reports created", [](IHTMLPage* p) { return dynamic_cast<TAdminHTMLPage*>(p); }},
      {"Anything else", [](IHTMLPage* p) { return dynamic_cast<TAdminHTMLPage*>(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // A new navigator for each case, so that no page cached or remembered for the previous folder
    // can be taken for this one's.
    List = MakeRef<TORXList>();
    Folders({c.folder});
    List->SetCurrentFolder(c.folder);
    const std::int32_t key = Put(c.folder, "F1^HOMEAF");
    List->GenerateHTMLPage(key, false);
    EXPECT_TRUE(c.isKind(Current()));
    EXPECT_EQ(Current()->GetORXKey(), key);
  }
}

// All three items lie in "Query Results", where a plain result would get the query page. The kind
// of message decides before the folder does.
TEST_F(ResultsNavigatorTest, OrdersReferralsAndDrugsGetTheirPages) {
  Folders({"Query Results", "Decision Support"});
  List->SetCurrentFolder("Query Results");
  TORXManager* store = List->QueryORX();
  const std::int32_t order = store->AcceptMessage(
      InboxORM(InboxPID("CITIZEN", "JANE", "19800101"),
               InboxORC("P1", "G1") + InboxOBR("F1", "GLU^Glucose^L", "20260101")),
      "ORM", false, false);
  const std::int32_t referral = store->AcceptMessage(
      InboxREF(InboxPID("CITIZEN", "JANE", "19800101"), "SPEC^Specialist^L", "RID1"), "REF",
      false, false);
  // A drug display goes in by its own call, but it gets a key from the same store and is shown by
  // that key like a message.
  const std::int32_t drug =
      store->ProcessMIMS(MakeRef<TFakeMimsDisplay>("M1", "P1", "Paracetamol"), false);
  struct Case {
    const char* name;
    std::int32_t key;
    std::function<bool(IHTMLPage*)> isKind;
  } cases[] = {
      {"order", order, [](IHTMLPage* p) { return dynamic_cast<TORMHTMLPage*>(p); }},
      {"referral", referral, [](IHTMLPage* p) { return dynamic_cast<TREFHTMLPage*>(p); }},
      {"drug", drug, [](IHTMLPage* p) { return dynamic_cast<TMIMSHTMLPage*>(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List->GenerateHTMLPage(c.key, false);
    EXPECT_TRUE(c.isKind(Current()));
    EXPECT_EQ(Current()->GetORXKey(), c.key);
  }
  // The decision-support folder shows no result page: nothing is cached or remembered.
  List->SetCurrentFolder("Decision Support");
  const std::int32_t result = Put("Decision Support", "F9^HOMEAF");
  // Taken before the refused call, so the check doesn't depend on how many pages the three cases
  // above left in the cache.
  const std::int32_t cached = List->PageCacheCount();
  EXPECT_THROW(List->GenerateHTMLPage(result, false), EAssertionFailed);
  EXPECT_EQ(List->PageCacheCount(), cached);
  // The order, the referral and the drug; the refused result added no fourth page.
  EXPECT_EQ(List->PageHistory().PageCount(), 3);
}

TEST_F(ResultsNavigatorTest, AnUnknownKeyGetsTheFixedPageCachedLikeAnyOther) {
  Folders({"Further Review"});
  List->SetCurrentFolder("further review");
  // The unknown key raises nothing and there is no request to send; the fixed page has already
  // become the current one.
  EXPECT_EQ(List->GenerateHTMLPage(777, false), nullptr);
  // The folder was added as "Further Review" and selected in small letters, yet the text shows it
  // in capitals.
  EXPECT_EQ(Current()->GetHTML(800, 600),
            "<html><body>Requested ORX Key (777) is not in ORXManager: FURTHER REVIEW! "
            "</body></html>");
  IHTMLPage* fixed = Current();
  EXPECT_EQ(List->PageCacheCount(), 1);
  EXPECT_EQ(List->PageHistory().PageCount(), 1);
  List->GenerateHTMLPage(777, false);
  // The same object comes back, so the second request was served from what the first one stored.
  EXPECT_EQ(Current(), fixed);
}

TEST_F(ResultsNavigatorTest, TheHistoryAndTheCacheGiveBackTheSamePages) {
  Folders({"Reports created"});
  List->SetCurrentFolder("Reports created");
  // Three different filler numbers, so that three separate rows and keys arise.
  const std::int32_t first = Put("Reports created", "F1^HOMEAF");
  const std::int32_t second = Put("Reports created", "F2^HOMEAF");
  const std::int32_t third = Put("Reports created", "F3^HOMEAF");
  List->GenerateHTMLPage(first, false);
  IHTMLPage* firstPage = Current();
  List->GenerateHTMLPage(second, false);
  IHTMLPage* secondPage = Current();
  // The same key again, with two pages in the history, adds nothing.
  List->GenerateHTMLPage(second, false);
  // Still two: the repeated request for the second key was not added as a third entry.
  EXPECT_EQ(List->PageHistory().PageCount(), 2);
  EXPECT_EQ(Current(), secondPage);
  // A redraw empties the cache, but the history still holds the first page.
  List->GenerateHTMLPage(first, true);
  // The cache held the first and the second page. The redraw dropped both and put back the
  // requested one, which leaves 1.
  EXPECT_EQ(List->PageCacheCount(), 1);
  EXPECT_EQ(Current(), firstPage);
  // Only a key found in neither makes a new page.
  List->GenerateHTMLPage(third, true);
  EXPECT_NE(Current(), firstPage);
  EXPECT_NE(Current(), secondPage);
  // The third key was never shown before, so neither the emptied cache nor the history could
  // supply a page for it.
  EXPECT_EQ(Current()->GetORXKey(), third);
}

TEST_F(ResultsNavigatorTest, ClearKeepsTheParkedAndChartFolders) {
  Folders({"Unreviewed", "Further Review", "Requested Charts", "Query Results"});
  // The folder name becomes the second part of the filler, as in "F^Unreviewed", and each store
  // ends up with one result.
  for (const char* folder : {"Unreviewed", "Further Review", "Requested Charts", "Query Results"})
    Put(folder, std::string("F^") + folder);
  List->SetCurrentFolder("Unreviewed");
  // One page is shown first, so that the cache and the history have something to lose when the
  // navigator is cleared.
  List->GenerateHTMLPage(List->UnreviewedORX()->GetResults(0).front().Key, false);
  List->Clear();
  EXPECT_EQ(List->PageCacheCount(), 0);
  EXPECT_TRUE(List->PageHistory().IsEmpty());
  EXPECT_EQ(List->UnreviewedORX()->ResultCount(), 0);
  EXPECT_EQ(List->QueryORX()->ResultCount(), 0);
  // Clear empties the pages and the other two stores but spares these two; ClearAll below is the
  // call that empties them as well.
  EXPECT_EQ(List->ParkedORX()->ResultCount(), 1);
  EXPECT_EQ(List->ChartORX()->ResultCount(), 1);
  List->ClearAll();
  EXPECT_EQ(List->ParkedORX()->ResultCount(), 0);
  EXPECT_EQ(List->ChartORX()->ResultCount(), 0);
}

TEST_F(ResultsNavigatorTest, ClearingAFolderDropsOnlyItsCachedPages) {
  Folders({"Unreviewed", "Query Results"});
  const std::int32_t unreviewed = Put("Unreviewed", "F1^HOMEAF");
  const std::int32_t query = Put("Query Results", "F2^HOMEAF");
  List->SetCurrentFolder("Unreviewed");
  List->GenerateHTMLPage(unreviewed, false);
  List->SetCurrentFolder("Query Results");
  List->GenerateHTMLPage(query, false);
  // The counts below go from 2 to 1 to 0, so they mean something only if both pages were cached.
  ASSERT_EQ(List->PageCacheCount(), 2);
  // Drops the folder's pages and leaves its results alone: the store still has its one row
  // afterwards.
  List->ClearUnreviewedPageCache();
  EXPECT_EQ(List->PageCacheCount(), 1);
  EXPECT_EQ(List->UnreviewedORX()->ResultCount(), 1);
  // Index 1 is "Query Results". Unlike the call above, this one takes the results along with the
  // cached pages.
  List->ClearORX(1);
  EXPECT_EQ(List->PageCacheCount(), 0);
  EXPECT_EQ(List->QueryORX()->ResultCount(), 0);
}

TEST_F(ResultsNavigatorTest, DeletingAFolderKeepsTheOthersInStep) {
  Folders({"Unreviewed", "Further Review", "Query Results"});
  // Kept as a pointer, to follow the same store while its index changes.
  TORXManager* query = List->QueryORX();
  List->SetCurrentFolder("Query Results");
  // The deleted folder stands before the selected one. Names, stores and the selection must all
  // move from index 2 to 1 together; a selection left at 2 would lie past the end of the two
  // remaining folders.
  List->Delete(1);
  EXPECT_EQ(List->Count(), 2);
  EXPECT_EQ(List->GetFolderName(1), "Query Results");
  EXPECT_EQ(List->GetItems(1), query);
  EXPECT_EQ(List->Indexof(query), 1);
  EXPECT_EQ(List->CurrentORX(), query);
  EXPECT_EQ(List->ORXByName("Further Review"), nullptr);
  List->Delete(1);
  // Deleting the selected folder itself leaves none selected; its neighbour doesn't take its
  // place.
  EXPECT_EQ(List->CurrentORX(), nullptr);
  EXPECT_THROW(List->GetItems(1), EListError);

  // A store put in a folder's place comes back to the caller.
  std::unique_ptr<TORXManager> old = List->SetItems(0, std::make_unique<TORXManager>());
  // The caller now owns the old store. As it is still alive here, its address can't have been
  // reused for the new one, and comparing the two is meaningful.
  EXPECT_NE(old, nullptr);
  EXPECT_NE(List->GetItems(0), old.get());
}

TEST_F(ResultsNavigatorTest, QueryAndReviewPagesAskForTheResultsComments) {
  struct Case {
    const char* name;
    const char* folder;
    const char* filler;
    const char* setting;  // the "CDS" key turned off, or none
    bool request;
  } cases[] = {
      {"a query result", "Query Results", "F1^HOMEAF", nullptr, true},
      {"an unreviewed result", "Unreviewed", "F1^HOMEAF", nullptr, true},
      {"query comments turned off", "Query Results", "F1^HOMEAF", "QUERY", false},
      {"review comments turned off", "Unreviewed", "F1^HOMEAF", "UNREVIEWED", false},
      {"a record from My Health Record", "Query Results", "F1^My Health Record", nullptr, false},
      {"a parked result", "Further Review", "F1^HOMEAF", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings belongs to the fixture and lasts through the loop, so both switches are turned on
    // again before a case turns one off.
    Settings->WriteBool("CDS", "QUERY", true);
    Settings->WriteBool("CDS", "UNREVIEWED", true);
    if (c.setting) Settings->WriteBool("CDS", c.setting, false);
    List = MakeRef<TORXList>();
    Folders({c.folder});
    List->SetCurrentFolder(c.folder);
    // The part of the filler after the caret decides here: the same query folder gives a request
    // for "HOMEAF" and none for "My Health Record".
    const TRef<IHL7Executer> request = List->GenerateHTMLPage(Put(c.folder, c.filler), false);
    EXPECT_EQ(static_cast<bool>(request), c.request);
    // Without a request there is nothing to examine, and the checks below would go through a null
    // reference.
    if (!request) continue;
    EXPECT_NE(dynamic_cast<TResultCommentRetrieve*>(request.get()), nullptr);
    EXPECT_EQ(request->GetToken(), kResultCommentToken);
  }
}

TEST_F(ResultsNavigatorTest, NewResultsReachTheHostOnTheMainThread) {
  Folders({"Unreviewed", "Query Results"});
  std::vector<TORXManager*> reported;
  List->OnNewResults = [&](TORXManager* sender) { reported.push_back(sender); };
  List->UnreviewedORX()->AcceptMessage(InboxResult("A", "B", "19800101", "F1"), "ORU", true,
                                       true);
  List->QueryORX()->AcceptMessage(InboxResult("A", "B", "19800101", "F2"), "ORU", false, true);
  // Both messages are stored by now, but the host's handler has not been called: the notices are
  // only waiting in the queue.
  EXPECT_TRUE(reported.empty());
  TORXManager* query = List->QueryORX();
  Queue.RunAll();
  // One notice for each store, in the order of the messages, whether the result was unreviewed or
  // not.
  EXPECT_EQ(reported, (std::vector<TORXManager*>{List->UnreviewedORX(), query}));
  // A folder deleted before the posted call runs is not reported.
  reported.clear();
  // The notice is queued while the folder exists and run after it is gone, so the navigator has to
  // check the folder when the call runs, not when it is posted.
  query->AcceptMessage(InboxResult("A", "B", "19800101", "F3"), "ORU", false, true);
  List->Delete(1);
  Queue.RunAll();
  EXPECT_TRUE(reported.empty());
}

TEST_F(ResultsNavigatorTest, TheOtherEventsArePassedOnAsTheyHappen) {
  Folders({"Query Results"});
  TORXManager* store = List->QueryORX();
  const TRef<IHL7EI> wanted = MakeRef<TDefaultEI>("F1", "HOMEAF", "", "");
  // No handler is set yet, so the request cannot be met and raises; it is not dropped silently.
  ExpectRaises<EORXException>([&] { List->DoNeedsResult(store, wanted); },
                              "No means of Obtaining Result");
  std::vector<std::string> calls;
  List->OnNeedResult = [&](TORXManager* sender, const TRef<IHL7EI>& id) {
    // The handler must be given the store that asked; any other sender would show up as "other F1"
    // in the list.
    calls.push_back((sender == store ? "need " : "other ") + id->GetEntityIdentifier());
  };
  List->OnResultReviewed = [&](TORXManager*, const TRef<IHL7EI>& id, std::int32_t key) {
    calls.push_back("reviewed " + id->GetEntityIdentifier() + " " + std::to_string(key));
  };
  // The store's own events are fired here, which shows that adding the folder connected them to
  // the navigator. The queue is never run, so these two arrive at once, unlike the notices of new
  // results.
  store->OnNeedResult(store, wanted);
  store->OnResultReviewed(store, wanted, 12);
  EXPECT_EQ(calls, (std::vector<std::string>{"need F1", "reviewed F1 12"}));
}

TEST_F(ResultsNavigatorTest, AKeyIsLocatedByFolderPatientAndResult) {
  Folders({"Further Review", "Unreviewed"});
  // A row in folder 0, so that the expected folder index 1 is not simply the first one.
  Put("Further Review", "F1^HOMEAF");
  TORXManager* unreviewed = List->UnreviewedORX();
  unreviewed->AcceptMessage(InboxResult("ALPHA", "ANN", "19700101", "F2"), "ORU", false, false);
  // An unreviewed result empties its folder first, so ALPHA goes out here. F4 then joins F3 under
  // BETA, which gives the two lines expected below.
  unreviewed->AcceptMessage(InboxResult("BETA", "BOB", "19710101", "F3"), "ORU", true, false);
  unreviewed->AcceptMessage(InboxResult("BETA", "BOB", "19710101", "F4"), "ORU", false, false);
  const std::int32_t patient = unreviewed->FindPatientIndex("BETA", "BOB", "19710101");
  ASSERT_GE(patient, 0);
  const TResultLines lines = unreviewed->GetResults(patient);
  ASSERT_EQ(lines.size(), 2u);
  for (std::size_t line = 0; line < lines.size(); ++line) {
    SCOPED_TRACE(lines[line].Text);
    std::int32_t folder, found, result;
    // F3 is unreviewed and listed with a negative key, F4 with a positive one; both forms must be
    // found. The three outputs start without a value, so a successful search has to set each of
    // them.
    ASSERT_TRUE(List->FindLocationFromAKey(lines[line].Key, folder, found, result));
    EXPECT_EQ(folder, 1);
    EXPECT_EQ(found, patient);
    EXPECT_EQ(result, static_cast<std::int32_t>(line));
  }
  // Started at 0, so that the -1 values prove a failed search writes all three outputs.
  std::int32_t folder = 0, found = 0, result = 0;
  EXPECT_FALSE(List->FindLocationFromAKey(99999, folder, found, result));
  EXPECT_EQ(folder, -1);
  EXPECT_EQ(found, -1);
  EXPECT_EQ(result, -1);
}

}  // namespace
}  // namespace halyard
