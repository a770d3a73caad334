// Fast expressions: what each node computes and how it prints. Each node gives the value that
// the instructions of the same body give with the machine's default null checks, so turning
// fast forms on never changes a rule's answer.
#include "gello/GelloFast.h"

#include <exception>
#include <new>
#include <span>
#include <string_view>

#include "core/Exception.h"
#include "core/Guid.h"
#include "core/SysUtils.h"
#include "gello/GelloVM.h"
#include "gello/GelloVMInstructionsCalls.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "util/ebRegEx.h"

namespace halyard {

namespace {

std::string FastLiteralText(const TRef<IOCLAny>& lit) {
  return lit ? lit->GetasLiteral() : std::string("null");
}

std::string FastTargetText(const std::unique_ptr<TFastExpr>& obj) {
  return obj ? obj->print() : std::string();
}

TRef<IOCLAny> FastTargetValue(const std::unique_ptr<TFastExpr>& obj,
                              const TRef<IOCLAny>& element) {
  return obj ? obj->Execute(element) : nullptr;
}

TRef<IOCLAny> FastBoolean(bool value) {
  return TRef<IOCLAny>(TOCLBoolean::BooleanValue(value));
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

std::string TFast_Literal::print() const { return FastLiteralText(lit); }

// ----------------------------------------------------------------------------------------------
// Property read

TFast_Property_Get::TFast_Property_Get(std::unique_ptr<TFastExpr> _obj, TRef<IRTTIProperty> _Prop,
                                       TRef<IRTTIClass> _ClassOverride)
    : TFastExprObj(std::move(_obj)), ClassOverride(std::move(_ClassOverride)),
      Prop(std::move(_Prop)) {
  expected_class = ClassOverride ? ClassOverride : Prop->GetPropertyType();
  PropIntf = expected_class ? GetOCLClassInterfaceGUID(expected_class) : nullptr;
}

TRef<IOCLAny> TFast_Property_Get::Execute(const TRef<IOCLAny>& element) {
  TRef<IOCLAny> v = FastTargetValue(obj, element);
  if (!v) return nullptr;
  TRef<IInterface> raw = v->GetProperty(Prop);
  if (!raw) return nullptr;
  if (!PropIntf || IsNullGUID(PropIntf->Guid)) return Supports<IOCLAny>(raw);
  // As the property-read instruction: the value must be of the expected class or below it.
  return Supports<IOCLAny>(QueryOCLInterfaceOfClass(raw, *PropIntf, expected_class));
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
      vmt_index(method ? method->GetVmtIndex() : 0), object_class(std::move(objectClass)) {}

TRef<IOCLAny> TFast_NativeMethod_0::CallOn(const TRef<IOCLAny>& v,
                                           const TRef<IOCLAny>* argument) const {
  // An undefined receiver is not called: its error travels on, as the call instruction does it.
  if (v->unDefined()) return MakeUndefined(method->GetResultType(), v->GetExceptionMessage());
  std::span<const TRef<IOCLAny>> arguments;
  if (argument) arguments = std::span<const TRef<IOCLAny>>(argument, 1);
  try {
    return CallNativeBySlot(object_class, vmt_index, v, arguments);
  } catch (const EGelloVMFatalException&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    // As the call instruction: the method's failure is this element's undefined value, not the
    // end of the whole operation.
    return MakeUndefined(method->GetResultType(),
                         NativeExceptionMessage(object_class, method->GetName(), error));
  }
}

TRef<IOCLAny> TFast_NativeMethod_0::Execute(const TRef<IOCLAny>& element) {
  TRef<IOCLAny> v = FastTargetValue(obj, element);
  if (!v) return nullptr;
  return CallOn(v, nullptr);
}

std::string TFast_NativeMethod_0::print() const {
  return FastTargetText(obj) + "." + method->GetName() + "()";
}

TFast_NativeMethod_1::TFast_NativeMethod_1(std::unique_ptr<TFastExpr> _obj,
                                           TRef<IRTTIMethod> _method,
                                           std::unique_ptr<TFastExpr> _op1,
                                           TRef<IRTTIClass> objectClass)
    : TFast_NativeMethod_0(std::move(_obj), std::move(_method), std::move(objectClass)),
      op1(std::move(_op1)) {}

// The argument goes before the target.
TFast_NativeMethod_1::~TFast_NativeMethod_1() { op1.reset(); }

TRef<IOCLAny> TFast_NativeMethod_1::Execute(const TRef<IOCLAny>& element) {
  TRef<IOCLAny> v = FastTargetValue(obj, element);
  if (!v) return nullptr;
  TRef<IOCLAny> a = op1 ? op1->Execute(element) : nullptr;
  return CallOn(v, &a);
}

std::string TFast_NativeMethod_1::print() const {
  return FastTargetText(obj) + "." + method->GetName() + "(" + FastTargetText(op1) + ")";
}

TRef<IOCLAny> TFast_NativeMethod_1_lit::Execute(const TRef<IOCLAny>& element) {
  TRef<IOCLAny> v = FastTargetValue(obj, element);
  if (!v) return nullptr;
  return CallOn(v, &lit);
}

std::string TFast_NativeMethod_1_lit::print() const {
  return FastTargetText(obj) + "." + method->GetName() + "#(" + FastLiteralText(lit) + ")";
}

// ----------------------------------------------------------------------------------------------
// Tests

TRef<IOCLAny> TFast_isDefined::Execute(const TRef<IOCLAny>& element) {
  TRef<IOCLAny> v = FastTargetValue(obj, element);
  if (!v) return FastBoolean(false);
  return TRef<IOCLAny>(v->oclIsDefined());
}

std::string TFast_isDefined::print() const { return FastTargetText(obj) + ".isDefined()"; }

TRef<IOCLAny> TFast_isClass::Execute(const TRef<IOCLAny>& element) {
  TRef<IOCLAny> v = FastTargetValue(obj, element);
  // Null, as the oclIsKindOf call gives for a null receiver.
  if (!v) return nullptr;
  TRef<IRTTIClass> type = v->GetInstanceType();
  return FastBoolean(type && basetype && type->IsClass(basetype));
}

std::string TFast_isClass::print() const {
  return FastTargetText(obj) + ".isClass(" + (basetype ? basetype->GetName() : std::string()) + ")";
}

TRef<IOCLAny> TFast_Equals_lit::Execute(const TRef<IOCLAny>& element) {
  TRef<IOCLAny> v = FastTargetValue(obj, element);
  if (!v) return nullptr;
  if (v->unDefined()) {
    TRef<IRTTIClass> booleanClass = OCLSystemClass(&TOCLSystemClasses::Boolean);
    return MakeUndefined(booleanClass, v->GetExceptionMessage());
  }
  return FastBoolean(v->isEqual(lit));
}

std::string TFast_Equals_lit::print() const {
  return FastTargetText(obj) + ".=#(" + FastLiteralText(lit) + ")";
}

// ----------------------------------------------------------------------------------------------
// Constant pattern

TConstRegEx::TConstRegEx(const std::string& APattern) {
  try {
    FPattern = std::make_unique<TRegEx>(APattern, roUTF);
  } catch (const EArgumentException& error) {
    RaiseFastRegExError(error.Message());
  }
}

TConstRegEx::~TConstRegEx() = default;

bool TConstRegEx::Match(const std::string& Subject, std::string& failure) const {
  return FPattern->IsMatch(Subject, failure);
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

TRef<IOCLAny> TFast_matches_const::Execute(const TRef<IOCLAny>& element) {
  TRef<IOCLAny> v = FastTargetValue(obj, element);
  // Null stays null, as under the "matches" instruction.
  if (!v) return nullptr;
  TRef<IOCLString> text = Supports<IOCLString>(v);
  if (!text) return FastBoolean(false);
  bool found = false;
  std::string failure;
  try {
    found = Freg_ex->Match(text->GetasString(), failure);
  } catch (const Exception& error) {
    RaiseOuterException(EOCLException(kFastMatchFailure, {error.ClassName(), error.Message()}));
  }
  // The engine gave up (its backtracking or depth limit): no answer, with its reason.
  if (!failure.empty()) return TRef<IOCLAny>(TOCLAny::CreateNull(failure));
  return FastBoolean(found);
}

std::string TFast_matches_const::print() const {
  return FastTargetText(obj) + ".matches(\"" + Fmatch + "\")";
}

}  // namespace halyard
