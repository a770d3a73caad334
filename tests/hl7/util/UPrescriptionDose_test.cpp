// The dose of an order: what the program's order writer puts in RXO-2 to RXO-4 for a typed dose,
// the dose every shape of order shows (stored orders read back as typed), the ranges a letter's
// medication table carries and the amounts a result letter sends as numbers.
#include "hl7/util/UPrescriptionDose.h"

#include <gtest/gtest.h>

#include <string>

#include "hl7/IRXOGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "support/OrderedDoses.h"

namespace halyard {
namespace {

class PrescriptionDoseTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterHL7(); }

  static TRef<IRXO> Order(const std::string& text) {
    return Supports<IRXO>(THL7ComboBase::SegmentFromString("RXO", text));
  }
  static std::string Text(IRXO& rxo) {
    return dynamic_cast<IHL7Segment&>(rxo).GetSegmentString();
  }
};

TEST_F(PrescriptionDoseTest, EveryShapeOfOrderShowsTheDoseOrdered) {
  for (const TOrderedDose& dose : OrderedDoses()) {
    SCOPED_TRACE(dose.Name);
    const TRef<IRXO> received = Order(dose.RXO);
    ASSERT_TRUE(received);
    EXPECT_EQ(DoseShownOfRXO(*received), dose.Shown);
  }
}

TEST_F(PrescriptionDoseTest, TheOrderWriterWritesTheProgramsOwnRowsAndTheStoredOrderKeepsTheDose) {
  for (const TOrderedDose& dose : OrderedDoses()) {
    if (dose.Writer != TDoseWriter::Order) continue;
    SCOPED_TRACE(dose.Name);
    const TRef<IRXO> written = Order("RXO|D1^Drug one^L");
    WriteDoseToRXO(dose.Typed, *written);
    EXPECT_EQ(DoseFieldsOf(Text(*written)), DoseFieldsOf(dose.RXO));
    EXPECT_EQ(DoseShownOfRXO(*written), ReadDose(dose.Typed).Text);
    // Stored and read again, as the script history and the medication list read it: the dose
    // text travels unless the dose is a bare number.
    const TDoseReading reading = ReadDose(dose.Typed);
    const TRef<IRXO> stored = Order(Text(*written));
    EXPECT_EQ(DoseTextOfRXO(*stored), reading.Valid && reading.Units.empty() ? "" : reading.Text);
    EXPECT_EQ(DoseShownOfRXO(*stored), dose.Shown);
  }
}

TEST_F(PrescriptionDoseTest, TheTypedTextIsTheDoseOnlyWhereTheOrderIsWhatItWrites) {
  struct Case {
    const char* rxo;
    const char* typed;
  };
  const Case cases[] = {
      {"RXO||500||mg^mg^ISO+^^500 mg", "500 mg"},
      {"RXO||||^^^^1/2 tablet", "1/2 tablet"},
      {"RXO||||as directed^as directed^ISO+^^as directed", "as directed"},
      // Another system's unit text under the amount.
      {"RXO||500||mg^mg^ISO+^^Milligram", ""},
      {"RXO||||mg^mg^ISO+^^Milligram", ""},
      // A dose text whose amount or units are not the order's.
      {"RXO||5||mg^mg^ISO+^^500 mg", ""},
      {"RXO||500||g^g^ISO+^^500 mg", ""},
      {"RXO||500||mg^mg^^^500 mg", ""},
      {"RXO||500||mg^mg^UCUM^^500 mg", ""},
      {"RXO||||^^ISO+^^1/2 tablet", ""},
      {"RXO||1/2||^^^^1/2 tablet", ""},
      // Beside an upper amount, or under an alternate coding.
      {"RXO||500|1000|mg^mg^ISO+^^500 mg", ""},
      {"RXO|||2|tablet^tablet^ISO+^^tablet", ""},
      {"RXO||500||mg^mg^ISO+^MG^500 mg", ""},
      {"RXO||500||mg^mg^ISO+^^500 mg^L", ""},
      // A text the writer would have written otherwise: its thousands comma taken out.
      {"RXO||1000||mg^mg^ISO+^^1,000 mg", ""},
      {"RXO||1000||mg^mg^ISO+^^1000 mg", "1000 mg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rxo);
    EXPECT_EQ(DoseTextOfRXO(*Order(c.rxo)), c.typed);
  }
}

TEST_F(PrescriptionDoseTest, ARangeHasOneAmountAtEachEnd) {
  struct Case {
    const char* typed;
    bool valid;
    const char* lower;
    const char* upper;
    const char* units;
  };
  const Case cases[] = {
      {"500-1000 mg", true, "500", "1000", "mg"},
      {"0.5 - 1 mL", true, "0.5", "1", "mL"},
      {"1\xE2\x80\x93" "2 tablets", true, "1", "2", "tablets"},
      {"500mg-1000mg", true, "500", "1000", "mg"},
      {"1,000-2,000 IU", true, "1000", "2000", "IU"},
      {"1 - 2", true, "1", "2", ""},
      {"1 big tablet - 2 big tablets", false, "", "", ""},
      {"1 big tablet - 2 big tablet", true, "1", "2", "big tablet"},
      // Units that differ, an end that is no amount, a minus before the first end.
      {"500 mg - 1 g", false, "", "", ""},
      {"0,5-1 mg", false, "", "", ""},
      {"1/2-1 tablet", false, "", "", ""},
      {"1-2-3 mg", false, "", "", ""},
      {"-1-2 mg", false, "", "", ""},
      {"1--2 mg", false, "", "", ""},
      {"1- mg", false, "", "", ""},
      {"- 2 mg", false, "", "", ""},
      {"2 tablets", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TDoseRangeReading range = ReadDoseRange(c.typed);
    EXPECT_EQ(range.Valid, c.valid);
    EXPECT_EQ(range.Lower, c.lower);
    EXPECT_EQ(range.Upper, c.upper);
    EXPECT_EQ(range.Units, c.units);
  }
}

TEST_F(PrescriptionDoseTest, AnAmountIsOneHL7NumberAsTheOrderSendsIt) {
  for (const char* amount : {"5", "0.5", "+5", "5.", ".5", "1000", "007"}) {
    SCOPED_TRACE(amount);
    EXPECT_TRUE(IsDoseAmount(amount));
  }
  for (const char* text : {"", "-5", "1,000", "1,5", "5 mg", " 5", "1/2", "1-2", "\xC2\xBD", "5e3",
                           "mg"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(IsDoseAmount(text));
  }
}

}  // namespace
}  // namespace halyard
