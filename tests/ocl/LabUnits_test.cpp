// Units as laboratories write them, against a reference of what UCUM says they are: every pair
// of spellings is compatible exactly when the reference says so, converts by the reference's
// ratio, and a pair the reference cannot compare never compares true or false.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "ocl/OCLExceptions.h"
#include "ocl/units/ebGelloMeasure.h"

namespace halyard {
namespace {

// What a spelling means, worked out by hand from UCUM's definitions, apart from the program's
// tables: a scale relative to the base units m, g, s, A, K, mol, cd (the gram, not the
// kilogram), their exponents, and UCUM's arbitrary units as bases of their own. Units on a
// scale with an offset (Cel, [degF]) convert by no ratio: `Own` names the unit they compare
// with alone. A spelling outside the vocabulary compares with nothing but itself.
struct TMeaning {
  double Scale = 1;
  std::map<std::string, int> Dims;
  std::string Own;  // not empty: comparable only with rows of the same Own
};

TMeaning Ratio(double scale, std::map<std::string, int> dims) { return {scale, std::move(dims), {}}; }
TMeaning OwnUnit(const std::string& name) { return {1, {}, name}; }

struct TSpelling {
  const char* Text;
  TMeaning Meaning;
};

// The litre is 10^-3 m3; the enzyme unit a micromole a minute; the katal a mole a second; the
// pascal 1000 g m^-1 s^-2; a millimetre of mercury 133.322 Pa; [IU] arbitrary.
const std::vector<TSpelling>& Spellings() {
  const std::map<std::string, int> molar{{"mol", 1}, {"m", -3}};
  const std::map<std::string, int> mass{{"g", 1}, {"m", -3}};
  const std::map<std::string, int> count{{"m", -3}};
  const std::map<std::string, int> volume{{"m", 3}};
  const std::map<std::string, int> catalytic{{"mol", 1}, {"s", -1}, {"m", -3}};
  const std::map<std::string, int> international{{"[IU]", 1}, {"m", -3}};
  const std::map<std::string, int> pressure{{"g", 1}, {"m", -1}, {"s", -2}};
  const std::map<std::string, int> none{};
  static const std::vector<TSpelling> spellings = {
      // Molar concentrations: "l" is the litre as "L" is, in either case; µ, μ and u alike.
      {"mol/L", Ratio(1e3, molar)},
      {"mmol/L", Ratio(1, molar)},
      {"mmol/l", Ratio(1, molar)},
      {"MMOL/L", Ratio(1, molar)},
      {"mmol/dL", Ratio(10, molar)},
      {"umol/L", Ratio(1e-3, molar)},
      {"umol/l", Ratio(1e-3, molar)},
      {"\xC2\xB5mol/L", Ratio(1e-3, molar)},
      {"\xCE\xBCmol/L", Ratio(1e-3, molar)},
      {"UMOL/L", Ratio(1e-3, molar)},
      {"nmol/L", Ratio(1e-6, molar)},
      {"nmol/l", Ratio(1e-6, molar)},
      {"pmol/L", Ratio(1e-9, molar)},
      {"pmol/l", Ratio(1e-9, molar)},
      // Mass concentrations.
      {"g/L", Ratio(1e3, mass)},
      {"g/l", Ratio(1e3, mass)},
      {"g/dL", Ratio(1e4, mass)},
      {"g/dl", Ratio(1e4, mass)},
      {"mg/L", Ratio(1, mass)},
      {"mg/l", Ratio(1, mass)},
      {"mg/dL", Ratio(10, mass)},
      {"mg/dl", Ratio(10, mass)},
      {"MG/DL", Ratio(10, mass)},
      {"ug/L", Ratio(1e-3, mass)},
      {"\xC2\xB5g/L", Ratio(1e-3, mass)},
      {"mcg/L", Ratio(1e-3, mass)},
      {"ug/dL", Ratio(1e-2, mass)},
      {"ng/mL", Ratio(1e-3, mass)},
      {"ng/ml", Ratio(1e-3, mass)},
      {"ng/L", Ratio(1e-6, mass)},
      {"pg/mL", Ratio(1e-6, mass)},
      // Counts per volume.
      {"10*9/L", Ratio(1e12, count)},
      {"10^9/L", Ratio(1e12, count)},
      {"x10*9/L", Ratio(1e12, count)},
      {"x10^9/L", Ratio(1e12, count)},
      {"10*9/l", Ratio(1e12, count)},
      {"10*3/uL", Ratio(1e12, count)},
      {"10*12/L", Ratio(1e15, count)},
      {"10^12/L", Ratio(1e15, count)},
      {"x10*12/L", Ratio(1e15, count)},
      {"10*6/uL", Ratio(1e15, count)},
      {"/uL", Ratio(1e9, count)},
      {"/ul", Ratio(1e9, count)},
      {"/\xC2\xB5L", Ratio(1e9, count)},
      {"/mm3", Ratio(1e9, count)},
      {"/L", Ratio(1e3, count)},
      // Volumes.
      {"L", Ratio(1e-3, volume)},
      {"l", Ratio(1e-3, volume)},
      {"dL", Ratio(1e-4, volume)},
      {"mL", Ratio(1e-6, volume)},
      {"ml", Ratio(1e-6, volume)},
      {"cm3", Ratio(1e-6, volume)},
      {"uL", Ratio(1e-9, volume)},
      {"mm3", Ratio(1e-9, volume)},
      {"fL", Ratio(1e-18, volume)},
      {"fl", Ratio(1e-18, volume)},
      // Enzyme activities: the unit and the katal meet.
      {"U/L", Ratio(1e-3 / 60, catalytic)},
      {"U/l", Ratio(1e-3 / 60, catalytic)},
      {"u/l", Ratio(1e-3 / 60, catalytic)},
      {"kU/L", Ratio(1.0 / 60, catalytic)},
      {"mU/L", Ratio(1e-6 / 60, catalytic)},
      {"ukat/L", Ratio(1e-3, catalytic)},
      {"nkat/L", Ratio(1e-6, catalytic)},
      // International units: arbitrary, compared only with each other.
      {"IU/L", Ratio(1e3, international)},
      {"iu/l", Ratio(1e3, international)},
      {"[IU]/L", Ratio(1e3, international)},
      {"[iU]/L", Ratio(1e3, international)},
      {"mIU/mL", Ratio(1e3, international)},
      {"mIU/L", Ratio(1, international)},
      {"uIU/mL", Ratio(1, international)},
      {"IU/mL", Ratio(1e6, international)},
      // Fractions.
      {"%", Ratio(1e-2, none)},
      {"mmol/mol", Ratio(1e-3, none)},
      // Pressures.
      {"mm[Hg]", Ratio(133322, pressure)},
      {"mmHg", Ratio(133322, pressure)},
      {"MM[HG]", Ratio(133322, pressure)},
      {"kPa", Ratio(1e6, pressure)},
      {"Pa", Ratio(1e3, pressure)},
      // Temperatures: the kelvin is a ratio; Celsius and Fahrenheit have their own zero.
      {"K", Ratio(1, {{"K", 1}})},
      {"Cel", OwnUnit("Cel")},
      {"CEL", OwnUnit("Cel")},
      {"cel", OwnUnit("Cel")},
      {"[degF]", OwnUnit("[degF]")},
      // Times, masses, lengths, rates.
      {"s", Ratio(1, {{"s", 1}})},
      {"sec", Ratio(1, {{"s", 1}})},
      {"min", Ratio(60, {{"s", 1}})},
      {"h", Ratio(3600, {{"s", 1}})},
      {"hr", Ratio(3600, {{"s", 1}})},
      {"HR", Ratio(3600, {{"s", 1}})},
      {"d", Ratio(86400, {{"s", 1}})},
      {"g", Ratio(1, {{"g", 1}})},
      {"mg", Ratio(1e-3, {{"g", 1}})},
      {"MG", Ratio(1e-3, {{"g", 1}})},
      {"mcg", Ratio(1e-6, {{"g", 1}})},
      {"\xC2\xB5g", Ratio(1e-6, {{"g", 1}})},
      {"kg", Ratio(1e3, {{"g", 1}})},
      {"cm", Ratio(1e-2, {{"m", 1}})},
      {"mm", Ratio(1e-3, {{"m", 1}})},
      {"cm2", Ratio(1e-4, {{"m", 2}})},
      {"m2", Ratio(1, {{"m", 2}})},
      {"mm/h", Ratio(1e-3 / 3600, {{"m", 1}, {"s", -1}})},
      {"mm/hr", Ratio(1e-3 / 3600, {{"m", 1}, {"s", -1}})},
      {"mL/min", Ratio(1e-6 / 60, {{"m", 3}, {"s", -1}})},
      {"L/min", Ratio(1e-3 / 60, {{"m", 3}, {"s", -1}})},
      {"mmol/kg", Ratio(1e-6, {{"mol", 1}, {"g", -1}})},
      {"mg/mmol", Ratio(1, {{"g", 1}, {"mol", -1}})},
      {"mmol/24h", Ratio(1e-3 / 86400, {{"mol", 1}, {"s", -1}})},
      {"mmol/24hr", Ratio(1e-3 / 86400, {{"mol", 1}, {"s", -1}})},
      {"mmol/d", Ratio(1e-3 / 86400, {{"mol", 1}, {"s", -1}})},
      // Outside the vocabulary, or read otherwise by UCUM than by their writers: each is a unit
      // of its own.
      {"Mmol/L", OwnUnit("Mmol/L")},        // a megamole in UCUM, a millimole to its writer
      {"Mg/dL", OwnUnit("Mg/dL")},          // a megagram in UCUM
      {"mg/kg.d", OwnUnit("mg/kg.d")},      // per day to its writer, times a day in UCUM
      {"mmol / L", OwnUnit("mmol / L")},    // blanks are no part of a unit
      {"mEq/L", OwnUnit("mEq/L")},          // the equivalent is not in the vocabulary
      {"mL/min/1.73m2", OwnUnit("mL/min/1.73m2")},
      {"pt", OwnUnit("pt")},                // the picotonne in UCUM; a pint to its writer
      {"Cm", OwnUnit("Cm")},                // UCUM has no product without its dot
      {"xyz/L", OwnUnit("xyz/L")},
  };
  return spellings;
}

bool SameMeaning(const TMeaning& a, const TMeaning& b) {
  if (!a.Own.empty() || !b.Own.empty()) return a.Own == b.Own;
  return a.Dims == b.Dims;
}

// The power of ten the ratio is, as the decimal it is written as; 0 when it is none.
double PowerOfTen(double ratio) {
  const double exponent = std::round(std::log10(ratio));
  const double power = std::stod("1e" + std::to_string(static_cast<int>(exponent)));
  return std::fabs(ratio / power - 1) < 1e-12 ? power : 0;
}

class LabUnits : public ::testing::Test {
 protected:
  void SetUp() override { ResetUnitsFactory(); }
  void TearDown() override { ResetUnitsFactory(); }
};

TEST_F(LabUnits, EveryPairComparesAsUCUMSays) {
  const std::vector<TSpelling>& spellings = Spellings();
  for (const TSpelling& a : spellings) {
    TRef<IGelloMeasureUnits> ua = GetUnitsByName(a.Text);
    ASSERT_TRUE(ua);
    EXPECT_EQ(GetUnitsByName(a.Text).get(), ua.get()) << a.Text << ": one unit for one name";
    for (const TSpelling& b : spellings) {
      SCOPED_TRACE(std::string(a.Text) + " against " + b.Text);
      TRef<IGelloMeasureUnits> ub = GetUnitsByName(b.Text);
      const bool compatible = SameMeaning(a.Meaning, b.Meaning);
      EXPECT_EQ(ua->Compatible(ub.get()), compatible);
      TRef<IGelloMeasure> one = NewGelloMeasure(1, ua.get());
      if (!compatible) {
        // Neither true nor false: the comparison raises.
        EXPECT_THROW(one->CompareTo(NewGelloMeasure(1, ub.get()).get()), EGelloMeasureException);
        continue;
      }
      const double ratio = a.Meaning.Scale / b.Meaning.Scale;
      EXPECT_NEAR(one->Convert(ub.get())->Value() / ratio, 1.0, 1e-12);
      EXPECT_EQ(one->CompareTo(NewGelloMeasure(ratio * (1 + 1e-9), ub.get()).get()), -1);
      EXPECT_EQ(one->CompareTo(NewGelloMeasure(ratio * (1 - 1e-9), ub.get()).get()), 1);
      // A ratio of a power of ten is met exactly: 1 mmol/L is 1000 umol/L, not about it.
      if (const double power = PowerOfTen(ratio); power != 0) {
        EXPECT_EQ(one->CompareTo(NewGelloMeasure(power, ub.get()).get()), 0);
        EXPECT_TRUE(one->IsEqual(NewGelloMeasure(power, ub.get()).get()));
      }
    }
  }
}

// A potassium of 6.1 as a laboratory writes it meets a rule's 5.5 mmol/L; 500 ml is 0.5 L.
TEST_F(LabUnits, ValuesAsWrittenMeetTheRulesUnits) {
  const auto q = [](double value, const char* units) {
    return NewGelloMeasure(value, GetUnitsByName(units).get());
  };
  EXPECT_EQ(q(6.1, "mmol/l")->CompareTo(q(5.5, "mmol/L").get()), 1);
  EXPECT_EQ(q(5.5, "mmol/l")->CompareTo(q(5.5, "mmol/L").get()), 0);
  EXPECT_EQ(q(500, "ml")->CompareTo(q(0.5, "L").get()), 0);
  EXPECT_EQ(q(180, "mg/dl")->Convert(GetUnitsByName("g/L").get())->Value(), 1.8);
  EXPECT_EQ(q(7.2, "x10^9/L")->CompareTo(q(7200, "/uL").get()), 0);
  EXPECT_EQ(q(2.5, "uIU/mL")->CompareTo(q(2.5, "mIU/L").get()), 0);
  EXPECT_EQ(q(40, "U/L")->Convert(GetUnitsByName("ukat/L").get())->Value(), 40.0 / 60);
  EXPECT_EQ(q(12, "kPa")->CompareTo(q(90, "mmHg").get()), 1);  // 90 mmHg is 11.999 kPa
  // A spelling the vocabulary cannot read stays a unit of its own, the same one each time.
  EXPECT_EQ(GetUnitsByName("Mmol/L")->ExponentCount(), 1);
  EXPECT_EQ(GetUnitsByName("Mmol/L")->GetBaseUnits(0)->Name(), "Mmol/L");
  // The name read is the name kept.
  EXPECT_EQ(GetUnitsByName("mmol/l")->Name(), "mmol/l");
}

}  // namespace
}  // namespace halyard
