// The result table and patient index: result keys, how incoming items match rows, the fields a
// new row gets, and the per-patient and per-group lists.
#include "html/lists/UORXClientDataset.h"
#include "html/lists/UPatientList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "html/ResultsInboxFixture.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

TEST(ResultKeyCounterTest, StartsAtTenAndCountsUp) {
  // A counter made on its own begins at the first key, whatever other counters have given out.
  TResultKeyCounter counter;
  EXPECT_EQ(counter.Next(), 10);
  EXPECT_EQ(counter.Next(), 11);
}

TEST(ResultKeyCounterTest, ThreadsNeverShareAKey) {
  TResultKeyCounter counter;
  std::vector<std::int32_t> first, second;
  // Each thread fills its own vector, so the counter is the only thing they share, and the join
  // before the vectors are merged makes reading the second one valid.
  std::thread other([&] {
    for (int count = 0; count < 5000; ++count) second.push_back(counter.Next());
  });
  for (int count = 0; count < 5000; ++count) first.push_back(counter.Next());
  other.join();
  std::set<std::int32_t> keys(first.begin(), first.end());
  keys.insert(second.begin(), second.end());
  // Duplicates collapse in a set, so 2 x 5000 keys leave 10000 entries only if no key was given
  // out twice.
  EXPECT_EQ(keys.size(), 10000u);
  EXPECT_EQ(*keys.begin(), kFirstResultKey);
}

TEST(PatientKeyTextTest, NamesUpperCasedAndTheBirthDateItsDay) {
  struct Case {
    const char* family;
    const char* given;
    const char* dob;
    // The zone is cut off, not applied: noon at -0500 stays on 19700101, and so does +1000. Time
    // of day goes too, so one person sent with and without it has one key. Missing parts leave
    // their separators standing, as in "O'NEIL, =".
    const char* expected;
  } cases[] = {
      {"Smith", "John", "19700101", "SMITH, JOHN=19700101"},
      {"smith", "john", "19700101+1000", "SMITH, JOHN=19700101"},
      {"Smith", "John", "197001011200-0500", "SMITH, JOHN=19700101"},
      {"Smith", "John", "197001011200", "SMITH, JOHN=19700101"},
      {"O'Neil", "", "", "O'NEIL, ="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dob);
    EXPECT_EQ(PatientKeyText(c.family, c.given, c.dob), c.expected);
  }
}

using ResultTableTest = ResultsInboxTest;

const std::string kPatientAlpha = InboxPID("ALPHA", "ANN", "1");

TEST_F(ResultTableTest, KeysComeFromOneCounterAcrossStores) {
  TORXManager other;
  const std::int32_t first =
      Store.AcceptMessage(InboxResult("A", "B", "19700101", "F1"), "ORU", false, false);
  const std::int32_t second =
      other.AcceptMessage(InboxResult("A", "B", "19700101", "F1"), "ORU", false, false);
  const std::int32_t third =
      Store.AcceptMessage(InboxResult("A", "B", "19700101", "F2"), "ORU", false, false);
  // The first key is only bounded from below, because the counter serves the whole process and
  // earlier tests may have drawn from it. The differences are exact: the other store's key falls
  // between the two from Store, so a key identifies a row across stores.
  EXPECT_GE(first, kFirstResultKey);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(third, first + 2);
}

TEST_F(ResultTableTest, ServerRefreshMessageGroupAddsNoRow) {
  // The SRM group is passed over while its neighbour in the same message is still filed, so the
  // skip applies to one order group and not to the message.
  const std::string body = InboxPID("A", "B", "19700101") +
                           InboxOBR("F1", "SRM^Server Refresh Message^L", "20260101") +
                           InboxOBR("F2", "GLU^Glucose^L", "20260101");
  Store.AcceptMessage(InboxORU(body), "ORU", false, false);
  EXPECT_EQ(Store.ResultCount(), 1);
  EXPECT_EQ(ListTexts(0), std::vector<std::string>{"01.01.2026 : Glucose"});
}

