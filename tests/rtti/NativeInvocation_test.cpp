// The proof of dynamic invocation: the generated ISampleQuantity, its native class, and a model
// class Dose that extends it by composition, called by slot and by name.
#include <gtest/gtest.h>

#include <array>
#include <typeinfo>
#include <utility>

#include "SampleQuantity.h"
#include "core/Exception.h"
#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/native/NativeClassCloner.h"
#include "rtti/native/NativeInterface.h"
#include "rtti/native/NativeInterfaceReader.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TRef<IRTTIProperty> AddSlotProperty(const TRef<IRTTIClass>& cls, const std::string& name,
                                const TRef<IRTTIClass>& type, int getter = 0, int setter = 0) {
  auto property = MakeRef<TRTTIProperty>(name, type);
  property->SetGetterVMTIndex(getter);
  property->SetSetterVMTIndex(setter);
  cls->AddMember(property);
  return property;
}

// A quantity whose properties a lazy loader answers: GetValue(k) gives a marker of index k.
class TLazyQuantity : public TSampleQuantity, public virtual IGetterThunk {
 public:
  using TSampleQuantity::TSampleQuantity;
  TRef<IInterface> GetValue(int index) override {
    Asked.push_back(index);
    return TRef<IInterface>(static_cast<IRTTIElement*>(MakeRef<TRTTIElement>("p" + std::to_string(index)).get()));
  }
  std::vector<int> Asked;
};

// The native class Quantity (factory "SampleQuantity") and the model class Dose extending it
// with route: String and repeats: Integer.
class NativeInvocation : public ::testing::Test {
 protected:
  void SetUp() override {
    Real = MakeRef<TRTTIClass>("Real");
    String = MakeRef<TRTTIClass>("String");
    Integer = MakeRef<TRTTIClass>("Integer");
    Quantity = MakeRef<TRTTIClass>("Quantity");
    Quantity->SetInstanceImpl(&SampleQuantityFactory());
    Quantity->SetNativeType(&ISampleQuantityDesc);
    AddSlotProperty(Quantity, "value", Real, kISampleQuantity_GetValue, kISampleQuantity_SetValue);
    AddSlotProperty(Quantity, "unit", String, kISampleQuantity_GetUnit, kISampleQuantity_SetUnit);
    AddSlotProperty(Quantity, "count", Integer, kISampleQuantity_GetCount);
    Dose = MakeRef<TRTTIClass>("Dose", Quantity);
    Route = AddSlotProperty(Dose, "route", String);
    Repeats = AddSlotProperty(Dose, "repeats", Integer);
  }
  void TearDown() override {
    for (auto* cls : {&Dose, &Quantity, &Real, &String, &Integer}) (*cls)->Clear();
  }

  TRef<IRTTIClass> Real, String, Integer, Quantity, Dose;
  TRef<IRTTIProperty> Route, Repeats;
};

TEST_F(NativeInvocation, ADoseIsTheNativeQuantityWithItsTypeAndTheFieldsItAdds) {
  TRef<IRTTIClassInstance> dose = Dose->CreateInstance();
  ASSERT_TRUE(dose);
  EXPECT_EQ(dose->GetInstanceType(), Dose);
  EXPECT_EQ(Dose->GetInstanceImpl()->Name(), "TRTTIClone_Dose");
  EXPECT_EQ(Dose->GetInstanceIntf(), Quantity->GetInstanceIntf());
  EXPECT_EQ(Route->GetPropertyAddress(), 1);
  EXPECT_EQ(Repeats->GetPropertyAddress(), 2);
  EXPECT_EQ(Dose->GetProperties(0)->GetPropertyAddress(), 0);

  TRef<IRTTIClassInstance> quantity = Quantity->CreateInstance();
  EXPECT_EQ(quantity->GetInstanceType(), Quantity);
  EXPECT_EQ(InstanceSlotCount(quantity.get()), 0);
  EXPECT_EQ(InstanceSlotCount(dose.get()), InstanceSlotCount(quantity.get()) + 2);

  TRef<IInterface> oral(static_cast<IRTTIElement*>(MakeRef<TRTTIElement>("oral").get()));
  *InstanceSlot(dose.get(), Route->GetPropertyAddress()) = oral;
  *InstanceSlot(dose.get(), Repeats->GetPropertyAddress()) = TRef<IInterface>(dose.get());
  EXPECT_EQ(*InstanceSlot(dose.get(), 1), oral);
  EXPECT_EQ(InstanceSlot(dose.get(), 0), nullptr);
  EXPECT_EQ(InstanceSlot(dose.get(), 3), nullptr);
  // The instance refers to itself through a field: clearing the fields breaks the cycle.
  Dose->ClearInstanceFields(dose);
  EXPECT_EQ(*InstanceSlot(dose.get(), 1), nullptr);
  EXPECT_EQ(InterfaceToObject(nullptr), nullptr);
  EXPECT_EQ(InterfaceToObject(dose.get()), dynamic_cast<void*>(dose.get()));

  // A model class extending Dose numbers its fields after Dose's.
  auto weekly = MakeRef<TRTTIClass>("WeeklyDose", Dose);
  auto day = AddSlotProperty(weekly, "day", String);
  TRef<IRTTIClassInstance> instance = weekly->CreateInstance();
  EXPECT_EQ(day->GetPropertyAddress(), 3);
  EXPECT_EQ(InstanceSlotCount(instance.get()), 3);
  EXPECT_EQ(instance->GetInstanceType(), TRef<IRTTIClass>(weekly));
  weekly->Clear();
}

