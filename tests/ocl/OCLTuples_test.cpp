// Tuples, class descendants, the null value, type values, strings with properties and native
// objects wrapped as values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <latch>
#include <limits>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "core/Exception.h"
#include "ocl/OCLExceptions.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNative.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"

namespace halyard {
namespace {

// Gives each test a filled registry, since the system classes and the types made for tuples are
// reached through it, and empties it afterwards.
class OCLTuples : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOCL();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

TRef<IRTTIClassInstance> TupleStr(const std::string& v) {
  // The cast to IOCLString settles which way to go up to the instance interface. The returned
  // reference takes its count while the temporary one still holds the string, so the object
  // survives the statement.
  return TRef<IRTTIClassInstance>(static_cast<IOCLString*>(TOCLString::CreateValued(v).get()));
}

// Gives the literal of a value, or the text nil for an empty reference and for an object that is
// no class instance, so an unset property can be compared like any other.
std::string TupleLit(const TRef<IInterface>& value) {
  auto* instance = InterfaceCast<IRTTIClassInstance>(value.get());
  return instance ? instance->GetasLiteral() : std::string("nil");
}

TEST_F(OCLTuples, TuplesMakeTheirClassAndGrowProperties) {
  auto tuple = MakeRef<TOCLTuple>();
  // The tuple was made without a class. Asking for its type creates one below the system Tuple
  // class, and later calls answer that same object.
  TRef<IRTTIClass> type = tuple->GetInstanceType();
  ASSERT_TRUE(type);
  EXPECT_EQ(type->GetName(), "Tuple");
  EXPECT_EQ(type->GetAncestor().get(), OCLRegistry().SystemClasses.Tuple.get());
  EXPECT_TRUE(type->GetIsTuple());
  EXPECT_EQ(tuple->GetInstanceType().get(), type.get());
  EXPECT_EQ(tuple->GetasString(), "<Tuple>");

  // The class has no such property yet, so setting it by name adds one, typed after the value:
  // String here. The next line stores null, which has no type to offer, so that property becomes
  // Any.
  tuple->SetPropertyByName("name", TupleStr("Ann"));
  tuple->SetPropertyByName("empty", nullptr);
  // type was fetched before the properties were set and still sees both, so the tuple extends its
  // class in place rather than switching to a new one.
  ASSERT_EQ(type->GetPropertyCount(), 2);
  EXPECT_EQ(type->GetPropertyByName("empty")->GetPropertyType().get(), OCLRegistry().SystemClasses.Any.get());
  EXPECT_EQ(type->GetPropertyByName("name")->GetPropertyType().get(), OCLRegistry().SystemClasses.String.get());
  EXPECT_EQ(tuple->GetCount(), 2);
  EXPECT_EQ(tuple->GetPropertyByName("empty"), nullptr);
  EXPECT_EQ(TupleLit(tuple->GetPropertyByName("name")), "'Ann'");
  // The class is shared: another tuple of it has the property, empty until stored.
  TRef<IRTTIClassInstance> other = type->CreateInstance();
  ASSERT_TRUE(other);
  EXPECT_EQ(other->GetPropertyByName("name"), nullptr);
  EXPECT_EQ(other->GetPropertyCount(), 2);
  // An exception makes the value undefined, and its text then starts with null although its
  // properties are still stored.
  tuple->AddException("bad");
  EXPECT_EQ(tuple->GetasString(), "null: Tuple");
  TRef<IOCLTuple> anonymous = TOCLTuple::AnonymousTuple();
  ASSERT_TRUE(anonymous);
  // An anonymous tuple gets a class of its own, so properties it grows do not show up in the first
  // tuple's class.
  EXPECT_NE(anonymous->GetInstanceType().get(), type.get());
}

TEST_F(OCLTuples, NullAndTypeValues) {
  auto null = MakeRef<TOCLNull>();
  EXPECT_FALSE(null->IsDefined());
  EXPECT_FALSE(null->oclIsDefined()->GetasBoolean());
  EXPECT_EQ(null->GetasLiteral(), "null");
  // The property belongs to no class the null value knows, and reading it still answers null
  // rather than raising.
  EXPECT_EQ(null->GetProperty(TRef<IRTTIProperty>(MakeRef<TRTTIProperty>("x", nullptr).get())), nullptr);
  EXPECT_EQ(null->GetasString(), "<Any: TOCLNull>");
  TRef<IRTTIClassInstance> checked = TOCLAny::NullCheck(nullptr);
  // NullCheck turns a null reference into a TOCLNull object, so the caller has something to call
  // methods on.
  EXPECT_NE(dynamic_cast<TOCLNull*>(checked.get()), nullptr);

  TRef<IRTTIClass> integer = OCLRegistry().SystemClasses.Integer;
  TRef<IOCLT> a = OCLNewInteger(1)->oclType();
  TRef<IOCLT> b = OCLNewInteger(2)->oclType();
  TRef<IOCLT> other = OCLNewString("x")->oclType();
  // Two type values made from different integers are equal because they stand for the same class;
  // the objects themselves are distinct.
  EXPECT_TRUE(a->isEqual(TRef<IOCLAny>(b.get())));
  EXPECT_TRUE(a->_EQ_(TRef<IOCLAny>(b.get()))->GetasBoolean());
  EXPECT_FALSE(a->isEqual(TRef<IOCLAny>(other.get())));
  EXPECT_FALSE(a->isEqual(nullptr));
  EXPECT_EQ(a->GetasString(), "Integer");
  EXPECT_EQ(AsOCLAny(a.get())->GetOCLClassType().get(), integer.get());
  EXPECT_EQ(a->GetInstanceType().get(), OCLRegistry().SystemClasses.T.get());
  EXPECT_TRUE(OCLNewInteger(1)->oclIsKindOf(a)->GetasBoolean());
  // The check follows the ancestors: Integer descends from Real, so 1 is a kind of Real, while the
  // Real on the next line is not a kind of Integer.
  EXPECT_TRUE(OCLNewInteger(1)->oclIsKindOf(OCLNewReal(1)->oclType())->GetasBoolean());
  EXPECT_FALSE(OCLNewReal(1)->oclIsKindOf(a)->GetasBoolean());
  auto undefined = TOCLT::CreateValued(integer);
  undefined->AddException("gone");
  EXPECT_EQ(undefined->GetasString(), "null< T: TOCLT>");

  TRef<IRTTIClassInstance> all = OCLNewInteger(1)->allInstances();
  ASSERT_NE(InterfaceCast<IOCLSet>(all.get()), nullptr);
  // The set carries the class it was asked for as its instance type, not a Set class, and it is
  // empty although an Integer was just made.
  EXPECT_EQ(all->GetInstanceType().get(), integer.get());
  EXPECT_EQ(InterfaceCast<IOCLSet>(all.get())->GetCount(), 0);
}

TEST_F(OCLTuples, DescendantsReadInheritedPropertiesFromTheirParent) {
  // The anonymous tuple class serves as the parent, so name is inherited and mrn is the one
  // property Patient adds.
  TRef<IRTTIClass> person = TOCLTuple::AnonymousTupleClass();
  person->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(
      MakeRef<TRTTIProperty>("name", OCLRegistry().SystemClasses.String).get())));
  auto patientClass = MakeRef<TRTTIClass>("Patient", person);
  TRef<IRTTIClass> patient(static_cast<IRTTIClass*>(patientClass.get()));
  patient->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(
      MakeRef<TRTTIProperty>("mrn", OCLRegistry().SystemClasses.String).get())));
  auto value = MakeRef<TOCLClassDescendant>(patient);
  ASSERT_TRUE(value->ParentInstance());
  // Inherited properties come first in the numbering. The parent has one, so the properties of
  // Patient itself start at 1.
  EXPECT_EQ(value->PropertyIndexBase(), 1);
  // name belongs to the parent class, so the value is passed on to the parent instance. mrn stays
  // in the descendant, and the parent answers null for it.
  value->SetPropertyByName("name", TupleStr("Ann"));
  value->SetPropertyByName("mrn", TupleStr("42"));
  EXPECT_EQ(TupleLit(value->ParentInstance()->GetPropertyByName("name")), "'Ann'");
  EXPECT_EQ(TupleLit(value->GetPropertyByName("name")), "'Ann'");
  EXPECT_EQ(TupleLit(value->GetPropertyByName("mrn")), "'42'");
  EXPECT_EQ(value->ParentInstance()->GetPropertyByName("mrn"), nullptr);

  // A descendant of String answers IOCLString with its parent instance.
  auto labelClass = MakeRef<TRTTIClass>("Label", OCLRegistry().SystemClasses.String);
  auto label = MakeRef<TOCLClassDescendant>(TRef<IRTTIClass>(static_cast<IRTTIClass*>(labelClass.get())));
  TRef<IInterface> asString = QueryOCLInterface(TRef<IInterface>(static_cast<IOCLAny*>(label.get())),
                                                InterfaceIdOf<IOCLString>());
  ASSERT_TRUE(asString);
  // The answer must be the parent instance itself, not a copy, so that a text set through it is
  // the label's text.
  EXPECT_EQ(asString.get(), static_cast<IInterface*>(InterfaceCast<IOCLString>(label->ParentInstance().get())));
  EXPECT_EQ(QueryOCLInterface(TRef<IInterface>(static_cast<IOCLAny*>(label.get())), InterfaceIdOf<IOCLBag>()),
            nullptr);
}