TEST_F(ResultTableTest, ReloadKeepsOneRowMovesContentAndKeepsReviewState) {
  const std::string text = InboxResult("A", "B", "19700101", "F1^LAB^1.2.3^ISO");
  // Unreviewed header first, then the full text (a second handler).
  const std::int32_t key = Store.AcceptHeaderMessage(
      InboxORU(InboxPID("A", "B", "19700101") +
               InboxOBR("F1^LAB^1.2.3^ISO", "GLU^Glucose^L", "20260101", 0)),
      true, false);
  // With just the header filed there is no message text to open, and a container index of -1 says
  // so.
  EXPECT_EQ(Store.PatientLocation(key).ContainerIdx, -1);
  EXPECT_EQ(Store.AcceptMessage(text, "ORU", false, false), key);
  // Loading the same text again finds the row by its order number and returns the same key. What
  // changes is the location, which afterwards points at container 1, message 0.
  EXPECT_EQ(Store.AcceptMessage(text, "ORU", false, false), key);
  EXPECT_EQ(Store.ResultCount(), 1);
  const TLocation& location = Store.PatientLocation(key);
  EXPECT_EQ(location.ContainerIdx, 1);
  EXPECT_EQ(location.MessageIdx, 0);
  // Both full loads were passed as reviewed, yet the row remains unreviewed as its header was. A
  // reload must not clear that mark, or a result could drop out of the unread list without being
  // read.
  EXPECT_TRUE(location.Unreviewed);
  EXPECT_EQ(Store.GetResults(0).at(0).Key, -key);
}

TEST_F(ResultTableTest, PatientsMatchByNameCaseAndBirthDateWithoutZone) {
  struct Case {
    const char* family;
    const char* given;
    const char* dob;
    int patients;
  } cases[] = {
      {"SMITH", "JOHN", "19700101", 1},      {"smith", "john", "19700101+1000", 1},
      {"Smith", "John", "19700101-0500", 1}, {"Smith", "Jon", "19700101", 2},
      {"Smith", "John", "19700102", 3},
  };
  int filler = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.given) + " " + c.dob);
    // A new order number each time makes every message a row of its own, so the patient count
    // depends on the matching of people and not on reloads.
    Store.AcceptMessage(InboxResult(c.family, c.given, c.dob, "F" + std::to_string(++filler)),
                        "ORU", false, false);
    EXPECT_EQ(Store.GetCount(), c.patients);
  }
  // Names are sorted and do not show the birth date, so two patients may look alike here. The
  // search below still separates them by date and finds the three results of the first three
  // cases.
  EXPECT_EQ(Store.PatientNames(),
            (std::vector<std::string>{"SMITH, JOHN", "SMITH, JOHN", "SMITH, JON"}));
  EXPECT_EQ(Store.GetResults(Store.FindPatientIndex("smith", "JOHN", "19700101+0800")).size(), 3u);
}

TEST_F(ResultTableTest, UnreviewedKeyIsNegativeUntilReviewed) {
  const std::int32_t key =
      Store.AcceptMessage(InboxResult("A", "B", "19700101", "F1"), "ORU", true, false);
  // The lists encode the review state in the sign of the key: negative while unreviewed, positive
  // afterwards. Code that takes a key from a list therefore has to cope with both signs.
  EXPECT_EQ(Store.GetResults(0).at(0).Key, -key);
  Store.Patients().SetResultReviewed(-key);
  EXPECT_EQ(Store.GetResults(0).at(0).Key, key);
  EXPECT_FALSE(Store.Patients().ResultUnreviewed(key));
}