TEST_F(NativeInvocation, SlotsAndNamesCallWhatADirectCallCalls) {
  TRef<IRTTIClassInstance> instance = Dose->CreateInstance();
  TRef<ISampleQuantity> direct = Supports<ISampleQuantity>(instance);
  ASSERT_TRUE(direct);
  TNativeRef ref = BindNative(instance, ISampleQuantityDesc);

  CallFloatSetter(ref, kISampleQuantity_SetValue, 2.5);
  EXPECT_EQ(direct->GetValue(), 2.5);
  CallStringSetter(ref, kISampleQuantity_SetUnit, "ml");
  EXPECT_EQ(direct->GetUnit(), "ml");
  EXPECT_EQ(CallFloatGetter(ref, kISampleQuantity_GetValue), direct->GetValue());
  EXPECT_EQ(CallStringGetter(ref, kISampleQuantity_GetUnit), direct->GetUnit());
  EXPECT_EQ(CallIntegerGetter(ref, kISampleQuantity_GetCount), direct->GetCount());

  const std::array<TNativeValue, 1> four = {TNativeValue(4.0)};
  CallByName(ref, "Value", four);
  EXPECT_EQ(direct->GetValue(), 4.0);
  EXPECT_EQ(CallByName(ref, "Value", {}).AsReal(), 4.0);
  EXPECT_EQ(CallByName(ref, "GetUnit", {}).AsString(), "ml");

  // Scale takes a Real; an Integer cell is accepted.
  CallInterfaceMethod1(ref, kISampleQuantity_Scale, TNativeValue(std::int32_t{2}));
  EXPECT_EQ(direct->GetValue(), 8.0);
  EXPECT_EQ(direct->GetCount(), 2);
  EXPECT_EQ(CallInterfaceMethod0(ref, kISampleQuantity_Describe).AsString(), direct->Describe());
  EXPECT_EQ(direct->Describe(), "8 ml");

  TRef<ISampleQuantity> other = MakeSampleQuantity(1.5, "g");
  TNativeValue sum = CallInterfaceMethod1(ref, kISampleQuantity_Add, TNativeValue(other));
  auto summed = TRef<ISampleQuantity>(InterfaceCast<ISampleQuantity>(sum.AsInterface()));
  ASSERT_TRUE(summed);
  EXPECT_EQ(summed->GetValue(), direct->Add(other)->GetValue());
  EXPECT_EQ(summed->GetCount(), 3);
  const std::array<TNativeValue, 1> byName = {TNativeValue(other)};
  EXPECT_EQ(InterfaceCast<ISampleQuantity>(CallByName(ref, "Add", byName).AsInterface())->GetValue(), 9.5);

  std::vector<TNativeValue> fifteen;
  for (int index = 1; index <= 15; ++index) fifteen.emplace_back(static_cast<std::int32_t>(index));
  TNativeValue weighed = CallInterfaceMethod(ref, kISampleQuantity_Weigh, fifteen);
  EXPECT_EQ(weighed.Kind(), TNativeKind::Int64);
  EXPECT_EQ(weighed.AsInt64(), direct->Weigh(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  EXPECT_EQ(weighed.AsInt64(), 1240);
}

TEST_F(NativeInvocation, BadCallsRaiseBeforeAnythingIsCalled) {
  TRef<IRTTIClassInstance> instance = Quantity->CreateInstance();
  TRef<ISampleQuantity> direct = Supports<ISampleQuantity>(instance);
  direct->SetValue(3.0);
  TNativeRef ref = BindNative(instance, ISampleQuantityDesc);
  std::vector<TNativeValue> sixteen(16, TNativeValue(std::int32_t{1}));
  std::vector<TNativeValue> fourteenThenReal(14, TNativeValue(std::int32_t{1}));
  fourteenThenReal.insert(fourteenThenReal.begin() + 2, TNativeValue(1.5));
  const std::array<TNativeValue, 1> text = {TNativeValue("x")};
  const std::array<TNativeValue, 1> list = {TNativeValue(NewElementList())};
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { CallByName(ref, "Mass", {}); }, "interface ISampleQuantity has no member Mass"},
      {[&] { CallByName(ref, "Value", std::span<const TNativeValue>(sixteen).first(2)); },
       "ISampleQuantity.GetValue takes 0 arguments, 2 given"},
      {[&] { CallInterfaceMethod0(ref, kISampleQuantity_Scale); },
       "ISampleQuantity.Scale takes 1 arguments, 0 given"},
      {[&] { CallByName(ref, "Scale", text); },
       "argument 1 of ISampleQuantity.Scale must be Real, not String"},
      {[&] { CallInterfaceMethod(ref, kISampleQuantity_Add, list); },
       "argument 1 of ISampleQuantity.Add must be ISampleQuantity, not Interface"},
      {[&] { CallInterfaceMethod(ref, kISampleQuantity_Weigh, fourteenThenReal); },
       "argument 3 of ISampleQuantity.Weigh must be Integer, not Real"},
      {[&] { CallInterfaceMethod0(ref, 12); }, "slot 12 is outside interface ISampleQuantity (12 slots)"},
      {[&] { CallInterfaceMethod0(ref, -1); }, "slot -1 is outside interface ISampleQuantity (12 slots)"},
      {[&] { CallInterfaceMethod0(ref, 1); }, "slot 1 of ISampleQuantity is not callable"},
      {[&] { CallInterfaceMethod(ref, kISampleQuantity_Weigh, sixteen); },
       "internal error: too many paramaters for Interface call."},
      {[&] { CallFloatGetter(ref, kISampleQuantity_GetUnit); },
       "result of ISampleQuantity.GetUnit is String, not Real"},
      {[&] { CallIntegerGetter(ref, kISampleQuantity_Scale); },
       "result of ISampleQuantity.Scale is nothing, not Integer"},
      {[&] { BindNative(NewElementList(), ISampleQuantityDesc); },
       "object does not support interface ISampleQuantity"},
      {[&] { CallInterfaceMethod0(TNativeRef(), 3); }, "slot 3 is outside interface IInterface (3 slots)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ExpectRaises<EEbInvocationException>(c.call, c.message);
  }
  EXPECT_EQ(direct->GetValue(), 3.0);
  EXPECT_EQ(direct->GetCount(), 1);
  // The called operation's own exception passes through unchanged; an empty cell is a null
  // quantity.
  const std::array<TNativeValue, 1> empty = {TNativeValue()};
  ExpectRaises<EArgumentException>([&] { CallInterfaceMethod(ref, kISampleQuantity_Add, empty); },
                                   "Add: no quantity");
}

TEST(NativeValue, CellsShareTheirTextAndCountTheirReference) {
  TRef<ISampleQuantity> quantity = MakeSampleQuantity(1, "g");
  auto* object = dynamic_cast<TSampleQuantity*>(quantity.get());
  {
    TNativeValue cell(quantity);
    EXPECT_EQ(object->Refcount(), 2);
    TNativeValue copy = cell;
    EXPECT_EQ(object->Refcount(), 3);
    TNativeValue moved = std::move(copy);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(object->Refcount(), 3);
    moved = TNativeValue(2.5);
    EXPECT_EQ(object->Refcount(), 2);
    EXPECT_EQ(moved.AsReal(), 2.5);
    TNativeValue text("route");
    TNativeValue shared = text;
    text = TNativeValue(std::int32_t{4});
    EXPECT_EQ(shared.AsString(), "route");
    EXPECT_EQ(text.AsReal(), 4.0);
  }
  EXPECT_EQ(object->Refcount(), 1);
  EXPECT_TRUE(TNativeValue(static_cast<IInterface*>(nullptr)).IsEmpty());
  EXPECT_EQ(NativeKindName(TNativeValue(std::int64_t{1}).Kind()), "Int64");
}

// A borrowed cell, and a call made on a borrowed receiver with borrowed arguments, leave every
// count as it was; a copy of a borrowed cell is counted, a cell made from a TRef it is handed
// takes that count over, and a count taken out of a cell is the taker's.
TEST(NativeValue, BorrowedCellsAndCallsLeaveTheCountsAsTheyWere) {
  TRef<ISampleQuantity> quantity = MakeSampleQuantity(1, "g");
  TRef<ISampleQuantity> other = MakeSampleQuantity(2, "g");
  auto* object = dynamic_cast<TSampleQuantity*>(quantity.get());
  auto* argument = dynamic_cast<TSampleQuantity*>(other.get());
  IInterface* raw = static_cast<IInterface*>(quantity.get());
  {
    TNativeValue borrowed = TNativeValue::Borrowed(raw);
    EXPECT_EQ(borrowed.AsInterface(), raw);
    EXPECT_EQ(object->Refcount(), 1);
    TNativeValue moved = std::move(borrowed);
    EXPECT_EQ(object->Refcount(), 1);
    TNativeValue copy = moved;
    EXPECT_EQ(object->Refcount(), 2);
    TNativeValue again = TNativeValue::BorrowOf(copy);
    EXPECT_EQ(object->Refcount(), 2);
    IInterface* taken = again.TakeInterface();
    EXPECT_TRUE(again.IsEmpty());
    EXPECT_EQ(object->Refcount(), 3);
    taken->_Release();
  }
  EXPECT_EQ(object->Refcount(), 1);
  {
    TNativeValue stolen{TRef<ISampleQuantity>(quantity)};
    EXPECT_EQ(object->Refcount(), 2);
    IInterface* taken = stolen.TakeInterface();
    EXPECT_EQ(object->Refcount(), 2);
    TRef<IInterface>::Adopt(taken);
  }
  EXPECT_EQ(object->Refcount(), 1);
  {
    TNativeRef self = BorrowNative(raw, ISampleQuantityDesc);
    EXPECT_TRUE(self.Bound());
    EXPECT_EQ(object->Refcount(), 1);
    TNativeValue result = CallInterfaceMethod1(self, kISampleQuantity_Add,
                                               TNativeValue::Borrowed(static_cast<IInterface*>(other.get())));
    EXPECT_EQ(object->Refcount(), 1);
    EXPECT_EQ(argument->Refcount(), 1);
    auto* sum = dynamic_cast<TSampleQuantity*>(result.AsInterface());
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->Refcount(), 1);  // the result cell's own
  }
  EXPECT_EQ(object->Refcount(), 1);
  EXPECT_EQ(argument->Refcount(), 1);
}

