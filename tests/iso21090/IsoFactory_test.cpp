// The Factory: every operation called through its slot as a rule calls it, answering a value of
// the class it is named after that holds the very argument objects; the operations that do
// something else; BL, HIST_X and absent arguments.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLString.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/native/NativeInterface.h"
#include "rtti/native/NativeValue.h"

namespace halyard {
namespace {

class IsoFactory : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
    factory = MakeRef<TFactory>();
    self = BindNative(TRef<IFactory>(factory.get()), IFactoryDesc);
  }
  void TearDown() override { ReleaseOCLRegistry(); }

  // A new instance of the class registered for the interface named `intf`.
  static TRef<IInterface> Instance(std::string_view intf) {
    const TNativeInterfaceDesc* desc = OCLRegistry().FindIntfTypeByName(std::string(intf));
    EXPECT_TRUE(desc) << intf;
    TRef<IRTTIClass> aClass = desc ? OCLRegistry().FindClassByTypeInfo(desc) : nullptr;
    EXPECT_TRUE(aClass) << intf;
    TRef<IRTTIClassInstance> made = aClass ? aClass->CreateInstance() : nullptr;
    EXPECT_TRUE(made) << intf;
    return TRef<IInterface>(made.get());
  }
  // The object the getter `Get<property>` of `value` (under the interface `intf`) answers: the
  // most derived getter of that name, as a rule reaches the typed item of a member.
  static IInterface* Held(const TRef<IInterface>& value, std::string_view intf,
                          const std::string& property) {
    const TNativeInterfaceDesc* desc = OCLRegistry().FindIntfTypeByName(std::string(intf));
    TNativeRef bound = BindNative(value, *desc);
    std::span<const int> slots = bound.Table().SlotsNamed("Get" + property);
    EXPECT_FALSE(slots.empty()) << intf << ".Get" << property;
    return slots.empty() ? nullptr : CallInterfaceMethod0(bound, slots.back()).AsInterface();
  }
  TNativeValue Call(const std::string& name, std::initializer_list<TNativeValue> args) {
    return CallByName(self, name, std::span<const TNativeValue>(args.begin(), args.size()));
  }
  static std::string ClassOf(IInterface* value) {
    auto* any = InterfaceCast<IOCLAny>(value);
    return any && any->GetInstanceType() ? OCLClassName(any->GetInstanceType()) : "<none>";
  }

  TRef<TFactory> factory;
  TNativeRef self;
};

TRef<IOCLString> FactoryText(const char* text) {
  return TRef<IOCLString>(OCLNewString(text).get());
}

bool NameStartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The operations written by hand; TheOtherOperations and the tests below cover them.
const std::set<std::string> kFactoryWritten = {"ANY",      "BL",        "Code",        "Decimal",
                                               "Uid",      "Uri",       "HXIT",        "CD_LOINC",
                                               "CD_LOCAL", "CD_SNOMED", "CD_SNOMED_CT", "Now", "TS"};

