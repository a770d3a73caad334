// Intervals and quantity sets: the value and interval rules with closed, open and missing ends,
// the text forms, asIVL_REAL, IVL_PQ equality, the typed accessors, the IVL_TS ordering, and the
// argument orders and absent parts of the set classes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/Exception.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "json/JSONParser.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLJSON.h"
#include "ocl/ebOCLString.h"
#include "rtti/native/NativeInterface.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Builds intervals and quantity sets from short letter and number tables and checks containment,
// text, equality, conversion and stored parts. Small helpers turn numbers into quantities and
// letters into closedness flags, and Answer turns the resulting BL back into a word, so a table
// row reads as one rule. Containment has three kinds of outcome that the tests keep apart: a
// definite answer, the shared unknown constant when a needed part is absent, and an exception when
// a part is present but cannot be used. The later tests reach the same operations through base
// interfaces, native slots and JSON. The fixture creates the registry that class lookups need and
// releases it after each test.
class IsoInterval : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

// Two wrappings are needed: the double becomes an OCL real, and that object becomes the value of
// the REAL.
TRef<IREAL> RealOf(double v) {
  return TRef<IREAL>(TREAL::CreateValued(OCLNewReal(v)).get());
}
TRef<IINT> IntOf(std::int64_t v) {
  return TRef<IINT>(TINT::CreateValued(OCLNewInteger(v)).get());
}
// The unit is given as text and kept with the number, so 1500 "mg" and 1.5 "g" are different
// objects that still compare as equal amounts.
TRef<IPQ> PqOf(double v, const std::string& unit) {
  return TRef<IPQ>(TPQ::CreateValued(v, unit).get());
}
// Widens a typed quantity to IQTY, which picks the general contains overload over a typed one. The
// result takes its own reference before the caller's temporary is gone, so Qty(RealOf(3).get()) is
// valid.
TRef<IQTY> Qty(IQTY* v) {
  return TRef<IQTY>(v);
}

// 'T' true, 'F' false, 'U' the unknown Boolean, '-' absent.
TRef<IOCLBoolean> FlagOf(char c) {
  // 'U' and '-' must not be mixed up: 'U' is an existing Boolean that raises when it is read as a
  // plain one, while '-' is a null reference that makes containment unknown.
  switch (c) {
    case 'T': return TOCLBoolean::BooleanValue(true);
    case 'F': return TOCLBoolean::BooleanValue(false);
    case 'U': return TOCLBoolean::BooleanValue(rtti_unknown);
    default: return nullptr;
  }
}

// Compares by identity, not by state, so each use also checks that the operation returned one of
// the shared constants. A freshly made BL, or a null one, ends up as "not a BL constant".
std::string Answer(const TRef<IBL>& b) {
  if (b.get() == TBL::BooleanValue(true).get()) return "true";
  if (b.get() == TBL::BooleanValue(false).get()) return "false";
  if (b.get() == TBL::BooleanValue(rtti_unknown).get()) return "unknown";
  return "not a BL constant";
}

using Bound = std::optional<double>;

// Takes low before high, while CreateValued wants any, high, highClosed, low, lowClosed, width.
// The swap happens here once, so the tables can be read from left to right. An empty bound becomes
// a null reference.
TRef<TIVL_REAL> Reals(Bound low, Bound high, char lc, char hc) {
  return TIVL_REAL::CreateValued(nullptr, high ? RealOf(*high) : nullptr, FlagOf(hc), low ? RealOf(*low) : nullptr,
                                 FlagOf(lc), nullptr);
}

// Both ends are closed unless stated otherwise, and a null bound leaves that side open-ended.
TRef<TIVL_PQ> PQs(const TRef<IPQ>& low, const TRef<IPQ>& high, char lc = 'T', char hc = 'T') {
  return TIVL_PQ::CreateValued(nullptr, high, FlagOf(hc), low, FlagOf(lc), nullptr);
}