TEST_F(NativeInvocation, TheListingNamesEverySlotFromTheRoot) {
  std::vector<std::string> lines;
  EXPECT_EQ(ListInterfaceMethods(ISampleQuantityDesc, lines), 12);
  std::string weigh = "11: function Weigh(Self: ISampleQuantity";
  for (int index = 1; index <= 15; ++index) weigh += ",a" + std::to_string(index) + ": Integer";
  weigh += "): Int64; 1 0";
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "IInterface :{00000000-0000-0000-C000-000000000046}",
                       "3 methods with no RTTI",
                       "ISampleQuantity :{7C2E5A41-9B3D-4F60-8E1A-2D4B6C8E0F13}",
                       "3: function GetValue(Self: ISampleQuantity): Real; 1 0",
                       "4: function GetUnit(Self: ISampleQuantity): String; 1 0",
                       "5: function GetCount(Self: ISampleQuantity): Integer; 1 0",
                       "6: procedure SetValue(Self: ISampleQuantity,Value: Real); 0 0",
                       "7: procedure SetUnit(Self: ISampleQuantity,Value: String); 0 0",
                       "8: function Add(Self: ISampleQuantity,other: ISampleQuantity): ISampleQuantity; 1 0",
                       "9: procedure Scale(Self: ISampleQuantity,factor: Real); 0 0",
                       "10: function Describe(Self: ISampleQuantity): String; 1 0",
                       weigh,
                       "12: property Value: Real; 1 0",
                   }));
  EXPECT_EQ(InterfaceTableSize(IInterfaceDesc), 24);
  EXPECT_EQ(InterfaceTableSize(ISampleQuantityDesc), 96);
  EXPECT_EQ(ISampleQuantityDesc.OwnSlotCount(), 9);
}