TEST_F(OCLTuples, StringsOfModelClassesKeepTheirProperties) {
  auto codeClass = MakeRef<TRTTIClass>("Code", OCLRegistry().SystemClasses.String);
  TRef<IRTTIClass> code(static_cast<IRTTIClass*>(codeClass.get()));
  code->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(
      MakeRef<TRTTIProperty>("system", OCLRegistry().SystemClasses.String).get())));
  // Names the implementation CreateInstance has to use, one that holds properties beside its text.
  code->SetInstanceImpl(&TOCLStringDescendant::Factory());
  TRef<IRTTIClassInstance> made = code->CreateInstance();
  ASSERT_NE(dynamic_cast<TOCLStringDescendant*>(made.get()), nullptr);
  made->SetasString("A01");
  // The text and the property are kept apart: setting system leaves A01 as it was. The property
  // can also be read by its number, 0.
  made->SetPropertyByName("system", TupleStr("icd"));
  EXPECT_EQ(made->GetasString(), "A01");
  EXPECT_EQ(made->GetInstanceType().get(), code.get());
  EXPECT_EQ(TupleLit(made->GetPropertyByName("system")), "'icd'");
  EXPECT_EQ(TupleLit(made->GetPropertyValue(0)), "'icd'");
}

// A native interface with a getter and setter per value kind, a getter of a kind without value
// class and a getter that raises.
class ISampleNative : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("9D1E2F30-4A5B-4C6D-8E9F-0A1B2C3D4E5F");
  static constexpr std::string_view kInterfaceName = "ISampleNative";
  virtual double GetWeight() = 0;
  virtual void SetWeight(double value) = 0;
  virtual std::string GetName() = 0;
  virtual std::int32_t GetCount() = 0;
  virtual void SetCount(std::int32_t value) = 0;
  virtual bool GetAwake() = 0;
  // Int64 has no value class to wrap it, which makes this the getter that must not be called.
  virtual std::int64_t GetMood() = 0;
  virtual std::string GetBroken() = 0;
};

