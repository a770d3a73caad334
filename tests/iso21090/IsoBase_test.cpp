// ANY and BL: null flavours, value equality with its class check, the shared BL constants and
// their three-valued operations, and the package registration against the table.
#include <gtest/gtest.h>

#include "core/Exception.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLString.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"

namespace halyard {
namespace {

class IsoBase : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

TRef<IBL> BLTrue() {
  return TBL::BooleanValue(rtti_true);
}
TRef<IBL> BLFalse() {
  return TBL::BooleanValue(rtti_false);
}
TRef<IBL> BLUnknown() {
  return TBL::BooleanValue(rtti_unknown);
}
TRef<INullFlavor> Flavor(const char* code) {
  return TRef<INullFlavor>(TNullFlavor::CreateValued(code).get());
}
TRef<IANY> Any(const TRef<TANY>& v) {
  return TRef<IANY>(v.get());
}

const char* Name(const TRef<IBL>& b) {
  if (b.get() == BLTrue().get()) return "true";
  if (b.get() == BLFalse().get()) return "false";
  if (b.get() == BLUnknown().get()) return "unknown";
  return b ? "other BL" : "nil";
}

TEST_F(IsoBase, NullFlavoursAndDefinedness) {
  auto stored = TANY::CreateValued(nullptr, Flavor("UNK"));
  EXPECT_STREQ(Name(stored->isNull()), "true");
  EXPECT_STREQ(Name(stored->notNull()), "false");
  EXPECT_TRUE(stored->unDefined());
  EXPECT_EQ(stored->GetnullFlavor()->GetasString(), "UNK");

  // An OCL error without a stored flavour: undefined, a new "NI" on each call, yet not null.
  auto failed = MakeRef<TANY>();
  failed->AddException("broken");
  TRef<INullFlavor> first = failed->GetnullFlavor();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetasString(), "NI");
  EXPECT_NE(first.get(), failed->GetnullFlavor().get());
  EXPECT_STREQ(Name(failed->isNull()), "false");
  EXPECT_TRUE(failed->unDefined());

  auto proper = MakeRef<TANY>();
  EXPECT_FALSE(proper->GetnullFlavor());
  EXPECT_FALSE(proper->unDefined());
  EXPECT_STREQ(Name(proper->notNull()), "true");
  proper->SetnullFlavor(Flavor("MSK"));
  EXPECT_TRUE(proper->unDefined());
  proper->SetnullFlavor(nullptr);
  EXPECT_FALSE(proper->unDefined());

  // CreateNullFlavor makes a value of the class it is called on.
  TRef<TPQ> nullPQ = TPQ::CreateNullFlavor("NI");
  EXPECT_EQ(nullPQ->GetInstanceType()->GetName(), "PQ");
  EXPECT_EQ(nullPQ->GetnullFlavor()->GetasString(), "NI");
  EXPECT_FALSE(nullPQ->Getvalue());
}

TEST_F(IsoBase, NullInstanceOfAClassCarriesNI) {
  TRef<IRTTIClass> intClass = OCLRegistry().FindClassByTypeInfo(&IINTDesc);
  ASSERT_TRUE(intClass);
  const TRTTIInstanceFactory* factory = OCLRegistry().FindImplementingClass(intClass);
  ASSERT_TRUE(factory);
  TRef<IRTTIClassInstance> made = factory->CreateFromClassNull(intClass);
  TRef<IINT> value(InterfaceCast<IINT>(made.get()));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->GetnullFlavor()->GetasString(), "NI");
  EXPECT_TRUE(value->unDefined());
}

TEST_F(IsoBase, EqualsWithItselfAbsentAndUndefinedOthers) {
  auto nullValue = TANY::CreateValued(nullptr, Flavor("NI"));
  EXPECT_STREQ(Name(nullValue->equals(Any(nullValue))), "true");
  EXPECT_STREQ(Name(nullValue->equals(nullptr)), "false");
  auto proper = TANY::CreateValued(OCLNewString("a"), nullptr);
  EXPECT_STREQ(Name(proper->equals(Any(nullValue))), "false");
  EXPECT_FALSE(proper->iso_isEqual(nullptr));
}