TEST_F(NativeInvocation, DescriptionsWithoutMethodInformationOrSelfAndMismatchedCounts) {
  static constexpr TNativeInterfaceDesc opaque{
      .Name = "IOpaque", .Parent = &IInterfaceDesc, .MethodCount = 2,
      .MethodInfoCount = kNoMethodInfo};
  EXPECT_TRUE(opaque.Entries.empty());
  EXPECT_EQ(opaque.OwnSlotCount(), 2);
  EXPECT_EQ(opaque.FullSlotCount(), 5);
  EXPECT_EQ(MakeSlotTable(opaque).Count(), 5);
  std::vector<std::string> lines;
  EXPECT_EQ(ListInterfaceMethods(opaque, lines), 5);
  EXPECT_EQ(lines.back(), "2 methods with no RTTI");

  static constexpr TNativeDescParam index[] = {{0, "Index", "Integer", nullptr}};
  static constexpr TNativeDescEntry entries[] = {{"Items", 1, 0, index, "String", nullptr},
                                                 {"Size", 1, 0, {}, "Integer", nullptr}};
  static constexpr TNativeInterfaceDesc properties{
      .Name = "IProps", .Parent = &IInterfaceDesc, .MethodCount = 2, .MethodInfoCount = 2,
      .Entries = entries};
  EXPECT_EQ(properties.OwnSlotCount(), 0);
  lines.clear();
  EXPECT_EQ(ListInterfaceMethods(properties, lines), 3);
  EXPECT_EQ(lines[3], "3: property Items[Index: Integer]: String; 1 0");
  EXPECT_EQ(lines[4], "3: property Size: Integer; 1 0");

  static constexpr TNativeInterfaceDesc odd{
      .Name = "IOdd", .Parent = &IInterfaceDesc, .MethodCount = 2, .MethodInfoCount = 1};
  ExpectRaises<EEbInvocationException>([&] { ListInterfaceMethods(odd, lines); },
                                       "mismatch of interface method count for IOdd");
  ExpectRaises<EEbInvocationException>([&] { odd.OwnSlotCount(); },
                                       "mismatch of interface method count for IOdd");
  ExpectRaisesPrefix<EAssertionFailed>([&] { InterfaceTableSize(odd); },
                                       "mismatch of interface method count for IOdd");
}