// The instance base lets the factory hand the object out as a class instance, and ISampleNative is
// what the slots call.
class TSampleNative : public TRTTIClassInstanceBase, public virtual ISampleNative {
 public:
  double GetWeight() override { return Weight; }
  void SetWeight(double value) override { Weight = value; }
  std::string GetName() override { return "scale"; }
  std::int32_t GetCount() override { return Count; }
  void SetCount(std::int32_t value) override { Count = value; }
  bool GetAwake() override { return true; }
  // Counts its calls, so a test can prove that the getter was left alone and did not merely have
  // its result dropped.
  std::int64_t GetMood() override { return ++MoodCalls; }
  std::string GetBroken() override { throw EOCLException("sensor %s failed", {std::string("A")}); }
  double Weight = 1.5;
  std::int32_t Count = 3;
  int MoodCalls = 0;
};

// Declared ahead because the two functions need each other: Self casts with the description, and
// the slots inside the description call Self.
const TNativeInterfaceDesc& SampleDesc();

ISampleNative* Self(const TNativeRef& self) { return self.As<ISampleNative>(SampleDesc()); }

const TNativeInterfaceDesc& SampleDesc() {
  // The parameter arrays, entries and slots are static because the description views them and is
  // itself kept for the whole run.
  static const TNativeDescParam self[] = {{0, "Self", "ISampleNative", nullptr}};
  static const TNativeDescParam real[] = {{0, "Self", "ISampleNative", nullptr}, {0, "Value", "Real", nullptr}};
  static const TNativeDescParam integer[] = {{0, "Self", "ISampleNative", nullptr}, {0, "Value", "Integer", nullptr}};
  static const TNativeDescEntry entries[] = {
      {"GetWeight", 1, 0, self, "Real", nullptr},    {"SetWeight", 0, 0, real, "", nullptr},
      {"GetName", 1, 0, self, "String", nullptr},    {"GetCount", 1, 0, self, "Integer", nullptr},
      {"SetCount", 0, 0, integer, "", nullptr},      {"GetAwake", 1, 0, self, "Boolean", nullptr},
      {"GetMood", 1, 0, self, "Int64", nullptr},     {"GetBroken", 1, 0, self, "String", nullptr},
  };
  static const TNativeParam realParam[] = {{"Value", {TNativeKind::Real, nullptr, "Real"}}};
  static const TNativeParam intParam[] = {{"Value", {TNativeKind::Integer, nullptr, "Integer"}}};
  using K = TNativeKind;
  using S = TNativeSlotKind;
  // The order has to match the entries, as a slot is found by position. Numbers start after the
  // three slots of IInterface, so GetWeight is 3 and GetMood, the seventh, is 9.
  static const TNativeSlot slots[] = {
      {"GetWeight", "Weight", S::Getter, {}, {K::Real, nullptr, "Real"},
       [](const TNativeRef& s, std::span<const TNativeValue>, TNativeValue& r) { r = TNativeValue(Self(s)->GetWeight()); }},
      {"SetWeight", "Weight", S::Setter, realParam, {},
       [](const TNativeRef& s, std::span<const TNativeValue> a, TNativeValue&) { Self(s)->SetWeight(a[0].AsReal()); }},
      {"GetName", "Name", S::Getter, {}, {K::String, nullptr, "String"},
       [](const TNativeRef& s, std::span<const TNativeValue>, TNativeValue& r) { r = TNativeValue(Self(s)->GetName()); }},
      {"GetCount", "Count", S::Getter, {}, {K::Integer, nullptr, "Integer"},
       [](const TNativeRef& s, std::span<const TNativeValue>, TNativeValue& r) { r = TNativeValue(Self(s)->GetCount()); }},
      {"SetCount", "Count", S::Setter, intParam, {},
       [](const TNativeRef& s, std::span<const TNativeValue> a, TNativeValue&) { Self(s)->SetCount(a[0].AsInteger()); }},
      {"GetAwake", "Awake", S::Getter, {}, {K::Boolean, nullptr, "Boolean"},
       [](const TNativeRef& s, std::span<const TNativeValue>, TNativeValue& r) { r = TNativeValue(Self(s)->GetAwake()); }},
      {"GetMood", "Mood", S::Getter, {}, {K::Int64, nullptr, "Int64"},
       [](const TNativeRef& s, std::span<const TNativeValue>, TNativeValue& r) { r = TNativeValue(Self(s)->GetMood()); }},
      {"GetBroken", "Broken", S::Getter, {}, {K::String, nullptr, "String"},
       [](const TNativeRef& s, std::span<const TNativeValue>, TNativeValue& r) { r = TNativeValue(Self(s)->GetBroken()); }},
  };
  static const TNativeInterfaceDesc desc{
      .Name = "ISampleNative",
      .Parent = &IInterfaceDesc,
      .Guid = ISampleNative::kIID,
      .UnitName = "ocl_test",
      .MethodCount = 8,
      .MethodInfoCount = 8,
      .Entries = entries,
      .Id = &InterfaceIdOf<ISampleNative>,
      .Cast = [](IInterface* o) -> void* { return InterfaceCast<ISampleNative>(o); },
      .OwnSlots = slots,
      .SlotTable = []() -> const TNativeSlotTable& {
        // Built on first request, when desc is complete. Asking for SampleDesc while desc is still
        // being initialised would enter the same static initialisation again.
        static const TNativeSlotTable table = MakeSlotTable(SampleDesc());
        return table;
      },
  };
  return desc;
}

