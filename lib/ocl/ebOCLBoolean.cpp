// The three-valued Boolean and its four shared results.
#include "ocl/ebOCLBoolean.h"

#include <array>

#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLString.h"

namespace halyard {

namespace {

constexpr const char* kUnknownToBoolean = "unable to convert extended boolean \"unknown\" value";
constexpr const char* kConstant = "unable to change boolean constant.";

// Holds the owning references to the four results. Null has the value unknown like Unknown, but it
// also carries an exception, so it answers unDefined while Unknown does not.
struct TSharedBooleans {
  TRef<TOCLBooleanConstant> False, True, Unknown, Null;
};
// Function-local, so the holder exists from the first call on, whichever function needs it first.
// Its references stay empty until MakeSharedBooleans fills them.
TSharedBooleans& Shared() {
  static TSharedBooleans shared;
  return shared;
}

// receiver x 3 + argument.
constexpr std::array<TRTTIExtendedBoolean, 9> kAnd = {rtti_false, rtti_false,   rtti_false,
                                                      rtti_false, rtti_true,    rtti_unknown,
                                                      rtti_false, rtti_unknown, rtti_unknown};
// True on either side decides the result, even against unknown: unknown OR true reads entry 2 x 3
// + 1 = 7, which is rtti_true.
constexpr std::array<TRTTIExtendedBoolean, 9> kOr = {rtti_false,   rtti_true, rtti_unknown,
                                                     rtti_true,    rtti_true, rtti_true,
                                                     rtti_unknown, rtti_true, rtti_unknown};
// No single operand decides an exclusive or, so unknown on either side gives unknown.
constexpr std::array<TRTTIExtendedBoolean, 9> kXor = {rtti_false,   rtti_true,    rtti_unknown,
                                                      rtti_true,    rtti_false,   rtti_unknown,
                                                      rtti_unknown, rtti_unknown, rtti_unknown};
// The one table here that is not symmetric, so receiver and argument must not be swapped: false
// implies true is true, true implies false is false.
constexpr std::array<TRTTIExtendedBoolean, 9> kImplies = {rtti_true,    rtti_true, rtti_true,
                                                          rtti_false,   rtti_true, rtti_unknown,
                                                          rtti_unknown, rtti_true, rtti_unknown};

// Keeps a table index within its row: a column above 2 would read the next row's entries.
TRTTIExtendedBoolean Valid(TRTTIExtendedBoolean value) {
  return value <= rtti_unknown ? value : rtti_unknown;
}

// An empty argument reference gives Null, whatever the receiver holds. The Null object passed as
// argument is not empty: it takes part as unknown, so false AND Null is false.
TRef<IOCLBoolean> Table(const std::array<TRTTIExtendedBoolean, 9>& table, TOCLBoolean& self,
                        const TRef<IOCLBoolean>& rhs) {
  if (!rhs) return OCLBooleanNull();
  auto row = Valid(self.Value());
  auto column = Valid(static_cast<TRTTIExtendedBoolean>(rhs->GetasExtendedBoolean()));
  return TOCLBoolean::BooleanValue(table[row * 3 + column]);
}

// Another reference to the same shared object, not a copy.
TRef<IOCLBoolean> AsIntf(const TRef<TOCLBooleanConstant>& value) {
  return TRef<IOCLBoolean>(value.get());
}

}  // namespace

void MakeSharedBooleans() {
  TSharedBooleans& shared = Shared();
  shared.False = MakeRef<TOCLBooleanConstant>(rtti_false);
  shared.True = MakeRef<TOCLBooleanConstant>(rtti_true);
  shared.Unknown = MakeRef<TOCLBooleanConstant>(rtti_unknown);
  shared.Null = MakeRef<TOCLBooleanConstant>(rtti_unknown);
  // The exception alone sets Null apart from Unknown.
  shared.Null->AddException(std::string());
  // Stored only once the object is complete; the release pairs with the acquire in
  // MadeSharedValue. These pointers own nothing, and Null has no slot among them.
  TOCLBoolean::FSharedValues[rtti_false].store(shared.False.get(), std::memory_order_release);
  TOCLBoolean::FSharedValues[rtti_true].store(shared.True.get(), std::memory_order_release);
  TOCLBoolean::FSharedValues[rtti_unknown].store(shared.Unknown.get(), std::memory_order_release);
}

void ReleaseSharedBooleans() {
  // The plain pointers go first, so that none is left pointing at an object whose last reference
  // the next step drops. A later request finds False empty and makes a new set.
  for (std::atomic<IOCLAny*>& value : TOCLBoolean::FSharedValues)
    value.store(nullptr, std::memory_order_release);
  Shared() = TSharedBooleans();
}

TRef<IOCLBoolean> OCLBooleanFalse() { return TOCLBoolean::BooleanValue(rtti_false); }
TRef<IOCLBoolean> OCLBooleanTrue() { return TOCLBoolean::BooleanValue(rtti_true); }
TRef<IOCLBoolean> OCLBooleanUnknown() { return TOCLBoolean::BooleanValue(rtti_unknown); }
TRef<IOCLBoolean> OCLBooleanNull() {
  if (!Shared().Null) MakeSharedBooleans();
  return AsIntf(Shared().Null);
}

// Creation by class gives a TOCLBooleanValue, since a constant refuses the SetValue needed to fill
// a new instance.
const TOCLFactory& TOCLBoolean::Factory() {
  return OCLFactoryOf<TOCLBooleanValue>("TOCLBooleanValue", &IOCLBooleanDesc);
}

// Without a registry the results are made on first need, so values compute before and after it.
TRef<IOCLBoolean> TOCLBoolean::BooleanValue(TRTTIExtendedBoolean value) {
  TSharedBooleans& shared = Shared();
  if (!shared.False) MakeSharedBooleans();
  switch (value) {
    case rtti_false: return AsIntf(shared.False);
    case rtti_true: return AsIntf(shared.True);
    case rtti_unknown: return AsIntf(shared.Unknown);
  }
  // Reached only for a value outside the three: the caller gets an empty reference, not Unknown.
  return nullptr;
}

// Lends the object without taking a reference. The value indexes the array directly, so it must be
// one of the three.
IOCLAny* TOCLBoolean::MadeSharedValue(TRTTIExtendedBoolean value) {
  if (!Shared().False) MakeSharedBooleans();
  return FSharedValues[value].load(std::memory_order_acquire);
}

TRef<IOCLBoolean> TOCLBoolean::BooleanValue(bool value) {
  return BooleanValue(value ? rtti_true : rtti_false);
}
TRef<IOCLBoolean> TOCLBoolean::BooleanFalse() { return BooleanValue(rtti_false); }
TRef<IOCLBoolean> TOCLBoolean::BooleanTrue() { return BooleanValue(rtti_true); }

bool TOCLBoolean::GetasBoolean() {
  TRTTIExtendedBoolean value = Value();
  // Null raises here too, because its value is unknown.
  if (value == rtti_unknown) throw EOCLException(kUnknownToBoolean);
  return value == rtti_true;
}

// Out-of-range numbers become unknown: 7 and -1 both do.
void TOCLBoolean::SetasExtendedBoolean(std::int32_t value) {
  SetValue(value >= rtti_false && value <= rtti_unknown ? static_cast<TRTTIExtendedBoolean>(value)
                                                        : rtti_unknown);
}

TRef<IOCLString> TOCLBoolean::asOCLString() {
  return TRef<IOCLString>(TOCLString::CreateValued(ExtendedBooleanToString(Value())).get());
}

TRef<IOCLBoolean> TOCLBoolean::implies(const TRef<IOCLBoolean>& rhs) { return Table(kImplies, *this, rhs); }
TRef<IOCLBoolean> TOCLBoolean::_AND_(const TRef<IOCLBoolean>& rhs) { return Table(kAnd, *this, rhs); }
TRef<IOCLBoolean> TOCLBoolean::_OR_(const TRef<IOCLBoolean>& rhs) { return Table(kOr, *this, rhs); }
TRef<IOCLBoolean> TOCLBoolean::_XOR_(const TRef<IOCLBoolean>& rhs) { return Table(kXor, *this, rhs); }

// Compares the states themselves, so unknown = unknown is true, not unknown as in the tables
// above. Only an empty argument gives Null.
TRef<IOCLBoolean> TOCLBoolean::_EQ_(const TRef<IOCLBoolean>& rhs) {
  if (!rhs) return OCLBooleanNull();
  return BooleanValue(Value() == rhs->GetasExtendedBoolean());
}

TRef<IOCLBoolean> TOCLBoolean::_NE_(const TRef<IOCLBoolean>& rhs) {
  if (!rhs) return OCLBooleanNull();
  return BooleanValue(Value() != rhs->GetasExtendedBoolean());
}

TRef<IOCLBoolean> TOCLBoolean::_NOT_() {
  switch (Valid(Value())) {
    case rtti_false: return BooleanTrue();
    case rtti_true: return BooleanFalse();
    default: return BooleanValue(rtti_unknown);
  }
}

std::string TOCLBoolean::GetasString() { return ExtendedBooleanToString(Valid(Value())); }

void TOCLBoolean::SetasString(const std::string& value) { SetValue(StringToExtendedBoolean(value)); }

// A value that is no Boolean fails the cast and is unequal.
bool TOCLBoolean::isEqual(const TRef<IOCLAny>& other) {
  if (TOCLAny::isEqual(other)) return true;
  auto* boolean = InterfaceCast<IOCLBoolean>(other.get());
  return boolean && boolean->GetasExtendedBoolean() == Value();
}

// Without a registry the value simply has no class, as values may be computed before one exists.
TRef<IRTTIClass> TOCLBoolean::DoGetInstanceType() {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  return registry ? registry->SystemClasses.Boolean : nullptr;
}

// One constant serves many holders, so a change through one of them would alter the result for
// all.
void TOCLBooleanConstant::SetValue(TRTTIExtendedBoolean) { throw EOCLException(kConstant); }

}  // namespace halyard
