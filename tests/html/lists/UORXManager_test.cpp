// The results store: message kinds, unreviewed folders, texts that fail, header-only rows and
// their fetch, national-record rows, automatic review, stores without patients, the server-cache
// purge and the saved location.
#include "html/lists/UORXManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "hl7/HL7Exceptions.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/handlers/ORMHandler.h"
#include "html/HTMLExceptions.h"
#include "hl7/model/HL7ComboBase.h"
#include "html/ResultsInboxFixture.h"
#include "support/PatientPairs.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using ResultsStoreTest = ResultsInboxTest;

// A complete PID segment, ready to be followed by the order segments.
const std::string kPatientA = InboxPID("ALPHA", "ANN", "19700101");

TEST_F(ResultsStoreTest, MessageTypeChoosesTheHandler) {
  // The expected line is compared by its end only, because an order's line begins with a date that
  // changes from day to day.
  struct Case {
    const char* type;
    std::string text;
    THL7DisplayType kind;
    const char* listed;
  } cases[] = {
      {"ORU", InboxResult("A", "B", "1", "F1"), THL7DisplayType::dtORX, "01.01.2026 : Glucose"},
      {"ORM", InboxORM(kPatientA, InboxORC("P1", "") + "OBR|1|||FBC^Blood count^L\r"),
       THL7DisplayType::dtORM, "Blood count (Order)"},
      {"REF", InboxREF(kPatientA, "SPEC^Specialist^L", "R1"), THL7DisplayType::dtREF,
       "02.01.2026 : Specialist (Referral)"},
      // Types are compared exactly: anything but "ORM" and "REF" is a result.
      {"orm", InboxResult("A", "B", "1", "F1"), THL7DisplayType::dtORX, "01.01.2026 : Glucose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // A store for each case, so that patient 0, row 0 is the message just filed.
    TORXManager store;
    const std::int32_t key = store.AcceptMessage(c.text, c.type, false, false);
    // Stops the case on -1, the answer for a message that was not filed, before the rows are read.
    ASSERT_GE(key, kFirstResultKey);
    const std::string listed = store.GetResults(0).at(0).Text;
    // An order without a transaction date is dated now.
    EXPECT_TRUE(listed.ends_with(c.listed)) << listed;
    TRef<IDisplayData> content = store.ORXfromKey(key);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->DisplayType(), c.kind);
  }
}

TEST_F(ResultsStoreTest, UnreviewedResultEmptiesTheFolderFirst) {
  Store.AcceptMessage(InboxResult("OLD", "ONE", "1", "F1"), "ORU", false, false);
  int notices = 0;
  Store.OnNewResults = [&](TORXManager* sender) {
    EXPECT_EQ(sender, &Store);
    ++notices;
  };
  // The third argument files the result as unreviewed, and this is what empties the folder; the
  // first message, filed with false, would have stayed beside another such message.
  const std::int32_t key =
      Store.AcceptMessage(InboxResult("NEW", "TWO", "1", "F2"), "ORU", true, false);
  EXPECT_EQ(Store.PatientNames(), std::vector<std::string>{"NEW, TWO"});
  // The call returns the positive key, while the list shows an unreviewed row with the sign
  // turned. The content can be opened by the positive key all the same.
  EXPECT_EQ(Store.GetResults(0).at(0).Key, -key);
  // The old message's container went with its row, otherwise there would be two.
  EXPECT_EQ(Store.MessageContainerCount(), 1);
  EXPECT_EQ(Store.ORXfromKey(key)->DisplayType(), THL7DisplayType::dtORX);
  // Emptying and filing together give one notice, not one each.
  EXPECT_EQ(notices, 1);
}

TEST_F(ResultsStoreTest, TextTheHandlerRefusesLeavesTheStoreAsItWas) {
  struct Case {
    const char* name;
    std::string text;
    const char* type;
    bool unreviewed;
  } cases[] = {
      {"not a message", "garbage", "ORU", false},
      {"not a message, unreviewed folder", "garbage", "ORU", true},
      {"no order message", InboxResult("X", "Y", "1", "F9"), "ORM", false},
  };
  Store.AcceptMessage(InboxResult("KEEP", "ME", "1", "F1"), "ORU", true, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second case asks for an unreviewed folder, which would be emptied for an accepted text.
    // KEEP survives only if the text is read before anything is thrown out. The third case is a
    // well-formed result given to the order handler.
    EXPECT_THROW(Store.AcceptMessage(c.text, c.type, c.unreviewed, false), Exception);
    EXPECT_EQ(Store.PatientNames(), std::vector<std::string>{"KEEP, ME"});
    EXPECT_EQ(Store.ResultCount(), 1);
    EXPECT_EQ(Store.MessageContainerCount(), 1);
  }
}

