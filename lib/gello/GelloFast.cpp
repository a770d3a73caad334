// Fast expressions: what each node computes and how it prints. Each node gives the value that
// the instructions of the same body give with the machine's default null checks, so turning
// fast forms on never changes a rule's answer.
#include "gello/GelloFast.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "core/Exception.h"
#include "core/Guid.h"
#include "core/SysUtils.h"
#include "gello/GelloFailed.h"
#include "gello/GelloVM.h"
#include "gello/GelloVMInstructionsCalls.h"
#include "ocl/IOCLBooleanGen.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/OCLRunBudget.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/values/RTTIInstanceBase.h"
#include "util/ebRegEx.h"

namespace halyard {

namespace {

std::string FastLiteralText(const TRef<IOCLAny>& lit) {
  return lit ? lit->GetasLiteral() : std::string("null");
}

std::string FastTargetText(const std::unique_ptr<TFastExpr>& obj) {
  return obj ? obj->print() : std::string();
}

// The target's value, borrowed or held in `hold`; null without a target.
IOCLAny* FastTargetValue(const std::unique_ptr<TFastExpr>& obj, IOCLAny* element,
                         TRef<IOCLAny>& hold) {
  return obj ? obj->Evaluate(element, hold) : nullptr;
}

// A counted reference to `value`, taken over from `hold` when it holds it.
TRef<IOCLAny> FastOwned(IOCLAny* value, TRef<IOCLAny>& hold) {
  if (hold.get() == value) return std::move(hold);
  return TRef<IOCLAny>(value);
}

IOCLAny* FastBoolean(bool value) { return TOCLBoolean::SharedValue(value ? rtti_true : rtti_false); }

// Values whose GELLO class is the same for every instance of their C++ class (unless a model
// class extends one, which Extended tells).
bool FastFixedClassValue(const std::type_info& type) {
  // The addresses first: comparing names is a string comparison for every other class.
  if (&type == &typeid(TOCLReal) || &type == &typeid(TOCLString) || &type == &typeid(TOCLInteger))
    return true;
  return SameClass(type, typeid(TOCLReal)) || SameClass(type, typeid(TOCLString)) ||
         SameClass(type, typeid(TOCLInteger));
}

// Whether no Real, Integer or String has ever been extended by a model class (or given a
// lazy loader), so none has a record of its own to look at. Asked of the record of extended
// classes again only when it has grown.
bool FastFixedClassesUnextended() {
  static std::atomic<int> unextendedAt{-1};
  const int generation = ExtendedClassesGeneration();
  if (unextendedAt.load(std::memory_order_relaxed) == generation) return true;
  if (InstancesOfClassExtended(typeid(TOCLReal)) || InstancesOfClassExtended(typeid(TOCLString)) ||
      InstancesOfClassExtended(typeid(TOCLInteger)))
    return false;
  unextendedAt.store(generation, std::memory_order_relaxed);
  return true;
}

// `value` as a plain String (exactly that class), else null.
const TOCLString* FastPlainString(IOCLAny* value) { return OCLExactly<TOCLString>(value); }

// The text of `value` when it is a defined plain String.
bool FastDefinedText(IOCLAny* value, std::string_view& text) {
  const TOCLString* string = FastPlainString(value);
  if (!string || string->OwnUndefined()) return false;
  text = string->Text();
  return true;
}

// `value` as a defined plain Integer's value.
bool FastPlainInteger(IOCLAny* value, std::int64_t& number) {
  TOCLInteger* integer = OCLExactly<TOCLInteger>(value);
  if (!integer || integer->OwnUndefined()) return false;
  number = integer->GetasInt64();
  return true;
}

// A String a direct call made, held in `hold`: its bytes counted against the run's string limit
// while it is kept, as the call instruction counts a native call's String.
IOCLAny* FastNewString(std::string text, TRef<IOCLAny>& hold) {
  TRef<IOCLString> made = OCLNewString(std::move(text));
  if (auto* string = InterfaceCast<TOCLString>(made.get())) string->ChargeToRun();
  hold = std::move(made);
  return hold.get();
}

// The shared true or false as a body's truth, Other for anything else.
TFastTruth FastTruthOf(IOCLAny* value) {
  if (value && value == TOCLBoolean::SharedValue(rtti_true)) return TFastTruth::True;
  if (value && value == TOCLBoolean::SharedValue(rtti_false)) return TFastTruth::False;
  return TFastTruth::Other;
}

// TRegEx reports "Invalid regular expression at offset <n>: <reason>"; the fast form reports
// the offset and the reason in its own words.
constexpr std::string_view kRegExOffsetPrefix = "Invalid regular expression at offset ";

[[noreturn]] void RaiseFastRegExError(const std::string& engineMessage) {
  int offset = 0;
  std::string reason = engineMessage;
  if (engineMessage.starts_with(kRegExOffsetPrefix)) {
    const std::size_t colon = engineMessage.find(": ", kRegExOffsetPrefix.size());
    if (colon != std::string::npos &&
        TryStrToInt(std::string_view(engineMessage)
                        .substr(kRegExOffsetPrefix.size(), colon - kRegExOffsetPrefix.size()),
                    offset))
      reason = engineMessage.substr(colon + 2);
  }
  throw EOCLException(kFastRegExError, {offset, reason});
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Binding

std::unique_ptr<TFastContext> TFastContext::CreateBinding(TRef<IOCLAny> Avalue, TFastExpr& expr,
                                                          TFastContext* prev_context) {
  auto context = std::make_unique<TFastContext>();
  context->value = std::move(Avalue);
  context->link = prev_context;
  expr.Bind(*context);
  return context;
}

void TFastExpr::Bind(TFastContext&) {}

// ----------------------------------------------------------------------------------------------
// Evaluation

IOCLAny* TFastExpr::Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) {
  hold = Execute(TRef<IOCLAny>(element));
  return hold.get();
}

bool TFastExpr::EvaluateNumber(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                               double& number) {
  value = Evaluate(element, hold);
  return FastPlainNumber(value, number);
}

bool TFastExpr::EvaluateCompared(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                                 double& number) {
  return EvaluateNumber(element, hold, value, number);
}

bool TFastExpr::EvaluateInteger(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                                double& number) {
  value = Evaluate(element, hold);
  return FastPlainIntegerNumber(value, number);
}

bool TFastExpr::EvaluateText(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                             std::string_view& text, std::string&) {
  value = Evaluate(element, hold);
  return FastDefinedText(value, text);
}

TFastTruth TFastExpr::EvaluateTruth(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value) {
  value = Evaluate(element, hold);
  return FastTruthOf(value);
}

TRef<IOCLAny> TFastExpr::ExecuteByEvaluate(const TRef<IOCLAny>& element) {
  TRef<IOCLAny> hold;
  IOCLAny* value = Evaluate(element.get(), hold);
  return FastOwned(value, hold);
}

bool FastPlainNumber(IOCLAny* value, double& number) {
  // Exactly these classes (an Integer keeps its value in the Real), whose state is the TOCLAny's
  // own: read without a virtual call.
  TOCLReal* real = OCLExactly<TOCLReal>(value);
  if (!real) real = OCLExactly<TOCLInteger>(value);
  if (!real || real->OwnUndefined()) return false;
  number = real->Value();
  return std::isfinite(number);
}

bool FastPlainIntegerNumber(IOCLAny* value, double& number) {
  // As the Integer's methods read it.
  TOCLInteger* integer = OCLExactly<TOCLInteger>(value);
  if (!integer || integer->OwnUndefined()) return false;
  number = integer->Value();
  return true;
}

IOCLAny* FastBoxedInteger(double number, TRef<IOCLAny>& hold) {
  // An Integer keeps its value as a Real's: 2^63 is the one the largest 64-bit integer makes.
  std::int64_t integer = 0;
  if (!OCLExactInteger(number, integer)) integer = number > 0 ? INT64_MAX : INT64_MIN;
  hold = MakeRef<TOCLInteger>(integer);
  return hold.get();
}

void TFastExprObj::Bind(TFastContext& context) {
  if (obj) obj->Bind(context);
}

void TFast_NativeMethod_1::Bind(TFastContext& context) {
  TFastExprObj::Bind(context);
  if (op1) op1->Bind(context);
}

// ----------------------------------------------------------------------------------------------
// Leaves

std::string TFast_Iterator::print() const { return iterator ? iterator->GetName() : std::string(); }

bool TFast_Iterator::ReadsAs(const TFastExpr& other) const {
  const auto* iteration = dynamic_cast<const TFast_Iterator*>(&other);
  return iteration && iteration->iterator == iterator;
}

bool TFast_Outer::ReadsAs(const TFastExpr& other) const {
  const auto* outer = dynamic_cast<const TFast_Outer*>(&other);
  return outer && outer->slot == slot;
}

std::string TFast_Literal::print() const { return FastLiteralText(lit); }

const TFastOuterSlot* TFastOuterReads::SlotFor(std::int32_t address) {
  for (const std::unique_ptr<TFastOuterSlot>& slot : slots)
    if (slot->address == address) return slot.get();
  slots.push_back(std::make_unique<TFastOuterSlot>());
  slots.back()->address = address;
  return slots.back().get();
}

std::string TFast_Outer::print() const { return variable ? variable->GetName() : std::string(); }

// ----------------------------------------------------------------------------------------------
// An iterate's accumulator and conditionals

IOCLAny* TFast_Accumulator::Evaluate(IOCLAny*, TRef<IOCLAny>& hold) {
  if (slot->value || !slot->isNumber) return slot->value;
  // A number the body computed: the Integer or the Real the arithmetic would have made.
  if (slot->isInteger) return FastBoxedInteger(slot->number, hold);
  hold = OCLNewReal(slot->number);
  return hold.get();
}

bool TFast_Accumulator::EvaluateNumber(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                                       double& number) {
  // A Real's operator may hand its operand on to the call: an Integer nobody boxed is boxed
  // now, so that the call gets an Integer.
  value = slot->isInteger ? Evaluate(element, hold) : slot->value;
  if (!slot->isNumber) return false;
  number = slot->number;
  return true;
}

bool TFast_Accumulator::EvaluateCompared(IOCLAny*, TRef<IOCLAny>&, IOCLAny*& value,
                                         double& number) {
  value = slot->value;
  if (!slot->isNumber) return false;
  number = slot->number;
  return true;
}

bool TFast_Accumulator::EvaluateInteger(IOCLAny*, TRef<IOCLAny>&, IOCLAny*& value, double& number) {
  value = slot->value;
  if (slot->isInteger && !value) {
    number = slot->number;
    return true;
  }
  return FastPlainIntegerNumber(value, number);
}

std::string TFast_Accumulator::print() const {
  return accumulator ? accumulator->GetName() : std::string();
}

void TFast_If::Bind(TFastContext& context) {
  condition->Bind(context);
  thenPart->Bind(context);
  elsePart->Bind(context);
}

TFastExpr& TFast_If::Branch(IOCLAny* element) {
  TRef<IOCLAny> hold;
  IOCLAny* value = nullptr;
  switch (condition->EvaluateTruth(element, hold, value)) {
    case TFastTruth::True: return *thenPart;
    case TFastTruth::False: return *elsePart;
    case TFastTruth::Other: break;
  }
  throw TFastUndecided{};
}

IOCLAny* TFast_If::Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) {
  return Branch(element).Evaluate(element, hold);
}

bool TFast_If::EvaluateNumber(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value, double& number) {
  return Branch(element).EvaluateNumber(element, hold, value, number);
}

bool TFast_If::EvaluateInteger(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                               double& number) {
  return Branch(element).EvaluateInteger(element, hold, value, number);
}

std::string TFast_If::print() const {
  return "if(" + condition->print() + ", " + thenPart->print() + ", " + elsePart->print() + ")";
}

// ----------------------------------------------------------------------------------------------
// Property read

TFast_Property_Get::TFast_Property_Get(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIProperty> _Prop,
                                       TRef<IRTTIClass> _ClassOverride, bool _casts)
    : TFastExprObj(std::move(_obj)), ClassOverride(std::move(_ClassOverride)),
      Prop(std::move(_Prop)), casts(_casts && ClassOverride) {
  expected_class = ClassOverride ? ClassOverride : Prop->GetPropertyType();
  PropIntf = expected_class ? GetOCLClassInterfaceGUID(expected_class) : nullptr;
  checks_class = PropIntf && !IsNullGUID(PropIntf->Guid);
  reads_element = dynamic_cast<const TFast_Iterator*>(obj.get()) != nullptr;
  if (auto* fields = dynamic_cast<TRTTIPropertyFields<TRTTIElement>*>(Prop.get()))
    index_field = &fields->PropertyIndexField();
  else if (auto* scoped = dynamic_cast<TRTTIPropertyFields<TRTTIScope>*>(Prop.get()))
    index_field = &scoped->PropertyIndexField();
}

bool TFastFieldLender::Read(IOCLAny* object, IRTTIProperty& prop, IOCLAny*& item) {
  const std::type_info& type = typeid(*object);
  const TLenderOfClass* known = FLender.load(std::memory_order_acquire);
  if (!known) {
    // Learnt from the first object met; another thread learning at once keeps the one stored.
    TOCLAny* any = dynamic_cast<TOCLAny*>(object);
    auto* learnt = new TLenderOfClass{
        &type, any ? reinterpret_cast<char*>(any) - reinterpret_cast<char*>(object) : 0,
        any ? any->FieldLenderFor(prop) : nullptr};
    TLenderOfClass* expected = nullptr;
    if (FLender.compare_exchange_strong(expected, learnt, std::memory_order_acq_rel)) {
      known = learnt;
    } else {
      delete learnt;
      known = expected;
    }
  }
  if (known->type != &type || !known->lender) return false;
  TOCLAny& any = *reinterpret_cast<TOCLAny*>(reinterpret_cast<char*>(object) + known->offset);
  if (!LendsUnmarked(type) && !any.LendsAsItsClass()) return false;
  item = known->lender(any);
  return true;
}

bool TFastFieldLender::LendsUnmarked(const std::type_info& type) {
  if (!Lends(type)) return false;
  const int generation = MarkedClassesGeneration();
  if (FUnmarkedAt.load(std::memory_order_relaxed) == generation) return true;
  if (InstancesOfClassMarked(type)) return false;
  FUnmarkedAt.store(generation, std::memory_order_relaxed);
  return true;
}

namespace {

// Whether `item`, of class `type`, has the GELLO class every instance of its class has. A value
// whose class never had an instance extended has no record of its own to read: that read lies
// on another cache line of the value than its class, and misses once the history outgrows the
// caches.
inline bool FixedClassItem(IOCLAny* item, const std::type_info& type) {
  const bool plain = &type == &typeid(TOCLReal) || &type == &typeid(TOCLString) || &type == &typeid(TOCLInteger);
  if (!plain) {
    // A generated class's object (a record's PQ, CD or TS) has its class's own while unextended.
    const TOCLAny* any = AsOCLAny(item);
    if (any && any->ClassFixedWhileUnextended()) return !any->Extended();
    if (!FastFixedClassValue(type)) return false;
  }
  return FastFixedClassesUnextended() || !static_cast<TOCLAny*>(item->GetasObject())->Extended();
}

// FixedClassItem for a value of a class that passed it before (a plain value or a generated
// class's object, so a TOCLAny): whether this one is not extended either.
inline bool PassedClassItem(IOCLAny* item, const std::type_info& type) {
  const bool plain = &type == &typeid(TOCLReal) || &type == &typeid(TOCLString) || &type == &typeid(TOCLInteger);
  if (plain && FastFixedClassesUnextended()) return true;
  return !static_cast<TOCLAny*>(item->GetasObject())->Extended();
}

}  // namespace

void TFastPartPlace::Learn(const IRTTIClass* type) {
  // Learnt once; another thread learning at once keeps the one stored.
  auto* learnt = new TKnown{TRef<IRTTIClass>(const_cast<IRTTIClass*>(type))};
  TKnown* expected = nullptr;
  if (!FKnown.compare_exchange_strong(expected, learnt, std::memory_order_acq_rel)) delete learnt;
}

bool FastHeldProperty(IOCLAny* object, const TRef<IRTTIProperty>& prop, IOCLAny*& item,
                      TFastPartPlace* place) {
  const TOCLTuple* tuple = OCLExactly<TOCLTuple>(object);
  const TOCLGrowableInterfaceList* items = tuple ? tuple->HeldItemsIfLoaded() : nullptr;
  if (!items) return false;
  auto& held = const_cast<TOCLTuple&>(*tuple);
  const int index = place ? place->Of(held, *prop, prop->GetPropertyIndex())
                          : held.PlaceToRead(*prop, prop->GetPropertyIndex());
  item = index >= 0 && index < items->Count() ? items->GetItems(index) : nullptr;
  return true;
}

bool TFastPassedClass::PassesAs(IOCLAny* item, const std::type_info& type) const {
  if (!Matches(type)) return false;
  // Asked of the class, whose answer lies in memory every reader shares, not of the item's
  // record, on a line of its own; and the class's answer kept while no class is extended.
  const int generation = ExtendedClassesGeneration();
  const int seenAt = FUnextendedAt.load(std::memory_order_acquire);
  if (seenAt == generation && FUnextended.load(std::memory_order_acquire) == &type &&
      FUnextendedAt.load(std::memory_order_acquire) == seenAt)
    return true;
  if (InstancesOfClassExtended(type)) return PassedClassItem(item, type);
  // Kept by one thread at a time; a reader that meets the change in between asks again.
  int expected = seenAt;
  if (expected != -2 && FUnextendedAt.compare_exchange_strong(expected, -2, std::memory_order_acq_rel)) {
    FUnextended.store(&type, std::memory_order_release);
    FUnextendedAt.store(generation, std::memory_order_release);
  }
  return true;
}

void TFastPassedClass::Passed(IOCLAny* item) {
  const std::type_info& type = typeid(*item);
  if (FixedClassItem(item, type)) Store(type);
}

IOCLAny* TFast_Property_Get::Unchecked(const TRef<IInterface>& raw, TRef<IOCLAny>& hold) {
  hold = casts ? GelloFoldedCastOfRead(raw, Prop, expected_class) : nullptr;
  return hold.get();
}

IOCLAny* TFast_Property_Get::Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) {
  return Read(element, hold, nullptr);
}

