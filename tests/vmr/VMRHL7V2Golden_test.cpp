// The record of a synthetic patient whose result message carries the whole "HL7V2-VMR.v1" tree,
// filed in a results store of its own and converted from what the store hands back: the
// demographics, every history section with its repeats, and the observations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7TypesBase.h"
#include "html/RegisterHTML.h"
#include "html/lists/UORXManager.h"
#include "vmr/VMRHL7V2.h"
#include "vmr_fixtures.h"

namespace halyard::HL7_v2_VMR_V1::test {
namespace {

std::string GoldenCode(const TRef<ICD>& cd) {
  return cd ? Text(cd->Getcode()) : "<none>";
}
std::string GoldenText(const TRef<IST>& st) {
  return st ? Text(st->Getvalue()) : "<none>";
}
std::string GoldenDate(const TRef<ITS>& ts) {
  return ts ? ts->GetasString() : "<none>";
}
// Joins value and unit with one space, so a single comparison checks both: value 68.5 with unit kg
// becomes "68.5 kg".
std::string GoldenQuantity(const TRef<IPQ>& pq) {
  return pq ? pq->Getvalue()->GetasString() + " " + Text(pq->Get_unit_()) : "<none>";
}
// The name's parts as "TYPE=value", joined by " ".
std::string GoldenName(const TRef<IEN>& en) {
  if (!en) return "<none>";
  std::string out;
  TRef<ISequence_ENXP_> parts = en->Getpart();
  for (std::int32_t i = 0; parts && i < parts->GetCount(); ++i) {
    TRef<IENXP> part = parts->GetItemsTyped(i);
    // The separator goes before each part except the first, so there is no trailing space. A part
    // without a type still prints its value, as "=value".
    out += (i ? " " : "") + (part->Get_type_() ? part->Get_type_()->GetasString() : std::string()) +
           "=" + Text(part->Getvalue());
  }
  return out;
}
// Compares through the decimal's own text rather than a floating-point number, so expectations are
// exact strings such as "71".
std::string GoldenReal(const TRef<IREAL>& real) {
  return real ? real->Getvalue()->GetasString() : "<none>";
}

// Adds the framework configuration to the base conversion fixture and supplies the trip through
// the store. The base SetUp runs first and the base TearDown last, so the configuration is
// released while the base fixture is still standing.
class VmrGoldenTest : public VmrConversionTest {
 protected:
  void SetUp() override {
    VmrConversionTest::SetUp();
    RegisterXML();
    RegisterConfig();
    RegisterHTML();
  }
  void TearDown() override {
    ReleaseFrameworkConfig();
    VmrConversionTest::TearDown();
  }