TEST_F(ResultTableTest, OrdersOfOnePlacerGroupShareOneRow) {
  // All three orders name the group abc. ABC12 and ABC13 begin with it, letter case aside, and
  // share a row; XYZ1 does not and gets its own. The shared row keeps the number of its first
  // order and the general text "Order", as no single service describes it, while the lone one
  // reads "Thyroid (Order)".
  const std::string orders =
      InboxORC("ABC12^CLINIC^1.2.3^ISO", "abc^CLINIC^1.2.3^ISO") + "OBR|1|||FBC^Blood count^L\r" +
      InboxORC("ABC13^CLINIC^1.2.3^ISO", "abc^CLINIC^1.2.3^ISO") + "OBR|2|||UEC^Electrolytes^L\r" +
      InboxORC("XYZ1^CLINIC^1.2.3^ISO", "abc^CLINIC^1.2.3^ISO") + "OBR|3|||TSH^Thyroid^L\r";
  Store.AcceptMessage(InboxORM(InboxPID("A", "B", "19700101"), orders), "ORM", false, false);
  EXPECT_EQ(Store.ResultCount(), 2);
  std::vector<std::string> texts;
  for (const TResultLine& line : Store.GetResultGroups(0)) texts.push_back(line.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Order", "Thyroid (Order)"}));
  std::vector<std::string> labels;
  for (const auto& [key, row] : Store.Patients().Table().Rows()) labels.push_back(row.LabNo);
  EXPECT_EQ(labels, (std::vector<std::string>{"ABC12", "XYZ1"}));
}

TEST_F(ResultTableTest, OrderGroupsWithoutAnOBRAreFiledWithoutAService) {
  // A medication order and a group of neither kind have no OBR to name the service.
  const std::string orders = InboxORC("M1^CLINIC", "") + "RXO|AMOX^Amoxicillin^L\r" +
                             InboxORC("N1^CLINIC", "") + "CTI|S1\r" +
                             InboxORC("F1^CLINIC", "") + "OBR|1|||FBC^Blood count^L\r";
  // Both ways of filing must cope with a group that has no OBR. Its row is still created under the
  // placer number, with an empty service identifier, and the groups after it are filed as usual.
  for (bool requiresPatients : {true, false}) {
    SCOPED_TRACE(requiresPatients ? "under the patient" : "as scanned orders");
    TORXManager store;
    store.SetRequiresPatients(requiresPatients);
    store.AcceptMessage(InboxORM(InboxPID("A", "B", "19700101"), orders), "ORM", false, false);
    std::vector<std::string> labels;
    std::vector<std::string> identifiers;
    for (const auto& [key, row] : store.Patients().Table().Rows()) {
      labels.push_back(row.LabNo);
      identifiers.push_back(row.Identifier);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"M1", "N1", "F1"}));
    EXPECT_EQ(identifiers, (std::vector<std::string>{"", "", "FBC"}));
  }
}

TEST_F(ResultTableTest, ReplacedOrderOfAGroupIsMatchedByItsTransactionDate) {
  const std::string pid = InboxPID("A", "B", "19700101");
  const std::string group = "G1^CLINIC";
  Store.AcceptMessage(
      InboxORM(pid, InboxORC("G1A^CLINIC", group, "RP", "20260101") + "OBR|1|||FBC^FBC^L\r"), "ORM",
      false, false);
  // G1B has another order number, but group and transaction date equal those of G1A, so it lands
  // on the existing row.
  Store.AcceptMessage(
      InboxORM(pid, InboxORC("G1B^CLINIC", group, "RP", "20260101") + "OBR|1|||FBC^FBC^L\r"), "ORM",
      false, false);
  EXPECT_EQ(Store.ResultCount(), 1);
  // Same group, later transaction date: 20260105 does not match 20260101, so this one is filed as
  // a second row.
  Store.AcceptMessage(
      InboxORM(pid, InboxORC("G1C^CLINIC", group, "RP", "20260105") + "OBR|1|||FBC^FBC^L\r"), "ORM",
      false, false);
  EXPECT_EQ(Store.ResultCount(), 2);
}

TEST_F(ResultTableTest, ReferralTexts) {
  struct Case {
    const char* type;
    const char* expected;
  } cases[] = {
      {"SPEC^Specialist^L", "Specialist (Referral)"},
      {"MHR^MHR Dashboard^L", "MHR Dashboard"},
      {"SPEC^^L", "Referral"},
  };
  int identifier = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // A fresh store for each type keeps its referral the only group of patient 0, which the index
    // below relies on.
    TORXManager store;
    store.AcceptMessage(
        InboxREF(InboxPID("A", "B", "19700101"), c.type, "R" + std::to_string(++identifier)), "REF",
        false, false);
    ASSERT_EQ(store.GetResultGroups(0).size(), 1u);
    EXPECT_EQ(store.GetResultGroups(0)[0].Text, c.expected);
  }
}

TEST_F(ResultTableTest, ListsOutsideThePatientsAreEmpty) {
  Store.AcceptMessage(InboxResult("A", "B", "19700101", "F1"), "ORU", false, false);
  // One patient is filed, so 0 is the only valid index. Positions on either side give empty lists
  // and do not throw, so a caller holding an outdated index needs no check of its own.
  EXPECT_TRUE(Store.GetResults(-1).empty());
  EXPECT_TRUE(Store.GetResults(1).empty());
  EXPECT_TRUE(Store.GetResultGroups(1).empty());
  EXPECT_TRUE(Store.GetResultGroupItems(-1, "Glucose").empty());
}

