// The patient's clinical-history object against the fake messaging server on the loopback
// address: the history asked once after a success and again after a failure (logged without
// the patient), the patient change that keeps or drops what is held, the edited history sent,
// and the factory the editing model uses; the past-history summary read from a history with
// the history archetype, and what the patient's record holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/EHRObjectIntf.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/util/HL7PatientIdentity.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "history/HL7EHREdit.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLImpl.h"
#include "support/LinesLog.h"
#include "support/PatientPairs.h"
#include "support/ServerAnswer.h"
#include "util/ebTable.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/VMRHL7V2Writer.h"

namespace halyard {
namespace {

constexpr const char* kEHRTestPID = "PID|1|77|||Citizen^Jane||19600101|F|||1 High St^^Town";

std::string EHRHistoryReply() {
  return std::string(kLoopbackReplyHeader) + kEHRTestPID +
         "\rOBR|1\rOBX|1|ST|NOTE^Note^L||Asthma||||||F\r";
}

TRef<IPID> EHRTestPID(const std::string& text) {
  TRef<IPID> pid;
  EXPECT_TRUE(THL7ComboBase::SegmentFromString("PID", text, pid));
  return pid;
}

class EHRDataTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    RunningTestFramework().FLog = Log;
    RegisterHL7Client();
    FResponder = [this](const std::string&, const std::string&) { return Reply; };
  }
  void TearDown() override {
    SetEHRObjectFactory(nullptr);
    UnregisterHL7Client();
    RunningTestFramework().FLog = nullptr;
    THL7LoopbackTest::TearDown();
  }
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  std::string Reply;
};

TEST_F(EHRDataTest, HistoryIsAskedOnceAfterASuccessAndAgainAfterAFailure) {
  TRef<TEHRData> ehr = TEHRData::CreateForPID(EHRTestPID(kEHRTestPID));
  Reply = std::string(kLoopbackReplyHeader).replace(
      std::string(kLoopbackReplyHeader).find("MSA|AA"), 6, "MSA|AE");
  EXPECT_EQ(ehr->PastHistory()->RowCount(), 0);
  EXPECT_FALSE(ehr->DataRetrieved());
  EXPECT_EQ(Bodies().size(), 1u);
  const auto failures = Log->LinesWith(kEHRHistoryFetchFailed);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].find("Citizen"), std::string::npos) << failures[0];

  Reply = EHRHistoryReply();
  ehr->PastHistory();
  EXPECT_TRUE(ehr->DataRetrieved());
  // As the server sent it: its acknowledgement names the query.
  ASSERT_EQ(Bodies().size(), 2u);
  EXPECT_EQ(ehr->GetPatientHistoryORU(), AnswerAsServer(Bodies().back(), Reply));
  ehr->PastHistory();
  ehr->RetrievePatientHistory();
  EXPECT_EQ(Bodies().size(), 2u);

  // A dead server: nothing changes and the next call asks again.
  TRef<TEHRData> empty = TEHRData::CreateForEHRData("", "");
  EXPECT_FALSE(empty->DataRetrieved());
  GoSilent();
  empty->RetrievePatientHistory();
  EXPECT_FALSE(empty->DataRetrieved());
  EXPECT_EQ(Bodies().size(), 3u);
  empty->RetrievePatientHistory();
  EXPECT_EQ(Bodies().size(), 4u);

  // History at hand is never asked for.
  TRef<TEHRData> given = TEHRData::CreateForEHRData(EHRHistoryReply(), "");
  EXPECT_TRUE(given->DataRetrieved());
  given->PastHistory();
  EXPECT_EQ(Bodies().size(), 4u);
}

// A server without a history for the patient answers with a bare acknowledgement: that is no
// history, and the patient's record keeps the patient (the editor shows and sends them).
TEST_F(EHRDataTest, AnAcknowledgementWithoutAPatientIsNoHistory) {
  TRef<TEHRData> ehr = TEHRData::CreateForPID(EHRTestPID(kEHRTestPID));
  Reply = kLoopbackReplyHeader;
  ehr->RetrievePatientHistory();
  EXPECT_TRUE(ehr->DataRetrieved()) << "the server answered: it is not asked again";
  EXPECT_EQ(ehr->GetPatientHistoryORU(), "");
  ehr->RetrievePatientHistory();
  EXPECT_EQ(Bodies().size(), 1u);
  const TRef<IPID> pid = ehr->GetEMRHL7()->GetPID();
  ASSERT_TRUE(pid);
  EXPECT_EQ(pid->GetPatient_Name(0)->GetFamilyName(), "Citizen");
  EXPECT_EQ(pid->GetDate_Of_Birth(), "19600101");
}

