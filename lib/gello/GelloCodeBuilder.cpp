// The GELLO code builder: expressions to instructions, calls linked by back-patching, frames of
// locals, constants built at compile time and the debug table.
#include "gello/GelloCodeBuilder.h"

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "gello/GelloBuiltCopy.h"
#include "gello/GelloCompileLimits.h"
#include "gello/GelloExceptions.h"
#include "gello/GelloFast.h"
#include "gello/GelloFastChoice.h"
#include "gello/GelloLetConstant.h"
#include "gello/GelloRange.h"
#include "gello/GelloVM.h"
#include "gello/GelloVMInstructions.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollection.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/native/NativeClassCloner.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {

namespace {

// The values of the constant lets a program's load has built, by the let's value: one value
// stands at every reference to a let. Held for the load on its thread (the build is one call
// tree that passes through class-level functions); a load within a load keeps its own.
class TGelloBuiltLets {
 public:
  TGelloBuiltLets() : FOuter(Slot()) { Slot() = this; }
  ~TGelloBuiltLets() { Slot() = FOuter; }
  TGelloBuiltLets(const TGelloBuiltLets&) = delete;
  TGelloBuiltLets& operator=(const TGelloBuiltLets&) = delete;

  static TGelloBuiltLets* Current() { return Slot(); }
  const TRef<IOCLAny>* Find(const IRTTIValue* let) const {
    auto found = FValues.find(let);
    return found == FValues.end() ? nullptr : &found->second;
  }
  void Keep(const IRTTIValue* let, const TRef<IOCLAny>& value) { FValues.emplace(let, value); }