IOCLAny* TFast_Property_Get::Read(IOCLAny* element, TRef<IOCLAny>& hold, TKeptRead* kept) {
  TRef<IOCLAny> objectHold;
  IOCLAny* v = reads_element ? element : FastTargetValue(obj, element, objectHold);
  if (!v) return nullptr;
  // As the property-read instruction: a failed instance has no properties to read (a plain
  // tuple's state is its own, read without a virtual call).
  // A class this read has a lender for is no tuple: it is not asked again.
  // An object of a class no instance of which ever failed is known to be no failed value.
  const bool unmarked = FLender.LendsUnmarked(typeid(*v));
  TOCLTuple* tuple = unmarked || FLender.Lends(typeid(*v)) ? nullptr : OCLExactly<TOCLTuple>(v);
  if (!unmarked && (!tuple || tuple->OwnUndefined()) && OCLValueFailed(v)) {
    hold = GelloFailedAnswer(expected_class, v);
    return hold.get();
  }
  const TOCLGrowableInterfaceList* items = tuple ? tuple->HeldItemsIfLoaded() : nullptr;
  IOCLAny* item = nullptr;
  if (items) {
    const std::int32_t index = FPlace.Of(*tuple, *Prop, index_field ? *index_field : Prop->GetPropertyIndex());
    if (index < 0 || index >= items->Count()) return nullptr;
    const TOCLItemPlace& place = items->Place(index);
    if (kept) {
      // A number or text the tuple keeps without its value, once a plain Real or String passed
      // the class check.
      kept->found = kept->text ? (!checks_class || FPassedClass.Matches(typeid(TOCLString))) &&
                                     place.HeldText(*kept->text)
                               : (!checks_class || FPassedClass.Matches(typeid(TOCLReal))) &&
                                     place.HeldNumber(kept->number);
      if (kept->found) return nullptr;
    }
    item = place.Value();
  } else if (tuple || !FLender.Read(v, *Prop, item)) {
    TRef<IInterface> raw = v->GetProperty(Prop);
    if (!raw) return nullptr;
    if (!checks_class)
      hold = Supports<IOCLAny>(raw);
    else
      hold = Supports<IOCLAny>(QueryOCLInterfaceOfClass(raw, *PropIntf, expected_class));
    if (!hold) return Unchecked(raw, hold);
    return hold.get();
  }
  // The tuple's item, or the field a generated class's object lent.
  if (!item) return nullptr;
  // A value kept only by a target the tree made is held with it; the element's own are borrowed.
  auto result = [&](IOCLAny* value) {
    if (objectHold && value) hold = TRef<IOCLAny>(value);
    return value;
  };
  if (!checks_class) return result(item);
  // As the property-read instruction: the value must be of the expected class or below it.
  const std::type_info& type = typeid(*item);
  if (FPassedClass.PassesAs(item, type)) return result(item);
  TRef<IOCLAny> checked =
      Supports<IOCLAny>(QueryOCLInterfaceOfClass(TRef<IInterface>(item), *PropIntf, expected_class));
  if (checked.get() == item && FixedClassItem(item, type)) FPassedClass.Store(type);
  if (!checked) return Unchecked(TRef<IInterface>(item), hold);
  hold = std::move(checked);
  return hold.get();
}

