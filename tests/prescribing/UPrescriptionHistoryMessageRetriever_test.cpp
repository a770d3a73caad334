// The script history: the QRY^R0R batch and its date ranges, the reply read into prescriptions
// (one table of small replies), and the worker thread's progress, completion, failure and
// termination handed to a main thread of the test's own.
#include "prescribing/UPrescriptionHistoryMessageRetriever.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/DateUtils.h"
#include "core/StrCase.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IPIDGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/calls/HL7Combo.h"
#include "medication/URxLookups.h"
#include "medication/URxPack.h"
#include "prescribing/RegisterPrescribing.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionData.h"
#include "support/FakeHL7Connection.h"
#include "support/FamilyPatients.h"
#include "support/LinesLog.h"
#include "support/MainThreadQueue.h"
#include "support/TestFramework.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;

// Runs the script history retriever against replies built from segment strings, either through an
// execute hook that stands in for the server or through the fake "DEFAULT" connection. The segment
// constants are joined into a reply, the retriever sends its query and fills a prescription list,
// and the tests compare that list, the query text and the log. The fixture must register the HL7
// and prescribing classes and start the test framework before a retriever runs. The thread tests
// reuse that fixture and add a queue which the test has to pump, since progress, completion and
// failure calls wait there until the test's own thread runs them.
constexpr const char* kHistoryMSH = "MSH|^~\\&|SERVER|FAC|HALYARD|FAC|20260301||ORR^R0R|1|P|2.3.1";
constexpr const char* kHistoryPID = "PID|1|77^^^HOMEAF|||Citizen^Jane||19600101|F";
// The fields the tests depend on are ORC-2 with the placer number PL1, ORC-7 with quantity 1,
// interval BD&2 and the start and end dates, ORC-12 with the prescriber and ORC-15 with the order
// time. Moving a separator shifts every later field, so a changed constant has to be recounted.
constexpr const char* kHistoryORC =
    "ORC|NW|PL1^HALYARD|||||1^BD&2^^20260102^20260202|||||"
    "123456A^Who^John^^^^MBBS|||20260101093000";
constexpr const char* kHistoryRXO =
    "RXO|5551^Amoxil 500 mg capsule^MIMS^TPUU^amoxicillin|500||mg^mg|CAP^Capsule||"
    "Take one^Take one";
// The route segment is what gets an order listed: a group of ORC and RXO without it yields no
// prescription. A reply that is expected to list something therefore needs this segment after each
// RXO.
constexpr const char* kHistoryRXR = "RXR|PO^Oral^HL70162";

// The segments joined as one reply, each ended by a carriage return.
std::string HistoryReply(const std::vector<std::string>& segments) {
  // The last segment gets its carriage return too, so replies can be extended or searched by line
  // without a special case for the end. An empty vector gives an empty text, which is not the same
  // as a reply holding just an MSH: the retriever throws on the first and accepts the second.
  std::string text;
  for (const std::string& segment : segments) text += segment + "\r";
  return text;
}

// A connection manager whose "DEFAULT" is one fake connection.
class THistoryConnections : public TStubConnectionManager {
 public:
  // One connection lasts for the whole test, so replies queued on it before a run and requests
  // recorded during the run are seen on the same object. ServerConnection hands out this very
  // object rather than a new one.
  TRef<TFakeHL7Connection> Connection = MakeRef<TFakeHL7Connection>("DEFAULT");
  TRef<IHL7Connect> ServerConnection(const std::string& name) override {
    // The name is compared without regard to letter case, and a request for another server gets
    // null. A retriever that asked for the wrong server would thus not reach the queued replies.
    return SameText(name, "DEFAULT") ? TRef<IHL7Connect>(Connection) : nullptr;
  }
};

// GoogleTest builds a new fixture for each test, so queued replies, recorded requests and log
// lines do not carry over between tests. Within one test they add up, and a table-driven test has
// to clear the log itself.
class PrescriptionHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    RegisterPrescribing();
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    // The log has to be in the services before the framework starts, because the tests later
    // search this same object for the lines the retriever wrote.
    services.Log = HistoryLog;
    StartTestFramework(services);
    // The accessor captures this fixture and looks up Connections at each call. It holds a plain
    // pointer to the fixture, which is why TearDown must take it out before the fixture is
    // destroyed.
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Connections); });
  }
  void TearDown() override {
    // Removed first, so that nothing running while the framework stops can reach the connections
    // through a fixture that is about to go.
    SetConnectionManagerAccessor(nullptr);
    StopTestFramework();
  }

  // The expectation inside is not fatal: a segment that does not parse marks the test as failed,
  // but the function still returns whatever pid holds. Callers pass the result on without looking
  // at it.
  static TRef<IPID> PIDOf(const std::string& segment) {
    TRef<IPID> pid;
    EXPECT_TRUE(THL7ComboBase::SegmentFromString("PID", segment, pid));
    return pid;
  }
  static TRef<IPID> PatientPID() { return PIDOf(kHistoryPID); }

  // The prescriptions read from `reply` for `patient` (kHistoryPID's patient when null) by a
  // retriever whose server answers it.
  TRef<IQDPrescriptionDataList> ReadHistory(const std::string& reply, bool* completed = nullptr,
                                            TRef<IPID> patient = nullptr) {
    // The patient is set before Run because orders are matched against it while the reply is read.
    // Run works on the calling thread and returns when the reply has been read, so the hook may
    // hold the reply by reference and the list is complete on return. An exception from Run passes
    // straight to the caller, which the tests for unreadable replies rely on.
    TRef<IQDPrescriptionDataList> list = MakeRef<TQDPrescriptionDataList>();
    TPrescriptionHistoryMessageRetriever retriever;
    retriever.SetPatient(patient ? patient : PatientPID());
    retriever.SetOnHL7Execute([&reply](THL7Combo&) { return reply; });
    if (completed) {
      *completed = false;
      // The flag is cleared before the run, so true afterwards can only come from the completion
      // call of this run and not from a value the caller left in it.
      retriever.SetOnComplete([completed] { *completed = true; });
    }
    retriever.Run("77", list, TDateRangeFilter::dr12Months);
    return list;
  }

  // The query sent for `filter` on the given day, as ER7 text.
  std::string QueryOn(TDateTime now, TDateRangeFilter filter) {
    // The clock is replaced so that the start of the range can be compared with a fixed day. The
    // query is captured in the execute hook, at the point where it would go to the server, and the
    // hook answers with a lone MSH because an empty answer would make Run throw before the text
    // could be returned.
    std::string sent;
    TPrescriptionHistoryMessageRetriever retriever;
    retriever.SetClock([now] { return now; });
    retriever.SetOnHL7Execute([&sent](THL7Combo& combo) {
      sent = combo.AsString();
      return HistoryReply({kHistoryMSH});
    });
    retriever.Run("K-42", MakeRef<TQDPrescriptionDataList>(), filter);
    return sent;
  }

  TRef<THistoryConnections> Connections = MakeRef<THistoryConnections>();
  TRef<TLinesLog> HistoryLog = MakeRef<TLinesLog>();
};