// A namesake with another number, card or hospital is another patient: the record of the first
// is never kept for it.
TEST_F(EHRDataTest, ThePatientPairsKeepTheRecordOnlyForTheSamePatient) {
  for (const TPatientPair& pair : PatientPairs()) {
    SCOPED_TRACE(pair.Name);
    TRef<TEHRData> ehr = TEHRData::CreateForPID(EHRTestPID(pair.First));
    ehr->SetPatientHistoryORU(EHRHistoryReply());
    ehr->UpdatePID(EHRTestPID(pair.Second));
    EXPECT_EQ(!ehr->GetPatientHistoryORU().empty(), pair.SameForRecord);
    EXPECT_EQ(SameRecordPatient(EHRTestPID(pair.Second), EHRTestPID(pair.First)),
              pair.SameForRecord);
  }
}

TEST_F(EHRDataTest, APatientChangeDropsWhatIsHeldAndTheSamePatientKeepsIt) {
  const struct {
    const char* Name;
    const char* PID;
    bool Kept;
  } cases[] = {
      {"another address", "PID|1|77|||Citizen^Jane||19600101|F|||9 Low Rd^^City", true},
      {"another given name", "PID|1|77|||Citizen^Janet||19600101|F|||1 High St^^Town", false},
      {"another family name", "PID|1|77|||Citizens^Jane||19600101", false},
      {"another birth date", "PID|1|77|||Citizen^Jane||19600102", false},
      {"another external identifier", "PID|1|78|||Citizen^Jane||19600101", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<TEHRData> ehr = TEHRData::CreateForEHRData(EHRHistoryReply(), "MSH|^~\\&|ORM\r");
    ehr->MarkEdited();
    const TRef<ISinglePatient> record = ehr->GetEMR();
    ehr->UpdatePID(EHRTestPID(c.PID));
    EXPECT_EQ(ehr->DataRetrieved(), c.Kept);
    EXPECT_EQ(ehr->Edited(), c.Kept);
    EXPECT_EQ(ehr->GetPatientHistoryORU().empty(), !c.Kept);
    EXPECT_EQ(ehr->MedicationORM().empty(), !c.Kept);
    EXPECT_EQ(ehr->GetEMR().get() == record.get(), c.Kept);
    EXPECT_EQ(ehr->RecordPID()->GetPatient_Name(0)->GetGivenName(),
              EHRTestPID(c.Kept ? kEHRTestPID : c.PID)->GetPatient_Name(0)->GetGivenName());
    // The patient as last given, kept or not: the newer address is what a prescription reads.
    EXPECT_EQ(THL7ComboBase::SegmentString("PID", ehr->PatientPID()),
              THL7ComboBase::SegmentString("PID", EHRTestPID(c.PID)));
    EXPECT_EQ(ehr->PatientPID()->GetPatient_Address(0)->GetStreetAddress(),
              EHRTestPID(c.PID)->GetPatient_Address(0)->GetStreetAddress());
  }
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(EHRDataTest, TheEditedHistoryIsSentAndTheFactoryIsInstalled) {
  TRef<TEHRData> ehr = TEHRData::CreateForPID(EHRTestPID(kEHRTestPID));
  Reply = EHRHistoryReply();
  ehr->RetrievePatientHistory();
  ASSERT_TRUE(ehr->DataRetrieved());
  Reply = std::string(kLoopbackReplyHeader);
  ehr->SaveEditedMessage("MSH|^~\\&|APP|FAC|||20240601||ORU^R01|E1|P|2.3.1\r" +
                         std::string(kEHRTestPID) + "\rOBX|1|ST|NOTE^Note^L||Edited||||||F\r");
  ASSERT_EQ(Bodies().size(), 2u);
  EXPECT_NE(Bodies()[1].find("OBX|1|ST|NOTE^Note^L||Edited"), std::string::npos);
  // What the server holds now is asked for at the next open, not the history read before.
  Reply = EHRHistoryReply();
  ehr->RetrievePatientHistory();
  ASSERT_EQ(Bodies().size(), 3u);
  EXPECT_NE(Bodies()[2].find("QRY^R02"), std::string::npos) << Bodies()[2];
  EXPECT_TRUE(ehr->DataRetrieved());
  EXPECT_EQ(ehr->GetPatientHistoryORU(), AnswerAsServer(Bodies().back(), Reply));

  EXPECT_TRUE(CreateEHRObjectForPID(EHRTestPID(kEHRTestPID))->IsNullObject());
  RegisterHistory();
  const TRef<IEHRObject> installed = CreateEHRObjectForPID(EHRTestPID(kEHRTestPID));
  EXPECT_FALSE(installed->IsNullObject());
  EXPECT_TRUE(Supports<IEHRObjectInternal>(installed));
}

// ---- The past-history summary

// One OBX line: OBX-2 `type`, OBX-4 `subID`, OBX-5 `value`, OBX-14 `observed`.
std::string PhxOBX(int setID, const std::string& type, const std::string& subID,
                   const std::string& value, const std::string& observed = "",
                   const std::string& identifier = "PHX^Entry^L") {
  return "OBX|" + std::to_string(setID) + "|" + type + "|" + identifier + "|" + subID + "|" + value +
         "||||||F|||" + observed + "\r";
}

// A history message whose archetype tree holds the entries given as (entry sub-ID, item value,
// OBX-14 of the item, note); an empty item or note is not written. Entry lists sit below the
// root at 1.1.1.1 and 1.2.1.1 (past history) and 1.3.1.1 (family history): an entry k of the
// first list has sub-ID "1.1.1.1.1.k", its item "….k.1.4.1.1", its note "….k.1.4.2".
struct TPhxEntry {
  std::string List;  // "1.1.1.1", "1.2.1.1", "1.3.1.1"
  int Number;
  std::string Item, Observed, Note;
};

std::string PhxHistory(const std::vector<TPhxEntry>& entries) {
  std::string text = "MSH|^~\\&|SRV|FAC||C|20240601||ORU^R01|H1|P|2.3.1\r" +
                     std::string(kEHRTestPID) + "\rOBR|1||H1^SRV|VMR^History^L|||20240601\r";
  int setID = 1;
  text += PhxOBX(setID++, "RP", "1", "HL7V2-VMR.v1^HALYARD^TEXT^Octet-stream", "",
                 "60572-5^HL7V2 VMR^LN");
  for (const TPhxEntry& e : entries) {
    const std::string entry = "1." + e.List + "." + std::to_string(e.Number);
    text += PhxOBX(setID++, "ST", entry, "entry");
    if (!e.Item.empty()) text += PhxOBX(setID++, "CE", entry + ".1.4.1.1", e.Item, e.Observed);
    if (!e.Note.empty()) text += PhxOBX(setID++, "ST", entry + ".1.4.2", e.Note);
  }
  return text;
}

std::vector<std::vector<std::string>> PhxRows(const TRef<ITextTable>& table) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < table->RowCount(); ++r) {
    std::vector<std::string> cells;
    TRef<ITextRow> row = table->GetRow(r);
    for (int c = 0; c < row->CellCount(); ++c) cells.push_back(row->GetCell(c)->GetValue());
    rows.push_back(cells);
  }
  return rows;
}

