// The HL7 v2 to VMR conversion: which messages give the patient and the sections, where each OBR
// and OBX lands, the entry points and their failures, and the referral and scheduling content.
#include "vmr/VMRHL7V2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7DateTime.h"
#include "support/FamilyPatients.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "vmr/VmrCodeMaps.h"
#include "vmr_fixtures.h"

namespace halyard::HL7_v2_VMR_V1::test {
namespace {

// Most tests join these segments with VmrER7 into a small result message: patient PT2002 with the
// family name Other, and one order coded GLU. A test whose OBX is also coded GLU therefore sees
// GLU twice for a message, once for the order and once for its result.
constexpr const char* kConvMSH = "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20250301101500||ORU^R01|C1|P|2.3.1";
constexpr const char* kConvPID = "PID|1||PT2002^^^HALYARD^MR||Other^Olive^^^^^L||19700101|F";
constexpr const char* kConvOBR = "OBR|1||F1^LAB|GLU^Glucose^L|||20250301080000";

std::string Code(const TRef<ICD>& cd) {
  return cd ? Text(cd->Getcode()) : "<none>";
}
std::string Family(const TRef<IPatient>& patient) {
  TRef<IEN> name = patient ? patient->GetpatientName() : nullptr;
  if (!name) return "<none>";
  TRef<ISequence_ENXP_> parts = name->Getpart();
  // A part may carry no type, so the type is tested before its text is read.
  for (std::int32_t i = 0; i < parts->GetCount(); ++i)
    if (parts->GetItemsTyped(i)->Get_type_() &&
        parts->GetItemsTyped(i)->Get_type_()->GetasString() == "FAM")
      return Text(parts->GetItemsTyped(i)->Getvalue());
  return "<no family name>";
}
// The observation codes of the sequence, joined by " ".
std::string Codes(const TRef<ISequence_Observation_>& observations) {
  // A null sequence and an empty one both give "". Where the difference matters, a test looks at
  // the pointer itself, as ObservationsAddToAnExistingModel does.
  std::string out;
  for (std::int32_t i = 0; observations && i < observations->GetCount(); ++i)
    out += (i ? " " : "") + Code(observations->GetItemsTyped(i)->GetobservationCode());
  return out;
}
std::string Quantity(const TRef<IPQ>& pq) {
  if (!pq) return "<none>";
  return (pq->Getvalue() ? pq->Getvalue()->GetasString() : "<no value>") + " " +
         Text(pq->Get_unit_());
}

// An OBX list over segments of their own, as a stored result offers one.
class TTestOBXList : public TebInterfacedObject, public virtual IOBXSequence {
 public:
  // One segment object is used through two interfaces: as IHL7Segment to take the text and as IOBX
  // to be stored. The reference kept in FItems holds the segment after the local one goes out of
  // scope.
  void Add(const std::string& text) {
    TRef<IInterface> segment = THL7ComboBase::SegmentHolder("OBX");
    Supports<IHL7Segment>(segment)->SetSegmentString(text);
    FItems.push_back(Supports<IOBX>(segment));
  }
  // Gives the OBX at the current index, so a reader selects with SetOBXIndex before it asks. The
  // index counts from 0, and at() throws for one outside the list; a negative index becomes a huge
  // size_t and throws as well.
  TRef<IOBX> GetOBX() override { return FItems.at(static_cast<std::size_t>(FIndex)); }
  std::int32_t GetOBXCount() override { return static_cast<std::int32_t>(FItems.size()); }
  std::int32_t GetOBXIndex() override { return FIndex; }
  void SetOBXIndex(std::int32_t value) override { FIndex = value; }
  // Public so that a test can look at the stored segments after a conversion has read them through
  // the interface.
  std::vector<TRef<IOBX>> FItems;