bool TFast_Property_Get::EvaluateNumber(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                                        double& number) {
  TKeptRead kept;
  value = Read(element, hold, &kept);
  if (!kept.found) return FastPlainNumber(value, number);
  number = kept.number;
  return true;
}

bool TFast_Property_Get::EvaluateText(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                                      std::string_view& text, std::string& storage) {
  TKeptRead kept;
  kept.text = &storage;
  value = Read(element, hold, &kept);
  if (kept.found) {
    text = storage;
    return true;
  }
  return FastDefinedText(value, text);
}

bool TFast_Property_Get::ReadsAs(const TFastExpr& other) const {
  const auto* read = dynamic_cast<const TFast_Property_Get*>(&other);
  return read && read->Prop == Prop && read->expected_class == expected_class && obj && read->obj &&
         obj->ReadsAs(*read->obj);
}

std::string TFast_Property_Get::print() const {
  std::string text = FastTargetText(obj) + "." + Prop->GetName();
  if (ClassOverride && ClassOverride.get() != Prop->GetPropertyType().get())
    text += ".asType(" + ClassOverride->GetName() + ")";
  return text;
}

// ----------------------------------------------------------------------------------------------
// Native calls

TFast_NativeMethod_0::TFast_NativeMethod_0(std::unique_ptr<TFastExpr> _obj,
                                           TRef<IRTTIMethod> _method, TRef<IRTTIClass> objectClass)
    : TFastExprObj(std::move(_obj)), method(std::move(_method)),
      vmt_index(method ? method->GetVmtIndex() : 0), object_class(std::move(objectClass)),
      result_class(method ? method->GetResultType() : nullptr) {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  TRef<IRTTIElementList> params = method ? method->GetParams() : nullptr;
  if (!registry || !object_class || !params) return;
  const std::string& name = method->GetName();
  const int count = params->GetCount();
  if (object_class.get() == registry->SystemClasses.String.get()) {
    // Only the String's own "=": one over a wider argument class is another method.
    auto stringParameter = [&] {
      TRef<IRTTIProperty> parameter = Supports<IRTTIProperty>(params->GetItems(0));
      return parameter && parameter->GetPropertyType().get() == registry->SystemClasses.String.get();
    };
    if (name == "size" && count == 0) direct_op = TDirectOp::StringSize;
    if (name == "toUpper" && count == 0) direct_op = TDirectOp::StringToUpper;
    if (name == "toLower" && count == 0) direct_op = TDirectOp::StringToLower;
    if (name == "concat" && count == 1) direct_op = TDirectOp::StringConcat;
    if (name == "pos" && count == 1) direct_op = TDirectOp::StringPos;
    if (name == "=" && count == 1 && stringParameter()) direct_op = TDirectOp::StringEquals;
    if (name == "substring" && count == 2) direct_op = TDirectOp::StringSubstring;
    if (name == "toInteger" && count == 0) direct_op = TDirectOp::StringToInteger;
    size_of_property = direct_op == TDirectOp::StringSize &&
                       dynamic_cast<const TFast_Property_Get*>(obj.get()) != nullptr;
  } else if (object_class.get() == registry->SystemClasses.Real.get()) {
    if (name == "round" && count == 0) direct_op = TDirectOp::RealRound;
  } else if (object_class.get() == registry->SystemClasses.Boolean.get()) {
    if (count == 1 && GelloLogicOfMethod(name, logic_op)) direct_op = TDirectOp::BooleanLogic;
    if (name == "not" && count == 0) direct_op = TDirectOp::BooleanNot;
  }
}