// The OBX lines the development log was given, with their depth labels.
class TPhxDevLog : public TQDLoggerStub {
 public:
  void SendString(const std::string& msg, const std::string& value) override {
    Lines.push_back(msg + " " + value);
  }
  std::vector<std::string> Lines;
};

// The summary reads the history message alone: no rule-language package is registered.
class EHRPastHistoryTest : public EHRDataTest {
 protected:
  void SetUp() override {
    EHRDataTest::SetUp();
    SetQDLogger(DevLog);
  }
  void TearDown() override {
    SetQDLogger(nullptr);
    EHRDataTest::TearDown();
  }
  TRef<TPhxDevLog> DevLog = MakeRef<TPhxDevLog>();
};

// The record is read by the HL7 v2 conversion, which needs the record's package.
class EHRRecordTest : public EHRDataTest {
 protected:
  void SetUp() override {
    EHRDataTest::SetUp();
    RegisterISO21090();
    CreateOCLRegistry();
    HL7_v2_VMR_V1::RegisterVMRPackage();
  }
  void TearDown() override {
    HL7_v2_VMR_V1::UnregisterVMRPackage();
    ReleaseOCLRegistry();
    EHRDataTest::TearDown();
  }
};

using TPhxRows = std::vector<std::vector<std::string>>;