TEST_F(IsoBase, PropertyWalkComparesValuesNotObjects) {
  // INT has no equals of its own: its value equality is the walk over its properties.
  auto a = TINT::CreateValued(OCLNewInteger(5));
  auto b = TINT::CreateValued(OCLNewInteger(5));
  auto c = TINT::CreateValued(OCLNewInteger(6));
  EXPECT_STREQ(Name(a->equals(TRef<IANY>(b.get()))), "true");
  EXPECT_STREQ(Name(a->equals(TRef<IANY>(c.get()))), "false");
  // Every property absent on both sides: equal; one present on the other side only: unequal.
  auto emptyA = MakeRef<TINT>();
  auto emptyB = MakeRef<TINT>();
  EXPECT_TRUE(emptyA->iso_isEqual(TRef<IANY>(emptyB.get())));
  EXPECT_FALSE(emptyA->iso_isEqual(TRef<IANY>(a.get())));
  // A property that is itself an ISO value compares by ISO equality.
  auto flavoured = TINT::CreateValued(OCLNewInteger(5));
  flavoured->SetflavorId(OCLNewString("x"));
  EXPECT_FALSE(a->iso_isEqual(TRef<IANY>(flavoured.get())));
  // Another class never equals.
  auto real = TREAL::CreateValued(OCLNewReal(5));
  EXPECT_FALSE(a->iso_isEqual(TRef<IANY>(real.get())));
}

// An INT whose class is a constraint class of INT (no members of its own).
class TConstrainedINT : public TINT {
 public:
  TRef<IRTTIClass> Constraint;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override { return Constraint; }
};

TEST_F(IsoBase, ConstraintClassesAreReducedBeforeTheClassCheck) {
  TRef<IRTTIClass> intClass = OCLRegistry().FindClassByTypeInfo(&IINTDesc);
  auto constraint = MakeRef<TRTTIClass>("PositiveINT", intClass);
  ASSERT_TRUE(constraint->IsConstraint());
  auto constrained = MakeRef<TConstrainedINT>();
  constrained->Constraint = TRef<IRTTIClass>(constraint.get());
  constrained->Setvalue(OCLNewInteger(3));
  auto plain = TINT::CreateValued(OCLNewInteger(3));
  EXPECT_TRUE(constrained->iso_isEqual(TRef<IANY>(plain.get())));
  EXPECT_TRUE(plain->iso_isEqual(TRef<IANY>(constrained.get())));
}

TEST_F(IsoBase, SharedBLConstants) {
  EXPECT_EQ(TBL::BooleanValue(true).get(), BLTrue().get());
  EXPECT_EQ(TBL::BooleanValue(false).get(), BLFalse().get());
  EXPECT_EQ(TBL::BooleanValue(TOCLBoolean::BooleanValue(rtti_unknown)).get(), BLUnknown().get());
  EXPECT_EQ(TBL::BooleanValue(OCLBooleanNull()).get(), BLUnknown().get());
  EXPECT_EQ(BLTrue()->Getvalue()->asOCLBoolean(), rtti_true);
  // A new registry remakes the shared OCL Booleans: the constants answer the current ones.
  ReleaseOCLRegistry();
  CreateOCLRegistry();
  EXPECT_EQ(BLTrue()->Getvalue().get(), OCLBooleanTrue().get());
  EXPECT_EQ(BLUnknown()->asBoolean().get(), OCLBooleanUnknown().get());
  try {
    BLTrue()->Setvalue(TOCLBoolean::BooleanValue(rtti_false));
    FAIL() << "a BL constant changed";
  } catch (const EOCLException& e) {
    EXPECT_STREQ(e.what(), "unable to change BL constant.");
  }
  EXPECT_EQ(BLTrue()->Getvalue()->asOCLBoolean(), rtti_true);
  EXPECT_EQ(BLTrue()->GetInstanceType()->GetName(), "BL");
  // An ordinary BL changes.
  auto changeable = TBL::CreateValued_Internal(rtti_false);
  changeable->Setvalue(TOCLBoolean::BooleanValue(rtti_true));
  EXPECT_EQ(changeable->asBoolean()->asOCLBoolean(), rtti_true);
}

