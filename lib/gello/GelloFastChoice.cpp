// The choice of fast forms: constants, native calls by slot with up to two arguments (with the definedness and class
// tests, the cast of a property read and the constant pattern as forms of their own), property
// reads on the element, and the element itself. Everything else runs its thunk.
#include "gello/GelloFastChoice.h"

#include <cstddef>
#include <vector>

#include "core/Guid.h"
#include "core/SysUtils.h"
#include "gello/GelloBuiltCopy.h"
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

// A fast form is a tree its evaluation and its release walk by call: a body nested deeper than
// this (a long chain of calls, say) has none, and runs the machine's own code, which takes a
// chain in a loop.
constexpr std::size_t kFastMaxDepth = 64;

// A part of a node to build: the value, the class it is read as, and whether it is a property
// read a cast is folded into.
struct TFastRequest {
  TRef<IRTTIValue> x;
  TRef<IRTTIClass> expected;
  bool casts = false;
};

using TFastParts = std::vector<std::unique_ptr<TFastExpr>>;

// What one node's own step gives: its finished form; no form (`parts` empty, `done` null), which
// leaves the whole body without one, since every node needs all its parts; or the parts it waits
// for, built in order, and what it makes of them.
struct TFastStep {
  std::unique_ptr<TFastExpr> done;
  std::vector<TFastRequest> parts;
  std::function<std::unique_ptr<TFastExpr>(TFastParts&)> finish;
};

TFastStep FastDone(std::unique_ptr<TFastExpr> form) {
  TFastStep step;
  step.done = std::move(form);
  return step;
}

TFastStep FastWaits(std::vector<TFastRequest> parts, std::function<std::unique_ptr<TFastExpr>(TFastParts&)> finish) {
  TFastStep step;
  step.parts = std::move(parts);
  step.finish = std::move(finish);
  return step;
}