TEST_F(NativeInvocation, TheLazyLoaderTableSendsPropertyGettersToGetValue) {
  EXPECT_NE(GetPropertyGetterThunk(31), nullptr);
  EXPECT_EQ(GetPropertyGetterThunk(32), nullptr);
  Dose->SetNativeType(&ISampleQuantityDesc);
  const TNativeSlotTable* table = Dose->GetLazyLoaderVTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Dose->GetLazyLoaderVTable(), table);
  EXPECT_EQ(&table->Desc(), &ISampleQuantityDesc);
  EXPECT_EQ((*table)[kISampleQuantity_GetValue].Invoke, GetPropertyGetterThunk(0));
  EXPECT_EQ((*table)[kISampleQuantity_GetCount].Invoke, GetPropertyGetterThunk(2));
  EXPECT_EQ((*table)[kISampleQuantity_SetValue].Invoke,
            ISampleQuantityDesc.Slots()[kISampleQuantity_SetValue].Invoke);

  auto lazy = MakeRef<TLazyQuantity>(7.0, "mg", Dose);
  lazy->SetNativeSlotTable(table);
  TNativeRef ref = BindNative(TRef<ISampleQuantity>(lazy.get()), ISampleQuantityDesc);
  TRef<IInterface> unit = CallNativeInterfaceGetter(ref, kISampleQuantity_GetUnit);
  EXPECT_EQ(Supports<IRTTIElement>(unit)->GetName(), "p1");
  EXPECT_EQ(CallInterfaceMethod0(ref, kISampleQuantity_GetValue).Kind(), TNativeKind::Interface);
  EXPECT_EQ(lazy->Asked, (std::vector<int>{1, 0}));
  // Setters and the direct call stay the native class's.
  CallFloatSetter(ref, kISampleQuantity_SetValue, 2.0);
  EXPECT_EQ(lazy->TSampleQuantity::GetValue(), 2.0);
  // An object without its own table is called through the interface's.
  TNativeRef plain = BindNative(TRef<ISampleQuantity>(MakeSampleQuantity(1, "g")), ISampleQuantityDesc);
  EXPECT_EQ(CallFloatGetter(plain, kISampleQuantity_GetValue), 1.0);
}