TEST_F(IsoBase, BLOperationsFollowTheThreeValuedTablesAndAnswerConstants) {
  auto valueless = MakeRef<TBL>();
  TRef<IBL> none(valueless.get());
  struct Case {
    TRef<IBL> a;
    const char* op;
    TRef<IBL> b;
    const char* expected;
  };
  const Case cases[] = {
      {BLUnknown(), "and", BLFalse(), "false"},
      {BLUnknown(), "or", BLTrue(), "true"},
      {BLTrue(), "and", BLUnknown(), "unknown"},
      {BLTrue(), "and", BLTrue(), "true"},
      {BLTrue(), "xor", BLTrue(), "false"},
      {BLFalse(), "implies", BLUnknown(), "true"},
      {BLTrue(), "implies", BLFalse(), "false"},
      {BLTrue(), "and", none, "unknown"},
      {BLTrue(), "not", nullptr, "false"},
      {BLUnknown(), "not", nullptr, "unknown"},
      // A BL that was never given a value counts as unknown (Kleene).
      {none, "and", BLFalse(), "false"},
      {none, "or", BLTrue(), "true"},
      {none, "and", BLTrue(), "unknown"},
      {none, "not", nullptr, "unknown"},
      {none, "implies", BLTrue(), "true"},
  };
  for (const Case& c : cases) {
    std::string op = c.op;
    TRef<IBL> r = op == "and"       ? c.a->_AND_(c.b)
                  : op == "or"      ? c.a->_OR_(c.b)
                  : op == "xor"     ? c.a->_XOR_(c.b)
                  : op == "implies" ? c.a->_IMPLIES_(c.b)
                                    : c.a->_NOT_();
    EXPECT_STREQ(Name(r), c.expected) << Name(c.a) << " " << op << " " << Name(c.b);
  }
  EXPECT_FALSE(valueless->Getvalue());
}

// The registered classes carry the table's rule-level members: properties from getter and
// setter pairs (enclosing underscores stripped) and the operators under their rule names.
TEST_F(IsoBase, RegisteredClassesMatchTheTable) {
  ASSERT_FALSE(IsoTableOperations().empty());
  int pqMembers = 0;
  for (const TIsoTableOperation& op : IsoTableOperations()) {
    TRef<IRTTIClass> aClass;
    for (int i = 0; i < OCLRegistry().Count() && !aClass; ++i)
      if (OCLClassName(OCLRegistry().Items(i).GelloClass) == op.ClassName)
        aClass = OCLRegistry().Items(i).GelloClass;
    ASSERT_TRUE(aClass) << op.ClassName;
    if (std::string(op.Kind) == "property") {
      EXPECT_TRUE(aClass->GetPropertyByName(op.Name)) << op.ClassName << "." << op.Name;
    } else {
      EXPECT_TRUE(aClass->Lookup(op.Name, InterfaceIdOf<IRTTIMethod>()))
          << op.ClassName << "." << op.Name;
    }
    if (std::string(op.ClassName) == "iso_21090_datatypes::PQ") ++pqMembers;
  }
  TRef<IRTTIClass> pq = OCLRegistry().FindClassByTypeInfo(&IPQDesc);
  ASSERT_TRUE(pq);
  EXPECT_EQ(OCLClassName(pq), "iso_21090_datatypes::PQ");
  EXPECT_EQ(OCLClassName(pq->GetAncestor()), "iso_21090_datatypes::QTY");
  for (const char* name :
       {"value", "unit", "codingRationale", "translation", "expression", "nullFlavor", "flavorId"})
    EXPECT_TRUE(pq->GetPropertyByName(name)) << name;
  for (const char* name :
       {"<", "<=", ">", ">=", "+", "-", "*", "/", "convert", "roundTo", "canonical"})
    EXPECT_TRUE(pq->Lookup(name, InterfaceIdOf<IRTTIMethod>())) << name;
  EXPECT_GT(pqMembers, 10);
  // The enumeration carries its literals; a made value answers its class.
  TRef<IRTTIClass> flavors = OCLRegistry().FindClassByTypeInfo(&INullFlavorDesc);
  ASSERT_TRUE(flavors && flavors->GetEnums());
  EXPECT_EQ(flavors->GetEnums()->GetCount(), 15);
  EXPECT_EQ(Flavor("NI")->GetInstanceType().get(), flavors.get());
}

TEST_F(IsoBase, SlotCallsReachTheValue) {
  auto pq = TPQ::CreateValued(2.5, "mg");
  TNativeRef ref = BindNative(TRef<IInterface>(static_cast<IPQ*>(pq.get())), IPQDesc);
  TNativeValue result = CallInterfaceMethod0(ref, kIPQ_GetUnits);
  EXPECT_EQ(std::string(result.AsString()), "mg");
}

}  // namespace
}  // namespace halyard