TEST_F(ResultsStoreTest, FailureHalfWayTakesOutWhatTheTextAdded) {
  // The row that the failing text below will touch: its order P1 comes again there, under another
  // patient.
  const std::int32_t kept = Store.AcceptMessage(
      InboxORM(kPatientA, InboxORC("P1", "") + "OBR|1|||FBC^FBC^L\r"), "ORM", false, false);
  // Message 0 files its orders; message 1, a result, has no order template to be read by.
  const std::string second =
      InboxORM(InboxPID("BETA", "BEN", "1"), InboxORC("P2", "") + "OBR|1|||UEC^UEC^L\r" +
                                                 InboxORC("P1", "") + "OBR|2|||TSH^TSH^L\r") +
      InboxResult("GAMMA", "GUS", "1", "F7");
  // By the time message 1 raises, message 0 has added order P2 for BETA and moved the row of P1.
  // Both must be undone, so one patient, one row and one container are left.
  ExpectRaises<EHL7MapException>([&] { Store.ProcessORM(CreateORMAccess(second)); },
                                 "No Message map defined for \"ORU_R01\"");
  EXPECT_EQ(Store.PatientNames(), std::vector<std::string>{"ALPHA, ANN"});
  EXPECT_EQ(Store.ResultCount(), 1);
  EXPECT_EQ(Store.MessageContainerCount(), 1);
  // The row the failed text had moved is back where it was.
  EXPECT_EQ(Store.PatientLocation(kept).ContainerIdx, 0);
  // Being back at the old place is not enough; the row must also still open its own order.
  EXPECT_EQ(Store.ORXfromKey(kept)->DisplayType(), THL7DisplayType::dtORM);
}

// The last argument is the number of OBX segments: F1 gets none and is a bare header, F2 gets one.
// One message therefore gives a row without content and a row with it.
const std::string kHeaderOnly =
    InboxORU(kPatientA + InboxOBR("F1^LAB^1.2.3^ISO", "GLU^Glucose^L", "20260101", 0) +
             InboxOBR("F2^LAB^1.2.3^ISO", "FBC^Blood count^L", "20260101", 1));

TEST_F(ResultsStoreTest, HeaderOnlyRowsWithoutAFetcherRaise) {
  Store.AcceptHeaderMessage(kHeaderOnly, false, false);
  const std::int32_t first = KeyOf("F1", "LAB", "1.2.3", "ISO");
  // A row without content points to no container and no message, both -1, while F2 from the same
  // text points to container 0.
  EXPECT_EQ(Store.PatientLocation(first).ContainerIdx, -1);
  EXPECT_EQ(Store.PatientLocation(first).MessageIdx, -1);
  EXPECT_EQ(Store.PatientLocation(KeyOf("F2", "LAB", "1.2.3", "ISO")).ContainerIdx, 0);
  // One bare row is enough for a yes, although the patient's other row has its content.
  EXPECT_TRUE(Store.HasAnyResultsWithHeadersOnly(Store.GetPIDFromPatientIndex(0)));
  ExpectRaises<EORXException>([&] { Store.ORXfromKey(first); }, "No means of Obtaining Result");
}

