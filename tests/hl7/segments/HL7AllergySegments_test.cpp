// Allergy (AL1) and diagnosis (DG1) segments: the reads of allergy type and severity that
// complete a bare code from the HL7 look-up tables (and change nothing more the second time),
// the completion routine itself, and the clinicians of a diagnosis through their list.
#include <gtest/gtest.h>

#include <cstdint>

#include "hl7/HL7Fakes.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/HL7SegmentFixtures.h"
#include "hl7/segments/HL7AllergyMessageObjects.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7/THL7DG1Gen.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A few rows of the public HL7 tables 0127 (allergen type) and 0128 (allergy severity), under
// the bare table numbers the look-up service uses.
class HL7AllergySegmentsTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    Registrar->FTables["127/DA"] = "Drug allergy";
    Registrar->FTables["127/FA"] = "Food allergy";
    Registrar->FTables["128/SV"] = "Severe";
    Registrar->FTables["128/MO"] = "Moderate";
  }
};

TEST_F(HL7AllergySegmentsTest, ReadingTypeAndSeverityCompletesBareCodesOnce) {
  struct Case {
    const char* Name;
    const char* Segment;
    const char* Expected;  // the segment after the reads
    const char* TypeText;
    const char* SeverityText;
  };
  const Case cases[] = {
      {"bare codes", "AL1|1|DA|1191^Amoxicillin^PBS|SV|HIVES|20240301",
       "AL1|1|DA^Drug allergy^HL70127|1191^Amoxicillin^PBS|SV^Severe^HL70128|HIVES|20240301",
       "Drug allergy", "Severe"},
      {"a code the table does not hold gets itself as its text", "AL1|1|XX||ZZ",
       "AL1|1|XX^XX^HL70127||ZZ^ZZ^HL70128", "XX", "ZZ"},
      {"a text or a coding system already there", "AL1|1|FA^Peanut^L||MO^Moderate|RASH",
       "AL1|1|FA^Peanut^L||MO^Moderate|RASH", "Peanut", "Moderate"},
      {"only a coding system", "AL1|1|DA^^LOCAL||SV^^LOCAL", "AL1|1|DA^^LOCAL||SV^^LOCAL", "", ""},
      {"blank identifiers", "AL1|1|   ||  |RASH", "AL1|1|   ||  |RASH", "", ""},
      {"blank text and coding system are completed", "AL1|1|DA^ ^ ||SV",
       "AL1|1|DA^Drug allergy^HL70127||SV^Severe^HL70128", "Drug allergy", "Severe"},
      {"empty fields", "AL1|1", "AL1|1", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto message = MessageWithSegments(c.Segment);
    auto al1 = LibrarySegment<IAL1>(message, "AL1", 1);
    EXPECT_EQ(al1->GetAllergy_Type()->GetText(), c.TypeText);
    EXPECT_EQ(al1->GetAllergy_Severity()->GetText(), c.SeverityText);
    EXPECT_EQ(message->GetHL7SegmentString(1), c.Expected);
    // A second read finds nothing more to complete.
    al1->GetAllergy_Type();
    al1->GetAllergy_Severity();
    EXPECT_EQ(message->GetHL7SegmentString(1), c.Expected);
  }
}

TEST_F(HL7AllergySegmentsTest, CompletionOnlyOnRead) {
  auto message = MessageWithSegments("AL1|1|DA|1191^Amoxicillin^PBS|SV");
  auto al1 = LibrarySegment<IAL1>(message, "AL1", 1);
  // The other fields and the writers leave the bare codes alone.
  EXPECT_EQ(al1->getAllergy_Code_Mnemonic_Description()->GetText(), "Amoxicillin");
  al1->setAllergy_Reaction(0, "HIVES");
  auto bare = MakeRef<TDefaultCE>();
  bare->SetIdentifier("FA");
  al1->SetAllergy_Type(bare);
  EXPECT_EQ(message->GetHL7SegmentString(1), "AL1|1|FA|1191^Amoxicillin^PBS|SV|HIVES");
  EXPECT_EQ(bare->GetText(), "") << "the value given is copied, not completed";
  EXPECT_EQ(al1->GetAllergy_Type()->GetNameOfCodingSystem(), "HL70127");
  EXPECT_EQ(message->GetHL7SegmentString(1),
            "AL1|1|FA^Food allergy^HL70127|1191^Amoxicillin^PBS|SV|HIVES");
}

TEST_F(HL7AllergySegmentsTest, CompleteCEFromHL7TablePadsTheCodingSystemOnly) {
  Registrar->FTables["7/E"] = "Emergency";
  Registrar->FTables["12345/E"] = "Long table";
  struct Case {
    std::int32_t Table;
    const char* Text;
    const char* CodingSystem;
  };
  const Case cases[] = {
      {7, "Emergency", "HL70007"},
      {12345, "Long table", "HL712345"},
      {128, "E", "HL70128"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Table);
    auto ce = MakeRef<TDefaultCE>();
    ce->SetIdentifier("E");
    CompleteCEFromHL7Table(ce, c.Table);
    EXPECT_EQ(ce->GetIdentifier(), "E");
    EXPECT_EQ(ce->GetText(), c.Text);
    EXPECT_EQ(ce->GetNameOfCodingSystem(), c.CodingSystem);
  }
  CompleteCEFromHL7Table(TRef<IHL7CE>(), 7);
}

// Without the look-up service a bare code cannot be completed: the read raises and the field
// keeps what it had; a code that needs nothing reads as usual.
TEST(HL7AllergySegmentsNoServiceTest, ABareCodeRaisesAndStaysWhole) {
  auto message = MessageWithSegments("AL1|1|DA|1191|SV^Severe^HL70128");
  auto al1 = LibrarySegment<IAL1>(message, "AL1", 1);
  ExpectRaises<EFrameworkShutdown>([&] { al1->GetAllergy_Type(); }, "Framework is shutdown");
  EXPECT_EQ(al1->GetAllergy_Severity()->GetText(), "Severe");
  EXPECT_EQ(message->GetHL7SegmentString(1), "AL1|1|DA|1191|SV^Severe^HL70128");
}

TEST(HL7DiagnosisSegmentTest, ClinicianListDeletesAndSwapsRepeats) {
  auto message = MessageWithSegments(
      "DG1|1|I10|J18.9^Pneumonia^I10|Pneumonia|20240301||||||||||1|2045311K^CARTER^ANNE~"
      "3115721B^NGUYEN^MINH~4072881H^SMITH^JO|A");
  auto dg1 = LibrarySegment<IDG1>(message, "DG1", 1);
  TRef<IHL7XCNList> clinicians = dg1->Diagnosing_Clinician_List();
  EXPECT_EQ(clinicians->GetCount(), 3);
  clinicians->Delete(0);
  EXPECT_EQ(dg1->Diagnosing_Clinician_count(), 2);
  EXPECT_EQ(dg1->getDiagnosing_Clinician(0)->GetFamilyName(), "NGUYEN");
  clinicians->Swap(0, 1);
  EXPECT_EQ(dg1->getDiagnosis_Code()->GetText(), "Pneumonia");
  EXPECT_EQ(message->GetHL7SegmentString(1),
            "DG1|1|I10|J18.9^Pneumonia^I10|Pneumonia|20240301||||||||||1|4072881H^SMITH^JO~"
            "3115721B^NGUYEN^MINH|A");
}

}  // namespace
}  // namespace halyard
