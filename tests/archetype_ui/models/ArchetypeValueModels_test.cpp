// The value models of the quantity, duration, text, coded, free-text and terminology-query
// panels, without widgets: typed text and received OBX segments in, OBX fields and rule values
// out.
#include <gtest/gtest.h>

#include <cmath>

#include "archetype/ConstraintsDateTime.h"
#include "archetype/ConstraintsNumeric.h"
#include "archetype_ui/ValuePanelsTestSupport.h"
#include "archetype_ui/models/ArchetypeValueModels.h"
#include "core/ebException.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "terminology/SnomedCTParser.h"
#include "vmr/SnomedExpression.h"
#include "vmr/VmrHL7ToISO.h"

namespace halyard {
namespace {

TRef<IOBX> ValueModelOBX(const std::string& line) {
  return Supports<IOBX>(THL7ComboBase::SegmentFromString("OBX", line));
}

std::string ValueModelObxText(const TRef<IOBX>& obx) {
  return THL7ComboBase::SegmentString("OBX", TRef<IInterface>(obx.get()));
}

double ValueModelPQNumber(const TRef<IOCLAny>& value) {
  auto pq = Supports<IPQ>(value);
  if (!pq || !pq->Getvalue()) return -99999;
  return pq->Getvalue()->GetasExtended();
}

// The segment classes the OBX lines are read with.
class QuantityValueModel : public testing::Test {
 protected:
  void SetUp() override { RegisterHL7(); }
};
// SNOMED expressions are parsed with the SNOMED CT grammar.
class CodedValueModels : public testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    RegisterSnomedCTParser();
  }
};

struct QuantityRow {
  const char* typed;
  int decimals;
  const char* range;
  const char* type;   // OBX-2
  const char* value;  // OBX-5 as written
  const char* flag;   // OBX-8
  double gello;       // NaN: a NaN number
};

TEST_F(QuantityValueModel, TypedValuesGiveOBXAndRuleValues) {
  const double nan = std::nan("");
  const QuantityRow rows[] = {
      // A typed number is written as typed (one with more decimals than the archetype keeps is
      // refused before it gets here: DecimalsRefusal).
      {"5.25", 1, "", "NM", "5.25", "", 5.25},
      {"-5.25", 1, "", "NM", "-5.25", "", -5.25},
      {"72.5", 0, "", "NM", "72.5", "", 72.5},
      {"2.675", 2, "", "NM", "2.675", "", 2.675},
      {"5", 4, "", "NM", "5", "", 5},
      {"<5", 0, "", "SN", "<^5", "", 4},
      {">5", 0, "", "SN", ">^5", "", 6},
      {"<5", 4, "", "SN", "<^5", "", 4.999},
      {"1 - 5", 0, "", "SN", "^1^-^5", "", nan},
      {"1-5", 0, "", "NM", "1-5", "", nan},
      {"<0.5", 0, "", "SN", "<^0.5", "", 0.5},
      {"5.0", 1, "3.5-5.0", "NM", "5.0", "", 5.0},
      {"5.1", 1, "3.5-5.0", "NM", "5.1", "H", 5.1},
      {"6.5", 1, "3.5-5.0", "NM", "6.5", "HH", 6.5},
      {"3.4", 1, "3.5-5.0", "NM", "3.4", "L", 3.4},
      {"2.0", 1, "3.5-5.0", "NM", "2.0", "L", 2.0},
      {"1.9", 1, "3.5-5.0", "NM", "1.9", "LL", 1.9},
      {"0.4", 1, "0.5-1.0", "NM", "0.4", "L", 0.4},
      {"0.3", 1, "0.5-1.0", "NM", "0.3", "LL", 0.3},
      {"5", 0, "<5", "NM", "5", "H", 5},
      {"4", 0, "<5", "NM", "4", "", 4},
      {"10", 0, ">10", "NM", "10", "L", 10},
      {"101", 0, "%", "NM", "101", "H", 101},
      {"50", 0, "%", "NM", "50", "", 50},
      {"6", 0, ">5", "SN", ">^5", "", 6},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.typed) + " / " + std::to_string(row.decimals) + " / " + row.range);
    TQuantityValueModel model;
    model.DecimalPlaces = row.decimals;
    model.ReferenceRange = row.range;
    model.Text = row.typed;
    // The last row types a structured text over a number the user had typed before.
    if (std::string(row.typed) == "6") model.Text = ">5";
    model.UserChanged();
    auto obx = ValueModelOBX("OBX|1|ST|x^y^L");
    model.WriteOBX(obx);
    EXPECT_EQ(obx->GetValue_Type(), row.type);
    EXPECT_EQ(ER7Field(ValueModelObxText(obx), 5), row.value);
    EXPECT_EQ(obx->GetReferences_Range(), row.range);
    EXPECT_EQ(obx->GetAbnormal_Flags(0), row.flag);
    const auto rule = model.GetOCLValue();
    const double gello = ValueModelPQNumber(rule);
    if (std::isnan(row.gello)) {
      // No number: undefined, or a range without one number.
      EXPECT_TRUE(rule->unDefined() || std::isnan(gello));
    } else {
      EXPECT_NEAR(gello, row.gello, 1e-9);
    }
  }
}