TEST_F(ResultsStoreTest, FetcherFillsTheHeaderOnlyRow) {
  Store.AcceptHeaderMessage(kHeaderOnly, false, false);
  const std::int32_t first = KeyOf("F1", "LAB", "1.2.3", "ISO");
  std::vector<std::string> asked;
  Store.OnNeedResult = [&](TORXManager* sender, const TRef<IHL7EI>& identifier) {
    asked.push_back(identifier->GetEntityIdentifier() + "^" + identifier->GetNameSpaceID());
    // The answer repeats F1's full filler, so it fills the waiting row and adds none: the count
    // stays at 2, for F1 and F2.
    sender->AcceptMessage(
        InboxORU(kPatientA + InboxOBR("F1^LAB^1.2.3^ISO", "GLU^Glucose^L", "20260101", 2)), "ORU",
        false, false);
  };
  TRef<IDisplayData> content = Store.ORXfromKey(first);
  ASSERT_TRUE(content);
  EXPECT_EQ(asked, std::vector<std::string>{"F1^LAB"});
  TRef<IMESSAGE_ORX> view = Supports<IMESSAGE_ORX>(content);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->GetOBXCount(), 2);
  EXPECT_EQ(Store.ResultCount(), 2);
  // Opened again, the row has its content.
  asked.clear();
  Store.ORXfromKey(first);
  // The content is kept after the first fetch, so the handler isn't called a second time.
  EXPECT_TRUE(asked.empty());
}

TEST_F(ResultsStoreTest, FetcherMayFeedTheStoreFromAnotherThread) {
  Store.AcceptHeaderMessage(kHeaderOnly, false, false);
  const std::int32_t first = KeyOf("F1", "LAB", "1.2.3", "ISO");
  // Outlives the fetch, so that a store holding its lock meanwhile fails the test, not hangs it.
  std::future<void> feeder;
  bool fedInTime = false;
  Store.OnNeedResult = [&](TORXManager* sender, const TRef<IHL7EI>&) {
    // The handler waits for a second thread that files into the same store. This works only if the
    // store has let go of its lock before calling the handler.
    feeder = std::async(std::launch::async, [sender] {
      sender->AcceptMessage(
          InboxORU(kPatientA + InboxOBR("F1^LAB^1.2.3^ISO", "GLU^Glucose^L", "20260101", 2)), "ORU",
          false, false);
    });
    // If the lock were held, the wait would end after two seconds with the flag still false. The
    // handler would then return, the lock would come free and the feeder could finish.
    fedInTime = feeder.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  };
  EXPECT_NO_THROW(Store.ORXfromKey(first));
  EXPECT_TRUE(fedInTime);
  feeder.wait();
}

TEST_F(ResultsStoreTest, FetcherThatBringsNothingNamesTheResult) {
  Store.AcceptHeaderMessage(kHeaderOnly, false, false);
  const std::int32_t first = KeyOf("F1", "LAB", "1.2.3", "ISO");
  // The handler returns normally but files nothing. That must raise, since the caller would
  // otherwise get a row without content.
  Store.OnNeedResult = [](TORXManager*, const TRef<IHL7EI>&) {};
  ExpectRaises<EQDException>(
      [&] { Store.ORXfromKey(first); },
      "Unable to retrieve result content from server. ID: \"1.2.3\" Namespace: \"LAB\"");
  const std::int32_t patient = 0;
  std::int32_t position = 0;
  // The row's position within the patient is not known beforehand, so it is searched by key. The
  // loop has no upper bound and relies on the key being there.
  for (; Store.Patients().GetResultLocation(patient, position).Key != first; ++position) {
  }
  // Asked by position, the text also names the entity identifier, "F1", which the text for a
  // request by key leaves out.
  ExpectRaises<EQDException>([&] { Store.ORX(patient, position, false); },
                             "Unable to retrieve result content from server. ID: \"1.2.3\" "
                             "EI: \"F1\" Namespace: \"LAB\"");
}

TEST_F(ResultsStoreTest, NationalRecordRowOnDemandGivesNoneAndLeavesTheLockFree) {
  // The second part of the filler marks the row as a national-record one, and the 0 leaves it
  // without content.
  const std::string mhr =
      InboxORU(kPatientA + InboxOBR("D1^My Health Record^1.2.36^ISO", "DOC^Discharge^L", "1", 0));
  // An ordinary result comes first, so that there is a patient to ask about before the national
  // record has answered.
  Store.AcceptMessage(InboxResult("ALPHA", "ANN", "19700101", "F7"), "ORU", false, false);
  TRef<IPID> pid = Store.GetPIDFromPatientIndex(0);
  EXPECT_FALSE(Store.HasGotMHRResponded(pid));
  Store.AcceptHeaderMessage(mhr, true, true);
  EXPECT_TRUE(Store.HasGotMHRResponded(pid));
  EXPECT_TRUE(Store.HasNewMHRResultsWithHeadersOnly(pid));
  bool asked = false;
  // A handler is set, so an empty answer below can't be put down to a missing one.
  Store.OnNeedResult = [&](TORXManager*, const TRef<IHL7EI>&) { asked = true; };
  std::int32_t position = 0;
  while (Store.Patients().GetResultLocation(0, position).NameSpaceID != kMHRNamespace) ++position;
  // With true as the last argument, the bare row gives an empty reference: no fetch is started and
  // nothing is raised.
  EXPECT_FALSE(Store.ORX(0, position, true));
  EXPECT_FALSE(asked);
  // Asked from another thread, because a lock left held by this one would block only others if it
  // can be taken again by its holder.
  auto other = std::async(std::launch::async, [&] { return Store.GetCount(); });
  ASSERT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(other.get(), 1);
}