// Points at the newest object without owning it, so it may be used just as long as the value that
// wraps the object is alive.
TSampleNative* LastMade = nullptr;
TRef<IRTTIClassInstance> MakeSample(const TRef<IRTTIClass>&) {
  auto made = MakeRef<TSampleNative>();
  LastMade = made.get();
  // The returned reference takes its own count before the local one lets go, so the object
  // outlives this function.
  return TRef<IRTTIClassInstance>(made.get());
}
const TRTTIFunctionFactory kSampleFactory("TSampleNative", &MakeSample, nullptr, nullptr);

TEST_F(OCLTuples, NativeValuesCallTheirObjectBySlot) {
  OCLRegistry().RegisterPackage("Native", {});
  TRef<IRTTIClass> type = OCLRegistry().BuildNativeInterface("Native", SampleDesc(), &kSampleFactory);
  ASSERT_TRUE(type);
  // Runs the factory and wraps the object it makes, which is how LastMade gets set.
  TRef<IRTTIClassInstance> value = TOCLAny::CreateFromClass(type);
  ASSERT_NE(dynamic_cast<TOCLNativeInterface*>(value.get()), nullptr);
  TSampleNative* native = LastMade;
  ASSERT_NE(native, nullptr);
  // Round brackets mark an object the value had made for itself; the one handed in through
  // CreateValued further down is shown in square brackets.
  EXPECT_EQ(value->GetasString(), "(TSampleNative)");

  TRef<IRTTIClassInstance> weight = value->GetPropertyByName("Weight");
  auto* real = InterfaceCast<IOCLReal>(weight.get());
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->GetasExtended(), 1.5);
  EXPECT_EQ(dynamic_cast<TOCLReal*>(real)->Decimals(), -1);
  EXPECT_EQ(TupleLit(value->GetPropertyByName("Name")), "'scale'");
  EXPECT_EQ(TupleLit(value->GetPropertyByName("Count")), "3");
  EXPECT_EQ(TupleLit(value->GetPropertyByName("Awake")), "true");
  // An exception in a native getter does not reach the reader. It becomes a String with the class
  // name and the formatted message, here with A put in for the placeholder.
  EXPECT_EQ(TupleLit(value->GetPropertyByName("Broken")), "'EOCLException: sensor A failed'");

  // A kind without a value class reads empty, and its getter is not called.
  auto mood = MakeRef<TRTTIProperty>("Mood", OCLRegistry().SystemClasses.Integer);
  // Slot 9 is GetMood: three slots from IInterface, then six before it in the table. The property
  // is declared Integer, yet the slot's own kind decides that nothing is read.
  mood->SetGetterVMTIndex(9);
  EXPECT_EQ(value->GetProperty(TRef<IRTTIProperty>(mood.get())), nullptr);
  EXPECT_EQ(native->MoodCalls, 0);

  value->SetPropertyByName("Weight", TRef<IRTTIClassInstance>(OCLNewReal(2.5).get()));
  EXPECT_EQ(native->Weight, 2.5);
  // Values that do not fit leave the object unchanged.
  value->SetPropertyByName("Weight", TupleStr("heavy"));
  EXPECT_EQ(native->Weight, 2.5);
  // Two to the power of 40 does not fit the 32-bit parameter, so the call is dropped and Count
  // stays 3 instead of taking a cut-off number.
  value->SetPropertyByName("Count", TRef<IRTTIClassInstance>(OCLNewInteger(std::int64_t{1} << 40).get()));
  EXPECT_EQ(native->Count, 3);
  value->SetPropertyByName("Count", TRef<IRTTIClassInstance>(OCLNewInteger(7).get()));
  EXPECT_EQ(native->Count, 7);

  auto wrapped = TOCLNativeInterface::CreateValued(type, TRef<IInterface>(static_cast<ISampleNative*>(native)));
  EXPECT_EQ(wrapped->GetasString(), "[TSampleNative]");
  // Both wrappers hold the same object, so the 7 stored through the first is read through the
  // second.
  EXPECT_EQ(TupleLit(wrapped->GetPropertyByName("Count")), "7");
}

