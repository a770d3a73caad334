// QTY, INT, REAL and PQ: division by exact zero, rounding, comparisons across units, the
// incompatible-type messages, the NI answers for absent operands, and the JSON round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/Exception.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "json/JSONParser.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLJSON.h"
#include "ocl/units/ebGelloMeasure.h"
#include "support/ThreadsAtOnce.h"
#include "support/alloc/FailingAllocations.h"

namespace halyard {
namespace {

class IsoQuantities : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

TRef<IINT> INT(std::int64_t v) {
  return TRef<IINT>(TINT::CreateValued(OCLNewInteger(v)).get());
}
TRef<IREAL> REAL(double v) {
  return TRef<IREAL>(TREAL::CreateValued(OCLNewReal(v)).get());
}
TRef<IPQ> PQ(double v, const std::string& unit) {
  return TRef<IPQ>(TPQ::CreateValued(v, unit).get());
}
TRef<IQTY> Q(const TRef<IINT>& v) {
  return TRef<IQTY>(v.get());
}
TRef<IQTY> Q(const TRef<IREAL>& v) {
  return TRef<IQTY>(v.get());
}
TRef<IQTY> Q(const TRef<IPQ>& v) {
  return TRef<IQTY>(v.get());
}

bool IsNI(IANY* value) {
  return value && value->GetnullFlavor() && value->GetnullFlavor()->GetasString() == "NI" &&
         value->isNull().get() == TBL::BooleanValue(true).get();
}

std::string Truth(const TRef<IOCLBoolean>& b) {
  return b ? b->GetasString() : "nil";
}

template <class F>
std::string Raised(F call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.what();
  }
  return "(nothing raised)";
}

TEST_F(IsoQuantities, DivisionByExactZeroAnswersNI) {
  TRef<IREAL> seven = INT(7)->_DIVIDE_(INT(2));
  EXPECT_EQ(seven->GetasString(), "3.5");
  EXPECT_EQ(INT(7)->_DIV_(INT(2))->GetasString(), "3");
  EXPECT_EQ(INT(7)->_DIV_(INT(-2))->GetasString(), "-3");
  EXPECT_EQ(INT(7)->_MOD_(INT(-2))->GetasString(), "1");

  TRef<IREAL> byZero = INT(5)->_DIVIDE_(INT(0));
  EXPECT_TRUE(IsNI(byZero.get()));
  EXPECT_EQ(byZero->GetasString(), "<null:REAL.value> ");
  TRef<IINT> divZero = INT(5)->_DIV_(INT(0));
  EXPECT_TRUE(IsNI(divZero.get()));
  EXPECT_EQ(divZero->GetasString(), "<null:INT.value> ");
  EXPECT_TRUE(IsNI(INT(5)->_MOD_(INT(0)).get()));
  EXPECT_TRUE(IsNI(INT(5)->_DIVIDE_(REAL(0.0)).get()));
  EXPECT_TRUE(IsNI(REAL(1.5)->_DIVIDE_(REAL(-0.0)).get()));
  EXPECT_TRUE(IsNI(REAL(1.5)->_DIVIDE_(INT(0)).get()));
  EXPECT_TRUE(IsNI(REAL(1.5)->_DIVIDE_(OCLNewInteger(0)).get()));
  EXPECT_TRUE(IsNI(REAL(1.5)->_DIVIDE_(OCLNewReal(0.0)).get()));
  EXPECT_EQ(REAL(3)->_DIVIDE_(REAL(4))->GetasString(), "0.75");
}

TEST_F(IsoQuantities, AbsentOperandsAnswerNIInsteadOfFailing) {
  TRef<IINT> empty(MakeRef<TINT>().get());
  TRef<IREAL> emptyReal(MakeRef<TREAL>().get());
  EXPECT_EQ(empty->GetasString(), "<null:INT.value> ");
  EXPECT_FALSE(empty->_LessThanZero());
  EXPECT_TRUE(IsNI(INT(1)->_PLUS_(TRef<IINT>()).get()));
  EXPECT_TRUE(IsNI(empty->_PLUS_(INT(1)).get()));
  EXPECT_TRUE(IsNI(empty->_DIVIDE_(INT(1)).get()));
  EXPECT_TRUE(IsNI(INT(1)->min(TRef<IINT>()).get()));
  EXPECT_TRUE(IsNI(REAL(1)->max(TRef<IREAL>()).get()));
  EXPECT_TRUE(IsNI(emptyReal->round().get()));
  EXPECT_TRUE(IsNI(PQ(1, "mg")->_PLUS_(TRef<IPQ>()).get()));
  EXPECT_TRUE(IsNI(PQ(1, "mg")->min(TRef<IPQ>()).get()));
  EXPECT_TRUE(IsNI(PQ(1, "mg")->max(TRef<IPQ>()).get()));
  EXPECT_TRUE(IsNI(PQ(1, "mg")->roundTo(TRef<IOCLInteger>()).get()));
  TRef<IPQ> noValue(MakeRef<TPQ>().get());
  EXPECT_TRUE(IsNI(noValue->roundTo(OCLNewInteger(2)).get()));
  EXPECT_TRUE(IsNI(noValue->_MULTIPLY_(PQ(2, "m")).get()));
  EXPECT_TRUE(IsNI(PQ(2, "m")->_MULTIPLY_(noValue).get()));
  EXPECT_EQ(noValue->equals(TRef<IANY>(PQ(1, "mg").get())).get(), TBL::BooleanValue(false).get());
  EXPECT_EQ(PQ(1, "mg")->equals(nullptr).get(), TBL::BooleanValue(false).get());
  // An operand whose value is absent reaches the OCL number, which refuses it.
  EXPECT_THROW(REAL(1)->_PLUS_(emptyReal), EOCLNullException);
}

TEST_F(IsoQuantities, RoundingTextsAndComparisons) {
  EXPECT_EQ(REAL(2.5)->round()->GetasString(), "2");
  EXPECT_EQ(REAL(3.5)->round()->GetasString(), "4");
  EXPECT_EQ(REAL(2.1)->ceiling()->GetasString(), "3");
  EXPECT_EQ(REAL(-2.1)->floor()->GetasString(), "-3");
  EXPECT_EQ(REAL(1.0)->_DIVIDE_(REAL(3.0))->GetasString(), "0.333333333333333");
  EXPECT_EQ(REAL(0.1)->_PLUS_(REAL(0.2))->GetasString(), "0.3");
  EXPECT_EQ(INT(-12)->toString()->GetasString(), "-12");
  EXPECT_EQ(TRef<IINT>(TINT::CreateValued(TOCLInteger::FromDouble(7)).get())->GetasString(), "7");
  EXPECT_EQ(Truth(INT(3)->_LT_(INT(4))), "true");
  EXPECT_EQ(Truth(INT(3)->_GE_(OCLNewInteger(4))), "false");
  EXPECT_EQ(Truth(REAL(3.5)->_GT_(INT(3))), "true");
  EXPECT_EQ(Truth(Q(REAL(3.5))->_LE_(Q(REAL(3.5)))), "true");
  EXPECT_TRUE(REAL(-0.5)->_LessThanZero());
  EXPECT_FALSE(REAL(std::nan(""))->_LessThanZero());
  EXPECT_TRUE(INT(-1)->_LessThanZero());
  EXPECT_TRUE(INT(1)->_LessThan(TRef<IOCLAny>(INT(2).get())));
  EXPECT_FALSE(INT(1)->_LessThan(nullptr));
  EXPECT_THROW(INT(1)->_LessThan(TRef<IOCLAny>(REAL(2).get())), EInvalidCast);
  EXPECT_EQ(INT(1)->comparable(Q(REAL(1))).get(), TBL::BooleanValue(false).get());
  EXPECT_EQ(REAL(1)->comparable(Q(REAL(2))).get(), TBL::BooleanValue(true).get());
  EXPECT_EQ(PQ(1, "mg")->comparable(Q(PQ(1, "s"))).get(), TBL::BooleanValue(true).get());
  EXPECT_EQ(PQ(1, "mg")->comparable(Q(INT(1))).get(), TBL::BooleanValue(false).get());
}

TEST_F(IsoQuantities, FixedMessages) {
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {"INT lt through QTY", [] { Q(INT(1))->_LT_(Q(INT(2))); }, "QTY.lt(QTY) is abstract"},
      {"INT le through QTY", [] { Q(INT(1))->_LE_(Q(INT(2))); }, "QTY.le(QTY) is abstract"},
      {"INT ge through QTY", [] { Q(INT(1))->_GE_(Q(INT(2))); }, "QTY.ge(QTY) is abstract"},
      {"INT gt through QTY", [] { Q(INT(1))->_GT_(Q(INT(2))); }, "QTY.gt(QTY) is abstract"},
      {"REAL plus through QTY", [] { Q(REAL(1))->_PLUS_(Q(REAL(2))); },
       "QTY.plus(QTY) is abstract"},
      {"PQ minus through QTY", [] { Q(PQ(1, "m"))->_MINUS_(Q(PQ(2, "m"))); },
       "QTY.minus(QTY) is abstract"},
      {"PQ isDifference", [] { PQ(1, "m")->isDifference(Q(PQ(2, "m"))); },
       "QTY.isDifference(QTY) is abstract"},
      {"REAL lt INT", [] { Q(REAL(1))->_LT_(Q(INT(2))); }, "REAL.LT(QTY) - incompatible types"},
      {"REAL le INT", [] { Q(REAL(1))->_LE_(Q(INT(2))); }, "REAL.LE(QTY) incompatible types"},
      {"REAL ge INT", [] { Q(REAL(1))->_GE_(Q(INT(2))); }, "REAL.GE(QTY) incompatible types"},
      {"REAL gt INT", [] { Q(REAL(1))->_GT_(Q(INT(2))); }, "REAL.GT(QTY) incompatible types"},
      {"REAL toInterval", [] { REAL(1)->toInterval(); }, "REAL.toInterval not implemented yet."},
      {"PQ lt REAL", [] { Q(PQ(500, "mg"))->_LT_(Q(REAL(2))); }, "PQ.LT(QTY) - incompatible types"},
      {"PQ le REAL", [] { Q(PQ(500, "mg"))->_LE_(Q(REAL(2))); }, "PQ.LE(QTY) incompatible types"},
      {"PQ ge REAL", [] { Q(PQ(500, "mg"))->_GE_(Q(REAL(2))); }, "PQ.GE(QTY) incompatible types"},
      {"PQ gt REAL", [] { Q(PQ(500, "mg"))->_GT_(Q(REAL(2))); }, "PQ.GT(QTY) incompatible types"},
      {"PQ toInterval", [] { PQ(1, "m")->toInterval(); }, "PQ.toInterval not implemented yet."},
  };
  for (const Case& c : cases) EXPECT_EQ(Raised(c.call), c.message) << c.what;
}

