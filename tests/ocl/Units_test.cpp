// The units engine and the units-definition language: conversions worked out by hand from the SI
// definitions, unit arithmetic and text, the factory's look-ups and the definition statements.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Exception.h"
#include "ocl/OCLExceptions.h"
#include "ocl/units/ebGelloMeasure.h"

namespace halyard {
namespace {

// Every test starts and ends with a reset of the units factory, so a unit, substance or definition
// text that one test adds can't change what the next one finds. The helpers are static so that
// lambdas without a capture can call them, as the error checks do.
class Units : public ::testing::Test {
 protected:
  void SetUp() override { ResetUnitsFactory(); }
  void TearDown() override { ResetUnitsFactory(); }

  // The name goes through a look-up that makes a new base unit for an unknown name. A misspelt
  // unit in a table therefore shows up as incompatible units, not as a failed look-up.
  static TRef<IGelloMeasure> Q(double value, const std::string& units) {
    return NewGelloMeasure(value, GetUnitsByName(units).get());
  }
  // Turns a raised error into text that can be compared. An exception that is not derived from
  // Exception passes through and fails the test, and an action that raises nothing gives "(no
  // error)", which the tests compare against as well.
  static std::string ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "(no error)";
  }
};

TEST_F(Units, ConversionsMatchHandWorkedValues) {
  struct TCase {
    double value;
    const char* from;
    const char* to;
    double expected;
  } cases[] = {
      {1, "inch", "cm", 2.54},
      {1500, "mg", "g", 1.5},
      {5, "mmol/L:Na", "mg/dL:Na", 11.49488464},
      {2, "mmol/L:Ca", "mg/dL:Ca", 8.016},
      {1, "d", "min", 1440},
      {1, "foot", "mm", 304.8},
      {3, "mm/hr", "mm/h", 3},
  };
  for (const TCase& c : cases) {
    // Worked for sodium: 5 mmol/L times 22.98976928 mg/mmol is 114.9488464 mg/L, and a tenth of
    // that is 11.49488464 mg/dL. For calcium, 2 times 40.08 is 80.16 mg/L, so 8.016 mg/dL.
    const double got = Q(c.value, c.from)->Convert(GetUnitsByName(c.to).get())->Value();
    // The tolerance is relative, for example 1.44e-6 for 1440 min. A row with a negative expected
    // value would need its absolute value here, since a negative tolerance can't be met.
    EXPECT_NEAR(got, c.expected, 1e-9 * c.expected) << c.from << " -> " << c.to;
  }
  // A sum takes the units of its left operand: 30 min becomes 0.5 h and the result is 1.5 h.
  EXPECT_NEAR(Q(1, "h")->OperatorPlus(Q(30, "min").get())->Value(), 1.5, 1e-12);
  // Compares pointers, not contents: the result must carry the very object that the look-up of "h"
  // returns.
  EXPECT_EQ(Q(1, "h")->OperatorPlus(Q(30, "min").get())->MeasureUnit().get(),
            GetUnitsByName("h").get());
}

TEST_F(Units, IncompatibleUnitsRaise) {
  // The message spells both units out in base units. For mmol/L, 0.001 mol over 0.001 m^3 leaves a
  // scale of 1, which is not written. For mg/dL, 1e-6 kg over 1e-4 m^3 gives 0.01. The bytes C2 B7
  // are the middle dot in UTF-8.
  EXPECT_EQ(ErrorOf([] { Q(5, "mmol/L")->Convert(GetUnitsByName("mg/dL").get()); }),
            "IGelloMeasure.Convert: Incompatible Units \"molm^-3\" --> "
            "\"0.01\xC2\xB7kgm^-3\"");
  EXPECT_THROW(Q(1, "m")->OperatorPlus(Q(1, "s").get()), EGelloMeasureException);
  EXPECT_THROW(Q(1, "m")->CompareTo(Q(1, "kg").get()), EGelloMeasureException);
}

TEST_F(Units, CompatibilityEqualityAndComparison) {
  // Compatible looks at the dimension and leaves the scale aside, while Equals takes the scale
  // into account as well. So mg and kg can be converted into each other but are not equal.
  EXPECT_TRUE(GetUnitsByName("mg")->Compatible(GetUnitsByName("kg").get()));
  EXPECT_FALSE(GetUnitsByName("mg")->Equals(GetUnitsByName("kg").get()));
  // Naming a substance turns moles into a mass through its molar weight, so mmol/L:Na no longer
  // has the dimension of plain mmol/L but can be converted to mg/dL:Na.
  EXPECT_FALSE(GetUnitsByName("mmol/L")->Compatible(GetUnitsByName("mmol/L:Na").get()));
  EXPECT_TRUE(GetUnitsByName("mmol/L:Na")->Compatible(GetUnitsByName("mg/dL:Na").get()));
  EXPECT_EQ(Q(2, "g")->CompareTo(Q(1, "g").get()), 1);
  EXPECT_EQ(Q(1, "g")->CompareTo(Q(1, "g").get()), 0);
  // A null operand doesn't raise: any quantity compared with it here ranks higher.
  EXPECT_EQ(Q(1, "g")->CompareTo(nullptr), 1);
}

// Quantities in different units compare as the amounts they are: each value as the decimal typed,
// times the exact ratio of the units' scales, so neither side's binary rounding decides. Every row
// is asked both ways round and must answer the same.
TEST_F(Units, QuantitiesCompareExactlyAcrossUnits) {
  struct TCase {
    double a;
    const char* aUnits;
    double b;
    const char* bUnits;
    int expected;  // a against b
  } cases[] = {
      {1000, "mg", 1, "g", 0},
      {250, "mg", 0.25, "g", 0},
      {100, "ug", 0.1, "mg", 0},
      {0.3, "g", 300, "mg", 0},
      {1.15, "g", 1150, "mg", 0},
      {2.2, "m", 2200, "mm", 0},
      {0.5, "mL", 500, "uL", 0},
      {999.9999, "mg", 1, "g", -1},
      {1000.0000000001, "mg", 1, "g", 1},
      {100.00000000000001, "ug", 0.1, "mg", 1},
      {-1000, "mg", -1, "g", 0},
      {-1001, "mg", -1, "g", -1},
      {0, "mg", 0, "g", 0},
      {1e-300, "pg", 1e-290, "kg", -1},
      // Factors that are decimals but no power of ten are exact too.
      {1, "inch", 2.54, "cm", 0},
      {12, "inch", 1, "foot", 0},
      {90, "min", 1.5, "h", 0},
      {1, "d", 86400, "s", 0},
      {1, "a", 365.25, "d", 0},
      {1, "mg/dL", 10, "mg/L", 0},
      {1, "ng/mL", 1, "ug/L", 0},
      {5, "mmol/L:Na", 11.49488464, "mg/dL:Na", 0},
      {5, "mmol/L:Na", 11.494884641, "mg/dL:Na", -1},
  };
  for (const TCase& c : cases) {
    TRef<IGelloMeasure> a = Q(c.a, c.aUnits), b = Q(c.b, c.bUnits);
    // std::to_string writes six decimals, so 1e-300 shows as 0.000000. The unit names are what
    // identify such a row in a failure.
    const std::string row = std::to_string(c.a) + " " + c.aUnits + " / " + c.bUnits;
    // Worked: 250 mg against 0.25 g has the scale ratio 1/1000, and 250/1000 is exactly 0.25, so
    // the answer is 0. The row with 100.00000000000001 ug must still give 1, which a comparison
    // with a tolerance would miss.
    EXPECT_EQ(a->CompareTo(b.get()), c.expected) << row;
    EXPECT_EQ(b->CompareTo(a.get()), -c.expected) << row;
    // IsEqual has to agree with CompareTo, otherwise two quantities could be neither equal nor
    // ordered.
    EXPECT_EQ(a->IsEqual(b.get()), c.expected == 0) << row;
    EXPECT_EQ(b->IsEqual(a.get()), c.expected == 0) << row;
  }
}

// A conversion multiplies the decimal value by the exact ratio of the scales and rounds once: the
// result is the double of the decimal a person would write.
TEST_F(Units, ConversionsRoundOnce) {
  struct TCase {
    double value;
    const char* from;
    const char* to;
    double expected;
  } cases[] = {
      {1, "g", "mg", 1000},          {1.15, "g", "mg", 1150},   {0.1, "mg", "ug", 100},
      {100, "ug", "mg", 0.1},        {1, "inch", "cm", 2.54},   {1, "foot", "mm", 304.8},
      {5, "mmol/L:Na", "mg/dL:Na", 11.49488464},               {1.5, "h", "min", 90},
      {0.7, "L", "mL", 700},         {7, "mL", "L", 0.007},     {1, "min", "h", 1.0 / 60},
  };
  // The comparison is exact on purpose, since a second rounding would show in the last place. For
  // 1 min in hours no finite decimal exists, and the expected value is the double nearest to 1/60.
  for (const TCase& c : cases)
    EXPECT_EQ(Q(c.value, c.from)->Convert(GetUnitsByName(c.to).get())->Value(), c.expected)
        << c.value << " " << c.from << " -> " << c.to;
  // The base unit of mass is the kilogram, so 1 mg is 1e-6 and not 0.001.
  EXPECT_EQ(Q(1, "mg")->ToBaseScale()->Value(), 1e-6);
  EXPECT_EQ(Q(2.54, "cm")->ToBaseScale()->Value(), 0.0254);
  EXPECT_EQ(Q(1, "g")->OperatorPlus(Q(500, "mg").get())->Value(), 1.5);
  EXPECT_EQ(GetUnitsByName("mg")->Scale(), 1e-6);
}

// A scale that is no decimal (here a third of a metre, or the root of one) compares through
// doubles, equal within a few units in the last place and still the same both ways round.
TEST_F(Units, InexactScalesCompareWithinAFewUlps) {
  TRef<IGelloMeasureUnits> m = GetUnitsByName("m");
  TRef<IGelloMeasureUnits> third = NewGelloMeasureUnits();
  // The scale is set on a fresh object and the metre multiplied in afterwards. The object returned
  // for "m" is shared by all look-ups of that name and must not be changed.
  third->SetScale(1.0 / 3.0);
  third = third->Multiply(m.get());
  TRef<IGelloMeasureUnits> rootTwo = NewGelloMeasureUnits();
  rootTwo->SetScale(2);
  // The root halves the exponent, from m^2 to m, and takes the root of the scale, so one of these
  // units is about 1.41421356 m.
  rootTwo = rootTwo->Multiply(GetUnitsByName("m^2").get())->Sqrt();
  EXPECT_NE(rootTwo->Scale() * rootTwo->Scale(), 2.0);  // not exact
  struct TCase {
    double a;
    TRef<IGelloMeasureUnits> aUnits;
    double b;
    int expected;  // a against b in metres
  } cases[] = {
      {3, third, 1, 0},
      {30, third, 10, 0},
      {3.000001, third, 1, 1},
      {2.999999, third, 1, -1},
      {1, rootTwo, std::sqrt(2.0), 0},
      {1, rootTwo, 1.4142, 1},
  };
  // The near misses lie far outside a few units in the last place: 2.999999 thirds of a metre are
  // about 0.99999967 m, which must still rank below 1 m.
  for (const TCase& c : cases) {
    TRef<IGelloMeasure> a = NewGelloMeasure(c.a, c.aUnits.get());
    TRef<IGelloMeasure> b = Q(c.b, "m");
    EXPECT_EQ(a->CompareTo(b.get()), c.expected) << c.a << " / " << c.b;
    EXPECT_EQ(b->CompareTo(a.get()), -c.expected) << c.a << " / " << c.b;
    EXPECT_EQ(b->IsEqual(a.get()), c.expected == 0) << c.a << " / " << c.b;
  }
}

// A zero divisor raises as it does for every Real, never an infinite or NaN quantity.
TEST_F(Units, DivisionByZeroRaises) {
  // The rows cover a bare number and a quantity as divisor, negative zero, and zero over zero,
  // which plain floating point would turn into NaN. In the last row the units can be converted
  // into each other, and the zero still raises.
  const std::function<void()> divisions[] = {
      [] { Q(5, "mmol/L")->OperatorDivide(0.0); },
      [] { Q(5, "mmol/L")->OperatorDivide(-0.0); },
      [] { Q(5, "m")->OperatorDivide(Q(0, "s").get()); },
      [] { Q(0, "m")->OperatorDivide(Q(0, "s").get()); },
      [] { Q(5, "g")->OperatorDivide(Q(0, "mg").get()); },
  };
  for (const auto& divide : divisions) EXPECT_EQ(ErrorOf(divide), "Floating point division by zero");
  EXPECT_EQ(Q(5, "m")->OperatorDivide(Q(2, "s").get())->Value(), 2.5);
}

TEST_F(Units, ArithmeticInternsResultUnits) {
  TRef<IGelloMeasure> area = Q(2, "m")->OperatorMultiply(Q(3, "s").get());
  EXPECT_EQ(area->Value(), 6);
  // The text puts metre and second next to each other without a separator, so it reads like the
  // name for milliseconds. The check after it shows that the two are different dimensions, so this
  // text must not be used to look units up again.
  EXPECT_EQ(area->MeasureUnit()->ToString(), "ms");
  EXPECT_FALSE(area->MeasureUnit()->Compatible(GetUnitsByName("ms").get()));
  TRef<IGelloMeasure> speed = Q(10, "m")->OperatorDivide(Q(2, "s").get());
  EXPECT_EQ(speed->Value(), 5);
  EXPECT_EQ(speed->MeasureUnit()->FormatUnits(), "ms^-1");
  TRef<IGelloMeasure> back = area->OperatorDivide(Q(3, "s").get());
  EXPECT_EQ(back->Value(), 2);
  // Dividing the seconds out leaves a plain metre, and the result is the factory's own object for
  // "m", not an equal copy.
  EXPECT_EQ(back->MeasureUnit().get(), GetUnitsByName("m").get());
  TRef<IGelloMeasure> root = Q(4, "m^2")->OperatorSqrt();
  EXPECT_EQ(root->Value(), 2);
  EXPECT_EQ(root->MeasureUnit().get(), GetUnitsByName("m").get());
  // Halving an exponent of 3 would give no whole number, so the root raises instead of rounding
  // the exponent.
  EXPECT_EQ(ErrorOf([] { GetUnitsByName("m^3")->Sqrt(); }),
            "IGelloMeasureUnits.Sqrt: Unit exponent not divisible by 2");
  // A bare number is taken in the units of the quantity, here 1 kg. In the next check 500 g is
  // first converted to 0.5 kg.
  EXPECT_EQ(Q(3, "kg")->OperatorMinus(1.0)->Value(), 2);
  EXPECT_EQ(Q(3, "kg")->OperatorMinus(Q(500, "g").get())->Value(), 2.5);
}

TEST_F(Units, PowersAndExponentRange) {
  TRef<IGelloMeasureUnits> sodium = GetUnitsByName("mmol/L:Na");
  // Power 0 removes the exponents and brings the scale back to 1 but keeps the substance.
  TRef<IGelloMeasureUnits> none = sodium->Power(0);
  EXPECT_EQ(none->ExponentCount(), 0);
  EXPECT_EQ(none->Scale(), 1.0);
  EXPECT_EQ(none->GetSubstance().get(), sodium->GetSubstance().get());
  TRef<IGelloMeasureUnits> ten = NewGelloMeasureUnits();
  ten->SetScale(10);
  TRef<IGelloMeasureUnits> m = GetUnitsByName("m");
  TRef<IGelloMeasureUnits> tenMetres = ten->Multiply(m.get());
  // The power applies to the scale as well as to the exponent: (10 m)^-2 is 0.01 m^-2.
  TRef<IGelloMeasureUnits> inverse = tenMetres->Power(-2);
  EXPECT_DOUBLE_EQ(inverse->Scale(), 0.01);
  EXPECT_EQ(inverse->GetExponents(m->GetBaseUnits(0).get()), -2);
  EXPECT_EQ(ErrorOf([&] { m->Power(65); }), "unit exponent out of range");
  // The range holds for products too: 33 + 32 makes 65, the exponent that Power has just refused.
  EXPECT_EQ(ErrorOf([&] { m->Power(33)->Multiply(m->Power(32).get())->Multiply(m.get()); }),
            "unit exponent out of range");
}

TEST_F(Units, TextOfUnits) {
  // FormatUnits writes base units and their exponents and leaves out an exponent of 1. A scale
  // other than 1 comes first, followed by a middle dot, as the next check shows.
  EXPECT_EQ(GetUnitsByName("N")->FormatUnits(), "mkgs^-2");
  EXPECT_EQ(GetUnitsByName("mmol")->FormatUnits(), "0.001\xC2\xB7mol");
  // ToString prefers the name of registered units, where FormatUnits spells the same units out.
  EXPECT_EQ(GetUnitsByName("mmol")->ToString(), "mmol");
  // A mole of sodium is held as a mass in kilograms, with the molar weight in brackets. The number
  // has 17 significant digits, enough to read the same double back.
  EXPECT_EQ(GetUnitsByName("mol:Na")->FormatUnits(),
            "0.022989769279999999\xC2\xB7kg:Na[0.022989769279999999\xC2\xB7kgmol^-1]");
}

TEST_F(Units, UnknownNamesBecomeBaseUnits) {
  // Looking up an unknown name adds a base unit of its own dimension. A second look-up gives the
  // same object, and two unknown names are never compatible merely because both are unknown.
  TRef<IGelloMeasureUnits> xyz = GetUnitsByName("xyz");
  EXPECT_EQ(GetUnitsByName("xyz").get(), xyz.get());
  EXPECT_EQ(xyz->FormatUnits(), "xyz");
  EXPECT_FALSE(xyz->Compatible(GetUnitsByName("m").get()));
  EXPECT_FALSE(xyz->Compatible(GetUnitsByName("xyz2").get()));
  EXPECT_EQ(GetUnitsByName("mmol/L")->Name(), "mmol/L");
  // A measure made without a value holds NaN, and ValueOf raises rather than handing it on.
  EXPECT_EQ(ErrorOf([] { NewGelloMeasure()->ValueOf(); }), "invalid use of NaN number");
}

// The micro sign tells code units from bytes: as one unit it hashes to 144, while two rounds over
// its UTF-8 bytes C2 and B5 would give 231 and then 8662.
TEST_F(Units, UnitNameHashCountsUtf16CodeUnits) {
  // "m": h = 1; h = (1 * 37) xor 109 = 72.
  EXPECT_EQ(UnitNameHash("m"), 72u);
  EXPECT_EQ(UnitNameHash(""), 0u);
  // "µ" is one UTF-16 code unit (0xB5): h = 37 xor 0xB5 = 144.
  EXPECT_EQ(UnitNameHash("\xC2\xB5"), 144u);
}

TEST_F(Units, SubstancesAndBuiltInVocabulary) {
  // Adding a built-in unit changes this count and also the total expected in
  // ThreadsShareOneVocabulary.
  EXPECT_EQ(RegisteredUnitsList().size(), 130u);
  EXPECT_EQ(RegisteredSubstancesList().size(), 2u);
  TRef<IGelloSubstance> sodium = FindSubstanceByName("Na");
  ASSERT_TRUE(sodium);
  EXPECT_EQ(sodium->GetMolecularWeight()->Name(), "MM:Na");
  // The weight is needed to create a substance. Sodium already exists, so 0 is accepted and the
  // existing object comes back, whereas zinc with 0 raises.
  EXPECT_EQ(GetSubstanceByName("Na", 0).get(), sodium.get());
  EXPECT_EQ(ErrorOf([] { GetSubstanceByName("Zn", 0); }),
            "creating a new substance without molecular weight");
  TRef<IGelloSubstance> zinc = GetSubstanceByName("Zn", 65.38);
  EXPECT_EQ(FindSubstanceByName("Zn").get(), zinc.get());
  EXPECT_EQ(GetUnitsByName("")->ExponentCount(), 0);
  EXPECT_EQ(GetUnitsByName("")->Scale(), 1.0);
  EXPECT_DOUBLE_EQ(GetUnitsByName("%")->Scale(), 0.01);
}

TEST_F(Units, DefinitionStatements) {
  // An uppercase E makes an exponent, so 1.5E2 is 150, while "1e5" reads as the number 1 followed
  // by the unit name e5. The integer 2147483648 is one more than a signed 32-bit value can hold.
  struct TCase {
    const char* text;
    // A part of the expected message, searched for within the full text.
    const char* error;  // nullptr: loads
    std::function<void()> check;
  } cases[] = {
      {"x: m^-2", nullptr,
       [] {
         TRef<IGelloMeasureUnits> m = GetUnitsByName("m");
         EXPECT_EQ(GetUnitsByName("x")->GetExponents(m->GetBaseUnits(0).get()), -2);
       }},
      {"x: m^2.s", nullptr,
       [] { EXPECT_EQ(GetUnitsByName("x")->FormatUnits(), "m^2s"); }},
      {"x: m/s/s\ny: m/s^2", nullptr,
       [] { EXPECT_TRUE(GetUnitsByName("x")->Equals(GetUnitsByName("y").get())); }},
      {"x: 2.5m\n", nullptr, [] { EXPECT_EQ(GetUnitsByName("x")->Scale(), 2.5); }},
      {"x: 1.5E2", nullptr, [] { EXPECT_EQ(GetUnitsByName("x")->Scale(), 150); }},
      {"{ several\nlines }\nx: m { more\nof it }\n// a note\ny: s // to the end\n\n", nullptr,
       [] {
         // A comment in braces may span lines and sit inside a statement, and one that starts with
         // two slashes ends with its line. Neither may swallow the definition of y.
         EXPECT_EQ(GetUnitsByName("x")->FormatUnits(), "m");
         EXPECT_EQ(GetUnitsByName("y")->FormatUnits(), "s");
       }},
      {"Zn = 65.38\nx: mmol:Zn", nullptr,
       [] {
         EXPECT_EQ(GetUnitsByName("x")->GetSubstance()->GetName(), "Zn");
         EXPECT_FALSE(GetUnitsByName("x")->IsMol());
         // Worked: 0.001 mol times 0.06538 kg/mol is 65.38e-6 kg.
         EXPECT_NEAR(GetUnitsByName("x")->Scale(), 65.38e-6, 1e-15);
       }},
      {"\"a b\": \"m^2\"/s", nullptr,
       [] { EXPECT_EQ(GetUnitsByName("a b")->FormatUnits(), "m^2s^-1"); }},
      {"x: 1e5", "Units Parser: units name undefined (e5)", nullptr},
      {"m:", "Units Parser: units name already used (m)", nullptr},
      {"m: kg", "Units Parser: units name already used (m)", nullptr},
      {"x: 3 foo", "Units Parser: units name undefined (foo)", nullptr},
      {"Zn = 0", "creating a new substance without molecular weight", nullptr},
      {"Na = 23", "Units Parser: substance name already used (Na)", nullptr},
      {"x: mol:Zn", "Units Parser: substance name undefined (Zn)", nullptr},
      {"x: 2147483648 m", "'2147483648' is not a valid integer value", nullptr},
      {"x: m^65", "unit exponent out of range", nullptr},
      {"ok: m\nm: kg]", "SSYacc0105e", [] { EXPECT_EQ(FindUnitsByName("ok")->FormatUnits(), "m"); }},
  };
  for (const TCase& c : cases) {
    // Most rows define x again, which without the reset would fail as a name already used.
    ResetUnitsFactory();
    // Registering takes the text without parsing it. A faulty definition raises at the first use
    // of the vocabulary, which is why the error is caught around RegisteredUnitsList.
    RegisterUnits(c.text);
    const std::string error = ErrorOf([] { RegisteredUnitsList(); });
    if (c.error)
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    else
      EXPECT_EQ(error, "(no error)") << c.text;
    // The built-in units stay usable after a failed load.
    EXPECT_EQ(FindUnitsByName("mg/dL")->Name(), "mg/dL") << c.text;
    // A failing row can have a check too: in the last one the statement before the faulty one must
    // stay loaded.
    if (c.check) c.check();
  }
}

TEST_F(Units, UnregisteringRebuildsTheVocabulary) {
  const int handle = RegisterUnits("extra: 7 m");
  // FindUnitsByName gives null for an unknown name. GetUnitsByName would create the unit and so
  // hide that it had been removed.
  EXPECT_TRUE(FindUnitsByName("extra"));
  UnregisterUnits(handle);
  EXPECT_FALSE(FindUnitsByName("extra"));
  EXPECT_TRUE(FindUnitsByName("m"));
  // Blanks define nothing, so the length alone is refused, and already at registration rather than
  // at the first use.
  EXPECT_EQ(ErrorOf([] { RegisterUnits(std::string(kMaxUnitsText + 1, ' ')); }),
            "units definition text too long");
}

TEST_F(Units, ThreadsShareOneVocabulary) {
  // The first look-ups race to build the vocabulary and to add the same unknown names.
  std::vector<std::thread> threads;
  std::vector<const void*> seen(4 * 50);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &seen] {
      // Each thread writes its own block of slots, for example thread 2 with i = 7 writes slot
      // 107. The vector is sized beforehand and never grows, so the writes need no lock.
      for (int i = 0; i < 50; ++i)
        seen[static_cast<std::size_t>(t * 50 + i)] =
            GetUnitsByName("unknown" + std::to_string(i))->asObject();
    });
  // All threads must have ended before the slots are read.
  for (std::thread& thread : threads) thread.join();
  for (int t = 1; t < 4; ++t)
    for (int i = 0; i < 50; ++i)
      EXPECT_EQ(seen[static_cast<std::size_t>(t * 50 + i)], seen[static_cast<std::size_t>(i)]);
  // Four threads ask for the same 50 names, and each name may be added once: 180 units, not 330.
  EXPECT_EQ(RegisteredUnitsList().size(), 130u + 50u);
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