// The item list keeps its first places in itself and moves to storage of its own past them: a
// long run of random changes, with counts that cross that boundary both ways, against a plain
// model of the list's rules (appends, counts raised with empty places and lowered, stores,
// deletes that close the gap, clears; indexes outside the count raise and change nothing). A
// place may keep a number or a short text without its value: it stays as it was stored, bit for
// bit and byte for byte, until a read makes the Real or String, which has it and is the place's
// value from then on; a number that is not finite and a text of more than six bytes get their
// value at once.
TEST_F(OCLTuples, TheItemListKeepsEveryElementAcrossItsOwnAndGrownPlaces) {
  // A fixed pool of 64 distinct strings, kept here so that an element dropped from the list is
  // still alive when it is stored again.
  std::vector<TRef<IOCLAny>> values;
  for (int i = 0; i < 64; ++i)
    values.push_back(TRef<IOCLAny>(static_cast<IOCLString*>(TOCLString::CreateValued(std::to_string(i)).get())));
  using TLimits = std::numeric_limits<double>;
  // Both zeros, the extremes and the smallest subnormal must be kept bit for bit. The infinities
  // and the NaN are the numbers that get a Real at once.
  const double numbers[] = {0.0, -0.0, 1.5, -2.25, 99.9, 1e300, -1e-300, 5e-324, TLimits::max(),
                            TLimits::lowest(), TLimits::infinity(), -TLimits::infinity(),
                            TLimits::quiet_NaN()};
  // Lengths sit on both sides of the six bytes a place can hold: sixsix still fits, seven77 does
  // not. The texts with NUL bytes would come back shorter if the length were found by looking for
  // a terminator.
  const std::string texts[] = {"", "a", "C3", "mmHg", "kg", std::string("\0b\0", 3), "\xff\xfe\x80",
                               "sixsix", "seven77", "a longer text of its own", std::string(6, '\0')};
  auto sameNumber = [](double a, double b) {
    // Comparing bits tells 0.0 from -0.0, which the equality operator would not. Any two NaNs are
    // accepted as the same, since NaN equals nothing by value.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
  };
  // A place of the model: a value, or a number or text whose value no read has made.
  struct TModelPlace {
    // Not counted and used for comparing addresses. The object is kept alive by the pool or by the
    // list, and the model drops its place when the list does.
    IOCLAny* value = nullptr;
    std::optional<double> number;
    std::optional<std::string> text;
  };
  auto realOf = [](IOCLAny* value) { return dynamic_cast<TOCLReal*>(value); };
  auto stringOf = [](IOCLAny* value) { return dynamic_cast<TOCLString*>(value); };
  // The seeds are fixed, so a failure repeats, and the trace in the loop names the seed, step and
  // operation that led to it.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    // n must be above zero, as it is the divisor; that is why operations that pick an existing
    // place first check that count is not 0.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    TOCLGrowableInterfaceList list;
    std::vector<TModelPlace> model;
    for (int step = 0; step < 400; ++step) {
      const int count = static_cast<int>(model.size());
      // Draws 0 to 12. Four of the thirteen add, so lists tend to grow; 12, or an operation whose
      // condition fails, changes nothing and goes straight to the comparison below.
      const int op = below(13);
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " + std::to_string(op));
      if (op < 4) {
        const TRef<IOCLAny>& value = values[static_cast<std::size_t>(below(64))];
        ASSERT_EQ(list.Add(value), count);
        model.push_back({value.get(), std::nullopt, std::nullopt});
      } else if (op == 4) {
        // Half the draws aim at the boundary, from 0 up to one place more than the list holds in
        // itself, and the rest range up to 39. Places gained this way must be empty, as in the
        // model.
        const int to = below(2) ? below(TOCLGrowableInterfaceList::kPlacesHeld + 2) : below(40);
        list.SetCount(to);
        model.resize(static_cast<std::size_t>(to));
      } else if (op == 5 && count > 0) {
        const int at = below(count);
        // One store in four is null, which leaves the place empty without changing the count.
        const TRef<IOCLAny> value = below(4) ? values[static_cast<std::size_t>(below(64))] : nullptr;
        list.SetItems(at, value);
        model[static_cast<std::size_t>(at)] = {value.get(), std::nullopt, std::nullopt};
      } else if (op == 6 && count > 0) {
        const int at = below(count);
        list.Delete(at);
        model.erase(model.begin() + at);
      } else if (op == 7 && below(8) == 0) {
        // Reached on one in eight draws of operation 7, about once in 104 steps, so a run of 400
        // steps has long stretches without a clear.
        list.Clear();
        model.clear();
      } else if (op == 8) {
        // Picks -1 to -3, or count to count + 2. The index equal to count is the edge that matters
        // most, since it may lie inside the capacity.
        const int outside = below(2) ? -1 - below(3) : count + below(3);
        EXPECT_THROW(list.GetItems(outside), EListError);
        EXPECT_THROW(list.SetItems(outside, values[0]), EListError);
        EXPECT_THROW(list.SetNumber(outside, 1.0), EListError);
        EXPECT_THROW(list.SetText(outside, "x"), EListError);
        // The model is left alone after these calls, so the comparison at the end of the step also
        // proves that none of them changed the list.
        EXPECT_THROW(list.Delete(outside), EListError);
      } else if (op == 9 && count > 0) {
        const int at = below(count);
        const double number = numbers[below(static_cast<int>(std::size(numbers)))];
        list.SetNumber(at, number);
        TModelPlace& place = model[static_cast<std::size_t>(at)];
        if (std::isfinite(number)) {
          place = {nullptr, number, std::nullopt};
        } else {
          // Kept as a Real from the start.
          TOCLReal* real = realOf(list.Place(at).ValueIfMade());
          // ValueIfMade does not create anything, so a result here proves that SetNumber itself
          // made the Real.
          ASSERT_NE(real, nullptr);
          EXPECT_TRUE(sameNumber(real->Value(), number));
          place = {real, std::nullopt, std::nullopt};
        }
      } else if (op == 10 && count > 0) {
        const int at = below(count);
        const std::string& text = texts[below(static_cast<int>(std::size(texts)))];
        list.SetText(at, text);
        TModelPlace& place = model[static_cast<std::size_t>(at)];
        // The bound is read from the place type, so the model follows if the number of bytes held
        // changes; the sample texts would then need new lengths.
        if (text.size() <= TOCLItemPlace::kTextHeld) {
          place = {nullptr, std::nullopt, text};
        } else {
          // Kept as a String from the start.
          TOCLString* string = stringOf(list.Place(at).ValueIfMade());
          ASSERT_NE(string, nullptr);
          EXPECT_EQ(string->Text(), text);
          place = {string, std::nullopt, std::nullopt};
        }
      } else if (op == 11 && count > 0) {
        // A read of a kept value makes it once.
        const int at = below(count);
        TModelPlace& place = model[static_cast<std::size_t>(at)];
        // Places that already have a value are skipped. For a kept one, this read is the moment it
        // turns into an object.
        if (place.number || place.text) {
          IOCLAny* made = list.GetItems(at);
          if (place.number) {
            TOCLReal* real = realOf(made);
            ASSERT_NE(real, nullptr);
            EXPECT_TRUE(sameNumber(real->Value(), *place.number));
            EXPECT_EQ(real->Decimals(), -1);
          } else {
            TOCLString* string = stringOf(made);
            ASSERT_NE(string, nullptr);
            EXPECT_EQ(string->Text(), *place.text);
          }
          // A second read must give the same object, not another one made from the same number or
          // text. From here on the model treats it as an ordinary value.
          EXPECT_EQ(list.GetItems(at), made);
          place = {made, std::nullopt, std::nullopt};
        }
      }
      ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
      ASSERT_GE(list.Capacity(), list.Count());
      for (int i = 0; i < list.Count(); ++i) {
        const TModelPlace& place = model[static_cast<std::size_t>(i)];
        double number = 0;
        // Filled beforehand so that a kept empty text counts as read just when HeldText really
        // clears this string.
        std::string text = "stale";
        // The held contents are checked without GetItems, which would make the value and so end
        // the state being checked.
        ASSERT_EQ(list.Place(i).HeldNumber(number), place.number.has_value()) << "index " << i;
        ASSERT_EQ(list.Place(i).HeldText(text), place.text.has_value()) << "index " << i;
        if (place.number) {
          EXPECT_TRUE(sameNumber(number, *place.number)) << "index " << i;
        }
        if (place.text) {
          EXPECT_EQ(text, *place.text) << "index " << i;
        }
        if (place.number || place.text) {
          EXPECT_EQ(list.Place(i).ValueIfMade(), nullptr) << "index " << i;
        } else {
          // Reading is harmless here, as the place has either its value or nothing; an empty one
          // must answer null.
          ASSERT_EQ(list.GetItems(i), place.value) << "index " << i;
        }
      }
    }
  }
}