// A bound that is present needs its own flag, and the flag decides whether x may equal the bound.
// With 1 to 5 and flags 'T','F', x = 5 fails because 5 < 5 is false, while x = 1 passes because 1
// >= 1 holds.
TEST_F(IsoInterval, ValueRuleOverClosedOpenAndMissingEnds) {
  struct Case {
    Bound low, high;
    char lc, hc;
    Bound x;
    const char* expected;
  } cases[] = {
      {1, 5, 'T', 'T', 5, "true"},
      {1, 5, 'T', 'T', 1, "true"},
      {1, 5, 'T', 'T', 3, "true"},
      {1, 5, 'T', 'T', 6, "false"},
      {1, 5, 'T', 'F', 5, "false"},
      {1, 5, 'T', 'F', 1, "true"},
      {1, 5, 'F', 'T', 1, "false"},
      {1, 5, 'F', 'F', 3, "true"},
      {1, 5, 'F', 'F', 5, "false"},
      // Only high: lowClosed is never read (absent, or even unknown).
      {{}, 10, '-', 'F', 10, "false"},
      {{}, 10, 'U', 'F', 9, "true"},
      {{}, 10, '-', 'T', 10, "true"},
      // Only low: highClosed is never read.
      {1, {}, 'T', 'U', 1, "true"},
      {1, {}, 'F', '-', 1, "false"},
      {1, {}, 'F', '-', 2, "true"},
      // No bounds: unknown without reading a flag or x.
      {{}, {}, 'U', 'U', 3, "unknown"},
      {{}, {}, '-', '-', {}, "unknown"},
      // A flag the rule needs is absent, or x is: unknown.
      {1, 5, 'T', '-', 3, "unknown"},
      {1, 5, '-', 'T', 3, "unknown"},
      {{}, 10, 'T', '-', 3, "unknown"},
      {1, {}, '-', 'T', 3, "unknown"},
      {1, 5, 'T', 'T', {}, "unknown"},
      // A lower bound above the upper one is kept: nothing lies in it.
      {5, 1, 'T', 'T', 3, "false"},
  };
  for (const Case& c : cases) {
    TRef<TIVL_REAL> ivl = Reals(c.low, c.high, c.lc, c.hc);
    // An empty x is passed as a null quantity, which has to give unknown and not an exception. The
    // -999 in the failure text only marks an absent number.
    TRef<IQTY> x = c.x ? Qty(RealOf(*c.x).get()) : nullptr;
    EXPECT_EQ(Answer(ivl->contains(x)), c.expected)
        << (c.low ? *c.low : -999) << ".." << (c.high ? *c.high : -999) << " " << c.lc << c.hc << " x "
        << (c.x ? *c.x : -999);
  }
}

TEST_F(IsoInterval, AClosednessHoldingUnknownRaisesWhereItIsRead) {
  // The same message is expected from the value test, the interval test and the text form,
  // whichever end holds the unknown flag.
  const std::string message = "unable to convert extended boolean \"unknown\" value";
  ExpectRaises<EOCLException>([] { Reals(1, 5, 'T', 'U')->contains(Qty(RealOf(3).get())); }, message);
  ExpectRaises<EOCLException>([] { Reals(1, 5, 'U', 'T')->contains(Qty(RealOf(3).get())); }, message);
  // With only a lower bound the text has to choose between ">" and ">=", so it reads lowClosed and
  // meets the unknown value.
  ExpectRaises<EOCLException>([] { Reals(1, {}, 'U', '-')->GetasString(); }, message);
  auto x = Reals(2, 3, 'T', 'T');
  // The cast to IIVL_QTY selects the interval overload, which reads the receiver's flags just as
  // the value overload does.
  ExpectRaises<EOCLException>([&] { Reals(1, 5, 'U', 'T')->contains(TRef<IIVL_QTY>(x.get())); }, message);
}