TEST_F(EHRPastHistoryTest, RowsHoldEachCodedEntryWithItsYearAndNote) {
  const struct {
    const char* Name;
    std::vector<TPhxEntry> Entries;
    TPhxRows Rows;
  } cases[] = {
      {"notes, years, an entry without its item, and family history",
       {{"1.1.1.1", 1, "195967001^Asthma^SCT", "20190301", "Mild"},
        {"1.1.1.1", 2, "73211009^Diabetes^SCT", "", ""},
        {"1.1.1.1", 3, "", "", "An entry with a note only"},
        {"1.2.1.1", 1, "80146002^Appendicectomy^SCT", "", "Laparoscopic"},
        {"1.2.1.1", 2, "71620000^Fractured femur^SCT", "20011130", ""},
        {"1.3.1.1", 1, "56265001^Father: heart disease^SCT", "", ""}},
       {{kPastHistoryHeading},
        {"Asthma", "2019, Mild"},
        {"Diabetes", ""},
        {"Appendicectomy", "Laparoscopic"},
        {"Fractured femur", "2001"},
        {""},
        {kFamilyHistoryHeading},
        {"Father: heart disease", ""}}},
      {"no family history: no empty row and no family heading",
       {{"1.2.1.1", 1, "80146002^Appendicectomy^SCT", "20100101", "Open"}},
       {{kPastHistoryHeading}, {"Appendicectomy", "2010, Open"}}},
      {"the archetype without entries: the heading alone", {}, {{kPastHistoryHeading}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<TEHRData> ehr = TEHRData::CreateForEHRData(PhxHistory(c.Entries), "");
    EXPECT_TRUE(ehr->HavePastHistoryData());
    EXPECT_EQ(PhxRows(ehr->PastHistoryTable()), c.Rows);
  }
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(EHRPastHistoryTest, EveryEntryTreeGoesToTheDevelopmentLogByDepth) {
  TRef<TEHRData> ehr = TEHRData::CreateForEHRData(
      PhxHistory({{"1.1.1.1", 1, "195967001^Asthma^SCT", "20190301", "Mild"}}), "");
  ehr->PastHistoryTable();
  ASSERT_EQ(DevLog->Lines.size(), 4u);
  // The entry, its item and its note one and more levels down, then the item on its own.
  EXPECT_EQ(DevLog->Lines[0].rfind("1 OBX|2|ST|PHX^Entry^L|1.1.1.1.1.1|entry", 0), 0u)
      << DevLog->Lines[0];
  EXPECT_EQ(DevLog->Lines[1].rfind("5 OBX|3|CE|PHX^Entry^L|1.1.1.1.1.1.1.4.1.1|195967001", 0),
            0u)
      << DevLog->Lines[1];
  EXPECT_EQ(DevLog->Lines[2].rfind("4 OBX|4|ST|PHX^Entry^L|1.1.1.1.1.1.1.4.2|Mild", 0), 0u)
      << DevLog->Lines[2];
  EXPECT_EQ(DevLog->Lines[3].rfind("1 OBX|3|CE", 0), 0u) << DevLog->Lines[3];
  for (const std::string& line : DevLog->Lines)
    EXPECT_EQ(line.find("Citizen"), std::string::npos) << line;
}

TEST_F(EHRRecordTest, TheRecordAnswersWhatItHolds) {
  const std::string referral =
      "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20250303100000||REF^I12|R1|P|2.3.1\r"
      "RF1|A|R|CARD^Cardiology^L|||RID1\rPRD|RP|Referrer^Rita\r" + std::string(kEHRTestPID) +
      "\rAL1|1|DA|PEN^Penicillin^L\rORC|NW|RX1|||||^QD^^20200101^20200201\rRXO|MED^Medicine^L\r";
  const std::string plain = EHRHistoryReply();
  const std::string archetyped = PhxHistory({});
  const struct {
    const char* Name;
    std::string History, Medication;
    bool Allergies, Medications, PastHistory;
  } cases[] = {
      {"a history without the archetype", plain, "", false, false, false},
      {"the archetype", archetyped, "", false, false, true},
      {"the archetype and a referral with an allergy and a past medication", archetyped,
       referral, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<TEHRData> ehr = TEHRData::CreateForEHRData(c.History, c.Medication);
    EXPECT_EQ(ehr->HaveAllergyData(), c.Allergies);
    EXPECT_EQ(ehr->HaveMedicationData(), c.Medications);
    EXPECT_EQ(ehr->HavePastHistoryData(), c.PastHistory);
    // The record is the one the editing model and the HL7 model see.
    EXPECT_EQ(ehr->GetEMRHL7().get(), static_cast<HL7_v2_VMR_V1::IHL7Model*>(ehr->Record().get()));
    EXPECT_EQ(ehr->GetEMR().get(), ehr->GetEMR().get());
    EXPECT_EQ(ehr->GetEMRHL7()->GetPID()->GetPatient_Name(0)->GetFamilyName(), "Citizen");
  }

  // Without a history the record is the PID copy's, and the server is asked for the history.
  TRef<TEHRData> ehr = TEHRData::CreateForPID(EHRTestPID(kEHRTestPID));
  EXPECT_FALSE(ehr->HavePastHistoryData());
  EXPECT_EQ(ehr->GetEMRHL7()->GetPID()->GetDate_Of_Birth(), "19600101");
  Reply = PhxHistory({{"1.1.1.1", 1, "195967001^Asthma^SCT", "", ""}});
  EXPECT_EQ(PhxRows(ehr->PastHistoryTable()),
            (TPhxRows{{kPastHistoryHeading}, {"Asthma", ""}}));
  EXPECT_EQ(Bodies().size(), 1u);
  EXPECT_TRUE(ehr->HavePastHistoryData());
}

// The answer's own segments go from every message of it, whatever their place; every other
// segment stays in its order, and an answer without them comes back byte for byte.
TEST(HistoryAnswerRecord, LeavesOutTheAnswersSegmentsOfEveryMessage) {
  const std::string head = "MSH|^~\\&|SRV|FAC|GP|C|20260101||REF^I12|R1|P|2.3.1\r";
  const std::string result = "MSH|^~\\&|SRV|FAC|GP|C|20260101||ORU^R01|R2|P|2.3.1\r";
  const std::string pid = std::string(kEHRTestPID) + "\r";
  const std::string rf1 = "RF1|A|R|CARD^Cardiology^L\r";
  const std::string obx = "OBX|1|ST|NOTE^Note^L||Asthma||||||F\r";
  const std::string msa = "MSA|AA|Q77\r";
  const std::string query = "QAK|Q77|OK\rQRD|20260101|R|I|Q77|||1^RD|^Citizen^Jane|CPH\r"
                            "QRF|HIS||||19600101\r";
  const struct {
    const char* Name;
    std::string Answer, Record;
  } cases[] = {
      {"a referral acknowledged", head + msa + rf1 + pid, head + rf1 + pid},
      {"a referral with the query echoed", head + msa + query + rf1 + pid, head + rf1 + pid},
      {"a result acknowledged", result + msa + pid + obx, result + pid + obx},
      {"two messages, each framed", head + msa + rf1 + pid + result + query + pid + obx,
       head + rf1 + pid + result + pid + obx},
      {"framing further down", head + rf1 + msa + pid + "QRF|HIS\r", head + rf1 + pid},
      {"no framing, as sent", head + rf1 + pid + "ZXX|kept\n", head + rf1 + pid + "ZXX|kept\n"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(HistoryAnswerRecord(c.Answer), c.Record);
  }
  for (const char* name : {"MSA", "QAK", "QRD", "QRF"}) EXPECT_TRUE(IsHistoryAnswerSegment(name));
  for (const char* name : {"MSH", "ERR", "RF1", "PID", "OBX", "msa", "QRY"})
    EXPECT_FALSE(IsHistoryAnswerSegment(name)) << name;
}

// What a record holds, one part a line: its PID and history tree as the record writer writes
// them, and the counts of its observations, allergies and medications.
std::string RecordHolds(const TRef<TEHRRecord>& record) {
  HL7_v2_VMR_V1::TVMRV2_VMRToHL7v2 writer;
  writer.SetSinglePatient(TRef<HL7_v2_VMR_V1::ISinglePatient>(record.get()));
  writer.ConvertVMRToHL7V2();
  std::string held;
  // The PID and OBX lines: the rest carries the time of writing.
  for (std::string_view rest = writer.HL7BatchFile(); !rest.empty();) {
    const std::size_t end = std::min(rest.find('\r'), rest.size());
    const std::string_view line = rest.substr(0, end);
    if (line.starts_with("PID|") || line.starts_with("OBX|")) held += std::string(line) + "\n";
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  const auto count = [](const auto& sequence) {
    return std::to_string(sequence ? sequence->GetCount() : -1);
  };
  const auto medications = record->Getmedications();
  held += "observations " + count(record->Getobservations()) + ", allergies " +
          count(record->Getallergies()) + ", medications " +
          count(medications ? medications->GetcurrentMedications() : nullptr) + " " +
          count(medications ? medications->GetmedicationHistory() : nullptr) + " " +
          count(medications ? medications->GetmedicationOrders() : nullptr) + "\n";
  return held;
}

// The server answers the history query with the message it keeps, under a header of its own
// and the answer's own segments: the record built from that answer reads (no failure kept) and
// holds what the record of the kept message holds, with the medication message after it;
// a history kept as a result reads as before.
TEST_F(EHRRecordTest, AnAnsweredHistoryReadsAsTheMessageTheServerKept) {
  const std::string referral =
      "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20250303100000||REF^I12|R1|P|2.3.1\r"
      "RF1|A|R|CARD^Cardiology^L|||RID1\rPRD|RP|Referrer^Rita\r" + std::string(kEHRTestPID) +
      "\rAL1|1|DA|PEN^Penicillin^L\rOBR|1||H1^SRV|VMR^History^L|||20240601\r"
      "OBX|1|RP|60572-5^HL7V2 VMR^LN|1|HL7V2-VMR.v1^HALYARD^TEXT^Octet-stream||||||F\r"
      "OBX|2|ST|PHX^Entry^L|1.1.1.1.1.1|entry||||||F\r"
      "ORC|NW|RX1|||||^QD^^20200101^20200201\rRXO|MED^Medicine^L\r";
  const std::string result = PhxHistory({{"1.1.1.1", 1, "195967001^Asthma^SCT", "20190301", "Mild"}});
  const std::string medication =
      "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20250303100000||ORM^O01|M1|P|2.3.1\r" +
      std::string(kEHRTestPID) + "\rORC|NW|RX2\rRXO|ASP^Aspirin^L\r"
      "OBR|1||RX2^GP|MED^Medication^L\rOBX|1|ST|DOSE^Dose^L||1 tablet||||||F\r";
  const std::string acknowledged = "MSA|AA|Q77\r";
  const std::string queryEchoed = acknowledged + "QAK|Q77|OK\r"
                                  "QRD|20260101120000|R|I|Q77|||1^RD|^Citizen^Jane|CPH\r"
                                  "QRF|HIS||||19600101\r";
  const struct {
    const char* Name;
    std::string Kept, Framing, Medication;
  } cases[] = {
      {"a referral acknowledged", referral, acknowledged, ""},
      {"a referral with the query echoed", referral, queryEchoed, ""},
      {"a referral and the medication message", referral, acknowledged, medication},
      {"a result acknowledged", result, acknowledged, ""},
      {"a result with the query echoed and the medication message", result, queryEchoed,
       medication},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRef<TEHRData> kept = TEHRData::CreateForEHRData(c.Kept, c.Medication);
    ASSERT_EQ(kept->RecordFailure(), nullptr) << kept->RecordFailure()->Message();
    const TRef<TEHRData> ehr = TEHRData::CreateForEHRData(HistoryQueryAnswer(c.Kept, c.Framing), c.Medication);
    const std::shared_ptr<const Exception> failure = ehr->RecordFailure();
    EXPECT_EQ(failure, nullptr) << failure->Message();
    if (failure) continue;
    EXPECT_EQ(RecordHolds(ehr->Record()), RecordHolds(kept->Record()));
    EXPECT_TRUE(ehr->HavePastHistoryData());
  }
}

}  // namespace
}  // namespace halyard