TEST_F(QuantityValueModel, RoundingWorksOnTheDecimalDigits) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } rows[] = {
      {5.25, 1, "5.3"},        {-5.25, 1, "-5.3"},  {2.5, 0, "3"},      {-2.5, 0, "-3"},
      {1.005, 2, "1.01"},      {0.04, 1, "0.0"},    {-0.04, 1, "0.0"},  {9.96, 1, "10.0"},
      {999.5, 0, "1000"},      {24.34782, 1, "24.3"}, {0.0005, 3, "0.001"}, {12, 2, "12.00"},
      {123456789012345678.0, 0, "123456789012346000"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FormatRoundedNumber(row.value, row.decimals), row.text);
  }
  EXPECT_EQ(PrecisionStep(0), 1);
  EXPECT_EQ(PrecisionStep(2), 0.01);
  EXPECT_EQ(PrecisionStep(4), 0.001);
  EXPECT_EQ(GeneralNumberText(24.34782), "24.34782");
  double number = 0;
  for (const char* text : {"5", " -3.25 ", "+1", ".5"}) EXPECT_TRUE(TextToNumber(text, number)) << text;
  for (const char* text : {"1e5", "1,5", "1-5", "", "-", "abc"}) EXPECT_FALSE(TextToNumber(text, number)) << text;
}

TEST_F(QuantityValueModel, StructuredNumbersAndValidation) {
  for (const char* text : {"<5", "> 10", "1 - 5", "<0.5"}) EXPECT_TRUE(IsStructuredNumeric(text)) << text;
  for (const char* text : {"5.2", "-3", "1-5", "abc", "", "<", "< >"})
    EXPECT_FALSE(IsStructuredNumeric(text)) << text;

  TQuantityValueModel model;
  for (const char* text : {"5.2", "1-5", "<5", ""}) {
    model.Text = text;
    EXPECT_EQ(model.ValidationError("Glucose"), "") << text;
  }
  model.Text = "abc";
  EXPECT_EQ(model.ValidationError("Glucose"), "Glucose does not appear to be numeric \"abc\"");
  // A structured text with two separators cannot be sent as a structured number.
  model.Text = "1 - 5 - 6";
  EXPECT_EQ(model.ValidationError("Glucose"),
            "Glucose does not appear to be numeric \"1 - 5 - 6\"");

  // More decimals than the archetype keeps: refused, by the same words at entry and at OK.
  const struct {
    const char* text;
    int places;  // -1: the archetype says none
    const char* refusal;
  } decimals[] = {
      {"72.55", 1, "Weight takes at most 1 decimal place: \"72.55\""},
      {"72.5", 1, ""},
      {"72", 1, ""},
      {" 72.50 ", 1, "Weight takes at most 1 decimal place: \"72.50\""},
      {"72.5", 0, "Weight takes at most a whole number: \"72.5\""},
      {"72.125", 2, "Weight takes at most 2 decimal places: \"72.125\""},
      {"1.5 - 2.25", 1, "Weight takes at most 1 decimal place: \"1.5 - 2.25\""},
      {"<0.55", 1, "Weight takes at most 1 decimal place: \"<0.55\""},
      {"72.555", -1, ""},
      {"", 1, ""},
  };
  for (const auto& c : decimals) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.places));
    TQuantityValueModel weight;
    weight.DecimalPlaces = c.places;
    weight.Text = c.text;
    EXPECT_EQ(weight.DecimalsRefusal("Weight"), c.refusal);
    EXPECT_EQ(weight.ValidationError("Weight"), c.refusal);
  }
  // A received value shown rounded is not the person's entry: it goes back as it came.
  TQuantityValueModel received;
  received.DecimalPlaces = 1;
  received.SetFromOBX(ValueModelOBX("OBX|1|NM|x^y^L||72.55"));
  EXPECT_EQ(received.Text, "72.6");
  EXPECT_EQ(received.DecimalsRefusal("Weight"), "");
}