TEST_F(ResultTableTest, ResultListNewestFirstGroupsByTextItemsByDate) {
  const std::string body =
      InboxPID("A", "B", "19700101") + InboxOBR("F1", "GLU^Glucose^L", "20260103") +
      InboxOBR("F2", "FBC^Blood count^L", "20260102") + InboxOBR("F3", "GLU^Glucose^L", "20260101");
  // The key given back is that of the patient's last order group (looked up once filed).
  const std::int32_t key = Store.AcceptMessage(InboxORU(body), "ORU", false, false);
  EXPECT_EQ(key, KeyOf("F3"));
  // Individual results run from newest to oldest, whereas the groups below are sorted by text, so
  // Blood count comes before Glucose although a Glucose result is newer.
  EXPECT_EQ(ListTexts(0),
            (std::vector<std::string>{"03.01.2026 : Glucose", "02.01.2026 : Blood count",
                                      "01.01.2026 : Glucose"}));
  const TResultLines groups = Store.GetResultGroups(0);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].Text, "Blood count");
  EXPECT_EQ(groups[1].Text, "Glucose");
  // Glucose stands for two results, so its line has no key of its own. The -1 cannot be confused
  // with an unreviewed result, because keys start at ten and their negatives at -10.
  EXPECT_EQ(groups[1].Key, -1);
  const TResultLines items = Store.GetResultGroupItems(0, "Glucose");
  ASSERT_EQ(items.size(), 2u);
  // Within a group the service name is already known, so items show only the date, newest first,
  // and each carries the real key that opens its result.
  EXPECT_EQ(items[0].Text, "03.01.2026");
  EXPECT_EQ(items[0].Key, KeyOf("F1"));
  EXPECT_EQ(items[1].Text, "01.01.2026");
  EXPECT_EQ(items[1].Key, KeyOf("F3"));
}