TEST_F(ResultsStoreTest, AutomaticReviewMarksThePreviousResultWhenTheNextOpens) {
  // Both results come in one text. Sent as two unreviewed messages, the second would have emptied
  // the folder of the first.
  Store.AcceptMessage(InboxORU(kPatientA + InboxOBR("FA", "GLU^Glucose^L", "20260101") +
                               InboxOBR("FB", "FBC^Blood count^L", "20260102")),
                      "ORU", true, false);
  const std::int32_t a = KeyOf("FA");
  const std::int32_t b = KeyOf("FB");
  Store.SetAutoReviewResults(true);
  std::vector<std::pair<std::string, std::int32_t>> reviewed;
  Store.OnResultReviewed = [&](TORXManager*, const TRef<IHL7EI>& ei, std::int32_t key) {
    reviewed.emplace_back(ei ? ei->GetEntityIdentifier() : "", key);
  };
  Store.ORXfromKey(-a);
  // Nothing was open before FA, so opening it reviews nothing.
  EXPECT_TRUE(reviewed.empty());
  Store.ORXfromKey(-b);
  using TReviewed = std::vector<std::pair<std::string, std::int32_t>>;
  // Opening FB is what marks FA, and FA is reported with its positive key although it was opened
  // by the negative one.
  EXPECT_EQ(reviewed, (TReviewed{{"FA", a}}));
  EXPECT_FALSE(Store.Patients().ResultUnreviewed(a));
  EXPECT_TRUE(Store.Patients().ResultUnreviewed(b));
  Store.ORXfromKey(-b);
  // Opening the same result again doesn't count as moving on, so FB stays unreviewed and no second
  // report comes.
  EXPECT_EQ(reviewed.size(), 1u);
}

TEST_F(ResultsStoreTest, ReviewDialogMarksAndReportsTheRow) {
  const std::int32_t key =
      Store.AcceptMessage(InboxResult("A", "B", "1", "F1"), "ORU", true, false);
  std::int32_t reported = 0;
  std::string identifier;
  Store.OnResultReviewed = [&](TORXManager*, const TRef<IHL7EI>& ei, std::int32_t k) {
    reported = k;
    identifier = ei->GetEntityIdentifier();
  };
  // The positive key is accepted even though the row is still listed with a negative one.
  Store.ExecuteReviewDialog(key);
  EXPECT_EQ(reported, key);
  EXPECT_EQ(identifier, "F1");
  // The listed key has lost its minus sign, which is how a reviewed row shows.
  EXPECT_EQ(Store.GetResults(0).at(0).Key, key);
}

TEST_F(ResultsStoreTest, ReviewManagerBookkeeping) {
  TReviewManager manager;
  EXPECT_EQ(manager.FindKeytoReview(-1), -1);
  // A key the manager has never been given counts as needing review.
  EXPECT_TRUE(manager.NeedsReview(-12));
  manager.AddKey(12);
  manager.AddKey(13);
  EXPECT_EQ(manager.Keys().size(), 2u);
  // With 12 and 13 held, asking with 13 yields none, because that key is itself held. Asking with
  // 14, which is not, yields 12, the first one added.
  EXPECT_EQ(manager.FindKeytoReview(13), -1);
  EXPECT_EQ(manager.FindKeytoReview(14), 12);
  manager.MarkAsReviewed(12);
  EXPECT_FALSE(manager.NeedsReview(12));
  // With 12 marked as reviewed, the next one to review is 13.
  EXPECT_EQ(manager.FindKeytoReview(-1), 13);
}