// The line of `segment` in an ER7 text, "" when there is none.
std::string HistoryLine(const std::string& message, const std::string& segment) {
  // The added carriage return lets the first segment match by the same pattern as the others, and
  // keeps a name inside a field from matching. For "MSH|a\rQRD|b\r" and QRD, the match is at 6 and
  // the next carriage return at 12, so 12 - 6 - 1 = 5 characters are taken: "QRD|b". Without a
  // closing carriage return the length becomes huge and substr stops at the end of the text.
  const std::string text = "\r" + message;
  const std::size_t at = text.find("\r" + segment + "|");
  if (at == std::string::npos) return {};
  return text.substr(at + 1, text.find('\r', at + 1) - at - 1);
}

// Field `index` of an ER7 line (MSH counted from its separator).
std::string HistoryField(const std::string& line, int index) {
  // Index 0 is the segment name. In MSH the separator itself counts as MSH-1, so the message type
  // MSH-9 is found at index 8, one lower than its HL7 number; in other segments index and number
  // agree. A field beyond the end of the line gives "", the same as an empty field, so a test that
  // expects "" should first know that the segment is there.
  std::size_t start = 0;
  for (int field = 0; field < index; ++field) {
    start = line.find('|', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  const std::size_t end = line.find('|', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The table fixes how months and years are subtracted: the day is kept where the target month has
// it and otherwise lowered to that month's last day. From 31 March one month back is 28 February
// 2026, or 29 February in 2024. The end of a month is not carried along: 28 February 2026 less two
// years is 28 February 2024, not the 29th.
TEST_F(PrescriptionHistoryTest, TheQueryIsOneBatchWithTheRangesStart) {
  struct Case {
    const char* Name;
    TDateTime Now;
    TDateRangeFilter Filter;
    // An empty text stands for an unlimited range: drAll sends the QRF segment with no start date
    // rather than leaving the segment out.
    const char* Start;  // QRF-2
  } const cases[] = {
      {"all", EncodeDateTime(2026, 3, 31, 10, 0, 0, 0), TDateRangeFilter::drAll, ""},
      {"two weeks", EncodeDateTime(2026, 3, 31, 10, 0, 0, 0), TDateRangeFilter::dr2Weeks,
       "20260317"},
      {"a month from 31 March", EncodeDateTime(2026, 3, 31, 10, 0, 0, 0),
       TDateRangeFilter::dr1Month, "20260228"},
      {"a month in a leap year", EncodeDateTime(2024, 3, 31, 10, 0, 0, 0),
       TDateRangeFilter::dr1Month, "20240229"},
      {"two months", EncodeDateTime(2026, 4, 30, 8, 0, 0, 0), TDateRangeFilter::dr2Months,
       "20260228"},
      {"six months", EncodeDateTime(2026, 8, 31, 8, 0, 0, 0), TDateRangeFilter::dr6Months,
       "20260228"},
      {"twelve months", EncodeDateTime(2026, 3, 31, 10, 0, 0, 0), TDateRangeFilter::dr12Months,
       "20250331"},
      {"two years", EncodeDateTime(2026, 2, 28, 10, 0, 0, 0), TDateRangeFilter::dr2years,
       "20240228"},
      {"five years", EncodeDateTime(2024, 2, 29, 10, 0, 0, 0), TDateRangeFilter::dr5years,
       "20190228"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string sent = QueryOn(c.Now, c.Filter);
    // A search backwards from position 0 can match only at the very start, so this requires the
    // batch to open with FHS.
    EXPECT_EQ(sent.rfind("FHS|", 0), 0u) << sent;
    // Presence is checked before order, because find returns npos for a missing segment and npos,
    // being the largest value, would satisfy a less-than comparison as its right-hand side.
    for (const char* name : {"BHS", "MSH", "QRD", "QRF", "BTS", "FTS"})
      EXPECT_FALSE(HistoryLine(sent, name).empty()) << name << " in " << sent;
    EXPECT_LT(sent.find("\rMSH|"), sent.find("\rQRD|"));
    EXPECT_LT(sent.find("\rQRD|"), sent.find("\rQRF|"));
    EXPECT_LT(sent.find("\rQRF|"), sent.find("\rBTS|"));
    EXPECT_EQ(HistoryField(HistoryLine(sent, "MSH"), 8), "QRY^R0R");
    const std::string qrd = HistoryLine(sent, "QRD");
    const std::string queryTime = HistoryField(qrd, 1);
    // The 19 characters are 8 for the date, 6 for the time and 5 for the offset, as in
    // 20260331100000+1000. The assertion is fatal because the lines below take pieces at positions
    // 8 and 14, which a shorter text may not have.
    ASSERT_EQ(queryTime.size(), 19u) << qrd;
    EXPECT_EQ(queryTime.substr(0, 8), DateTimeToHL7TS(c.Now, 2, false)) << qrd;
    EXPECT_EQ(queryTime.substr(8, 6), DateTimeToHL7TS(c.Now, 5, false).substr(8)) << qrd;
    // Only the sign of the offset is checked, since its digits depend on the time zone of the
    // machine running the test.
    EXPECT_TRUE(queryTime[14] == '+' || queryTime[14] == '-') << qrd;
    EXPECT_EQ(HistoryField(qrd, 7), "1000") << qrd;
    EXPECT_EQ(HistoryField(qrd, 8), "K-42") << qrd;
    EXPECT_EQ(HistoryField(qrd, 10), "CURRENT_SCRIPT_HISTORY_BY_ID^^L") << qrd;
    const std::string qrf = HistoryLine(sent, "QRF");
    // The empty start expected for drAll would also match a QRF that was not sent at all; the
    // presence check above rules that out.
    EXPECT_EQ(HistoryField(qrf, 2), c.Start) << qrf;
    EXPECT_EQ(HistoryField(qrf, 5), "ZAVID") << qrf;
  }
}

// No execute hook is set here, so the query takes the real path through the connection manager
// accessor to the fake connection. This is what shows that the retriever asks for "DEFAULT", as
// another name would yield null.
TEST_F(PrescriptionHistoryTest, TheQueryGoesToTheDefaultServer) {
  Connections->Connection->QueueReply(HistoryReply({kHistoryMSH, kHistoryPID, kHistoryORC,
                                                    kHistoryRXO, kHistoryRXR}));
  TRef<IQDPrescriptionDataList> list = MakeRef<TQDPrescriptionDataList>();
  TPrescriptionHistoryMessageRetriever retriever;
  retriever.SetPatient(PatientPID());
  retriever.Run("77", list, TDateRangeFilter::drAll);
  const std::vector<TFakeHL7Request> requests = Connections->Connection->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Operation, "SendHL7Message");
  // The type handed to the connection and the type written in the message differ: the call is made
  // with mtORU_R while the MSH inside the body says QRY^R0R. Both are fixed here, so changing one
  // to agree with the other fails the test.
  EXPECT_EQ(requests[0].Type, THL7MessageType::mtORU_R);
  EXPECT_NE(requests[0].Body.find("|QRY^R0R|"), std::string::npos) << requests[0].Body;
  EXPECT_EQ(list->GetCount(), 1);
}

// One reply of the table and what must hold of the prescriptions read from it.
struct THistoryReplyCase {
  const char* Name;
  std::vector<std::string> Segments;
  // Checked with a fatal assertion before Check runs, so a Check may index prescriptions up to
  // Count - 1 without testing the length of the list again.
  int Count;
  // Left empty for the cases that expect no prescriptions; the loop tests it before the call,
  // because calling an empty std::function throws.
  std::function<void(const TRef<IQDPrescriptionDataList>&)> Check;
};

// Reads index 0 without looking at the count, so it may be used only on a prescription that has at
// least one medication item.
TRef<IQDMedicationItem> FirstItem(const TRef<IQDPrescriptionData>& prescription) {
  return Supports<IQDMedicationItem>(prescription->GetMedicationList()->Get(0));
}

// The same segments are queued twice, first as a stray reply and then as an ordinary one, and only
// the first is refused. The MSA text in the segments is thus not what decides; the way the fake
// connection delivers the reply is. The second run also shows that a retriever and its list can be
// used again after the exception.
TEST_F(PrescriptionHistoryTest, AReplyToAnotherQueryListsNothing) {
  Connections->Connection->QueueStrayReply(HistoryReply(
      {kHistoryMSH, "MSA|AA|OTHER-1", kHistoryPID, kHistoryORC, kHistoryRXO, kHistoryRXR}));
  TRef<IQDPrescriptionDataList> list = MakeRef<TQDPrescriptionDataList>();
  TPrescriptionHistoryMessageRetriever retriever;
  retriever.SetPatient(PatientPID());
  EXPECT_THROW(retriever.Run("77", list, TDateRangeFilter::drAll), EHL7QueryReplyMismatch);
  // The mismatch has to be found before any order is listed: the stray reply holds a complete
  // order group that would otherwise have left one prescription behind.
  EXPECT_EQ(list->GetCount(), 0);
  // The server's answer to this query is read.
  Connections->Connection->QueueReply(HistoryReply(
      {kHistoryMSH, "MSA|AA|OTHER-1", kHistoryPID, kHistoryORC, kHistoryRXO, kHistoryRXR}));
  retriever.Run("77", list, TDateRangeFilter::drAll);
  EXPECT_EQ(list->GetCount(), 1);
}

TEST_F(PrescriptionHistoryTest, EachOrderGroupWithARouteBecomesOnePrescription) {
  const std::string orc = kHistoryORC;
  const std::string rxo = kHistoryRXO;
  // RXO with pharmacy instructions `rxo6`, refills `refills` and substitutions `subst`.
  const auto rxoWith = [](const std::string& rxo6, const std::string& subst = "",
                          const std::string& refills = "", const std::string& rxo24 = "") {
    // The parameters do not stand in field order by name: the second is the substitution code in
    // RXO-9 and the third the refills in RXO-13, so rxoWith("", "N", "5") means no substitution
    // and five refills. The runs of separators place the values: four lead from RXO-9 to RXO-13
    // and eleven from there to RXO-24. Repetitions within RXO-6 or RXO-24 are joined with a tilde.
    return "RXO|5551^Amoxil 500 mg capsule^MIMS^TPUU|500||mg^mg|CAP^Capsule|" + rxo6 +
           "|Take one||" + subst + "||||" + refills + "|||||||||||" + rxo24;
  };
  const auto orcWith = [](const std::string& control, const std::string& parent) {
    // The control argument carries the segment name as well, as in "ORC|XO". The parent lands in
    // ORC-8, straight after the timing in ORC-7.
    return control + "|PL1^HALYARD|||||1^BD|" + parent;
  };
  const THistoryReplyCase cases[] = {
      {"two groups after one PID",
       {kHistoryMSH, kHistoryPID, orc, rxo, kHistoryRXR, "ORC|NW|PL2^HALYARD", rxo, kHistoryRXR},
       2,
       [](const TRef<IQDPrescriptionDataList>& list) {
         // The reply has one PID in front of two order groups, so the second prescription must
         // take its patient from the PID already read in that message. Each item must also point
         // back to its own prescription, not to the one read before.
         for (int index = 0; index < 2; ++index) {
           const TRef<IQDPrescriptionData> prescription = list->GetPrescription(index);
           ASSERT_TRUE(prescription->GetPID());
           EXPECT_EQ(prescription->GetPatientSurname(), "Citizen");
           EXPECT_EQ(prescription->GetMedicationList()->GetCount(), 1);
           EXPECT_EQ(FirstItem(prescription)->GetPrescriptionData(), prescription.get());
         }
         EXPECT_EQ(list->GetPrescription(1)->GetInternalID(), "PL2");
       }},
      {"the first group read whole",
       {kHistoryMSH, kHistoryPID,
        "ORC|NW|PL1^HALYARD||GRP1|||2^TDS&3^^20260102^20260202|||||"
        "123456A^Who^John^^^^MBBS|||20260101093000||||||||0299998888^WPN^PH|"
        "1 Main St^Harbour Clinic^Sydney^NSW^2000",
        kHistoryRXO, kHistoryRXR},
       1,
       [](const TRef<IQDPrescriptionDataList>& list) {
         // The values are traced from the ORC above: GRP1 is ORC-4, the timing 2^TDS&3 in ORC-7
         // splits into quantity 2, frequency TDS and interval 3, the telephone number is ORC-23
         // and the address ORC-24. The second component of ORC-24 is read as the name of the
         // practice.
         const TRef<IQDPrescriptionData> prescription = list->GetPrescription(0);
         EXPECT_EQ(prescription->GetInternalID(), "PL1");
         EXPECT_EQ(prescription->GetPrescriptionPlacerOrderNumberID(), "PL1");
         EXPECT_EQ(prescription->GetPrescriptionPlacerGroupNumberID(), "GRP1");
         EXPECT_EQ(prescription->GetDate(), EncodeDateTime(2026, 1, 1, 9, 30, 0, 0));
         EXPECT_EQ(prescription->GetPrescriptionStatusType(), TPrescriptionStatusType::pstNew);
         const TRef<IPrescriber> prescriber = prescription->GetPrescriber();
         EXPECT_EQ(prescriber->GetPrescriberNumber(), "123456A");
         EXPECT_EQ(prescriber->GetFamilyName(), "Who");
         EXPECT_EQ(prescriber->GetGivenName(), "John");
         EXPECT_EQ(prescriber->GetDegree(), "MBBS");
         EXPECT_EQ(prescriber->GetPhoneNumber(), "0299998888");
         EXPECT_EQ(prescriber->GetAddress(), "1 Main St");
         EXPECT_EQ(prescriber->GetPracticeName(), "Harbour Clinic");
         EXPECT_EQ(prescriber->GetSuburb(), "Sydney");
         EXPECT_EQ(prescriber->GetState(), "NSW");
         EXPECT_EQ(prescriber->GetPostcode(), "2000");
         const TRef<IQDMedicationItem> item = FirstItem(prescription);
         EXPECT_EQ(item->GetQuantity(), "2");
         EXPECT_EQ(item->GetFrequency(), "TDS");
         EXPECT_EQ(item->GetRepeatsInterval(), 3);
         EXPECT_EQ(item->GetStartDate(), EncodeDate(2026, 1, 2));
         EXPECT_EQ(item->GetEndDate(), EncodeDate(2026, 2, 2));
         EXPECT_EQ(item->GetName(), "Amoxil 500 mg capsule");
         EXPECT_EQ(item->GetDrugID(), "5551");
         EXPECT_EQ(item->GetDrugSourceID(), 2);
         // Put together from two fields, the amount 500 in RXO-2 and the unit mg in RXO-4, with a
         // blank between them.
         EXPECT_EQ(item->GetStrength(), "500 mg");
         EXPECT_EQ(item->GetInstructions(), "Take one");
         EXPECT_EQ(item->GetRoute(), "PO^Oral^HL70162");
         // The RXO here ends before RXO-13. Missing refills are kept as -1, which keeps them apart
         // from an order that states a number of repeats.
         EXPECT_EQ(item->GetRepeats(), -1);
         EXPECT_EQ(prescription->GetAnnotation(), "");
         const TRef<TRxPack> pack = item->GetPack();
         ASSERT_TRUE(pack);
         EXPECT_EQ(pack->GetForm(), "Capsule");
         EXPECT_EQ(pack->GetFormPBSCode(), "CAP");
         EXPECT_EQ(pack->SourcePrimaryKey(), "5551");
         EXPECT_EQ(pack->GetTermType(), "TPUU");
         EXPECT_EQ(pack->GetPBSMedicinalProduct(), "amoxicillin");
       }},
      {"an order without a route is not listed", {kHistoryMSH, kHistoryPID, orc, rxo}, 0, {}},
      {"a second route lists the prescription once",
       {kHistoryMSH, kHistoryPID, orc, rxo, kHistoryRXR, "RXR|IM^Intramuscular^HL70162"},
       1,
       [](const TRef<IQDPrescriptionDataList>& list) {
         // The first RXR lists the prescription and the second changes the item already listed, so
         // the last route wins. Adding to the list at every RXR would show the order twice.
         EXPECT_EQ(FirstItem(list->GetPrescription(0))->GetRoute(),
                   "IM^Intramuscular^HL70162");
       }},
      // A message names its own patient: the PID of the message before is not carried over.
      {"a second message without its own patient",
       {kHistoryMSH, kHistoryPID, orc, rxo, kHistoryRXR, kHistoryMSH, "ORC|NW|PL2^HALYARD", rxo,
        kHistoryRXR},
       1,
       [](const TRef<IQDPrescriptionDataList>& list) {
         EXPECT_TRUE(list->GetPrescription(0)->GetPID());
         EXPECT_EQ(list->GetPrescription(0)->GetInternalID(), "PL1");
       }},
      {"order control XO", {kHistoryMSH, kHistoryPID, orcWith("ORC|XO", ""), rxo, kHistoryRXR}, 1,
       [](const TRef<IQDPrescriptionDataList>& list) {
         EXPECT_EQ(list->GetPrescription(0)->GetPrescriptionStatusType(),
                   TPrescriptionStatusType::pstEdit);
       }},
      {"order controls CA, DC, RP and an unknown one",
       {kHistoryMSH, kHistoryPID, orcWith("ORC|CA", ""), rxo, kHistoryRXR, orcWith("ORC|DC", ""), rxo,
        kHistoryRXR, orcWith("ORC|RP", ""), rxo, kHistoryRXR, orcWith("ORC|xo", ""), rxo,
        kHistoryRXR},
       4,
       [](const TRef<IQDPrescriptionDataList>& list) {
         EXPECT_EQ(list->GetPrescription(0)->GetPrescriptionStatusType(),
                   TPrescriptionStatusType::pstCancel);
         EXPECT_EQ(list->GetPrescription(1)->GetPrescriptionStatusType(),
                   TPrescriptionStatusType::pstCease);
         EXPECT_EQ(list->GetPrescription(2)->GetPrescriptionStatusType(),
                   TPrescriptionStatusType::pstReissue);
         // The control codes are compared with letter case: "xo" is not taken as XO, which would
         // give pstEdit, but falls back to pstNew like a code that is not known.
         EXPECT_EQ(list->GetPrescription(3)->GetPrescriptionStatusType(),
                   TPrescriptionStatusType::pstNew);
       }},
      {"ORC-8 under each namespace",
       {kHistoryMSH, kHistoryPID, orcWith("ORC|NW", "ABC123&PRESCRIPTION_EPRESCRIBING&&L"), rxo, kHistoryRXR,
        orcWith("ORC|NW", "ABC124&PRESCRIPTION_PAPER&&L"), rxo, kHistoryRXR,
        orcWith("ORC|NW", "ABC125&OTHER&&L"), rxo, kHistoryRXR,
        orcWith("ORC|NW", ""), rxo, kHistoryRXR},
       4,
       [](const TRef<IQDPrescriptionDataList>& list) {
         // ORC-8 holds the token and its namespace as subcomponents. Both prescription namespaces
         // keep the token and choose electronic or paper; under OTHER the token ABC125 is dropped,
         // and the selection is then paper, the same as for an empty ORC-8.
         const struct {
           const char* Token;
           TPrescriptionSelectionType Selection;
         } expected[] = {{"ABC123", TPrescriptionSelectionType::psltElectronic},
                         {"ABC124", TPrescriptionSelectionType::psltPaper},
                         {"", TPrescriptionSelectionType::psltPaper},
                         {"", TPrescriptionSelectionType::psltPaper}};
         for (int index = 0; index < 4; ++index) {
           const TRef<IQDPrescriptionData> prescription = list->GetPrescription(index);
           EXPECT_EQ(prescription->GetPrescriptionToken()->GetToken(), expected[index].Token)
               << index;
           EXPECT_EQ(prescription->GetPrescriptionSelection(), expected[index].Selection) << index;
         }
       }},
      {"a telephone authority's numbers",
       {kHistoryMSH, kHistoryPID, orc, rxoWith("Authority Required Code^12345-678^L"), kHistoryRXR}, 1,
       [](const TRef<IQDPrescriptionDataList>& list) {
         const TRef<IQDMedicationItem> item = FirstItem(list->GetPrescription(0));
         EXPECT_EQ(item->GetAuthorityType(), TAuthorityType::authTelephone);
         // The number 12345-678 is split at the dash: the part before it is the approval number
         // and the part after it the form number, which also serves as the prescription's script
         // number.
         EXPECT_EQ(item->GetAuthorityApprovalNumber(), "12345");
         EXPECT_EQ(item->GetAuthorityFormNumber(), "678");
         EXPECT_EQ(list->GetPrescription(0)->GetScriptNumber(), "678");
       }},
      {"a section 100 drug with an authority number without a dash",
       {kHistoryMSH, kHistoryPID, orc,
        rxoWith("S100^Section 100^L~Authority Required Code^9876^L~REG24^^L~PREVAUTH^^L"),
        kHistoryRXR},
       1,
       [](const TRef<IQDPrescriptionDataList>& list) {
         const TRef<IQDMedicationItem> item = FirstItem(list->GetPrescription(0));
         // The section 100 entry decides the type although an authority number is also present.
         // With no dash in 9876, the whole number is used for both the approval and the form.
         // REG24 and PREVAUTH count by being there, since their second component is empty.
         EXPECT_EQ(item->GetAuthorityType(), TAuthorityType::authSec100);
         EXPECT_EQ(item->GetAuthorityApprovalNumber(), "9876");
         EXPECT_EQ(item->GetAuthorityFormNumber(), "9876");
         EXPECT_TRUE(item->GetRegulation24());
         EXPECT_TRUE(item->GetReceivedAuthorityPreviously());
       }},
      {"a streamlined authority and the flags of RXO-6",
       {kHistoryMSH, kHistoryPID, orc,
        rxoWith("4321^Streamlined^aushic~CLOSING_THE_GAP^y^L^CTG07~EMERGENCY_SUPPLY^Y^L~"
                "ARN^R-1^L~ACTIVE_INGREDIENT_PRESCRIBING^ingredientonly^L~"
                "SCRIPT_TYPE^RPBS^L^^Restricted benefit"),
        kHistoryRXR},
       1,
       [](const TRef<IQDPrescriptionDataList>& list) {
         const TRef<IQDPrescriptionData> prescription = list->GetPrescription(0);
         const TRef<IQDMedicationItem> item = FirstItem(prescription);
         EXPECT_EQ(item->GetAuthorityType(), TAuthorityType::authStreamlined);
         // The code is taken from the second component of the entry, so the result is the text
         // "Streamlined" and not the identifier 4321.
         EXPECT_EQ(item->GetStreamlinedAuthorityCode(), "Streamlined");
         // The value in the reply is a lower-case y, so this flag is read without regard to letter
         // case, unlike the consent entry in RXO-24.
         EXPECT_TRUE(item->GetClosingTheGap());
         EXPECT_EQ(item->GetCTGAnnotation(), "CTG07");
         EXPECT_TRUE(prescription->GetEmergencySupply());
         EXPECT_EQ(item->GetAuthorisationReferenceNumber(), "R-1");
         EXPECT_EQ(prescription->GetActiveIngredientPrescribingType(),
                   TActiveIngredientPrescribingType::aiptActiveIngredientOnly);
         EXPECT_EQ(item->GetPrescriptionType(), TPrescriptionType::ptRPBS);
         EXPECT_TRUE(prescription->GetRPBS());
         EXPECT_FALSE(prescription->GetPBS());
         // Not a custom drug: the prescribing status stays the catalogue's.
         EXPECT_EQ(item->GetPack()->GetPrescribingStatus(), "");
       }},
      {"refills as letters and a lower-case g",
       {kHistoryMSH, kHistoryPID, orc, rxoWith("", "g", "two"), kHistoryRXR}, 1,
       [](const TRef<IQDPrescriptionDataList>& list) {
         const TRef<IQDMedicationItem> item = FirstItem(list->GetPrescription(0));
         // Refills that are not a number do not stop the reading. The item keeps -1, as if the
         // field were missing, while the pack shows 0; with a readable "5" both hold 5.
         EXPECT_EQ(item->GetRepeats(), -1);
         EXPECT_EQ(item->GetPack()->GetNumberRepeats(), 0);
         EXPECT_TRUE(item->GetAllowBrandSubstitution());
       }},
      {"refills as a number and no substitution",
       {kHistoryMSH, kHistoryPID, orc, rxoWith("", "N", "5"), kHistoryRXR}, 1,
       [](const TRef<IQDPrescriptionDataList>& list) {
         const TRef<IQDMedicationItem> item = FirstItem(list->GetPrescription(0));
         EXPECT_EQ(item->GetRepeats(), 5);
         EXPECT_EQ(item->GetPack()->GetNumberRepeats(), 5);
         EXPECT_FALSE(item->GetAllowBrandSubstitution());
       }},
      {"consent N excludes, n does not",
       {kHistoryMSH, kHistoryPID, orc, rxoWith("", "", "", "MY_SL_CONSENT^N^L~SEND_TO_PHARMACY^Y^L~"
                                              "NAME_OF_PHARMACY^Corner Chemist^L~^NoCode^L"),
        kHistoryRXR, orc, rxoWith("", "", "", "MY_SL_CONSENT^n^L"), kHistoryRXR},
       2,
       [](const TRef<IQDPrescriptionDataList>& list) {
         const TRef<IQDPrescriptionData> first = list->GetPrescription(0);
         // Only a capital N excludes: the second order of this reply carries a lower-case n and
         // must stay included.
         EXPECT_TRUE(first->GetExcludeASL());
         EXPECT_EQ(first->GetSendToPharmacyString(), "Y");
         EXPECT_EQ(first->GetNameOfPharmacy(), "Corner Chemist");
         EXPECT_FALSE(list->GetPrescription(1)->GetExcludeASL());
         // Every entry with an identifier is a mapping of the pack, before the give code's "PK".
         const TRef<IRxCodeMappings> mappings = FirstItem(first)->GetPack()->GetMappings();
         // Three of the four RXO-24 entries have an identifier and become mappings; "^NoCode" has
         // none and is skipped. The give code's own mapping follows them, which makes 3 + 1 = 4.
         // The count is a fatal check because the entry at index 0 is read next.
         ASSERT_EQ(mappings->GetCount(), 4);
         const TRef<IRxCodeMappingItem> consent = Supports<IRxCodeMappingItem>(mappings->Get(0));
         EXPECT_EQ(consent->GetCodeValue(), "MY_SL_CONSENT");
         EXPECT_EQ(consent->GetCodeSubType(), "N");
         EXPECT_EQ(consent->GetCodeType(), "L");
       }},
      {"extemporaneous is no controlled substance; S8 is",
       {kHistoryMSH, kHistoryPID, orc, rxoWith("EP^Extemporaneous Drugs^L"), kHistoryRXR, orc,
        rxoWith("S8^Schedule 8 Controlled Drugs^L"), kHistoryRXR},
       2,
       [](const TRef<IQDPrescriptionDataList>& list) {
         const TRef<TRxPack> extemporaneous = FirstItem(list->GetPrescription(0))->GetPack();
         EXPECT_TRUE(extemporaneous->IsExtemporaneous());
         const TRef<TRxPack> controlled = FirstItem(list->GetPrescription(1))->GetPack();
         EXPECT_FALSE(controlled->IsExtemporaneous());
         for (const char* state : {"NSW", "VIC", "QLD", "WA"}) {
           EXPECT_FALSE(extemporaneous->IsControlledSubstance(state)) << state;
           EXPECT_TRUE(controlled->IsControlledSubstance(state)) << state;
         }
       }},
      {"a custom drug's pack from RXO-12",
       {kHistoryMSH, kHistoryPID, orc,
        "RXO|^Magic mouthwash^CUSTOM-DRUG|10||mL^mL|MW^Mouthwash|SCRIPT_TYPE^Private^L^^"
        "Non-PBS||||||^200 mL^^^1x2|3",
        kHistoryRXR},
       1,
       [](const TRef<IQDPrescriptionDataList>& list) {
         const TRef<IQDMedicationItem> item = FirstItem(list->GetPrescription(0));
         EXPECT_TRUE(item->GetIsCustomDrug());
         EXPECT_EQ(item->GetDrugSourceID(), -1);
         EXPECT_EQ(item->GetPrescriptionType(), TPrescriptionType::ptPrivate);
         const TRef<TRxPack> pack = item->GetPack();
         // RXO-12 is ^200 mL^^^1x2. The second component is split at the blank into volume 200 and
         // unit mL, and the fifth at the x into 1 unit per pack and 2 packs.
         EXPECT_EQ(pack->GetPackUnitVolume(), "200");
         EXPECT_EQ(pack->GetPackUnitVolUnits(), "mL");
         EXPECT_EQ(pack->GetUnitsPerPack(), 1);
         EXPECT_EQ(pack->GetNumberOfPacks(), 2);
         // The fifth component of the SCRIPT_TYPE entry is taken over here because the drug is a
         // custom one. For a catalogue drug the same component is ignored, as the streamlined case
         // checks.
         EXPECT_EQ(pack->GetPrescribingStatus(), "Non-PBS");
       }},
      {"notes, telephone and e-mail OBX",
       {kHistoryMSH, kHistoryPID, orc, rxo, kHistoryRXR,
        "OBX|1|FT|10160-0^History of medication use Narrative^LN||Taken with food",
        "OBX|2|ST|428481002^telephone number^sct||0400 111 222",
        "OBX|3|ST|424966008^Email Address^SCT||jane@example.org",
        "OBX|4|ST|428481002^Phone^SCT||0499 999 999"},
       1,
       [](const TRef<IQDPrescriptionDataList>& list) {
         const TRef<IQDPrescriptionData> prescription = list->GetPrescription(0);
         EXPECT_EQ(prescription->GetNotes(), "Taken with food");
         // The second OBX is accepted although its text and coding system are in lower case. The
         // fourth has the same code under the text "Phone" and must not replace the number already
         // read.
         EXPECT_EQ(prescription->GetPrescriptionToken()->GetMobileNumber(), "0400 111 222");
         EXPECT_EQ(prescription->GetPrescriptionToken()->GetEmailAddress(), "jane@example.org");
       }},
      {"order segments before the first ORC are skipped",
       {kHistoryMSH, kHistoryPID, rxo, kHistoryRXR, "OBX|1|ST|428481002^Telephone Number^SCT||1",
        orc, rxo, kHistoryRXR},
       1,
       [](const TRef<IQDPrescriptionDataList>& list) {
         // The OBX in front of the first ORC carries the number "1". An empty result shows that it
         // was neither given to the order that follows nor kept for later.
         EXPECT_EQ(list->GetPrescription(0)->GetPrescriptionToken()->GetMobileNumber(), "");
       }},
      {"a reply without orders", {kHistoryMSH, "MSA|AA|1"}, 0, {}},
  };
  for (const THistoryReplyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    bool completed = false;
    const TRef<IQDPrescriptionDataList> list = ReadHistory(HistoryReply(c.Segments), &completed);
    // Completion is expected in every case of the table, including those that list nothing: a
    // reply without usable orders is a finished retrieval and not a failure.
    EXPECT_TRUE(completed);
    ASSERT_EQ(list->GetCount(), c.Count);
    if (c.Check) c.Check(list);
  }
}

// The patient of a message holds for all its orders, so the second message accounts for two of the
// three log lines, PL2 and PL3, and the third message for PL4. An order left out does not end the
// retrieval.
TEST_F(PrescriptionHistoryTest, AnotherPatientsScriptsAreLeftOutAndLogged) {
  // Asked for patient 77: a second message naming patient 78, and a PID without PID-2.
  const TRef<IQDPrescriptionDataList> list = ReadHistory(HistoryReply(
      {kHistoryMSH, kHistoryPID, kHistoryORC, kHistoryRXO, kHistoryRXR, kHistoryMSH,
       "PID|1|78^^^HOMEAF|||Other^Olive||19700101|F", "ORC|NW|PL2^HALYARD", kHistoryRXO,
       kHistoryRXR, "ORC|NW|PL3^HALYARD", kHistoryRXO, kHistoryRXR, kHistoryMSH,
       "PID|1||MRN9^^^HOMEAF^MR||Nobody^Ned", "ORC|NW|PL4^HALYARD", kHistoryRXO, kHistoryRXR}));
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetPrescription(0)->GetInternalID(), "PL1");
  EXPECT_EQ(list->GetPrescription(0)->GetPatientSurname(), "Citizen");
  const std::vector<std::string> logged = HistoryLog->LinesWith("belongs to another patient");
  EXPECT_EQ(logged.size(), 3u);
  // The log must not show the other patient's name. The search respects letter case, so the word
  // "another" in the log line itself does not match "Other".
  for (const std::string& line : logged) EXPECT_EQ(line.find("Other"), std::string::npos) << line;
}

// One matching identifier is enough unless another one contradicts it. MRN2 in the register where
// the patient has MRN1 rules the message out even though PID-2 agrees, while X5 from a register
// the patient is not known by is passed over. A number counts only together with its authority and
// type, so 77 alone or 77 under OTHERAF does not match.
TEST_F(PrescriptionHistoryTest, OnlyAMessageWhosePIDIdentifiesThePatientIsListed) {
  // The patient asked for is known by PID-2 77 of HOMEAF (no type) and PID-3 MRN1 of HOMEAF, MR.
  const TRef<IPID> patient =
      PIDOf("PID|1|77^^^HOMEAF|MRN1^^^HOMEAF^MR||Citizen^Jane||19600101|F");
  const struct {
    const char* Name;
    const char* PID;  // "" for a message without a PID
    bool Listed;
  } cases[] = {
      {"the same PID-2", "PID|1|77^^^HOMEAF|||Citizen^Jane", true},
      {"the same PID-3 alone", "PID|1||MRN1^^^HOMEAF^MR||Citizen^Jane", true},
      {"both, and a number of a register the patient is not known by",
       "PID|1|77^^^HOMEAF|MRN1^^^HOMEAF^MR~X5^^^LAB^MR||Citizen^Jane", true},
      {"PID-2's number under another authority", "PID|1|77^^^OTHERAF|||Other^Olive", false},
      {"PID-2's number without an authority", "PID|1|77|||Other^Olive", false},
      {"PID-2's number with another type", "PID|1|77^^^HOMEAF^PI|||Other^Olive", false},
      {"PID-3's number under another authority", "PID|1||MRN1^^^CLINICB^MR||Other^Olive", false},
      {"PID-2 the same, PID-3 another number of the patient's register",
       "PID|1|77^^^HOMEAF|MRN2^^^HOMEAF^MR||Other^Olive", false},
      {"no identifiers", "PID|1||||Nobody^Ned", false},
      // The authority and the type compare as the record compares them: letter case aside, by
      // the universal ID where both have one.
      {"PID-2's authority in other letters", "PID|1|77^^^homeaf|||Citizen^Jane", true},
      {"PID-3's authority and type in other letters", "PID|1||MRN1^^^HomeAF^mr||Citizen^Jane",
       true},
      {"PID-2's authority with a universal ID", "PID|1|77^^^HOMEAF&1.2.36.1&ISO|||Citizen^Jane",
       true},
      {"PID-2's number in other letters under another authority",
       "PID|1|77^^^OTHERAF&1.2.36.1&ISO|||Other^Olive", false},
      // No identifier, but the patient's names and birth date: the record's rule takes it.
      {"no identifiers, the patient's names and birth date", "PID|1||||Citizen^Jane||19600101",
       true},
      {"no identifiers, the names without the birth date", "PID|1||||Citizen^Jane", false},
      {"no PID", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The log is shared by all cases of the loop. Without clearing it, the counts below would
    // include lines from earlier cases, because each rejected order is written with the same
    // number PL1.
    HistoryLog->Clear();
    std::vector<std::string> segments = {kHistoryMSH};
    // An empty text means the case has no PID segment at all, which is not the same as a PID
    // without identifiers; the two lead to different log lines.
    if (*c.PID) segments.push_back(c.PID);
    for (const char* segment : {kHistoryORC, kHistoryRXO, kHistoryRXR}) segments.push_back(segment);
    const TRef<IQDPrescriptionDataList> list =
        ReadHistory(HistoryReply(segments), nullptr, patient);
    ASSERT_EQ(list->GetCount(), c.Listed ? 1 : 0);
    const char* logged = *c.PID ? "the order PL1 belongs to another patient and was left out"
                                : "the order PL1 names no patient and was left out";
    // Exactly one line for an order left out and none for a listed one, so an order can neither
    // disappear silently nor be reported twice.
    EXPECT_EQ(HistoryLog->LinesWith(logged).size(), c.Listed ? 0u : 1u);
  }
}

TEST_F(PrescriptionHistoryTest, AnAuthorityWithAUniversalIDIsThatID) {
  const TRef<IPID> patient = PIDOf("PID|1|77^^^HOMEAF&1.2.36.1&ISO|||Citizen^Jane||19600101|F");
  const struct {
    const char* PID;
    bool Listed;
  } cases[] = {
      {"PID|1|77^^^HOMEAF&1.2.36.1&ISO|||Citizen^Jane", true},
      {"PID|1|77^^^homeaf&1.2.36.1&iso|||Citizen^Jane", true},
      {"PID|1|77^^^&1.2.36.1&ISO|||Citizen^Jane", true},
      {"PID|1|77^^^HOMEAF|||Citizen^Jane", true},
      {"PID|1|77^^^OTHERAF&1.2.36.1&ISO|||Citizen^Jane", true},
      {"PID|1|77^^^HOMEAF&1.2.36.2&ISO|||Other^Olive", false},
      {"PID|1|77^^^&1.2.36.2&ISO|||Other^Olive", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.PID);
    const TRef<IQDPrescriptionDataList> list =
        ReadHistory(HistoryReply({kHistoryMSH, c.PID, kHistoryORC, kHistoryRXO, kHistoryRXR}),
                    nullptr, patient);
    EXPECT_EQ(list->GetCount(), c.Listed ? 1 : 0);
  }
}

// The script history and the record take one rule: a family on one Medicare card, each with a
// clinic's record number, lists the scripts of the patient asked for and no other's.
TEST_F(PrescriptionHistoryTest, AFamilysScriptsAreEachPersonsOwn) {
  // First is the patient asked for and Later the one named in the reply; Same says whether they
  // are one person. A shared card number must not be enough to list the script when the clinic's
  // record numbers differ.
  for (const TFamilyPIDs& pids : FamilyPIDs()) {
    SCOPED_TRACE(pids.Name);
    const TRef<IQDPrescriptionDataList> list =
        ReadHistory(HistoryReply({kHistoryMSH, pids.Later, kHistoryORC, kHistoryRXO, kHistoryRXR}),
                    nullptr, PIDOf(pids.First));
    EXPECT_EQ(list->GetCount(), pids.Same ? 1 : 0);
  }
}

TEST_F(PrescriptionHistoryTest, AKeyAloneIsAPID2WithoutAuthorityOrType) {
  // SetPatient is left out on purpose, so the key given to Run is all there is to compare with. It
  // behaves like a PID-2 with neither authority nor type: a bare 77 matches, while 77 under HOMEAF
  // is a different identifier and lists nothing.
  const auto read = [](const std::string& pid) {
    TRef<IQDPrescriptionDataList> list = MakeRef<TQDPrescriptionDataList>();
    TPrescriptionHistoryMessageRetriever retriever;
    const std::string reply = HistoryReply({kHistoryMSH, pid, kHistoryORC, kHistoryRXO, kHistoryRXR});
    retriever.SetOnHL7Execute([reply](THL7Combo&) { return reply; });
    retriever.Run("77", list, TDateRangeFilter::drAll);
    return list->GetCount();
  };
  EXPECT_EQ(read("PID|1|77|||Citizen^Jane"), 1);
  EXPECT_EQ(read("PID|1|77^^^HOMEAF|||Citizen^Jane"), 0);
  EXPECT_EQ(read("PID|1|78|||Other^Olive"), 0);
}

TEST_F(PrescriptionHistoryTest, AnUnreadableTimeOrAnEmptyReplyEndsTheRetrieval) {
  // The bad time is in ORC-15 and the reply has no RXO or RXR, so the error must come up while the
  // ORC is read and not when the prescription is listed.
  EXPECT_THROW(ReadHistory(HistoryReply({kHistoryMSH, kHistoryPID, "ORC|NW|PL1|||||||||||||2026x101"})),
               EHL7DateTimeConversion);
  EXPECT_THROW(ReadHistory(""), Exception);
}

// ---- The worker thread

class PrescriptionHistoryThreadTest : public PrescriptionHistoryTest {
 protected:
  std::unique_ptr<TPrescriptionHistoryMessageRetrieverThread> NewThread(
      const std::string& reply) {
    auto thread = std::make_unique<TPrescriptionHistoryMessageRetrieverThread>(
        std::make_unique<TQueueDispatcher>(MainThread));
    // The reply is copied into the hook because the worker calls it after this function has
    // returned and the caller's text may be gone. The hook is set before Run starts the worker.
    thread->Retriever().SetOnHL7Execute([reply](THL7Combo&) { return reply; });
    return thread;
  }
  std::string TwoPrescriptions() {
    // Eight segments, MSH and PID and two groups of three. The progress test expects exactly eight
    // steps and the termination test counts on the position of each segment, so adding one here
    // changes both.
    return HistoryReply({kHistoryMSH, kHistoryPID, kHistoryORC, kHistoryRXO, kHistoryRXR,
                         kHistoryORC, kHistoryRXO, kHistoryRXR});
  }

  // The dispatchers of the threads refer to this queue. It belongs to the fixture and thus
  // outlives a thread held by a local variable of the test.
  TMainThreadQueue MainThread;
  const std::thread::id FMainId = std::this_thread::get_id();
};

TEST_F(PrescriptionHistoryThreadTest, ProgressAndCompletionRunOnTheMainThread) {
  auto thread = NewThread(TwoPrescriptions());
  std::vector<std::pair<int, int>> progress;
  int completions = 0;
  bool onMain = true;
  thread->SetOnProgress([&](std::int32_t parts, std::int32_t total) {
    // The results are combined with and, so a single call on the wrong thread leaves the flag
    // false whatever the later calls do.
    onMain = onMain && std::this_thread::get_id() == FMainId;
    progress.emplace_back(parts, total);
  });
  thread->SetOnComplete([&] {
    onMain = onMain && std::this_thread::get_id() == FMainId;
    ++completions;
  });
  thread->SetOnFailed([](const std::string& reason) { ADD_FAILURE() << reason; });
  TRef<IQDPrescriptionDataList> list = MakeRef<TQDPrescriptionDataList>();
  thread->Run(PatientPID(), list, TDateRangeFilter::dr12Months);
  EXPECT_EQ(thread->Retriever().PIDKey(), "77");
  // The callbacks run inside this loop, on the test's thread. Calling WaitFor without pumping
  // first would leave the worker waiting for a progress call that nobody runs.
  ASSERT_TRUE(MainThread.PumpUntil([&] { return completions > 0; }, 10s));
  // The worker has to be finished before the list and the failure text are read, as both are
  // filled by it.
  thread->WaitFor();
  EXPECT_TRUE(onMain);
  EXPECT_EQ(completions, 1);
  // One step for each segment of the reply, counted from 1 to the total. The size is asserted
  // first because the loop below reads eight entries.
  ASSERT_EQ(progress.size(), 8u);
  for (int index = 0; index < 8; ++index)
    EXPECT_EQ(progress[index], std::make_pair(index + 1, 8));
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(thread->FailureMessage(), "");
}

TEST_F(PrescriptionHistoryThreadTest, AFailureIsReportedOnTheMainThread) {
  struct Case {
    const char* Name;
    const char* Reply;  // null: the server fails
    const char* Reason;
  } const cases[] = {
      {"a failing server", nullptr, "Connection refused"},
      {"an unreadable time", "MSH|^~\\&|S\rORC|NW|PL1|||||||||||||2026x101\r", "Invalid"},
  };
  // Held outside the loop, so each new thread replaces one that has already failed and ended. The
  // last assignment after the loop then shows that a failure does not prevent a further retrieval.
  std::unique_ptr<TPrescriptionHistoryMessageRetrieverThread> thread;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    thread = std::make_unique<TPrescriptionHistoryMessageRetrieverThread>(
        std::make_unique<TQueueDispatcher>(MainThread));
    if (c.Reply) {
      const std::string reply = c.Reply;
      thread->Retriever().SetOnHL7Execute([reply](THL7Combo&) { return reply; });
    } else {
      // Without an execute hook this case goes through the connection, and the queued exception is
      // thrown on the worker's side. The other case answers from the hook, which is why the
      // connection has seen just one request when the loop ends.
      Connections->Connection->QueueFailure(
          [] { throw EHL7ConnectException("Connection refused"); });
    }
    std::string reason;
    bool failedOnMain = false;
    bool completed = false;
    thread->SetOnComplete([&] { completed = true; });
    thread->SetOnFailed([&](const std::string& text) {
      failedOnMain = std::this_thread::get_id() == FMainId;
      reason = text;
    });
    thread->Run(PatientPID(), MakeRef<TQDPrescriptionDataList>(), TDateRangeFilter::dr2Weeks);
    ASSERT_TRUE(MainThread.PumpUntil([&] { return !reason.empty(); }, 10s));
    // Waiting here also protects the callbacks, which hold the loop's local variables by
    // reference: the worker must be done before these go out of scope at the end of the round.
    thread->WaitFor();
    EXPECT_TRUE(failedOnMain);
    EXPECT_FALSE(completed);
    EXPECT_NE(reason.find(c.Reason), std::string::npos) << reason;
    EXPECT_EQ(thread->FailureMessage(), reason);
  }
  ASSERT_EQ(Connections->Connection->Requests().size(), 1u);

  // Another range can be asked for at once with a new thread.
  Connections->Connection->QueueReply(TwoPrescriptions());
  thread = std::make_unique<TPrescriptionHistoryMessageRetrieverThread>(
      std::make_unique<TQueueDispatcher>(MainThread));
  bool done = false;
  TRef<IQDPrescriptionDataList> list = MakeRef<TQDPrescriptionDataList>();
  thread->SetOnComplete([&] { done = true; });
  thread->Run(PatientPID(), list, TDateRangeFilter::dr1Month);
  ASSERT_TRUE(MainThread.PumpUntil([&] { return done; }, 10s));
  EXPECT_EQ(list->GetCount(), 2);
}

TEST_F(PrescriptionHistoryThreadTest, ATerminationMidReplyStopsWithoutCompletion) {
  auto thread = NewThread(TwoPrescriptions());
  std::vector<int> parts;
  bool completed = false;
  bool failed = false;
  TPrescriptionHistoryMessageRetrieverThread* running = thread.get();
  thread->SetOnProgress([&](std::int32_t part, std::int32_t) {
    parts.push_back(part);
    // Step 6 is the second ORC. The first prescription was listed at step 5 with its RXR, and the
    // second would need the RXR at step 8, so one prescription remains in the list. The request is
    // made inside the progress call the worker is waiting for, so it is in place before step 7 can
    // start.
    if (part == 6) running->Terminate();
  });
  thread->SetOnComplete([&] { completed = true; });
  thread->SetOnFailed([&](const std::string&) { failed = true; });
  TRef<IQDPrescriptionDataList> list = MakeRef<TQDPrescriptionDataList>();
  thread->Run(PatientPID(), list, TDateRangeFilter::dr12Months);
  ASSERT_TRUE(MainThread.PumpUntil([&] { return parts.size() == 6; }, 10s));
  thread->WaitFor();
  // Nothing more is posted once the thread has ended.
  EXPECT_FALSE(MainThread.PumpUntil([] { return false; }, 50ms));
  EXPECT_EQ(parts, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // A termination is neither a success nor a failure, so neither callback may run. Code that waits
  // for one of them must not expect it after Terminate.
  EXPECT_FALSE(completed);
  EXPECT_FALSE(failed);
  // What was read before the request stays in the list.
  EXPECT_EQ(list->GetCount(), 1);
}

TEST_F(PrescriptionHistoryThreadTest, DestroyingAThreadWaitingForTheMainThreadDoesNotHang) {
  auto thread = NewThread(TwoPrescriptions());
  // Atomic because the callback would write it from whichever thread ran it, and the test must be
  // able to read it without a race even if that were the wrong one.
  std::atomic<bool> progressRan{false};
  thread->SetOnProgress([&](std::int32_t, std::int32_t) { progressRan = true; });
  thread->SetOnComplete([] { ADD_FAILURE() << "completed"; });
  thread->Run(PatientPID(), MakeRef<TQDPrescriptionDataList>(), TDateRangeFilter::dr12Months);
  // The worker now waits for its first progress call, which the main thread never runs.
  std::this_thread::sleep_for(50ms);
  const auto started = std::chrono::steady_clock::now();
  // This thread is the only one that pumps the queue, and it is blocked here while the destructor
  // runs. The destructor must therefore end the worker's wait itself; joining the worker first
  // would leave each waiting for the other.
  thread.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // The call left in the queue is dropped when it is finally run.
  MainThread.PumpUntil([] { return false; }, 50ms);
  // The queued call outlives the thread object it came from. It must notice that the wait was
  // given up and return without running the progress callback.
  EXPECT_FALSE(progressRan);
}

}  // namespace
}  // namespace halyard