TEST_F(QuantityValueModel, EmptyAndClearedPanelsWriteNoValueAndGiveANullPQ) {
  TQuantityValueModel model;
  model.ReferenceRange = "3.5-5.0";
  EXPECT_FALSE(model.HaveData());
  EXPECT_FALSE(model.WillWrite());
  auto value = model.GetOCLValue();
  ASSERT_TRUE(Supports<IPQ>(value));
  EXPECT_TRUE(value->unDefined());
  model.Text = "   ";
  EXPECT_TRUE(model.WillWrite());
  EXPECT_FALSE(model.HaveData());
  auto obx = ValueModelOBX("OBX|1|ST|x^y^L");
  model.WriteOBX(obx);
  EXPECT_EQ(obx->GetValue_Type(), "NM");
  EXPECT_EQ(obx->ValueAsString(), "");
  EXPECT_EQ(obx->GetAbnormal_Flags(0), "");
}

TEST_F(QuantityValueModel, RuleValueShowsRoundedAndKeepsFullPrecision) {
  TQuantityValueModel model;
  model.DecimalPlaces = 1;
  auto pq = TPQ::CreateValued(TRef<IOCLReal>(MakeRef<TOCLReal>(24.34782, -1).get()),
                              TRef<IOCLString>(TOCLString::CreateValued("mmol/L").get()));
  model.SetCalculatedValue(TRef<IOCLAny>(pq.get()));
  EXPECT_EQ(model.Text, "24.3");
  EXPECT_EQ(model.Hint, "Original Value = 24.34782");
  EXPECT_EQ(model.UnitText(), "mmol/L");
  EXPECT_NEAR(ValueModelPQNumber(model.GetOCLValue()), 24.34782, 1e-12);
  auto obx = ValueModelOBX("OBX|1|ST|x^y^L");
  model.WriteOBX(obx);
  EXPECT_EQ(obx->ValueAsString(), "24.3");
  EXPECT_EQ(obx->GetUnits()->GetIdentifier(), "mmol/L");
  EXPECT_EQ(obx->GetUnits()->GetNameOfCodingSystem(), "UCUM");

  // A rule string keeps its text; a plain number becomes the full-precision value.
  model.SetCalculatedValue(TRef<IOCLAny>(TOCLString::CreateValued("7.25").get()));
  EXPECT_EQ(model.Text, "7.25");
  EXPECT_NEAR(ValueModelPQNumber(model.GetOCLValue()), 7.25, 1e-12);
  model.SetCalculatedValue(TRef<IOCLAny>(TOCLString::CreateValued("<3").get()));
  EXPECT_EQ(model.Text, "<3");
  // Undefined and other kinds leave the panel empty.
  model.SetCalculatedValue(TRef<IOCLAny>(TOCLAny::CreateNull("x").get()));
  EXPECT_EQ(model.Text, "");
  model.Text = "4";
  model.SetCalculatedValue(TRef<IOCLAny>(
      HL7_CE_To_ISO_CD(TRef<IHL7CE>(MakeRef<TDefaultCE>("1", "a", "L", "", "", "").get())).get()));
  EXPECT_EQ(model.Text, "");
}