TEST_F(ResultsStoreTest, StoreWithoutPatientsFilesOrdersUnderNoPatient) {
  Store.SetRequiresPatients(false);
  // The message has no PID at all, and "SCAN7" stands in the third OBR field.
  const std::string scanned =
      InboxORM("", InboxORC("S1", "") + "OBR|1||SCAN7|ScannedOrder^Scanned order^QD\r");
  const std::int32_t key = Store.AcceptMessage(scanned, "ORM", false, false);
  // The line is the family name, a comma and the given name, so the placeholder without a given
  // name ends in a comma and a blank.
  EXPECT_EQ(Store.PatientNames(), std::vector<std::string>{"NO PATIENT, "});
  // The rows are grouped here by the text of that third OBR field.
  EXPECT_EQ(Store.GetResultGroups(0).at(0).Text, "SCAN7");
  EXPECT_EQ(Store.FindPatientIndex(key), 0);
}

TEST_F(ResultsStoreTest, OrderWithoutPatientIsLoggedAndNotFiled) {
  int notices = 0;
  Store.OnNewResults = [&](TORXManager*) { ++notices; };
  // The order is refused with -1 and a log line, not with an exception.
  EXPECT_EQ(Store.AcceptMessage(InboxORM("", InboxORC("P1", "") + "OBR|1|||FBC^FBC^L\r"), "ORM",
                                false, false),
            -1);
  EXPECT_EQ(Store.GetCount(), 0);
  // The notice is sent even though nothing was filed, so a handler can't take it as proof of a new
  // row.
  EXPECT_EQ(notices, 1);
  const std::vector<std::string> lines = Log->Lines();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& line) {
                           return line.find("ORM Message with no Patient") != std::string::npos;
                         }),
            lines.end());
}

TEST_F(ResultsStoreTest, ServerCacheDropsPatientsNotLookedUpForTenMinutes) {
  std::int64_t now = 0;
  // The test supplies the time, in milliseconds, and sets it before the cache mode is turned on,
  // so that no real clock value gets in.
  Store.SetTickSource([&] { return now; });
  Store.SetIsServerCache(true);
  Store.AcceptMessage(InboxResult("ALPHA", "ANN", "1", "FA"), "ORU", false, false);
  Store.AcceptMessage(InboxResult("BETA", "BEN", "1", "FB"), "ORU", false, false);
  // The PIDs are kept because an index is good only until the next purge.
  TRef<IPID> alpha = Store.GetPIDFromPatientIndex(0);
  TRef<IPID> beta = Store.GetPIDFromPatientIndex(1);
  // These look-ups record time 0 for both patients. Only BETA is looked up again later, so only
  // ALPHA grows old.
  EXPECT_EQ(Store.FindPatientIndex(alpha), 0);
  EXPECT_EQ(Store.FindPatientIndex(beta), 1);
  now = 300000;
  EXPECT_EQ(Store.FindPatientIndex(beta), 1);
  now = kServerCachePurgeMs;
  // Exactly at the limit nothing is dropped; the purge needs one millisecond more.
  EXPECT_EQ(Store.GetCount(), 2);
  EXPECT_EQ(Store.FindPatientIndex(beta), 1);
  EXPECT_EQ(Store.GetCount(), 2);
  now = kServerCachePurgeMs + 1;
  // The purge runs after the look-up and the answer follows it.
  EXPECT_EQ(Store.FindPatientIndex(beta), 0);
  EXPECT_EQ(Store.PatientNames(), std::vector<std::string>{"BETA, BEN"});
  EXPECT_EQ(Store.ResultCount(), 1);
}