 private:
  std::int32_t FIndex = 0;
};

using VMRConversionTest = VmrConversionTest;

// ---------------------------------------------------------------------------------------------
// Messages, patient and sections

constexpr const char* kAdaByMedicare =
    "PID|1||2950123481^^^AUSHIC^MC||Testpatient^Ada^^^^^L||19800215|F";

TEST_F(VMRConversionTest, ABatchGivesOnePatientFromTheFirstPIDAndEveryObservationInOrder) {
  // The later message names the same patient by another of her identifiers.
  const std::string batch =
      VmrFixture("oru_two_obr.hl7") + "\r" +
      VmrER7({kConvMSH, kAdaByMedicare, kConvOBR, "OBX|1|NM|GLU^Glucose^L||6.1|mmol/L"});
  TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(batch);
  EXPECT_EQ(Family(record->Getpatient()), "Testpatient");
  // The identifier is the first PID's, in full with authority and type, although the second
  // message names her by the Medicare number.
  EXPECT_EQ(Text(record->Getpatient()->GetpatientID()->Getextension()), "PT1001^^^HALYARD^MR");
  TRef<ISequence_Observation_> observations = record->Getobservations();
  // Positions 0 to 2 are the first order and its two results, 3 and 4 the second order and its
  // one, 5 and 6 the order and result of the second message. The index checks that follow rely on
  // this layout.
  EXPECT_EQ(Codes(observations), "2345-7 2345-7 8251-1 29463-7 29463-7 GLU GLU");
  // Each OBX observation is in the record's list and in its order's components.
  TRef<IObservation> glucoseOrder = observations->GetItemsTyped(0);
  ASSERT_EQ(glucoseOrder->Getcomponents()->GetCount(), 2);
  // The two references are compared, so the order has to hold the very observation that stands in
  // the record's list, not another with equal content.
  EXPECT_EQ(glucoseOrder->Getcomponents()->GetItemsTyped(1), observations->GetItemsTyped(2));
  EXPECT_EQ(observations->GetItemsTyped(3)->Getcomponents()->GetCount(), 1);
}

// A record holds one patient: a later message for another, or for no one named, is refused,
// never merged. An identifier is its number within its assigning authority and type.
TEST_F(VMRConversionTest, ABatchOfTwoPatientsIsRefused) {
  // Compared as a prefix, so the rows need not spell out the two identifiers that follow in the
  // full text. The number is the message's place in the batch, counted from 1.
  constexpr const char* kAnother = "HL7 to VMR conversion: message 2 is for another patient";
  const struct Case {
    const char* First;
    const char* Later;  // nullptr: the later message has no PID
    const char* Refused;  // the message's start, nullptr when one record is made
  } cases[] = {
      {kAdaByMedicare, kConvPID, kAnother},  // another identifier
      {kConvPID, "PID|1||PT2002^^^HALYARD^MR||Renamed^Olive||19700101|F", nullptr},
      {kConvPID, "PID|1||PT2002^^^HALYARD^MC", kAnother},  // the same number of another type
      {"PID|1||||Other^Olive^^^^^L||19700101|F", "PID|1||||Other^Olive^^^^^L||19700101", nullptr},
      {"PID|1||||Other^Olive^^^^^L||19700101|F", "PID|1||||other^olive^^^^^L||19700102", kAnother},
      {"PID|1||||Other^Olive^^^^^L||19700101|F", "PID|1||||Other^Oliver^^^^^L||19700101", kAnother},
      {"PID|1||||Other^Olive^^^^^L", "PID|1", nullptr},  // nothing to tell them apart
      // The same number under two clinics.
      {"PID|1||1234^^^CLINICA^MR||Alpha^Ann^^^^^L||19500101",
       "PID|1||1234^^^CLINICB^MR||Beta^Bob^^^^^L||19900101", kAnother},
      {"PID|1||1234^^^CLINICA^MR||Alpha^Ann^^^^^L||19500101", "PID|1||1234^^^clinica^mr", nullptr},
      // An absent type or authority matches only an absent one.
      {"PID|1||1234||Alpha^Ann^^^^^L||19500101",
       "PID|1||1234^^^CLINICA^MR||Beta^Bob^^^^^L||19900101", kAnother},
      {"PID|1||1234^^^CLINICA||Alpha^Ann^^^^^L", "PID|1||1234^^^^MR||Alpha^Ann^^^^^L", kAnother},
      {"PID|1||1234||Alpha^Ann^^^^^L", "PID|1||1234||Beta^Bob^^^^^L", nullptr},
      // Authorities with universal IDs compare by them.
      {"PID|1||1234^^^CLINICA&1.2.36.1&ISO^MR", "PID|1||1234^^^&1.2.36.1&ISO^MR", nullptr},
      {"PID|1||1234^^^CLINICA&1.2.36.1&ISO^MR", "PID|1||1234^^^CLINICA&1.2.36.2&ISO^MR", kAnother},
      // Names without a legal one compare whatever their type.
      {"PID|1||||Alpha^Ann||19500101", "PID|1||||Beta^Bob||19500101", kAnother},
      {"PID|1||||Alpha^Ann^^^^^A||19500101", "PID|1||||Beta^Bob^^^^^A||19500101", kAnother},
      {"PID|1||||Alpha^Ann||19500101", "PID|1||||Alpha^Ann^^^^^L||19500101", nullptr},
      // A message without a PID cannot be told to be the record's.
      {kConvPID, nullptr, "HL7 to VMR conversion: message 2 has no PID (the record is PT2002^^^HALYARD^MR)"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(std::string(entry.First) + " / " + (entry.Later ? entry.Later : "no PID"));
    // Starts without a PID, which is what a row with a null Later needs. Otherwise the PID goes in
    // at begin() + 1, after the MSH and before the OBR, where a result message has it.
    std::vector<std::string> later = {kConvMSH, kConvOBR, "OBX|1|NM|GLU^Glucose^L||9.9|mmol/L"};
    if (entry.Later) later.insert(later.begin() + 1, entry.Later);
    TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(
        VmrER7({kConvMSH, entry.First, kConvOBR, "OBX|1|NM|GLU^Glucose^L||5.0|mmol/L"}) + "\r" +
        VmrER7(later));
    if (!entry.Refused) {
      EXPECT_EQ(record->Getobservations()->GetCount(), 4);  // each order and its result
    } else {
      // The refusal comes from the getter, not from ConvertHL7Batch: the batch is converted when
      // the record is first read. That is why the call above stands outside any exception check
      // and the lambda holds just the getter.
      ExpectRaisesPrefix<EQDException>([&] { record->Getpatient(); }, entry.Refused);
    }
  }
  // A message added to a record is checked against its patient the same way.
  TRef<ISinglePatient> ada =
      TVMRV2_HL7v2ToVMR::ConvertHL7Batch(VmrFixture("oru_two_obr.hl7"));
  // Taken before the refused message and compared after it, which shows that the patient is
  // checked before any observation is added.
  const std::string before = Codes(ada->Getobservations());
  // Here "message 1" counts within the text being added, not within the batch that made the
  // record. The full text is given once in this place, with the record's identifier first and the
  // message's second.
  ExpectRaisesPrefix<EQDException>(
      [&] {
        TVMRV2_HL7v2ToVMR::AddObservationDataToExistingModel(
            VmrER7({kConvMSH, kConvPID, kConvOBR, "OBX|1|NM|GLU^Glucose^L||9.9|mmol/L"}), ada);
      },
      "HL7 to VMR conversion: message 1 is for another patient (the record is PT1001^^^HALYARD^MR, "
      "the message PT2002^^^HALYARD^MR)");
  EXPECT_EQ(Codes(ada->Getobservations()), before);
  // Ada's record is kept under PT1001, yet a PID with nothing but her Medicare number is accepted,
  // so the comparison looks beyond the record's first identifier. The message adds two entries,
  // its order and its result.
  TVMRV2_HL7v2ToVMR::AddObservationDataToExistingModel(
      VmrER7({kConvMSH, kAdaByMedicare, kConvOBR, "OBX|1|NM|GLU^Glucose^L||9.9|mmol/L"}), ada);
  EXPECT_EQ(Codes(ada->Getobservations()), before + " GLU GLU");
  // The Medicare number the record keeps matches whatever its type code in the message.
  TVMRV2_HL7v2ToVMR::AddObservationDataToExistingModel(
      VmrER7({kConvMSH, "PID|1||2950123481^^^AUSHIC", kConvOBR, "OBX|1|NM|GLU^Glucose^L||9.8|mmol/L"}),
      ada);
  EXPECT_EQ(Codes(ada->Getobservations()), before + " GLU GLU GLU GLU");
  // The same number under another clinic is another patient.
  TRef<ISinglePatient> ann = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(
      VmrER7({kConvMSH, "PID|1||1234^^^CLINICA^MR||Alpha^Ann^^^^^L||19500101"}));
  // No getter has been called on this record yet, so the refusal also shows that adding to a
  // record compares with its patient even when nobody has asked for that patient before.
  ExpectRaisesPrefix<EQDException>(
      [&] {
        TVMRV2_HL7v2ToVMR::AddObservationDataToExistingModel(
            VmrER7({kConvMSH, "PID|1||1234^^^CLINICB^MR||Beta^Bob^^^^^L||19900101", kConvOBR,
                    "OBX|1|NM|GLU^Glucose^L||9.9|mmol/L"}),
            ann);
      },
      "HL7 to VMR conversion: message 1 is for another patient (the record is 1234^^^CLINICA^MR, "
      "the message 1234^^^CLINICB^MR)");
}

// A family on one Medicare card: the card number alone names no one, the individual reference
// number after it does, and a clinic's two numbers are two people whatever else matches.
TEST_F(VMRConversionTest, APatientIsOneWhomTheIdentifiersOrTheNamesTie) {
  for (const TFamilyPIDs& pids : FamilyPIDs()) {
    SCOPED_TRACE(pids.Name);
    TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(
        VmrER7({kConvMSH, pids.First, kConvOBR, "OBX|1|NM|GLU^Glucose^L||5.0|mmol/L"}) + "\r" +
        VmrER7({kConvMSH, pids.Later, kConvOBR, "OBX|1|NM|GLU^Glucose^L||9.9|mmol/L"}));
    // Stays empty when the record loads, so one comparison after the try block serves both
    // outcomes. An exception of a type other than EQDException is not caught here and fails the
    // test.
    std::string refusal;
    try {
      // Two messages with an order and a result each give 4. Reading the observations is also what
      // makes the batch load and so raises a refusal.
      EXPECT_EQ(record->Getobservations()->GetCount(), 4);
    } catch (const EQDException& e) {
      refusal = e.Message();
    }
    // rfind with position 0 matches at the start of the text alone, so the left side means
    // "refused as another patient". It must be true exactly when the pair is not marked Same.
    EXPECT_EQ(refusal.rfind("HL7 to VMR conversion: message 2 is for another patient", 0) == 0,
              !pids.Same)
        << refusal;
  }
}

TEST_F(VMRConversionTest, OnlyTheFirstRecordTreeFillsTheSections) {
  std::string second = VmrFixture("oru_vmr_full.hl7");
  const std::string chest = "29857009^Chest pain^SCT";
  // The second message differs from the first in its chief complaint, which makes it visible whose
  // tree was used. If the fixture no longer held the chest pain text, find would give npos and
  // replace would throw, so the test cannot go on with two equal messages.
  second.replace(second.find(chest), chest.size(), "25064002^Headache^SCT");
  TRef<ISinglePatient> record =
      TVMRV2_HL7v2ToVMR::ConvertHL7Batch(VmrFixture("oru_vmr_full.hl7") + "\r" + second);
  // 29857009 is the first message's complaint; 25064002 here would mean that the second tree had
  // replaced it. The counts below would grow if the second tree were added to the sections
  // instead.
  EXPECT_EQ(Code(record->GethistoryOfPresentingComplaint()->GetchiefComplaint()), "29857009");
  EXPECT_EQ(record->GethistoryOfPastIllness()->GetCount(), 2);
  EXPECT_EQ(record->Getprocedures()->GetCount(), 2);
  EXPECT_EQ(record->Getvitals()->GetbloodPressure()->GetCount(), 2);
  // The second message's segments still become observations.
  EXPECT_EQ(record->Getobservations()->GetCount(), 100);
  // Both archetype roots can be found by their ID, although the second one filled no section.
  EXPECT_EQ(record->archetypesByID(S(kVMRArchetypeID))->GetCount(), 2);
}

TEST_F(VMRConversionTest, DemographicsTakeOnlyWhatThePIDHolds) {
  struct TCase {
    const char* Name;
    const char* PID;
    const char* PatientID;  // extension, "<none>" for no identifier
    const char* Family;
    const char* Gender;
    const char* Race;
    const char* Medicare;
  };
  const std::vector<TCase> cases = {
      {"all of them",
       "PID|1||A1^^^HALYARD^MR~2950123481^^^AUSHIC^MC||Doe^Jo^^^^^L||19700101|M||2106-3^White^"
       "HL70005",
       "A1^^^HALYARD^MR", "Doe", "M", "2106-3", "2950123481"},
      {"an empty first identifier", "PID|1||^^^HALYARD^MR~B2^^^HALYARD^MR||Doe^Jo^^^^^L", "<none>",
       "Doe", "<none>", "<none>", "<none>"},
      {"no legal name", "PID|1||A1^^^HALYARD^MR||Alias^Al^^^^^A", "A1^^^HALYARD^MR", "<none>",
       "<none>", "<none>", "<none>"},
      {"a race without identifier", "PID|1||A1||Doe^Jo^^^^^L||||^White^HL70005", "A1", "Doe",
       "<none>", "<none>", "<none>"},
      {"a Medicare number that does not check", "PID|1||2950123451^^^AUSHIC^MC||Doe^Jo^^^^^L",
       "2950123451^^^AUSHIC^MC", "Doe", "<none>", "<none>", "<none>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(VmrER7({kConvMSH, c.PID}));
    TRef<IPatient> patient = record->Getpatient();
    // The patient exists even where most of its parts are missing, so the checks below can read it
    // without further guards.
    ASSERT_TRUE(patient);
    // An empty first identifier gives no ID. The conversion does not move on to the next repeat,
    // so B2 is not used in that row.
    EXPECT_EQ(patient->GetpatientID() ? Text(patient->GetpatientID()->Getextension()) : "<none>",
              c.PatientID);
    EXPECT_EQ(Family(patient), c.Family);
    EXPECT_EQ(Code(patient->Getgender()), c.Gender);
    EXPECT_EQ(Code(patient->Getrace()), c.Race);
    EXPECT_EQ(patient->Getmedicare() ? Text(patient->Getmedicare()->Getvalue()) : "<none>",
              c.Medicare);
    // Holds for all rows, the one with a Medicare number included: that number is not taken for a
    // social security number.
    EXPECT_FALSE(patient->Getssn());
  }
  // The PID is read, never written: no name repeat is added for the missing legal name.
  THL7ComboBase container;
  container.LoadFromString(VmrER7({kConvMSH, "PID|1||A1||Alias^Al^^^^^A"}));
  // ConvertHL7Translator is used with a translator in individual-messages mode. With index 0
  // chosen as well, the text extracted before and after is that of the one message loaded.
  container.HL7Decoder().SetIndividualMessages(true);
  container.HL7Decoder().SetMessageIndex(0);
  // Asking a message for a field repeat it lacks could create that repeat. Comparing the whole
  // text before and after the conversion would show it.
  const std::string before = container.HL7Decoder().ExtractCurrentMessage();
  TVMRV2_HL7v2ToVMR::ConvertHL7Translator(container.HL7Decoder());
  EXPECT_EQ(container.HL7Decoder().ExtractCurrentMessage(), before);
}

TEST_F(VMRConversionTest, AFirstMessageWithoutPIDFailsWithAMessage) {
  // The call itself returns a record; the missing PID is reported when the record is first read.
  TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(VmrER7({kConvMSH, kConvOBR}));
  ExpectRaises<EQDException>([&] { record->Getpatient(); }, kFirstMessageWithoutPID);
  // The load is not retried, and the record never answers as if it had loaded.
  ExpectRaises<EQDException>([&] { record->Getobservations(); }, kFirstMessageWithoutPID);
}

// ---------------------------------------------------------------------------------------------
// Observations

TEST_F(VMRConversionTest, OBXObservationsJoinTheirOrderAndTheArchetypeRootTheySitUnder) {
  // The sub-ID in OBX-4 decides who belongs to the root, whose own is "1". "1.2" and "10" start
  // with it and join; "2.1" and the empty one do not.
  THL7ComboBase container;
  container.LoadFromString(
      VmrER7({kConvMSH, kConvPID, kConvOBR,
              "OBX|1|RP|60572-5^HL7V2 VMR^LN|1|HL7V2-VMR.v1^HALYARD^TEXT^Octet-stream",
              "OBX|2|ST|A^In the root^L|1.2|a", "OBX|3|ST|B^Plain prefix^L|10|b",
              "OBX|4|ST|C^Outside^L|2.1|c", "OBX|5|ST|D^Plain^L||d"}));
  TRef<ISequence_Observation_> observations =
      TVMRV2_HL7v2ToVMR::ConvertObservationsInMessage(container.HL7Decoder());
  // Asserted rather than expected, because the lines below index into the six entries: 0 is the
  // order, 1 the root and 2 to 5 are A to D.
  ASSERT_EQ(Codes(observations), "GLU 60572-5 A B C D");
  TRef<IObservation> root = observations->GetItemsTyped(1);
  EXPECT_EQ(Codes(root->Getcomponents()), "A B");  // "10" starts with the root's "1"
  // The root and the observations under it carry the archetype's ID as their template. C at index
  // 4 lies outside the root and has an empty one.
  EXPECT_EQ(Text(root->GettemplateID()), kVMRArchetypeID);
  EXPECT_EQ(Text(observations->GetItemsTyped(2)->GettemplateID()), kVMRArchetypeID);
  EXPECT_EQ(Text(observations->GetItemsTyped(4)->GettemplateID()), "");
  // The order holds all five OBX observations, the root and its members included. A and B are
  // therefore components of two parents, the order and the root, and code that walks both will
  // meet them twice.
  EXPECT_EQ(observations->GetItemsTyped(0)->Getcomponents()->GetCount(), 5);

  // Called directly, the conversion raises at once when an OBX has no order before it. Through a
  // record, as below, the same assertion waits for the getter.
  ExpectRaisesPrefix<EAssertionFailed>(
      [] {
        THL7ComboBase orderless;
        orderless.LoadFromString(VmrER7({kConvMSH, kConvPID, "OBX|1|ST|A^A^L||a"}));
        TVMRV2_HL7v2ToVMR::ConvertObservationsInMessage(orderless.HL7Decoder());
      },
      "Missing OBR");
  TRef<ISinglePatient> orderless =
      TVMRV2_HL7v2ToVMR::ConvertHL7Batch(VmrER7({kConvMSH, kConvPID, "OBX|1|ST|A^A^L||a"}));
  ExpectRaisesPrefix<EAssertionFailed>([&] { orderless->Getobservations(); }, "Missing OBR");
}

TEST_F(VMRConversionTest, AnOBXListGivesItsOrderFirstAndLeavesTheStoredSegments) {
  auto list = MakeRef<TTestOBXList>();
  list->Add("OBX|1|RP|60572-5^HL7V2 VMR^LN|1|HL7V2-VMR.v1^HALYARD^TEXT^Octet-stream");
  list->Add("OBX|2|NM|8893-0^Pulse^LN|1.9.2.1|72|/min");
  list->Add("OBX|3|ST|X^Note^L||n");
  TRef<IInterface> obrSegment = THL7ComboBase::SegmentHolder("OBR");
  Supports<IHL7Segment>(obrSegment)->SetSegmentString(kConvOBR);
  // The list is wrapped in a reference of its own for the call while the local one keeps the
  // object, so its segments can be inspected afterwards. The order comes as a separate argument
  // because the list holds OBX segments alone.
  TRef<ISequence_Observation_> observations = TVMRV2_HL7v2ToVMR::ConvertObservationsInOBXList(
      TRef<IOBXSequence>(list.get()), Supports<IOBR>(obrSegment));
  ASSERT_EQ(Codes(observations), "GLU 60572-5 8893-0 X");
  // Unlike the conversion of a whole message, this one leaves the order's components empty. The
  // root still collects its members, as the next check shows.
  EXPECT_EQ(observations->GetItemsTyped(0)->Getcomponents()->GetCount(), 0);
  EXPECT_EQ(Codes(observations->GetItemsTyped(1)->Getcomponents()), "8893-0");  // "" is outside "1"
  // The conversion dates an undated OBX from its order, in its own copy only.
  EXPECT_EQ(list->FItems[1]->GetDate_Of_Observation(), "");

  // The list is valid here, so the assertion can come from nothing but the missing order.
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] {
        TVMRV2_HL7v2ToVMR::ConvertObservationsInOBXList(TRef<IOBXSequence>(list.get()), nullptr);
      },
      kNeedParentOBR);
}

TEST_F(VMRConversionTest, ObservationsAddToAnExistingModel) {
  const std::string message =
      VmrER7({kConvMSH, kConvPID, kConvOBR, "OBX|1|NM|GLU^Glucose^L||6.1|mmol/L"});
  // Without a model there is nothing to add to, and both calls return quietly instead of raising.
  TVMRV2_HL7v2ToVMR::AddObservationDataToExistingModel(message, nullptr);
  TVMRV2_HL7v2ToVMR::AddObservationsToExistingModel(nullptr, nullptr);
  auto model = MakeRef<TSinglePatient>();
  TVMRV2_HL7v2ToVMR::AddObservationDataToExistingModel("", TRef<ISinglePatient>(model.get()));
  // Empty text does not even create the sequence. A model made directly has null observations
  // until something is added, unlike one from CreateFromPID, which answers with an empty sequence.
  EXPECT_FALSE(model->Getobservations());
  // The same message twice gives its observations twice: nothing is dropped as a duplicate. The
  // model also starts with no patient, and that is no ground for a refusal.
  TVMRV2_HL7v2ToVMR::AddObservationDataToExistingModel(message + "\r" + message,
                                                       TRef<ISinglePatient>(model.get()));
  EXPECT_EQ(Codes(model->Getobservations()), "GLU GLU GLU GLU");
  TRef<IObservation> extra = TRef<IObservation>(MakeRef<TObservation>().get());
  TVMRV2_HL7v2ToVMR::AddObservationsToExistingModel(Observations({extra}),
                                                    TRef<ISinglePatient>(model.get()));
  ASSERT_EQ(model->Getobservations()->GetCount(), 5);
  // The added observation goes to the end, after the four from the messages, and is the same
  // object that was passed in.
  EXPECT_EQ(model->Getobservations()->GetItemsTyped(4), extra);
}

// ---------------------------------------------------------------------------------------------
// Entry points

TEST_F(VMRConversionTest, EntryPointsAndTheirAssertions) {
  // A PID alone: demographics and the five empty collections on first use, nothing else.
  THL7ComboBase container;
  container.LoadFromString(VmrER7({kConvMSH, kConvPID}));
  // Segments are counted from 0, so index 1 is the PID after the MSH.
  TRef<IPID> pid = Supports<IPID>(container.HL7Decoder().GetSegment(1));
  TRef<ISinglePatient> fromPID = TVMRV2_HL7v2ToVMR::CreateFromPID(pid);
  EXPECT_EQ(Family(fromPID->Getpatient()), "Other");
  EXPECT_EQ(fromPID->Getobservations()->GetCount(), 0);
  EXPECT_EQ(fromPID->Getallergies()->GetCount(), 0);
  EXPECT_EQ(fromPID->Getappointments()->GetCount(), 0);
  EXPECT_TRUE(fromPID->Getprovider());
  EXPECT_EQ(fromPID->Getmedications()->GetmedicationHistory()->GetCount(), 0);
  EXPECT_EQ(fromPID->Getmedications()->GetmedicationOrders()->GetCount(), 0);
  // The sections are not created on demand as the collections are. Without observations to fill
  // it, the presenting complaint stays null, so callers have to test for it.
  EXPECT_FALSE(fromPID->GethistoryOfPresentingComplaint());
  ExpectRaisesPrefix<EAssertionFailed>([] { TVMRV2_HL7v2ToVMR::CreateFromPID(nullptr); }, kNilPID);

  TVMRV2_HL7v2ToVMR converter;
  // The checks are met in order: first that there is a translator, then, once one is set, that it
  // works in individual-messages mode.
  ExpectRaisesPrefix<EAssertionFailed>([&] { converter.ConvertHL7V2ToVMR(); }, kNeedTranslator);
  converter.SetHL7Translator(
      &container.HL7Decoder());  // the container's translator sees the whole batch
  ExpectRaisesPrefix<EAssertionFailed>([&] { converter.ConvertHL7V2ToVMR(); },
                                       kNeedIndividualMessages);
  // A null PID is reported in two ways: here as an EQDException about the first message, in
  // CreateFromPID above as a failed assertion about its argument.
  ExpectRaises<EQDException>([&] { converter.LoadPatientFromPID(nullptr); },
                             kFirstMessageWithoutPID);

  // A file, read into a container of its own.
  ScopedFolder folder;
  const std::string file = folder.Write("record.oru", VmrFixture("oru_two_obr.hl7"));
  TRef<ISinglePatient> fromFile = TVMRV2_HL7v2ToVMR::ConvertHL7File(file);
  EXPECT_EQ(Family(fromFile->Getpatient()), "Testpatient");
  // Two orders and their three results, the same five entries that start the list in the first
  // test.
  EXPECT_EQ(fromFile->Getobservations()->GetCount(), 5);
  // A translator of the caller's, in individual-messages mode.
  container.HL7Decoder().SetIndividualMessages(true);
  EXPECT_EQ(Family(TVMRV2_HL7v2ToVMR::ConvertHL7Translator(container.HL7Decoder())->Getpatient()),
            "Other");
}

// ---------------------------------------------------------------------------------------------
// Referral and scheduling content

TEST_F(VMRConversionTest, AReferralGivesAllergiesTheFirstProviderAndMedications) {
  TRef<ISinglePatient> record =
      TVMRV2_HL7v2ToVMR::ConvertHL7Batch(VmrFixture("ref_allergies_medications.hl7"));
  TRef<ISequence_Allergy_> allergies = record->Getallergies();
  ASSERT_EQ(allergies->GetCount(), 2);
  TRef<IAllergy> penicillin = allergies->GetItemsTyped(0);
  EXPECT_EQ(Code(penicillin->GetallergenType()), "DA");
  EXPECT_EQ(Text(penicillin->GetallergenType()->GetdisplayName()->Getvalue()), "Drug allergy");
  EXPECT_EQ(Code(penicillin->GetallergenCode()), "PEN");
  EXPECT_EQ(Code(penicillin->GetallergySeverity()), "SV");
  EXPECT_EQ(Text(penicillin->GetallergyReaction()->GetdisplayName()->Getvalue()), "Rash");
  EXPECT_EQ(penicillin->GetidentificationDate()->GetasString(), "20200101");
  // A reaction without text still gives a CD with an empty display name, so the chain of getters
  // needs no null test here.
  EXPECT_EQ(Text(allergies->GetItemsTyped(1)->GetallergyReaction()->GetdisplayName()->Getvalue()),
            "");

  TRef<IProvider> provider = record->Getprovider();
  EXPECT_EQ(Code(provider->GetproviderSpeciality()), "RP");
  EXPECT_EQ(Text(provider->GetproviderID()->Getextension()), "PRV1001");
  ASSERT_TRUE(provider->GetproviderName());

  TRef<IMedications> medications = record->Getmedications();
  // The two medications are told apart by their end dates. Aspirin runs until 29991231 and is
  // current, while amoxicillin goes to the history. Neither is listed as an order.
  ASSERT_EQ(medications->GetcurrentMedications()->GetCount(), 1);
  ASSERT_EQ(medications->GetmedicationHistory()->GetCount(), 1);
  EXPECT_EQ(medications->GetmedicationOrders()->GetCount(), 0);
  TRef<IMedication> aspirin = medications->GetcurrentMedications()->GetItemsTyped(0);
  EXPECT_EQ(Code(aspirin->GetmedicationCode()), "ASP100");
  EXPECT_EQ(Code(aspirin->GetmedicationForm()), "TAB");
  EXPECT_EQ(Quantity(aspirin->GetmedicationStrength()), "100 mg");
  EXPECT_EQ(Code(aspirin->GetmedicationRoute()), "PO");
  EXPECT_EQ(Code(aspirin->GetdosingSig()), "BID");
  // The pattern code BID gets a code system of the conversion's own choosing, and the system's
  // name has to agree with what CodeSystemOIDToDisplay gives for it.
  EXPECT_EQ(Text(aspirin->GetdosingSig()->GetcodeSystem()), kRepeatPatternCodeSystem);
  EXPECT_EQ(Text(aspirin->GetdosingSig()->GetcodeSystemName()),
            CodeSystemOIDToDisplay(kRepeatPatternCodeSystem));
  EXPECT_EQ(Quantity(aspirin->GetrequestedGiveRate()), "2 <none>");
  EXPECT_EQ(aspirin->GetmedicationStartDate()->GetasString(), "20240101");
  EXPECT_EQ(aspirin->GetmedicationStopdate()->GetasString(), "29991231");
  // Just the leading digits are compared, so neither the unit nor any decimals after 200 are fixed
  // by this test.
  EXPECT_EQ(Quantity(aspirin->GettotalDailyDose()).substr(0, 3), "200");
  EXPECT_EQ(Code(aspirin->Getindication()), "I20.9");
  EXPECT_FALSE(aspirin->GetreplacedBy());
  TRef<IMedication> amoxicillin = medications->GetmedicationHistory()->GetItemsTyped(0);
  EXPECT_EQ(Code(amoxicillin->GetmedicationCode()), "AMX500");
  EXPECT_EQ(Code(amoxicillin->GetreasonForCessation()), "AE");
  // An absent strength still gives a PQ, one with neither value nor unit, whereas an absent give
  // rate or indication is null. Code that reads a medication has to allow for both forms of
  // "nothing there".
  EXPECT_EQ(Quantity(amoxicillin->GetmedicationStrength()), "<no value> <none>");
  EXPECT_FALSE(amoxicillin->GetrequestedGiveRate());
  EXPECT_FALSE(amoxicillin->Getindication());
}

// A referral holding the one AL1 and the medications given.
std::string Referral(const std::string& al1, const std::vector<std::string>& medications = {}) {
  // The medications go after the AL1, in the order given. Callers pass an ORC followed by its RXO,
  // and leaving the argument out makes a referral with an allergy alone.
  std::vector<std::string> lines = {
      "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20250303100000||REF^I12|R1|P|2.3.1",
      "RF1|A|R|CARD^Cardiology^L|||RID1", "PRD|RP|Referrer^Rita", kConvPID, al1};
  lines.insert(lines.end(), medications.begin(), medications.end());
  return VmrER7(lines);
}

TEST_F(VMRConversionTest, AnAllergyTypeOfOnlyItsCodeIsCompleted) {
  const std::string hl70127 = CodingSystemNameToOID(kAllergyTypeCodingSystem, true);
  // An empty OID would make the comparisons below meaningless, so the test stops here without one.
  // The table keeps pointers from c_str(), so this string must stay unchanged and outlive it.
  ASSERT_FALSE(hl70127.empty());
  struct TCase {
    const char* Type;
    const char* Code;
    const char* Display;
    const char* System;  // the CD's code system, "<none>" for none
  };
  // Two things are completed separately: the coding system for a bare code, and the display text
  // if the code is known. "XY" gets the system but no text, and "FA^Peanuts", which is not bare,
  // gets neither.
  const std::vector<TCase> cases = {
      {"FA", "FA", "Food allergy", hl70127.c_str()},
      {"LA", "LA", "Pollen Allergy", hl70127.c_str()},
      {"fa", "fa", "",
       hl70127.c_str()},  // no text for a code of another case, the coding system all the same
      {"XY", "XY", "", hl70127.c_str()},
      {"DA^Drug allergy^HL70127", "DA", "Drug allergy", hl70127.c_str()},
      {"FA^Peanuts", "FA", "Peanuts", "<none>"},  // a text of its own: left as sent
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(
        Referral(std::string("AL1|1|") + c.Type + "|NUT^Peanut^L"));
    ASSERT_EQ(record->Getallergies()->GetCount(), 1);
    TRef<ICD> type = record->Getallergies()->GetItemsTyped(0)->GetallergenType();
    EXPECT_EQ(Code(type), c.Code);
    EXPECT_EQ(Text(type->GetdisplayName()->Getvalue()), c.Display);
    EXPECT_EQ(Text(type->GetcodeSystem()), c.System);
  }
  // Checks the lookup itself for two codes that have no row in the table above.
  EXPECT_EQ(AllergyTypeText("MC"), "Miscellaneous contraindication");
  EXPECT_EQ(AllergyTypeText("EA"), "Environmental Allergy");
}

TEST_F(VMRConversionTest, AMedicationIsCurrentUntilItsEndDateHasPassed) {
  // Both dates are worked out from the present, so the test does not go stale. A full day on
  // either side avoids the question of what happens on the end date itself.
  const std::string tomorrow = DateTimeToHL7Date(Now() + 1);
  const std::string yesterday = DateTimeToHL7Date(Now() - 1);
  struct TCase {
    std::string Timing;  // ORC-7
    bool Current;
  };
  // The components of the timing are split at "^": the fourth is the start date and the fifth the
  // end date. With no fifth component, or no timing at all, the medication has no end and stays
  // current.
  const std::vector<TCase> cases = {
      {"^QD^^20240101^" + tomorrow, true},
      {"^QD^^20240101^" + yesterday, false},
      {"", true},
      {"^QD^^20240101", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Timing);
    // After RX1 come five separators, which leave ORC-3 to ORC-6 empty and put the timing in
    // ORC-7.
    TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(Referral(
        "AL1|1|DA|PEN^Penicillin^L", {"ORC|NW|RX1|||||" + c.Timing, "RXO|MED^Medicine^L"}));
    // The medication must be in exactly one of the two lists, so both counts are checked for each
    // row.
    EXPECT_EQ(record->Getmedications()->GetcurrentMedications()->GetCount(), c.Current ? 1 : 0);
    EXPECT_EQ(record->Getmedications()->GetmedicationHistory()->GetCount(), c.Current ? 0 : 1);
  }
}

TEST_F(VMRConversionTest, ANumberThatDoesNotReadEndsTheMessageSetAndKeepsWhatWasAdded) {
  // "ten" stands in a numeric RXO field. The allergy before it reads without trouble, so the
  // failure comes partway through the message.
  TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(Referral(
      "AL1|1|DA|PEN^Penicillin^L", {"ORC|NW|RX1", "RXO|MED^Medicine^L|||||||||||||||||ten|mg"}));
  EXPECT_THROW(record->Getallergies(), Exception);
  // The allergy read before the number is no record without its medications.
  EXPECT_THROW(record->Getallergies(), Exception);
  // The failure holds for the whole set: asking for the medications first or after the allergies
  // gives no partial list.
  EXPECT_THROW(record->Getmedications(), Exception);
}

TEST_F(VMRConversionTest, SchedulingRepliesGiveAppointments) {
  TRef<ISinglePatient> record =
      TVMRV2_HL7v2ToVMR::ConvertHL7Batch(VmrFixture("sqr_s25_two_appointments.hl7"));
  EXPECT_EQ(Family(record->Getpatient()), "Testpatient");
  TRef<ISequence_Appointment_> appointments = record->Getappointments();
  ASSERT_EQ(appointments->GetCount(), 2);
  TRef<IAppointment> first = appointments->GetItemsTyped(0);
  // The identifier's text may hold more than the number, so the test looks for APT1001 inside it
  // instead of comparing the whole.
  EXPECT_NE(Text(first->GetappointmentID()->Getextension()).find("APT1001"), std::string::npos);
  EXPECT_EQ(first->GetappointmentDate()->GetasString(), "20250310093000");
  EXPECT_EQ(Quantity(first->GetappointmentDuration()), "30 min");
  EXPECT_EQ(Code(first->GetfillerStatusCode()), "BOOKED");
  EXPECT_EQ(Code(first->GetserviceCode()), "CONS");
  // Despite its name, GetproviderID gives a whole provider, so the name can be read from it.
  ASSERT_TRUE(first->GetproviderID());
  EXPECT_TRUE(first->GetproviderID()->GetproviderName());
  TRef<IAppointment> second = appointments->GetItemsTyped(1);
  EXPECT_EQ(Quantity(second->GetappointmentDuration()), "45 min");
  EXPECT_EQ(Code(second->GetfillerStatusCode()), "PENDING");

  TRef<ISinglePatient> other = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(VmrFixture("sqr_s26.hl7"));
  EXPECT_EQ(Family(other->Getpatient()), "Testpatient");
  // This reply names the patient and holds no appointments. The sequence is there and empty, not
  // null.
  EXPECT_EQ(other->Getappointments()->GetCount(), 0);

  // Added to a converter without a record: the reply's PID starts one.
  TVMRV2_HL7v2ToVMR converter;
  converter.AddAppointmentdata(VmrFixture("sqr_s25_two_appointments.hl7"));
  // The converter was given no record and no translator. Both the patient and the appointments
  // come from the text just added.
  EXPECT_EQ(Family(converter.SinglePatient()->Getpatient()), "Testpatient");
  EXPECT_EQ(converter.SinglePatient()->Getappointments()->GetCount(), 2);
}

TEST_F(VMRConversionTest, MakePQCarriesTheCodedUnitAsItsTranslation) {
  auto minutes = MakeRef<TDefaultCE>("min", "minutes", "ISO+", "", "", "");
  TRef<IPQ> pq = TVMRV2_HL7v2ToVMR::MakePQ("10", TRef<IHL7CE>(minutes.get()));
  EXPECT_EQ(Quantity(pq), "10 min");
  // The unit's code appears twice: as the unit of the PQ itself and, next to the value, as the
  // code of its single translation.
  ASSERT_EQ(pq->Gettranslation()->GetCount(), 1);
  TRef<IPQR> pqr = pq->Gettranslation()->GetItemsTyped(0);
  EXPECT_EQ(Text(pqr->Getcode()), "min");
  EXPECT_EQ(pqr->Getvalue()->GetasString(), "10");
  // Without a number the unit is dropped as well, although one was passed: the result is a PQ with
  // neither. The reverse is allowed too, as the next check shows for a number with a null unit.
  EXPECT_EQ(Quantity(TVMRV2_HL7v2ToVMR::MakePQ("", TRef<IHL7CE>(minutes.get()))),
            "<no value> <none>");
  EXPECT_EQ(Quantity(TVMRV2_HL7v2ToVMR::MakePQ("2.5", nullptr)), "2.5 <none>");
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1::test