TEST_F(QuantityValueModel, ReceivedValuesAndWhatIsWrittenBack) {
  TQuantityValueModel model;
  model.DecimalPlaces = 1;
  model.SetFromOBX(ValueModelOBX("OBX|1|NM|x^y^L||5.25|mmol/l|3.5-5.0"));
  EXPECT_EQ(model.Text, "5.3");
  EXPECT_EQ(model.Hint, "Original Value = 5.25");
  EXPECT_EQ(model.ReferenceRange, "3.5-5.0");
  EXPECT_EQ(model.UnitText(), "mmol/l");
  EXPECT_EQ(model.SelectedUnit()->GetNameOfCodingSystem(), "UCUM");
  EXPECT_NEAR(ValueModelPQNumber(model.GetOCLValue()), 5.25, 1e-12);

  // Structured numbers read back without blanks and go out again as they came.
  const struct {
    const char* line;
    const char* shown;
  } sn[] = {{"OBX|1|SN|x^y^L||>^10", ">10"}, {"OBX|1|SN|x^y^L||^1^-^5", "1-5"}};
  for (const auto& row : sn) {
    TQuantityValueModel received;
    received.SetFromOBX(ValueModelOBX(row.line));
    EXPECT_EQ(received.Text, row.shown);
    auto obx = ValueModelOBX("OBX|1|ST|x^y^L");
    received.WriteOBX(obx);
    EXPECT_EQ(obx->GetValue_Type(), "SN");
    EXPECT_EQ(ER7Field(ValueModelObxText(obx), 5), ER7Field(row.line, 5));
  }
  TQuantityValueModel greater;
  greater.SetFromOBX(ValueModelOBX("OBX|1|SN|x^y^L||>^10"));
  EXPECT_NEAR(ValueModelPQNumber(greater.GetOCLValue()), 11, 1e-12);

  // A value that is no number shows "ERROR" and is written back unchanged, as its own type.
  for (const char* type : {"NM", "ST"}) {
    TQuantityValueModel bad;
    bad.SetFromOBX(ValueModelOBX(std::string("OBX|1|") + type + "|x^y^L||abc"));
    EXPECT_EQ(bad.Text, "ERROR");
    EXPECT_TRUE(bad.ErrorShown);
    EXPECT_EQ(bad.Hint, "ERROR - cannot convert \"abc\" to a number");
    EXPECT_EQ(bad.ValidationError("Glucose"), "");
    auto obx = ValueModelOBX("OBX|1|ST|x^y^L");
    bad.WriteOBX(obx);
    EXPECT_EQ(obx->GetValue_Type(), type);
    EXPECT_EQ(obx->ValueAsString(), "abc");
    EXPECT_EQ(obx->GetAbnormal_Flags(0), "");
    // Once the user types a value, that value is written.
    bad.Text = "7";
    bad.UserChanged();
    auto typed = ValueModelOBX("OBX|1|ST|x^y^L");
    bad.WriteOBX(typed);
    EXPECT_EQ(typed->GetValue_Type(), "NM");
    EXPECT_EQ(typed->ValueAsString(), "7");
  }

  // Received rows go back byte for byte until the user edits, whatever the edit shows: the
  // units with their coding system as they came, an absent range absent.
  const struct {
    const char* line;
    int decimals;
    const char* shown;
    double gello;
    const char* archetypeUnit;   // "" for none
    const char* archetypeRange;  // "" for none
  } received[] = {
      {"OBX|1|NM|x^y^L||5.24|mmol/L|3.5-5.0|H", 1, "5.2", 5.24, "", ""},
      {"OBX|1|NM|x^y^L||0.04|ug/L|<0.03|H", 0, "0", 0.04, "", ""},
      {"OBX|1|NM|x^y^L||2.45||2.0-3.0", 0, "2", 2.45, "", ""},
      {"OBX|1|NM|x^y^L||0.040|ug/L", -1, "0.040", 0.04, "", ""},
      {"OBX|1|ST|x^y^L||6|||N~A", 2, "6.00", 6, "", ""},
      {"OBX|1|SN|x^y^L||<^5|||L", 0, "<5", 4, "", ""},
      {"OBX|1|NM|x^y^L||7.9|mmol/L^mmol/L^ISO+||H", 1, "7.9", 7.9, "mmol/L", "3.5-5.0"},
      {"OBX|1|NM|x^y^L||40|iu/L^^ISO+|5-35|H", 0, "40", 40, "", ""},
      {"OBX|1|NM|x^y^L||7.9|mmol/L||H", 1, "7.9", 7.9, "mmol/L", "3.5-5.0"},
      {"OBX|1|NM|x^y^L||7.9|||H", 1, "7.9", 7.9, "mmol/L", "3.5-5.0"},
  };
  for (const auto& row : received) {
    SCOPED_TRACE(row.line);
    TQuantityData quantity(nullptr, nullptr);
    if (*row.archetypeUnit) quantity.Add(row.archetypeUnit, "");
    TQuantityValueModel model;
    model.ReadQuantity(&quantity, nullptr, false);
    model.ReferenceRange = row.archetypeRange;
    model.DecimalPlaces = row.decimals;
    model.SetFromOBX(ValueModelOBX(row.line));
    EXPECT_EQ(model.Text, row.shown);
    EXPECT_NEAR(ValueModelPQNumber(model.GetOCLValue()), row.gello, 1e-12);
    model.UserChanged();  // focus in and out without typing
    auto obx = ValueModelOBX("OBX|1|ST|x^y^L");
    model.WriteOBX(obx);
    EXPECT_EQ(ValueModelObxText(obx), row.line);
  }
  // Typed over, the value goes out as typed and its flag is judged on it; the unit keeps its
  // coding system.
  TQuantityValueModel edited;
  edited.DecimalPlaces = 0;
  edited.SetFromOBX(ValueModelOBX("OBX|1|NM|x^y^L||0.04|ug/L^^ISO+|0.00-0.03|H"));
  edited.Text = "0.05";
  edited.UserChanged();
  auto typed = ValueModelOBX("OBX|1|ST|x^y^L");
  edited.WriteOBX(typed);
  EXPECT_EQ(ValueModelObxText(typed), "OBX|1|NM|x^y^L||0.05|ug/L^^ISO+|0.00-0.03|H");
  // Another unit chosen, or another range, is an edit too: the row goes out as the panel shows it.
  TQuantityData units(nullptr, nullptr);
  units.Add("mmol/L", "");
  units.Add("mg/dL", "");
  const struct {
    const char* change;
    const char* expected;
  } edits[] = {
      {"unit", "OBX|1|NM|x^y^L||7.9|mg/dL^^UCUM|3.5-5.0|H"},
      {"range", "OBX|1|NM|x^y^L||7.9|mmol/L^mmol/L^ISO+|3.0-5.5|H"},
  };
  for (const auto& row : edits) {
    SCOPED_TRACE(row.change);
    TQuantityValueModel model;
    model.ReadQuantity(&units, nullptr, false);
    model.ReferenceRange = "3.5-5.0";
    model.DecimalPlaces = 1;
    model.SetFromOBX(ValueModelOBX("OBX|1|NM|x^y^L||7.9|mmol/L^mmol/L^ISO+||H"));
    if (std::string(row.change) == "unit") model.UnitIndex = 1;
    else model.ReferenceRange = "3.0-5.5";
    auto obx = ValueModelOBX("OBX|1|ST|x^y^L");
    model.WriteOBX(obx);
    EXPECT_EQ(ValueModelObxText(obx), row.expected);
  }

  // Other value types leave the edit alone.
  TQuantityValueModel other;
  other.Text = "4";
  other.SetFromOBX(ValueModelOBX("OBX|1|CE|x^y^L||a^b^L"));
  EXPECT_EQ(other.Text, "4");
}