TRef<IOCLAny> TFast_NativeMethod_0::CallOn(const TRef<IOCLAny>& v,
                                           std::span<const TRef<IOCLAny>> arguments) const {
  // A visit of the run's clock: a body may make any number of calls for one element, and the
  // loop reads the clock only between elements.
  OCLBudgetVisit();
  // As the call instruction: the first failed operand is the answer (three-valued logic is made
  // and keeps a decided answer), and an undefined receiver is not called.
  IOCLAny* failed = GelloFirstFailed(v.get(), arguments);
  const bool logic = failed && GelloThreeValuedCall(method->GetName(), v.get());
  if (failed && !logic) return GelloFailedAnswer(result_class, failed);
  if (!logic && v->unDefined()) return GelloUndefinedAnswer(result_class, v.get());
  if (TRef<IOCLAny> answer = GelloUndefinedCollectionArgumentAnswer(result_class, v.get(), arguments))
    return answer;
  try {
    TRef<IOCLAny> result = CallNativeBySlot(object_class, vmt_index, v, arguments);
    return logic ? GelloDecidedOrFailed(std::move(result), result_class, failed) : result;
  } catch (const EGelloVMFatalException&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    return FailureAnswer(error);
  }
}

TRef<IOCLAny> TFast_NativeMethod_0::FailureAnswer(const std::exception& error) const {
  // As the call instruction: the method's failure is this element's undefined value, not the
  // end of the whole operation.
  return GelloExceptionAnswer(
      result_class, NativeExceptionMessage(object_class, method->GetName(), error), error);
}

bool TFast_NativeMethod_0::IntegerOfText(std::string_view text, TRef<IOCLAny>& hold,
                                         IOCLAny*& value, double& number) const {
  // As the call on a plain String: a visit of the clock, then the String's toInteger.
  OCLBudgetVisit();
  try {
    OCLBudgetVisitText(text.size());
    number = static_cast<double>(StrToInt(text));
    value = nullptr;
    return true;
  } catch (const EGelloVMFatalException&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    hold = FailureAnswer(error);
    value = hold.get();
    return false;
  }
}

IOCLAny* TFast_NativeMethod_0::Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) {
  if (direct_op == TDirectOp::StringToInteger) {
    // Read from the target's text, which need not become a String for it.
    IOCLAny* value = nullptr;
    double number = 0;
    if (TFast_NativeMethod_0::EvaluateInteger(element, hold, value, number))
      return FastBoxedInteger(number, hold);
    return value;
  }
  TRef<IOCLAny> target;
  IOCLAny* v = FastTargetValue(obj, element, target);
  if (!v) return nullptr;
  return AnswerOn(v, target, hold);
}

bool TFast_NativeMethod_0::EvaluateCompared(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                                            double& number) {
  // Only a size, toInteger and round (calls without argument) give a number they would box
  // otherwise.
  if (direct_op != TDirectOp::StringSize && direct_op != TDirectOp::StringToInteger &&
      direct_op != TDirectOp::RealRound)
    return EvaluateNumber(element, hold, value, number);
  return TFast_NativeMethod_0::EvaluateInteger(element, hold, value, number) ||
         FastPlainNumber(value, number);
}