TEST_F(IsoQuantities, PQArithmeticAndComparisonAcrossUnits) {
  TRef<IPQ> sum = PQ(1, "h")->_PLUS_(PQ(30, "min"));
  EXPECT_DOUBLE_EQ(sum->Getvalue()->GetasExtended(), 1.5);
  EXPECT_EQ(sum->GetUnits(), "h");
  TRef<IPQ> minutes = PQ(30, "min")->_PLUS_(PQ(1, "h"));
  EXPECT_DOUBLE_EQ(minutes->Getvalue()->GetasExtended(), 90);
  EXPECT_EQ(minutes->GetUnits(), "min");

  EXPECT_EQ(Truth(PQ(500, "mg")->_LT_(PQ(1, "g"))), "true");
  EXPECT_EQ(Truth(Q(PQ(500, "mg"))->_GE_(Q(PQ(1, "g")))), "false");
  EXPECT_EQ(Truth(PQ(1, "mg")->_LT_(TRef<IPQ>())), "unknown");
  EXPECT_THROW(PQ(1, "mg")->_LT_(PQ(1, "s")), EGelloMeasureException);
  EXPECT_THROW(PQ(1, "mg")->convert(OCLNewString("s")), EGelloMeasureException);

  TRef<IPQ> area = PQ(2, "m")->_MULTIPLY_(PQ(3, "s"));
  EXPECT_DOUBLE_EQ(area->Getvalue()->GetasExtended(), 6);
  EXPECT_EQ(area->GetUnits(), "ms");
  TRef<IPQ> speed = PQ(10, "m")->_DIVIDE_(PQ(2, "s"));
  EXPECT_DOUBLE_EQ(speed->Getvalue()->GetasExtended(), 5);
  EXPECT_EQ(speed->GetUnits(), "ms^-1");
  TRef<IPQ> hertz = PQ(2, "s")->inverted();
  EXPECT_DOUBLE_EQ(hertz->Getvalue()->GetasExtended(), 0.5);
  EXPECT_EQ(hertz->GetUnits(), "Hz");
  TRef<IPQ> metres = PQ(2, "km")->canonical();
  EXPECT_DOUBLE_EQ(metres->Getvalue()->GetasExtended(), 2000);
  EXPECT_EQ(metres->GetUnits(), "m");
  TRef<IPQ> empty(MakeRef<TPQ>().get());
  EXPECT_EQ(empty->canonical().get(), empty.get());
  EXPECT_EQ(empty->GetasString(), "<null:PQ.measure> ");
  TRef<IPQ> cm = PQ(1, "inch")->convert(OCLNewString("cm"));
  EXPECT_DOUBLE_EQ(cm->Getvalue()->GetasExtended(), 2.54);
  EXPECT_EQ(cm->GetUnits(), "cm");
  EXPECT_DOUBLE_EQ(PQ(6, "kg")->_DIVIDE_(OCLNewInteger(3))->Getvalue()->GetasExtended(), 2);
  EXPECT_DOUBLE_EQ(PQ(6, "kg")->_MULTIPLY_(OCLNewReal(0.5))->Getvalue()->GetasExtended(), 3);

  // abs, min and max answer operand objects.
  TRef<IPQ> three = PQ(3, "mg");
  EXPECT_EQ(three->abs().get(), three.get());
  TRef<IPQ> negative = PQ(-3, "mg")->abs();
  EXPECT_DOUBLE_EQ(negative->Getvalue()->GetasExtended(), 3);
  TRef<IPQ> a = PQ(5, "mg"), b = PQ(5, "mg");
  EXPECT_EQ(a->min(b).get(), b.get());
  EXPECT_EQ(a->max(b).get(), b.get());
  EXPECT_EQ(PQ(1, "g")->max(a)->GetUnits(), "g");

  // Dimensionless: no unit at all.
  TRef<IPQ> plain(TPQ::CreateValued(OCLNewReal(5), TRef<IOCLString>()).get());
  TRef<IPQ> seven = plain->_PLUS_(PQ(200, "%"));
  EXPECT_DOUBLE_EQ(seven->Getvalue()->GetasExtended(), 7);
  EXPECT_EQ(seven->GetUnits(), "");
  EXPECT_EQ(seven->GetasString(), "7 ");

  TRef<IPQ> rounded = PQ(3.14159, "mg")->roundTo(OCLNewInteger(2));
  EXPECT_EQ(rounded->GetasString(), "3.14 mg");
  TRef<IPQ> source = PQ(3.14159, "mg");
  EXPECT_EQ(source->roundTo(OCLNewInteger(2))->Get_unit_().get(), source->Get_unit_().get());

  // An unknown unit is a base unit of its own.
  EXPECT_DOUBLE_EQ(PQ(1, "xyz")->_PLUS_(PQ(2, "xyz"))->Getvalue()->GetasExtended(), 3);
  EXPECT_THROW(PQ(1, "xyz")->_PLUS_(PQ(2, "m")), EGelloMeasureException);
}