TEST_F(QuantityValueModel, UnitsFromTheConstraintAndFromReceivedSegments) {
  TQuantityData quantity(nullptr, nullptr);
  quantity.Add("mg/dL", "");
  quantity.Add("MMOL/L", "");
  quantity.Add("mmol/L", "");
  quantity.SetDefaultIndex(2);
  TQuantityValueModel model;
  model.ReadQuantity(&quantity, nullptr, false);
  ASSERT_EQ(model.Units.size(), 3u);
  EXPECT_EQ(model.UnitIndex, 1);  // the first equal ignoring case
  EXPECT_EQ(model.DefaultUnits, "mmol/L");

  model.SetFromOBX(ValueModelOBX("OBX|1|NM|x^y^L||4|umol/L"));
  ASSERT_EQ(model.Units.size(), 4u);
  EXPECT_EQ(model.UnitText(), "umol/L");
  EXPECT_EQ(model.SelectedUnit()->GetNameOfCodingSystem(), "UCUM");
  model.SetFromOBX(ValueModelOBX("OBX|1|NM|x^y^L||4|mg/dL^^UCUM"));
  EXPECT_EQ(model.UnitIndex, 0);
  EXPECT_EQ(model.Units.size(), 4u);
}

TEST(DurationModel, OffsetTexts) {
  bool clear = false;
  TDurationData duration(nullptr, nullptr);
  duration.SetDurationMask("PT2H");
  EXPECT_EQ(DurationOffsetText(&duration, clear), "Offset: PT2H");
  EXPECT_TRUE(clear);
  TDurationRangeData range(nullptr, nullptr);
  range.SetRangeLow("P1M");
  range.SetRangeHigh("P3M");
  EXPECT_EQ(DurationOffsetText(&range, clear), "Offset: P1M - P3M");
  EXPECT_TRUE(clear);
  TQuantityData quantity(nullptr, nullptr);
  EXPECT_EQ(DurationOffsetText(&quantity, clear), "Offset: ");
  EXPECT_FALSE(clear);
}