TEST_F(NativeInvocation, MoreThanThirtyTwoLazyGettersAreRefusedAndTheTableKept) {
  auto big = MakeRef<TRTTIClass>("Big", Quantity);
  big->SetNativeType(&ISampleQuantityDesc);
  for (int index = 3; index <= 33; ++index) {
    AddSlotProperty(big, "p" + std::to_string(index), Real, kISampleQuantity_GetValue);
  }
  ExpectRaises<EebRTTIException>(
      [&] { big->GetLazyLoaderVTable(); },
      "Unable to create property thunk for class Big.p32 index 32 - increase list size");
  EXPECT_NE(big->GetLazyLoaderVTable(), nullptr);
  big->Clear();
}

// A class that says when it is freed.
class TWatchedClass : public TRTTIClass {
 public:
  TWatchedClass(const std::string& name, const TRef<IRTTIClass>& ancestor, bool& freed)
      : TRTTIClass(name, ancestor), FFreed(freed) {}
  ~TWatchedClass() override { FFreed = true; }

 private:
  bool& FFreed;
};

TEST_F(NativeInvocation, AnInstanceHoldingItsClassesLastReferenceFreesCleanly) {
  bool freed = false;
  TRef<IRTTIClass> cls = MakeRef<TWatchedClass>("Transient", Quantity, freed);
  AddSlotProperty(cls, "note", String);
  TRef<IRTTIClassInstance> instance = cls->CreateInstance();
  *InstanceSlot(instance.get(), 1) = TRef<IInterface>(static_cast<IRTTIElement*>(MakeRef<TRTTIElement>("n").get()));
  cls = nullptr;
  EXPECT_FALSE(freed);
  EXPECT_EQ(instance->GetInstanceType()->GetName(), "Transient");
  instance = nullptr;
  EXPECT_TRUE(freed);
}

TEST_F(NativeInvocation, TheClonerNamesItselfAndSlotTablesCopy) {
  TNativeClassCloner unnamed(&SampleQuantityFactory(), 0, 2, Dose.get(), "");
  EXPECT_EQ(unnamed.Name(), "TCloned_SampleQuantity");
  EXPECT_EQ(unnamed.NewFieldBase(), 1);
  TNativeClassCloner longName(&SampleQuantityFactory(), 0, 0, Dose.get(), std::string(300, 'x'));
  EXPECT_EQ(longName.Name().size(), 255u);
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { TNativeClassCloner(nullptr, 0, 0, Dose.get(), ""); }, "TNativeClassCloner: no ancestor class");
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { TNativeClassCloner(&SampleQuantityFactory(), -1, 0, Dose.get(), ""); },
      "TNativeClassCloner: negative count");

  auto copy = CopyInterfaceTable(ISampleQuantityDesc.Slots());
  TNativeInvoke describe = (*copy)[kISampleQuantity_Describe].Invoke;
  TNativeInvoke count = (*copy)[kISampleQuantity_GetCount].Invoke;
  copy->OverrideMethod(describe, count, kISampleQuantitySlotCount);
  EXPECT_EQ((*copy)[kISampleQuantity_Describe].Invoke, count);
  EXPECT_EQ(ISampleQuantityDesc.Slots()[kISampleQuantity_Describe].Invoke, describe);
  ExpectRaises<EEbInvocationException>(
      [&] { copy->OverrideMethod(describe, count, kISampleQuantity_Describe); },
      "TNativeClassCloner: unable to override method (reference not found)");
}