TEST_F(ResultsStoreTest, RestoreLocationNeedsASavedResult) {
  // Started at 7, so that -1 shows both outputs are written when there is nothing to restore.
  std::int32_t patient = 7, key = 7;
  Store.RestoreLocation(patient, key);
  EXPECT_EQ(patient, -1);
  EXPECT_EQ(key, -1);
  // Key 5 belongs to no row, so saving it gives nothing to go back to.
  Store.SaveLocation(5);
  Store.RestoreLocation(patient, key);
  EXPECT_EQ(key, -1);
  Store.AcceptMessage(InboxResult("BETA", "BEN", "1", "FB"), "ORU", false, false);
  const std::int32_t saved =
      Store.AcceptMessage(InboxResult("ALPHA", "ANN", "1", "FA"), "ORU", false, false);
  // Saved in the negative form of an unreviewed row, the key is stored as positive.
  Store.SaveLocation(-saved);
  EXPECT_EQ(Store.StoredKey(), saved);
  Store.RestoreLocation(patient, key);
  // ALPHA was filed after BETA but is found at 0, so the patient's index is worked out from the
  // list as it stands and not from the order of filing.
  EXPECT_EQ(patient, 0);
  EXPECT_EQ(key, saved);
  // The saved key outlives the row it names, so restoring has to check that the row still exists.
  Store.Clear();
  Store.RestoreLocation(patient, key);
  EXPECT_EQ(patient, -1);
  EXPECT_EQ(key, -1);
}

TEST_F(ResultsStoreTest, BatchSendsOneNoticeAtItsEnd) {
  int notices = 0;
  Store.OnNewResults = [&](TORXManager*) { ++notices; };
  Store.BeginUpdate();
  Store.AcceptMessage(InboxResult("A", "B", "1", "F1"), "ORU", false, false);
  Store.AcceptMessage(InboxREF(kPatientA, "SPEC^Specialist^L", "R1"), "REF", false, false);
  // Two messages are filed and the host has heard nothing; the single notice comes from EndUpdate,
  // so each BeginUpdate needs its partner.
  EXPECT_EQ(notices, 0);
  Store.EndUpdate();
  EXPECT_EQ(notices, 1);
}

TEST_F(ResultsStoreTest, DeletingAPatientTakesAllItsRows) {
  Store.AcceptMessage(
      InboxORU(kPatientA + InboxOBR("F1", "GLU^Glucose^L", "1") + InboxOBR("F2", "FBC^FBC^L", "1")),
      "ORU", false, false);
  Store.AcceptMessage(InboxResult("BETA", "BEN", "1", "FB"), "ORU", false, false);
  // Takes out F1 and F2 together, which leaves one row, BETA's.
  Store.DeletePatientResults(Store.GetPIDFromPatientIndex(0));
  EXPECT_EQ(Store.PatientNames(), std::vector<std::string>{"BETA, BEN"});
  EXPECT_EQ(Store.ResultCount(), 1);
}

// One inbox patient for each pair that is one, two for a pair the identifiers tell apart (the
// second namesake's key text gains its identifiers, its line reads the same), whichever PID comes
// first; look-ups by a PID find its own patient, by name and birth date the first.
TEST_F(ResultsStoreTest, ThePatientPairsAreOneOrTwoInboxPatients) {
  for (const TPatientPair& pair : PatientPairs()) {
    // Each pair is filed in both orders, since which PID arrives first must not change how many
    // patients there are.
    for (const bool swapped : {false, true}) {
      SCOPED_TRACE(std::string(pair.Name) + (swapped ? ", second first" : ""));
      const std::string first = swapped ? pair.Second : pair.First;
      const std::string second = swapped ? pair.First : pair.Second;
      TORXManager store;
      // The pair's PID texts carry no segment end, so one is added here before the OBR.
      store.AcceptMessage(InboxORU(first + "\r" + InboxOBR("F1", "GLU^Glucose^L", "20260101")),
                          "ORU", false, false);
      store.AcceptMessage(InboxORU(second + "\r" + InboxOBR("F2", "FBC^FBC^L", "20260102")),
                          "ORU", false, false);
      ASSERT_EQ(store.GetCount(), pair.OneInboxPatient ? 1 : 2);
      // The PIDs are read anew from the texts, so the look-up has to match by content and not by
      // being the same object.
      const TRef<IPID> one = Supports<IPID>(THL7ComboBase::SegmentFromString("PID", first));
      const TRef<IPID> other = Supports<IPID>(THL7ComboBase::SegmentFromString("PID", second));
      const std::int32_t oneAt = store.FindPatientIndex(one);
      const std::int32_t otherAt = store.FindPatientIndex(other);
      ASSERT_GE(oneAt, 0);
      ASSERT_GE(otherAt, 0);
      EXPECT_EQ(oneAt == otherAt, pair.OneInboxPatient);
      EXPECT_EQ(store.GetResults(oneAt).size(), pair.OneInboxPatient ? 2u : 1u);
      const std::vector<std::string> names = store.PatientNames();
      // Only two patients with the same line go on to the last checks; pairs that are one patient,
      // or that read differently, are finished here.
      if (names.size() != 2 || names[0] != names[1]) continue;
      // Namesakes: one display line each, the name and birth date finding the first.
      EXPECT_EQ(names[0], "SMITH, JOHN");
      // The mixed-case name still finds SMITH, JOHN, and of the two namesakes it gives the one
      // filed first.
      EXPECT_EQ(store.FindPatientIndex("Smith", "John", "19800101"), oneAt);
    }
  }
}