TEST_F(CodedValueModels, TextLocalCodesChoicesAndDates) {
  std::string text;
  EXPECT_TRUE(TextFromOBX(ValueModelOBX("OBX|1|ST|x^y^L||abc\x02\x03"), text));
  EXPECT_EQ(text, "abc");
  EXPECT_FALSE(TextFromOBX(ValueModelOBX("OBX|1|NM|x^y^L||5"), text));

  auto local = TRef<IHL7CE>(MakeRef<TDefaultCE>("", "", "", "at0004", "Left", "local").get());
  PromoteLocalCode(local);
  EXPECT_EQ(local->GetIdentifier(), "at0004");
  EXPECT_EQ(local->GetText(), "Left");
  EXPECT_EQ(local->GetNameOfCodingSystem(), "local");
  EXPECT_EQ(local->GetAlternateIdentifier(), "");
  EXPECT_EQ(local->GetAlternateText(), "");
  auto bound = TRef<IHL7CE>(MakeRef<TDefaultCE>("123", "X", "SCT", "at0005", "Y", "local").get());
  PromoteLocalCode(bound);
  EXPECT_EQ(bound->GetIdentifier(), "123");
  EXPECT_EQ(bound->GetAlternateIdentifier(), "at0005");

  std::vector<TRef<IHL7CE>> entries;
  for (const char* code : {"at1", "at2", "at3"})
    entries.push_back(TRef<IHL7CE>(MakeRef<TDefaultCE>("", code, "", code, "", "local").get()));
  EXPECT_EQ(InitialChoiceIndex(entries, "at1", 2), 2);
  EXPECT_EQ(InitialChoiceIndex(entries, "at1", -1), 0);
  EXPECT_EQ(InitialChoiceIndex(entries, "at1", 3), 0);
  EXPECT_EQ(InitialChoiceIndex(entries, "", 5), -1);

  EXPECT_EQ(ObservationDateForOBX("20260101123000+1100"), "20260101123000");
  EXPECT_EQ(ObservationDateForOBX("20260101"), "20260101");
  EXPECT_EQ(ObservationDateForOBX(""), "");
  EXPECT_EQ(AbnormalFlagChoices().size(), 8u);
  EXPECT_EQ(AbnormalFlagChoices()[2], "HH");
}

TEST_F(CodedValueModels, ConceptsAsRuleValues) {
  const struct {
    const char* id;
    const char* system;
    const char* altId;
    const char* altSystem;
    bool snomed;
    const char* code;
  } rows[] = {
      {"31874001", "SCT", "at0002", "local", true, "31874001"},
      {"31874001", "snomed-ct", "", "", true, "31874001"},
      {"2345-7", "LN", "64957009", "SNOMED-CT", true, "64957009"},
      {"2345-7", "LN", "", "", false, "2345-7"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id + std::string(" ") + row.system);
    auto ce = TRef<IHL7CE>(
        MakeRef<TDefaultCE>(row.id, "Text", row.system, row.altId, "", row.altSystem).get());
    auto value = CodedOCLValue(ce);
    auto cd = Supports<ICD>(value);
    ASSERT_TRUE(cd);
    EXPECT_EQ(static_cast<bool>(Supports<ISnomedUtterance>(value)), row.snomed);
    auto back = CEFromCodedValue(value);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetIdentifier(), row.code);
  }
  EXPECT_FALSE(CEFromCodedValue(TRef<IOCLAny>(TOCLString::CreateValued("x").get())));
}

TEST(TerminologyQueries, PrefixesAndNames) {
  EXPECT_EQ(TopLevelConceptForQuery("SM-Procedure and medication"), TsmTopLevelConcept::tlProcedure);
  EXPECT_EQ(TopLevelConceptForQuery("SM-Medication"), TsmTopLevelConcept::tlPharmProduct);
  EXPECT_EQ(TopLevelConceptForQuery("SM-finding"), TsmTopLevelConcept::tlClinicalFinding);
  std::string name;
  EXPECT_TRUE(FragmentNameForQuery("SMF- Cardiology ", name));
  EXPECT_EQ(name, " Cardiology ");
  EXPECT_FALSE(FragmentNameForQuery("SM-x", name));
  EXPECT_TRUE(HL7TableNameForQuery("HL7TABLE-0078-2", name));
  EXPECT_EQ(name, "0078-2");
  EXPECT_FALSE(HL7TableNameForQuery("HL7TABL-0078", name));
}