// Readers on several threads that ask at once for the value of a kept number or text all get
// the one Real or String the place then holds, counted once by it.
TEST_F(OCLTuples, AKeptValueIsMadeOnceWhateverTheThreadsThatReadIt) {
  constexpr int kThreads = 8;
  // Which thread comes first is up to the scheduler, so the race is run a hundred times: even
  // rounds keep a number, odd ones a text. The numbers are finite and the texts at most two bytes
  // long, so none gets its value early.
  for (int round = 0; round < 100; ++round) {
    TOCLGrowableInterfaceList list;
    list.SetCount(1);
    const bool text = round % 2 == 1;
    if (text)
      list.SetText(0, std::to_string(round));
    else
      list.SetNumber(0, 0.5 + round);
    // Lets all the readers go together once the last has arrived; without it the first could
    // finish before the others had started.
    std::latch start(kThreads);
    std::vector<IOCLAny*> seen(kThreads, nullptr);
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; ++t)
      readers.emplace_back([&, t] {
        start.arrive_and_wait();
        // Each thread writes its own element of a vector that no longer grows, so no lock is
        // needed, and the results are read after the joins.
        seen[static_cast<std::size_t>(t)] = list.GetItems(0);
      });
    for (std::thread& reader : readers) reader.join();
    IOCLAny* value = list.GetItems(0);
    for (IOCLAny* one : seen) ASSERT_EQ(one, value);
    if (text) {
      auto* string = dynamic_cast<TOCLString*>(value);
      ASSERT_NE(string, nullptr);
      EXPECT_EQ(string->Text(), std::to_string(round));
    } else {
      auto* real = dynamic_cast<TOCLReal*>(value);
      ASSERT_NE(real, nullptr);
      EXPECT_EQ(real->Value(), 0.5 + round);
    }
    // The list's own count and the one taken here.
    EXPECT_EQ(value->_AddRef(), 2);
    value->_Release();
  }
}

