// "The same patient": the pairs of the shared table through the identity rule and the two PID
// comparisons built on it, both ways round, and the day of a birth date that the rule and the
// results inbox read.
#include "hl7/util/HL7PatientIdentity.h"

#include <gtest/gtest.h>

#include <string>

#include "hl7/IPIDGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "support/PatientPairs.h"

namespace halyard {
namespace {

class PatientIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterHL7(); }

  static TRef<IPID> Patient(const std::string& text) {
    return Supports<IPID>(THL7ComboBase::SegmentFromString("PID", text));
  }
};

TEST_F(PatientIdentityTest, EveryPairIsOneOrTwoPatientsForEachComparison) {
  for (const TPatientPair& pair : PatientPairs()) {
    SCOPED_TRACE(pair.Name);
    const TRef<IPID> first = Patient(pair.First);
    const TRef<IPID> second = Patient(pair.Second);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(MatchPatients(PatientIdentityOf(first), PatientIdentityOf(second)) ==
                  TPatientMatch::pmDifferent,
              pair.Different);
    EXPECT_EQ(SameEditorPatient(first, second), pair.SameForEditor);
    EXPECT_EQ(SameEditorPatient(second, first), pair.SameForEditor);
    EXPECT_EQ(SameRecordPatient(first, second), pair.SameForRecord);
    EXPECT_EQ(SameRecordPatient(second, first), pair.SameForRecord);
    EXPECT_EQ(SamePrescriptionPatient(first, second), pair.SameForPrescription);
    EXPECT_EQ(SamePrescriptionPatient(second, first), pair.SameForPrescription);
  }
  EXPECT_FALSE(SamePrescriptionPatient(nullptr, nullptr));
  EXPECT_FALSE(SameEditorPatient(Patient("PID|1"), nullptr));
  EXPECT_FALSE(SameRecordPatient(nullptr, nullptr));
}

TEST_F(PatientIdentityTest, TheBirthDayIsTheDateWithoutZoneOrTime) {
  struct Case {
    const char* text;
    const char* day;
  };
  const Case cases[] = {
      {"19800101", "19800101"},        {"198001011030", "19800101"},
      {"19800101+1000", "19800101"},   {"198001011030-0500", "19800101"},
      {" 19800101 ", "19800101"},      {"198001", "198001"},
      {"1980+1000", "1980"},           {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BirthDayOf(c.text), c.day);
  }
}

}  // namespace
}  // namespace halyard