using UnitsExact = Units;

// Arithmetic carries the exact amount, also where its double cannot hold it: 1 h + 20 min is
// 4/3 h, a third of a gram times three is a gram, and a conversion keeps the ratio.
TEST_F(UnitsExact, ExactAmountsCarryThroughArithmetic) {
  TRef<IGelloMeasure> sum = Q(1, "h")->OperatorPlus(Q(20, "min").get());
  EXPECT_EQ(sum->MeasureUnit().get(), GetUnitsByName("h").get());
  EXPECT_EQ(sum->CompareTo(Q(80, "min").get()), 0);
  EXPECT_EQ(sum->CompareTo(Q(1.3333333333333333, "h").get()), 1);  // the double is below 4/3
  // 4/3 h less 1/3 h is exactly 1, with no remainder from rounding.
  EXPECT_EQ(sum->OperatorMinus(Q(20, "min").get())->Value(), 1);
  TRef<IGelloMeasure> third = Q(1, "g")->OperatorDivide(3.0);
  EXPECT_EQ(third->OperatorMultiply(3.0)->Value(), 1);
  EXPECT_EQ(third->OperatorMultiply(Q(3, "").get())->CompareTo(Q(1000, "mg").get()), 0);
  TRef<IGelloMeasure> minutes = Q(20, "min")->Convert(GetUnitsByName("h").get());
  EXPECT_EQ(minutes->OperatorMultiply(3.0)->Value(), 1);
  // 80 min are 4800 s. A copy that took over the double alone would compare as less.
  EXPECT_EQ(CopyGelloMeasure(sum.get())->CompareTo(Q(4800, "s").get()), 0);
  EXPECT_EQ(sum->ToBaseScale()->CompareTo(Q(4800, "s").get()), 0);
  EXPECT_EQ(Q(1, "inch")->OperatorPlus(Q(1, "mm").get())->CompareTo(Q(26.4, "mm").get()), 0);
  // 0.09 is held as 9/100, and both parts are perfect squares, so the root is exactly 3/10.
  EXPECT_EQ(Q(0.09, "m^2")->OperatorSqrt()->Value(), 0.3);
  // A number alone is taken as the decimal it was written as, too.
  EXPECT_EQ(Q(0.1, "g")->OperatorMultiply(3.0)->Value(), 0.3);
  // Plain doubles would give 0.09999999999999999 here and 0.30000000000000004 for the sum in the
  // next check.
  EXPECT_EQ(Q(0.3, "g")->OperatorDivide(3.0)->Value(), 0.1);
  EXPECT_EQ(Q(0.1, "g")->OperatorPlus(0.2)->Value(), 0.3);
  // Setting the value it already has keeps the exact amount; another value replaces it.
  TRef<IGelloMeasure> kept = Q(1, "h")->OperatorPlus(Q(20, "min").get());
  // Had this replaced the amount by its double, which is just below 4/3, the comparison with 80
  // min would give -1.
  kept->SetValue(kept->Value());
  EXPECT_EQ(kept->CompareTo(Q(80, "min").get()), 0);
  kept->SetValue(2);
  EXPECT_EQ(kept->CompareTo(Q(120, "min").get()), 0);
}