// Callers that hold a PID reach its own patient among namesakes: deleting, and the server
// cache's purge, which takes out the one not looked up.
TEST_F(ResultsStoreTest, NamesakesAreDeletedAndPurgedOneByOne) {
  // The two share name, birth date and even the number 123; only the authority, HOSPA or HOSPB,
  // tells them apart.
  const std::string first = "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101\r";
  const std::string second = "PID|1||123^^^HOSPB^MR||SMITH^JOHN||19800101\r";
  const TRef<IPID> secondPID = Supports<IPID>(THL7ComboBase::SegmentFromString("PID", second));
  std::int64_t now = 0;
  Store.SetTickSource([&] { return now; });
  Store.SetIsServerCache(true);
  Store.AcceptMessage(InboxORU(first + InboxOBR("F1", "GLU^Glucose^L", "1")), "ORU", false, false);
  Store.AcceptMessage(InboxORU(second + InboxOBR("F2", "FBC^FBC^L", "1")), "ORU", false, false);
  ASSERT_EQ(Store.GetCount(), 2);
  EXPECT_EQ(Store.FindPatientIndex(Store.GetPIDFromPatientIndex(0)), 0);
  EXPECT_EQ(Store.FindPatientIndex(secondPID), 1);
  now = kServerCachePurgeMs / 2;
  // Renews the second namesake alone. A look-up that settled for name and birth date would renew
  // the first one instead.
  EXPECT_EQ(Store.FindPatientIndex(secondPID), 1);
  // The first, last looked up at 0, goes; the second, looked up since, stays.
  now = kServerCachePurgeMs + 1;
  EXPECT_EQ(Store.FindPatientIndex(secondPID), 0);
  EXPECT_EQ(Store.GetCount(), 1);
  EXPECT_EQ(Store.ResultCount(), 1);
  // The purged patient comes back as a new one, so there are two namesakes again to delete from.
  Store.AcceptMessage(InboxORU(first + InboxOBR("F3", "GLU^Glucose^L", "2")), "ORU", false, false);
  ASSERT_EQ(Store.GetCount(), 2);
  Store.DeletePatientResults(secondPID);
  ASSERT_EQ(Store.GetCount(), 1);
  // The name finds the one left, who has the single row F3; the deletion by PID did not touch it.
  EXPECT_EQ(Store.FindPatientIndex("SMITH", "JOHN", "19800101"), 0);
  EXPECT_EQ(Store.GetResults(0).size(), 1u);
}

TEST_F(ResultsStoreTest, OrderTextIsFiledMessageByMessage) {
  const std::string text =
      InboxORM(kPatientA, InboxORC("P1", "") + "OBR|1|||FBC^Blood count^L\r") +
      InboxORM(InboxPID("BETA", "BEN", "19800101"), InboxORC("P2", "") + "OBR|1|||UEC^UEC^L\r");
  struct Case {
    const char* name;
    bool requiresPatients;
    std::vector<std::string> patients;
  };
  const Case cases[] = {
      {"under their patients", true, {"ALPHA, ANN", "BETA, BEN"}},
      {"under the placeholder patient", false, {"NO PATIENT, "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The store is shared by the cases, so it is emptied before the mode changes; the patients of
    // the first case would otherwise stay in the list.
    Store.Clear();
    Store.SetRequiresPatients(c.requiresPatients);
    // Called through the base class, with the kind of access that the order handler uses.
    TORXManagerBase& base = Store;
    EXPECT_NE(base.ProcessORM(CreateORMHandlerAccess(text)), -1);
    // Without the need for patients, both messages go under the one placeholder, although each has
    // a PID of its own.
    EXPECT_EQ(Store.PatientNames(), c.patients);
  }
}

}  // namespace
}  // namespace halyard