bool TFast_NativeMethod_0::EvaluateInteger(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                                           double& number) {
  if (direct_op == TDirectOp::StringToInteger && obj) {
    TRef<IOCLAny> target;
    std::string storage;
    std::string_view text;
    IOCLAny* v = nullptr;
    if (obj->EvaluateText(element, target, v, text, storage))
      return IntegerOfText(text, hold, value, number);
    // No defined plain String: as the call (null gives null).
    value = v ? AnswerOn(v, target, hold) : nullptr;
    return FastPlainIntegerNumber(value, number);
  }
  if (direct_op != TDirectOp::StringSize && direct_op != TDirectOp::RealRound)
    return TFastExpr::EvaluateInteger(element, hold, value, number);
  TRef<IOCLAny> target;
  IOCLAny* v = nullptr;
  if (size_of_property) {
    // The size of a property's text, which a tuple may keep without its String.
    std::string storage;
    std::string_view text;
    if (obj->EvaluateText(element, target, v, text, storage)) {
      value = nullptr;
      number = static_cast<double>(OCLCodePoints(text, text.size()));
      return true;
    }
  } else {
    v = FastTargetValue(obj, element, target);
  }
  value = nullptr;
  if (!v) return false;
  // The Integer the call would make, as its number: nobody keeps it.
  if (DirectIntegerOf(v, number)) return true;
  value = AnswerOn(v, target, hold);
  return FastPlainIntegerNumber(value, number);
}

bool TFast_NativeMethod_0::DirectIntegerOf(IOCLAny* v, double& number) const {
  if (direct_op == TDirectOp::StringSize) {
    // As the String's size: its code points.
    const TOCLString* string = FastPlainString(v);
    if (!string || string->OwnUndefined()) return false;
    number = static_cast<double>(OCLCodePoints(string->Text(), string->Text().size()));
    return true;
  }
  TOCLReal* real = direct_op == TDirectOp::RealRound ? OCLExactly<TOCLReal>(v) : nullptr;
  // As the Real's round: to the nearest, ties to even; a result no Integer holds (and NaN) is
  // the method's to refuse.
  std::int64_t integer = 0;
  if (!real || real->OwnUndefined() || !OCLExactInteger(std::nearbyint(real->Value()), integer))
    return false;
  number = static_cast<double>(integer);
  return true;
}

IOCLAny* TFast_NativeMethod_0::AnswerOn(IOCLAny* v, TRef<IOCLAny>& target, TRef<IOCLAny>& hold) {
  double number = 0;
  if (DirectIntegerOf(v, number)) return FastBoxedInteger(number, hold);
  const TOCLString* string = FastPlainString(v);
  if (string && !string->OwnUndefined()) {
    const std::string_view text = string->Text();
    switch (direct_op) {
      case TDirectOp::StringToUpper: return FastNewString(OCLUpperText(text), hold);
      case TDirectOp::StringToInteger: {
        IOCLAny* value = nullptr;
        double number = 0;
        if (IntegerOfText(text, hold, value, number)) return FastBoxedInteger(number, hold);
        return value;
      }
      case TDirectOp::StringToLower: return FastNewString(OCLLowerText(text), hold);
      default: break;
    }
  }
  if (direct_op == TDirectOp::BooleanNot) {
    hold = GelloNot(v);
    return hold.get();
  }
  hold = CallOn(FastOwned(v, target));
  return hold.get();
}

TFast_NativeMethod_0::TNumberOp TFast_NativeMethod_0::NumberOpOf(const TRef<IRTTIMethod>& method,
                                                                 const TRef<IRTTIClass>& objectClass) {
  if (!method || !objectClass) return TNumberOp::None;
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  if (!registry) return TNumberOp::None;
  const bool real = objectClass.get() == registry->SystemClasses.Real.get();
  const bool integer = objectClass.get() == registry->SystemClasses.Integer.get();
  if (!real && !integer) return TNumberOp::None;
  const std::string& name = method->GetName();
  // Both classes compare by the Real's ordering.
  if (name == "<") return TNumberOp::Less;
  if (name == "<=") return TNumberOp::LessEqual;
  if (name == ">") return TNumberOp::Greater;
  if (name == ">=") return TNumberOp::GreaterEqual;
  return real ? ArithmeticOpOf(name) : TNumberOp::None;
}

TFast_NativeMethod_0::TNumberOp TFast_NativeMethod_0::ArithmeticOpOf(const std::string& name) {
  if (name == "+") return TNumberOp::Add;
  if (name == "-") return TNumberOp::Subtract;
  if (name == "*") return TNumberOp::Multiply;
  if (name == "/") return TNumberOp::Divide;
  if (name == "max") return TNumberOp::Max;
  if (name == "min") return TNumberOp::Min;
  return TNumberOp::None;
}

TFast_NativeMethod_0::TNumberOp TFast_NativeMethod_0::IntegerOpOf(const TRef<IRTTIMethod>& method,
                                                                  const TRef<IRTTIClass>& objectClass) {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  if (!method || !objectClass || !registry || objectClass.get() != registry->SystemClasses.Integer.get())
    return TNumberOp::None;
  // Only these: the Integer's other operators read their operands their own way.
  const TNumberOp op = ArithmeticOpOf(method->GetName());
  return op == TNumberOp::Add || op == TNumberOp::Subtract || op == TNumberOp::Multiply ? op : TNumberOp::None;
}

void TFast_NativeMethod_0::EvaluateOperand(TFastExpr& node, IOCLAny* element, TOperand& operand) const {
  if (number_op != TNumberOp::None) {
    operand.isNumber = node.EvaluateNumber(element, operand.hold, operand.value, operand.number);
    return;
  }
  if (integer_op != TNumberOp::None) {
    operand.isInteger = node.EvaluateInteger(element, operand.hold, operand.value, operand.number);
    return;
  }
  // A call that does not compute on numbers takes the value (a plain number boxed as a Real, as
  // the call would box it): looking for a number in a String or a Boolean compares class names.
  operand.value = node.Evaluate(element, operand.hold);
}

namespace {

// A counted reference to an operand's value, made when it is a plain number nobody boxed (an
// Integer's as an Integer); null for a null value.
TRef<IOCLAny> FastOperandRef(IOCLAny* value, TRef<IOCLAny>& hold, bool isNumber, bool isInteger,
                             double number) {
  if (value) return FastOwned(value, hold);
  if (isInteger) {
    FastBoxedInteger(number, hold);
    return std::move(hold);
  }
  if (isNumber) return OCLNewReal(number);
  return nullptr;
}

}  // namespace

TFast_NativeMethod_0::TOutcome TFast_NativeMethod_0::JoinTexts(std::string_view left, std::string_view right,
                                                               TRef<IOCLAny>& hold, IOCLAny*& value,
                                                               std::string* text) {
  if (text) {
    // A text joined for the next operation only, not kept: the String made of it (if any) is
    // counted.
    *text = OCLJoinedText(left, right);
    return TOutcome::Text;
  }
  value = FastNewString(OCLJoinedText(left, right), hold);
  return TOutcome::Value;
}

void TFast_NativeMethod_0::TextAsOperand(std::string_view textRead, TOperand& target) {
  if (!target.value) target.value = FastNewString(std::string(textRead), target.hold);
}