// Both bounds of x are tested against the receiver's bounds with the receiver's flags. For 1 to 5
// with both ends open and x from 2 to 4, 2 > 1 and 4 < 5 hold, so the answer is true. Unlike the
// value rule, a missing bound on either interval gives unknown, even where the other side would
// fit.
TEST_F(IsoInterval, IntervalRuleReadsOnlyTheReceiversClosedness) {
  struct Case {
    Bound low, high;
    char lc, hc;
    Bound xLow, xHigh;
    char xlc, xhc;
    const char* expected;
  } cases[] = {
      // The same half-open interval: x.high < high fails; x's open upper end is not considered.
      {1, 2, 'T', 'F', 1, 2, 'T', 'F', "false"},
      {1, 2, 'T', 'T', 1, 2, 'F', 'F', "true"},
      {1, 5, 'F', 'F', 2, 4, 'U', 'U', "true"},  // x's flags are never read
      {1, 5, 'F', 'T', 1, 4, 'T', 'T', "false"},
      {1, 5, 'T', 'T', 0, 4, 'T', 'T', "false"},
      // A bound of either interval, or a flag, is absent: unknown.
      {1, {}, 'T', 'T', 2, 3, 'T', 'T', "unknown"},
      {1, 5, 'T', 'T', {}, 3, 'T', 'T', "unknown"},
      {1, 5, 'T', 'T', 2, {}, 'T', 'T', "unknown"},
      {1, 5, '-', 'T', 2, 3, 'T', 'T', "unknown"},
      {{}, {}, '-', '-', 2, 3, 'T', 'T', "unknown"},
  };
  for (const Case& c : cases) {
    TRef<TIVL_REAL> ivl = Reals(c.low, c.high, c.lc, c.hc);
    TRef<TIVL_REAL> x = Reals(c.xLow, c.xHigh, c.xlc, c.xhc);
    // The argument's own flags go in with x but must not change the outcome; the rows with 'U'
    // there would raise if they were read.
    EXPECT_EQ(Answer(ivl->contains(TRef<IIVL_QTY>(x.get()))), c.expected)
        << (c.low ? *c.low : -999) << ".." << (c.high ? *c.high : -999) << " " << c.lc << c.hc;
  }
  // The null argument is given a type because the type picks the overload; the two lines cover the
  // general interval and the PQ interval.
  EXPECT_EQ(Answer(Reals(1, 5, 'T', 'T')->contains(TRef<IIVL_QTY>())), "unknown");
  EXPECT_EQ(Answer(Reals(1, 5, 'T', 'T')->contains(TRef<IIVL_PQ>())), "unknown");
}

TEST_F(IsoInterval, PQContainmentComparesAcrossUnits) {
  TRef<TIVL_PQ> grams = PQs(PqOf(1, "g"), PqOf(2, "g"));
  // 1500 mg is 1.5 g and lies between 1 g and 2 g; 2500 mg is 2.5 g and does not. Comparing the
  // bare numbers would refuse both.
  EXPECT_EQ(Answer(grams->contains(PqOf(1500, "mg"))), "true");
  EXPECT_EQ(Answer(grams->contains(PqOf(2500, "mg"))), "false");
  // The same test through IIVL_QTY with a quantity.
  EXPECT_EQ(Answer(grams->contains(Qty(PqOf(1.5, "g").get()))), "true");
  // Both contains(IIVL_PQ) entries are the PQ one: the bounds of x in other units.
  TRef<TIVL_PQ> inside = PQs(PqOf(1200, "mg"), PqOf(1800, "mg"));
  // 1200 mg to 1800 mg is 1.2 g to 1.8 g. The call is repeated through IIVL_QTY, where the static
  // type is the base but the PQ operation must still answer.
  EXPECT_EQ(Answer(grams->contains(TRef<IIVL_PQ>(inside.get()))), "true");
  TRef<IIVL_QTY> asQty(grams.get());
  EXPECT_EQ(Answer(asQty->contains(TRef<IIVL_PQ>(inside.get()))), "true");
  // A REAL interval asked about a PQ interval: x's PQ bound compares with a REAL and refuses.
  ExpectRaises<EOCLException>([&] { Reals(1, 5, 'T', 'T')->contains(TRef<IIVL_PQ>(inside.get())); },
                              "PQ.GE(QTY) incompatible types");
}

TEST_F(IsoInterval, BoundComparisonErrorsPassUnchanged) {
  // An INT has no QTY comparisons of its own: through IQTY they are the abstract ones.
  TRef<TIVL_INT> ints = TIVL_INT::CreateValued(nullptr, IntOf(5), FlagOf('T'), IntOf(1), FlagOf('T'), nullptr);
  // The flags and bounds are complete, so the rule does reach a comparison, and its exception must
  // come through instead of turning into unknown.
  ExpectRaises<EOCLException>([&] { ints->contains(Qty(IntOf(3).get())); }, "QTY.ge(QTY) is abstract");
  // Mass against time cannot be converted. The message names the gram in its base form, 0.001·kg,
  // and not as it was entered.
  ExpectRaises<EGelloMeasureException>([&] { PQs(PqOf(1, "g"), PqOf(2, "g"))->contains(PqOf(1, "s")); },
                                       "IGelloMeasure.Convert: Incompatible Units \"0.001\u00b7kg\" --> \"s\"");
}