// Where the exact parts outgrow 64 bits the arithmetic goes on in doubles: near, never wrong in
// kind, and comparisons still answer the same both ways round.
TEST_F(UnitsExact, OutgrownPartsFallBackToDoubles) {
  TRef<IGelloMeasure> value = Q(1, "g");
  // Each round divides by 7 and adds 0.001, so the value settles at 0.001 * 7/6. The denominator
  // gains a factor 7 each time and passes 64 bits well before round 40, since 7^23 is already
  // about 2.7e19.
  for (int i = 0; i < 40; ++i) value = value->OperatorDivide(7.0)->OperatorPlus(Q(1, "mg").get());
  EXPECT_NEAR(value->Value(), 0.001 * 7.0 / 6.0, 1e-15);
  TRef<IGelloMeasure> other = Q(0.001 * 7.0 / 6.0, "g");
  // Which of the two is larger is left open; what counts is that swapping the operands turns the
  // sign.
  EXPECT_EQ(value->CompareTo(other.get()), -other->CompareTo(value.get()));
  EXPECT_EQ(Q(1e300, "g")->OperatorPlus(Q(1e-300, "g").get())->Value(), 1e300);
}

TEST_F(UnitsExact, WholeCountsOfUnits) {
  struct TCase {
    double value;
    const char* units;
    const char* of;
    // Empty where there is no whole count: a fraction (1 a is 365.25 d, while 4 a are 1461 d),
    // units of another dimension, or a count beyond 64 bits. These cases don't raise.
    std::optional<std::int64_t> expected;
  } cases[] = {
      {2, "d", "h", 48},          {1, "d", "s", 86400},      {90, "min", "h", std::nullopt},
      {1, "a", "d", std::nullopt}, {4, "a", "d", 1461},      {86400, "s", "d", 1},
      {0.5, "d", "d", std::nullopt}, {-3, "d", "d", -3},     {1, "kg", "d", std::nullopt},
      {1e30, "d", "s", std::nullopt},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(WholeCountOf(Q(c.value, c.units).get(), GetUnitsByName(c.of).get()), c.expected)
        << c.value << " " << c.units << " in " << c.of;
  // NaN is treated differently from a value with no whole count: it raises.
  EXPECT_THROW(WholeCountOf(NewGelloMeasure(std::nan(""), GetUnitsByName("d").get()).get(),
                            GetUnitsByName("d").get()),
               EGelloMeasureException);
}

}  // namespace
}  // namespace halyard