TEST_F(ResultTableTest, RowDatesFallBackInTurn) {
  struct Case {
    std::string obr;
    const char* expected;
  } cases[] = {
      // OBR-6 requested, OBR-7 observed, OBR-27 quantity/timing start.
      {"OBR|1||F1|GLU^Glucose^L||20260105|20260101", "01.01.2026 : Glucose"},
      {"OBR|1||F1|GLU^Glucose^L||20260105" + std::string(21, '|') + "^^^20260102",
       "02.01.2026 : Glucose"},
      {"OBR|1||F1|GLU^Glucose^L||20260105", "05.01.2026 : Glucose"},
      {"OBR|1||F1|GLU^Glucose^L", " : Glucose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obr);
    TORXManager store;
    store.AcceptMessage(InboxORU(InboxPID("A", "B", "1") + c.obr + "\rOBX|1|ST|X^X^L||x\r"), "ORU",
                        false, false);
    ASSERT_EQ(store.GetResults(0).size(), 1u);
    EXPECT_EQ(store.GetResults(0)[0].Text, c.expected);
  }
}

TEST_F(ResultTableTest, DeletingThePatientsOnlyRowRemovesThePatient) {
  const std::int32_t key =
      Store.AcceptMessage(InboxResult("A", "B", "19700101", "F1"), "ORU", false, false);
  Store.AcceptMessage(InboxResult("C", "D", "19700101", "F2"), "ORU", false, false);
  // The result was filed as reviewed, so its key is positive, yet the negative form deletes it as
  // well: the sign is ignored. Its patient leaves the list with the last row.
  Store.Delete_Result(-key);
  EXPECT_EQ(Store.PatientNames(), std::vector<std::string>{"C, D"});
  EXPECT_FALSE(Store.HaveKey(key));
}

TEST_F(ResultTableTest, KeyNotInTheTableAsksForARetrieval) {
  // An unknown key raises an error where HaveKey would return false, and the text ends with the
  // key asked for.
  ExpectRaises<EHL7FailedMethod>(
      [&] { Store.PatientLocation(999999); },
      "Result is no longer in local cache, please retrieve the result again. (999999)");
}

TEST_F(ResultTableTest, MostNegativeKeyNamesNoResult) {
  Store.AcceptMessage(InboxResult("A", "B", "19700101", "F1"), "ORU", false, false);
  // INT32_MIN has no positive counterpart: 2147483648 is one more than an int32 can hold, so the
  // usual step from a signed key to a row cannot be applied. It has to be treated as unknown:
  // deleting changes nothing, a saved location comes back as -1, and fetching the result throws.
  EXPECT_FALSE(Store.HaveKey(INT32_MIN));
  Store.Delete_Result(INT32_MIN);
  EXPECT_EQ(Store.ResultCount(), 1);
  Store.SaveLocation(INT32_MIN);
  std::int32_t patient = 0, key = 0;
  Store.RestoreLocation(patient, key);
  EXPECT_EQ(key, -1);
  EXPECT_THROW(Store.ORXfromKey(INT32_MIN), EHL7FailedMethod);
}

TEST_F(ResultTableTest, FindResultKeyMatchesAllFourIdentifierParts) {
  const std::int32_t key = Store.AcceptMessage(
      InboxResult("A", "B", "19700101", "F1^LAB^1.2.3^ISO"), "ORU", false, false);
  TRef<TLocation> wanted = MakeRef<TLocation>();
  wanted->EntityIdentifier = "F1";
  wanted->NameSpaceID = "LAB";
  wanted->UniversalID = "1.2.3";
  wanted->UniversalIDType = "ISO";
  EXPECT_EQ(Store.FindResultKey(wanted), key);
  // Only the last of the four parts changes, and that alone is enough to lose the match. Zero is
  // free to mean "not found" because keys start at ten.
  wanted->UniversalIDType = "L";
  EXPECT_EQ(Store.FindResultKey(wanted), 0);
}

TEST_F(ResultTableTest, PatientCursorFiltersOnTheIndexNumberInTheDefaultOrder) {
  Store.AcceptMessage(InboxResult("BETA", "BEN", "1", "FB"), "ORU", false, false);
  Store.AcceptMessage(InboxORU(kPatientAlpha + InboxOBR("F2", "ZZZ^Zinc^L", "20260101") +
                               InboxOBR("F1", "AAA^Albumin^L", "20260101")),
                      "ORU", false, false);
  TORXCursor& cursor = Store.GetORXDataset(TORXType::oxByPatient);
  // ALPHA came second: index number 1, display index 0.
  cursor.SetPatientIndex(Store.Patients().PatientIdx(0));
  EXPECT_EQ(cursor.Filter(), "(PATIENT_INDEX = '1')");
  std::vector<std::string> texts;
  for (const TORXRow* row : cursor.Rows()) texts.push_back(row->Text);
  // Zinc was filed first, but the cursor orders by text.
  EXPECT_EQ(texts, (std::vector<std::string>{"Albumin", "Zinc"}));
  // The filter belongs to the patient cursor alone; the raw one still returns every row of both
  // patients.
  EXPECT_EQ(Store.GetORXDataset(TORXType::oxRaw).Rows().size(), 3u);
}

TEST_F(ResultTableTest, DrugDisplaysKeyedByManufacturerOrProductCode) {
  const std::int32_t byMaker =
      Store.ProcessMIMS(MakeRef<TFakeMimsDisplay>("M1", "P1", "Brand one"), false);
  const std::int32_t byProduct =
      Store.ProcessMIMS(MakeRef<TFakeMimsDisplay>("", "P2", "Brand two"), false);
  // The manufacturer code decides when there is one, so M1 finds the first row in spite of the
  // different product P9. The product code serves as key only when the manufacturer code is empty,
  // as for P2.
  EXPECT_EQ(Store.ProcessMIMS(MakeRef<TFakeMimsDisplay>("M1", "P9", "Again"), false), byMaker);
  EXPECT_EQ(Store.PatientNames(), std::vector<std::string>{"MIMS, FULL PRODUCT INFORMATION"});
  EXPECT_EQ(Store.Patients().Table().Row(byMaker)->LabNo, "MANCODE=M1");
  EXPECT_EQ(Store.Patients().Table().Row(byProduct)->LabNo, "PRODCODE=P2");
  // The repeated display was the third one processed, and the row now points at it. Its text stays
  // "Brand one", as the list below shows, so a repeat moves the content without renaming the row.
  EXPECT_EQ(Store.PatientLocation(byMaker).ContainerIdx, 2);
  EXPECT_EQ(ListTexts(0), (std::vector<std::string>{"Brand two", "Brand one"}));
}

}  // namespace
}  // namespace halyard