// Quantities of classes of their own, which nothing else in the process extends.
template <int N>
class TNumberedQuantity final : public TSampleQuantity {
 public:
  TNumberedQuantity() : TSampleQuantity(1.0, "mg") {}
};

template <int... N>
void ExtendOneOfEach(const TRef<IRTTIClass>& modelClass, std::integer_sequence<int, N...>) {
  (MakeRef<TNumberedQuantity<N + 100>>()->Extend(modelClass, 0), ...);
}

TEST(ExtendedClasses, AClassIsRecordedWhenAnInstanceFirstGetsARecordAndStaysRecorded) {
  // Readers skip the record of a class that was never recorded, so every way a record is made
  // must record the class before anyone can see the record.
  auto plain = MakeRef<TNumberedQuantity<1>>();
  auto modelled = MakeRef<TNumberedQuantity<2>>();
  auto loaded = MakeRef<TNumberedQuantity<3>>();
  auto model = MakeRef<TRTTIClass>("Numbered");
  const int before = ExtendedClassesGeneration();
  EXPECT_FALSE(InstancesOfClassExtended(typeid(TNumberedQuantity<1>)));
  EXPECT_FALSE(InstancesOfClassExtended(typeid(TNumberedQuantity<2>)));
  // Taking away a slot table that was never given makes no record.
  plain->SetNativeSlotTable(nullptr);
  EXPECT_FALSE(plain->Extended());
  EXPECT_FALSE(InstancesOfClassExtended(typeid(TNumberedQuantity<1>)));
  EXPECT_EQ(ExtendedClassesGeneration(), before);

  modelled->Extend(model, 1);
  EXPECT_TRUE(InstancesOfClassExtended(typeid(TNumberedQuantity<2>)));
  EXPECT_FALSE(InstancesOfClassExtended(typeid(TNumberedQuantity<1>)));
  const int afterModel = ExtendedClassesGeneration();
  EXPECT_NE(afterModel, before);
  // A second instance of a recorded class changes nothing a reader keeps.
  MakeRef<TNumberedQuantity<2>>()->Extend(model, 1);
  EXPECT_EQ(ExtendedClassesGeneration(), afterModel);

  auto table = CopyInterfaceTable(ISampleQuantityDesc.Slots());
  loaded->SetNativeSlotTable(table.get());
  EXPECT_TRUE(InstancesOfClassExtended(typeid(TNumberedQuantity<3>)));
  EXPECT_NE(ExtendedClassesGeneration(), afterModel);
  // The record outlives the instance: values made before may still carry one.
  modelled = nullptr;
  EXPECT_TRUE(InstancesOfClassExtended(typeid(TNumberedQuantity<2>)));

  // Past the length of the list every class counts as extended, the plain one too.
  ExtendOneOfEach(model, std::make_integer_sequence<int, 40>{});
  EXPECT_TRUE(InstancesOfClassExtended(typeid(TNumberedQuantity<1>)));
  EXPECT_FALSE(plain->Extended());
  model->Clear();
}

// Records what the class model hands a serializer.
class TRecordingSerializer : public TebInterfacedObject, public virtual IRTTISerializer {
 public:
  void SerializeName(const std::string& name) override { Parts.push_back("name " + name); }
  void SerializeReference(const TRef<IInterface>& item) override {
    auto element = Supports<IRTTIElement>(item);
    Parts.push_back("reference " + (element ? element->GetName() : item ? "object" : "null"));
  }
  void SerializeList(const TRef<IRTTIElementList>&) override { Parts.push_back("list"); }
  void SerializeElement(const TRef<IRTTIElement>& element) override {
    Parts.push_back("element " + element->GetName());
  }
  void SerializeInstance(const TRef<IRTTIClassInstance>&) override { Parts.push_back("instance"); }
  std::vector<std::string> Parts;
};