// A part read as its own static class.
TFastRequest FastPartRequest(const TRef<IRTTIValue>& part) {
  return {part, part ? part->GetValueType() : nullptr, false};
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

TFastStep FastMethodCall(const TRef<IRTTIMethodCall>& mc, const TFastScope& scope, const TFastChoiceTrace& trace) {
  TRef<IRTTIMethod> m = mc->Getmethodref();
  const std::string& name = m->GetName();
  FastTrace(trace, kFastTraceMethodCall, {name, m->GetVmtIndex()});
  // Methods written in GELLO have no slot: their bodies run on the machine. Lambdas, the
  // default of an undefined value and flatten have instructions of their own, whose answers
  // the method of the slot does not give.
  if (m->GetVmtIndex() <= 0 || mc->IsLambda()) return {};
  if (name == "oclIfUndefined" || name == "flatten") return {};
  // A collection built from the argument whose class the compiler widened is made as that class
  // by the call instruction.
  if (GelloWidenedCopyClass(mc)) return {};
  // An iterate's body runs its calls for every element: the machine counts the strings and
  // collections calls make against the run's limits, the fast form would not, so only calls
  // that give numbers and Booleans run there.
  if (scope.accumulator && !IsNumberOrBooleanClass(m->GetResultType())) return {};
  TRef<IRTTIValue> classref = mc->Getclassref();
  TRef<IRTTIClass> objectClass = classref ? classref->GetValueType() : nullptr;
  TRef<IRTTIElementList> params = mc->Getparams();
  const int argCount = params ? params->GetCount() : 0;

  if (argCount == 0) {
    return FastWaits({FastPartRequest(classref)}, [m, objectClass, name](TFastParts& parts) -> std::unique_ptr<TFastExpr> {
      if (name == "oclIsDefined") return std::make_unique<TFast_isDefined>(std::move(parts[0]));
      return std::make_unique<TFast_NativeMethod_0>(std::move(parts[0]), m, objectClass);
    });
  }
  if (argCount == 2) {
    return FastWaits({FastPartRequest(classref), FastPartRequest(FastArgument(params, 0)),
                      FastPartRequest(FastArgument(params, 1))},
                     [m, objectClass](TFastParts& parts) -> std::unique_ptr<TFastExpr> {
                       return std::make_unique<TFast_NativeMethod_2>(std::move(parts[0]), m, std::move(parts[1]),
                                                                     std::move(parts[2]), objectClass);
                     });
  }
  if (argCount != 1) return {};

  TRef<IRTTIValue> argument = FastArgument(params, 0);
  if (name == "oclAsType") {
    TRef<IRTTIPropertyRef> P = Supports<IRTTIPropertyRef>(classref);
    TRef<IRTTIClass> C = ClassOfLiteral(argument);
    if (P && C && C->IsClass(P->GetValueType())) {
      const TInterfaceID* guid = GetOCLClassInterfaceGUID(C);
      FastTrace(trace, kFastTraceClassLiteral,
                {C->GetName(), GUIDToString(guid ? guid->Guid : TGUID{}), InterfaceNameOfGUID(guid)});
      // A stored property is read as class C, casting what it reads; the element, an
      // accumulator or an enclosing block's variable is read as itself and cast.
      return FastWaits({{TRef<IRTTIValue>(P), C, true}}, [C](TFastParts& parts) -> std::unique_ptr<TFastExpr> {
        if (dynamic_cast<TFast_Property_Get*>(parts[0].get())) return std::move(parts[0]);
        return std::make_unique<TFast_Cast>(std::move(parts[0]), C);
      });
    }
    // Any other cast is the cast instruction's.
    return {};
  } else if (name == "oclIsKindOf") {
    if (TRef<IRTTIClass> C = ClassOfLiteral(argument)) {
      return FastWaits({FastPartRequest(classref)}, [C](TFastParts& parts) -> std::unique_ptr<TFastExpr> {
        return std::make_unique<TFast_isClass>(std::move(parts[0]), C);
      });
    }
  } else if (name == "matches") {
    TRef<IRTTIClass> stringClass = OCLSystemClass(&TOCLSystemClasses::String);
    TRef<IRTTILiteral> pattern = Supports<IRTTILiteral>(argument);
    if (objectClass && stringClass && objectClass->IsClass(stringClass) && pattern) {
      FastTrace(trace, kFastTraceMatches, {pattern->GetasString()});
      return FastWaits({FastPartRequest(classref)},
                       [text = pattern->GetasString()](TFastParts& parts) -> std::unique_ptr<TFastExpr> {
                         return std::make_unique<TFast_matches_const>(std::move(parts[0]), text);
                       });
    }
    // A computed pattern is the match instruction's: the String method treats null and a
    // pattern that does not compile otherwise.
    return {};
  }

  return FastWaits({FastPartRequest(classref), FastPartRequest(argument)},
                   [m, objectClass, name](TFastParts& parts) -> std::unique_ptr<TFastExpr> {
                     if (auto* literal = dynamic_cast<TFast_Literal*>(parts[1].get())) {
                       TRef<IOCLAny> value = literal->lit;
                       if (name == "=")
                         return std::make_unique<TFast_Equals_lit>(std::move(parts[0]), value, objectClass);
                       return std::make_unique<TFast_NativeMethod_1_lit>(std::move(parts[0]), m, value, objectClass);
                     }
                     return std::make_unique<TFast_NativeMethod_1>(std::move(parts[0]), m, std::move(parts[1]),
                                                                   objectClass);
                   });
}

TFastStep FastPropertyRef(const TRef<IRTTIPropertyRef>& P, const TRef<IRTTIClass>& expected, bool casts,
                          const TFastScope& scope, const TFastChoiceTrace& trace) {
  TRef<IRTTIProperty> p = P->Getpropertyref();
  FastTrace(trace, kFastTracePropertyRef, {p->GetName()});
  const TRef<IRTTIProperty>& it = scope.iterator;
  if (it && p.get() == it.get()) return FastDone(std::make_unique<TFast_Iterator>(it));
  if (scope.accumulator && p.get() == scope.accumulator.get())
    return FastDone(std::make_unique<TFast_Accumulator>(scope.accumulator, scope.slot));
  TRef<IRTTIValue> object = P->Getclassref();
  if (!object && scope.outer && scope.outer->find_local && P->GetName() != kPackagePropertyName) {
    // A variable of an enclosing block, read where the machine's load of it reads.
    if (TRef<IRTTIProperty> local = scope.outer->find_local(P->GetName()))
      return FastDone(std::make_unique<TFast_Outer>(local, scope.outer->SlotFor(local->GetPropertyAddress())));
  }
  if (!object) {
    // A variable of an enclosing block, or a name the fast form cannot reach.
    TRef<IRTTIProperty> found = it ? FastPropertyOf(it->GetPropertyType(), P->GetName()) : nullptr;
    if (found)
      FastTrace(trace, kFastTraceMismatch, {P->GetName(), found->GetName()});
    else
      FastTrace(trace, kFastTraceNotFound, {P->GetName()});
    return {};
  }
  TRef<IRTTIProperty> q = FastPropertyOf(object->GetValueType(), P->GetName());
  if (!q) {
    FastTrace(trace, kFastTraceNotFound, {P->GetName()});
    return {};
  }
  // A derived property is a GELLO body the machine runs; reading the stored value would miss it.
  if (q->GetPropertyValue()) return {};
  return FastWaits({FastPartRequest(object)}, [q, expected, casts](TFastParts& parts) -> std::unique_ptr<TFastExpr> {
    const bool constantObject = dynamic_cast<TFast_Literal*>(parts[0].get()) != nullptr;
    auto read = std::make_unique<TFast_Property_Get>(std::move(parts[0]), q, expected, casts);
    // A read of a constant is done once, now.
    if (constantObject) return std::make_unique<TFast_Literal>(read->Execute(nullptr));
    return read;
  });
}

// One node's own step.
TFastStep FastStep(const TFastRequest& request, const TFastScope& scope, const TFastChoiceTrace& trace) {
  const TRef<IRTTIValue>& x = request.x;
  if (!x) return {};
  if (x->IsConstant()) {
    FastTrace(trace, kFastTraceConstant, {x->Print(style_gello, false, 0)});
    return FastDone(std::make_unique<TFast_Literal>(TGelloVMExecutable::build_literal(x, request.expected)));
  }
  TRef<IRTTIMethodCall> mc = Supports<IRTTIMethodCall>(x);
  if (mc && mc->Getmethodref()) return FastMethodCall(mc, scope, trace);
  if (mc) return {};
  TRef<IRTTIPropertyRef> P = Supports<IRTTIPropertyRef>(x);
  if (P && P->Getpropertyref()) return FastPropertyRef(P, request.expected, request.casts, scope, trace);
  if (scope.accumulator) {
    if (TRef<IRTTIConditional> conditional = Supports<IRTTIConditional>(x)) {
      return FastWaits({FastPartRequest(conditional->GetCondition()), FastPartRequest(conditional->GetThenPart()),
                        FastPartRequest(conditional->GetElsePart())},
                       [](TFastParts& parts) -> std::unique_ptr<TFastExpr> {
                         return std::make_unique<TFast_If>(std::move(parts[0]), std::move(parts[1]),
                                                           std::move(parts[2]));
                       });
    }
  }
  IRTTIValue& unsupported = *x;
  FastTrace(trace, kFastTraceUnsupported, {ClassNameOf(typeid(unsupported)), x->GetName()});
  return {};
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

// The tree is built from a list of the nodes waiting for their parts, the deepest last: each
// node's step, then its parts in order, then the node from them.
std::unique_ptr<TFastExpr> BuildFast(const TRef<IRTTIValue>& x, const TRef<IRTTIClass>& expected,
                                     const TFastScope& scope, const TFastChoiceTrace& trace) {
  struct TWaiting {
    std::vector<TFastRequest> parts;
    std::function<std::unique_ptr<TFastExpr>(TFastParts&)> finish;
    TFastParts built;
  };
  std::vector<TWaiting> waiting;
  TFastRequest request{x, expected, false};
  for (;;) {
    TFastStep step = FastStep(request, scope, trace);
    std::unique_ptr<TFastExpr> done = std::move(step.done);
    if (!step.parts.empty()) {
      if (waiting.size() >= kFastMaxDepth) return nullptr;
      waiting.push_back({std::move(step.parts), std::move(step.finish), {}});
    } else {
      if (!done) return nullptr;
      // The finished node goes to the node waiting for it, which is finished in turn once it
      // has all its parts.
      for (;;) {
        if (waiting.empty()) return done;
        TWaiting& parent = waiting.back();
        parent.built.push_back(std::move(done));
        if (parent.built.size() < parent.parts.size()) break;
        done = parent.finish(parent.built);
        waiting.pop_back();
        if (!done) return nullptr;
      }
    }
    const TWaiting& parent = waiting.back();
    request = parent.parts[parent.built.size()];
  }
}

}  // namespace

}  // namespace halyard
