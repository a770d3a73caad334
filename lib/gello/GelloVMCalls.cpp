// The call, member-access and construction instructions: native calls by slot through the slot
// tables, bound thunks, external bodies, properties, constructors, the factory, instance copies,
// frames, GELLO calls (tail calls included) and lambdas.
#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "core/Exception.h"
#include "core/Guid.h"
#include "core/SysUtils.h"
#include "gello/GelloBuiltCopy.h"
#include "gello/GelloFailed.h"
#include "gello/GelloVM.h"
#include "gello/GelloVMInstructions.h"
#include "gello/GelloVMLambda.h"
#include "ocl/IOCLAnyGen.h"
#include "ocl/IOCLCollectionGen.h"
#include "ocl/IOCLTupleGen.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollection.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNative.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTITypes.h"
#include "rtti/model/RttiSupport.h"
#include "rtti/RttiExceptions.h"
#include "rtti/native/NativeInterface.h"
#include "rtti/values/RTTIInstanceBase.h"

namespace halyard {

namespace {

constexpr const char* kGelloUndefinedNativeInstance = "undefined instance for native method call. %s [%s]";
constexpr const char* kGelloUndefinedNativeObject = "undefined object for native method. ";
constexpr const char* kGelloUndefinedNativeCall = "undefined native method call. ";
constexpr const char* kGelloBadPropertyInterface = "bad property interface. %s.%s expected=%s actual=%s";
constexpr const char* kGelloNullPropertyReference = "null property reference. ";
constexpr const char* kGelloNullPropertyInstance = "null instance for property reference. ";
constexpr const char* kGelloConstructorNil = "Class Constructor returned nil.";
constexpr const char* kGelloHostNotBound = "host method without implementation";

// How a form of the native call reports an undefined receiver or a failed argument check.
enum class TGelloNativeForm { General, NoArguments, FewArguments };

const TNativeInterfaceDesc* NativeDescOfClass(TRef<IRTTIClass> aClass) {
  for (; aClass; aClass = aClass->GetAncestor())
    if (const TNativeInterfaceDesc* desc = aClass->GetNativeType()) return desc;
  return nullptr;
}

// A result cell as a value: interfaces are taken as they are (with the cell's count), plain
// cells become new values.
TRef<IOCLAny> NativeResultValue(TNativeValue&& cell) {
  switch (cell.Kind()) {
    case TNativeKind::Interface: {
      IInterface* reference = cell.TakeInterface();
      if (IOCLAny* value = InterfaceCast<IOCLAny>(reference)) return TRef<IOCLAny>::Adopt(value);
      reference->_Release();
      return nullptr;
    }
    case TNativeKind::Integer:
    case TNativeKind::Int64:
      return TRef<IOCLAny>(OCLNewInteger(cell.AsInt64()));
    case TNativeKind::Real:
      return TRef<IOCLAny>(OCLNewReal(cell.AsReal()));
    case TNativeKind::Boolean:
      return TRef<IOCLAny>(TOCLBoolean::BooleanValue(cell.AsBoolean()));
    case TNativeKind::String:
      return TRef<IOCLAny>(OCLNewString(std::string(cell.AsString())));
    default:
      return nullptr;
  }
}

// A new instance of `aClass` made by `impl`, as its value interface.
TRef<IOCLAny> ConstructInstance(const TRTTIInstanceFactory* impl, const TRef<IRTTIClass>& aClass) {
  if (const auto* factory = dynamic_cast<const TOCLFactory*>(impl)) {
    TRef<TOCLAny> made = factory->Make();
    if (!made) return nullptr;
    made->SetInstanceType(aClass);
    return TRef<IOCLAny>(static_cast<IOCLAny*>(made.get()));
  }
  return Supports<IOCLAny>(impl->CreateFromClass(aClass));
}

// Whether a value of class `actual` stands for one of class `declared`, as a collection too: a
// collection class conforms to one of its kind (or to Collection) whose element class its own
// element class conforms to, so a Sequence of Sequences is a Sequence of Any and a Sequence of
// Integers a Sequence of Reals; every class conforms to Any.
bool ConformsToClass(const TRef<IRTTIClass>& actual, const TRef<IRTTIClass>& declared) {
  if (!actual || !declared) return false;
  if (actual->IsClass(declared)) return true;
  if (!actual->IsCollection() || !declared->IsCollection()) return false;
  // Collection(T) names no kind of its own.
  const TRTTIClassKind kind = declared->GetClassKind();
  const bool ofKind = kind == rtti_sequence || kind == rtti_set || kind == rtti_bag;
  if (ofKind && kind != actual->GetClassKind()) return false;
  TRef<IRTTIClass> wanted = declared->GetElementType();
  if (!wanted || wanted->GetName() == "Any" || wanted->GetName() == "T") return true;
  TRef<IRTTIClass> own = actual->GetElementType();
  return own && (IsUntypedClass(own) || ConformsToClass(own, wanted));
}

// `value` taken where class `declared` is declared: the receiver of a call resolved on it, a
// tuple part or property of it. A collection made as another instantiation that conforms to
// `declared` (a Sequence of Sequences held where a Sequence of Any is declared: an accumulator, a
// let, a parameter, a tuple part) lacks the interface of `declared`'s own implementation; it is
// taken as a collection of `declared` holding the same elements, kept in `made`. One that does
// not conform is refused naming both classes. Any other value is taken as it is, borrowed: the
// answer is `value` itself, and nothing is counted for it. The tests are ordered by what they
// cost: a value of `declared`'s own interface (nearly every receiver) and one that is no
// collection are answered by a cast each, before the walk of `declared`'s ancestors that tells
// whether it is a collection class at all.
IOCLAny* AsDeclaredCollection(IRTTIClass* declared, IOCLAny* value, TRef<IOCLAny>& made) {
  if (!declared || !value) return value;
  const TInterfaceID* intf = declared->GetInstanceIntf();
  if (!intf || intf->Supports(value)) return value;
  IOCLCollection* collection = InterfaceCast<IOCLCollection>(value);
  if (!collection || !declared->IsCollection() || value->unDefined()) return value;
  TRef<IRTTIClass> own = value->GetInstanceType();
  if (!ConformsToClass(own, TRef<IRTTIClass>(declared))) {
    throw EEbInvocationException("%s does not conform to %s",
                                 {own ? own->GetName() : std::string("nil"), declared->GetName()});
  }
  const TRTTIInstanceFactory* impl = declared->GetInstanceImpl();
  TRef<IOCLAny> copy = impl ? ConstructInstance(impl, TRef<IRTTIClass>(declared)) : nullptr;
  auto* items = copy ? InterfaceCast<TOCLCollection>(copy.get()) : nullptr;
  if (!items) return value;
  const int count = collection->GetCount();
  for (int i = 0; i < count; ++i) items->Add(collection->GetItems(i));
  made = std::move(copy);
  return made.get();
}

}  // namespace

std::string NativeExceptionMessage(const TRef<IRTTIClass>& objectClass, const std::string& methodName,
                                   const std::exception& error) {
  // A failed operand the method had to read: its message is the call's, unchanged.
  if (const auto* failed = dynamic_cast<const EOCLFailedOperand*>(&error)) return failed->Message();
  const auto* own = dynamic_cast<const Exception*>(&error);
  return kGelloNativeException + (objectClass ? objectClass->GetName() : std::string()) + "." +
         methodName + " [" + (own ? own->Message() : std::string(error.what())) + "]";
}

TRef<IOCLAny> CallNativeBySlot(const TRef<IRTTIClass>& objectClass, std::int32_t vmtindex,
                               const TRef<IOCLAny>& receiver,
                               std::span<const TRef<IOCLAny>> arguments) {
  const TNativeInterfaceDesc* desc = NativeDescOfClass(objectClass);
  if (!desc) desc = NativeDescOfClass(receiver->GetInstanceType());
  if (!desc) desc = &IOCLAnyDesc;
  // The receiver and the arguments are the caller's for the time of the call: borrowed.
  TRef<IOCLAny> made;
  TNativeRef self = BorrowNative(AsDeclaredCollection(objectClass.get(), receiver.get(), made), *desc);
  auto cell = [](const TRef<IOCLAny>& argument) {
    return TNativeValue::Borrowed(static_cast<IInterface*>(argument.get()));
  };
  switch (arguments.size()) {
    case 0:
      return NativeResultValue(CallInterfaceMethod0(self, vmtindex));
    case 1:
      return NativeResultValue(CallInterfaceMethod1(self, vmtindex, cell(arguments[0])));
    case 2:
      return NativeResultValue(CallInterfaceMethod2(self, vmtindex, cell(arguments[0]), cell(arguments[1])));
    default: {
      std::vector<TNativeValue> cells;
      cells.reserve(arguments.size());
      for (const TRef<IOCLAny>& argument : arguments) cells.push_back(cell(argument));
      return NativeResultValue(CallInterfaceMethod(self, vmtindex, cells));
    }
  }
}

namespace {

// What a native call made, counted against the run's limits: the bytes of a string result, the
// elements of a collection result (a collection the call handed back unchanged, or one its lazy
// loader fills, was not made by the call), less what the call already counted as it made them.
struct TNativeCounts {
  std::int64_t elements;
  std::int64_t stringBytes;
  explicit TNativeCounts(const TGelloVM& vm)
      : elements(vm.Getelements_made()), stringBytes(vm.Getstring_bytes_made()) {}
};

void CountNativeResult(TGelloVM& vm, const T_NATIVE_METHOD& call, const TRef<IOCLAny>& result,
                       const TRef<IOCLAny>& receiver, const TNativeCounts& before) {
  if (!result || result.get() == receiver.get()) return;
  const TRTTIClassKind kind = call.ResultClass ? call.ResultClass->GetClassKind() : rtti_undefined;
  if (kind == rtti_integer || kind == rtti_real || kind == rtti_boolean) return;
  if (auto* text = InterfaceCast<TOCLString>(result.get())) {
    // What the call counted while it built the text (the text growing) is the String's own now,
    // up to the text's size: the String is counted for as long as it is kept. More than that
    // (what else the call made and may keep) stays counted for the run.
    if (text->ChargedToRun()) return;
    const std::int64_t counted = vm.Getstring_bytes_made() - before.stringBytes;
    const auto size = static_cast<std::int64_t>(text->Text().size());
    if (counted > 0) vm.RefundStringBytes(std::min(counted, size));
    text->ChargeToRun();
    return;
  }
  if (TOCLCollection* collection = AsOCLCollection(result.get()))
    if (!collection->GetLazyLoader()) {
      const std::int64_t counted = vm.Getelements_made() - before.elements;
      vm.CountElements(std::max<std::int64_t>(collection->GetCount() - counted, 0));
    }
}

bool ArgumentsPassCheck(TGelloVMNullChecking check, std::span<const TRef<IOCLAny>> arguments) {
  // From the top down, stopping at the first failure.
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
    if (check == null_check_nil && !*it) return false;
    if (check == null_check_full && OCLValueIsUndefined(*it)) return false;
  }
  return true;
}

// The receiver is slot sp - n, the arguments the n slots above it; all n + 1 become the result.
void ExecuteNativeCall(TGelloVM& vm, const T_NATIVE_METHOD& call, std::int32_t n,
                       TGelloNativeForm form) {
  // The receiver and the arguments stay in their slots until the call's end: borrowed.
  IOCLAny* operands[8];
  std::vector<IOCLAny*> manyOperands;
  IOCLAny** values = operands;
  if (n + 1 > static_cast<std::int32_t>(std::size(operands))) {
    manyOperands.resize(static_cast<std::size_t>(n) + 1);
    values = manyOperands.data();
  }
  for (std::int32_t index = n; index >= 0; --index) values[n - index] = vm.peek_rel(index);
  const TGelloBorrowed borrowed(std::span<IOCLAny* const>(values, static_cast<std::size_t>(n) + 1));
  const TRef<IOCLAny>& receiver = borrowed[0];
  const std::span<const TRef<IOCLAny>> arguments = borrowed.Get().subspan(1);
  // The Boolean's and, or, xor and implies answer by the machine's three-valued tables, as its
  // operators do, whatever their operands are (a null receiver or argument included).
  TGelloLogic logicOp{};
  const TOCLClassRegistry* registry = OCLRegistryOrNull();
  if (n == 1 && registry && call.ObjectClass.get() == registry->SystemClasses.Boolean.get() &&
      GelloLogicOfMethod(call.MethodName, logicOp)) {
    TRef<IOCLAny> answer = GelloThreeValued(logicOp, receiver.get(), arguments[0].get());
    vm.Drop(n);
    vm.Settop(std::move(answer));
    return;
  }
  TRef<IOCLAny> result;
  // The first failed operand is the answer, unless the call is three-valued logic, which is made
  // and keeps an answer its other operand decides.
  IOCLAny* failed = GelloFirstFailed(receiver.get(), arguments);
  const bool logic = failed && GelloThreeValuedCall(call.MethodName, receiver.get());
  // An answer made undefined by an operand: reported with null checking on, else logged.
  auto ReportUndefined = [&](const std::string& message) {
    if (vm.null_checking()) {
      vm.ReportException(result);
    } else if (form == TGelloNativeForm::General) {
      vm.LogMessage(Format(kGelloUndefinedNativeInstance, {call.MethodName, message}),
                    gello_debug_log_error);
    } else {
      vm.LogMessage((form == TGelloNativeForm::NoArguments ? kGelloUndefinedNativeObject
                                                           : kGelloUndefinedNativeCall) +
                        message,
                    gello_debug_log_error);
    }
  };
  if (failed && !logic) {
    // Also on a null receiver: a limit is never lost to data the record lacks.
    result = GelloFailedAnswer(call.ResultClass, failed);
    ReportUndefined(failed->GetExceptionMessage());
  } else if (!receiver) {
    result = vm.NullCheckReport(call.ResultClass, kGelloNullNativeCall + call.MethodName);
  } else if (call.vmtindex < 1) {
    result = MakeUndefined(call.ResultClass, kGelloUnsupportedNative + call.MethodName);
    vm.ReportException(result);
  } else if (TRef<IOCLAny> answer =
                 GelloUndefinedCollectionArgumentAnswer(call.ResultClass, receiver.get(), arguments)) {
    result = std::move(answer);
    vm.ReportException(result);
  } else {
    try {
      const bool passes = form == TGelloNativeForm::NoArguments ||
                          ArgumentsPassCheck(vm.null_checking_params(), arguments);
      if (passes && (logic || !receiver->unDefined())) {
        const TNativeCounts before(vm);
        result = CallNativeBySlot(call.ObjectClass, call.vmtindex, receiver, arguments);
        CountNativeResult(vm, call, result, receiver, before);
        if (call.CopyClass) result = GelloCopyAs(result, call.CopyClass);
        if (logic) result = GelloDecidedOrFailed(std::move(result), call.ResultClass, failed);
      } else {
        const std::string message = receiver->GetExceptionMessage();
        result = MakeUndefined(call.ResultClass, message);
        ReportUndefined(message);
      }
    } catch (const EGelloVMFatalException&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& error) {
      result = GelloExceptionAnswer(call.ResultClass,
                                    NativeExceptionMessage(call.ObjectClass, call.MethodName, error),
                                    error);
      vm.ReportException(result);
    }
  }
  vm.Drop(n);
  vm.Settop(std::move(result));
}

std::string ImplementationName(const TRTTIInstanceFactory* impl) {
  return impl ? std::string(impl->Name()) : std::string();
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Native calls and bound thunks

std::string T_NATIVE_METHOD::emit() const {
  return "NATIVE_METHOD " + MethodName + " " + std::to_string(vmtindex) + " " + std::to_string(nparams);
}
void T_NATIVE_METHOD::execute(TGelloVM& vm) {
  ExecuteNativeCall(vm, *this, nparams, TGelloNativeForm::General);
}

std::string T_NATIVE_0::emit() const {
  return "NATIVE_METHOD_0 " + MethodName + " " + std::to_string(vmtindex);
}
void T_NATIVE_0::execute(TGelloVM& vm) {
  ExecuteNativeCall(vm, *this, 0, TGelloNativeForm::NoArguments);
}

std::string T_NATIVE_1::emit() const {
  return "NATIVE_METHOD_1 " + MethodName + " " + std::to_string(vmtindex);
}
void T_NATIVE_1::execute(TGelloVM& vm) {
  ExecuteNativeCall(vm, *this, 1, TGelloNativeForm::FewArguments);
}

std::string T_NATIVE_2::emit() const {
  return "NATIVE_METHOD_2 " + MethodName + " " + std::to_string(vmtindex);
}
void T_NATIVE_2::execute(TGelloVM& vm) {
  ExecuteNativeCall(vm, *this, 2, TGelloNativeForm::FewArguments);
}

T_EXTERNAL_METHOD::T_EXTERNAL_METHOD(TRef<IRTTIMethod> method, TRef<IRTTIPragma> pragma)
    : method(std::move(method)), pragma(std::move(pragma)) {
  TRef<IRTTIElementList> params = this->method ? this->method->GetParams() : nullptr;
  nparams = params ? params->GetCount() : 0;
}
std::string T_EXTERNAL_METHOD::emit() const {
  std::string text = "EXTERNAL_METHOD " + (method ? method->GetName() : std::string()) + " [";
  if (pragma) {
    text += pragma->Getdirective() + " ";
    if (TRef<IRTTIElementList> pragmas = pragma->Getpragmas())
      text += pragmas->Print(style_gello, false, 0, ", ");
  }
  return text + "]";
}
void T_EXTERNAL_METHOD::execute(TGelloVM& vm) {
  vm.pc = vm.PopCall();
  if (vm.pc < 0) vm.Setrunning(false);
  vm.Drop(nparams);
  if (vm.sp >= 0) vm.Settop(nullptr);
}

std::string T_HOST_METHOD_0::emit() const { return "HOST_METHOD_0"; }
void T_HOST_METHOD_0::execute(TGelloVM& vm) {
  if (!FMethodThunk.Code) throw EGelloVMException(kGelloHostNotBound);
  TRef<IRTTIClassInstance> result =
      FMethodThunk.Code(FMethodThunk.Data, TRef<IRTTIClassInstance>(vm.top().get()));
  vm.Settop(Supports<IOCLAny>(result));
}

std::string T_HOST_GETTER::emit() const { return "HOST_GETTER"; }
void T_HOST_GETTER::execute(TGelloVM& vm) {
  if (!FGetter.Code) throw EGelloVMException(kGelloHostNotBound);
  vm.Push(Supports<IOCLAny>(FGetter.Code(FGetter.Data)));
}

// ----------------------------------------------------------------------------------------------
// Properties

T_PROPERTY_GET::T_PROPERTY_GET(TRef<IRTTIProperty> prop, TRef<IRTTIClass> resultClass)
    : Prop(std::move(prop)), ResultClass(std::move(resultClass)), casts(ResultClass != nullptr) {
  if (!ResultClass && Prop) ResultClass = Prop->GetPropertyType();
  PropIntf = ResultClass ? GetOCLClassInterfaceGUID(ResultClass) : nullptr;
  checks_class = PropIntf && !IsNullGUID(PropIntf->Guid);
}

std::string T_PROPERTY_GET::emit() const {
  return "PROPERTY_GET " + (Prop ? Prop->GetName() : std::string()) + " " +
         GUIDToString(PropIntf ? PropIntf->Guid : TGUID{}) + " " + InterfaceNameOfGUID(PropIntf);
}

void T_PROPERTY_GET::execute(TGelloVM& vm) {
  // The instance stays in its slot until the value read replaces it: borrowed.
  IOCLAny* instance = vm.peek_rel(0);
  if (instance && Prop && checks_class) {
    // A value a plain tuple holds, of a class that passed the check before, is read as it is.
    IOCLAny* item = nullptr;
    if (FastHeldProperty(instance, Prop, item, &FPlace) && (!item || FPassedClass.Passes(item)) &&
        !OCLValueFailed(instance)) {
      vm.Settop(TRef<IOCLAny>(item));
      return;
    }
  }
  const std::string name = Prop ? Prop->GetName() : std::string();
  if (!instance) {
    if (vm.null_checking()) {
      TRef<IOCLAny> result = MakeUndefined(ResultClass, kGelloNullPropertyReference + name);
      vm.Settop(result);
      vm.ReportException(result);
    } else {
      vm.LogMessage(kGelloNullPropertyInstance + name, gello_debug_log_error);
    }
    return;
  }
  // An instance the run could not compute has no properties to read.
  if (OCLValueFailed(instance)) {
    vm.Settop(GelloFailedAnswer(ResultClass, instance));
    return;
  }
  // The field a generated class's object lends is read as its getter would answer it.
  IOCLAny* lent = nullptr;
  TRef<IInterface> value;
  if (Prop && FLender.Read(instance, *Prop, lent)) {
    if (!lent || !checks_class || FPassedClass.Passes(lent)) {
      vm.Settop(TRef<IOCLAny>(lent));
      return;
    }
    value = TRef<IInterface>(lent);
  } else {
    value = instance->GetProperty(Prop);
  }
  if (!checks_class) {
    TRef<IOCLAny> typed = Supports<IOCLAny>(value);
    if (value && !typed) throw EInvalidCast("Interface not supported");
    vm.Settop(std::move(typed));
    return;
  }
  if (!value) {
    vm.Settop(nullptr);
    return;
  }
  TRef<IOCLAny> typed = Supports<IOCLAny>(QueryOCLInterfaceOfClass(value, *PropIntf, ResultClass));
  if (typed && static_cast<IInterface*>(typed.get()) == value.get()) FPassedClass.Passed(typed.get());
  if (!typed && casts) {
    if (TRef<IOCLAny> cast = GelloFoldedCastOfRead(value, Prop, ResultClass)) {
      const bool invalid = !OCLValueFailed(cast);
      vm.Settop(cast);
      if (invalid) vm.ReportException(cast);
      return;
    }
  }
  if (!typed) {
    TRef<IRTTIClass> type = instance->GetInstanceType();
    const IInterface& held = *value;
    vm.LogMessage(Format(kGelloBadPropertyInterface,
                         {type ? type->QualifiedName() : std::string(), name,
                          ImplementationName(type ? type->GetInstanceImpl() : nullptr),
                          ClassNameOf(typeid(held))}),
                  gello_debug_log_error);
  }
  vm.Settop(std::move(typed));
}

std::string T_PROPERTY_SET::emit() const {
  return "PROPERTY_SET " + (Prop ? Prop->GetName() : std::string());
}

void T_PROPERTY_SET::execute(TGelloVM& vm) {
  TRef<IRTTIClass> propType = Prop ? Prop->GetPropertyType() : nullptr;
  TRef<IOCLAny> value = vm.Pop();
  TRef<IOCLAny> made;
  if (AsDeclaredCollection(propType.get(), value.get(), made) != value.get()) value = std::move(made);
  const TInterfaceID* intf = propType ? propType->GetInstanceIntf() : nullptr;
  if (value && intf && !intf->Supports(value.get()) && OCLValueFailed(value)) {
    // A value the run could not compute stays one, of the property's own type.
    value = GelloFailedAnswer(propType, value.get());
  } else if (value && intf && !intf->Supports(value.get()) && value->unDefined()) {
    // An undefined value of the property's own type, carrying the same message.
    const auto* factory = dynamic_cast<const TOCLFactory*>(propType->GetInstanceImpl());
    TRef<TOCLAny> made = factory ? factory->Make() : nullptr;
    if (made) {
      made->AddException(value->GetExceptionMessage());
      value = TRef<IOCLAny>(static_cast<IOCLAny*>(made.get()));
    }
  }
  TRef<IOCLAny> instance = vm.top();
  if (!instance) {
    TRef<IOCLAny> result(TOCLAny::CreateNull(kGelloNullPropertySet +
                                             (Prop ? Prop->GetName() : std::string())));
    vm.Settop(result);
    vm.ReportException(result);
    return;
  }
  instance->SetProperty(Prop, TRef<IInterface>(value.get()));
}

// ----------------------------------------------------------------------------------------------
// Construction

T_CONSTRUCTOR::T_CONSTRUCTOR(TRef<IRTTIClass> instanceClass) : InstanceClass(std::move(instanceClass)) {
  OCLClass = InstanceClass ? InstanceClass->GetInstanceImpl() : nullptr;
  if (OCLClass == &TOCLAny::Factory() && InstanceClass->GetName() != "Any") {
    OCLClass = &TOCLClassDescendant::Factory();
    intf = &InterfaceIdOf<IOCLTuple>();
  } else if (OCLClass && OCLClass == OCLNativeInterfaceFactory()) {
    intf = &InterfaceIdOf<IOCLAny>();
  } else if (OCLClass) {
    intf = InstanceClass->GetInstanceIntf();
  } else if (InstanceClass && InstanceClass->GetIsTuple()) {
    OCLClass = &TOCLTuple::Factory();
    intf = &InterfaceIdOf<IOCLTuple>();
  } else if (InstanceClass && InstanceClass->IsCollection()) {
    OCLClass = &TOCLCollection::Factory();
    intf = &InterfaceIdOf<IOCLCollection>();
  } else {
    OCLClass = &TOCLAny::Factory();
    intf = &InterfaceIdOf<IOCLAny>();
  }
  if (!intf || IsNullGUID(intf->Guid)) throw EAssertionFailed("Assertion failure");
}

std::string T_CONSTRUCTOR::emit() const {
  return "CONSTRUCTOR " + (InstanceClass ? InstanceClass->GetName() : std::string()) + " " +
         ImplementationName(OCLClass);
}

void T_CONSTRUCTOR::execute(TGelloVM& vm) {
  TRef<IOCLAny> made = ConstructInstance(OCLClass, InstanceClass);
  TRef<IOCLAny> value = made && intf->Supports(made.get()) ? made : nullptr;
  if (!value) throw EGelloVMBuildException(kGelloConstructorNil);
  vm.Push(std::move(value));
}

std::string T_FACTORY::emit() const {
  return "FACTORY " + ImplementationName(FactoryClass ? FactoryClass->GetInstanceImpl() : nullptr);
}

void T_FACTORY::execute(TGelloVM& vm) {
  const TRTTIInstanceFactory* impl = FactoryClass ? FactoryClass->GetInstanceImpl() : nullptr;
  if (!impl) {
    TRef<IOCLAny> result = MakeUndefined(FactoryClass, kGelloFactoryWithoutImpl +
                                                           (FactoryClass ? FactoryClass->GetName() : std::string()));
    vm.Push(result);
    vm.ReportException(result);
    return;
  }
  TRef<IOCLAny> made = ConstructInstance(impl, FactoryClass);
  TRef<IRTTIClass> ownType = made ? made->GetInstanceType() : nullptr;
  const TInterfaceID* ownIntf = ownType ? ownType->GetInstanceIntf() : nullptr;
  vm.Push(made && ownIntf ? Supports<IOCLAny>(QueryOCLInterface(made, *ownIntf)) : made);
}

std::string T_CLASS_CLONE::emit() const { return "CLASS_CLONE"; }
void T_CLASS_CLONE::execute(TGelloVM& vm) {
  TRef<IOCLAny> original = vm.top();
  if (!original) return;
  TRef<IOCLAny> copy = TOCLAny::Clone(original);
  const int count = original->GetPropertyCount();
  for (int index = 0; index < count; ++index) {
    if (TRef<IRTTIClassInstance> value = original->GetPropertyValue(index))
      copy->SetPropertyValue(index, value);
  }
  vm.Settop(std::move(copy));
}

// ----------------------------------------------------------------------------------------------
// Frames and calls

std::string T_ENTER::emit() const { return "ENTER " + std::to_string(size); }
void T_ENTER::execute(TGelloVM& vm) {
  vm.EnterFrame();
  vm.PushCall(vm.fp);
  vm.fp = vm.sp;
  vm.Allocate(size);
}

std::string T_EXIT::emit() const { return "EXIT " + std::to_string(nparams); }
void T_EXIT::execute(TGelloVM& vm) {
  TRef<IOCLAny> result = vm.Pop();
  vm.Drop(vm.sp - vm.fp);
  vm.fp = vm.PopCall();
  vm.pc = vm.PopCall();
  if (vm.pc < 0) vm.Setrunning(false);
  if (nparams > 0) vm.Drop(nparams);
  vm.LeaveFrame();
  vm.Push(std::move(result));
}

std::string T_EXIT_THUNK::emit() const { return "EXIT_THUNK"; }
void T_EXIT_THUNK::execute(TGelloVM& vm) {
  vm.thunk_result = vm.Pop();
  vm.pc = vm.PopCall();
  if (vm.pc < 0) vm.Setrunning(false);
  --vm.thunk_level;
}

std::string T_CALL::emit() const { return "CALL " + std::to_string(offset); }
void T_CALL::execute(TGelloVM& vm) {
  vm.PushCall(vm.pc);
  vm.pc = offset;
}

std::string T_CALL_TAIL::emit() const {
  return "CALL_TAIL " + std::to_string(offset) + " " + std::to_string(n_call) + " " +
         std::to_string(n_drop);
}

void T_CALL_TAIL::execute(TGelloVM& vm) {
  const std::int32_t frameSlot = vm.fp;
  const std::int32_t returnAddress = vm.CallSlot(frameSlot - 1);
  const std::int32_t base = frameSlot - n_drop - 1;
  const std::int32_t firstArgument = vm.sp - n_call + 1;
  if (base < 0 || n_call < 0 || firstArgument <= frameSlot)
    throw EGelloVMFatalException("VM tail call outside its frame");
  vm.fp = vm.CallSlot(frameSlot);
  for (std::int32_t index = 0; index < n_call; ++index)
    vm.SetSlot(base + index, vm._stack(firstArgument + index));
  const std::int32_t returnSlot = base + n_call;
  while (vm.sp > returnSlot) {
    vm.SetCallSlot(vm.sp, 0);
    vm.Drop(1);
  }
  vm.SetSlot(returnSlot, nullptr);
  vm.SetCallSlot(returnSlot, returnAddress);
  vm.LeaveFrame();
  vm.pc = offset;
}

std::string T_CALL_LAMBDA::emit() const { return "CALL_LAMBDA"; }
void T_CALL_LAMBDA::execute(TGelloVM& vm) {
  TRef<IOCLAny> value = vm.stack_rel(n_params);
  if (!value) {
    TRef<IOCLAny> result(TOCLAny::CreateNull(kGelloNullLambdaCall));
    vm.Drop(n_params);
    vm.Settop(result);
    vm.ReportException(result);
    return;
  }
  TRef<IGelloVMLambda> lambda = Supports<IGelloVMLambda>(value);
  if (!lambda) throw EInvalidCast("Interface not supported");
  vm.Setstack_rel(n_params, lambda->Getcontext());
  vm.PushCall(vm.pc);
  vm.pc = lambda->Getmethod_address();
}

std::string T_METHODREF_SELF::emit() const { return "METHODREF_SELF " + std::to_string(offset); }
void T_METHODREF_SELF::execute(TGelloVM& vm) {
  TRef<IOCLAny> context = vm.Pop();
  TRef<IOCLAny> lambda(MakeRef<TGelloVMLambda>(offset, std::move(context)).get());
  {
    std::lock_guard<std::mutex> lock(FLock);
    MethodRef = lambda;
  }
  vm.Push(std::move(lambda));
}

TRef<IOCLAny> T_METHODREF_SELF::GetMethodRef() const {
  std::lock_guard<std::mutex> lock(FLock);
  return MethodRef;
}

}  // namespace halyard