// A quantity divided by zero raises the Reals' division error: no infinite result reaches a rule.
TEST_F(IsoQuantities, PQDivisionByZeroRaises) {
  const std::function<void()> divisions[] = {
      [] { PQ(5, "mmol/L")->_DIVIDE_(OCLNewReal(0.0)); },
      [] { PQ(5, "mmol/L")->_DIVIDE_(OCLNewInteger(0)); },
      [] { PQ(5, "m")->_DIVIDE_(PQ(0, "s")); },
      [] { PQ(0, "s")->inverted(); },
  };
  for (const auto& divide : divisions) {
    try {
      divide();
      ADD_FAILURE() << "no error";
    } catch (const EOCLException& e) {
      EXPECT_STREQ(e.what(), "Floating point division by zero");
    }
  }
}

// A quantity past the range of a Real is refused as the Real's arithmetic refuses it, a limit:
// no infinite quantity reaches a rule (its call's answer is then a failed value).
TEST_F(IsoQuantities, PQPastTheRangeOfARealRaisesALimit) {
  const std::function<TRef<IPQ>()> overflows[] = {
      [] { return PQ(1e300, "kg")->_MULTIPLY_(OCLNewReal(1e300)); },
      [] { return PQ(1e300, "kg")->_MULTIPLY_(PQ(1e300, "kg")); },
      [] { return PQ(1e308, "kg")->_PLUS_(PQ(1e308, "kg")); },
      [] { return PQ(-1e308, "kg")->_MINUS_(PQ(1e308, "kg")); },
      [] { return PQ(1e300, "kg")->_DIVIDE_(OCLNewReal(1e-300)); },
      [] { return PQ(1e300, "m")->_DIVIDE_(PQ(1e-300, "s")); },
      [] { return PQ(1e-310, "s")->inverted(); },
  };
  for (const auto& overflow : overflows) {
    try {
      overflow();
      ADD_FAILURE() << "no error";
    } catch (const EOCLLimitException& e) {
      EXPECT_STREQ(e.what(), "Floating point overflow");
    }
  }
  // Up to the largest Real the arithmetic answers.
  EXPECT_DOUBLE_EQ(PQ(1e300, "kg")->_MULTIPLY_(OCLNewReal(1e8))->Getvalue()->GetasExtended(), 1e308);
}