TEST_F(CodedValueModels, HL7TableChoicesOfferTheTableOrTheErrorEntry) {
  std::vector<std::string> asked;
  SetArchetypeHL7TableSource([&](const std::string& table) {
    asked.push_back(table);
    if (table == "broken") throw EQDException("no server");
    auto list = MakeRef<TCEDecoder>();
    if (table != "empty") list->Add(TRef<IHL7CE>(MakeRef<TDefaultCE>("M", "Male", "HL70001", "", "", "").get()));
    return TRef<IHL7CEList>(list.get());
  });
  auto rows = HL7TableChoices("HL7TABLE-0001-extra");
  ASSERT_EQ(rows->GetCount(), 1);
  EXPECT_EQ(rows->GetItem(0)->GetIdentifier(), "M");
  for (const char* query : {"HL7TABLE-broken", "HL7TABLE-empty", "SM-procedure"}) {
    auto error = HL7TableChoices(query);
    ASSERT_EQ(error->GetCount(), 1) << query;
    EXPECT_EQ(error->GetItem(0)->GetIdentifier(), "ERROR");
    EXPECT_EQ(error->GetItem(0)->GetText(), "Lookup Table not found!");
    EXPECT_EQ(error->GetItem(0)->GetNameOfCodingSystem(), "L");
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"0001-extra", "broken", "empty"}));
  SetArchetypeHL7TableSource(nullptr);
}

TEST(FreeTextModel, ValueTypesAndRuleTexts) {
  const THL7Datatypes both{THL7Datatype::ST, THL7Datatype::FT};
  EXPECT_EQ(FreeTextValueType(both, "one line"), "ST");
  EXPECT_EQ(FreeTextValueType(both, "one\r\ntwo"), "FT");
  EXPECT_EQ(FreeTextValueType(THL7Datatypes{THL7Datatype::FT}, "one"), "FT");
  EXPECT_EQ(FreeTextValueType(THL7Datatypes{THL7Datatype::ST}, "one\r\ntwo"), "ST");
  EXPECT_EQ(FreeTextValueType(THL7Datatypes{}, "one"), "FT");
  EXPECT_EQ(StripTrailingLineEnds("text\r\n\r\n"), "text");
  EXPECT_EQ(StripTrailingLineEnds("a\r\nb"), "a\r\nb");
  EXPECT_EQ(RuleTextToHL7("a <b>word</b> here"), "a \x02word\x03 here");
}

TEST(FreeTextModel, RevertStates) {
  TFreeTextModel model;
  EXPECT_EQ(model.MenuItems, std::vector<std::string>{"clear"});
  EXPECT_TRUE(model.ReceivedText("received", false));
  EXPECT_FALSE(model.UserEdited);
  model.EditorChanged();
  EXPECT_TRUE(model.UserEdited);
  model.MachineChange = true;
  model.RuleReplaces("user text");
  EXPECT_EQ(model.UserLastText, "user text");
  EXPECT_FALSE(model.UserEdited);
  model.EditorChanged();
  EXPECT_FALSE(model.UserEdited);
  model.MachineChange = false;
  EXPECT_EQ(model.MenuItems,
            (std::vector<std::string>{"clear", "Revert to original Text", "Revert to user edited text"}));
  // A second replacement without a user edit keeps the saved text; with one, it saves again
  // without a second menu item.
  model.RuleReplaces("rule text");
  EXPECT_EQ(model.UserLastText, "user text");
  model.EditorChanged();
  model.RuleReplaces("second user text");
  EXPECT_EQ(model.UserLastText, "second user text");
  EXPECT_EQ(model.MenuItems.size(), 3u);
  // With an onInitialize rule the received text is only remembered.
  TFreeTextModel ruled;
  EXPECT_FALSE(ruled.ReceivedText("received", true));
  EXPECT_EQ(ruled.OriginalText, "received");
  EXPECT_TRUE(ruled.HasMenuItem("Revert to original Text"));
  TFreeTextModel empty;
  empty.ReceivedText("", false);
  EXPECT_FALSE(empty.HasMenuItem("Revert to original Text"));
}

}  // namespace
}  // namespace halyard