TFast_NativeMethod_0::TOutcome TFast_NativeMethod_0::CallOnOperands(TOperand& target, TOperand& argument,
                                                                    TRef<IOCLAny>& hold, IOCLAny*& value,
                                                                    double& number, bool& truth,
                                                                    std::string* text) const {
  if (number_op != TNumberOp::None && target.isNumber && argument.isNumber) {
    const double x = target.number, y = argument.number;
    // As the Real's methods give them for finite operands; anything they would refuse is theirs.
    switch (number_op) {
      case TNumberOp::Less: truth = x < y; return TOutcome::Truth;
      case TNumberOp::LessEqual: truth = x <= y; return TOutcome::Truth;
      case TNumberOp::Greater: truth = x > y; return TOutcome::Truth;
      case TNumberOp::GreaterEqual: truth = x >= y; return TOutcome::Truth;
      case TNumberOp::Add: number = x + y; break;
      case TNumberOp::Subtract: number = x - y; break;
      case TNumberOp::Multiply: number = x * y; break;
      case TNumberOp::Divide: number = y != 0 ? x / y : 0; break;
      // NaN operands, which the methods refuse, are not finite: they go to the call.
      case TNumberOp::Max: number = x >= y ? x : y; break;
      case TNumberOp::Min: number = x <= y ? x : y; break;
      case TNumberOp::None: break;
    }
    if (std::isfinite(number) && !(number_op == TNumberOp::Divide && y == 0)) return TOutcome::Number;
  }
  if (integer_op != TNumberOp::None) {
    // On the two numbers as Reals, as the Integer's methods compute: a result that is no
    // Integer's (past the range) goes to the call, which refuses it.
    if (target.isInteger && argument.isInteger) {
      const double x = target.number, y = argument.number;
      const double r = integer_op == TNumberOp::Add ? x + y : integer_op == TNumberOp::Subtract ? x - y : x * y;
      std::int64_t integer = 0;
      if (OCLExactInteger(r, integer)) {
        // The Integer's number; the caller boxes it when it needs the value.
        number = static_cast<double>(integer);
        return TOutcome::Integer;
      }
    }
  }
  // Only the String operators look for texts: the class test of any other value compares names.
  const bool stringOp = direct_op == TDirectOp::StringConcat || direct_op == TDirectOp::StringPos ||
                        direct_op == TDirectOp::StringEquals;
  const TOCLString* left = stringOp ? FastPlainString(target.value) : nullptr;
  const TOCLString* right = stringOp ? FastPlainString(argument.value) : nullptr;
  if (left && right && !left->OwnUndefined() && !OCLValueFailed(argument.value)) {
    // As the String's methods: both texts, whatever the argument's state (but a failed one,
    // which the call answers with).
    switch (direct_op) {
      case TDirectOp::StringConcat: return JoinTexts(left->Text(), right->Text(), hold, value, text);
      case TDirectOp::StringPos:
        hold = OCLNewInteger(OCLTextPos(left->Text(), right->Text()));
        value = hold.get();
        return TOutcome::Value;
      case TDirectOp::StringEquals:
        truth = OCLSameText(left->Text(), right->Text());
        return TOutcome::Truth;
      default: break;
    }
  }
  if (ThreeValued()) {
    const TFastTruth x = FastTruthOf(target.value), y = FastTruthOf(argument.value);
    if (x != TFastTruth::Other && y != TFastTruth::Other) {
      // Two decided values: the tables' answers.
      const bool a = x == TFastTruth::True, b = y == TFastTruth::True;
      switch (logic_op) {
        case TGelloLogic::And: truth = a && b; break;
        case TGelloLogic::Or: truth = a || b; break;
        case TGelloLogic::Implies: truth = !a || b; break;
        case TGelloLogic::Xor: truth = a != b; break;
      }
      return TOutcome::Truth;
    }
    hold = GelloThreeValued(logic_op, target.value, argument.value);
    value = hold.get();
    return TOutcome::Value;
  }
  TRef<IOCLAny> receiver =
      FastOperandRef(target.value, target.hold, target.isNumber, target.isInteger, target.number);
  TRef<IOCLAny> a = FastOperandRef(argument.value, argument.hold, argument.isNumber,
                                   argument.isInteger, argument.number);
  hold = CallOn(receiver, std::span<const TRef<IOCLAny>>(&a, 1));
  value = hold.get();
  return TOutcome::Value;
}

IOCLAny* TFast_NativeMethodWithArgument::OutcomeValue(TOutcome outcome, double number, bool truth,
                                                      TRef<IOCLAny>& hold, IOCLAny* value) {
  switch (outcome) {
    case TOutcome::Truth: return FastBoolean(truth);
    case TOutcome::Number:
      hold = OCLNewReal(number);
      return hold.get();
    case TOutcome::Integer:
      return FastBoxedInteger(number, hold);
    case TOutcome::Value:
    case TOutcome::Text: break;
  }
  return value;
}

IOCLAny* TFast_NativeMethodWithArgument::Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) {
  IOCLAny* value = nullptr;
  double number = 0;
  bool truth = false;
  const TOutcome outcome = Run(element, hold, value, number, truth, nullptr);
  return OutcomeValue(outcome, number, truth, hold, value);
}

bool TFast_NativeMethodWithArgument::NumberOf(IOCLAny* element, TRef<IOCLAny>& hold,
                                              IOCLAny*& value, double& number,
                                              bool unboxedInteger) {
  bool truth = false;
  const TOutcome outcome = Run(element, hold, value, number, truth, nullptr);
  if (outcome == TOutcome::Number || (unboxedInteger && outcome == TOutcome::Integer)) {
    value = nullptr;
    return true;
  }
  value = OutcomeValue(outcome, number, truth, hold, value);
  return FastPlainNumber(value, number);
}

bool TFast_NativeMethodWithArgument::EvaluateNumber(IOCLAny* element, TRef<IOCLAny>& hold,
                                                    IOCLAny*& value, double& number) {
  // An Integer is boxed: a Real's operator may hand it on to the call, which must get an Integer.
  return NumberOf(element, hold, value, number, false);
}

bool TFast_NativeMethodWithArgument::EvaluateCompared(IOCLAny* element, TRef<IOCLAny>& hold,
                                                      IOCLAny*& value, double& number) {
  return NumberOf(element, hold, value, number, true);
}

bool TFast_NativeMethodWithArgument::EvaluateInteger(IOCLAny* element, TRef<IOCLAny>& hold,
                                                     IOCLAny*& value, double& number) {
  bool truth = false;
  const TOutcome outcome = Run(element, hold, value, number, truth, nullptr);
  if (outcome == TOutcome::Integer) {
    value = nullptr;
    return true;
  }
  value = OutcomeValue(outcome, number, truth, hold, value);
  return FastPlainIntegerNumber(value, number);
}

TFastTruth TFast_NativeMethodWithArgument::EvaluateTruth(IOCLAny* element, TRef<IOCLAny>& hold,
                                                         IOCLAny*& value) {
  double number = 0;
  bool truth = false;
  const TOutcome outcome = Run(element, hold, value, number, truth, nullptr);
  if (outcome == TOutcome::Truth) return truth ? TFastTruth::True : TFastTruth::False;
  value = OutcomeValue(outcome, number, truth, hold, value);
  return FastTruthOf(value);
}

bool TFast_NativeMethodWithArgument::EvaluateText(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                                                  std::string_view& text, std::string& storage) {
  double number = 0;
  bool truth = false;
  const TOutcome outcome = Run(element, hold, value, number, truth, &storage);
  if (outcome == TOutcome::Text) {
    // Only the text: no value holds it.
    value = nullptr;
    text = storage;
    return true;
  }
  value = OutcomeValue(outcome, number, truth, hold, value);
  return FastDefinedText(value, text);
}

