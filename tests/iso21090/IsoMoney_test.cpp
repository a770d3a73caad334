// MO, CO and RTO: the money table (currency checked case-sensitively, new results sharing the
// receiver's currency), coded-ordinal arithmetic keeping the receiver's code, the "NI" answers for
// absent parts, _LessThanZero, the constructors' argument orders, slot calls; and the uncertain
// values UVP_X of every value type, held as given.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "json/JSONParser.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLJSON.h"
#include "rtti/model/RTTIClass.h"
#include "support/TestHelpers.h"

namespace halyard {
// Named, so that its helpers stay apart from the other files of the unity build.
namespace iso_money_test {

// Each test runs between a fresh registration and a release of the registry, so class references
// from FindClass are looked up again inside each test and not kept across tests.
class IsoMoney : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

// Takes the amount first, while TMO::CreateValued takes the currency first; the swap happens here.
// Each call makes its own string object, so two results for "AUD" have equal text but different
// currency objects, which lets the tests tell sharing from copying.
TRef<IMO> MO(double amount, const std::string& currency) {
  return TRef<IMO>(TMO::CreateValued(OCLNewString(currency), OCLNewReal(amount)).get());
}
TRef<IREAL> REAL(double v) {
  return TRef<IREAL>(TREAL::CreateValued(OCLNewReal(v)).get());
}
// Codes differ only in their first argument, the second being "ranks" throughout. Two calls with
// "A" give two separate objects, so identity checks need the one reference kept in a variable.
TRef<ICD> Code(const std::string& code) {
  return TRef<ICD>(TCD::CreateLOCAL(OCLNewString(code), OCLNewString("ranks")).get());
}
// A null code is passed straight on, which is how the tests obtain a CO that has a value but no
// code.
TRef<ICO> CO(const TRef<ICD>& code, double value) {
  return TRef<ICO>(TCO::CreateValued(code, OCLNewReal(value)).get());
}

// False for a null pointer and for a value without a null flavour, so a true answer proves that a
// real object came back, not merely that something was absent.
bool IsNI(IANY* value) {
  return value && value->GetnullFlavor() && value->GetnullFlavor()->GetasString() == "NI";
}

// Folds every outcome into one comparable text: "nil" for no object, "NI" for the null flavour,
// otherwise amount, blank, currency, with "?" for an absent part. An empty currency is not an
// absent one: amount 3 with currency "" gives "3 " with its trailing blank, while a missing
// currency gives "3 ?".
std::string Amount(const TRef<IMO>& mo) {
  if (!mo) return "nil";
  if (IsNI(mo.get())) return "NI";
  return (mo->Getvalue() ? mo->Getvalue()->GetasString() : "?") + " " +
         (mo->Getcurrency() ? mo->Getcurrency()->GetasString() : "?");
}

// Scans the registry from the front and compares qualified names exactly. Gives null when nothing
// matches, so a misspelt name shows up as a null class and not as an exception.
TRef<IRTTIClass> FindClass(const std::string& qualified) {
  for (int i = 0; i < OCLRegistry().Count(); ++i)
    if (OCLClassName(OCLRegistry().Items(i).GelloClass) == qualified) return OCLRegistry().Items(i).GelloClass;
  return nullptr;
}

// ----------------------------------------------------------------------------------------------
// MO

using MoneyOp = std::function<TRef<IMO>(const TRef<IMO>&, const TRef<IMO>&)>;

// These four give the operators and the named methods one signature, so a table row or a loop can
// hold any of them. The first argument is the receiver and is dereferenced, so it must not be
// null; the second may be.
const MoneyOp kPlus = [](const TRef<IMO>& x, const TRef<IMO>& y) { return x->_PLUS_(y); };
const MoneyOp kMinus = [](const TRef<IMO>& x, const TRef<IMO>& y) { return x->_MINUS_(y); };
const MoneyOp kMin = [](const TRef<IMO>& x, const TRef<IMO>& y) { return x->min(y); };
const MoneyOp kMax = [](const TRef<IMO>& x, const TRef<IMO>& y) { return x->max(y); };

// One expected text serves for both outcomes: a row that succeeds is compared through Amount, a
// row that is refused through the message of its exception.
TEST_F(IsoMoney, MoneyArithmeticChecksTheCurrencyExactly) {
  struct Case {
    const char* Name;
    MoneyOp Op;
    double X;
    const char* XCurrency;
    double Y;
    const char* YCurrency;
    const char* Expected;  // the result's amount and currency, or the error raised
  };
  // The currency texts are compared as they stand: "aud" is refused against "AUD", and so is "AUD
  // " with its trailing blank. Amounts may go below zero, as 10 - 12.5 = -2.5 shows, and min is
  // tried in both operand orders so that simply answering the receiver would fail.
  const Case cases[] = {
      {"10 AUD + 5 AUD", kPlus, 10, "AUD", 5, "AUD", "15 AUD"},
      {"10 AUD + 5 aud", kPlus, 10, "AUD", 5, "aud", "ISO MO.currency does not match on \"+\" operator"},
      {"10 AUD - 5 AUD", kMinus, 10, "AUD", 5, "AUD", "5 AUD"},
      {"10 AUD - 12.5 AUD", kMinus, 10, "AUD", 12.5, "AUD", "-2.5 AUD"},
      {"10 AUD - 5 USD", kMinus, 10, "AUD", 5, "USD", "ISO MO.currency does not match on \"-\" operator"},
      {"min 3 AUD, 7 AUD", kMin, 3, "AUD", 7, "AUD", "3 AUD"},
      {"min 7 AUD, 3 AUD", kMin, 7, "AUD", 3, "AUD", "3 AUD"},
      {"max 3 AUD, 7 AUD", kMax, 3, "AUD", 7, "AUD", "7 AUD"},
      {"min 3 AUD, 7 AUD ", kMin, 3, "AUD", 7, "AUD ", "ISO MO.currency does not match on \"min\" operator"},
      {"max 3 AUD, 7 EUR", kMax, 3, "AUD", 7, "EUR", "ISO MO.currency does not match on \"max\" operator"},
      {"empty currencies match", kPlus, 1, "", 2, "", "3 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<IMO> x = MO(c.X, c.XCurrency), y = MO(c.Y, c.YCurrency);
    std::string got;
    TRef<IMO> result;
    // When the operation raises, result is never assigned and stays null, and got holds the
    // message instead.
    try {
      result = c.Op(x, y);
      got = Amount(result);
    } catch (const EOCLException& e) {
      got = e.Message();
    }
    EXPECT_EQ(got, c.Expected);
    // A refused row has been fully checked by now and has no result object to look into.
    if (!result) continue;
    // A new MO holding the receiver's very currency object; the operands are unchanged.
    EXPECT_NE(result.get(), x.get());
    EXPECT_NE(result.get(), y.get());
    // Compared by pointer: x and y hold separate strings of equal text, so this fails if the
    // result took the currency of y or a copy.
    EXPECT_EQ(result->Getcurrency().get(), x->Getcurrency().get());
    EXPECT_EQ(x->Getvalue()->GetasExtended(), c.X);
    EXPECT_EQ(y->Getvalue()->GetasExtended(), c.Y);
    EXPECT_FALSE(result->GetnullFlavor());
  }
}

TEST_F(IsoMoney, MoneyTimesOrDividedByARealKeepsTheCurrencyUnconsulted) {
  // Both results are checked by text and by the identity of the currency object: 10 * 2 = 20 and
  // 10 / 4 = 2.5, each still holding the string that was made for ten.
  TRef<IMO> ten = MO(10, "AUD");
  TRef<IMO> twenty = ten->_MULTIPLY_(REAL(2));
  EXPECT_EQ(Amount(twenty), "20 AUD");
  EXPECT_EQ(twenty->Getcurrency().get(), ten->Getcurrency().get());
  TRef<IMO> quarter = ten->_DIVIDE_(REAL(4));
  EXPECT_EQ(Amount(quarter), "2.5 AUD");
  EXPECT_EQ(quarter->Getcurrency().get(), ten->Getcurrency().get());
  // No currency of its own: the product still has none, nothing is refused.
  auto noCurrency = TRef<IMO>(TMO::CreateValued(nullptr, OCLNewReal(3)).get());
  // Amount would show this result as "6 ?", so the two parts are read directly: the amount is 3 *
  // 2 = 6 and the currency reference stays null.
  TRef<IMO> six = noCurrency->_MULTIPLY_(REAL(2));
  EXPECT_EQ(six->Getvalue()->GetasExtended(), 6.0);
  EXPECT_FALSE(six->Getcurrency());
  // The Real's own errors pass unchanged.
  ExpectRaises<EOCLException>([&] { ten->_DIVIDE_(REAL(0)); }, kOCLZeroDivide);
  // A REAL object that holds no number. It differs from a null REAL reference: the object gets as
  // far as the OCL operation, which raises, while a null reference is answered with "NI".
  auto emptyReal = TRef<IREAL>(MakeRef<TREAL>().get());
  ExpectRaises<EOCLNullException>([&] { ten->_MULTIPLY_(emptyReal); }, "Real.* with null AOperator");
  ExpectRaises<EOCLNullException>([&] { ten->_DIVIDE_(emptyReal); }, "Real./ with null AOperator");
}

TEST_F(IsoMoney, MoneyWithAbsentPartsAnswersNIOrTheOCLNullError) {
  // The name is more than a label: it is spliced into the expected messages below, so it must
  // match the operator text exactly, as "min" does in "Real.min with null AOperator".
  const std::pair<const char*, MoneyOp> ops[] = {{"+", kPlus}, {"-", kMinus}, {"min", kMin}, {"max", kMax}};
  TRef<IMO> ten = MO(10, "AUD");
  // Each operand lacks exactly one part, so a failure points to the check concerned; only the one
  // named nothing lacks both.
  auto noCurrency = TRef<IMO>(TMO::CreateValued(nullptr, OCLNewReal(10)).get());
  auto noValue = TRef<IMO>(TMO::CreateValued(OCLNewString("AUD"), nullptr).get());
  auto otherNoCurrency = TRef<IMO>(TMO::CreateValued(nullptr, OCLNewReal(5)).get());
  auto otherNoValue = TRef<IMO>(TMO::CreateValued(OCLNewString("AUD"), nullptr).get());
  auto nothing = TRef<IMO>(MakeRef<TMO>().get());
  for (const auto& entry : ops) {
    const std::string name = entry.first;
    const MoneyOp& op = entry.second;
    SCOPED_TRACE(name);
    // Absent other, own currency or own amount: "NI".
    EXPECT_EQ(Amount(op(ten, nullptr)), "NI");
    EXPECT_EQ(Amount(op(noCurrency, ten)), "NI");
    EXPECT_EQ(Amount(op(noValue, ten)), "NI");
    // The receiver's own absent parts decide first. Were the currencies compared before that, the
    // absent currency of the other operand would raise here instead of giving "NI".
    EXPECT_EQ(Amount(op(nothing, nothing)), "NI");
    // The currency is checked before the own amount is read.
    ExpectRaises<EOCLException>([&] { op(noValue, MO(1, "USD")); },
                                std::string("ISO MO.currency does not match on \"") + name + "\" operator");
    // Other's absent currency or amount reaches the OCL operation, which raises.
    ExpectRaises<EOCLNullException>([&] { op(ten, otherNoCurrency); }, "String.<> with null value");
    // The currencies match here, so the check passes and the missing amount is met only in the
    // arithmetic; hence the message comes from Real and not from String.
    ExpectRaises<EOCLNullException>([&] { op(ten, otherNoValue); },
                                    std::string("Real.") + name + " with null AOperator");
  }
  EXPECT_EQ(Amount(ten->_MULTIPLY_(nullptr)), "NI");
  EXPECT_EQ(Amount(ten->_DIVIDE_(nullptr)), "NI");
  // The factor is a proper number here; the receiver's missing amount alone is enough for "NI".
  EXPECT_EQ(Amount(noValue->_MULTIPLY_(REAL(2))), "NI");
  EXPECT_EQ(Amount(noValue->_DIVIDE_(REAL(2))), "NI");
  // Looks at the "NI" answer itself: it is still an MO by class, but it carries neither amount nor
  // currency, although ten had both.
  TRef<IMO> ni = ten->_PLUS_(nullptr);
  // Truth values are compared by pointer, which works because BooleanValue and isNull are expected
  // to hand out the same shared object.
  EXPECT_EQ(ni->isNull().get(), TBL::BooleanValue(true).get());
  EXPECT_FALSE(ni->Getcurrency() || ni->Getvalue());
  EXPECT_EQ(OCLClassName(InterfaceCast<IRTTIClassInstance>(ni.get())->GetInstanceType()),
            "iso_21090_datatypes::MO");
}

// ----------------------------------------------------------------------------------------------
// CO

TEST_F(IsoMoney, CodedOrdinalArithmeticKeepsTheReceiversCode) {
  // The codes stay in variables because the checks below ask whether a result holds this very
  // object, not just an equal code.
  TRef<ICD> a = Code("A"), b = Code("B");
  TRef<ICO> two = CO(a, 2), three = CO(b, 3);
  struct Case {
    const char* Name;
    std::function<TRef<ICO>()> Op;
    double Expected;
  };
  // The lambdas capture the locals by reference and run only inside the loop, so two and three
  // must outlive the table, as they do here.
  const Case cases[] = {
      {"A 2 + B 3", [&] { return two->_PLUS_(three); }, 5},
      {"A 2 - B 3", [&] { return two->_MINUS_(three); }, -1},
      {"min A 2, B 3", [&] { return two->min(three); }, 2},
      {"max A 2, B 3", [&] { return two->max(three); }, 3},
      {"B 3 - A 2", [&] { return three->_MINUS_(two); }, 1},
      // Other's code is never read.
      {"A 2 + (no code) 4", [&] { return two->_PLUS_(CO(nullptr, 4)); }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<ICO> result = c.Op();
    // A null result would be dereferenced on the next line, so this ends the whole test, later
    // rows included.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Getvalue()->GetasExtended(), c.Expected);
    EXPECT_NE(result.get(), two.get());
    EXPECT_NE(result.get(), three.get());
    EXPECT_FALSE(result->GetnullFlavor());
  }
  EXPECT_EQ(two->_PLUS_(three)->Getcode().get(), a.get());
  // Here min takes its value, 2, from the other operand, but the code is still the receiver's B.
  // The result is therefore not simply whichever operand is smaller.
  EXPECT_EQ(three->min(two)->Getcode().get(), b.get());
  // Read after all the operations above, so it shows that none of them wrote to an operand.
  EXPECT_EQ(two->Getvalue()->GetasExtended(), 2.0);
  EXPECT_EQ(three->Getvalue()->GetasExtended(), 3.0);
  // A receiver without a code answers a CO without one.
  EXPECT_FALSE(CO(nullptr, 1)->_PLUS_(two)->Getcode());

  // Absent other or own value: "NI"; other's absent value raises the OCL null error.
  auto noValue = TRef<ICO>(TCO::CreateValued(a, nullptr).get());
  // Two sources of "NI" in one list: four calls without another operand, then two on a receiver
  // without a value.
  for (const TRef<ICO>& ni : {two->_PLUS_(nullptr), two->_MINUS_(nullptr), two->min(nullptr), two->max(nullptr),
                              noValue->_PLUS_(two), noValue->max(two)}) {
    EXPECT_TRUE(IsNI(ni.get()));
    // The receiver's code is not carried over: two has code A, yet its "NI" answers have none.
    EXPECT_FALSE(ni->Getcode() || ni->Getvalue());
  }
  // The other operand exists but is empty, so the addition is attempted and raises; only a null
  // reference in its place gives "NI".
  ExpectRaises<EOCLNullException>([&] { two->_PLUS_(noValue); }, "Real.+ with null AOperator");
  ExpectRaises<EOCLNullException>([&] { two->min(noValue); }, "Real.min with null AOperator");
}

TEST_F(IsoMoney, LessThanZeroOfCodedOrdinalsOnly) {
  struct Case {
    const char* Name;
    TRef<IOCLReal> Value;
    bool Expected;
  };
  // The test is strictly below zero. Negative zero compares equal to zero and NaN compares false
  // with everything, so both answer false, as does an absent value, without raising.
  const Case cases[] = {
      {"-1", OCLNewReal(-1), true},
      {"-0.001", OCLNewReal(-0.001), true},
      {"0", OCLNewReal(0), false},
      {"-0.0", OCLNewReal(-0.0), false},
      {"2", OCLNewReal(2), false},
      {"no value", nullptr, false},
      {"NaN", OCLNewReal(std::numeric_limits<double>::quiet_NaN()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TCO::CreateValued(Code("A"), c.Value)->_LessThanZero(), c.Expected);
  }
  // MO and RTO keep the quantity's answer.
  EXPECT_FALSE(MO(-1, "AUD")->_LessThanZero());
  // The first argument is the denominator, so this is -1 / 1. The ratio is negative, yet the
  // answer stays false.
  auto ratio = TRTO::CreateValued(TRef<IQTY>(REAL(1).get()), TRef<IQTY>(REAL(-1).get()));
  EXPECT_FALSE(ratio->_LessThanZero());
}

// ----------------------------------------------------------------------------------------------
// Constructors, the quantity operations, classes and slots

TEST_F(IsoMoney, ConstructorsTakeTheFieldsInAlphabeticalOrder) {
  TRef<IOCLString> aud = OCLNewString("AUD");
  TRef<IOCLReal> amount = OCLNewReal(4.5);
  // Checked by identity: the constructor keeps the objects it is given and does not copy them.
  auto mo = TMO::CreateValued(aud, amount);
  EXPECT_EQ(mo->Getcurrency().get(), aud.get());
  EXPECT_EQ(mo->Getvalue().get(), amount.get());
  TRef<ICD> a = Code("A");
  auto co = TCO::CreateValued(a, amount);
  EXPECT_EQ(co->Getcode().get(), a.get());
  EXPECT_EQ(co->Getvalue().get(), amount.get());
  // The ratio takes the denominator first: CreateValued(x, y) is y / x; nothing is checked.
  auto x = TRef<IQTY>(REAL(0).get());
  auto y = TRef<IQTY>(TPQ::CreateValued(3, "mg").get());
  // Both parameters have the same type, so swapped arguments would still compile; only the
  // identity checks below catch the mistake. The operands are 3 mg over 0, and neither the zero
  // nor the mixed value types are refused.
  auto ratio = TRTO::CreateValued(x, y);
  EXPECT_EQ(ratio->Getdenominator().get(), x.get());
  EXPECT_EQ(ratio->Getnumerator().get(), y.get());
  // One object may stand on both sides: x is now numerator and denominator at once.
  ratio->Setnumerator(x);
  EXPECT_EQ(ratio->Getnumerator().get(), x.get());
  auto empty = MakeRef<TRTO>();
  EXPECT_FALSE(empty->Getnumerator() || empty->Getdenominator());
  EXPECT_FALSE(MakeRef<TMO>()->Getcurrency() || MakeRef<TCO>()->Getcode());
}

TEST_F(IsoMoney, QuantityOperationsAreThoseOfQTY) {
  TRef<IMO> ten = MO(10, "AUD");
  // The same object seen through the quantity interface. The type of the reference decides which
  // operation runs: ten->_PLUS_ adds money, while _PLUS_ on asQTY raises the abstract error.
  auto asQTY = TRef<IQTY>(ten.get());
  auto co = TRef<IQTY>(CO(Code("A"), 1).get());
  auto rto = TRef<IQTY>(MakeRef<TRTO>().get());
  for (const TRef<IQTY>& q : {asQTY, co, rto}) {
    ExpectRaises<EOCLException>([&] { q->_LT_(q); }, "QTY.lt(QTY) is abstract");
    ExpectRaises<EOCLException>([&] { q->_PLUS_(q); }, "QTY.plus(QTY) is abstract");
    ExpectRaises<EOCLException>([&] { q->_MINUS_(q); }, "QTY.minus(QTY) is abstract");
    EXPECT_EQ(q->comparable(q).get(), TBL::BooleanValue(true).get());
  }
  // Any of the three is comparable with itself, but an MO is not comparable with a CO.
  EXPECT_EQ(asQTY->comparable(co).get(), TBL::BooleanValue(false).get());
  // Equality is the property walk: same currency text and amount.
  EXPECT_EQ(ten->equals(TRef<IANY>(MO(10, "AUD").get())).get(), TBL::BooleanValue(true).get());
  // Equality is as strict about case as the currency check, but answers false where the arithmetic
  // would raise.
  EXPECT_EQ(ten->equals(TRef<IANY>(MO(10, "aud").get())).get(), TBL::BooleanValue(false).get());
}

TEST_F(IsoMoney, ClassesAndSlotCalls) {
  // Built empty, since only the class of each instance is examined, not its contents.
  const std::pair<const char*, TRef<IRTTIClassInstance>> made[] = {
      {"MO", TRef<IRTTIClassInstance>(MakeRef<TMO>().get())},
      {"CO", TRef<IRTTIClassInstance>(MakeRef<TCO>().get())},
      {"RTO", TRef<IRTTIClassInstance>(MakeRef<TRTO>().get())}};
  for (const auto& [name, value] : made) {
    SCOPED_TRACE(name);
    TRef<IRTTIClass> aClass = FindClass(std::string(kIsoPackage) + "::" + name);
    ASSERT_TRUE(aClass);
    // Compared by pointer: an instance must report the very class object that the registry holds,
    // not one that merely has the same name.
    EXPECT_EQ(value->GetInstanceType().get(), aClass.get());
    EXPECT_EQ(OCLClassName(aClass->GetAncestor()), "iso_21090_datatypes::QTY");
  }
  TRef<IRTTIClass> mo = FindClass("iso_21090_datatypes::MO");
  for (const char* property : {"currency", "value", "uncertainty", "nullFlavor"})
    EXPECT_TRUE(mo->GetPropertyByName(property)) << property;
  for (const char* method : {"+", "-", "*", "/", "min", "max", "<"})
    EXPECT_TRUE(mo->Lookup(method, InterfaceIdOf<IRTTIMethod>())) << method;
  TRef<IRTTIClass> rto = FindClass("iso_21090_datatypes::RTO");
  EXPECT_TRUE(rto->GetPropertyByName("numerator") && rto->GetPropertyByName("denominator"));

  // By slot, as a rule calls it: the money forms, not the quantity's abstract ones.
  TRef<IMO> ten = MO(10, "AUD");
  // Slot numbers have meaning only together with the descriptor that the reference is bound to:
  // kIMO_ slots go with IMODesc, and kICO_ slots with ICODesc further down. The cast picks the
  // interface that the descriptor describes.
  TNativeRef ref = BindNative(TRef<IInterface>(static_cast<IMO*>(ten.get())), IMODesc);
  TNativeValue sum = CallInterfaceMethod1(ref, kIMO__PLUS_, TNativeValue(MO(5, "AUD")));
  EXPECT_EQ(Amount(TRef<IMO>(InterfaceCast<IMO>(sum.AsInterface()))), "15 AUD");
  TNativeValue product = CallInterfaceMethod1(ref, kIMO__MULTIPLY_, TNativeValue(REAL(3)));
  EXPECT_EQ(Amount(TRef<IMO>(InterfaceCast<IMO>(product.AsInterface()))), "30 AUD");
  // An error raised inside a slot call reaches the caller with its type and message intact.
  ExpectRaises<EOCLException>([&] { CallInterfaceMethod1(ref, kIMO_min, TNativeValue(MO(5, "aud"))); },
                              "ISO MO.currency does not match on \"min\" operator");
  TRef<ICO> two = CO(Code("A"), 2);
  TNativeRef coRef = BindNative(TRef<IInterface>(static_cast<ICO*>(two.get())), ICODesc);
  TNativeValue five = CallInterfaceMethod1(coRef, kICO__PLUS_, TNativeValue(CO(Code("B"), 3)));
  EXPECT_EQ(InterfaceCast<ICO>(five.AsInterface())->Getvalue()->GetasExtended(), 5.0);
}

TEST_F(IsoMoney, MoneyJSONRoundTrip) {
  TRef<IMO> mo = MO(12.5, "AUD");
  std::string text = mo->GetasCompactJSON()->GetcompactText();
  EXPECT_NE(text.find(R"("currency":"AUD")"), std::string::npos) << text;
  // The class to build is passed in explicitly, and the result is cast back to the money
  // interface; a failed cast leaves read null, which the assertion below catches.
  TRef<IMO> read(InterfaceCast<IMO>(OCLCreateFromJSON(ParseJSONText(text), FindClass("iso_21090_datatypes::MO")).get()));
  ASSERT_TRUE(read) << text;
  EXPECT_EQ(Amount(read), "12.5 AUD");
  EXPECT_EQ(read->GetasCompactJSON()->GetcompactText(), text);
  // The currency that was read back is a different string object from that of mo, so the sum 12.5
  // + 12.5 = 25 shows that currencies match by text and not by identity.
  EXPECT_EQ(Amount(read->_PLUS_(mo)), "25 AUD");
}

// ----------------------------------------------------------------------------------------------
// The uncertain values

// One uncertain-value class: its probability and value are held as given.
template <class UVP, class Value>
void ExpectHeldAsGiven(const TRef<Value>& value, const TRef<Value>& other) {
  // 1.5 and -0.5 lie outside the range of a probability on purpose: they must be stored unchanged,
  // neither refused nor clamped.
  for (double p : {0.25, 1.5, -0.5}) {
    TRef<IOCLReal> probability = OCLNewReal(p);
    auto uvp = UVP::CreateValued(probability, value);
    EXPECT_EQ(uvp->Getprobability().get(), probability.get());
    EXPECT_EQ(uvp->Getprobability()->GetasExtended(), p);
    EXPECT_EQ(uvp->Getvalue().get(), value.get());
    EXPECT_FALSE(uvp->GetnullFlavor());
  }
  auto empty = UVP::CreateValued(nullptr, nullptr);
  EXPECT_FALSE(empty->Getprobability() || empty->Getvalue());
  auto uvp = UVP::CreateValued(OCLNewReal(0.5), value);
  // The text is taken before the setter runs, so the later comparison shows that Setvalue swaps
  // the reference and leaves the former value object alone. A null value has no text to take,
  // hence the guard here and below.
  const std::string before = value ? value->GetasString() : "";
  uvp->Setvalue(other);
  EXPECT_EQ(uvp->Getvalue().get(), other.get());
  if (value) { EXPECT_EQ(value->GetasString(), before); }
  uvp->Setprobability(nullptr);
  EXPECT_FALSE(uvp->Getprobability());
  // Also covers plain construction, which must leave both parts absent just as two null arguments
  // do.
  EXPECT_FALSE(MakeRef<UVP>()->Getvalue() || MakeRef<UVP>()->Getprobability());
}

// Gives an empty object of class T through its interface I. Neither argument can be deduced from a
// call, so both must be written out.
template <class T, class I>
TRef<I> Made() {
  return TRef<I>(MakeRef<T>().get());
}

TEST_F(IsoMoney, UncertainValuesHoldProbabilityAndValueAsGiven) {
  // Only the uncertain class is named; the value type is deduced from the two arguments, which
  // must therefore be references of one and the same type. The two are always separate objects,
  // even when both are empty, or the check after Setvalue would prove nothing.
  ExpectHeldAsGiven<TUVP_AD>(Made<TAD, IAD>(), Made<TAD, IAD>());
  ExpectHeldAsGiven<TUVP_BL>(TBL::BooleanValue(true), TBL::BooleanValue(false));
  ExpectHeldAsGiven<TUVP_CD>(Code("A"), Code("B"));
  ExpectHeldAsGiven<TUVP_CO>(CO(Code("A"), 1), CO(Code("A"), 2));
  ExpectHeldAsGiven<TUVP_CS>(Made<TCS, ICS>(), Made<TCS, ICS>());
  ExpectHeldAsGiven<TUVP_ED>(Made<TED, IED>(), Made<TED, IED>());
  ExpectHeldAsGiven<TUVP_EN>(Made<TEN, IEN>(), Made<TEN, IEN>());
  ExpectHeldAsGiven<TUVP_II>(Made<TII, III>(), Made<TII, III>());
  // Wrapped explicitly because template deduction applies no conversions: the result of
  // CreateValued has to be an IINT reference already.
  ExpectHeldAsGiven<TUVP_INT>(TRef<IINT>(TINT::CreateValued(OCLNewInteger(1)).get()),
                              TRef<IINT>(TINT::CreateValued(OCLNewInteger(2)).get()));
  ExpectHeldAsGiven<TUVP_MO>(MO(1, "AUD"), MO(2, "AUD"));
  ExpectHeldAsGiven<TUVP_PQ>(TRef<IPQ>(TPQ::CreateValued(1, "mg").get()), TRef<IPQ>(TPQ::CreateValued(2, "g").get()));
  ExpectHeldAsGiven<TUVP_REAL>(REAL(1), REAL(2));
  ExpectHeldAsGiven<TUVP_RTO>(Made<TRTO, IRTO>(), Made<TRTO, IRTO>());
  ExpectHeldAsGiven<TUVP_SC>(Made<TSC, ISC>(), Made<TSC, ISC>());
  ExpectHeldAsGiven<TUVP_ST>(Made<TST, IST>(), Made<TST, IST>());
  ExpectHeldAsGiven<TUVP_TEL>(Made<TTEL, ITEL>(), Made<TTEL, ITEL>());
  ExpectHeldAsGiven<TUVP_TS>(Made<TTS, ITS>(), Made<TTS, ITS>());
}

// Each uncertain value is a class of the package below ANY whose `value` is of its value type,
// and whose sequence the distribution NPPD_X holds.
TEST_F(IsoMoney, UncertainValueClassesOfEveryValueType) {
  // The same seventeen types as in the test above; a new value type has to be added in both
  // places.
  const char* const types[] = {"AD", "BL", "CD", "CO", "CS", "ED", "EN", "II", "INT",
                               "MO", "PQ", "REAL", "RTO", "SC", "ST", "TEL", "TS"};
  // The probability is a plain OCL Real and not the package's own REAL, so one class serves for
  // all rows.
  TRef<IRTTIClass> real = FindClass("System::Real");
  ASSERT_TRUE(real);
  for (const std::string x : types) {
    SCOPED_TRACE(x);
    const std::string package = std::string(kIsoPackage) + "::";
    // For "MO" the loop looks up UVP_MO, Sequence(UVP_MO) and NPPD_MO, all under the package
    // prefix.
    TRef<IRTTIClass> uvp = FindClass(package + "UVP_" + x);
    ASSERT_TRUE(uvp);
    EXPECT_EQ(OCLClassName(uvp->GetAncestor()), package + "ANY");
    TRef<IRTTIProperty> value = uvp->GetPropertyByName("value");
    TRef<IRTTIProperty> probability = uvp->GetPropertyByName("probability");
    ASSERT_TRUE(value && probability);
    EXPECT_EQ(OCLClassName(value->GetPropertyType()), package + x);
    EXPECT_EQ(probability->GetPropertyType().get(), real.get());
    // Creates the instance through the class description alone, without naming the C++ type, and
    // expects it to report that same class.
    TRef<IRTTIClassInstance> made = uvp->CreateInstance();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetInstanceType().get(), uvp.get());
    EXPECT_TRUE(InterfaceCast<IANY>(made.get()));
    TRef<IRTTIClass> sequence = FindClass(package + "Sequence(UVP_" + x + ")");
    ASSERT_TRUE(sequence);
    // This and the property type below close the chain by identity: the value of NPPD_X is this
    // sequence class, whose elements are this uncertain class.
    EXPECT_EQ(sequence->GetElementType().get(), uvp.get());
    TRef<IRTTIClass> nppd = FindClass(package + "NPPD_" + x);
    ASSERT_TRUE(nppd);
    TRef<IRTTIProperty> distribution = nppd->GetPropertyByName("value");
    ASSERT_TRUE(distribution);
    EXPECT_EQ(distribution->GetPropertyType().get(), sequence.get());
  }
  // A distribution holds a sequence of uncertain values as given.
  auto sequence = MakeRef<TSequence_UVP_PQ_>();
  auto likely = TUVP_PQ::CreateValued(OCLNewReal(0.75), TRef<IPQ>(TPQ::CreateValued(1, "mg").get()));
  // The cast picks one interface of the object, and the comparison below uses the same cast,
  // because pointers to different interfaces of one object need not be equal.
  sequence->Add(TRef<IOCLAny>(static_cast<IUVP_PQ*>(likely.get())));
  auto nppd = TNPPD_PQ::CreateValued(TRef<ISequence_UVP_PQ_>(sequence.get()));
  ASSERT_TRUE(nppd->Getvalue());
  EXPECT_EQ(nppd->Getvalue()->GetItemsTyped(0).get(), static_cast<IUVP_PQ*>(likely.get()));
}

TEST_F(IsoMoney, UncertainValueJSONRoundTrip) {
  auto uvp = TUVP_MO::CreateValued(OCLNewReal(1.5), MO(3, "AUD"));
  std::string text = uvp->GetasCompactJSON()->GetcompactText();
  // The whole text is fixed: "#type" comes first at each level, and the amount 3 is written
  // without decimals. The probability 1.5 passes through JSON as unchecked as it does through the
  // constructor.
  EXPECT_EQ(text, R"({"#type":"UVP_MO","probability":1.5,"value":{"#type":"MO","currency":"AUD","value":3}})");
  TRef<IUVP_MO> read(InterfaceCast<IUVP_MO>(
      OCLCreateFromJSON(ParseJSONText(text), FindClass("iso_21090_datatypes::UVP_MO")).get()));
  ASSERT_TRUE(read) << text;
  ASSERT_TRUE(read->Getprobability() && read->Getvalue()) << text;
  EXPECT_EQ(read->Getprobability()->GetasExtended(), 1.5);
  EXPECT_EQ(Amount(read->Getvalue()), "3 AUD");
  // Writing the object that was read gives the same text again, so nothing is lost or reordered on
  // the way.
  EXPECT_EQ(read->GetasCompactJSON()->GetcompactText(), text);
}

}  // namespace iso_money_test
}  // namespace halyard