// A number or text a tuple keeps reads as the Real or String made of it: the same texts, the
// same property value, and one value that stays the value once read (a caller that changes it
// changes the tuple's); a class below the tuple gets the value at once.
TEST_F(OCLTuples, ATupleReadsItsKeptValueAsTheValueMadeOfIt) {
  auto type = MakeRef<TRTTIClass>("Sample", OCLRegistry().SystemClasses.Tuple);
  type->SetIsTuple(true);
  auto valueProperty = MakeRef<TRTTIProperty>("value", OCLRegistry().SystemClasses.Real);
  type->AddMember(valueProperty);
  // Gives the new property its number, which a tuple needs to find the place for it.
  type->RebuildPropertyList();
  const TRef<IRTTIClass> cls(static_cast<IRTTIClass*>(type.get()));
  const TRef<IRTTIProperty> prop(static_cast<IRTTIProperty*>(valueProperty.get()));
  for (double number : {0.0, -0.0, 12.5, -3.75, 1e-7, 123456789.125, 1e300,
                        std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(number);
    auto kept = MakeRef<TOCLTuple>(cls);
    auto stored = MakeRef<TOCLTuple>(cls);
    // The same number goes in two ways, kept bare in one tuple and stored as a Real in the other,
    // and the two must read alike. Infinity is included although it gets its Real at once.
    kept->SetPropertyNumber(prop, number);
    stored->SetProperty(prop, TRef<IInterface>(OCLNewReal(number).get()));
    EXPECT_EQ(TupleLit(kept->GetProperty(prop)), TupleLit(stored->GetProperty(prop)));
    EXPECT_EQ(kept->GetasString(), stored->GetasString());
    TRef<IOCLReal> read = Supports<IOCLReal>(kept->GetProperty(prop));
    ASSERT_TRUE(read);
    EXPECT_EQ(Supports<IOCLReal>(kept->GetProperty(prop)).get(), read.get());
    // Changes the object that was read, not the tuple. The tuple must show 7.25 afterwards, so a
    // read may not hand out a copy or leave the old number behind.
    read->SetasExtended(7.25);
    EXPECT_EQ(TupleLit(kept->GetProperty(prop)), "7.25");
  }
  auto textProperty = MakeRef<TRTTIProperty>("code", OCLRegistry().SystemClasses.String);
  type->AddMember(textProperty);
  // The class has grown since the tuples above were made, but those are gone; the ones made from
  // here on have a place for both properties.
  type->RebuildPropertyList();
  const TRef<IRTTIProperty> code(static_cast<IRTTIProperty*>(textProperty.get()));
  // The empty text must read as a String and not as an unset property, a'b has a quote the literal
  // must treat alike both ways, and the last two are too long to be kept in the place.
  for (const std::string text : {"", "C3", "mmHg", "a'b", "sixsix", "seven77", "a longer text"}) {
    SCOPED_TRACE(text);
    auto kept = MakeRef<TOCLTuple>(cls);
    auto stored = MakeRef<TOCLTuple>(cls);
    kept->SetPropertyText(code, text);
    stored->SetProperty(
        code, TRef<IInterface>(static_cast<IOCLString*>(TOCLString::CreateValued(text).get())));
    EXPECT_EQ(TupleLit(kept->GetProperty(code)), TupleLit(stored->GetProperty(code)));
    EXPECT_EQ(kept->GetasString(), stored->GetasString());
    TRef<IOCLString> read = Supports<IOCLString>(kept->GetProperty(code));
    ASSERT_TRUE(read);
    EXPECT_EQ(Supports<IOCLString>(kept->GetProperty(code)).get(), read.get());
    read->SetasString("changed");
    EXPECT_EQ(TupleLit(kept->GetProperty(code)), "'changed'");
  }
  // A tuple of a class below the tuple keeps its properties its own way.
  auto descendant = MakeRef<TOCLClassDescendant>(cls);
  descendant->SetPropertyNumber(prop, 4.5);
  EXPECT_EQ(TupleLit(descendant->GetProperty(prop)), "4.5");
  descendant->SetPropertyText(code, "C3");
  EXPECT_EQ(TupleLit(descendant->GetProperty(code)), "'C3'");
  // A property the tuple's class does not number is not stored.
  auto other = MakeRef<TOCLTuple>(cls);
  other->SetPropertyNumber(nullptr, 1.0);
  // With no property to number, the call stores nothing and does not raise; the 1.0 must not have
  // slipped into the first place, which belongs to value.
  EXPECT_EQ(TupleLit(other->GetProperty(prop)), "nil");
}

}  // namespace
}  // namespace halyard