std::string TFast_NativeMethod_0::print() const {
  return FastTargetText(obj) + "." + method->GetName() + "()";
}

TFast_NativeMethod_1::TFast_NativeMethod_1(std::unique_ptr<TFastExpr> _obj,
                                           TRef<IRTTIMethod> _method,
                                           std::unique_ptr<TFastExpr> _op1,
                                           TRef<IRTTIClass> objectClass)
    : TFast_NativeMethodWithArgument(std::move(_obj), std::move(_method), std::move(objectClass)),
      op1(std::move(_op1)) {
  number_op = NumberOpOf(method, object_class);
  integer_op = IntegerOpOf(method, object_class);
  same_operands = obj && op1 && obj->ReadsAs(*op1);
}

// The argument goes before the target.
TFast_NativeMethod_1::~TFast_NativeMethod_1() { op1.reset(); }

TFast_NativeMethod_0::TOutcome TFast_NativeMethod_1::Run(IOCLAny* element, TRef<IOCLAny>& hold,
                                                         IOCLAny*& value, double& number, bool& truth,
                                                         std::string* text) {
  TOperand target;
  TOperand argument;
  if (direct_op == TDirectOp::StringConcat && obj && op1) {
    // A chain of concats joins its texts and makes one String at its end, not one per link.
    std::string targetStorage, argumentStorage;
    std::string_view left, right;
    if (obj->EvaluateText(element, target.hold, target.value, left, targetStorage)) {
      if (op1->EvaluateText(element, argument.hold, argument.value, right, argumentStorage))
        return JoinTexts(left, right, hold, value, text);
      TextAsOperand(left, target);
    } else {
      EvaluateOperand(*op1, element, argument);
    }
  } else {
    if (obj) EvaluateOperand(*obj, element, target);
    if (same_operands && !target.hold) {
      // The same value, borrowed as the target's was (a value a read made is read again).
      argument.value = target.value;
      argument.number = target.number;
      argument.isNumber = target.isNumber;
      argument.isInteger = target.isInteger;
    } else if (op1) {
      EvaluateOperand(*op1, element, argument);
    }
  }
  // A null target gives null (the Boolean operators take null as unknown), unless the argument
  // is a failed value, which is the answer, as the call instruction gives it.
  value = nullptr;
  if (!target.value && !target.isNumber && !target.isInteger && !ThreeValued()) {
    if (OCLValueFailed(argument.value)) {
      hold = GelloFailedAnswer(result_class, argument.value);
      value = hold.get();
    }
    return TOutcome::Value;
  }
  return CallOnOperands(target, argument, hold, value, number, truth, text);
}

std::string TFast_NativeMethod_1::print() const {
  return FastTargetText(obj) + "." + method->GetName() + "(" + FastTargetText(op1) + ")";
}

TFast_NativeMethod_1_lit::TFast_NativeMethod_1_lit(std::unique_ptr<TFastExpr> _obj,
                                                   TRef<IRTTIMethod> _method, TRef<IOCLAny> _lit,
                                                   TRef<IRTTIClass> objectClass)
    : TFast_NativeMethodWithArgument(std::move(_obj), std::move(_method), std::move(objectClass)),
      lit(std::move(_lit)) {
  number_op = NumberOpOf(method, object_class);
  integer_op = IntegerOpOf(method, object_class);
  lit_is_number = FastPlainNumber(lit.get(), lit_number);
  lit_is_integer = FastPlainIntegerNumber(lit.get(), lit_number);
  compares = number_op == TNumberOp::Less || number_op == TNumberOp::LessEqual ||
             number_op == TNumberOp::Greater || number_op == TNumberOp::GreaterEqual;
}

TFast_NativeMethod_0::TOutcome TFast_NativeMethod_1_lit::Run(IOCLAny* element, TRef<IOCLAny>& hold,
                                                             IOCLAny*& value, double& number,
                                                             bool& truth, std::string* text) {
  TOperand target;
  std::string_view right;
  if (obj && direct_op == TDirectOp::StringConcat && FastDefinedText(lit.get(), right)) {
    // As a concat of two computed texts.
    std::string targetStorage;
    std::string_view left;
    if (obj->EvaluateText(element, target.hold, target.value, left, targetStorage))
      return JoinTexts(left, right, hold, value, text);
  } else if (obj && compares && lit_is_number) {
    target.isNumber = obj->EvaluateCompared(element, target.hold, target.value, target.number);
  } else if (obj) {
    EvaluateOperand(*obj, element, target);
  }
  value = nullptr;
  if (!target.value && !target.isNumber && !target.isInteger && !ThreeValued())
    return TOutcome::Value;
  TOperand argument;
  argument.value = lit.get();
  argument.number = lit_number;
  argument.isNumber = lit_is_number;
  argument.isInteger = lit_is_integer;
  return CallOnOperands(target, argument, hold, value, number, truth, text);
}

std::string TFast_NativeMethod_1_lit::print() const {
  return FastTargetText(obj) + "." + method->GetName() + "#(" + FastLiteralText(lit) + ")";
}

TFast_NativeMethod_2::TFast_NativeMethod_2(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIMethod> _method,
                                           std::unique_ptr<TFastExpr> _op1, std::unique_ptr<TFastExpr> _op2,
                                           TRef<IRTTIClass> objectClass)
    : TFast_NativeMethod_0(std::move(_obj), std::move(_method), std::move(objectClass)),
      op1(std::move(_op1)), op2(std::move(_op2)) {}

// The arguments go before the target.
TFast_NativeMethod_2::~TFast_NativeMethod_2() {
  op2.reset();
  op1.reset();
}

void TFast_NativeMethod_2::Bind(TFastContext& context) {
  TFastExprObj::Bind(context);
  if (op1) op1->Bind(context);
  if (op2) op2->Bind(context);
}

IOCLAny* TFast_NativeMethod_2::Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) {
  TRef<IOCLAny> target;
  return Run(element, target, hold, nullptr);
}

bool TFast_NativeMethod_2::EvaluateText(IOCLAny* element, TRef<IOCLAny>& hold, IOCLAny*& value,
                                        std::string_view& text, std::string& storage) {
  TRef<IOCLAny> target;
  std::optional<std::string_view> part;
  value = Run(element, target, hold, &part);
  if (!part) return FastDefinedText(value, text);
  // Only the text: a target the tree made is gone when this returns, so its part is copied.
  if (target) {
    storage.assign(*part);
    text = storage;
  } else {
    text = *part;
  }
  return true;
}