// Every other operation makes a value of the class of its own name (HIST_X a LIST_X) whose
// fields are the arguments themselves, each a fresh instance of the parameter's class.
TEST_F(IsoFactory, EveryOperationMakesItsClassHoldingTheArgumentsThemselves) {
  int made = 0;
  for (const TNativeSlot& slot : IFactoryDesc.OwnSlots) {
    std::string name(slot.Name);
    if (kFactoryWritten.contains(name) || NameStartsWith(name, "set_") ||
        NameStartsWith(name, "HIST_"))
      continue;
    SCOPED_TRACE(name);
    std::vector<TNativeValue> args;
    for (const TNativeParam& param : slot.Params)
      args.emplace_back(Instance(param.Type.Name).get());
    try {
      TNativeValue result = CallByName(self, name, args);
      TRef<IInterface> value(result.AsInterface());
      ASSERT_TRUE(value);
      EXPECT_EQ(ClassOf(value.get()), "iso_21090_datatypes::" + name);
      bool member = NameStartsWith(name, "BAG_") || NameStartsWith(name, "DSET_") ||
                    NameStartsWith(name, "LIST_");
      for (std::size_t i = 0; i < slot.Params.size(); ++i) {
        std::string property = member ? "item" : std::string(slot.Params[i].Name);
        EXPECT_EQ(Held(value, slot.Result.Name, property), args[i].AsInterface()) << property;
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    ++made;
  }
  EXPECT_GE(made, 69);  // the classes of this tree; the others come as their rows do
}

TEST_F(IsoFactory, TheOtherOperations) {
  TRef<IOCLString> text = FactoryText("x");
  TRef<IOCLReal> real = OCLNewReal(2.5);
  for (const char* name : {"Code", "Uid", "Uri"})
    EXPECT_EQ(Call(name, {text}).AsInterface(), static_cast<IInterface*>(text.get())) << name;
  EXPECT_EQ(Call("Decimal", {real}).AsInterface(), static_cast<IInterface*>(real.get()));
  for (const TNativeSlot& slot : IFactoryDesc.OwnSlots) {
    if (!NameStartsWith(slot.Name, "set_")) continue;
    TRef<IInterface> set = Instance(slot.Params[0].Type.Name);
    EXPECT_FALSE(Call(std::string(slot.Name), {set}).AsInterface()) << slot.Name;
  }

  auto flavor = TRef<INullFlavor>(TNullFlavor::CreateValued("UNK").get());
  TRef<IANY> any = factory->ANY(text, flavor, FactoryText("ignored"));
  EXPECT_EQ(ClassOf(any.get()), "iso_21090_datatypes::ANY");
  EXPECT_EQ(any->GetflavorId().get(), text.get());
  EXPECT_EQ(any->GetnullFlavor().get(), flavor.get());

  // AD and II without their HL7 version 2 forms.
  EXPECT_FALSE(factory->AD(nullptr, nullptr, nullptr, nullptr)->GetasXAD());
  EXPECT_FALSE(factory->II(nullptr, text, nullptr, nullptr, text, nullptr)->GetasHD());

  // HXIT: a new empty OCL value, whatever it is given, also nothing.
  TRef<IOCLAny> first = factory->HXIT(nullptr, nullptr, nullptr, nullptr);
  TRef<IOCLAny> second = factory->HXIT(text, text, text, text);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(ClassOf(first.get()), "System::Any");

  // The coded values, with their code systems; the code is the object given.
  struct CodedCase {
    TRef<ICD> made;
    const char* system;
    const char* systemName;
  };
  TRef<IOCLString> loinc = FactoryText("2345-7");
  const CodedCase cases[] = {
      {factory->CD_LOINC(loinc), "2.16.840.1.113883.6.1", "LOINC"},
      {factory->CD_LOCAL(loinc, FactoryText("lab")), nullptr, "lab"},
      {factory->CD_SNOMED(loinc, FactoryText("Glucose")), "2.16.840.1.113883.6.96", "SNOMED-CT"},
      {factory->CD_SNOMED_CT(loinc), "2.16.840.1.113883.6.96", "SNOMED-CT"},
  };
  for (const CodedCase& c : cases) {
    SCOPED_TRACE(c.systemName);
    EXPECT_EQ(ClassOf(c.made.get()), "iso_21090_datatypes::CD");
    EXPECT_EQ(c.made->Getcode().get(), loinc.get());
    if (c.system)
      EXPECT_EQ(c.made->GetcodeSystem()->GetasString(), c.system);
    else
      EXPECT_FALSE(c.made->GetcodeSystem());
    EXPECT_EQ(c.made->GetcodeSystemName()->GetasString(), c.systemName);
  }
  EXPECT_EQ(cases[2].made->GetdisplayName()->Getlanguage()->GetasString(), "en");
  // No look-up service here: the display name is the code.
  EXPECT_EQ(cases[3].made->GetdisplayName()->Getvalue()->GetasString(), "2345-7");

  // The Factory itself, made either way.
  TRef<TFactory> again = TFactory::CreateValued(nullptr);
  EXPECT_EQ(ClassOf(static_cast<IFactory*>(again.get())), "iso_21090_datatypes::Factory");
  EXPECT_EQ(again->GetInstanceType().get(), factory->GetInstanceType().get());
}

TEST_F(IsoFactory, BLAnswersTheSharedConstantsAndNIWithoutAValue) {
  for (TRTTIExtendedBoolean state : {rtti_false, rtti_true, rtti_unknown}) {
    TRef<IBL> made = factory->BL(TOCLBoolean::BooleanValue(state));
    EXPECT_EQ(made.get(), TBL::BooleanValue(state).get()) << state;
    EXPECT_EQ(factory->BL(TOCLBoolean::BooleanValue(state)).get(), made.get());
  }
  // Through the slot, as a rule calls it.
  EXPECT_EQ(Call("BL", {OCLBooleanUnknown()}).AsInterface(),
            static_cast<IInterface*>(TBL::BooleanValue(rtti_unknown).get()));
  TRef<IBL> absent = factory->BL(nullptr);
  ASSERT_TRUE(absent);
  EXPECT_NE(absent.get(), TBL::BooleanValue(rtti_unknown).get());
  EXPECT_EQ(absent->GetnullFlavor()->GetasString(), "NI");
  EXPECT_EQ(ClassOf(absent.get()), "iso_21090_datatypes::BL");
}

// HIST_X: a new LIST over the ancestor's own sequence, shared; none for an ancestor without one;
// "NI" without an ancestor.
TEST_F(IsoFactory, HistoryListsShareTheAncestorsSequence) {
  int lists = 0;
  for (const TNativeSlot& slot : IFactoryDesc.OwnSlots) {
    if (!NameStartsWith(slot.Name, "HIST_")) continue;
    std::string name(slot.Name);
    std::string list = "LIST_" + name.substr(5);
    SCOPED_TRACE(name);
    TRef<IInterface> ancestor = Instance(slot.Params[0].Type.Name);
    TRef<IInterface> sequence = Instance("ISequence_" + name.substr(5) + "_");
    const TNativeInterfaceDesc* desc =
        OCLRegistry().FindIntfTypeByName(std::string(slot.Params[0].Type.Name));
    CallByName(BindNative(ancestor, *desc), "Setitem",
               std::vector<TNativeValue>{TNativeValue(sequence.get())});

    TRef<IInterface> made(Call(name, {ancestor}).AsInterface());
    ASSERT_TRUE(made);
    EXPECT_NE(made.get(), ancestor.get());
    EXPECT_EQ(ClassOf(made.get()), "iso_21090_datatypes::" + list);
    EXPECT_EQ(Held(made, slot.Result.Name, "item"), sequence.get());

    TRef<IInterface> empty(Call(name, {Instance(slot.Params[0].Type.Name)}).AsInterface());
    EXPECT_FALSE(Held(empty, slot.Result.Name, "item"));
    TRef<IInterface> none(
        Call(name, {TNativeValue(static_cast<IInterface*>(nullptr))}).AsInterface());
    ASSERT_TRUE(none);
    EXPECT_EQ(InterfaceCast<IANY>(none.get())->GetnullFlavor()->GetasString(), "NI");
    ++lists;
  }
  EXPECT_EQ(lists, 17);  // every element type, CO, MO and RTO included
  // Changes through either list are seen by both.
  auto sequence = MakeRef<TSequence_CD_>();
  TRef<ILIST_CD> ancestor(TLIST_CD::CreateValued(TRef<ISequence_CD_>(sequence.get())).get());
  TRef<ILIST_CD> history = factory->HIST_CD(ancestor);
  history->GetitemTyped()->Add(TRef<IOCLAny>(TCD::CreateLOINC(FactoryText("2345-7")).get()));
  EXPECT_EQ(ancestor->GetitemTyped()->GetCount(), 1);
}

// Now and TS: the current time, the two words, and any other text read as a time stamp (its
// errors pass through); no text is "NI".
TEST_F(IsoFactory, NowAndTimeStampTexts) {
  auto digits = [](const TRef<ITS>& ts) { return dynamic_cast<TTS&>(*ts).Getdigits(); };
  EXPECT_EQ(digits(factory->Now()), 20);
  EXPECT_EQ(digits(factory->TS(OCLNewString("now"))), 20);
  EXPECT_EQ(digits(factory->TS(OCLNewString("today"))), 14);
  EXPECT_EQ(factory->TS(OCLNewString("20200304"))->Getvalue()->GetasString(), "20200304");
  EXPECT_THROW(factory->TS(OCLNewString("Now")), EQDException);
  EXPECT_EQ(factory->TS(nullptr)->GetnullFlavor()->GetasString(), "NI");
}

// Every operation of the Factory's 178 is generated, written here or waiting for its class.
TEST_F(IsoFactory, OperationsBuiltAndWaiting) {
  std::set<std::string> names;
  for (const TNativeSlot& slot : IFactoryDesc.OwnSlots) names.insert(std::string(slot.Name));
  int waiting = 0;
  for (const TIsoDeferredOperation& op : IsoDeferredOperations()) {
    ASSERT_STREQ(op.ClassName, "iso_21090_datatypes::Factory");
    EXPECT_FALSE(names.contains(op.Operation)) << op.Operation;
    std::string name = op.Operation;
    bool later = false;
    for (const char* family : {"CO", "MO", "RTO", "IVL_", "QS", "PIVL_", "EIVL_", "UVP_", "NPPD_"})
      later = later || NameStartsWith(name, family);
    for (const char* element : {"_CO", "_MO", "_RTO"}) later = later || name.ends_with(element);
    EXPECT_TRUE(later) << name << " waits for " << op.Missing;
    ++waiting;
  }
  EXPECT_EQ(static_cast<int>(names.size()) + waiting, 178);
  EXPECT_TRUE(names.contains("Now") && names.contains("TS"));
  // Each is a rule-visible operation of the registered class.
  TRef<IRTTIClass> registered = factory->GetInstanceType();
  ASSERT_TRUE(registered);
  EXPECT_EQ(OCLClassName(registered->GetAncestor()), "System::Any");
  for (const std::string& name : names)
    EXPECT_TRUE(registered->Lookup(name, InterfaceIdOf<IRTTIMethod>())) << name;
}

}  // namespace
}  // namespace halyard