  // Files the message in a store made for the test and converts the message the store hands back.
  TRef<ISinglePatient> FromTheStore(const std::string& message) {
    auto store = std::make_unique<TORXManager>();
    // The key returned here is the only handle used to find the message again, so the lookup below
    // reads back what this call filed.
    const std::int32_t key = store->AcceptMessage(message, "ORU", false, false);
    TRef<IORXAccess> stored = Supports<IORXAccess>(store->ORXfromKey(key));
    // The ASSERT macros need a function returning void, so this one records the failure with
    // EXPECT_TRUE and returns null; the caller's ASSERT_TRUE(record) then ends the test.
    EXPECT_TRUE(stored);
    if (!stored) return nullptr;
    const std::string text = stored->GetHL7Decoder().ExtractCurrentMessage();
    TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(text);
    // The store is destroyed before the record is returned, so every later check reads a record
    // that has to stand without the store it came from.
    store.reset();
    return record;
  }
};

// Counts and references that later lines dereference are mostly checked with ASSERT, which ends
// the test at once; plain values use EXPECT, so one run can report several mismatches.
TEST_F(VmrGoldenTest, TheWholeRecordTreeReadsIntoTheSections) {
  const std::string message = VmrFixture("oru_vmr_full.hl7");
  TRef<ISinglePatient> record = FromTheStore(message);
  ASSERT_TRUE(record);

  // Demographics.
  TRef<IPatient> patient = record->Getpatient();
  ASSERT_TRUE(patient);
  // The extension holds the whole identifier with its ^ separators, not just the leading PT1001.
  EXPECT_EQ(Text(patient->GetpatientID()->Getextension()), "PT1001^^^HALYARD^MR");
  const std::string name = GoldenName(patient->GetpatientName());
  // Only the two ends of the name are pinned: the first 17 characters, including the space after
  // "GIV=Ada", and the last 15, the length of "FAM=Testpatient". Parts in between are left open,
  // and the full name is printed on failure.
  EXPECT_EQ(name.substr(0, 17), "TITLE=Ms GIV=Ada ") << name;
  EXPECT_EQ(name.substr(name.size() - 15), "FAM=Testpatient") << name;
  EXPECT_EQ(GoldenDate(patient->Getdob()), "19800215");
  EXPECT_EQ(GoldenCode(patient->Getgender()), "F");
  // The code "F" says little without its system, so both are checked.
  EXPECT_EQ(Text(patient->Getgender()->GetcodeSystem()), "2.16.840.1.113883.12.1");
  EXPECT_EQ(GoldenCode(patient->Getlanguage()), "en");
  EXPECT_EQ(GoldenCode(patient->Getrace()), "2106-3");
  EXPECT_EQ(GoldenText(patient->Getmedicare()), "2950123481");
  EXPECT_EQ(Text(patient->Getmedicare()->Getlanguage()), "en");
  EXPECT_TRUE(patient->Getaddress());
  EXPECT_FALSE(patient->Getssn());

  // History of the presenting complaint and past illnesses.
  TRef<IHistoryOfPresentingComplaint> complaint = record->GethistoryOfPresentingComplaint();
  ASSERT_TRUE(complaint);
  EXPECT_EQ(GoldenCode(complaint->GetchiefComplaint()), "29857009");
  EXPECT_EQ(GoldenDate(complaint->GetdateOfOnset()), "20250225");
  EXPECT_EQ(GoldenText(complaint->Getnotes()), "Pain on exertion; eases at rest");
  TRef<ISequence_HistoryOfPastIllness_> illnesses = record->GethistoryOfPastIllness();
  ASSERT_EQ(illnesses->GetCount(), 2);
  TRef<IHistoryOfPastIllness> asthma = illnesses->GetItemsTyped(0);
  EXPECT_EQ(GoldenCode(asthma->GetpastIllness()), "195967001");
  EXPECT_EQ(GoldenCode(asthma->GettemporalContext()), "410513005");
  // The interval is rendered as low, hyphen, high in one string, so this covers both ends.
  EXPECT_EQ(asthma->GetillnessDates()->GetasString(), "19950101-20000101");
  EXPECT_EQ(GoldenText(asthma->GetnotesOnIllness()), "Childhood asthma");
  EXPECT_EQ(GoldenCode(illnesses->GetItemsTyped(1)->GetpastIllness()), "73211009");
  // The second repeat carries no notes, which shows that "Childhood asthma" from the first has not
  // leaked into it.
  EXPECT_FALSE(illnesses->GetItemsTyped(1)->GetnotesOnIllness());

  // Procedures, read by their paths.
  TRef<ISequence_Procedure_> procedures = record->Getprocedures();
  ASSERT_EQ(procedures->GetCount(), 2);
  EXPECT_EQ(GoldenCode(procedures->GetItemsTyped(0)->GetprocedurePerformed()), "80146002");
  EXPECT_EQ(GoldenDate(procedures->GetItemsTyped(0)->GetprocedureDate()), "20100512");
  EXPECT_EQ(GoldenText(procedures->GetItemsTyped(0)->GetnotesOnProcedure()), "Laparoscopic");
  EXPECT_EQ(Text(procedures->GetItemsTyped(0)->GetnotesOnProcedure()->Getlanguage()), "en");
  EXPECT_EQ(GoldenCode(procedures->GetItemsTyped(1)->GetprocedurePerformed()), "38102005");
  EXPECT_FALSE(procedures->GetItemsTyped(1)->GetnotesOnProcedure());

  // Family history, down to the genetic loci of a relative's condition.
  TRef<IFamilyHistory> family = record->GetfamilyHistory();
  ASSERT_TRUE(family);
  EXPECT_EQ(Text(family->GetpatientsFamilyTreeID()->Getextension()), "FT-0001");
  TRef<ISequence_Relative_> relatives = family->Getrelatives();
  ASSERT_EQ(relatives->GetCount(), 2);
  TRef<IRelative> mother = relatives->GetItemsTyped(0);
  EXPECT_EQ(GoldenText(mother->GetrelativeName()), "Grace Testpatient");
  EXPECT_EQ(GoldenCode(mother->Getrelationship()), "MTH");
  EXPECT_EQ(GoldenReal(mother->GetdeceasedEstimatedAge()), "71");
  ASSERT_EQ(mother->GetclinicalGenomicChoices()->GetCount(), 1);
  TRef<IClinicalGenomicChoice> choice = mother->GetclinicalGenomicChoices()->GetItemsTyped(0);
  EXPECT_EQ(GoldenCode(choice->GetclinicalObservation()), "254837009");
  // The text "false" shows that the indicator is present and explicitly negative, which a missing
  // indicator would not satisfy.
  EXPECT_EQ(choice->GetnegationIndicator()->Getvalue()->GetasString(), "false");
  ASSERT_EQ(choice->GetgeneticLoci()->GetCount(), 2);
  // Checking the second locus shows that repeats nested three levels down, under relative and
  // choice, keep their order.
  EXPECT_EQ(GoldenText(choice->GetgeneticLoci()->GetItemsTyped(1)), "BRCA2");
  EXPECT_EQ(GoldenText(relatives->GetItemsTyped(1)->GetrelativeName()), "Tom Testpatient");

  // Pregnancy, social history, substance use and exercise.
  EXPECT_EQ(record->GetpregnancyHistory()->Getgravida()->Getvalue()->GetasInt64(), 2);
  EXPECT_EQ(record->GetpregnancyHistory()->Getparity()->Getvalue()->GetasInt64(), 1);
  EXPECT_EQ(GoldenText(record->GetsocialHistory()->GetsocialSituation()), "Lives with partner");
  TRef<ISubstanceUse> substances = record->GetsubstanceUse();
  ASSERT_TRUE(substances);
  EXPECT_EQ(GoldenCode(substances->GetsmokingHistory()->GettobaccoUseAndExposure()), "8517006");
  // The braces are part of the unit's text and must survive conversion unchanged.
  EXPECT_EQ(GoldenQuantity(substances->GetsmokingHistory()->GettobaccoSmokingConsumption()),
            "10 {cigs}/d");
  EXPECT_EQ(GoldenDate(substances->GetsmokingHistory()->GetdateCeased()), "20150601");
  TRef<IAlcoholIntake> alcohol = substances->GetalcoholIntake();
  EXPECT_EQ(GoldenCode(alcohol->GetalcoholIntake()), "228276006");
  EXPECT_EQ(
      GoldenReal(alcohol->GetthirtyDayQuantityAndFrequency()->GetnumberOfDaysAlcoholConsumed()),
      "4");
  EXPECT_EQ(GoldenQuantity(alcohol->GetaverageDailyAlcoholIntake()), "1.5 {drinks}/d");
  TRef<ISequence_CD_> misuse = substances->GetotherSubstanceUse()->GetdrugMisuseDetails();
  ASSERT_EQ(misuse->GetCount(), 2);
  EXPECT_EQ(GoldenCode(misuse->GetItemsTyped(1)), "191816009");
  EXPECT_EQ(GoldenCode(record->GetexerciseHistory()->GetcurrentlyExercising()), "373066001");
  EXPECT_EQ(GoldenQuantity(record->GetexerciseHistory()->GettimeSpentExercising()), "150 min");

  // Vitals: the blood pressures by their paths, the other lists through the table.
  TRef<IVitals> vitals = record->Getvitals();
  ASSERT_TRUE(vitals);
  TRef<ISequence_BloodPressure_> pressures = vitals->GetbloodPressure();
  ASSERT_EQ(pressures->GetCount(), 2);
  TRef<IBloodPressure> sitting = pressures->GetItemsTyped(0);
  EXPECT_EQ(GoldenQuantity(sitting->GetsystolicBloodPressure()), "128 mm[Hg]");
  EXPECT_EQ(GoldenQuantity(sitting->GetdiastolicBloodPressure()), "82 mm[Hg]");
  EXPECT_EQ(GoldenCode(sitting->GetpatientPosition()), "33586001");
  // The time of day is kept to the second here, 09:10:00, whereas the procedure date above has
  // only its eight date digits.
  EXPECT_EQ(GoldenDate(sitting->GetdateTime()), "20250302091000");
  EXPECT_EQ(GoldenQuantity(pressures->GetItemsTyped(1)->GetsystolicBloodPressure()), "135 mm[Hg]");
  // The position given for the first reading must not carry over to the second.
  EXPECT_FALSE(pressures->GetItemsTyped(1)->GetpatientPosition());
  ASSERT_EQ(vitals->GetpulseRate()->GetCount(), 2);
  EXPECT_EQ(GoldenDate(vitals->GetpulseRate()->GetItemsTyped(1)->GetdateTime()), "20250302093000");
  ASSERT_EQ(vitals->Getweight()->GetCount(), 1);
  // The observation's value has to be obtained as an IPQ before it can be formatted as a quantity.
  EXPECT_EQ(GoldenQuantity(Supports<IPQ>(vitals->Getweight()->GetItemsTyped(0)->Getvalue())),
            "68.5 kg");
  ASSERT_TRUE(vitals->Getpain());
  ASSERT_EQ(vitals->Getpain()->GetCount(), 1);
  EXPECT_EQ(GoldenCode(vitals->Getpain()->GetItemsTyped(0)->GetobservationCode()), "72514-3");

  // Alerts.
  TRef<ISequence_Alert_> alerts = record->Getalerts();
  ASSERT_EQ(alerts->GetCount(), 2);
  EXPECT_EQ(GoldenCode(alerts->GetItemsTyped(0)->GetalertType()), "ALG");
  EXPECT_EQ(alerts->GetItemsTyped(0)->Getactive()->Getvalue()->GetasString(), "true");
  EXPECT_EQ(GoldenCode(alerts->GetItemsTyped(0)->GetspecificAlert()), "91936005");
  EXPECT_EQ(GoldenDate(alerts->GetItemsTyped(0)->GetrecordedDate()), "20240101");
  EXPECT_EQ(GoldenCode(alerts->GetItemsTyped(1)->GetalertType()), "FALL");

  // Observations: the OBR, then every OBX; the archetype root holds the rest of the tree.
  TRef<ISequence_Observation_> observations = record->Getobservations();
  // The list is flat: 1 OBR plus 49 OBX gives 50. The same observations are also nested, so the
  // order at index 0 has 49 components, and the root at index 1, itself one of those 49, has the
  // remaining 48.
  ASSERT_EQ(observations->GetCount(), 50);
  TRef<IObservation> order = observations->GetItemsTyped(0);
  EXPECT_EQ(GoldenCode(order->GetobservationCode()), "60572-5");
  EXPECT_EQ(order->Getcomponents()->GetCount(), 49);
  TRef<IObservation> root = observations->GetItemsTyped(1);
  EXPECT_TRUE(root->isArchetypeRoot() || GoldenCode(root->GetobservationCode()) == "60572-5");
  EXPECT_EQ(Text(root->GettemplateID()), "HL7V2-VMR.v1");
  EXPECT_EQ(root->Getcomponents()->GetCount(), 48);
  // Looking up by template id must lead to the same observation as index 1 of the flat list.
  EXPECT_EQ(record->archetypeByID(S("HL7V2-VMR.v1")), root);
  // The record's allergies, provider, medications and appointments exist, empty.
  EXPECT_EQ(record->Getallergies()->GetCount(), 0);
  EXPECT_EQ(record->Getappointments()->GetCount(), 0);
  EXPECT_EQ(record->Getmedications()->GetcurrentMedications()->GetCount(), 0);
  // These run after the conversion, so they cover whatever it logged; a problem that left the
  // values above intact would still show up here.
  EXPECT_TRUE(Log->LinesWith("missing translation").empty());
  EXPECT_TRUE(Log->LinesWith("conversion error").empty());
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1::test