 private:
  static TGelloBuiltLets*& Slot() {
    thread_local TGelloBuiltLets* current = nullptr;
    return current;
  }
  TGelloBuiltLets* FOuter;
  // The keys are nodes of the tree the load reads, alive while it runs.
  std::unordered_map<const IRTTIValue*, TRef<IOCLAny>> FValues;
};

constexpr const char* kFactoryClassName = "Factory";
constexpr const char* kScopePrefix = "$SCOPE";
// The code starts with room for 16 instructions and doubles when full: growing by a fixed
// step would copy the whole program again every 16 instructions.
constexpr std::int32_t kInitialCode = 16;

template <class I>
TRef<I> As(const TRef<IRTTIValue>& value) {
  return Supports<I>(value);
}

int CountOf(const TRef<IRTTIElementList>& list) {
  return list ? list->GetCount() : 0;
}

// Parameter `index` of the method as a property; null past its parameters.
TRef<IRTTIProperty> ParamOf(const TRef<IRTTIMethod>& method, int index) {
  TRef<IRTTIElementList> params = method ? method->GetParams() : nullptr;
  if (!params || index >= params->GetCount()) return nullptr;
  return Supports<IRTTIProperty>(params->GetItems(index));
}

TRef<IRTTIValue> ValueAt(const TRef<IRTTIElementList>& list, int index) {
  return Supports<IRTTIValue>(list->GetItems(index));
}

// A class that has native type information of a host framework of its own. Classes of this
// model reach their values through the slot tables only, so none has.
bool HasHostType(const TRef<IRTTIClass>&) {
  return false;
}

std::string ClassNameOrEmpty(const TRef<IRTTIClass>& cls) {
  return cls ? cls->GetName() : std::string();
}

// A new instance of the class, made by the implementation T_CONSTRUCTOR chooses for it.
TRef<IOCLAny> NewInstanceOf(const TRef<IRTTIClass>& cls) {
  T_CONSTRUCTOR constructor(cls);
  TRef<IRTTIClassInstance> made =
      constructor.OCLClass ? constructor.OCLClass->CreateFromClass(cls) : nullptr;
  return Supports<IOCLAny>(constructor.intf
                               ? QueryOCLInterface(TRef<IInterface>(made.get()), *constructor.intf)
                               : TRef<IInterface>(made.get()));
}

// The value of a condition's text, or false when it reads as no three-valued Boolean ("null").
bool ReadCondition(const std::string& text, TRTTIExtendedBoolean& value) {
  try {
    value = StringToExtendedBoolean(text);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// A conditional whose constant condition is a literal that is no Boolean: folding it would
// fail the build, so the branch decides at run time as for any other non-Boolean condition.
bool HasNonBooleanCondition(const TRef<IRTTIValue>& x) {
  TRef<IRTTIConditional> conditional = Supports<IRTTIConditional>(x);
  TRef<IRTTILiteral> condition =
      conditional ? Supports<IRTTILiteral>(conditional->GetCondition()) : nullptr;
  TRTTIExtendedBoolean value;
  return condition && !ReadCondition(condition->GetasString(), value);
}

// The class a collection literal is built as where `expected` is asked of it: its own written
// kind (a Sequence, a Set, a Bag, an OrderedSet of its elements) wherever that conforms to the
// place, such as a parameter of any collection or of Any; the place's class only where that is
// a collection the literal converts to (a Sequence of Integers where a Sequence of Reals is
// declared). A literal built as the parameter's generic class would be no Sequence or Set,
// equal to nothing, and not even a collection for an Any; built as a place that is no
// collection (the Real a widened literal holds Sequence{n} as, beside n) it would be no
// collection at all.
TRef<IRTTIClass> CollectionLiteralClass(const TRef<IRTTIValue>& literal,
                                        const TRef<IRTTIClass>& expected) {
  TRef<IRTTIClass> own = literal->GetValueType();
  if (!own) return expected;
  if (!expected || own->HasAncestor(expected)) return own;
  return expected->IsCollection() && own->IsClass(expected) ? expected : own;
}

// Whether `type` is the class of an empty collection literal: a collection of no element class.
bool HoldsNoElementClass(const TRef<IRTTIClass>& type) {
  TRef<IRTTIClass> element = type && type->IsCollection() ? type->GetElementType() : nullptr;
  return IsUntypedClass(element);
}

// The class a branch of a conditional is built as: its own, but an empty literal's branch takes
// the collection class the conditional stands as (the let, parameter or branch that declares it,
// else the conditional's own class), as it would standing there alone: an empty Set(Integer)
// sums to the Integer 0.
TRef<IRTTIClass> BranchClass(const TRef<IRTTIValue>& part, const TRef<IRTTIClass>& expected,
                             const TRef<IRTTIClass>& whole) {
  TRef<IRTTIClass> own = part ? part->GetValueType() : nullptr;
  if (!HoldsNoElementClass(own)) return own;
  for (const TRef<IRTTIClass>& place : {expected, whole})
    if (place && place->IsCollection() && !HoldsNoElementClass(place) && own->IsClass(place)) return place;
  return own;
}

// The class a tuple literal is built as where `expected` is asked of it: its own class, which
// holds every part it is written with, unless the place's class (a declared tuple type, a model
// class) has a part of every name the literal gives; then that class. Built as any other place
// (the part-less Tuple of a Sequence(Tuple), the Collection(T) a literal beside a Set widens to)
// it would keep none of its parts. A literal based on a value is that value's class.
TRef<IRTTIClass> TupleLiteralClass(const TRef<IRTTITupleValue>& tuple, const TRef<IRTTIClass>& expected) {
  TRef<IRTTIClass> own = tuple->GetValueType();
  if (!own) return expected;
  if (!expected || own == expected || own->HasAncestor(expected) || tuple->GetBaseReference()) return own;
  expected->RebuildPropertyList();
  TRef<IRTTIElementList> values = tuple->GetValues();
  for (int i = 0; i < CountOf(values); ++i) {
    TRef<IRTTIProperty> member = Supports<IRTTIProperty>(values->GetItems(i));
    if (member && !expected->GetPropertyByName(member->GetName())) return own;
  }
  return expected;
}

// A constant the builder cannot make, named in its refusal: by its name, else by its class.
[[noreturn]] void RaiseBadLiteral(const TRef<IRTTIValue>& value) {
  std::string named = value->GetName();
  if (named.empty()) {
    TRef<IRTTIClass> cls = value->GetValueType();
    named = cls ? cls->GetName() : DescribeInterface(TRef<IInterface>(value.get()));
  }
  throw EGelloVMBuildException(kBuildBadLiteral + named);
}

void DebugLogFormat(const char* format, const TArgs& args) {
  QDLogger().SendFmtMsg(format, args);
}

}  // namespace

TRef<IGelloVMExecutable> NewGelloVMExecutable() {
  return MakeRef<TGelloVMExecutable>();
}

TGelloVMExecutable::TGelloVMExecutable() : Fdebuginfo(MakeRef<TRTTIDebugInfoList>()) {
  Fcode.reserve(kInitialCode);
}

TGelloVMExecutable::~TGelloVMExecutable() {
  clear_code();
}

// ----------------------------------------------------------------------------------------------
// Emission and locals

template <class TInstruction>
TInstruction* TGelloVMExecutable::emit_instruction(std::unique_ptr<TInstruction> instruction) {
  TInstruction* emitted = instruction.get();
  Fcode.push_back(std::move(instruction));
  ++code_pc;
  return emitted;
}

void TGelloVMExecutable::add_debuginfo(const TRef<IRTTIElement>& element) {
  TRef<IRTTIDebugInfo> info = element ? element->GetDebugInfo() : nullptr;
  if (!info) return;
  auto entry = MakeRef<TRTTIDebugInfo>(info->GetSourceURI(), info->GetSourceX(), info->GetSourceY(),
                                       info->GetTokenLen());
  entry->SetAddress(code_pc);
  Fdebuginfo->Add(entry);
}

void TGelloVMExecutable::alloc_local(const TRef<IRTTIProperty>& p) {
  ++frame_size;
  p->SetPropertyAddress(frame_size);
  frame_max = std::max(frame_max, frame_size);
}

TRef<IRTTIProperty> TGelloVMExecutable::find_local_by_name(const std::string& name) const {
  auto found = latest_locals.find(name);
  return found == latest_locals.end() ? nullptr : found->second;
}

void TGelloVMExecutable::clear_code() {
  Fcode.clear();
  code_pc = 0;
}

TRef<IRTTIMethod> TGelloVMExecutable::FindPropertyThunk(const std::string& Name) {
  for (const auto& detail : methods)
    if (detail->method && detail->method->GetName() == Name) return detail->method;
  return nullptr;
}

TMethodDetail* TGelloVMExecutable::find_method(std::int32_t addr) {
  for (const auto& detail : methods)
    if (detail->entry_addr <= addr && addr < detail->exit_addr) return detail.get();
  return nullptr;
}

void TGelloVMExecutable::DumpCode(TStringList& sl) {
  for (std::int32_t address = 0; address < code_pc; ++address) {
    if (TRef<IRTTIDebugInfo> info = Fdebuginfo->GetbyAddress(address))
      sl.Add(Format("[%d/%d]", {info->GetSourceY(), info->GetSourceX()}));
    sl.Add(Format("%4d : %s", {address, Fcode[static_cast<std::size_t>(address)]->emit()}));
  }
}

// ----------------------------------------------------------------------------------------------
// Load and the methods

void TGelloVMExecutable::Load(const TRef<IRTTIGlobals>& AGlobals, bool FastOptimizations) {
  fast_optimization = FastOptimizations;
  TGelloBuiltLets lets;
  // The clock given for the rule, else the one the compiles on this thread spend (a caller that
  // widens or narrows it holds it around the build too), else a clock of the build's own.
  const TGelloDeadline& thread = GelloRuleDeadlineSlot();
  build_deadline = FRuleDeadline ? *FRuleDeadline
                   : thread      ? *thread
                                 : std::chrono::steady_clock::now() + kGelloRuleTimeBudget;
  build_countdown = kGelloCompileStride;
  frame_size = 0;
  frame_max = 0;
  clear_code();
  Fdebuginfo->Clear();
  methods.clear();
  unresolved_methods.clear();
  clear_locals();

  TRef<IRTTIPackage> mainPackage = AGlobals ? AGlobals->Get_Main() : nullptr;
  TRef<IRTTIValue> mainBlock = mainPackage ? mainPackage->GetMainBlock() : nullptr;
  auto mainDetail = std::make_unique<TMethodDetail>();
  mainDetail->method =
      MakeRef<TRTTIMethod>(kMainBlockName, mainBlock ? mainBlock->GetValueType() : nullptr);
  mainDetail->entry_addr = code_pc;
  mainDetail->resolved = true;
  TMethodDetail* main = mainDetail.get();
  methods.push_back(std::move(mainDetail));

  T_ENTER* enter = emit_instruction(std::make_unique<T_ENTER>(0));
  self_local = MakeRef<TRTTIProperty>(kSelfName);
  add_local(self_local);
  self_local->SetPropertyAddress(-2);

  struct TReleaseGlobals {
    TRef<IRTTIGlobals>& globals;
    ~TReleaseGlobals() { globals = nullptr; }
  } release{globals};
  globals = AGlobals;
  build_expr(mainBlock, mainBlock ? mainBlock->GetValueType() : nullptr, nullptr);
  enter->size = frame_max;
  emit_instruction(std::make_unique<T_EXIT>(1));
  main->add_locals(locals);
  main->exit_addr = code_pc;
  build_pending_methods();
}

void TGelloVMExecutable::link_call(const TRef<IRTTIMethod>& method,
                                   const TRef<IRTTIClass>& objclass,
                                   std::unique_ptr<T_RESOLVABLE> instruction) {
  TMethodDetail* detail = nullptr;
  for (const auto& entry : methods)
    if (entry->method.get() == method.get()) {
      detail = entry.get();
      break;
    }
  if (!detail) {
    auto created = std::make_unique<TMethodDetail>();
    created->method = method;
    created->entry_addr = -1;
    created->owner = objclass;
    detail = created.get();
    methods.push_back(std::move(created));
    unresolved_methods.push_back(detail);
  }
  instruction->offset = detail->entry_addr;
  if (!detail->resolved) detail->entry_addr = code_pc;
  emit_instruction(std::move(instruction));
}

void TGelloVMExecutable::build_pending_methods() {
  while (!unresolved_methods.empty()) {
    TMethodDetail* detail = unresolved_methods.back();
    unresolved_methods.pop_back();
    std::int32_t link = detail->entry_addr;
    detail->entry_addr = code_pc;
    // Every call made before the method existed holds the previous call's address.
    while (link >= 0) {
      auto* site = dynamic_cast<T_RESOLVABLE*>(Fcode[static_cast<std::size_t>(link)].get());
      if (!site) throw EGelloVMBuildException("broken call chain at " + IntToStr(link));
      const std::int32_t next = site->offset;
      site->offset = detail->entry_addr;
      link = next;
    }
    detail->resolved = true;

    const TRef<IRTTIMethod>& method = detail->method;
    if (TRef<IRTTIPragma> pragma = As<IRTTIPragma>(method->GetResultValue())) {
      emit_instruction(std::make_unique<T_EXTERNAL_METHOD>(method, pragma));
      continue;
    }
    frame_size = 0;
    frame_max = 0;
    T_ENTER* enter = emit_instruction(std::make_unique<T_ENTER>(0));
    const int n = CountOf(method->GetParams());
    self_local = MakeRef<TRTTIProperty>(kSelfName, detail->owner);
    clear_locals();
    add_local(self_local);
    self_local->SetPropertyAddress(-(n + 2));
    for (int i = 0; i < n; ++i) {
      TRef<IRTTIProperty> param = ParamOf(method, i);
      if (!param) continue;
      add_local(param);
      param->SetPropertyAddress(i - n - 1);
    }
    add_debuginfo(method);
    build_expr(method->GetResultValue(), method->GetResultType(), detail);
    enter->size = frame_max;
    emit_instruction(std::make_unique<T_EXIT>(n + 1));
    detail->add_locals(locals);
    detail->exit_addr = code_pc;
  }
}

// ----------------------------------------------------------------------------------------------
// Expressions

namespace {

[[noreturn]] void RaiseNestedTooDeeply() {
  throw EGelloVMBuildException(Format(kBuildNestedTooDeeply, TArgs{kGelloMaxBuildDepth}));
}

}  // namespace

void TGelloVMExecutable::build_expr(const TRef<IRTTIValue>& x, const TRef<IRTTIClass>& expected,
                                    TMethodDetail* detail) {
  if (build_depth >= kGelloMaxBuildDepth) RaiseNestedTooDeeply();
  if (--build_countdown <= 0) {
    build_countdown = kGelloCompileStride;
    if (std::chrono::steady_clock::now() >= build_deadline)
      throw EGelloVMBuildException(kGelloCompileTimeLimit);
  }
  struct TLevel {
    int& depth;
    explicit TLevel(int& value) : depth(value) { ++depth; }
    ~TLevel() { --depth; }
  } level{build_depth};
  build_node(x, expected, detail);
}

void TGelloVMExecutable::build_node(const TRef<IRTTIValue>& x, const TRef<IRTTIClass>& expected,
                                    TMethodDetail* detail) {
  HALYARD_ASSERT(x, kBuildNilExpression);
  if (x->IsConstant() && !HasNonBooleanCondition(x)) {
    emit_instruction(std::make_unique<T_LITERAL>(build_literal(x, expected)));
    return;
  }
  if (As<IRTTIStatements>(x)) return build_statements(x, detail);
  if (As<IRTTIClassLiteral>(x)) {
    TRef<IRTTIClass> cls = x->GetValueType();
    if (cls && cls->GetName() == kFactoryClassName)
      emit_instruction(std::make_unique<T_FACTORY>(cls));
    else
      emit_instruction(std::make_unique<T_CCONST>(cls));
    return;
  }
  if (TRef<IRTTILiteral> literal = As<IRTTILiteral>(x)) {
    TRef<IRTTIClass> type = literal->GetValueType();
    if (!type) return;
    const std::string text = literal->GetasString();
    switch (type->GetClassKind()) {
      case rtti_class:
        if (text == "null")
          emit_instruction(std::make_unique<T_NULL>());
        else
          emit_instruction(std::make_unique<T_CCONST>(type));
        return;
      case rtti_string:
        emit_instruction(std::make_unique<T_SCONST>(text));
        return;
      case rtti_integer:
        emit_instruction(std::make_unique<T_ICONST>(text));
        return;
      case rtti_real:
        emit_instruction(std::make_unique<T_RCONST>(text));
        return;
      case rtti_boolean:
        emit_instruction(std::make_unique<T_BCONST>(StringToExtendedBoolean(text)));
        return;
      default:
        return;
    }
  }
  if (As<IRTTIMethodCall>(x)) return build_method_call(x, detail);
  if (TRef<IRTTIMethodRef> ref = As<IRTTIMethodRef>(x)) {
    TRef<IRTTIValue> target = ref->Getclassref();
    if (target) build_expr(target, target->GetValueType(), nullptr);
    TRef<IRTTIClass> lambdaClass = x->GetValueType();
    TRef<IRTTIMethod> lambda = lambdaClass ? lambdaClass->GetLambdaDef() : nullptr;
    if (!lambda) throw EGelloVMBuildException(kBuildUnresolvedMethod + x->GetName());
    // A function value enters a GELLO body; a native method has none to enter.
    if (!lambda->GetResultValue()) throw EGelloVMBuildException(kBuildUnimplementedCall);
    link_call(lambda, nullptr, std::make_unique<T_METHODREF_SELF>());
    return;
  }
  if (As<IRTTIPropertyRef>(x)) return build_property_ref(x);
  if (As<IRTTIConditional>(x)) return build_conditional(x, expected, detail);
  if (As<IRTTITupleValue>(x)) return build_tuple(x, expected);
  if (TRef<IRTTICollectionValue> collection = As<IRTTICollectionValue>(x)) {
    TRef<IRTTIClass> built = CollectionLiteralClass(x, expected);
    emit_instruction(std::make_unique<T_CONSTRUCTOR>(built));
    TRef<IRTTIElementList> elements = collection->GetElements();
    TRef<IRTTIClass> elementType = built ? built->GetElementType() : nullptr;
    for (int i = 0; i < CountOf(elements); ++i) {
      TRef<IRTTIValue> element = ValueAt(elements, i);
      // A range with a computed bound: both bounds, then the integers between them.
      if (auto* range = dynamic_cast<TGelloRangeValue*>(element.get())) {
        build_expr(range->GetLow(), range->GetValueType(), nullptr);
        build_expr(range->GetHigh(), range->GetValueType(), nullptr);
        emit_instruction(std::make_unique<T_ADD_RANGE>());
        continue;
      }
      build_expr(element, elementType, nullptr);
      emit_instruction(std::make_unique<T_ADD_ELEMENT>());
    }
    return;
  }
  if (As<IRTTICollectionMethod>(x)) return build_collection_method(x);
  if (As<IRTTIFactory>(x)) {
    emit_instruction(std::make_unique<T_FACTORY>(x->GetValueType()));
    return;
  }
  throw EGelloVMBuildException(kBuildUndefinedValue + DescribeInterface(TRef<IInterface>(x.get())));
}

void TGelloVMExecutable::build_statements(const TRef<IRTTIValue>& x, TMethodDetail* detail) {
  TRef<IRTTIStatements> block = As<IRTTIStatements>(x);
  const std::int32_t n = scope_id++;
  const std::int32_t savedFrame = frame_size;
  TRef<IRTTIElementList> declaratives = block->GetDeclaratives();
  std::vector<TRef<IRTTIProperty>> variables;
  for (int i = 0; i < CountOf(declaratives); ++i) {
    TRef<IRTTIProperty> variable = Supports<IRTTIProperty>(declaratives->GetItems(i));
    if (!variable) continue;
    alloc_local(variable);
    add_local(variable);
    variables.push_back(variable);
  }
  for (const TRef<IRTTIProperty>& variable : variables) {
    add_debuginfo(variable);
    build_expr(variable->GetPropertyValue(), variable->GetPropertyType(), nullptr);
    const std::string& name = variable->GetName();
    emit_instruction(
        std::make_unique<T_LOCALVAR>(n == 0 ? name : kScopePrefix + IntToStr(n) + "." + name));
    emit_instruction(std::make_unique<T_STL>(variable->GetPropertyAddress()));
  }
  if (TRef<IRTTIValue> result = block->GetReturnValue()) {
    add_debuginfo(block);
    build_expr(result, result->GetValueType(), detail);
  } else {
    emit_instruction(std::make_unique<T_NULL>());
  }
  frame_size = savedFrame;
}

// x.oclAsType(C) on a property read: the read with C as the class of its result.
bool TGelloVMExecutable::build_cast_property(const TRef<IRTTIValue>& x) {
  TRef<IRTTIMethodCall> mc = As<IRTTIMethodCall>(x);
  TRef<IRTTIMethod> method = mc->Getmethodref();
  TRef<IRTTIPropertyRef> P = As<IRTTIPropertyRef>(mc->Getclassref());
  TRef<IRTTIElementList> args = mc->Getparams();
  if (!method || method->GetName() != "oclAsType" || !P || CountOf(args) < 1) return false;
  TRef<IRTTIClassLiteral> classLiteral = As<IRTTIClassLiteral>(ValueAt(args, 0));
  TRef<IRTTIClass> C = classLiteral ? classLiteral->GetValueType() : nullptr;
  TRef<IRTTIValue> object = P->Getclassref();
  if (!C || !C->IsClass(P->GetValueType()) || !object) return false;
  TRef<IRTTIClass> objectClass = object->GetValueType();
  TRef<IRTTIProperty> prop = ReferencedProperty(P, objectClass);
  if (!prop || prop->GetPropertyValue()) return false;
  // A getter answers the property's own class: the cast instruction casts what it gives.
  if (prop->GetGetterVMTIndex() > 0 && !HasHostType(prop->GetPropertyType())) return false;
  build_expr(object, objectClass, nullptr);
  add_debuginfo(mc);
  build_property_read(prop, objectClass, C);
  return true;
}

namespace {

// A call that build_cast_property may take as a whole.
bool IsCastCall(const TRef<IRTTIMethodCall>& mc) {
  TRef<IRTTIMethod> method = mc->Getmethodref();
  return method && method->GetName() == "oclAsType";
}

}  // namespace

void TGelloVMExecutable::build_method_call(const TRef<IRTTIValue>& x, TMethodDetail* detail) {
  if (build_cast_property(x)) return;
  // A chain of calls each made on the previous one's result (a + b + c, p and q and r: one
  // operator over many terms, each a level of the tree) is built from the innermost receiver
  // outwards in a loop, so a long rule does not recurse once per operator.
  std::vector<TRef<IRTTIMethodCall>> chain{As<IRTTIMethodCall>(x)};
  const TRef<IRTTIMethodCall>& outer = chain.front();
  const bool outerTailCall =
      detail && outer->Getmethodref() && outer->Getmethodref().get() == detail->method.get();
  if (!outerTailCall) {
    for (;;) {
      TRef<IRTTIMethodCall> inner = As<IRTTIMethodCall>(chain.back()->Getclassref());
      if (!inner || inner->IsConstant() || IsCastCall(inner)) break;
      chain.push_back(std::move(inner));
    }
  }
  for (std::size_t i = chain.size(); i-- > 0;)
    build_call(chain[i], i == 0 ? detail : nullptr, i + 1 < chain.size());
}

void TGelloVMExecutable::build_call(const TRef<IRTTIMethodCall>& mc, TMethodDetail* detail,
                                    bool targetBuilt) {
  TRef<IRTTIValue> target = mc->Getclassref();
  TRef<IRTTIClass> targetClass = target ? target->GetValueType() : nullptr;
  TRef<IRTTIElementList> args = mc->Getparams();
  const int argCount = CountOf(args);
  const bool tailSelfCall =
      detail && mc->Getmethodref() && mc->Getmethodref().get() == detail->method.get();

  const TRef<IRTTIProperty>& self = self_local;
  if (!tailSelfCall && !targetBuilt) {
    if (target)
      build_expr(target, targetClass, nullptr);
    else if (self)
      emit_instruction(std::make_unique<T_LDL>(self->GetPropertyAddress()));
  }

  TRef<IRTTIMethod> method;
  if (mc->IsLambda())
    method = targetClass ? targetClass->GetLambdaDef() : nullptr;
  else
    method = mc->Getmethodref();
  if (!method) {
    if (target) {
      method = targetClass ? targetClass->FindMethod(mc->GetName(), args)
                           : (globals ? globals->FindMethod(mc->GetName(), args) : nullptr);
    } else {
      TRef<IRTTIClass> selfClass = self ? self->GetPropertyType() : nullptr;
      if (selfClass)
        method = selfClass->FindMethod(mc->GetName(), args);
      else if (globals)
        method = globals->FindMethod(mc->GetName(), args);
    }
  }
  if (!method) throw EGelloVMBuildException(kBuildUnresolvedMethod + mc->GetName());

  auto argumentType = [&](int i) {
    TRef<IRTTIProperty> param = ParamOf(method, i);
    return param ? param->GetPropertyType() : ValueAt(args, i)->GetValueType();
  };

  if (tailSelfCall) {
    for (int i = 0; i < argCount; ++i) build_expr(ValueAt(args, i), argumentType(i), nullptr);
    link_call(method, targetClass, std::make_unique<T_CALL_TAIL>(-1, argCount, argCount));
    return;
  }

  const std::string& name = method->GetName();
  const int paramCount = CountOf(method->GetParams());
  T_BRDEFINED* ifUndefined = nullptr;
  if (name == "oclIfUndefined" && paramCount == 1) {
    ifUndefined = emit_instruction(std::make_unique<T_BRDEFINED>());
    if (argCount > 0) add_debuginfo(ValueAt(args, 0));
  }
  for (int i = 0; i < argCount; ++i) build_expr(ValueAt(args, i), argumentType(i), nullptr);
  add_debuginfo(mc);

  if (mc->IsLambda()) {
    emit_instruction(std::make_unique<T_CALL_LAMBDA>(argCount));
  } else if (name == "oclAsType" && paramCount == 1) {
    emit_instruction(std::make_unique<T_ASTYPE>());
  } else if (name == "matches" && paramCount == 1) {
    emit_instruction(std::make_unique<T_MATCHES>());
  } else if (name == "oclIsDefined" && paramCount == 0) {
    emit_instruction(std::make_unique<T_ISDEFINED>());
  } else if (ifUndefined) {
    ifUndefined->offset_defined = code_pc;
  } else if (name == "flatten") {
    emit_instruction(std::make_unique<T_FLATTEN>(mc->GetValueType()));
  } else if (method->GetResultValue()) {
    link_call(method, targetClass, std::make_unique<T_CALL>());
  } else if (method->GetVmtIndex() < 1) {
    if (!method->GetMethodThunk().Code || paramCount != 0)
      throw EGelloVMBuildException(kBuildUnimplementedCall);
    emit_instruction(std::make_unique<T_HOST_METHOD_0>(method->GetMethodThunk()));
  } else {
    build_native_call(name, method->GetVmtIndex(), argCount, targetClass, method->GetResultType());
    if (TRef<IRTTIClass> copyClass = GelloWidenedCopyClass(mc))
      if (auto* call = dynamic_cast<T_NATIVE_METHOD*>(Fcode.back().get())) call->CopyClass = copyClass;
    if (argCount == 0) ask_of_result(name);
  }
}

namespace {

// Whether a collection made by `impl` (a model class's clone of an implementation counts as
// it) for `cls` is a plain Sequence or Bag, or a typed System Sequence: one that holds its
// elements in the order added and answers size, isEmpty, notEmpty, sum and average from them.
bool PlainSequenceOrBag(const TRTTIInstanceFactory* impl, const TRef<IRTTIClass>& cls) {
  if (!cls) return false;
  while (const auto* clone = dynamic_cast<const TNativeClassCloner*>(impl)) impl = clone->Ancestor();
  if (!impl) return cls->GetClassKind() == rtti_sequence || cls->GetClassKind() == rtti_bag;
  switch (cls->GetClassKind()) {
    case rtti_sequence:
      return impl == &TOCLSequence::Factory() || impl == &TSequence_Any_::Factory() ||
             impl == &TSequence_Real_::Factory() || impl == &TSequence_Integer_::Factory() ||
             impl == &TSequence_Boolean_::Factory() || impl == &TSequence_Tuple_::Factory() ||
             impl == &TSequence_String_::Factory();
    case rtti_bag: return impl == &TOCLBag::Factory();
    default: return false;
  }
}

template <class TInstruction>
TInstruction* FastInstructionAt(const TVMExecutableCode& code, std::int32_t at) {
  if (at < 0 || at >= static_cast<std::int32_t>(code.size())) return nullptr;
  auto* found = dynamic_cast<TInstruction*>(code[static_cast<std::size_t>(at)].get());
  return found && found->fast_iterator_expr ? found : nullptr;
}

// The fast select at `at` whose result would be a plain Sequence or Bag; else null.
T_SELECT* FastSelectWithPlainResult(const TVMExecutableCode& code, std::int32_t at) {
  T_SELECT* select = FastInstructionAt<T_SELECT>(code, at);
  return select && PlainSequenceOrBag(select->OCLClass, select->collection_class) ? select : nullptr;
}

// The fast collect at `at` whose result would be a plain Sequence or Bag of Reals (not of
// Integers, whose sum is kept within 64 bits); else null.
T_COLLECT* FastCollectOfReals(const TVMExecutableCode& code, std::int32_t at) {
  T_COLLECT* collect = FastInstructionAt<T_COLLECT>(code, at);
  if (!collect || !PlainSequenceOrBag(collect->OCLClass, collect->result_class)) return nullptr;
  TRef<IRTTIClass> element = collect->result_class->GetElementType();
  const TOCLClassRegistry* registry = OCLRegistryOrNull();
  if (!element || !registry || !element->IsClass(registry->SystemClasses.Real) ||
      element->IsClass(registry->SystemClasses.Integer))
    return nullptr;
  return collect;
}

// Whether a fast body only reads properties from the element: it makes no value and counts
// nothing against the run's limits.
bool ReadsPropertiesOnly(const TFastExpr* body) {
  while (const auto* read = dynamic_cast<const TFast_Property_Get*>(body)) body = read->obj.get();
  return dynamic_cast<const TFast_Iterator*>(body) != nullptr;
}

}  // namespace

// A select that ends the source just before a collect (the jump over the collect's body comes
// between them) leaves the value the collect walks. When the collect's fast body only reads
// properties, the select hands it each element as it keeps it, without a result of its own.
void TGelloVMExecutable::collect_from_select(std::int32_t sourceEnd, T_COLLECT* collect) {
  if (!collect->fast_iterator_expr || !ReadsPropertiesOnly(collect->fast_iterator_expr.get()) ||
      !dynamic_cast<T_BRUN*>(Fcode[static_cast<std::size_t>(sourceEnd + 1)].get()))
    return;
  T_SELECT* select = FastSelectWithPlainResult(Fcode, sourceEnd);
  if (!select || select->asked_of_result != T_SELECT::TAskedOfResult::Nothing) return;
  select->collected_by = collect;
  select->collect_pc = code_pc - 1;
}

// A select or collect right before the call just emitted leaves the value the call is made on.
// When the call asks only the size, isEmpty or notEmpty of a select's plain result, the select
// counts instead of keeping; when it asks the sum or average of a collect's plain Reals, the
// collect folds them instead of keeping.
void TGelloVMExecutable::ask_of_result(const std::string& name) {
  if (code_pc < 2 || !dynamic_cast<T_NATIVE_0*>(Fcode[static_cast<std::size_t>(code_pc - 1)].get()))
    return;
  if (name == "sum" || name == "average") {
    if (T_COLLECT* collect = FastCollectOfReals(Fcode, code_pc - 2)) {
      collect->folded_into = name == "sum" ? T_COLLECT::TFoldedInto::Sum : T_COLLECT::TFoldedInto::Average;
      collect->folded_result_class =
          static_cast<T_NATIVE_0*>(Fcode[static_cast<std::size_t>(code_pc - 1)].get())->ResultClass;
    }
    return;
  }
  T_SELECT* select = FastSelectWithPlainResult(Fcode, code_pc - 2);
  if (!select || select->collected_by) return;
  using TAsked = T_SELECT::TAskedOfResult;
  if (name == "size")
    select->asked_of_result = TAsked::Size;
  else if (name == "isEmpty")
    select->asked_of_result = TAsked::IsEmpty;
  else if (name == "notEmpty")
    select->asked_of_result = TAsked::NotEmpty;
}

void TGelloVMExecutable::build_native_call(const std::string& name, std::int32_t vmtindex, int n,
                                           const TRef<IRTTIClass>& objclass,
                                           const TRef<IRTTIClass>& resultclass) {
  TRef<IRTTIClass> booleanClass =
      OCLRegistryOrNull() ? OCLSystemClass(&TOCLSystemClasses::Boolean) : nullptr;
  const bool onBoolean = objclass && objclass.get() == booleanClass.get();
  switch (n) {
    case 0:
      if (onBoolean && name == "not")
        emit_instruction(std::make_unique<T_BOOLEAN_NOT>());
      else
        emit_instruction(std::make_unique<T_NATIVE_0>(name, vmtindex, objclass, resultclass));
      return;
    case 1:
      if (onBoolean && name == "and")
        emit_instruction(std::make_unique<T_BOOLEAN_AND>());
      else if (onBoolean && name == "or")
        emit_instruction(std::make_unique<T_BOOLEAN_OR>());
      else if (onBoolean && name == "xor")
        emit_instruction(std::make_unique<T_BOOLEAN_XOR>());
      else
        emit_instruction(std::make_unique<T_NATIVE_1>(name, vmtindex, objclass, resultclass));
      return;
    case 2:
      emit_instruction(std::make_unique<T_NATIVE_2>(name, vmtindex, objclass, resultclass));
      return;
    default:
      emit_instruction(std::make_unique<T_NATIVE_METHOD>(name, n, vmtindex, objclass, resultclass));
      return;
  }
}

// The property a reference on an object names: the object class's own, else the one the
// compiler bound.
TRef<IRTTIProperty> TGelloVMExecutable::ReferencedProperty(const TRef<IRTTIPropertyRef>& P,
                                                           const TRef<IRTTIClass>& objectClass) {
  TRef<IRTTIProperty> prop;
  if (objectClass) {
    objectClass->RebuildPropertyList();
    prop =
        Supports<IRTTIProperty>(objectClass->Lookup(P->GetName(), InterfaceIdOf<IRTTIProperty>()));
  }
  return prop ? prop : P->Getpropertyref();
}

// The read of a stored property of the object on the top: through its getter slot when it has
// one, else by the property (with `resultClass` as the class of the value, when given).
void TGelloVMExecutable::build_property_read(const TRef<IRTTIProperty>& prop,
                                             const TRef<IRTTIClass>& objectClass,
                                             const TRef<IRTTIClass>& resultClass) {
  if (prop->GetGetterVMTIndex() > 0 && !HasHostType(prop->GetPropertyType()))
    build_native_call(prop->GetName() + ".getter", prop->GetGetterVMTIndex(), 0, objectClass,
                      prop->GetPropertyType());
  else
    emit_instruction(std::make_unique<T_PROPERTY_GET>(prop, resultClass));
}

void TGelloVMExecutable::build_property_ref(const TRef<IRTTIValue>& x) {
  TRef<IRTTIPropertyRef> P = As<IRTTIPropertyRef>(x);
  TRef<IRTTIValue> object = P->Getclassref();
  if (!object) {
    if (P->GetName() == kPackagePropertyName) {
      emit_instruction(std::make_unique<T_NULL>());
      return;
    }
    if (TRef<IRTTIProperty> local = find_local_by_name(P->GetName())) {
      add_debuginfo(P);
      emit_instruction(std::make_unique<T_LDL>(local->GetPropertyAddress()));
      return;
    }
    TRef<IRTTIProperty> prop = P->Getpropertyref();
    if (!prop || !prop->GetPropertyGetter().Code)
      throw EGelloVMBuildException(kBuildUnimplementedProperty);
    emit_instruction(std::make_unique<T_HOST_GETTER>(prop->GetPropertyGetter()));
    return;
  }

  TRef<IRTTIClass> objectClass = object->GetValueType();
  TRef<IRTTIProperty> prop = ReferencedProperty(P, objectClass);
  if (!prop) {
    emit_instruction(std::make_unique<T_NULL>());
    DebugLogFormat("bad property lookup: %s.%s", {ClassNameOrEmpty(objectClass), P->GetName()});
    return;
  }
  if (TRef<IRTTIValue> derivation = prop->GetPropertyValue()) {
    DebugLogFormat("thunk generated for %s.%s", {ClassNameOrEmpty(objectClass), P->GetName()});
    TRef<IRTTIMethod> method = FindPropertyThunk(prop->GetName());
    if (!method) {
      method = MakeRef<TRTTIMethod>(prop->GetName(), prop->GetPropertyType());
      method->SetResultValue(derivation);
    }
    TRef<IRTTIValue> call = MakeRef<TRTTIMethodCall>(method->GetName(), method->GetResultType(),
                                                     object, NewElementList(), method);
    build_expr(call, method->GetResultType(), nullptr);
    add_debuginfo(P);
    return;
  }
  build_expr(object, objectClass, nullptr);
  add_debuginfo(P);
  build_property_read(prop, objectClass, nullptr);
}

void TGelloVMExecutable::build_conditional(const TRef<IRTTIValue>& x, const TRef<IRTTIClass>& expected,
                                           TMethodDetail* detail) {
  TRef<IRTTIConditional> conditional = As<IRTTIConditional>(x);
  TRef<IRTTIValue> condition = conditional->GetCondition();
  TRef<IRTTIValue> thenPart = conditional->GetThenPart();
  TRef<IRTTIValue> elsePart = conditional->GetElsePart();
  add_debuginfo(conditional);
  build_expr(condition, x->GetValueType(), nullptr);
  T_BRFL* branch = emit_instruction(std::make_unique<T_BRFL>(-1, -1, x->GetValueType()));
  add_debuginfo(thenPart);
  build_expr(thenPart, BranchClass(thenPart, expected, x->GetValueType()), detail);
  T_BRUN* over = emit_instruction(std::make_unique<T_BRUN>());
  branch->offset_false = code_pc;
  add_debuginfo(elsePart);
  build_expr(elsePart, BranchClass(elsePart, expected, x->GetValueType()), detail);
  over->offset = code_pc;
  branch->offset_unknown = code_pc;
}

void TGelloVMExecutable::build_tuple(const TRef<IRTTIValue>& x, const TRef<IRTTIClass>& expected) {
  TRef<IRTTITupleValue> tuple = As<IRTTITupleValue>(x);
  TRef<IRTTIElementList> values = tuple->GetValues();
  TRef<IRTTIClass> formal = TupleLiteralClass(tuple, expected);
  if (TRef<IRTTIValue> base = tuple->GetBaseReference()) {
    build_expr(base, base->GetValueType(), nullptr);
    emit_instruction(std::make_unique<T_CLASS_CLONE>());
  } else {
    emit_instruction(std::make_unique<T_CONSTRUCTOR>(formal));
  }
  if (formal) formal->RebuildPropertyList();
  for (int i = 0; i < CountOf(values); ++i) {
    TRef<IRTTIProperty> member = Supports<IRTTIProperty>(values->GetItems(i));
    TRef<IRTTIProperty> prop =
        member && formal ? formal->GetPropertyByName(member->GetName()) : nullptr;
    if (!prop) continue;
    build_expr(member->GetPropertyValue(), prop->GetPropertyType(), nullptr);
    emit_instruction(std::make_unique<T_PROPERTY_SET>(prop));
  }
}

void TGelloVMExecutable::build_collection_method(const TRef<IRTTIValue>& x) {
  TRef<IRTTICollectionMethod> cm = As<IRTTICollectionMethod>(x);
  const std::int32_t savedFrame = frame_size;
  add_debuginfo(cm);
  TRef<IRTTIValue> source = cm->Getclassref();
  HALYARD_ASSERT(source, kBuildNilExpression);
  TRef<IRTTIClass> sourceClass = source->GetValueType();
  build_expr(source, sourceClass, nullptr);
  TRef<IRTTIProperty> iterator = cm->Getiterator();
  if (!iterator) throw EGelloVMBuildException(kBuildUndefinedCollectionOp + cm->GetName());
  alloc_local(iterator);
  add_local(iterator);
  TRef<IRTTIProperty> accum = cm->Getaccum();
  if (accum) {
    alloc_local(accum);
    add_local(accum);
    build_expr(accum->GetPropertyValue(), accum->GetPropertyType(), nullptr);
    emit_instruction(std::make_unique<T_STL>(accum->GetPropertyAddress()));
  }
  T_BRUN* over = emit_instruction(std::make_unique<T_BRUN>());
  const std::int32_t thunk = code_pc;
  TRef<IRTTIElementList> body = cm->Getparams();
  for (int i = 0; i < CountOf(body); ++i) {
    TRef<IRTTIValue> part = ValueAt(body, i);
    build_expr(part, part ? part->GetValueType() : nullptr, nullptr);
  }
  emit_instruction(std::make_unique<T_EXIT_THUNK>());
  over->offset = code_pc;

  TRef<IRTTIValue> firstBody = CountOf(body) > 0 ? ValueAt(body, 0) : nullptr;
  const std::int32_t at = iterator->GetPropertyAddress();
  const std::string& name = cm->GetName();
  // The body's fast form, which may read the variables of enclosing blocks as the machine's
  // loads of them would (`reads` keeps the slots the loop loads, when there are any).
  std::unique_ptr<TFastOuterReads> reads;
  auto fastBody = [&]() {
    reads = std::make_unique<TFastOuterReads>();
    reads->find_local = [this](const std::string& local) { return find_local_by_name(local); };
    std::unique_ptr<TFastExpr> fast = build_fast_body(cm, fast_optimization, *reads);
    reads->find_local = nullptr;
    if (reads->slots.empty()) reads.reset();
    return fast;
  };
  if (name == "select") {
    auto* select = emit_instruction(std::make_unique<T_SELECT_OPTIMIZE>(
        thunk, at, sourceClass, firstBody, fastBody()));
    select->fast_outer = std::move(reads);
  } else if (name == "reject") {
    auto* reject = emit_instruction(std::make_unique<T_REJECT>(thunk, at, sourceClass, fastBody()));
    reject->fast_outer = std::move(reads);
  } else if (name == "exists") {
    auto* exists = emit_instruction(std::make_unique<T_EXISTS>(
        thunk, at, sourceClass ? sourceClass->GetElementType() : nullptr, fastBody()));
    exists->fast_outer = std::move(reads);
  } else if (name == "forAll") {
    auto* forAll = emit_instruction(std::make_unique<T_FORALL>(
        thunk, at, sourceClass ? sourceClass->GetElementType() : nullptr, fastBody()));
    forAll->fast_outer = std::move(reads);
  } else if (name == "collect") {
    T_COLLECT* collect = emit_instruction(std::make_unique<T_COLLECT_OPTIMIZE>(
        thunk, at, sourceClass, x->GetValueType(), firstBody, fastBody()));
    collect->fast_outer = std::move(reads);
    collect_from_select(thunk - 2, collect);
  } else if (name == "iterate") {
    TRef<IRTTIClass> elementType = sourceClass ? sourceClass->GetElementType() : nullptr;
    auto slot = std::make_unique<TFastAccumulatorSlot>();
    std::unique_ptr<TFastExpr> fastIterate = build_fast_iterate_body(cm, fast_optimization, slot.get());
    if (!fastIterate) slot.reset();
    emit_instruction(std::make_unique<T_ITERATE>(
        thunk, at, accum ? accum->GetPropertyAddress() : 0,
        elementType ? elementType->GetInstanceIntf() : nullptr, std::move(fastIterate), std::move(slot)));
  } else if (name == "sortedBy") {
    // The sorted result has the operation's type (a Sequence), whatever the source's kind.
    TRef<IRTTIClass> sorted = x->GetValueType();
    auto* sortedBy = emit_instruction(std::make_unique<T_SORTEDBY>(
        thunk, at, sorted && sorted->IsCollection() ? sorted : sourceClass, fastBody()));
    sortedBy->fast_outer = std::move(reads);
  } else if (name == "asSequence") {
    emit_instruction(std::make_unique<T_AS_SEQUENCE>(x->GetValueType()));
  } else if (name == "asBag") {
    emit_instruction(std::make_unique<T_AS_BAG>(x->GetValueType()));
  } else if (name == "asSet") {
    emit_instruction(std::make_unique<T_AS_SET>(x->GetValueType()));
  } else {
    throw EGelloVMBuildException(kBuildUndefinedCollectionOp + name);
  }
  frame_size = savedFrame;
}

// ----------------------------------------------------------------------------------------------
// Constants

TRef<IOCLAny> TGelloVMExecutable::build_literal_at(const TRef<IRTTIValue>& value,
                                                   const TRef<IRTTIClass>& formaltype, int depth) {
  HALYARD_ASSERT(value, kBuildNilExpression);
  if (depth >= kGelloMaxBuildDepth) RaiseNestedTooDeeply();
  // A constant let's value, read where the let is named: built as the let itself is, and once
  // for the program: two references to a tuple let are one tuple.
  if (TRef<IRTTIValue> let = GelloLetConstantValue(value)) {
    TGelloBuiltLets* built = TGelloBuiltLets::Current();
    if (!built || As<IRTTILiteral>(let)) return build_literal_at(let, value->GetValueType(), depth + 1);
    if (const TRef<IOCLAny>* known = built->Find(let.get())) return *known;
    TRef<IOCLAny> made = build_literal_at(let, value->GetValueType(), depth + 1);
    built->Keep(let.get(), made);
    return made;
  }
  if (TRef<IRTTILiteral> literal = As<IRTTILiteral>(value)) {
    TRef<IRTTIClass> type = literal->GetValueType();
    if (!type) return nullptr;
    const std::string text = literal->GetasString();
    switch (type->GetClassKind()) {
      case rtti_class:
        if (text == "null") return nullptr;
        return TRef<IOCLAny>(TOCLT::CreateValued(type).get());
      case rtti_string:
        return TRef<IOCLAny>(TOCLString::CreateValued(text).get());
      case rtti_integer: {
        auto integer = MakeRef<TOCLInteger>();
        integer->SetasString(text);
        return TRef<IOCLAny>(integer.get());
      }
      case rtti_real:
        return TRef<IOCLAny>(MakeRef<TOCLReal>(text).get());
      case rtti_boolean:
        return TRef<IOCLAny>(TOCLBoolean::BooleanValue(StringToExtendedBoolean(text)).get());
      default:
        return nullptr;
    }
  }
  if (TRef<IRTTITupleValue> tuple = As<IRTTITupleValue>(value)) {
    TRef<IRTTIElementList> values = tuple->GetValues();
    TRef<IRTTIClass> formal = TupleLiteralClass(tuple, formaltype);
    if (formal) formal->RebuildPropertyList();
    TRef<IRTTIValue> base = tuple->GetBaseReference();
    TRef<IOCLAny> instance =
        base ? build_literal_at(base, base->GetValueType(), depth + 1) : NewInstanceOf(formal);
    if (!instance) return nullptr;
    for (int i = 0; i < CountOf(values); ++i) {
      TRef<IRTTIProperty> member = Supports<IRTTIProperty>(values->GetItems(i));
      TRef<IRTTIProperty> prop =
          member && formal ? formal->GetPropertyByName(member->GetName()) : nullptr;
      if (!prop) continue;
      instance->SetProperty(
          prop, build_literal_at(member->GetPropertyValue(), prop->GetPropertyType(), depth + 1));
    }
    return instance;
  }
  if (TRef<IRTTICollectionValue> collection = As<IRTTICollectionValue>(value)) {
    TRef<IRTTIClass> formal = CollectionLiteralClass(value, formaltype);
    TRef<IOCLAny> instance = NewInstanceOf(formal);
    TRef<IRTTICollectionInstance> items = Supports<IRTTICollectionInstance>(instance);
    if (!items) RaiseBadLiteral(value);
    TRef<IRTTIElementList> elements = collection->GetElements();
    TRef<IRTTIClass> elementType = formal ? formal->GetElementType() : nullptr;
    for (int i = 0; i < CountOf(elements); ++i)
      items->Add(TRef<IRTTIClassInstance>(
          build_literal_at(ValueAt(elements, i), elementType, depth + 1).get()));
    return instance;
  }
  if (TRef<IRTTIConditional> conditional = As<IRTTIConditional>(value)) {
    TRef<IRTTIValue> condition = conditional->GetCondition();
    TRTTIExtendedBoolean decided = rtti_unknown;
    if (TRef<IRTTILiteral> literal = As<IRTTILiteral>(condition)) {
      // A condition that is no Boolean gives null, as the branch does at run time.
      if (!ReadCondition(literal->GetasString(), decided)) return nullptr;
    } else if (condition) {
      // A constant condition that is itself no literal (a nested conditional).
      TRef<IOCLBoolean> folded =
          Supports<IOCLBoolean>(build_literal_at(condition, condition->GetValueType(), depth + 1));
      decided =
          folded ? static_cast<TRTTIExtendedBoolean>(folded->GetasExtendedBoolean()) : rtti_unknown;
    }
    TRef<IRTTIValue> part =
        decided == rtti_true ? conditional->GetThenPart() : conditional->GetElsePart();
    HALYARD_ASSERT(part, kBuildNilExpression);
    return build_literal_at(part, BranchClass(part, formaltype, value->GetValueType()), depth + 1);
  }
  RaiseBadLiteral(value);
}

}  // namespace halyard