TEST_F(NativeInvocation, TheInstanceBaseAnswersItsOwnOperationsAndRaisesForTheAbstractOnes) {
  TRef<IRTTIClassInstance> instance = Quantity->CreateInstance();
  ExpectRaises<EebRTTIException>([&] { instance->GetasString(); },
                                 "abstract operation GetasString of TSampleQuantity");
  ExpectRaises<EebRTTIException>([&] { instance->SetPropertyValue(0, nullptr); },
                                 "abstract operation SetPropertyValue of TSampleQuantity");
  auto serializer = MakeRef<TRecordingSerializer>();
  instance->ReadSerializer(serializer);
  instance->WriteSerializer(serializer);
  TRTTIThunk_Getter getter = instance->GetInstanceGetter();
  EXPECT_EQ(getter.Code(getter.Data), instance);
  Dose->SerializeParts(serializer);
  EXPECT_EQ(serializer->Parts, (std::vector<std::string>{
                                   "reference object", "instance", "name Dose", "reference Dose",
                                   "name route", "reference String", "name repeats",
                                   "reference Integer", "reference Quantity", "reference null"}));
}

TEST_F(NativeInvocation, PreparingForThreadsFillsTheCachesOfEveryClass) {
  auto scope = MakeRef<TRTTIScope>("Model", false);
  scope->GetMembers()->Add(Quantity);
  scope->GetMembers()->Add(Dose);
  Dose->SetNativeType(&ISampleQuantityDesc);
  auto* dose = dynamic_cast<TRTTIClass*>(Dose.get());
  EXPECT_EQ(dose->ClonedImplementation(), nullptr);
  scope->PrepareForMultiThreading();
  EXPECT_NE(dose->ClonedImplementation(), nullptr);
  EXPECT_EQ(Route->GetPropertyIndex(), 3);
  EXPECT_NE(Dose->GetLazyLoaderVTable(), nullptr);
}

TEST_F(NativeInvocation, TheReaderListsEntriesWithTheirParametersAndCountsSlots) {
  TRef<INativeInterface> sample = NewNativeInterface(ISampleQuantityDesc);
  EXPECT_EQ(sample->GetGUID(), GUIDLiteral("7C2E5A41-9B3D-4F60-8E1A-2D4B6C8E0F13"));
  EXPECT_EQ(sample->GetMethodCount(), 9);
  const TNativeMethodList& methods = sample->GetMethodList();
  ASSERT_EQ(methods.size(), 10u);
  EXPECT_EQ(methods[5]->GetName(), "Add");
  EXPECT_EQ(methods[5]->GetMethodKind(), 1);
  ASSERT_EQ(methods[5]->GetParameters().size(), 2u);
  EXPECT_EQ(methods[5]->GetParameters()[0]->GetName(), "Self");
  EXPECT_EQ(methods[5]->GetParameters()[1]->GetParamType()->GetName(), "ISampleQuantity");
  EXPECT_EQ(methods[5]->GetParameters()[1]->GetParamType()->GetTypeInfo(), &ISampleQuantityDesc);
  EXPECT_EQ(methods[5]->GetResultType()->GetName(), "ISampleQuantity");
  EXPECT_EQ(methods[6]->GetResultType()->GetName(), "");
  TRef<INativeInterface> root = sample->GetAncestor();
  ASSERT_TRUE(root);
  EXPECT_EQ(&root->GetIntf(), &IInterfaceDesc);
  EXPECT_TRUE(root->GetMethodList().empty());
  EXPECT_EQ(root->GetMethodCount(), 3);
  EXPECT_EQ(root->GetAncestor(), nullptr);
  EXPECT_TRUE(sample->HasAncestor(IInterfaceDesc));
  EXPECT_FALSE(sample->HasAncestor(ISampleQuantityDesc));
  EXPECT_TRUE(InterfaceInheritsFrom(ISampleQuantityDesc, ISampleQuantityDesc));
  EXPECT_FALSE(InterfaceInheritsFrom(IInterfaceDesc, ISampleQuantityDesc));
  static constexpr TNativeInterfaceDesc notAnInterface{.Kind = 7, .Name = "TRecord"};
  EXPECT_FALSE(InterfaceInheritsFrom(notAnInterface, notAnInterface));
}

}  // namespace
}  // namespace halyard