// With two bounds the flags leave no trace in the text. With one bound they choose the sign, and
// an absent flag counts as open, although containment would call the same interval unknown. A
// negative upper bound gets blanks around the dash, so -5 to -2 reads "-5 - -2" and not "-5--2".
TEST_F(IsoInterval, TextForms) {
  struct Case {
    Bound low, high;
    char lc, hc;
    const char* expected;
  } cases[] = {
      {1, 5, 'T', 'T', "1-5"},
      {1, 2, 'F', 'F', "1-2"},
      {-5, -2, 'T', 'T', "-5 - -2"},
      {-5, 2, 'T', 'T', "-5-2"},
      {{}, 10, '-', 'F', "<10"},
      {{}, 10, '-', 'T', "<=10"},
      {{}, 10, '-', '-', "<10"},
      {1, {}, '-', '-', ">1"},
      {1, {}, 'T', '-', ">=1"},
      {1, {}, 'F', 'T', ">1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Reals(c.low, c.high, c.lc, c.hc)->GetasString(), c.expected) << c.expected;
  TRef<TIVL_REAL> empty = MakeRef<TIVL_REAL>();
  // The qualified call bypasses the override and gives the inherited text, which is what an
  // interval without bounds falls back to.
  EXPECT_EQ(empty->GetasString(), empty->TOCLAny::GetasString());
  EXPECT_FALSE(empty->GetasString().empty());

  // A unit shared by both bounds is written once at the end; differing units stay with their own
  // numbers.
  EXPECT_EQ(PQs(PqOf(1, "mg"), PqOf(2, "mg"))->GetasString(), "1-2 mg");
  EXPECT_EQ(PQs(PqOf(1, "mg"), PqOf(2, "g"))->GetasString(), "1 mg-2 g");
  EXPECT_EQ(PQs(PqOf(-5, "mg"), PqOf(-2, "mg"))->GetasString(), "-5 - -2 mg");
  // No unit on either bound: the unit texts agree, so one blank ends the text.
  auto bare = [](double v) { return TRef<IPQ>(TPQ::CreateValued(OCLNewReal(v), nullptr).get()); };
  EXPECT_EQ(PQs(bare(1), bare(2))->GetasString(), "1-2 ");
  // One bound only: the IVL_QTY text with the bound's own PQ text.
  EXPECT_EQ(PQs(PqOf(1, "mg"), nullptr, 'T')->GetasString(), ">=1 mg");
  // A bound without a number shows its own text.
  TRef<IPQ> noValue(MakeRef<TPQ>().get());
  // The bound without a value has no number to print, so its whole text takes that place, followed
  // by the upper bound with its unit.
  EXPECT_EQ(PQs(noValue, PqOf(2, "mg"))->GetasString(), noValue->GetasString() + "-2 mg");
}

// Identity checks show that the value objects are handed over, not copied. The units are dropped
// without conversion: 1 g to 500 mg becomes 1 to 500, so the numbers of the result are comparable
// only if the bounds had the same unit.
TEST_F(IsoInterval, AsIVL_REALKeepsTheNumbersAndClosednessObjects) {
  TRef<IPQ> low = PqOf(1, "g");
  TRef<IPQ> high = PqOf(500, "mg");
  TRef<IPQ> any = PqOf(3, "kg");
  TRef<IOCLBoolean> lc = FlagOf('T');
  TRef<IQTY> width(PqOf(1, "g").get());
  // highClosed is left null and width is set on purpose: the first must stay absent in the result,
  // and the second must not be carried over.
  TRef<TIVL_PQ> pq = TIVL_PQ::CreateValued(any, high, nullptr, low, lc, width);
  TRef<IIVL_REAL> real = pq->asIVL_REAL();
  ASSERT_TRUE(real);
  EXPECT_EQ(OCLClassName(real->GetInstanceType()), "iso_21090_datatypes::IVL_REAL");
  EXPECT_EQ(real->GetlowTyped()->Getvalue().get(), low->Getvalue().get());
  EXPECT_EQ(real->GethighTyped()->Getvalue()->GetasString(), "500");
  EXPECT_EQ(real->GetanyTyped()->Getvalue().get(), any->Getvalue().get());
  EXPECT_EQ(real->GetlowClosed().get(), lc.get());
  EXPECT_FALSE(real->GethighClosed());
  EXPECT_FALSE(real->Getwidth());
  EXPECT_EQ(real->GetasString(), "1-500");
  // Absent parts stay absent.
  TRef<IIVL_REAL> bare = MakeRef<TIVL_PQ>()->asIVL_REAL();
  // One true operand fails the check, so each of the four parts has to be absent.
  EXPECT_FALSE(bare->Getlow() || bare->Gethigh() || bare->Getany() || bare->GetlowClosed());
}

TEST_F(IsoInterval, PQEqualityComparesOnlyTheBounds) {
  TRef<TIVL_PQ> closed = PQs(PqOf(1, "g"), PqOf(2, "g"), 'T', 'T');
  // Differs from the first interval in both flags and in the unit of its lower bound, but 1000 mg
  // equals 1 g, so the two count as equal.
  TRef<TIVL_PQ> open = PQs(PqOf(1000, "mg"), PqOf(2, "g"), 'F', 'F');
  EXPECT_EQ(Answer(closed->equals(TRef<IANY>(open.get()))), "true");
  EXPECT_EQ(Answer(closed->equals(TRef<IANY>(PQs(PqOf(1, "g"), PqOf(3, "g")).get()))), "false");
  // An interval of another class, or none at all, is a plain false here, where containment would
  // raise or give unknown.
  EXPECT_EQ(Answer(closed->equals(TRef<IANY>(Reals(1, 2, 'T', 'T').get()))), "false");
  EXPECT_EQ(Answer(closed->equals(TRef<IANY>())), "false");
  // Bounds absent on both sides are equal; on one side they differ.
  EXPECT_EQ(Answer(PQs(PqOf(1, "g"), nullptr)->equals(TRef<IANY>(PQs(PqOf(1, "g"), nullptr).get()))), "true");
  EXPECT_EQ(Answer(PQs(nullptr, PqOf(1, "g"))->equals(TRef<IANY>(closed.get()))), "false");
  // The upper bounds agree at 2 g, so the false comes from the missing lower bound alone.
  EXPECT_EQ(Answer(closed->equals(TRef<IANY>(PQs(nullptr, PqOf(2, "g")).get()))), "false");
}

TEST_F(IsoInterval, TypedAccessorsShareTheBaseFields) {
  TRef<TIVL_PQ> pq = MakeRef<TIVL_PQ>();
  TRef<IPQ> low = PqOf(1, "g");
  pq->Setlow(low);
  // The cast brings both pointers to the same interface before they are compared.
  EXPECT_EQ(pq->Getlow().get(), static_cast<IQTY*>(low.get()));
  EXPECT_EQ(pq->GetlowTyped().get(), low.get());
  EXPECT_FALSE(pq->GethighTyped());
  // A bound of another kind set through IIVL_QTY: the typed getter raises, nothing changes.
  TRef<IIVL_QTY> base(pq.get());
  // The base setter takes any quantity, so an INT can land in a PQ interval. The type is checked
  // only when the typed getter reads it, and code that uses GetlowTyped has to expect the
  // exception.
  base->Setlow(Qty(IntOf(3).get()));
  ExpectRaises<EInvalidCast>([&] { pq->GetlowTyped(); }, "Interface not supported");
  EXPECT_TRUE(pq->Getlow());

  // CreateValued stores its six arguments unchanged: any, high, highClosed, low, lowClosed, width.
  TRef<IREAL> a = RealOf(1), h = RealOf(2), l = RealOf(3);
  // The six objects are distinct and are compared by identity, so two swapped arguments cannot go
  // unnoticed. The width is a PQ in an interval of REAL, and it is kept as it is.
  TRef<IOCLBoolean> hc = FlagOf('F'), lc = FlagOf('T');
  TRef<IQTY> w(PqOf(7, "m").get());
  TRef<TIVL_REAL> real = TIVL_REAL::CreateValued(a, h, hc, l, lc, w);
  EXPECT_EQ(real->GetanyTyped().get(), a.get());
  EXPECT_EQ(real->GethighTyped().get(), h.get());
  EXPECT_EQ(real->GethighClosed().get(), hc.get());
  EXPECT_EQ(real->GetlowTyped().get(), l.get());
  EXPECT_EQ(real->GetlowClosed().get(), lc.get());
  EXPECT_EQ(real->Getwidth().get(), w.get());
  // A new interval has absent flags, not false ones, so containment with a bound set is unknown
  // until the flag is set as well.
  EXPECT_FALSE(MakeRef<TIVL_QTY>()->GetlowClosed() || MakeRef<TIVL_QTY>()->GethighClosed());
}

TEST_F(IsoInterval, TimeIntervalsSortByTheirLowerBoundsAlone) {
  TRef<ITS> from(MakeRef<TTS>().get()), to(MakeRef<TTS>().get());
  // The two-argument form takes low first, then high, the reverse of the order in the six-argument
  // form. It leaves both flags absent.
  TRef<TIVL_TS> ts = TIVL_TS::CreateValued(from, to);
  EXPECT_EQ(ts->GetlowTyped().get(), from.get());
  EXPECT_EQ(ts->GethighTyped().get(), to.get());
  EXPECT_FALSE(ts->GetlowClosed() || ts->GethighClosed() || ts->Getwidth() || ts->Getany());
  EXPECT_EQ(OCLClassName(ts->GetInstanceType()), "iso_21090_datatypes::IVL_TS");

  TRef<TIVL_TS> unbounded = TIVL_TS::CreateValued(nullptr, to);
  // A missing lower bound on either side gives false in both directions, so neither interval sorts
  // before the other. An interval of another class and a null argument also give false instead of
  // raising.
  EXPECT_FALSE(unbounded->_LessThan(TRef<IOCLAny>(ts.get())));
  EXPECT_FALSE(ts->_LessThan(TRef<IOCLAny>(unbounded.get())));
  EXPECT_FALSE(ts->_LessThan(TRef<IOCLAny>(Reals(1, 2, 'T', 'T').get())));
  EXPECT_FALSE(ts->_LessThan(TRef<IOCLAny>()));
  // Without bounds, containment of a point in time is unknown.
  EXPECT_EQ(Answer(MakeRef<TIVL_TS>()->contains(from)), "unknown");
}

TEST_F(IsoInterval, QuantitySetsKeepTheirPartsInArgumentOrder) {
  TRef<IQSET_PQ> a(TQSET_PQ::CreateValued(nullptr).get()), b(TQSET_PQ::CreateValued(nullptr).get());
  // The first argument is the high part and the second the low part, so a and b must not be
  // swapped here.
  TRef<TQSP_PQ> hull = TQSP_PQ::CreateValued(a, b);
  EXPECT_EQ(hull->Gethigh().get(), a.get());
  EXPECT_EQ(hull->Getlow().get(), b.get());
  // The part to subtract may be absent; it is stored as null and no empty set is put in its place.
  TRef<TQSD_PQ> difference = TQSD_PQ::CreateValued(a, nullptr);
  EXPECT_EQ(difference->Getminuend().get(), a.get());
  EXPECT_FALSE(difference->Getsubtrahend());

  TRef<IED> text(MakeRef<TED>().get());
  TRef<TQSET_REAL> reals = TQSET_REAL::CreateValued(text);
  EXPECT_EQ(reals->GetoriginalText().get(), text.get());
  EXPECT_EQ(OCLClassName(reals->GetInstanceType()), "iso_21090_datatypes::QSET_REAL");
  EXPECT_EQ(OCLClassName(TQSET_TS::CreateValued(text)->GetInstanceType()), "iso_21090_datatypes::QSET_TS");

  TRef<ISequence_QSET_PQ_> terms(MakeRef<TSequence_QSET_PQ_>().get());
  // Only the terms are given, so the original text stays absent; the same holds for the set of
  // single values below.
  TRef<TQSU_PQ> unionOf = TQSU_PQ::CreateValued(terms);
  EXPECT_EQ(unionOf->Getterm().get(), terms.get());
  EXPECT_FALSE(unionOf->GetoriginalText());
  EXPECT_EQ(OCLClassName(MakeRef<TSequence_QSET_PQ_>()->GetInstanceType()),
            "iso_21090_datatypes::Sequence(QSET_PQ)");
  TRef<ISequence_PQ_> singles(MakeRef<TSequence_PQ_>().get());
  EXPECT_FALSE(TQSS_PQ::CreateValued(singles)->GetoriginalText());

  // PIVL_TS: alignment, count, frequency, isFlexible, period, phase; a period of any unit.
  TRef<IOCLString> alignment = OCLNewString("DW");
  TRef<IINT> count = IntOf(3);
  TRef<IRTO> frequency(MakeRef<TRTO>().get());
  TRef<IOCLBoolean> flexible = FlagOf('T');
  TRef<IPQ> period = PqOf(2, "kg");
  TRef<IIVL_TS> phase(MakeRef<TIVL_TS>().get());
  // Each argument is a separate object checked by identity. The period in kg shows that the unit
  // is not limited to time at this point.
  TRef<TPIVL_TS> pivl = TPIVL_TS::CreateValued(alignment, count, frequency, flexible, period, phase);
  EXPECT_EQ(pivl->Getalignment().get(), alignment.get());
  EXPECT_EQ(pivl->Getcount().get(), count.get());
  EXPECT_EQ(pivl->Getfrequency().get(), frequency.get());
  EXPECT_EQ(pivl->GetisFlexible().get(), flexible.get());
  EXPECT_EQ(pivl->Getperiod().get(), period.get());
  EXPECT_EQ(pivl->Getphase().get(), phase.get());
  TRef<TPIVL_TS> periodOnly = TPIVL_TS::CreateValued(nullptr, nullptr, nullptr, nullptr, period, nullptr);
  EXPECT_FALSE(periodOnly->Getphase());

  TRef<IIVL_PQ> offset(PQs(PqOf(-1, "h"), PqOf(1, "h")).get());
  TRef<TEIVL_TS> eivl = TEIVL_TS::CreateValued(OCLNewString("AC"), offset);
  EXPECT_EQ(eivl->Getevent()->GetasString(), "AC");
  EXPECT_EQ(eivl->Getoffset().get(), offset.get());
  // The event-based interval descends straight from QSET_QTY, not from QSET_TS.
  EXPECT_EQ(OCLClassName(eivl->GetInstanceType()->GetAncestor()), "iso_21090_datatypes::QSET_QTY");
}

// The rule machine calls by slot: the reused contains(IIVL_PQ) of IIVL_PQ is the PQ operation.
TEST_F(IsoInterval, SlotCallsReachTheContainmentTests) {
  TRef<TIVL_PQ> grams = PQs(PqOf(1, "g"), PqOf(2, "g"));
  TRef<TIVL_PQ> inside = PQs(PqOf(1200, "mg"), PqOf(1800, "mg"));
  // The cast goes through IIVL_PQ first, so the bound pointer belongs to the interface that
  // IIVL_PQDesc describes. The slot numbers below only mean something against that table.
  TNativeRef ref = BindNative(TRef<IInterface>(static_cast<IIVL_PQ*>(grams.get())), IIVL_PQDesc);
  // The slot returns a plain interface, so it is cast to IBL before Answer compares it with the
  // shared constants.
  auto call = [&](int slot, const TNativeValue& arg) {
    return Answer(TRef<IBL>(InterfaceCast<IBL>(CallInterfaceMethod1(ref, slot, arg).AsInterface())));
  };
  EXPECT_EQ(call(kIIVL_PQ_contains_IIVL_PQ, TNativeValue(TRef<IIVL_PQ>(inside.get()))), "true");
  // The slot inherited from IIVL_QTY and the one of IIVL_PQ must both reach the unit-aware test;
  // 1.2 g to 1.8 g lies within 1 g to 2 g.
  EXPECT_EQ(call(kIIVL_QTY_contains_IIVL_PQ, TNativeValue(TRef<IIVL_PQ>(inside.get()))), "true");
  EXPECT_EQ(call(kIIVL_PQ_contains_IPQ, TNativeValue(PqOf(2500, "mg"))), "false");
  EXPECT_EQ(call(kIIVL_QTY_contains_IQTY, TNativeValue(Qty(PqOf(1500, "mg").get()))), "true");
  // The typed getter called by slot has to hand out the same bound object as the direct call.
  TNativeValue low = CallInterfaceMethod0(ref, kIIVL_PQ_GetlowTyped);
  EXPECT_EQ(InterfaceCast<IPQ>(low.AsInterface()), grams->GetlowTyped().get());
}

// Read back from its compact JSON form, an interval keeps its bounds and closedness.
TEST_F(IsoInterval, PQIntervalJSONRoundTrip) {
  // The two flags differ, so losing or swapping them on the way through JSON would show.
  TRef<TIVL_PQ> ivl = PQs(PqOf(1, "mg"), PqOf(2, "mg"), 'T', 'F');
  std::string text = ivl->GetasCompactJSON()->GetcompactText();
  TRef<IRTTIClass> ivlClass = OCLRegistry().FindClassByTypeInfo(&IIVL_PQDesc);
  // The class is passed in, so the reader knows which type to build from the text.
  TRef<IIVL_PQ> read(InterfaceCast<IIVL_PQ>(OCLCreateFromJSON(ParseJSONText(text), ivlClass).get()));
  ASSERT_TRUE(read) << text;
  EXPECT_EQ(read->GetasString(), "1-2 mg") << text;
  // Equality ignores closedness, so this alone proves only the bounds; the flags are checked
  // separately below, after making sure that both exist.
  EXPECT_EQ(Answer(read->equals(TRef<IANY>(ivl.get()))), "true") << text;
  ASSERT_TRUE(read->GethighClosed() && read->GetlowClosed()) << text;
  EXPECT_FALSE(read->GethighClosed()->GetasBoolean());
  EXPECT_TRUE(read->GetlowClosed()->GetasBoolean());
  // 2 mg is the open upper end, so false shows that the flag read back also takes part in the
  // rule. The last check writes the interval again and expects the same text.
  EXPECT_EQ(Answer(read->contains(PqOf(2, "mg"))), "false");
  EXPECT_EQ(read->GetasCompactJSON()->GetcompactText(), text);
}

TEST_F(IsoInterval, RegisteredClassesAndDeferredRows) {
  EXPECT_EQ(OCLClassName(MakeRef<TIVL_PQ>()->GetInstanceType()->GetAncestor()), "iso_21090_datatypes::IVL_QTY");
  EXPECT_EQ(OCLClassName(MakeRef<TIVL_QTY>()->GetInstanceType()->GetAncestor()),
            "iso_21090_datatypes::QSET_QTY");
  // The time difference set hangs below QSET_TS, whereas the plain interval above descends
  // directly from QSET_QTY.
  EXPECT_EQ(OCLClassName(MakeRef<TQSD_TS>()->GetInstanceType()->GetAncestor()), "iso_21090_datatypes::QSET_TS");
  // The money and coded-ordinal intervals, typed over MO and CO.
  for (const TRef<TIVL_QTY>& made :
       {TRef<TIVL_QTY>(MakeRef<TIVL_MO>().get()), TRef<TIVL_QTY>(MakeRef<TIVL_CO>().get())})
    EXPECT_EQ(OCLClassName(made->GetInstanceType()->GetAncestor()), "iso_21090_datatypes::IVL_QTY");
  // A money amount set as the lower bound must come back from the typed getter as the same object.
  TRef<TIVL_MO> money = MakeRef<TIVL_MO>();
  TRef<IMO> dollars(TMO::CreateValued(OCLNewString("AUD"), OCLNewReal(10)).get());
  money->Setlow(dollars);
  EXPECT_EQ(money->GetlowTyped().get(), dollars.get());
  EXPECT_EQ(OCLClassName(money->GetInstanceType()), "iso_21090_datatypes::IVL_MO");
  // The two sequence classes are used above, so neither may be listed as deferred; an empty list
  // passes too.
  for (const TIsoDeferredClass& waiting : IsoDeferredClasses()) {
    EXPECT_STRNE(waiting.ClassName, "iso_21090_datatypes::Sequence(QSET_PQ)");
    EXPECT_STRNE(waiting.ClassName, "iso_21090_datatypes::Sequence(QSET_TS)");
  }
}

}  // namespace
}  // namespace halyard