IOCLAny* TFast_NativeMethod_2::Run(IOCLAny* element, TRef<IOCLAny>& target, TRef<IOCLAny>& hold,
                                   std::optional<std::string_view>* part) {
  IOCLAny* v = FastTargetValue(obj, element, target);
  TRef<IOCLAny> firstHold, secondHold;
  IOCLAny* first = FastTargetValue(op1, element, firstHold);
  IOCLAny* second = FastTargetValue(op2, element, secondHold);
  // A null target gives null, unless an argument is a failed value, which is the answer.
  if (!v) {
    if (IOCLAny* failed = OCLValueFailed(first) ? first : OCLValueFailed(second) ? second : nullptr) {
      hold = GelloFailedAnswer(result_class, failed);
      return hold.get();
    }
    return nullptr;
  }
  const TOCLString* string = FastPlainString(v);
  std::int64_t lower = 0, upper = 0;
  if (direct_op == TDirectOp::StringSubstring && string && !string->OwnUndefined() &&
      FastPlainInteger(first, lower) && FastPlainInteger(second, upper)) {
    const std::string_view substring = OCLSubstringOf(string->Text(), lower, upper);
    if (part) {
      *part = substring;
      return nullptr;
    }
    return FastNewString(std::string(substring), hold);
  }
  const TRef<IOCLAny> arguments[] = {FastOwned(first, firstHold), FastOwned(second, secondHold)};
  hold = CallOn(FastOwned(v, target), arguments);
  return hold.get();
}

std::string TFast_NativeMethod_2::print() const {
  return FastTargetText(obj) + "." + method->GetName() + "(" + FastTargetText(op1) + ", " +
         FastTargetText(op2) + ")";
}

// ----------------------------------------------------------------------------------------------
// Tests

IOCLAny* TFast_isDefined::Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) {
  TRef<IOCLAny> target;
  IOCLAny* v = FastTargetValue(obj, element, target);
  if (!v) return FastBoolean(false);
  hold = TRef<IOCLAny>(v->oclIsDefined());
  return hold.get();
}

std::string TFast_isDefined::print() const { return FastTargetText(obj) + ".isDefined()"; }

IOCLAny* TFast_Cast::Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) {
  TRef<IOCLAny> value;
  IOCLAny* v = FastTargetValue(obj, element, value);
  if (!v) return nullptr;
  hold = GelloCastValue(TRef<IInterface>(v), target);
  return hold.get();
}

std::string TFast_Cast::print() const {
  return FastTargetText(obj) + ".oclAsType(" + (target ? target->GetName() : std::string()) + ")";
}

IOCLAny* TFast_isClass::Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) {
  TRef<IOCLAny> target;
  IOCLAny* v = FastTargetValue(obj, element, target);
  // Null, as the oclIsKindOf call gives for a null receiver.
  if (!v) return nullptr;
  // An undefined receiver is not called: its error travels on, as the call instruction does it.
  if (v->unDefined()) {
    hold = GelloUndefinedAnswer(OCLSystemClass(&TOCLSystemClasses::Boolean), v);
    return hold.get();
  }
  TRef<IRTTIClass> type = v->GetInstanceType();
  return FastBoolean(type && basetype && type->IsClass(basetype));
}

std::string TFast_isClass::print() const {
  return FastTargetText(obj) + ".isClass(" + (basetype ? basetype->GetName() : std::string()) + ")";
}

TFast_Equals_lit::TFast_Equals_lit(std::unique_ptr<TFastExpr> _obj, TRef<IOCLAny> _lit,
                                   TRef<IRTTIClass> objectClass)
    : TFastExprObj(std::move(_obj)), lit(std::move(_lit)), object_class(std::move(objectClass)) {
  if (const TOCLString* constant = FastPlainString(lit.get())) {
    lit_is_text = true;
    lit_text = constant->Text();
  }
}

IOCLAny* TFast_Equals_lit::Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) {
  TRef<IOCLAny> target;
  IOCLAny* v = nullptr;
  if (lit_is_text && obj) {
    // A defined plain String against a plain String constant: their texts, as the String's
    // isEqual compares them (a joined text need not become a String for it).
    std::string_view text;
    std::string storage;
    if (obj->EvaluateText(element, target, v, text, storage))
      return FastBoolean(OCLSameText(text, lit_text));
  } else {
    v = FastTargetValue(obj, element, target);
  }
  if (!v) return nullptr;
  TRef<IRTTIClass> booleanClass = OCLSystemClass(&TOCLSystemClasses::Boolean);
  if (v->unDefined()) {
    hold = GelloUndefinedAnswer(booleanClass, v);
    return hold.get();
  }
  // A plain String against a plain String constant: their texts, as the String's isEqual
  // compares them.
  const TOCLString* text = FastPlainString(v);
  const TOCLString* constant = FastPlainString(lit.get());
  if (text && constant)
    return FastBoolean(text == constant || OCLSameText(text->Text(), constant->Text()));
  try {
    return FastBoolean(v->isEqual(lit));
  } catch (const EGelloVMFatalException&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    // As the call instruction: a comparison the values refuse is this element's undefined value.
    hold = GelloExceptionAnswer(booleanClass, NativeExceptionMessage(object_class, "=", error), error);
    return hold.get();
  }
}

std::string TFast_Equals_lit::print() const {
  return FastTargetText(obj) + ".=#(" + FastLiteralText(lit) + ")";
}

// ----------------------------------------------------------------------------------------------
// Constant pattern

TConstRegEx::TConstRegEx(const std::string& APattern) {
  try {
    FPattern = std::make_unique<TRegEx>(APattern, roUTF | roPolled);
  } catch (const EArgumentException& error) {
    RaiseFastRegExError(error.Message());
  }
}

TConstRegEx::~TConstRegEx() = default;

bool TConstRegEx::Match(const std::string& Subject, std::string& failure) const {
  return OCLRegExIsMatch(*FPattern, Subject, failure);
}

bool TConstRegEx::Match(const std::string& Subject) const {
  std::string failure;
  return Match(Subject, failure);
}

TFast_matches_const::TFast_matches_const(std::unique_ptr<TFastExpr> _obj, std::string _match)
    : TFastExprObj(std::move(_obj)), Fmatch(std::move(_match)),
      Freg_ex(std::make_unique<TConstRegEx>(Fmatch)) {}

// The pattern goes before the target.
TFast_matches_const::~TFast_matches_const() { Freg_ex.reset(); }

IOCLAny* TFast_matches_const::Evaluate(IOCLAny* element, TRef<IOCLAny>& hold) {
  TRef<IOCLAny> target;
  IOCLAny* v = FastTargetValue(obj, element, target);
  // Null stays null, as under the "matches" instruction; a failed subject matches nothing and
  // misses nothing.
  if (!v) return nullptr;
  if (OCLValueFailed(v)) {
    hold = GelloFailedAnswer(OCLSystemClass(&TOCLSystemClasses::Boolean), v);
    return hold.get();
  }
  auto* text = InterfaceCast<IOCLString>(v);
  if (!text) return FastBoolean(false);
  bool found = false;
  std::string failure;
  try {
    found = Freg_ex->Match(text->GetasString(), failure);
  } catch (const EGelloVMFatalException&) {
    throw;  // the run's clock ran out during the search
  } catch (const Exception& error) {
    RaiseOuterException(EOCLException(kFastMatchFailure, {error.ClassName(), error.Message()}));
  }
  // The engine gave up (its backtracking or depth limit): no answer, with its reason.
  if (!failure.empty()) {
    hold = GelloFailedAnswer(OCLSystemClass(&TOCLSystemClasses::Boolean), failure);
    return hold.get();
  }
  return FastBoolean(found);
}

std::string TFast_matches_const::print() const {
  return FastTargetText(obj) + ".matches(\"" + Fmatch + "\")";
}

}  // namespace halyard
