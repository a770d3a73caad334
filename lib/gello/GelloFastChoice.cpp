// The choice of fast forms: constants, native calls by slot with up to two arguments (with the definedness and class
// tests, the cast of a property read and the constant pattern as forms of their own), property
// reads on the element, and the element itself. Everything else runs its thunk.
#include "gello/GelloFastChoice.h"

#include "core/Guid.h"
#include "core/SysUtils.h"
#include "gello/GelloCodeBuilder.h"
#include "gello/GelloVM.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"
#include "rtti/values/RttiValues.h"

namespace halyard {

namespace {

constexpr const char* kFastTraceConstant = "fastexpr: constant %s";
constexpr const char* kFastTraceMethodCall = "fastexpr: method call %s vmt index=%d";
constexpr const char* kFastTraceClassLiteral = "fastexpr: class lit %s guid=%s guid class=%s";
constexpr const char* kFastTraceMatches = "fastexpr: matches const %s ";
constexpr const char* kFastTracePropertyRef = "fastexpr: property ref %s";
constexpr const char* kFastTraceNotFound = "fastexpr: property not found - %s";
constexpr const char* kFastTraceMismatch = "fastexpr: property mismatch - %s found = %s";
constexpr const char* kFastTraceUnsupported = "fastexpr: unsupported expression - %s %s";

// What a body may read besides constants and its element: an iterate's accumulator, whose
// body may also hold conditionals (an undecided one hands the element to the machine's code).
struct TFastScope {
  TRef<IRTTIProperty> iterator;
  TRef<IRTTIProperty> accumulator;
  const TFastAccumulatorSlot* slot = nullptr;
  // The variables of enclosing blocks the body may read, when it may.
  TFastOuterReads* outer = nullptr;
};

std::unique_ptr<TFastExpr> BuildFast(const TRef<IRTTIValue>& x, const TRef<IRTTIClass>& expected,
                                     const TFastScope& scope, const TFastChoiceTrace& trace);
std::unique_ptr<TFastExpr> FastPropertyRef(const TRef<IRTTIPropertyRef>& P,
                                           const TRef<IRTTIClass>& expected, const TFastScope& scope,
                                           const TFastChoiceTrace& trace, bool casts);

// P.oclAsType(C): a stored property read as class C, casting what it reads; the element, an
// accumulator or an enclosing block's variable read as itself and cast.
std::unique_ptr<TFastExpr> FastCast(const TRef<IRTTIPropertyRef>& P, const TRef<IRTTIClass>& C,
                                    const TFastScope& scope, const TFastChoiceTrace& trace) {
  std::unique_ptr<TFastExpr> read = !P->IsConstant() && P->Getpropertyref()
                                        ? FastPropertyRef(P, C, scope, trace, true)
                                        : BuildFast(P, C, scope, trace);
  if (!read || dynamic_cast<TFast_Property_Get*>(read.get())) return read;
  return std::make_unique<TFast_Cast>(std::move(read), C);
}

void FastTrace(const TFastChoiceTrace& trace, const char* format, const TArgs& args) {
  if (trace) trace(Format(format, args));
}

TRef<IRTTIValue> FastArgument(const TRef<IRTTIElementList>& params, int index) {
  return Supports<IRTTIValue>(params->GetItems(index));
}

TRef<IRTTIProperty> FastPropertyOf(const TRef<IRTTIClass>& cls, const std::string& name) {
  if (!cls) return nullptr;
  cls->RebuildPropertyList();
  return Supports<IRTTIProperty>(cls->Lookup(name, InterfaceIdOf<IRTTIProperty>()));
}

// The fast form of a part, read as its own static class.
std::unique_ptr<TFastExpr> FastPart(const TRef<IRTTIValue>& part, const TFastScope& scope,
                                    const TFastChoiceTrace& trace) {
  if (!part) return nullptr;
  return BuildFast(part, part->GetValueType(), scope, trace);
}

bool IsNumberClass(const TRef<IRTTIClass>& cls) {
  TRef<IRTTIClass> real = OCLSystemClass(&TOCLSystemClasses::Real);
  return cls && real && cls->IsClass(real);
}

bool IsNumberOrBooleanClass(const TRef<IRTTIClass>& cls) {
  TRef<IRTTIClass> boolean = OCLSystemClass(&TOCLSystemClasses::Boolean);
  return IsNumberClass(cls) || (cls && boolean && cls->IsClass(boolean));
}

TRef<IRTTIClass> ClassOfLiteral(const TRef<IRTTIValue>& value) {
  return Supports<IRTTIClassLiteral>(value) ? value->GetValueType() : nullptr;
}

std::unique_ptr<TFastExpr> FastMethodCall(const TRef<IRTTIMethodCall>& mc, const TFastScope& scope,
                                          const TFastChoiceTrace& trace) {
  TRef<IRTTIMethod> m = mc->Getmethodref();
  const std::string& name = m->GetName();
  FastTrace(trace, kFastTraceMethodCall, {name, m->GetVmtIndex()});
  // Methods written in GELLO have no slot: their bodies run on the machine. Lambdas, the
  // default of an undefined value and flatten have instructions of their own, whose answers
  // the method of the slot does not give.
  if (m->GetVmtIndex() <= 0 || mc->IsLambda()) return nullptr;
  if (name == "oclIfUndefined" || name == "flatten") return nullptr;
  // An iterate's body runs its calls for every element: the machine counts the strings and
  // collections calls make against the run's limits, the fast form would not, so only calls
  // that give numbers and Booleans run there.
  if (scope.accumulator && !IsNumberOrBooleanClass(m->GetResultType())) return nullptr;
  TRef<IRTTIValue> classref = mc->Getclassref();
  TRef<IRTTIClass> objectClass = classref ? classref->GetValueType() : nullptr;
  TRef<IRTTIElementList> params = mc->Getparams();
  const int argCount = params ? params->GetCount() : 0;

  if (argCount == 0) {
    std::unique_ptr<TFastExpr> target = FastPart(classref, scope, trace);
    if (!target) return nullptr;
    if (name == "oclIsDefined") return std::make_unique<TFast_isDefined>(std::move(target));
    return std::make_unique<TFast_NativeMethod_0>(std::move(target), m, objectClass);
  }
  if (argCount == 2) {
    std::unique_ptr<TFastExpr> target = FastPart(classref, scope, trace);
    if (!target) return nullptr;
    std::unique_ptr<TFastExpr> first = FastPart(FastArgument(params, 0), scope, trace);
    if (!first) return nullptr;
    std::unique_ptr<TFastExpr> second = FastPart(FastArgument(params, 1), scope, trace);
    if (!second) return nullptr;
    return std::make_unique<TFast_NativeMethod_2>(std::move(target), m, std::move(first),
                                                  std::move(second), objectClass);
  }
  if (argCount != 1) return nullptr;

  TRef<IRTTIValue> argument = FastArgument(params, 0);
  if (name == "oclAsType") {
    TRef<IRTTIPropertyRef> P = Supports<IRTTIPropertyRef>(classref);
    TRef<IRTTIClass> C = ClassOfLiteral(argument);
    if (P && C && C->IsClass(P->GetValueType())) {
      const TInterfaceID* guid = GetOCLClassInterfaceGUID(C);
      FastTrace(trace, kFastTraceClassLiteral,
                {C->GetName(), GUIDToString(guid ? guid->Guid : TGUID{}), InterfaceNameOfGUID(guid)});
      return FastCast(P, C, scope, trace);
    }
    // Any other cast is the cast instruction's.
    return nullptr;
  } else if (name == "oclIsKindOf") {
    if (TRef<IRTTIClass> C = ClassOfLiteral(argument)) {
      std::unique_ptr<TFastExpr> target = FastPart(classref, scope, trace);
      if (!target) return nullptr;
      return std::make_unique<TFast_isClass>(std::move(target), C);
    }
  } else if (name == "matches") {
    TRef<IRTTIClass> stringClass = OCLSystemClass(&TOCLSystemClasses::String);
    TRef<IRTTILiteral> pattern = Supports<IRTTILiteral>(argument);
    if (objectClass && stringClass && objectClass->IsClass(stringClass) && pattern) {
      FastTrace(trace, kFastTraceMatches, {pattern->GetasString()});
      std::unique_ptr<TFastExpr> target = FastPart(classref, scope, trace);
      if (!target) return nullptr;
      return std::make_unique<TFast_matches_const>(std::move(target), pattern->GetasString());
    }
    // A computed pattern is the match instruction's: the String method treats null and a
    // pattern that does not compile otherwise.
    return nullptr;
  }

  std::unique_ptr<TFastExpr> target = FastPart(classref, scope, trace);
  if (!target) return nullptr;
  std::unique_ptr<TFastExpr> a = FastPart(argument, scope, trace);
  if (!a) return nullptr;
  if (auto* literal = dynamic_cast<TFast_Literal*>(a.get())) {
    TRef<IOCLAny> value = literal->lit;
    if (name == "=") return std::make_unique<TFast_Equals_lit>(std::move(target), value, objectClass);
    return std::make_unique<TFast_NativeMethod_1_lit>(std::move(target), m, value, objectClass);
  }
  return std::make_unique<TFast_NativeMethod_1>(std::move(target), m, std::move(a), objectClass);
}

std::unique_ptr<TFastExpr> FastPropertyRef(const TRef<IRTTIPropertyRef>& P,
                                           const TRef<IRTTIClass>& expected, const TFastScope& scope,
                                           const TFastChoiceTrace& trace, bool casts) {
  TRef<IRTTIProperty> p = P->Getpropertyref();
  FastTrace(trace, kFastTracePropertyRef, {p->GetName()});
  const TRef<IRTTIProperty>& it = scope.iterator;
  if (it && p.get() == it.get()) return std::make_unique<TFast_Iterator>(it);
  if (scope.accumulator && p.get() == scope.accumulator.get())
    return std::make_unique<TFast_Accumulator>(scope.accumulator, scope.slot);
  TRef<IRTTIValue> object = P->Getclassref();
  if (!object && scope.outer && scope.outer->find_local && P->GetName() != kPackagePropertyName) {
    // A variable of an enclosing block, read where the machine's load of it reads.
    if (TRef<IRTTIProperty> local = scope.outer->find_local(P->GetName()))
      return std::make_unique<TFast_Outer>(local, scope.outer->SlotFor(local->GetPropertyAddress()));
  }
  if (!object) {
    // A variable of an enclosing block, or a name the fast form cannot reach.
    TRef<IRTTIProperty> found = it ? FastPropertyOf(it->GetPropertyType(), P->GetName()) : nullptr;
    if (found)
      FastTrace(trace, kFastTraceMismatch, {P->GetName(), found->GetName()});
    else
      FastTrace(trace, kFastTraceNotFound, {P->GetName()});
    return nullptr;
  }
  TRef<IRTTIProperty> q = FastPropertyOf(object->GetValueType(), P->GetName());
  if (!q) {
    FastTrace(trace, kFastTraceNotFound, {P->GetName()});
    return nullptr;
  }
  // A derived property is a GELLO body the machine runs; reading the stored value would miss it.
  if (q->GetPropertyValue()) return nullptr;
  std::unique_ptr<TFastExpr> target = FastPart(object, scope, trace);
  if (!target) return nullptr;
  const bool constantObject = dynamic_cast<TFast_Literal*>(target.get()) != nullptr;
  auto read = std::make_unique<TFast_Property_Get>(std::move(target), q, expected, casts);
  // A read of a constant is done once, now.
  if (constantObject) return std::make_unique<TFast_Literal>(read->Execute(nullptr));
  return read;
}

}  // namespace

std::unique_ptr<TFastExpr> build_fast_body(const TRef<IRTTICollectionMethod>& cm,
                                           bool fastOptimization, const TFastChoiceTrace& trace) {
  TFastOuterReads none;
  return build_fast_body(cm, fastOptimization, none, trace);
}

std::unique_ptr<TFastExpr> build_fast_body(const TRef<IRTTICollectionMethod>& cm,
                                           bool fastOptimization, TFastOuterReads& outer,
                                           const TFastChoiceTrace& trace) {
  if (!fastOptimization || !cm) return nullptr;
  TRef<IRTTIElementList> params = cm->Getparams();
  if (!params || params->GetCount() != 1) return nullptr;
  TRef<IRTTIValue> body = FastArgument(params, 0);
  if (!body) return nullptr;
  TFastScope scope;
  scope.iterator = cm->Getiterator();
  scope.outer = &outer;
  std::unique_ptr<TFastExpr> fast = BuildFast(body, body->GetValueType(), scope, trace);
  // A body without a fast form reads through the machine: no slot of it is loaded.
  if (!fast) outer.slots.clear();
  return fast;
}

std::unique_ptr<TFastExpr> build_fastexpr(const TRef<IRTTIValue>& x,
                                          const TRef<IRTTIClass>& expected,
                                          const TRef<IRTTIProperty>& iterator,
                                          const TFastChoiceTrace& trace) {
  TFastScope scope;
  scope.iterator = iterator;
  return BuildFast(x, expected, scope, trace);
}

std::unique_ptr<TFastExpr> build_fast_iterate_body(const TRef<IRTTICollectionMethod>& cm,
                                                   bool fastOptimization,
                                                   const TFastAccumulatorSlot* slot,
                                                   const TFastChoiceTrace& trace) {
  if (!fastOptimization || !cm || !slot) return nullptr;
  TRef<IRTTIProperty> accumulator = cm->Getaccum();
  if (!accumulator || !IsNumberClass(accumulator->GetPropertyType())) return nullptr;
  TRef<IRTTIElementList> params = cm->Getparams();
  if (!params || params->GetCount() != 1) return nullptr;
  TRef<IRTTIValue> body = FastArgument(params, 0);
  if (!body || !IsNumberClass(body->GetValueType())) return nullptr;
  TFastScope scope;
  scope.iterator = cm->Getiterator();
  scope.accumulator = accumulator;
  scope.slot = slot;
  return BuildFast(body, body->GetValueType(), scope, trace);
}

namespace {

std::unique_ptr<TFastExpr> BuildFast(const TRef<IRTTIValue>& x, const TRef<IRTTIClass>& expected,
                                     const TFastScope& scope, const TFastChoiceTrace& trace) {
  if (!x) return nullptr;
  if (x->IsConstant()) {
    FastTrace(trace, kFastTraceConstant, {x->Print(style_gello, false, 0)});
    return std::make_unique<TFast_Literal>(TGelloVMExecutable::build_literal(x, expected));
  }
  TRef<IRTTIMethodCall> mc = Supports<IRTTIMethodCall>(x);
  if (mc && mc->Getmethodref()) return FastMethodCall(mc, scope, trace);
  if (mc) return nullptr;
  TRef<IRTTIPropertyRef> P = Supports<IRTTIPropertyRef>(x);
  if (P && P->Getpropertyref()) return FastPropertyRef(P, expected, scope, trace, false);
  if (scope.accumulator) {
    if (TRef<IRTTIConditional> conditional = Supports<IRTTIConditional>(x)) {
      std::unique_ptr<TFastExpr> condition = FastPart(conditional->GetCondition(), scope, trace);
      std::unique_ptr<TFastExpr> thenPart = FastPart(conditional->GetThenPart(), scope, trace);
      std::unique_ptr<TFastExpr> elsePart = FastPart(conditional->GetElsePart(), scope, trace);
      if (!condition || !thenPart || !elsePart) return nullptr;
      return std::make_unique<TFast_If>(std::move(condition), std::move(thenPart), std::move(elsePart));
    }
  }
  IRTTIValue& unsupported = *x;
  FastTrace(trace, kFastTraceUnsupported, {ClassNameOf(typeid(unsupported)), x->GetName()});
  return nullptr;
}

}  // namespace

}  // namespace halyard