// The comparisons a rule makes of doses in different units: each answers as for the amounts, and
// equality is the same both ways round.
TEST_F(IsoQuantities, PQComparesAmountsAcrossUnits) {
  using TOp = std::function<bool(const TRef<IPQ>&, const TRef<IPQ>&)>;
  auto truth = [](const TRef<IOCLBoolean>& b) { return b.get() == TOCLBoolean::BooleanValue(true).get(); };
  const TOp ge = [&](const TRef<IPQ>& a, const TRef<IPQ>& b) { return truth(a->_GE_(b)); };
  const TOp lt = [&](const TRef<IPQ>& a, const TRef<IPQ>& b) { return truth(a->_LT_(b)); };
  const TOp gt = [&](const TRef<IPQ>& a, const TRef<IPQ>& b) { return truth(a->_GT_(b)); };
  const TOp le = [&](const TRef<IPQ>& a, const TRef<IPQ>& b) { return truth(a->_LE_(b)); };
  const TOp equals = [](const TRef<IPQ>& a, const TRef<IPQ>& b) {
    return a->equals(TRef<IANY>(b.get())).get() == TBL::BooleanValue(true).get();
  };
  const TOp isEqual = [](const TRef<IPQ>& a, const TRef<IPQ>& b) {
    return a->isEqual(TRef<IOCLAny>(b.get()));
  };
  struct TCase {
    const char* name;
    double a;
    const char* aUnit;
    TOp op;
    double b;
    const char* bUnit;
    bool expected;
  } cases[] = {
      {"1000 mg >= 1 g", 1000, "mg", ge, 1, "g", true},
      {"1000 mg < 1 g", 1000, "mg", lt, 1, "g", false},
      {"1000 mg equals 1 g", 1000, "mg", equals, 1, "g", true},
      {"1 g equals 1000 mg", 1, "g", equals, 1000, "mg", true},
      {"250 mg < 0.25 g", 250, "mg", lt, 0.25, "g", false},
      {"100 ug > 0.1 mg", 100, "ug", gt, 0.1, "mg", false},
      {"1 g converts to 1000 mg", 1, "g", isEqual, 1000, "mg", true},
      {"999 mg >= 1 g", 999, "mg", ge, 1, "g", false},
      {"0.1 mg <= 100 ug", 0.1, "mg", le, 100, "ug", true},
      {"1 inch equals 2.54 cm", 1, "inch", equals, 2.54, "cm", true},
      {"90 min equals 1.5 h", 90, "min", isEqual, 1.5, "h", true},
      {"1 mg = 1 s", 1, "mg", isEqual, 1, "s", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.op(PQ(c.a, c.aUnit), PQ(c.b, c.bUnit)), c.expected) << c.name;
  EXPECT_EQ(PQ(1, "g")->convert(OCLNewString("mg"))->Getvalue()->GetasExtended(), 1000);
  EXPECT_EQ(PQ(1, "g")->min(PQ(1000, "mg"))->GetUnits(), "mg");  // equal: the other
  EXPECT_THROW(PQ(1, "mg")->equals(TRef<IANY>(PQ(1, "s").get())), EGelloMeasureException);
}

TEST_F(IsoQuantities, PQEqualityAndTheMeasureCache) {
  EXPECT_EQ(PQ(1, "g")->equals(TRef<IANY>(PQ(1, "g").get())).get(), TBL::BooleanValue(true).get());
  EXPECT_EQ(PQ(1, "g")->equals(TRef<IANY>(INT(1).get())).get(), TBL::BooleanValue(false).get());
  TRef<IOCLString> unit = OCLNewString("mg");
  TRef<IPQ> x(TPQ::CreateValued(OCLNewReal(2), unit).get());
  TRef<IPQ> y(TPQ::CreateValued(OCLNewReal(2), unit).get());
  EXPECT_EQ(x->equals(TRef<IANY>(y.get())).get(), TBL::BooleanValue(true).get());

  // Text set into the value object is seen at the next operation; SetasExtended is not.
  TRef<IOCLReal> value = OCLNewReal(5);
  TRef<IPQ> pq(TPQ::CreateValued(value, OCLNewString("mg")).get());
  EXPECT_DOUBLE_EQ(pq->_PLUS_(PQ(0, "mg"))->Getvalue()->GetasExtended(), 5);
  value->SetasString("7.5");
  EXPECT_DOUBLE_EQ(pq->_PLUS_(PQ(0, "mg"))->Getvalue()->GetasExtended(), 7.5);
  value->SetasExtended(9);
  EXPECT_DOUBLE_EQ(pq->_PLUS_(PQ(0, "mg"))->Getvalue()->GetasExtended(), 7.5);
  pq->Setvalue(value);
  EXPECT_DOUBLE_EQ(pq->_PLUS_(PQ(0, "mg"))->Getvalue()->GetasExtended(), 9);
  pq->Set_unit_(OCLNewString("g"));
  EXPECT_EQ(pq->_PLUS_(PQ(0, "mg"))->GetUnits(), "g");
  EXPECT_EQ(TPQ::CreateNullFlavor("NI")->GetasString().rfind("null<", 0), 0u);
}

// The compact form carries value and unit; read back into the PQ class it computes as before.
TEST_F(IsoQuantities, PQJSONRoundTrip) {
  TRef<IPQ> pq = PQ(5.4, "mmol/L");
  std::string text = pq->GetasCompactJSON()->GetcompactText();
  EXPECT_EQ(text.rfind(R"({"#type":"PQ","value":5.4)", 0), 0u) << text;
  EXPECT_NE(text.find(R"("unit":"mmol/L")"), std::string::npos) << text;
  TRef<IRTTIClass> pqClass = OCLRegistry().FindClassByTypeInfo(&IPQDesc);
  TRef<IPQ> read(InterfaceCast<IPQ>(OCLCreateFromJSON(ParseJSONText(text), pqClass).get()));
  ASSERT_TRUE(read) << text;
  EXPECT_EQ(read->GetUnits(), "mmol/L");
  EXPECT_DOUBLE_EQ(read->Getvalue()->GetasExtended(), 5.4);
  EXPECT_EQ(read->equals(TRef<IANY>(pq.get())).get(), TBL::BooleanValue(true).get());
  EXPECT_EQ(read->GetasCompactJSON()->GetcompactText(), text);
  // The read value's measure is built from what was read.
  TRef<IPQ> converted = read->convert(OCLNewString("umol/L"));
  EXPECT_DOUBLE_EQ(converted->Getvalue()->GetasExtended(), 5400);
  // A null-flavoured PQ keeps its flavour through the form.
  TRef<IPQ> flavoured(TPQ::CreateNullFlavor("NI").get());
  std::string nullText = flavoured->GetasCompactJSON()->GetcompactText();
  TRef<IPQ> nullRead(InterfaceCast<IPQ>(OCLCreateFromJSON(ParseJSONText(nullText), pqClass).get()));
  ASSERT_TRUE(nullRead) << nullText;
  EXPECT_TRUE(nullRead->unDefined()) << nullText;
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// The decimal a / 10^places, written out as text and read once: the nearest double to it.
double DecimalNumber(std::int64_t scaled, int places) {
  return std::stod(std::to_string(scaled) + "e-" + std::to_string(places));
}

// Sums and differences of decimal amounts are the decimal results, as on paper: 0.1 g + 0.2 g is
// 0.3 g and 300 mg, and a limit of the sum holds at the limit. The reference adds whole numbers
// of the finest unit (1 ug), so it meets no binary fraction.
TEST_F(IsoQuantities, PQSumsOfDecimalAmountsAreDecimal) {
  auto truth = [](const TRef<IOCLBoolean>& b) { return b.get() == TOCLBoolean::BooleanValue(true).get(); };
  struct TUnit {
    const char* Name;
    int Places;  // decimal places of 1 ug in this unit
  };
  const TUnit units[] = {{"g", 6}, {"mg", 3}};
  // Amounts of 0.01 to 1.00 in the one unit, 1 to 100 thousandths in the other.
  for (const TUnit& left : units)
    for (const TUnit& right : units)
      for (std::int64_t i = 1; i <= 100; ++i)
        for (std::int64_t j = 1; j <= 100; j += (left.Name == right.Name ? 1 : 3)) {
          const TRef<IPQ> a = PQ(DecimalNumber(i, 2), left.Name);
          const TRef<IPQ> b = PQ(DecimalNumber(j, 3), right.Name);
          // Both in micrograms, as whole numbers.
          const std::int64_t aUg = i * (left.Places == 6 ? 10000 : 10);
          const std::int64_t bUg = j * (right.Places == 6 ? 1000 : 1);
          for (const bool minus : {false, true}) {
            SCOPED_TRACE(std::to_string(i) + "/100 " + left.Name + (minus ? " - " : " + ") +
                         std::to_string(j) + "/1000 " + right.Name);
            const std::int64_t sumUg = minus ? aUg - bUg : aUg + bUg;
            const TRef<IPQ> sum = minus ? a->_MINUS_(b) : a->_PLUS_(b);
            EXPECT_EQ(sum->GetUnits(), left.Name);
            ASSERT_EQ(sum->Getvalue()->GetasExtended(), DecimalNumber(sumUg, left.Places));
            // The sum meets its own value written in the other unit exactly.
            const TRef<IPQ> limit = PQ(DecimalNumber(sumUg, 6), "g");
            EXPECT_TRUE(truth(sum->_LE_(limit)));
            EXPECT_TRUE(truth(sum->_GE_(limit)));
            EXPECT_FALSE(truth(sum->_LT_(PQ(DecimalNumber(sumUg, 3), "mg"))));
          }
        }
  // The case that starts it.
  const TRef<IPQ> dose = PQ(0.1, "g")->_PLUS_(PQ(0.2, "g"));
  EXPECT_EQ(dose->Getvalue()->GetasExtended(), 0.3);
  EXPECT_TRUE(truth(dose->_LE_(PQ(300, "mg"))));
  EXPECT_EQ(dose->equals(TRef<IANY>(PQ(300, "mg").get())).get(), TBL::BooleanValue(true).get());
  EXPECT_EQ(PQ(1, "h")->_PLUS_(PQ(10, "min"))->Getvalue()->GetasExtended(), 1 + 1.0 / 6);
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// scaled / 10^places written out as a person would: no trailing zeros, no point for a whole
// number ("0.36", "1.2", "3").
std::string DecimalText(std::int64_t scaled, int places) {
  std::string digits = std::to_string(scaled < 0 ? -scaled : scaled);
  if (digits.size() <= static_cast<std::size_t>(places))
    digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - places);
  std::string fraction = digits.substr(digits.size() - places);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return (scaled < 0 ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

bool IsTrue(const TRef<IOCLBoolean>& b) {
  return b.get() == TOCLBoolean::BooleanValue(true).get();
}

// Products and quotients by a number, and of two quantities, are the decimal results and are
// written so: 0.1 g * 3 is 0.3 g, equal to 300 mg, and 0.3 g / 3 is 0.1 g. The reference counts
// whole units of the next smaller unit (1 g = 1000 mg, 1 mg = 1000 ug, 1 ug = 1000 ng).
TEST_F(IsoQuantities, PQProductsAndQuotientsAreDecimal) {
  struct TUnit {
    const char* Name;
    const char* Smaller;  // a thousandth of it
  };
  const TUnit units[] = {{"g", "mg"}, {"mg", "ug"}, {"ug", "ng"}};
  for (const TUnit& unit : units)
    for (std::int64_t k = 1; k <= 100; ++k)
      for (std::int64_t n = 1; n <= 12; ++n) {
        SCOPED_TRACE(DecimalText(k, 2) + " " + unit.Name + " * " + std::to_string(n));
        const TRef<IPQ> amount = PQ(DecimalNumber(k, 2), unit.Name);
        for (const TRef<IPQ>& product :
             {amount->_MULTIPLY_(OCLNewInteger(n)), amount->_MULTIPLY_(OCLNewReal(n)),
              amount->_MULTIPLY_(PQ(static_cast<double>(n), ""))}) {
          ASSERT_EQ(product->GetasString(), DecimalText(k * n, 2) + " " + unit.Name);
          EXPECT_EQ(product->Getvalue()->GetasExtended(), DecimalNumber(k * n, 2));
          // k/100 * n of the unit is 10 * k * n of the smaller one, neither more nor less.
          const std::int64_t smaller = 10 * k * n;
          EXPECT_TRUE(IsTrue(product->_LE_(PQ(static_cast<double>(smaller), unit.Smaller))));
          EXPECT_TRUE(IsTrue(product->_GE_(PQ(static_cast<double>(smaller), unit.Smaller))));
          EXPECT_TRUE(IsTrue(product->_LT_(PQ(static_cast<double>(smaller + 1), unit.Smaller))));
          EXPECT_TRUE(IsTrue(product->_GT_(PQ(static_cast<double>(smaller - 1), unit.Smaller))));
        }
        // The total shared out again.
        const TRef<IPQ> total = PQ(DecimalNumber(k * n, 2), unit.Name);
        const TRef<IPQ> share = total->_DIVIDE_(OCLNewInteger(n));
        ASSERT_EQ(share->GetasString(), DecimalText(k, 2) + " " + unit.Name);
        EXPECT_EQ(share->equals(TRef<IANY>(PQ(static_cast<double>(10 * k), unit.Smaller).get())).get(),
                  TBL::BooleanValue(true).get());
        EXPECT_EQ(total->_DIVIDE_(OCLNewReal(n))->GetasString(), share->GetasString());
      }
  // A quantity times a quantity: k/100 mm * n/10 mm is k*n/1000 mm^2, and back.
  for (std::int64_t k = 1; k <= 100; ++k)
    for (std::int64_t n = 1; n <= 12; ++n) {
      SCOPED_TRACE(DecimalText(k, 2) + " mm * " + DecimalText(n, 1) + " mm");
      const TRef<IPQ> side = PQ(DecimalNumber(n, 1), "mm");
      const TRef<IPQ> area = PQ(DecimalNumber(k, 2), "mm")->_MULTIPLY_(side);
      EXPECT_EQ(area->Getvalue()->GetasString(), DecimalText(k * n, 3));
      EXPECT_TRUE(IsTrue(area->_LE_(PQ(DecimalNumber(k * n, 3), "mm^2"))));
      EXPECT_TRUE(IsTrue(area->_GE_(PQ(DecimalNumber(k * n, 3), "mm^2"))));
      EXPECT_EQ(area->_DIVIDE_(side)->Getvalue()->GetasString(), DecimalText(k, 2));
    }
  // Plain Reals stay binary; a quantity's sum is written as its shortest decimal.
  EXPECT_NE(OCLNewReal(0.1)->_MULTIPLY_(OCLNewReal(3))->GetasExtended(), 0.3);
  EXPECT_EQ(PQ(0.1, "g")->_PLUS_(PQ(0.2, "g"))->GetasString(), "0.3 g");
}

// A measure set on a PQ that has a value object writes its shortest decimal into that object, in
// place and without its modified flag, and keeps its exact amount; an Integer takes the number.
TEST_F(IsoQuantities, PQMeasureSetInPlaceIsWrittenAsItsShortestDecimal) {
  const TRef<IOCLReal> real = OCLNewReal(5);
  auto pq = TPQ::CreateValued(real, OCLNewString("h"));
  const TRef<IGelloMeasure> sum = NewGelloMeasure(0.1, GetUnitsByName("h").get())
                                      ->OperatorPlus(NewGelloMeasure(12, GetUnitsByName("min").get()).get());
  pq->SetasMeasure(sum);
  EXPECT_EQ(pq->Getvalue().get(), real.get());
  EXPECT_EQ(pq->GetasString(), "0.3 h");
  EXPECT_FALSE(real->WasModified());
  EXPECT_TRUE(IsTrue(TRef<IPQ>(pq.get())->_GE_(PQ(18, "min"))));
  auto counted = TPQ::CreateValued(TRef<IOCLReal>(OCLNewInteger(5).get()), OCLNewString("h"));
  counted->SetasMeasure(NewGelloMeasure(2, GetUnitsByName("h").get()));
  EXPECT_EQ(counted->GetasString(), "2 h");
}

// The measure is made on first read and kept; a value or unit changed in place since is read into
// a new measure, and the measure a reader was answered before keeps what it had.
TEST_F(IsoQuantities, PQMeasureChangedInPlaceIsANewMeasure) {
  const TRef<IOCLReal> value = OCLNewReal(5.4);
  const TRef<IOCLString> unit = OCLNewString("mmol/L");
  auto pq = TPQ::CreateValued(value, unit);
  const TRef<IGelloMeasure> first = pq->GetasMeasure();
  ASSERT_TRUE(first);
  EXPECT_EQ(pq->GetasMeasure().get(), first.get());
  value->SetasString("7.5");
  const TRef<IGelloMeasure> revalued = pq->GetasMeasure();
  EXPECT_NE(revalued.get(), first.get());
  EXPECT_EQ(revalued->Value(), 7.5);
  EXPECT_EQ(revalued->MeasureUnit()->ToString(), "mmol/L");
  unit->SetasString("mg");
  const TRef<IGelloMeasure> reunited = pq->GetasMeasure();
  EXPECT_EQ(reunited->Value(), 7.5);
  EXPECT_EQ(reunited->MeasureUnit()->ToString(), "mg");
  EXPECT_EQ(pq->GetasMeasure().get(), reunited.get());
  EXPECT_EQ(first->Value(), 5.4);
  EXPECT_EQ(revalued->MeasureUnit()->ToString(), "mmol/L");
}

// A read whose making of the measure fails leaves nothing kept: the next read makes it from the
// value and unit as they are, never answering the measure of before the change.
TEST_F(IsoQuantities, PQMeasureWhoseMakingFailsIsMadeByTheNextRead) {
  if (!alloctest::kAllocationsCanFail) GTEST_SKIP() << alloctest::kWhyAllocationsCannotFail;
  const TRef<IOCLReal> value = OCLNewReal(5.4);
  auto pq = TPQ::CreateValued(value, OCLNewString("mmol/L"));
  {
    alloctest::TArmed armed;
    alloctest::FailOnce(1);
    EXPECT_THROW(pq->GetasMeasure(), std::bad_alloc);
  }
  ASSERT_TRUE(pq->GetasMeasure());
  EXPECT_EQ(pq->GetasMeasure()->Value(), 5.4);
  value->SetasString("7.5");
  {
    alloctest::TArmed armed;
    alloctest::FailOnce(1);
    EXPECT_THROW(pq->GetasMeasure(), std::bad_alloc);
  }
  EXPECT_EQ(pq->GetasMeasure()->Value(), 7.5);
  EXPECT_EQ(pq->GetasMeasure()->MeasureUnit()->ToString(), "mmol/L");
}

// Threads reading a record's quantities at once, first and after a change in place made before
// they start, are all answered one measure per quantity, the one of its value as it is; a thread
// holding the measures of before reads them unchanged meanwhile.
TEST_F(IsoQuantities, PQMeasureReadOnSeveralThreadsIsOneMeasure) {
  constexpr int kQuantities = 300;
  constexpr int kThreads = 4;
  std::vector<TRef<IOCLReal>> values;
  std::vector<TRef<TPQ>> quantities;
  for (int k = 0; k < kQuantities; ++k) {
    values.push_back(OCLNewReal(k));
    quantities.push_back(TPQ::CreateValued(values.back(), OCLNewString(k % 2 ? "mmol/L" : "g")));
  }
  std::vector<TRef<IGelloMeasure>> before;
  // The measures read by each thread, and their amounts as it read them; thread kThreads (when
  // `before` is filled) rereads those of before meanwhile.
  const auto readAll = [&](double factor) {
    std::vector<std::vector<TRef<IGelloMeasure>>> seen(kThreads);
    std::vector<std::vector<double>> amounts(kThreads + 1);
    RunThreadsAtOnce(kThreads + 1, [&](int t) {
      if (t == kThreads) {
        for (const TRef<IGelloMeasure>& measure : before) amounts[t].push_back(measure->Value());
        return;
      }
      for (const TRef<TPQ>& pq : quantities) {
        seen[t].push_back(pq->GetasMeasure());
        amounts[t].push_back(seen[t].back()->Value());
      }
    });
    for (int k = 0; k < kQuantities; ++k) {
      SCOPED_TRACE(k);
      for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t][k].get(), seen[0][k].get());
        EXPECT_EQ(amounts[t][k], k * factor);
      }
      if (!before.empty()) {
        EXPECT_EQ(amounts[kThreads][k], k);
      }
    }
    before = seen[0];
  };
  readAll(1);
  for (int k = 0; k < kQuantities; ++k) values[k]->SetasString(std::to_string(2 * k));
  readAll(2);
}

// A sum or difference across units of an exact ratio keeps the receiver's units and its exact
// amount, so what is compared after it is exact: 1 h + 20 min is 80 min, 1 d + 8 h is 32 h,
// 1 inch + 1 mm is 26.4 mm. The reference counts tenths of the smallest unit, from each unit's
// definition (UCUM: min 60 s, h 60 min, d 24 h; [in_i] 2.54 cm, [ft_i] 12 [in_i]).
TEST_F(IsoQuantities, PQSumsAcrossUnitsOfExactRatioAreExact) {
  struct TUnit {
    const char* Name;
    std::int64_t Tenths;  // tenths of the smallest unit of its kind in one of it
  };
  struct TKind {
    const char* Smallest;
    std::vector<TUnit> Units;
    std::vector<std::int64_t> Amounts;  // in tenths
  };
  const TKind kinds[] = {
      {"s", {{"s", 10}, {"min", 600}, {"h", 36000}, {"d", 864000}}, {10, 5, 15, 80, 200, 300, 590, 900, 125}},
      {"mm", {{"mm", 10}, {"cm", 100}, {"inch", 254}, {"foot", 3048}}, {10, 5, 20, 120, 254, 7}},
  };
  for (const TKind& kind : kinds)
    for (const TUnit& left : kind.Units)
      for (const TUnit& right : kind.Units)
        for (const std::int64_t a : kind.Amounts)
          for (const std::int64_t b : kind.Amounts)
            for (const bool minus : {false, true}) {
              SCOPED_TRACE(DecimalText(a, 1) + " " + left.Name + (minus ? " - " : " + ") +
                           DecimalText(b, 1) + " " + right.Name);
              const TRef<IPQ> x = PQ(DecimalNumber(a, 1), left.Name);
              const TRef<IPQ> y = PQ(DecimalNumber(b, 1), right.Name);
              const TRef<IPQ> sum = minus ? x->_MINUS_(y) : x->_PLUS_(y);
              ASSERT_EQ(sum->GetUnits(), left.Name);
              // In hundredths of the smallest unit, so every amount is a whole number.
              const std::int64_t total = a * left.Tenths + (minus ? -b : b) * right.Tenths;
              const TRef<IPQ> expected = PQ(DecimalNumber(total, 2), kind.Smallest);
              EXPECT_EQ(sum->equals(TRef<IANY>(expected.get())).get(), TBL::BooleanValue(true).get());
              EXPECT_TRUE(IsTrue(sum->_LE_(expected)));
              EXPECT_TRUE(IsTrue(expected->_LE_(sum)));
              EXPECT_TRUE(IsTrue(sum->_LT_(PQ(DecimalNumber(total + 1, 2), kind.Smallest))));
              EXPECT_TRUE(IsTrue(sum->_GT_(PQ(DecimalNumber(total - 1, 2), kind.Smallest))));
              // The exact amount goes on: taking the other part off again gives the first.
              const TRef<IPQ> back = minus ? sum->_PLUS_(y) : sum->_MINUS_(y);
              EXPECT_EQ(back->equals(TRef<IANY>(x.get())).get(), TBL::BooleanValue(true).get());
              if (std::string(left.Name) == kind.Smallest) {
                EXPECT_EQ(sum->GetasString(), DecimalText(total, 2) + " " + kind.Smallest);
              }
            }
  // The cases that start it, and a second on an hour.
  EXPECT_TRUE(IsTrue(PQ(1, "h")->_PLUS_(PQ(20, "min"))->_LE_(PQ(80, "min"))));
  EXPECT_TRUE(IsTrue(PQ(1, "h")->_PLUS_(PQ(20, "min"))->_GE_(PQ(80, "min"))));
  EXPECT_TRUE(IsTrue(PQ(1, "d")->_PLUS_(PQ(8, "h"))->_GE_(PQ(32, "h"))));
  EXPECT_TRUE(IsTrue(PQ(1, "inch")->_PLUS_(PQ(1, "mm"))->_GE_(PQ(26.4, "mm"))));
  EXPECT_TRUE(IsTrue(PQ(1, "h")->_PLUS_(PQ(1, "s"))->_GT_(PQ(3600, "s"))));
  EXPECT_EQ(PQ(1, "h")->_PLUS_(PQ(1, "s"))->equals(TRef<IANY>(PQ(3601, "s").get())).get(),
            TBL::BooleanValue(true).get());
}

}  // namespace
}  // namespace halyard
