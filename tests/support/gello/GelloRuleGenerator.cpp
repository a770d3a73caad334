// The rule generator: types, the built-ins read from the registry, the tree of a rule with its
// printing and its marks, the world the rules run in, and the oracles.
#include "support/gello/GelloRuleGenerator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <initializer_list>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/gello/GelloBoundedRun.h"
#include "core/Exception.h"
#include "gello/GelloFast.h"
#include "gello/GelloRange.h"
#include "gello/GelloVM.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "gello/ebGellov2Parser.h"
#include "iso21090/isoTS.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/IOCLCollectionGen.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiPackage.h"

namespace halyard::gellotest {

namespace {

// ---------------------------------------------------------------------------------------------
// Types

enum TBase { kBoolean, kInteger, kReal, kString, kTS, kPQ, kCollection, kClass };

struct TType {
  TBase base;
  char kind;    // 'q' Sequence, 's' Set, 'b' Bag (collections)
  int element;  // element type (collections), else -1
  std::string name;
  TRef<IRTTIClass> cls;  // a class of the registry the generator knows only by its built-ins
  bool named = true;     // its name can be written in a let's declaration
  bool arrow = false;    // a collection class of the registry (its built-ins are the System's)
  std::vector<int> assignable;  // the class types whose values may stand for one of it
};

// The types the generator draws: the OCL types it knows values of, then (when the world is made)
// every other class of the registry, whose values it knows only as failed or absent.
TType Fixed(TBase base, char kind, int element, const char* name) {
  TType type{};
  type.base = base;
  type.kind = kind;
  type.element = element;
  type.name = name;
  return type;
}

std::vector<TType>& Types() {
  static std::vector<TType> types = {
      Fixed(kBoolean, 0, -1, "Boolean"),
      Fixed(kInteger, 0, -1, "Integer"),
      Fixed(kReal, 0, -1, "Real"),
      Fixed(kString, 0, -1, "String"),
      Fixed(kTS, 0, -1, "TS"),
      Fixed(kPQ, 0, -1, "PQ"),
      Fixed(kCollection, 'q', 1, "Sequence(Integer)"),      // 6
      Fixed(kCollection, 's', 1, "Set(Integer)"),           // 7
      Fixed(kCollection, 'b', 1, "Bag(Integer)"),           // 8
      Fixed(kCollection, 'q', 3, "Sequence(String)"),       // 9
      Fixed(kCollection, 's', 3, "Set(String)"),            // 10
      Fixed(kCollection, 'b', 3, "Bag(String)"),            // 11
      Fixed(kCollection, 'q', 2, "Sequence(Real)"),         // 12
      Fixed(kCollection, 'b', 2, "Bag(Real)"),              // 13
      Fixed(kCollection, 'q', 0, "Sequence(Boolean)"),      // 14
      Fixed(kCollection, 'q', 5, "Sequence(PQ)"),           // 15
      Fixed(kCollection, 'q', 6, "Sequence(Sequence(Integer))"),  // 16
      Fixed(kCollection, 'b', 6, "Bag(Sequence(Integer))"),       // 17
  };
  return types;
}
// The types the generator knows values of.
constexpr int kValueTypeCount = 18;
int TypeCount() { return static_cast<int>(Types().size()); }
const TType& TypeAt(int type) { return Types()[static_cast<std::size_t>(type)]; }
constexpr int kTBoolean = 0, kTInteger = 1, kTReal = 2, kTString = 3, kTTS = 4, kTPQ = 5;

bool IsCollection(int type) { return type >= 0 && TypeAt(type).base == kCollection; }
bool IsClassType(int type) { return type >= 0 && TypeAt(type).base == kClass; }
int ElementOf(int type) { return IsCollection(type) ? TypeAt(type).element : -1; }
int CollectionOf(char kind, int element) {
  for (int t = 0; t < kValueTypeCount; ++t)
    if (TypeAt(t).base == kCollection && TypeAt(t).kind == kind && TypeAt(t).element == element) return t;
  return -1;
}
const char* KindWord(char kind) { return kind == 'q' ? "Sequence" : kind == 's' ? "Set" : "Bag"; }
// Types an order is defined on (sort, sortedBy keys).
bool Ordered(int type) { return type == kTInteger || type == kTReal || type == kTString || type == kTTS || type == kTPQ; }

// ---------------------------------------------------------------------------------------------
// Built-ins, read from the registry

// How a built-in's answer depends on the elements of a collection receiver that holds a failed
// element (the receiver and arguments themselves: any failed one makes the answer failed).
enum class TCategory {
  Plain,      // nothing claimed
  Count,      // counts of elements: a count
  Reads,      // reads every element's value: failed
  Sort,       // orders every element: failed from two elements on
  Moves,      // keeps every element: holds it
  Logic,      // three-valued logic on Booleans
  Iterator,   // an iterator with a body
  Conversion, // asSet, asBag, asSequence
  Flatten,
  Opaque,     // the three-valued logic of a class the generator knows no values of: nothing claimed
};

enum class TStyle { Dot, Arrow, Infix, Prefix };

struct TBuiltIn {
  int receiver = -1;
  std::string name;
  std::vector<int> params;
  int result = -1;       // for collect: the kind's collection, its element the body's type
  TStyle style = TStyle::Dot;
  TCategory category = TCategory::Plain;
  bool body = false;     // an iterator: its parameter is the body
  bool bodyBoolean = false;
};

bool IsOperatorName(const std::string& name) {
  static const std::set<std::string> operators = {"=", "<>", "<", "<=", ">", ">=", "+", "-", "*", "/",
                                                  "div", "mod", "max", "min", "and", "or", "xor", "not"};
  return operators.count(name) > 0;
}

bool IsLogicName(const std::string& name) {
  return name == "and" || name == "or" || name == "xor" || name == "not" || name == "implies";
}

TCategory CategoryOf(const std::string& name, int receiver, const std::vector<int>& params) {
  if (TypeAt(receiver).base == kBoolean && IsLogicName(name)) return TCategory::Logic;
  if (IsClassType(receiver) && IsLogicName(name)) return TCategory::Opaque;
  if (!IsCollection(receiver)) return TCategory::Plain;
  if (name == "size" || name == "isEmpty" || name == "notEmpty") return TCategory::Count;
  if (name == "sum" || name == "average" || name == "stdev" || name == "variance" || name == "count" ||
      name == "excluding")
    return TCategory::Reads;
  if (name == "sort") return TCategory::Sort;
  if (name == "flatten") return TCategory::Flatten;
  if (name == "asSet" || name == "asBag" || name == "asSequence") return TCategory::Conversion;
  const char kind = TypeAt(receiver).kind;
  if (name == "reverse" || name == "append" || name == "prepend" || (name == "including" && kind != 's'))
    return TCategory::Moves;
  if (name == "union" && params.size() == 1 && kind != 's' && TypeAt(params[0]).kind == kind) return TCategory::Moves;
  return TCategory::Plain;
}

// The class types, by their class.
std::map<IRTTIClass*, int>& ClassTypeIndex() {
  static std::map<IRTTIClass*, int> index;
  return index;
}

// The generator's type of a class of a built-in's signature, for `receiver`; -1 when it has none.
int TypeOfClass(const TRef<IRTTIClass>& cls, int receiver, bool parameter) {
  if (!cls) return -1;
  if (auto found = ClassTypeIndex().find(cls.get()); found != ClassTypeIndex().end()) return found->second;
  const std::string name = cls->GetName();
  const int element = ElementOf(receiver);
  if (name == "Boolean") return kTBoolean;
  if (name == "Integer") return kTInteger;
  if (name == "Real") return kTReal;
  if (name == "String") return kTString;
  if (name == "TS") return kTTS;
  if (name == "PQ") return kTPQ;
  if (name == "T" || name == "_T") return element;
  if (name == "Any") return parameter ? element : -1;
  if (name == "Collection(T)") return IsCollection(receiver) ? receiver : -1;
  if (name == "Sequence(T)") return element >= 0 ? CollectionOf('q', element) : -1;
  if (name == "Set(T)") return element >= 0 ? CollectionOf('s', element) : -1;
  if (name == "Bag(T)") return element >= 0 ? CollectionOf('b', element) : -1;
  return -1;
}

// The registry's class holding the built-ins of a type.
TRef<IRTTIClass> RegistryClassOf(int type) {
  TRef<IRTTIGlobals> globals = OCLRegistry().Globals();
  switch (TypeAt(type).base) {
    case kClass: return TypeAt(type).cls;
    case kBoolean: return globals->Get_Boolean();
    case kInteger: return globals->Get_Integer();
    case kReal: return globals->Get_Real();
    case kString: return globals->Get_String();
    case kCollection:
      return TypeAt(type).kind == 'q' ? globals->Get_Sequence()
             : TypeAt(type).kind == 's' ? globals->Get_Set()
                                        : globals->Get_Bag();
    case kTS:
    case kPQ: {
      TRef<IRTTIPackage> iso = OCLRegistry().GetPackage("iso_21090_datatypes");
      return iso ? iso->FindClass(TypeAt(type).base == kTS ? "TS" : "PQ") : nullptr;
    }
  }
  return nullptr;
}

// Every method of the type's class and its ancestors (to the System's Any, whose tests of a value
// the generator writes as their own forms) whose signature the generator has types for.
std::vector<TBuiltIn> BuiltInsOf(int type) {
  std::vector<TBuiltIn> found;
  std::set<std::string> seen;
  TRef<IRTTIClass> cls = RegistryClassOf(type);
  for (int guard = 0; cls && guard < 12; cls = cls->GetAncestor(), ++guard) {
    if (cls->GetName() == "Any") break;
    TRef<IRTTIElementList> members = cls->GetMembers();
    for (int i = 0; members && i < members->GetCount(); ++i) {
      TRef<IRTTIMethod> method = Supports<IRTTIMethod>(members->GetItems(i));
      // The current time answers differently on each route.
      if (!method || method->GetName() == "Iterator" || method->GetName() == "Now") continue;
      TBuiltIn builtIn;
      builtIn.receiver = type;
      builtIn.name = method->GetName();
      bool usable = true;
      TRef<IRTTIElementList> params = method->GetParams();
      std::string key = builtIn.name + "(";
      bool booleanParameter = false;
      for (int p = 0; p < params->GetCount(); ++p) {
        TRef<IRTTIProperty> param = Supports<IRTTIProperty>(params->GetItems(p));
        booleanParameter = param && param->GetPropertyType() && param->GetPropertyType()->GetName() == "Boolean";
        const int t = TypeOfClass(param ? param->GetPropertyType() : nullptr, type, true);
        if (t < 0) usable = false;
        builtIn.params.push_back(t);
        key += std::to_string(t) + ",";
      }
      if (method->GetCollectionOp()) {
        builtIn.body = builtIn.params.size() == 1;
        // A Boolean body by its declared class (a body of "Any" on Booleans is not one).
        builtIn.bodyBoolean = builtIn.body && booleanParameter;
        // The body's type is chosen when the rule is drawn (collect, sortedBy): any type.
        if (builtIn.body && !builtIn.bodyBoolean) usable = true;
      }
      builtIn.result = TypeOfClass(method->GetResultType(), type, false);
      if (builtIn.name == "collect") builtIn.result = CollectionOf(TypeAt(type).kind == 'q' ? 'q' : 'b', kTInteger);
      // flatten answers a collection of the innermost elements.
      if (builtIn.name == "flatten" && builtIn.result >= 0) {
        int innermost = ElementOf(type);
        while (IsCollection(innermost)) innermost = ElementOf(innermost);
        builtIn.result = CollectionOf(TypeAt(builtIn.result).kind, innermost);
      }
      // Bodies range over elements of a type the generator has.
      if (builtIn.body && IsClassType(type)) usable = false;
      // The System collection's own built-ins, on a collection class of another package, are
      // drawn on the System's collections.
      if (IsClassType(type) && TypeAt(type).arrow) usable = false;
      if (builtIn.result < 0 || !usable) continue;
      if (!seen.insert(key).second) continue;
      builtIn.category = method->GetCollectionOp() && builtIn.body ? TCategory::Iterator
                                                                   : CategoryOf(builtIn.name, type, builtIn.params);
      // A collection's methods are called with "->", which binds T to the receiver's elements.
      if (IsCollection(type)) builtIn.style = TStyle::Arrow;
      if (IsOperatorName(builtIn.name)) builtIn.style = builtIn.params.empty() ? TStyle::Prefix : TStyle::Infix;
      found.push_back(builtIn);
    }
  }
  return found;
}

// ---------------------------------------------------------------------------------------------
// The tree of a rule

enum class TKind {
  Literal,      // a literal (not an operand)
  OperandLiteral,  // a factory call: an operand
  Name,         // a variable, a let, a property, an iterator, a tuple's member
  Call,         // a built-in
  Iterate,      // iterate with an accumulator
  If,
  Let,          // if Yes then let v : T = value in body else other endif
  Collection,   // a collection literal; its parts are elements and ranges
  Range,        // low .. high, in a collection literal
  IsDefined,
  IfUndefined,
};

struct TNode {
  TKind kind = TKind::Literal;
  int type = -1;
  std::string text;  // the literal, the name, the built-in's name, the let's variable
  const TBuiltIn* builtIn = nullptr;
  std::vector<std::unique_ptr<TNode>> parts;
  std::string variable;     // an iterator's variable (Call with a body, Iterate)
  std::string accumulator;  // Iterate
  int accumulatorType = -1;
  char collectionKind = 'q';
  int truth = -1;           // a Boolean literal: 0 false, 1 true, 2 unknown
  bool knownInteger = false;  // an Integer whose value the generator knows (range bounds)
  std::int64_t integer = 0;
  bool defined = false;     // a literal whose value is defined
  // A tuple let: the members' names (its value is parts[0] .. parts[n-1], then body, other).
  std::vector<std::string> members;
  std::vector<int> memberTypes;
};

using TNodePtr = std::unique_ptr<TNode>;

TNodePtr NewNode(TKind kind, int type, std::string text = std::string()) {
  auto node = std::make_unique<TNode>();
  node->kind = kind;
  node->type = type;
  node->text = std::move(text);
  return node;
}

std::string Print(const TNode& node);

std::string PrintArguments(const TNode& node, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < node.parts.size(); ++i) text += (i > from ? ", " : "") + Print(*node.parts[i]);
  return text;
}

std::string Print(const TNode& node) {
  switch (node.kind) {
    case TKind::Literal:
    case TKind::OperandLiteral:
    case TKind::Name: return node.text;
    case TKind::Call: {
      const TBuiltIn& b = *node.builtIn;
      const std::string receiver = Print(*node.parts[0]);
      switch (b.style) {
        case TStyle::Infix: return "(" + receiver + " " + b.name + " " + Print(*node.parts[1]) + ")";
        case TStyle::Prefix: return "(" + b.name + " " + receiver + ")";
        case TStyle::Dot: return receiver + "." + b.name + "(" + PrintArguments(node, 1) + ")";
        case TStyle::Arrow:
          if (b.body) return receiver + "->" + b.name + "(" + node.variable + " | " + Print(*node.parts[1]) + ")";
          return receiver + "->" + b.name + "(" + PrintArguments(node, 1) + ")";
      }
      return receiver;
    }
    case TKind::Iterate:
      return Print(*node.parts[0]) + "->iterate(" + node.variable + "; " + node.accumulator + " : " +
             TypeAt(node.accumulatorType).name + " = " + Print(*node.parts[1]) + " | " + Print(*node.parts[2]) + ")";
    case TKind::If:
      return "(if " + Print(*node.parts[0]) + " then " + Print(*node.parts[1]) + " else " + Print(*node.parts[2]) +
             " endif)";
    case TKind::Let: {
      if (!node.members.empty()) {
        std::string type = "Tuple(";
        std::string value = "Tuple{";
        for (std::size_t i = 0; i < node.members.size(); ++i) {
          type += (i ? ", " : "") + node.members[i] + " : " + TypeAt(node.memberTypes[i]).name;
          value += (i ? ", " : "") + node.members[i] + " = " + Print(*node.parts[i]);
        }
        const std::size_t n = node.members.size();
        return "(if Yes then let " + node.text + " : " + type + ") = " + value + "} in " + Print(*node.parts[n]) +
               " else " + Print(*node.parts[n + 1]) + " endif)";
      }
      return "(if Yes then let " + node.text + " : " + TypeAt(node.parts[0]->type).name + " = " +
             Print(*node.parts[0]) + " in " + Print(*node.parts[1]) + " else " + Print(*node.parts[2]) + " endif)";
    }
    case TKind::Collection:
      return std::string(KindWord(node.collectionKind)) + "{" + PrintArguments(node, 0) + "}";
    case TKind::Range: return Print(*node.parts[0]) + " .. " + Print(*node.parts[1]);
    case TKind::IsDefined: return Print(*node.parts[0]) + ".oclIsDefined()";
    case TKind::IfUndefined: return Print(*node.parts[0]) + ".oclIfUndefined(" + Print(*node.parts[1]) + ")";
  }
  return std::string();
}

int DepthOf(const TNode& node) {
  int deepest = 0;
  for (const TNodePtr& part : node.parts) deepest = std::max(deepest, DepthOf(*part));
  return deepest + 1;
}

// ---------------------------------------------------------------------------------------------
// Marks: oracle (a), from the rule, never from the machine
//
// What the generator knows of a value, from the rule alone. Nothing known (None) stands for any
// value at all, a failed one included, so a claim made with an operand unknown holds whatever the
// operand is; a claim is made only where the rule decides it.

struct TMarkInfo {
  TRuleMark mark = TRuleMark::None;
  // A collection: at least this many elements that are not null (the iterators pass a null
  // element over, its body never run).
  int minSize = 0;
  int exactSize = -1;         // a collection present with exactly this many elements
  int truth = -1;             // a Boolean: 0 false, 1 true, 2 unknown (the literal's, not failed)
  bool knownInteger = false;  // an Integer whose value the generator knows
  std::int64_t integer = 0;
  bool defined = false;       // neither null nor undefined
};

TMarkInfo Failed() {
  TMarkInfo info;
  info.mark = TRuleMark::Failed;
  return info;
}
TMarkInfo None() { return {}; }
TMarkInfo Truth(int truth) {
  TMarkInfo info;
  info.truth = truth;
  info.defined = truth == 0 || truth == 1;
  return info;
}
TMarkInfo Defined() {
  TMarkInfo info;
  info.defined = true;
  return info;
}
TMarkInfo Count(std::int64_t value) {
  TMarkInfo info;
  info.knownInteger = true;
  info.integer = value;
  info.defined = true;
  return info;
}
TMarkInfo Sized(int size) {
  TMarkInfo info;
  info.minSize = size;
  info.exactSize = size;
  info.defined = true;
  return info;
}

using TMarkEnv = std::map<std::string, TMarkInfo>;

// A collection of known count each of whose elements is known: defined, or failed (no null, and
// none the generator knows nothing of, such as a collect's answer for an element).
bool KnowsEveryElement(const TMarkInfo& collection) {
  return collection.exactSize >= 0 && collection.minSize == collection.exactSize;
}

TMarkInfo MarkOf(const TNode& node, TMarkEnv& env);

bool AnyFailed(const std::vector<TMarkInfo>& marks) {
  return std::any_of(marks.begin(), marks.end(), [](const TMarkInfo& m) { return m.mark == TRuleMark::Failed; });
}

TMarkInfo MarkOfBody(const TNode& body, TMarkEnv& env, const std::string& variable, const TMarkInfo& bound,
                     const std::string& other = std::string(), const TMarkInfo& otherBound = {}) {
  TMarkEnv inner = env;
  inner[variable] = bound;
  if (!other.empty()) inner[other] = otherBound;
  return MarkOf(body, inner);
}

// Kleene's strong logic over what is known of each operand (-1: nothing, which may be failed):
// an operand that decides answers; past that, a failed operand makes the answer failed only where
// every other operand is known not to decide.
TMarkInfo Logic(const std::string& name, const TMarkInfo& left, const TMarkInfo* right) {
  const bool leftFailed = left.mark == TRuleMark::Failed;
  const bool rightFailed = right && right->mark == TRuleMark::Failed;
  const int l = leftFailed ? 3 : left.truth;    // 3: failed
  const int r = !right ? -1 : rightFailed ? 3 : right->truth;
  auto known = [](int t) { return t >= 0; };
  if (name == "not") {
    if (l == 3) return Failed();
    if (l == 0 || l == 1) return Truth(1 - l);
    if (l == 2) return Truth(2);
    return None();
  }
  // The value that decides (absorbs), and the answer it gives.
  int absorbing = -1, absorbed = -1;
  if (name == "and") absorbing = 0, absorbed = 0;
  if (name == "or") absorbing = 1, absorbed = 1;
  if (name == "implies") {
    // b.implies(x): b false or x true decides.
    if (l == 0 || r == 1) return Truth(1);
    if (l == 1 && (r == 0 || r == 2)) return Truth(r);
    if (l == 2 && (r == 0 || r == 2)) return Truth(2);
    if ((l == 3 && known(r)) || (r == 3 && known(l))) return Failed();
    return None();
  }
  if (absorbing >= 0) {
    if (l == absorbing || r == absorbing) return Truth(absorbed);
    if ((l == 3 && known(r)) || (r == 3 && known(l))) return Failed();
    if (known(l) && known(r)) return Truth(l == 2 || r == 2 ? 2 : 1 - absorbing);
    return None();
  }
  // xor: no value decides.
  if (l == 3 || r == 3) return Failed();
  if ((l == 0 || l == 1) && (r == 0 || r == 1)) return Truth(l ^ r);
  if (known(l) && known(r)) return Truth(2);
  return None();
}

// Integer arithmetic and comparison of values the generator knows, while they stay small.
TMarkInfo Arithmetic(const std::string& name, const TMarkInfo& left, const TMarkInfo& right) {
  if (!left.knownInteger || !right.knownInteger) return None();
  const std::int64_t a = left.integer, b = right.integer;
  constexpr std::int64_t kSmall = std::int64_t{1} << 30;
  if (std::llabs(a) > kSmall || std::llabs(b) > kSmall) return None();
  if (name == "+") return Count(a + b);
  if (name == "-") return Count(a - b);
  if (name == "*") return Count(a * b);
  if (name == "max") return Count(std::max(a, b));
  if (name == "min") return Count(std::min(a, b));
  if (name == "=") return Truth(a == b);
  if (name == "<>") return Truth(a != b);
  if (name == "<") return Truth(a < b);
  if (name == "<=") return Truth(a <= b);
  if (name == ">") return Truth(a > b);
  if (name == ">=") return Truth(a >= b);
  return None();
}

TMarkInfo MarkOfCall(const TNode& node, TMarkEnv& env) {
  const TBuiltIn& b = *node.builtIn;
  const TMarkInfo receiver = MarkOf(*node.parts[0], env);
  if (b.category == TCategory::Iterator) {
    if (receiver.mark == TRuleMark::Failed) return Failed();
    const bool nonEmpty = receiver.minSize >= 1 || receiver.mark == TRuleMark::HoldsFailed;
    // The body with its element unknown holds for every element; with it failed, for the failed
    // elements the receiver holds.
    const TMarkInfo plain = MarkOfBody(*node.parts[1], env, node.variable, None());
    const TMarkInfo onFailed = MarkOfBody(*node.parts[1], env, node.variable, Failed());
    const bool everyBody = plain.mark == TRuleMark::Failed && nonEmpty;
    const bool someBody = receiver.mark == TRuleMark::HoldsFailed && onFailed.mark == TRuleMark::Failed;
    const int constant = plain.truth == 0 || plain.truth == 1 ? plain.truth : -1;
    TMarkInfo result;
    if (b.name == "select" || b.name == "reject") {
      if (everyBody || someBody) return Failed();
      // A body that answers the same for every element keeps all or none, but never a null
      // element: all are counted only where none can be null (a collect's body may give null).
      if (constant >= 0 && receiver.exactSize >= 0) {
        const bool keeps = (constant == 1) == (b.name == "select");
        if (!keeps) return Sized(0);
        if (receiver.minSize == receiver.exactSize) {
          result = Sized(receiver.exactSize);
        } else {
          result.minSize = receiver.minSize;
          result.defined = true;
        }
        if (receiver.mark == TRuleMark::HoldsFailed) result.mark = TRuleMark::HoldsFailed;
      }
      return result;
    }
    if (b.name == "sortedBy") {
      // Nothing is claimed of the size of a sortedBy's answer: keys the values refuse to order
      // (undefined Reals) leave it undefined.
      if (everyBody || someBody) return Failed();
      return result;
    }
    if (b.name == "exists" || b.name == "forAll") {
      // The or (and) of the bodies: only when no body can decide.
      if (everyBody) return Failed();
      if (receiver.exactSize == 0) return Truth(b.name == "forAll");
      if (constant >= 0 && nonEmpty) return Truth(constant);
      return result;
    }
    if (b.name == "collect") {
      if (everyBody || someBody) result.mark = TRuleMark::HoldsFailed;
      // Each element gives the body's value: not null where the body is known defined.
      if (plain.defined) result.minSize = receiver.minSize;
      // A body that is no collection gives one element for each.
      if (!IsCollection(node.parts[1]->type) && receiver.exactSize >= 0) {
        result.exactSize = receiver.exactSize;
        result.defined = true;
      }
    }
    return result;
  }
  std::vector<TMarkInfo> operands{receiver};
  for (std::size_t i = 1; i < node.parts.size(); ++i) operands.push_back(MarkOf(*node.parts[i], env));
  if (b.category == TCategory::Logic) return Logic(b.name, receiver, operands.size() > 1 ? &operands[1] : nullptr);
  if (b.category == TCategory::Opaque) return None();
  if (AnyFailed(operands)) return Failed();
  TMarkInfo result;
  const bool holds = receiver.mark == TRuleMark::HoldsFailed;
  if (b.receiver == kTInteger && operands.size() == 2 && b.params[0] == kTInteger)
    return Arithmetic(b.name, receiver, operands[1]);
  switch (b.category) {
    case TCategory::Count:
      // A count reads no element's value: a failed element is counted as any other.
      if (receiver.exactSize < 0) return None();
      if (b.name == "size") return Count(receiver.exactSize);
      return Truth((receiver.exactSize == 0) == (b.name == "isEmpty"));
    case TCategory::Reads: {
      // A statistic of elements that are not numbers is refused by their type, before any value
      // is read: nothing is claimed.
      const int element = ElementOf(node.parts[0]->type);
      const bool statistic = b.name != "count" && b.name != "excluding";
      if (statistic && element != kTInteger && element != kTReal) return None();
      return holds ? Failed() : None();
    }
    case TCategory::Sort:
      // Elements without an order are refused by their type, before any value is compared.
      if (!Ordered(ElementOf(node.parts[0]->type))) return None();
      if (holds && receiver.minSize >= 2) return Failed();
      // Counted only where every element is known defined (or failed): others may refuse an order.
      if (KnowsEveryElement(receiver)) result.minSize = receiver.minSize;
      return result;
    case TCategory::Moves: {
      // A union merges the argument's elements; the other operations add the argument as one
      // element, whose own elements are not claimed.
      const bool argumentHolds = b.name == "union" && operands.size() > 1 &&
                                 operands[1].mark == TRuleMark::HoldsFailed;
      // A receiver that may be null (data the record lacks) gives null: elements are counted,
      // and a held failed element of the argument kept, only on one known to hold some.
      const bool present = receiver.minSize > 0 || holds;
      // A Bag's union adds only the argument's elements the receiver does not hold.
      const bool sequence = TypeAt(node.parts[0]->type).kind == 'q';
      // To find them it compares each of the argument's elements with the receiver's: where one
      // compared may be failed (one the generator does not know may be; an inner collection may
      // hold one), the union may be failed or hold it, and nothing is claimed of it. An empty
      // argument asks for no comparison.
      if (b.name == "union" && !sequence && operands[1].exactSize != 0 &&
          (holds || argumentHolds || !KnowsEveryElement(receiver) || !KnowsEveryElement(operands[1]) ||
           IsCollection(ElementOf(node.parts[0]->type))))
        return None();
      if (holds || (argumentHolds && present)) result.mark = TRuleMark::HoldsFailed;
      if (present)
        result.minSize = receiver.minSize + (b.name == "union"     ? (sequence ? operands[1].minSize : 0)
                                             : b.name == "reverse" ? 0
                                             : operands.size() > 1 && operands[1].defined ? 1
                                                                                          : 0);
      // Exactly so many where each part is known: an added element that is defined, a union's
      // argument of known size.
      if (receiver.exactSize >= 0) {
        if (b.name == "reverse") result.exactSize = receiver.exactSize;
        else if (b.name == "union" && sequence && operands[1].exactSize >= 0) result.exactSize = receiver.exactSize + operands[1].exactSize;
        else if (b.name != "union" && operands.size() > 1 && operands[1].defined) result.exactSize = receiver.exactSize + 1;
        result.defined = result.exactSize >= 0;
      }
      return result;
    }
    case TCategory::Conversion:
      if (b.name == "asSet") {
        // Each element is compared with those kept: two that are not null, one of them failed,
        // leave the Set without an answer.
        if (holds && receiver.minSize >= 2) return Failed();
        // One element or none: the same count, where that element is known and not one a limit
        // made undefined (whose value a Set reads). From two on, a comparison of elements the
        // generator does not know (or of inner collections that may hold a failed one) may fail:
        // nothing is claimed.
        if (!holds && receiver.exactSize >= 0 && receiver.exactSize <= 1 && KnowsEveryElement(receiver))
          return Sized(receiver.exactSize);
        return None();
      }
      if (holds) result.mark = TRuleMark::HoldsFailed;
      result.minSize = receiver.minSize;
      // A Set made a Bag or a Sequence keeps its count, as does a Bag or a Sequence.
      if (receiver.exactSize >= 0) {
        result.exactSize = receiver.exactSize;
        result.defined = true;
      }
      return result;
    case TCategory::Flatten:
      // An inner collection that is failed has no elements to give.
      if (holds && IsCollection(ElementOf(node.parts[0]->type))) return Failed();
      if (holds && TypeAt(node.parts[0]->type).kind != 's') result.mark = TRuleMark::HoldsFailed;
      return result;
    default: return None();
  }
}

TMarkInfo MarkOfNode(const TNode& node, TMarkEnv& env);

// A failed value, or a collection that holds one (which may itself be failed), is not claimed
// defined.
TMarkInfo MarkOf(const TNode& node, TMarkEnv& env) {
  TMarkInfo info = MarkOfNode(node, env);
  if (info.mark != TRuleMark::None) info.defined = false;
  if (info.mark == TRuleMark::Failed) info = Failed();
  return info;
}

TMarkInfo MarkOfNode(const TNode& node, TMarkEnv& env) {
  switch (node.kind) {
    case TKind::Literal:
    case TKind::OperandLiteral: {
      TMarkInfo info;
      info.truth = node.truth;
      info.knownInteger = node.knownInteger;
      info.integer = node.integer;
      info.defined = node.defined;
      return info;
    }
    case TKind::Name: {
      auto found = env.find(node.text);
      return found == env.end() ? None() : found->second;
    }
    case TKind::Call: return MarkOfCall(node, env);
    case TKind::Iterate: {
      const TMarkInfo receiver = MarkOf(*node.parts[0], env);
      if (receiver.mark == TRuleMark::Failed) return Failed();
      const TMarkInfo init = MarkOf(*node.parts[1], env);
      const TMarkInfo carriedFailure =
          MarkOfBody(*node.parts[2], env, node.variable, None(), node.accumulator, Failed());
      const TMarkInfo everyBody = MarkOfBody(*node.parts[2], env, node.variable, None(), node.accumulator, None());
      const bool nonEmpty = receiver.minSize >= 1 || receiver.mark == TRuleMark::HoldsFailed;
      // The accumulator is the answer: failed from the start and kept failed, or failed by the
      // last body whatever it is given.
      if (init.mark == TRuleMark::Failed && carriedFailure.mark == TRuleMark::Failed) return Failed();
      if (nonEmpty && everyBody.mark == TRuleMark::Failed && carriedFailure.mark == TRuleMark::Failed) return Failed();
      return None();
    }
    case TKind::If: {
      const TMarkInfo condition = MarkOf(*node.parts[0], env);
      if (condition.mark == TRuleMark::Failed) return Failed();
      if (condition.truth == 1) return MarkOf(*node.parts[1], env);
      if (condition.truth == 0) return MarkOf(*node.parts[2], env);
      // An undecided condition (unknown, null) gives no part at all: nothing is claimed.
      return None();
    }
    case TKind::Let: {
      // The condition is Yes: the then-part with the let's value bound.
      TMarkEnv inner = env;
      if (!node.members.empty()) {
        for (std::size_t i = 0; i < node.members.size(); ++i)
          inner[node.text + "." + node.members[i]] = MarkOf(*node.parts[i], env);
        return MarkOf(*node.parts[node.members.size()], inner);
      }
      inner[node.text] = MarkOf(*node.parts[0], env);
      return MarkOf(*node.parts[1], inner);
    }
    case TKind::Collection: {
      TMarkInfo result;
      // A range whose bounds the generator does not know may leave the literal undefined (a
      // bound the record lacks): then nothing is claimed of its size.
      bool unknownRange = false;
      // Every element counted: each is defined, or failed (a count reads no element's value).
      bool counted = true;
      int elements = 0;
      for (const TNodePtr& part : node.parts) {
        if (part->kind == TKind::Range) {
          const TMarkInfo low = MarkOf(*part->parts[0], env);
          const TMarkInfo high = MarkOf(*part->parts[1], env);
          // A bound that failed, or a range past the range limit: the literal cannot be made.
          if (low.mark == TRuleMark::Failed || high.mark == TRuleMark::Failed) return Failed();
          if (low.knownInteger && high.knownInteger) {
            if (high.integer >= low.integer &&
                static_cast<std::uint64_t>(high.integer - low.integer) >= GelloRangeLimit())
              return Failed();
            if (high.integer >= low.integer) {
              const std::int64_t size = std::min<std::int64_t>(high.integer - low.integer + 1, 1000000);
              result.minSize += static_cast<int>(size);
              if (size >= 1000000) counted = false;
              else elements += static_cast<int>(size);
            }
          } else {
            unknownRange = true;
          }
          continue;
        }
        const TMarkInfo element = MarkOf(*part, env);
        if (element.mark == TRuleMark::Failed) result.mark = TRuleMark::HoldsFailed;
        if (element.mark != TRuleMark::Failed && !element.defined) counted = false;
        // A value a limit made undefined is an element as any other; one not known may be null.
        if (element.mark != TRuleMark::None || element.defined) ++result.minSize;
        ++elements;
      }
      if (unknownRange) return None();
      result.defined = true;
      // A Set's equal elements are one: its count is known only for one element.
      if (node.collectionKind == 's') {
        result.minSize = std::min(result.minSize, 1);
        if (counted && elements <= 1) result.exactSize = elements;
      } else if (counted) {
        result.exactSize = elements;
      }
      return result;
    }
    case TKind::Range: return None();
    case TKind::IsDefined: {
      const TMarkInfo value = MarkOf(*node.parts[0], env);
      if (value.mark == TRuleMark::Failed) return Truth(0);
      if (value.defined) return Truth(1);
      return None();
    }
    case TKind::IfUndefined: {
      const TMarkInfo value = MarkOf(*node.parts[0], env);
      if (value.mark == TRuleMark::Failed) return MarkOf(*node.parts[1], env);
      if (value.mark == TRuleMark::HoldsFailed || value.defined) return value;
      return None();
    }
  }
  return None();
}

// ---------------------------------------------------------------------------------------------
// The world

// A patient's property: its name, type, and what the generator knows of it.
struct TProperty {
  std::string name;
  int type;
  TMarkInfo known;
};

// The values every rule's lets place, and the constants it names.
struct TLet {
  const char* name;
  int type;
  const char* value;
  TMarkInfo mark;
};

const std::vector<TLet>& PlacedLets() {
  static const std::vector<TLet> lets = {
      // A range past the range limit (big holds 2,000,000), a pad past its largest size, a point in
      // time past the calendar, a quantity past the range of a Real.
      {"U", 6, "Sequence{1 .. big}", Failed()},
      {"S", kTString, "name.lpad(1048577, 'a')", Failed()},
      {"Late", kTTS, "factory.TS('99991231') + factory.PQ(1.0, 'd')", Failed()},
      {"Q", kTPQ, "dose * 1.0e308", Failed()},
      {"Yes", kTBoolean, "true", Truth(1)},
      {"No", kTBoolean, "false", Truth(0)},
      {"Zero", kTInteger, "0", Count(0)},
      {"Three", kTInteger, "3", Count(3)},
      {"Half", kTReal, "0.5", Defined()},
      {"Word", kTString, "'ab'", Defined()},
  };
  return lets;
}

}  // namespace

// McIlroy's adversary ("A Killer Adversary for Quicksort", 1999) answers each comparison the
// sort makes and fixes an element's value only when it must, so that every pivot is among the
// largest elements left; the values it fixed are the input.
std::vector<int> QuicksortAdversaryOrder(int n, bool smallerPartByCall, int* depth) {
  const int gas = -1;  // not yet fixed: below every fixed value
  std::vector<int> value(static_cast<std::size_t>(n), gas);
  int fixed = n;  // fixed values count down, so pivots come out largest
  int candidate = 0;
  auto at = [&](int item) -> int& { return value[static_cast<std::size_t>(item)]; };
  // Whether item x sorts before item y.
  auto before = [&](int x, int y) {
    if (at(x) == gas && at(y) == gas) {
      if (x == candidate)
        at(x) = fixed--;
      else
        at(y) = fixed--;
    }
    if (at(x) == gas)
      candidate = x;
    else if (at(y) == gas)
      candidate = y;
    return at(x) < at(y);
  };
  std::vector<int> items(static_cast<std::size_t>(n));
  std::iota(items.begin(), items.end(), 0);
  if (depth) *depth = 0;
  // The collection's partition exchange: the pivot in the middle, exchanges from both ends. The
  // part a sort would call itself on is taken before the rest of the range (which stays at its
  // level), from a list of its own: the worst order nests as deep as half its elements, past
  // what the test's own stack holds in a sanitized build.
  struct TPart {
    int l, r, level;
  };
  std::vector<TPart> parts;
  if (n > 1) parts.push_back({0, n - 1, 1});
  while (!parts.empty()) {
    auto [l, r, level] = parts.back();
    parts.pop_back();
    if (depth) *depth = std::max(*depth, level);
    if (l >= r) continue;
    int i = l;
    int j = r;
    const int pivot = items[static_cast<std::size_t>(l + (r - l) / 2)];
    do {
      while (before(items[static_cast<std::size_t>(i)], pivot)) ++i;
      while (before(pivot, items[static_cast<std::size_t>(j)])) --j;
      if (i <= j) std::swap(items[static_cast<std::size_t>(i++)], items[static_cast<std::size_t>(j--)]);
    } while (i <= j);
    if (!smallerPartByCall || j - l < r - i) {
      parts.push_back({i, r, level});
      if (l < j) parts.push_back({l, j, level + 1});
    } else {
      parts.push_back({l, j, level});
      if (i < r) parts.push_back({i, r, level + 1});
    }
  }
  for (int& v : value)
    if (v == gas) v = fixed--;
  return value;
}

struct TLimitsWorld::TData {
  TLimitsInputs inputs;
  TRef<TRTTIPackage> model;
  TRef<TRTTIClass> patientClass;
  TRef<TOCLTuple> patient;
  std::vector<TProperty> properties;
  // The built-ins, by the type of their answer (collect: any collection of its kind).
  std::vector<TBuiltIn> builtIns;
  std::vector<std::vector<const TBuiltIn*>> byResult;
  std::map<int, TRef<IRTTIClass>> classes;
  int factoryType = -1;  // the class type of the Factory
};

namespace {

TRef<IRTTIClass> ClassOfType(int type, TLimitsWorld::TData& data) {
  TRef<IRTTIGlobals> globals = OCLRegistry().Globals();
  switch (type) {
    case kTBoolean: return globals->Get_Boolean();
    case kTInteger: return globals->Get_Integer();
    case kTReal: return globals->Get_Real();
    case kTString: return globals->Get_String();
    case kTTS:
    case kTPQ: return RegistryClassOf(type);
    case 6: return OCLSystemClass(&TOCLSystemClasses::SequenceInteger);
    case 9: return OCLSystemClass(&TOCLSystemClasses::SequenceString);
    case 12: return OCLSystemClass(&TOCLSystemClasses::SequenceReal);
    case 14: return OCLSystemClass(&TOCLSystemClasses::SequenceBoolean);
    default: break;
  }
  if (IsClassType(type)) return TypeAt(type).cls;
  // A model collection class (Sequence(PQ), Sequence(Sequence(Integer))), made once.
  TRef<IRTTIClass>& made = data.classes[type];
  if (made) return made;
  const std::string name = std::string("Limits::") + TypeAt(type).name;
  TRef<IRTTIClass> element = ClassOfType(ElementOf(type), data);
  auto cls = MakeRef<TRTTIClass>(name, globals->Get_Sequence(), element);
  cls->SetInstanceIntf(globals->Get_Sequence()->GetInstanceIntf());
  data.model->AddMember(cls);
  made = cls;
  return made;
}

// Every class of the registry beyond the types the generator knows values of becomes a type of
// its own, once per process (the registry's classes are the same in every world); its values are
// the Factory's, an absent one, or failed ones (a Factory call with a failed argument).
void AddClassTypes() {
  std::vector<TType>& types = Types();
  if (static_cast<int>(types.size()) > kValueTypeCount) return;
  std::set<std::string> known;
  for (int t = 0; t < kValueTypeCount; ++t) known.insert(types[static_cast<std::size_t>(t)].name);
  TOCLClassRegistry& registry = OCLRegistry();
  TRef<IRTTIClass> collection = OCLRegistry().Globals()->Get_Collection();
  for (int i = 0; i < registry.Count(); ++i) {
    TRef<IRTTIClass> cls = registry.Items(i).GelloClass;
    TRef<IRTTIPackage> package = registry.Items(i).ContainingPackage;
    if (!cls || (package && package->GetName() == "System") || known.count(cls->GetName())) continue;
    if (ClassTypeIndex().count(cls.get())) continue;
    TType type = Fixed(kClass, 0, -1, "");
    type.name = cls->GetName();
    type.cls = cls;
    const std::string& name = type.name;
    type.named = package && package->GetName() == "iso_21090_datatypes" && !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    }) && !std::isdigit(static_cast<unsigned char>(name[0]));
    for (TRef<IRTTIClass> up = cls->GetAncestor(); up; up = up->GetAncestor())
      if (up.get() == collection.get() || up->GetName() == "Sequence(T)") type.arrow = true;
    ClassTypeIndex()[cls.get()] = static_cast<int>(types.size());
    types.push_back(type);
  }
  // Each class type stands for itself and for every type whose class descends from its class.
  for (int t = kValueTypeCount; t < TypeCount(); ++t) {
    IRTTIClass* cls = types[static_cast<std::size_t>(t)].cls.get();
    for (int other = 0; other < TypeCount(); ++other) {
      TRef<IRTTIClass> up = RegistryClassOf(other);
      if (other < kValueTypeCount && TypeAt(other).base == kCollection) continue;
      for (int guard = 0; up && guard < 12; up = up->GetAncestor(), ++guard)
        if (up.get() == cls) {
          types[static_cast<std::size_t>(t)].assignable.push_back(other);
          break;
        }
    }
  }
}

TRef<IRTTIClassInstance> Instance(const TRef<IOCLAny>& value) { return TRef<IRTTIClassInstance>(value.get()); }

TRef<IOCLAny> IntegerValue(std::int64_t value) { return TRef<IOCLAny>(OCLNewInteger(value).get()); }

}  // namespace

TLimitsWorld::TLimitsWorld(const TLimitsInputs& inputs) : FData(std::make_unique<TData>()) {
  TData& d = *FData;
  d.inputs = inputs;
  RegisterGello();
  RegisterISO21090();
  CreateOCLRegistry();
  TRef<IRTTIGlobals> base = OCLRegistry().Globals();
  d.model = MakeRef<TRTTIPackage>("Limits");
  base->AddMember(d.model);
  d.patientClass = MakeRef<TRTTIClass>("Limits::Patient", base->Get_Tuple());
  d.patientClass->SetIsTuple(true);
  d.patientClass->SetInstanceIntf(&InterfaceIdOf<IOCLTuple>());
  d.patientClass->SetResolved(true);
  d.model->AddMember(d.patientClass);
  AddClassTypes();
  d.properties = {
      {"name", kTString, Defined()},
      {"big", kTInteger, Count(2000000)},
      {"small", kTInteger, Count(3)},
      {"ratio", kTReal, Defined()},
      {"when", kTTS, Defined()},
      {"dose", kTPQ, Defined()},
      {"few", 6, Sized(3)},
      {"equal", 6, Sized(inputs.equalIntegers)},
      {"adversary", 6, Sized(inputs.adversaryIntegers)},
      {"ascending", 6, Sized(inputs.ascendingIntegers)},
      {"words", 9, Sized(3)},
      {"texts", 9, Sized(inputs.largeTexts)},
      {"reals", 12, Sized(3)},
      {"flags", 14, Sized(2)},
      {"doses", 15, Sized(2)},
      {"nested", 16, Sized(2)},
      // Data the record lacks: a missing value, one it gives as undefined, a missing history.
      {"missing", kTInteger, {}},
      {"noted", kTInteger, {}},
      {"gone", 6, {}},
  };
  // A value of every other class of the registry the record lacks (absent).
  for (int type = kValueTypeCount; type < TypeCount(); ++type)
    d.properties.push_back({"c" + std::to_string(type), type, {}});
  for (const TProperty& property : d.properties)
    d.patientClass->AddMember(MakeRef<TRTTIProperty>(property.name, ClassOfType(property.type, d)));

  d.patient = MakeRef<TOCLTuple>(TRef<IRTTIClass>(d.patientClass));
  TOCLTuple& p = *d.patient;
  p.SetPropertyByName("name", Instance(TRef<IOCLAny>(OCLNewString("Ann").get())));
  p.SetPropertyByName("big", Instance(IntegerValue(2000000)));
  p.SetPropertyByName("small", Instance(IntegerValue(3)));
  p.SetPropertyByName("ratio", Instance(TRef<IOCLAny>(OCLNewReal(2.5).get())));
  p.SetPropertyByName("when", Instance(TRef<IOCLAny>(static_cast<ITS*>(TTS::CreateValued(std::string("20200304")).get()))));
  p.SetPropertyByName("dose", Instance(TRef<IOCLAny>(static_cast<IPQ*>(TPQ::CreateValued(5.0, "mg").get()))));
  auto sequenceOf = [&](int type, const std::vector<TRef<IOCLAny>>& elements) {
    TRef<IRTTIClass> cls = ClassOfType(type, d);
    TRef<IRTTIClassInstance> made = cls->CreateInstance();
    if (!made || !InterfaceCast<IOCLCollection>(made.get())) {
      auto sequence = MakeRef<TOCLSequence>();
      sequence->SetInstanceType(cls);
      made = TRef<IRTTIClassInstance>(static_cast<IOCLSequence*>(sequence.get()));
    }
    auto* collection = InterfaceCast<IOCLCollection>(made.get());
    for (const TRef<IOCLAny>& element : elements) collection->Add(element);
    return made;
  };
  p.SetPropertyByName("few", sequenceOf(6, {IntegerValue(3), IntegerValue(1), IntegerValue(2)}));
  p.SetPropertyByName("equal", sequenceOf(6, std::vector<TRef<IOCLAny>>(static_cast<std::size_t>(inputs.equalIntegers), IntegerValue(7))));
  std::vector<TRef<IOCLAny>> adversary;
  for (int v : QuicksortAdversaryOrder(inputs.adversaryIntegers, true)) adversary.push_back(IntegerValue(v));
  p.SetPropertyByName("adversary", sequenceOf(6, adversary));
  std::vector<TRef<IOCLAny>> ascending;
  ascending.reserve(static_cast<std::size_t>(inputs.ascendingIntegers));
  for (int v = 0; v < inputs.ascendingIntegers; ++v) ascending.push_back(IntegerValue(v));
  p.SetPropertyByName("ascending", sequenceOf(6, ascending));
  auto text = [](const std::string& value) { return TRef<IOCLAny>(OCLNewString(value).get()); };
  p.SetPropertyByName("words", sequenceOf(9, {text("b"), text("a"), text("c")}));
  p.SetPropertyByName("texts", sequenceOf(9, std::vector<TRef<IOCLAny>>(static_cast<std::size_t>(inputs.largeTexts),
                                                                     text(std::string(1u << 20, 'a')))));
  auto real = [](double value) { return TRef<IOCLAny>(OCLNewReal(value).get()); };
  p.SetPropertyByName("reals", sequenceOf(12, {real(1.5), real(2.5), real(0.5)}));
  p.SetPropertyByName("flags", sequenceOf(14, {TRef<IOCLAny>(OCLBooleanTrue().get()), TRef<IOCLAny>(OCLBooleanFalse().get())}));
  auto pq = [](double value, const char* units) {
    return TRef<IOCLAny>(static_cast<IPQ*>(TPQ::CreateValued(value, units).get()));
  };
  p.SetPropertyByName("doses", sequenceOf(15, {pq(5, "mg"), pq(1, "g")}));
  TRef<IRTTIClassInstance> inner1 = sequenceOf(6, {IntegerValue(1), IntegerValue(2)});
  TRef<IRTTIClassInstance> inner2 = sequenceOf(6, {IntegerValue(3)});
  p.SetPropertyByName("nested", sequenceOf(16, {TRef<IOCLAny>(InterfaceCast<IOCLAny>(inner1.get())),
                                               TRef<IOCLAny>(InterfaceCast<IOCLAny>(inner2.get()))}));
  // "noted": an Integer the record gives as undefined, with the record's own message.
  auto noted = MakeRef<TOCLInteger>(0);
  noted->AddException("Null Observation");
  p.SetPropertyByName("noted", Instance(TRef<IOCLAny>(static_cast<IOCLInteger*>(noted.get()))));

  d.byResult.resize(static_cast<std::size_t>(TypeCount()));
  for (int type = kValueTypeCount; type < TypeCount(); ++type)
    if (TypeAt(type).name == "Factory") d.factoryType = type;
  for (int type = 0; type < TypeCount(); ++type)
    for (TBuiltIn& builtIn : BuiltInsOf(type)) d.builtIns.push_back(std::move(builtIn));
  for (const TBuiltIn& builtIn : d.builtIns) {
    if (builtIn.name == "collect") {
      // Any collection of its kind, the element the body's type.
      for (int t = 0; t < TypeCount(); ++t)
        if (IsCollection(t) && TypeAt(t).kind == TypeAt(builtIn.result).kind) d.byResult[static_cast<std::size_t>(t)].push_back(&builtIn);
      continue;
    }
    d.byResult[static_cast<std::size_t>(builtIn.result)].push_back(&builtIn);
  }
}

TLimitsWorld::~TLimitsWorld() {
  FData->patient = nullptr;
  ReleaseOCLRegistry();
}

TRef<IOCLAny> TLimitsWorld::Patient() const { return TRef<IOCLAny>(static_cast<IOCLTuple*>(FData->patient.get())); }

int TLimitsWorld::BuiltInCount() const { return static_cast<int>(FData->builtIns.size()); }

// ---------------------------------------------------------------------------------------------
// Drawing a rule

namespace {

// Past this depth a rule is drawn deep: its forms keep nesting along one spine.
constexpr int kDeep = 8;

class TGenerator {
 public:
  TGenerator(const TLimitsWorld::TData& data, TRuleChoices& choices) : FData(data), FChoices(choices) {}

  TNodePtr Expression(int type, int depth);

 private:
  struct TVariable {
    std::string name;
    int type;
  };

  unsigned Pick(unsigned n) { return FChoices.Pick(n); }
  // The parts beside a deep rule's spine are leaves.
  int Rest(int depth) { return depth <= 1 || depth > kDeep ? 0 : std::min(depth - 1, 1 + static_cast<int>(Pick(2))); }
  bool Spent() const { return FNodes > 1500; }

  TNodePtr Leaf(int type);
  TNodePtr PlacedCall(int type);
  TNodePtr Literal(int type);
  TNodePtr Variable(int type);
  TNodePtr Operand(int type, int depth, bool arrow);
  TNodePtr Call(int type, int depth, bool operandOnly);
  TNodePtr CallOf(const TBuiltIn& builtIn, int type, int depth);
  TNodePtr Iterate(int type, int depth);
  TNodePtr If(int type, int depth);
  TNodePtr Let(int type, int depth);
  TNodePtr CollectionLiteral(int type, int depth);
  TNodePtr Definedness(int type, int depth);
  std::string NewName(const char* stem) { return stem + std::to_string(++FNames); }

  const TLimitsWorld::TData& FData;
  TRuleChoices& FChoices;
  std::vector<TVariable> FScope;  // iterators and lets in scope
  int FNames = 0;
  int FNodes = 0;
  int FLiterals = 0;  // Factory calls drawn as literals, one inside another
};

TNodePtr TGenerator::Literal(int type) {
  static const char* const integers[] = {"0", "1", "2", "3", "7", "-1", "1048577", "2147483647"};
  static const char* const reals[] = {"0.5", "2.0", "-1.5", "1.0e300"};
  static const char* const strings[] = {"'a'", "''", "'ab'", "'a*b'", "'.*'", "'b'"};
  switch (type) {
    case kTBoolean: {
      const unsigned choice = Pick(3);
      TNodePtr node = NewNode(TKind::Literal, type, choice == 0 ? "true" : choice == 1 ? "false" : "unknown");
      node->truth = choice == 0 ? 1 : choice == 1 ? 0 : 2;
      node->defined = choice < 2;
      return node;
    }
    case kTInteger: {
      const char* text = integers[Pick(static_cast<unsigned>(std::size(integers)))];
      TNodePtr node = NewNode(TKind::Literal, type, text);
      node->knownInteger = true;
      node->integer = std::stoll(text);
      node->defined = true;
      return node;
    }
    case kTReal:
    case kTString:
    case kTTS:
    case kTPQ: {
      TNodePtr node;
      if (type == kTReal) node = NewNode(TKind::Literal, type, reals[Pick(static_cast<unsigned>(std::size(reals)))]);
      if (type == kTString) node = NewNode(TKind::Literal, type, strings[Pick(static_cast<unsigned>(std::size(strings)))]);
      if (type == kTTS)
        node = NewNode(TKind::OperandLiteral, type, Pick(2) ? "factory.TS('99991231')" : "factory.TS('20200304')");
      if (type == kTPQ)
        node = NewNode(TKind::OperandLiteral, type, Pick(2) ? "factory.PQ(1.0e300, 'kg')" : "factory.PQ(1.5, 'mg')");
      node->defined = true;
      return node;
    }
    default: break;
  }
  if (IsClassType(type)) {
    if (type == FData.factoryType) {
      TNodePtr node = NewNode(TKind::OperandLiteral, type, "factory");
      node->defined = true;
      return node;
    }
    // A value the Factory makes (its arguments leaves), or else the one the record lacks.
    if (FLiterals < 3) {
      std::vector<const TBuiltIn*> makers;
      for (const TBuiltIn* builtIn : FData.byResult[static_cast<std::size_t>(type)])
        if (builtIn->receiver == FData.factoryType) makers.push_back(builtIn);
      if (!makers.empty() && Pick(4) != 0) {
        ++FLiterals;
        TNodePtr made = CallOf(*makers[Pick(static_cast<unsigned>(makers.size()))], type, 1);
        --FLiterals;
        if (made) return made;
      }
    }
    return NewNode(TKind::Name, type, "c" + std::to_string(type));
  }
  // A collection literal of one element: an empty one has no element type to give.
  TNodePtr node = NewNode(TKind::Collection, type);
  node->collectionKind = TypeAt(type).kind;
  node->parts.push_back(Literal(ElementOf(type)));
  return node;
}

TNodePtr TGenerator::PlacedCall(int type) {
  std::vector<const TBuiltIn*> candidates;
  for (const TBuiltIn* builtIn : FData.byResult[static_cast<std::size_t>(type)]) {
    if (builtIn->body || builtIn->name == "collect") continue;
    for (const TLet& let : PlacedLets())
      if (let.mark.mark == TRuleMark::Failed && let.type == builtIn->receiver) {
        candidates.push_back(builtIn);
        break;
      }
  }
  if (candidates.empty()) return nullptr;
  const TBuiltIn& builtIn = *candidates[Pick(static_cast<unsigned>(candidates.size()))];
  std::vector<std::string> names;
  for (const TLet& let : PlacedLets())
    if (let.mark.mark == TRuleMark::Failed && let.type == builtIn.receiver) names.push_back(let.name);
  TNodePtr node = NewNode(TKind::Call, type, builtIn.name);
  node->builtIn = &builtIn;
  node->parts.push_back(NewNode(TKind::Name, builtIn.receiver, names[Pick(static_cast<unsigned>(names.size()))]));
  for (int param : builtIn.params) {
    ++FNodes;
    node->parts.push_back(Pick(3) == 0 ? Variable(param) : nullptr);
    if (!node->parts.back()) node->parts.back() = Literal(param);
  }
  return node;
}

TNodePtr TGenerator::Variable(int type) {
  // The iterators and lets in scope, and the placed values, are drawn often: the rules' bodies
  // and literals are over them.
  std::vector<std::string> scoped, placed, names;
  for (const TVariable& v : FScope)
    if (v.type == type) scoped.push_back(v.name);
  for (const TLet& let : PlacedLets())
    if (let.type == type) placed.push_back(let.name);
  if (!scoped.empty() && Pick(2) == 0) return NewNode(TKind::Name, type, scoped[Pick(static_cast<unsigned>(scoped.size()))]);
  if (!placed.empty() && Pick(3) == 0) return NewNode(TKind::Name, type, placed[Pick(static_cast<unsigned>(placed.size()))]);
  names = scoped;
  names.insert(names.end(), placed.begin(), placed.end());
  for (const TProperty& property : FData.properties)
    if (property.type == type) names.push_back(property.name);
  if (names.empty()) return nullptr;
  return NewNode(TKind::Name, type, names[Pick(static_cast<unsigned>(names.size()))]);
}

TNodePtr TGenerator::Leaf(int type) {
  ++FNodes;
  // Inside a body or a let often, elsewhere now and then: a call on a placed value a limit made
  // undefined, so that bodies, elements and operands meet one.
  if (Pick(FScope.empty() ? 5 : 3) == 0)
    if (TNodePtr placed = PlacedCall(type)) return placed;
  if (Pick(3) != 0)
    if (TNodePtr variable = Variable(type)) return variable;
  return Literal(type);
}

TNodePtr TGenerator::Operand(int type, int depth, bool arrow) {
  // An operand: a variable, a call on an operand, a factory call; with "->" a collection literal.
  // A deep rule keeps nesting.
  if (depth > 0 && !Spent() && (depth > kDeep || Pick(3) == 0))
    if (TNodePtr call = Call(type, depth, true)) return call;
  if (arrow && IsCollection(type) && Pick(2) == 0) return CollectionLiteral(type, Rest(depth));
  if (TNodePtr variable = Variable(type)) return variable;
  TNodePtr literal = Literal(type);
  if (literal->kind == TKind::OperandLiteral || (arrow && literal->kind == TKind::Collection)) return literal;
  return nullptr;
}

TNodePtr TGenerator::CallOf(const TBuiltIn& builtIn, int type, int depth) {
  const bool arrow = builtIn.style == TStyle::Arrow;
  const bool operand = builtIn.style == TStyle::Dot || arrow;
  // A deep rule's spine goes on through the receiver, or through the body or first argument
  // (levels the code builder counts), never both.
  // A receiver no built-in answers (the Factory, an enumeration) is a leaf.
  const bool leafReceiver = FData.byResult[static_cast<std::size_t>(builtIn.receiver)].empty();
  const bool spineInside = depth > kDeep && (builtIn.body || !builtIn.params.empty()) &&
                           (leafReceiver || IsClassType(builtIn.receiver) || Pick(3) != 0);
  const int receiverDepth = depth > kDeep && spineInside ? Rest(depth) : depth - 1;
  const int insideDepth = depth > kDeep && !spineInside ? Rest(depth) : depth - 1;
  TNodePtr receiver;
  // The operations whose work grows with their receiver meet the inputs at the budgets' edges
  // often.
  if (builtIn.category != TCategory::Plain && builtIn.category != TCategory::Count && Pick(6) == 0) {
    static const std::pair<const char*, int> edges[] = {{"equal", 6}, {"adversary", 6}, {"ascending", 6}, {"texts", 9}};
    std::vector<const char*> fitting;
    for (const auto& [name, type] : edges)
      if (type == builtIn.receiver) fitting.push_back(name);
    if (!fitting.empty()) receiver = NewNode(TKind::Name, builtIn.receiver, fitting[Pick(static_cast<unsigned>(fitting.size()))]);
  }
  if (!receiver)
    receiver = operand ? Operand(builtIn.receiver, receiverDepth, arrow) : Expression(builtIn.receiver, receiverDepth);
  if (!receiver) return nullptr;
  TNodePtr node = NewNode(TKind::Call, type, builtIn.name);
  node->builtIn = &builtIn;
  if (builtIn.body) {
    // The body sees the iterator, an element of the receiver.
    node->variable = NewName("v");
    FScope.push_back({node->variable, ElementOf(builtIn.receiver)});
    int bodyType = builtIn.bodyBoolean ? kTBoolean : ElementOf(type);
    if (builtIn.name == "sortedBy") {
      static const int keys[] = {kTInteger, kTReal, kTString, kTTS, kTPQ};
      bodyType = Ordered(ElementOf(builtIn.receiver)) && Pick(2) ? ElementOf(builtIn.receiver)
                                                                  : keys[Pick(static_cast<unsigned>(std::size(keys)))];
    }
    TNodePtr body = Expression(bodyType, insideDepth);
    FScope.pop_back();
    node->parts.push_back(std::move(receiver));
    node->parts.push_back(std::move(body));
    return node;
  }
  node->parts.push_back(std::move(receiver));
  // The first argument continues the depth, the others stay shallow.
  bool first = true;
  for (int param : builtIn.params) {
    // A parameter of a class takes its own values or those of a class below it.
    if (IsClassType(param) && !TypeAt(param).assignable.empty() && Pick(2) == 0)
      param = TypeAt(param).assignable[Pick(static_cast<unsigned>(TypeAt(param).assignable.size()))];
    // A collection argument is often a literal, whose elements are drawn over the placed values.
    if (IsCollection(param) && Pick(3) == 0)
      node->parts.push_back(CollectionLiteral(param, first ? insideDepth : Rest(depth)));
    else
      node->parts.push_back(Expression(param, first ? insideDepth : Rest(depth)));
    first = false;
  }
  return node;
}

TNodePtr TGenerator::Call(int type, int depth, bool operandOnly) {
  std::vector<const TBuiltIn*> candidates, others;
  for (const TBuiltIn* builtIn : FData.byResult[static_cast<std::size_t>(type)]) {
    if (operandOnly && builtIn->style != TStyle::Dot && builtIn->style != TStyle::Arrow) continue;
    // On a deep rule's spine, only a call whose body or first argument is of a type the
    // generator knows values of, where the spine goes on.
    if (depth > kDeep && !builtIn->body && (builtIn->params.empty() || IsClassType(builtIn->params[0])))
      continue;
    // A collect answers its body's type: only where that type is a type of its kind.
    if (builtIn->name == "collect" && ElementOf(type) < 0) continue;
    // The built-ins whose answers the oracle reasons about (counts, statistics, sorts, the
    // operations that keep or merge elements, iterators) are drawn four times as often, and
    // three-valued logic, the sort and flatten eight times.
    const int weight = builtIn->category == TCategory::Logic || builtIn->category == TCategory::Sort ||
                               builtIn->category == TCategory::Flatten
                           ? 8
                       : builtIn->category == TCategory::Plain || builtIn->category == TCategory::Opaque ? 1
                                                                                                         : 4;
    for (int i = 0; i < weight; ++i) (IsClassType(builtIn->receiver) ? others : candidates).push_back(builtIn);
  }
  // The built-ins of the other classes of the registry, a quarter of the time (where the type has
  // its own): most of a rule stays over the values the generator knows.
  if (candidates.empty() || (!others.empty() && Pick(4) == 3)) candidates.swap(others);
  if (candidates.empty()) return nullptr;
  return CallOf(*candidates[Pick(static_cast<unsigned>(candidates.size()))], type, depth);
}

TNodePtr TGenerator::Iterate(int type, int depth) {
  if (type != kTInteger && type != kTReal && type != kTString && type != kTBoolean) return nullptr;
  static const int sources[] = {6, 9, 12, 7, 14, 16};
  const int source = sources[Pick(static_cast<unsigned>(std::size(sources)))];
  TNodePtr receiver = Operand(source, Rest(depth), true);
  if (!receiver) return nullptr;
  TNodePtr node = NewNode(TKind::Iterate, type);
  node->variable = NewName("v");
  node->accumulator = NewName("a");
  node->accumulatorType = type;
  node->parts.push_back(std::move(receiver));
  node->parts.push_back(Expression(type, Rest(depth)));
  FScope.push_back({node->variable, ElementOf(source)});
  FScope.push_back({node->accumulator, type});
  node->parts.push_back(Expression(type, depth - 1));
  FScope.pop_back();
  FScope.pop_back();
  return node;
}

TNodePtr TGenerator::If(int type, int depth) {
  TNodePtr node = NewNode(TKind::If, type);
  node->parts.push_back(Expression(kTBoolean, Rest(depth)));
  node->parts.push_back(Expression(type, depth - 1));
  node->parts.push_back(Expression(type, Rest(depth)));
  return node;
}

TNodePtr TGenerator::Let(int type, int depth) {
  TNodePtr node = NewNode(TKind::Let, type, NewName("x"));
  if (Pick(3) == 0) {
    // A tuple: its members' values, then the body reads them.
    static const int memberTypes[] = {kTInteger, kTString, kTBoolean, 6};
    const int count = 1 + static_cast<int>(Pick(2));
    for (int i = 0; i < count; ++i) {
      node->members.push_back(i == 0 ? "a" : "b");
      node->memberTypes.push_back(memberTypes[Pick(static_cast<unsigned>(std::size(memberTypes)))]);
      node->parts.push_back(Expression(node->memberTypes.back(), Rest(depth)));
    }
    for (int i = 0; i < count; ++i) FScope.push_back({node->text + "." + node->members[static_cast<std::size_t>(i)], node->memberTypes[static_cast<std::size_t>(i)]});
    node->parts.push_back(Expression(type, depth - 1));
    for (int i = 0; i < count; ++i) FScope.pop_back();
  } else {
    static const int valueTypes[] = {kTInteger, kTString, kTBoolean, kTReal, 6, 9, kTTS, kTPQ};
    const int valueType = Pick(2) && TypeAt(type).named ? type : valueTypes[Pick(static_cast<unsigned>(std::size(valueTypes)))];
    node->parts.push_back(Expression(valueType, Rest(depth)));
    FScope.push_back({node->text, valueType});
    node->parts.push_back(Expression(type, depth - 1));
    FScope.pop_back();
  }
  node->parts.push_back(Expression(type, Rest(depth)));
  return node;
}

TNodePtr TGenerator::CollectionLiteral(int type, int depth) {
  TNodePtr node = NewNode(TKind::Collection, type);
  node->collectionKind = TypeAt(type).kind;
  const int element = ElementOf(type);
  // At least one element: an empty literal has no element type to give.
  const int count = 1 + static_cast<int>(Pick(3));
  for (int i = 0; i < count; ++i) {
    if (element == kTInteger && Pick(4) == 0) {
      // A range: literal bounds or the patient's, which may lie past the range limit.
      TNodePtr range = NewNode(TKind::Range, kTInteger);
      // Constant bounds past the range limit are refused as the rule compiles: the wide ones
      // are made at run time.
      for (int bound = 0; bound < 2; ++bound) {
        if (Pick(3) == 0) {
          range->parts.push_back(Expression(kTInteger, Rest(depth)));
          continue;
        }
        static const int smallBounds[] = {0, 1, 2, 3, 7};
        TNodePtr literal = NewNode(TKind::Literal, kTInteger);
        literal->integer = smallBounds[Pick(static_cast<unsigned>(std::size(smallBounds)))];
        literal->text = std::to_string(literal->integer);
        literal->knownInteger = true;
        literal->defined = true;
        range->parts.push_back(std::move(literal));
      }
      node->parts.push_back(std::move(range));
      continue;
    }
    // An element is often a call on a placed failed value.
    if (Pick(3) == 0)
      if (TNodePtr placed = PlacedCall(element)) {
        node->parts.push_back(std::move(placed));
        continue;
      }
    node->parts.push_back(Expression(element, i == 0 ? depth - 1 : Rest(depth)));
  }
  return node;
}

TNodePtr TGenerator::Definedness(int type, int depth) {
  static const int tested[] = {kTInteger, kTString, kTBoolean, kTReal, kTTS, kTPQ, 6, 9};
  if (type == kTBoolean && Pick(2)) {
    TNodePtr node = NewNode(TKind::IsDefined, type);
    TNodePtr value = Operand(tested[Pick(static_cast<unsigned>(std::size(tested)))], depth - 1, false);
    if (!value) return nullptr;
    node->parts.push_back(std::move(value));
    return node;
  }
  TNodePtr value = Operand(type, depth - 1, false);
  if (!value) return nullptr;
  TNodePtr node = NewNode(TKind::IfUndefined, type);
  node->parts.push_back(std::move(value));
  node->parts.push_back(Expression(type, Rest(depth)));
  return node;
}

TNodePtr TGenerator::Expression(int type, int depth) {
  if (depth <= 0 || Spent()) return Leaf(type);
  ++FNodes;
  // The simplest first; every form has its turn; a deep rule keeps nesting.
  for (int attempt = 0; attempt < 4; ++attempt) {
    TNodePtr node;
    unsigned form = Pick(12);
    // A deep rule nests mostly in the forms the code builder counts as levels: conditionals,
    // lets, call arguments and bodies.
    if (depth > kDeep) form = Pick(2) ? 6 + Pick(2) : 2 + form % 4;
    switch (form) {
      case 0:
      case 1: node = Leaf(type); break;
      case 2:
      case 3:
      case 4:
      case 5: node = Call(type, depth, false); break;
      case 6: node = If(type, depth); break;
      case 7: node = Let(type, depth); break;
      case 8: node = IsCollection(type) ? CollectionLiteral(type, depth) : Call(type, depth, false); break;
      case 9: node = Iterate(type, depth); break;
      case 10: node = Definedness(type, depth); break;
      default: node = Call(type, depth, true); break;
    }
    if (node) return node;
  }
  // A deep rule's spine never ends early: a conditional always can be drawn.
  if (depth > kDeep) return If(type, depth);
  return Leaf(type);
}

std::string PreludeText() {
  std::string text = "imports iso_21090_datatypes\nimports Limits\ncontext Patient\n";
  for (const TLet& let : PlacedLets()) text += std::string("let ") + let.name + " : " + TypeAt(let.type).name + " = " + let.value + "\n";
  return text;
}

TGeneratedRule RuleOf(const TNode& tree, const TLimitsWorld::TData& data);

}  // namespace

TGeneratedRule TLimitsWorld::Generate(TRuleChoices& choices) const {
  // Most rules shallow; some nest up to near the builder's depth, along one spine.
  static const int rootTypes[] = {kTBoolean, kTInteger, kTReal, kTString, kTTS, kTPQ, 6, 7, 8, 9, 12, 14, 16};
  int type = rootTypes[choices.Pick(static_cast<unsigned>(std::size(rootTypes)))];
  // Some answer a value of another class of the registry.
  if (choices.Pick(8) == 7 && TypeCount() > kValueTypeCount)
    type = kValueTypeCount + static_cast<int>(choices.Pick(static_cast<unsigned>(TypeCount() - kValueTypeCount)));
  int depth = 1 + static_cast<int>(choices.Pick(6));
  // Some past the code builder's depth, where its refusal is the answer.
  if (choices.Pick(16) == 15) depth = 20 + static_cast<int>(choices.Pick(320));
  TGenerator generator(*FData, choices);
  return RuleOf(*generator.Expression(type, depth), *FData);
}

namespace {

// The rule of a drawn tree, with what the generator knows of its value.
TGeneratedRule RuleOf(const TNode& tree, const TLimitsWorld::TData& data) {
  const TNode* root = &tree;
  TMarkEnv env;
  for (const TLet& let : PlacedLets()) env[let.name] = let.mark;
  for (const TProperty& property : data.properties) env[property.name] = property.known;
  TGeneratedRule rule;
  rule.expression = Print(*root);
  rule.source = PreludeText() + "let q : Integer = 0 in " + rule.expression;
  const TMarkInfo info = MarkOf(*root, env);
  rule.mark = info.mark;
  rule.truth = info.truth == 0 || info.truth == 1 ? info.truth : -1;
  rule.knownInteger = info.knownInteger;
  rule.integer = info.integer;
  rule.size = info.exactSize;
  rule.defined = info.defined;
  rule.depth = DepthOf(*root);
  return rule;
}

// A sketched rule's tree, its names and built-ins resolved as the generator resolves them.
TNodePtr SketchTree(const TRuleSketch& sketch, const TLimitsWorld::TData& data,
                    std::vector<std::pair<std::string, int>>& scope) {
  auto fail = [&](const std::string& why) -> TNodePtr {
    throw std::runtime_error("the sketch's " + sketch.kind + " \"" + sketch.text + "\": " + why);
  };
  if (sketch.kind == "name") {
    for (auto it = scope.rbegin(); it != scope.rend(); ++it)
      if (it->first == sketch.text) return NewNode(TKind::Name, it->second, sketch.text);
    for (const TLet& let : PlacedLets())
      if (sketch.text == let.name) return NewNode(TKind::Name, let.type, sketch.text);
    for (const TProperty& property : data.properties)
      if (sketch.text == property.name) return NewNode(TKind::Name, property.type, sketch.text);
    return fail("no such name");
  }
  if (sketch.kind == "literal") {
    const std::string& text = sketch.text;
    TNodePtr node;
    if (text == "true" || text == "false" || text == "unknown") {
      node = NewNode(TKind::Literal, kTBoolean, text);
      node->truth = text == "true" ? 1 : text == "false" ? 0 : 2;
      node->defined = text != "unknown";
    } else if (!text.empty() && text.find_first_not_of("-0123456789") == std::string::npos) {
      node = NewNode(TKind::Literal, kTInteger, text);
      node->knownInteger = true;
      node->integer = std::stoll(text);
      node->defined = true;
    } else {
      node = NewNode(TKind::Literal, text[0] == '\'' ? kTString : kTReal, text);
      node->defined = true;
    }
    return node;
  }
  if (sketch.kind == "collection") {
    if (sketch.parts.empty()) return fail("no elements");
    TNodePtr node = NewNode(TKind::Collection, -1);
    node->collectionKind = sketch.text == "Set" ? 's' : sketch.text == "Bag" ? 'b' : 'q';
    for (const TRuleSketch& part : sketch.parts) node->parts.push_back(SketchTree(part, data, scope));
    node->type = CollectionOf(node->collectionKind, node->parts[0]->type);
    if (node->type < 0) return fail("no such collection type");
    return node;
  }
  if (sketch.kind == "defined") {
    TNodePtr node = NewNode(TKind::IsDefined, kTBoolean);
    node->parts.push_back(SketchTree(sketch.parts.at(0), data, scope));
    return node;
  }
  if (sketch.kind != "call" || sketch.parts.empty()) return fail("no such form");
  TNodePtr receiver = SketchTree(sketch.parts[0], data, scope);
  const bool body = !sketch.variable.empty();
  std::vector<TNodePtr> arguments;
  if (body) {
    scope.push_back({sketch.variable, ElementOf(receiver->type)});
    arguments.push_back(SketchTree(sketch.parts.at(1), data, scope));
    scope.pop_back();
  } else {
    for (std::size_t i = 1; i < sketch.parts.size(); ++i) arguments.push_back(SketchTree(sketch.parts[i], data, scope));
  }
  for (const TBuiltIn& builtIn : data.builtIns) {
    if (builtIn.name != sketch.text || builtIn.receiver != receiver->type || builtIn.body != body) continue;
    if (!body && builtIn.params.size() != arguments.size()) continue;
    bool fits = true;
    for (std::size_t i = 0; !body && i < arguments.size(); ++i)
      fits = fits && (builtIn.params[i] == arguments[i]->type ||
                      (builtIn.params[i] == kTReal && arguments[i]->type == kTInteger));
    if (!fits) continue;
    TNodePtr node = NewNode(TKind::Call, builtIn.result, builtIn.name);
    node->builtIn = &builtIn;
    node->variable = sketch.variable;
    node->parts.push_back(std::move(receiver));
    for (TNodePtr& argument : arguments) node->parts.push_back(std::move(argument));
    return node;
  }
  return fail("no such built-in for " + TypeAt(receiver->type).name);
}

// A rule's expression as the generator prints it, read back into the generator's tree, its names
// and built-ins resolved as the generator resolves them: a rule found once keeps its text, and
// what the generator knows of it, when the drawing changes.
class TRuleReader {
 public:
  TRuleReader(const std::string& text, const TLimitsWorld::TData& data) : FText(text), FData(data) {}

  TNodePtr Rule() {
    TNodePtr node = Expression();
    Space();
    if (FAt != FText.size()) Fail("text after the expression");
    return node;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw std::runtime_error("the rule at " + std::to_string(FAt) + " (" + FText.substr(FAt, 30) + "): " + why);
  }
  void Space() {
    while (FAt < FText.size() && FText[FAt] == ' ') ++FAt;
  }
  bool At(std::string_view text) const { return FText.compare(FAt, text.size(), text) == 0; }
  // Takes `text` when it comes next, after spaces.
  bool Next(std::string_view text) {
    Space();
    if (!At(text)) return false;
    FAt += text.size();
    return true;
  }
  void Expect(std::string_view text) {
    if (!Next(text)) Fail("expected \"" + std::string(text) + "\"");
  }
  static bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
  std::string Word() {
    Space();
    const std::size_t from = FAt;
    while (FAt < FText.size() && WordChar(FText[FAt])) ++FAt;
    if (FAt == from) Fail("expected a name");
    return FText.substr(from, FAt - from);
  }
  // A type's name, up to one of `ends` outside parentheses.
  int Type(std::initializer_list<std::string_view> ends) {
    Space();
    const std::size_t from = FAt;
    auto atEnd = [&] { return std::any_of(ends.begin(), ends.end(), [&](std::string_view end) { return At(end); }); };
    for (int depth = 0; FAt < FText.size() && (depth > 0 || !atEnd()); ++FAt)
      depth += FText[FAt] == '(' ? 1 : FText[FAt] == ')' ? -1 : 0;
    const std::string name = FText.substr(from, FAt - from);
    for (int t = 0; t < TypeCount(); ++t)
      if (TypeAt(t).name == name) return t;
    Fail("no type " + name);
  }

  TNodePtr Name(const std::string& name) {
    for (auto it = FScope.rbegin(); it != FScope.rend(); ++it)
      if (it->first == name) return NewNode(TKind::Name, it->second, name);
    for (const TLet& let : PlacedLets())
      if (name == let.name) return NewNode(TKind::Name, let.type, name);
    for (const TProperty& property : FData.properties)
      if (name == property.name) return NewNode(TKind::Name, property.type, name);
    Fail("no name " + name);
  }

  // The built-in of that name on the receiver that takes the arguments (or a body).
  TNodePtr Call(const std::string& name, TNodePtr receiver, std::vector<TNodePtr> arguments, const std::string& variable) {
    const bool body = !variable.empty();
    for (const TBuiltIn& builtIn : FData.builtIns) {
      if (builtIn.name != name || builtIn.receiver != receiver->type || builtIn.body != body) continue;
      if (!body && builtIn.params.size() != arguments.size()) continue;
      bool fits = true;
      for (std::size_t i = 0; !body && fits && i < arguments.size(); ++i) {
        const int param = builtIn.params[i];
        const int given = arguments[i]->type;
        const std::vector<int>& below = IsClassType(param) ? TypeAt(param).assignable : std::vector<int>{};
        fits = param == given || (param == kTReal && given == kTInteger) ||
               std::find(below.begin(), below.end(), given) != below.end();
      }
      if (!fits) continue;
      // A collect answers its body's type in a collection of its kind.
      const int type = name == "collect" ? CollectionOf(TypeAt(builtIn.result).kind, arguments[0]->type) : builtIn.result;
      if (type < 0) Fail("no collection of the body's type for " + name);
      TNodePtr node = NewNode(TKind::Call, type, name);
      node->builtIn = &builtIn;
      node->variable = variable;
      node->parts.push_back(std::move(receiver));
      for (TNodePtr& argument : arguments) node->parts.push_back(std::move(argument));
      return node;
    }
    Fail("no built-in " + name + " for " + TypeAt(receiver->type).name);
  }

  std::vector<TNodePtr> Arguments() {
    std::vector<TNodePtr> arguments;
    if (Next(")")) return arguments;
    do arguments.push_back(Expression());
    while (Next(","));
    Expect(")");
    return arguments;
  }

  TNodePtr Literal(TKind kind, int type, const std::string& text) {
    TNodePtr node = NewNode(kind, type, text);
    node->defined = true;
    if (type == kTInteger) {
      node->knownInteger = true;
      node->integer = std::stoll(text);
    }
    return node;
  }

  TNodePtr Conditional() {
    TNodePtr condition = Expression();
    Expect("then");
    if (!Next("let ")) {
      TNodePtr node = NewNode(TKind::If, -1);
      node->parts.push_back(std::move(condition));
      node->parts.push_back(Expression());
      Expect("else");
      node->parts.push_back(Expression());
      Expect("endif");
      Expect(")");
      node->type = node->parts[1]->type;
      return node;
    }
    if (condition->kind != TKind::Name || condition->text != "Yes") Fail("a let stands after Yes");
    TNodePtr node = NewNode(TKind::Let, -1, Word());
    Expect(":");
    std::size_t scoped = FScope.size();
    if (Next("Tuple(")) {
      do {
        node->members.push_back(Word());
        Expect(":");
        node->memberTypes.push_back(Type({",", ")"}));
      } while (Next(","));
      Expect(")");
      Expect("=");
      Expect("Tuple{");
      for (std::size_t i = 0; i < node->members.size(); ++i) {
        if (i > 0) Expect(",");
        if (Word() != node->members[i]) Fail("the tuple's members in their order");
        Expect("=");
        node->parts.push_back(Expression());
      }
      Expect("}");
      for (std::size_t i = 0; i < node->members.size(); ++i)
        FScope.push_back({node->text + "." + node->members[i], node->memberTypes[i]});
    } else {
      const int declared = Type({" = "});
      Expect("=");
      node->parts.push_back(Expression());
      if (node->parts[0]->type != declared) Fail("a let's value of another type");
      FScope.push_back({node->text, declared});
    }
    Expect("in");
    node->parts.push_back(Expression());
    FScope.resize(scoped);
    node->type = node->parts.back()->type;
    Expect("else");
    node->parts.push_back(Expression());
    Expect("endif");
    Expect(")");
    return node;
  }

  TNodePtr Primary() {
    Space();
    if (Next("(if ")) return Conditional();
    if (Next("(")) {
      // (op x) or (x op y)
      const std::size_t start = FAt;
      const std::size_t space = FText.find(' ', FAt);
      const std::string first = FText.substr(FAt, space == std::string::npos ? 0 : space - FAt);
      if (IsOperatorName(first)) {
        FAt = space;
        TNodePtr operand = Expression();
        Expect(")");
        return Call(first, std::move(operand), {}, "");
      }
      FAt = start;
      TNodePtr left = Expression();
      Space();
      const std::size_t end = FText.find(' ', FAt);
      if (end == std::string::npos) Fail("expected an operator");
      const std::string op = FText.substr(FAt, end - FAt);
      FAt = end;
      std::vector<TNodePtr> right;
      right.push_back(Expression());
      Expect(")");
      return Call(op, std::move(left), std::move(right), "");
    }
    if (At("'")) {
      const std::size_t end = FText.find('\'', FAt + 1);
      if (end == std::string::npos) Fail("an unended text");
      const std::string text = FText.substr(FAt, end + 1 - FAt);
      FAt = end + 1;
      return Literal(TKind::Literal, kTString, text);
    }
    if (At("-") || (FAt < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FAt])))) {
      const std::size_t from = FAt++;
      while (FAt < FText.size() && (std::isalnum(static_cast<unsigned char>(FText[FAt])) || FText[FAt] == '.') &&
             !At(".."))
        ++FAt;
      const std::string text = FText.substr(from, FAt - from);
      return Literal(TKind::Literal, text.find_first_of(".e") == std::string::npos ? kTInteger : kTReal, text);
    }
    for (const char* made : {"factory.TS('99991231')", "factory.TS('20200304')"})
      if (Next(made)) return Literal(TKind::OperandLiteral, kTTS, made);
    for (const char* made : {"factory.PQ(1.0e300, 'kg')", "factory.PQ(1.5, 'mg')"})
      if (Next(made)) return Literal(TKind::OperandLiteral, kTPQ, made);
    const std::string word = Word();
    if (word == "true" || word == "false" || word == "unknown") {
      TNodePtr node = NewNode(TKind::Literal, kTBoolean, word);
      node->truth = word == "true" ? 1 : word == "false" ? 0 : 2;
      node->defined = word != "unknown";
      return node;
    }
    if ((word == "Sequence" || word == "Set" || word == "Bag") && Next("{")) {
      TNodePtr node = NewNode(TKind::Collection, -1);
      node->collectionKind = word == "Set" ? 's' : word == "Bag" ? 'b' : 'q';
      do {
        TNodePtr element = Expression();
        if (Next("..")) {
          TNodePtr range = NewNode(TKind::Range, kTInteger);
          range->parts.push_back(std::move(element));
          range->parts.push_back(Expression());
          element = std::move(range);
        }
        node->parts.push_back(std::move(element));
      } while (Next(","));
      Expect("}");
      node->type = CollectionOf(node->collectionKind, node->parts[0]->type);
      if (node->type < 0) Fail("no such collection type");
      return node;
    }
    if (word == "factory" && FData.factoryType >= 0) return Literal(TKind::OperandLiteral, FData.factoryType, word);
    // A tuple let's member: x.a, with no call after it.
    if (At(".")) {
      const std::size_t dot = FAt++;
      const std::string member = Word();
      if (!At("(")) return Name(word + "." + member);
      FAt = dot;
    }
    return Name(word);
  }

  TNodePtr Expression() {
    TNodePtr node = Primary();
    for (;;) {
      if (At("->")) {
        FAt += 2;
        const std::string name = Word();
        Expect("(");
        if (name == "iterate") {
          TNodePtr iterate = NewNode(TKind::Iterate, -1);
          iterate->variable = Word();
          Expect(";");
          iterate->accumulator = Word();
          Expect(":");
          iterate->accumulatorType = iterate->type = Type({" = "});
          Expect("=");
          const int element = ElementOf(node->type);
          iterate->parts.push_back(std::move(node));
          iterate->parts.push_back(Expression());
          Expect("|");
          FScope.push_back({iterate->variable, element});
          FScope.push_back({iterate->accumulator, iterate->type});
          iterate->parts.push_back(Expression());
          FScope.resize(FScope.size() - 2);
          Expect(")");
          node = std::move(iterate);
          continue;
        }
        // A body: its variable, then "|".
        const std::size_t start = FAt;
        Space();
        std::string variable;
        while (FAt < FText.size() && WordChar(FText[FAt])) variable += FText[FAt++];
        if (variable.empty() || !Next("| ")) {
          FAt = start;
          node = Call(name, std::move(node), Arguments(), "");
          continue;
        }
        FScope.push_back({variable, ElementOf(node->type)});
        std::vector<TNodePtr> body;
        body.push_back(Expression());
        FScope.pop_back();
        Expect(")");
        node = Call(name, std::move(node), std::move(body), variable);
        continue;
      }
      if (At(".") && !At("..")) {
        ++FAt;
        const std::string name = Word();
        Expect("(");
        if (name == "oclIsDefined" || name == "oclIfUndefined") {
          TNodePtr test = NewNode(name == "oclIsDefined" ? TKind::IsDefined : TKind::IfUndefined,
                                  name == "oclIsDefined" ? kTBoolean : node->type);
          test->parts.push_back(std::move(node));
          if (test->kind == TKind::IfUndefined) test->parts.push_back(Expression());
          Expect(")");
          node = std::move(test);
          continue;
        }
        node = Call(name, std::move(node), Arguments(), "");
        continue;
      }
      return node;
    }
  }

  const std::string& FText;
  const TLimitsWorld::TData& FData;
  std::size_t FAt = 0;
  std::vector<std::pair<std::string, int>> FScope;
};

}  // namespace

TGeneratedRule TLimitsWorld::Read(const std::string& expression) const {
  TRuleReader reader(expression, *FData);
  return RuleOf(*reader.Rule(), *FData);
}

TGeneratedRule TLimitsWorld::Sketched(const TRuleSketch& sketch) const {
  std::vector<std::pair<std::string, int>> scope;
  return RuleOf(*SketchTree(sketch, *FData, scope), *FData);
}

TGeneratedRule TLimitsWorld::Written(const std::string& expression) const {
  TGeneratedRule rule;
  rule.expression = expression;
  rule.source = PreludeText() + "let q : Integer = 0 in " + expression;
  return rule;
}

// ---------------------------------------------------------------------------------------------
// Checking a rule

namespace {

// A short, comparable form of a value: undefined with its message; a collection by its count
// and first elements; a String by its length and first characters.
std::string Digest(const TRef<IOCLAny>& value, int depth = 0) {
  if (!value) return "null";
  if (value->unDefined()) return (OCLValueFailed(value) ? "failed: " : "undefined: ") + value->GetExceptionMessage();
  TRef<IRTTIClass> type = value->GetInstanceType();
  const std::string name = type ? type->GetName() : std::string("?");
  if (auto* collection = InterfaceCast<IOCLCollection>(value.get())) {
    const int count = collection->GetCount();
    std::string text = name + "{" + std::to_string(count) + ":";
    for (int i = 0; i < count && i < 6 && depth < 3; ++i) text += (i ? "," : "") + Digest(collection->GetItems(i), depth + 1);
    return text + "}";
  }
  if (auto* string = InterfaceCast<IOCLString>(value.get())) {
    const std::string s = string->GetasString();
    return name + "'" + std::to_string(s.size()) + ":" + s.substr(0, 40) + "'";
  }
  std::string text = value->GetasString();
  if (text.size() > 80) text = text.substr(0, 80);
  return name + " " + text;
}

// A value a limit made undefined: undefined, with its message, and marked as such.
bool FailedWithMessage(const TRef<IOCLAny>& value) {
  return OCLValueFailed(value) && value->unDefined() && !value->GetExceptionMessage().empty();
}

// A failed value, or a collection holding one, at any depth (a collection appended as an
// element holds what it holds).
bool HoldsFailedWithMessage(const TRef<IOCLAny>& value, int depth = 0) {
  if (FailedWithMessage(value)) return true;
  auto* collection = InterfaceCast<IOCLCollection>(value.get());
  if (!collection || depth > 4) return false;
  const int count = collection->GetCount();
  for (int i = 0; i < count; ++i)
    if (HoldsFailedWithMessage(collection->GetItems(i), depth + 1)) return true;
  return false;
}

// Oracle (a): what the mark says the answer must be; empty when it is.
std::string MarkViolation(TRuleMark mark, const TRef<IOCLAny>& value, const std::string& digest) {
  if (mark == TRuleMark::Failed && !FailedWithMessage(value))
    return "the rule depends on a value a limit made undefined but answers " + digest;
  if (mark == TRuleMark::HoldsFailed && !HoldsFailedWithMessage(value))
    return "the rule's collection should hold a value a limit made undefined but is " + digest;
  return std::string();
}


// The values the rule decides that the generator knows; empty when the answer has them.
std::string ClaimViolation(const TGeneratedRule& rule, const TRef<IOCLAny>& value, const std::string& digest) {
  const bool defined = value && !value->unDefined();
  if (rule.truth >= 0 && digest != (rule.truth ? "Boolean true" : "Boolean false"))
    return std::string("the rule decides ") + (rule.truth ? "true" : "false") + " but answers " + digest;
  if (rule.knownInteger && digest != "Integer " + std::to_string(rule.integer))
    return "the rule decides " + std::to_string(rule.integer) + " but answers " + digest;
  if (rule.size >= 0) {
    auto* collection = defined ? InterfaceCast<IOCLCollection>(value.get()) : nullptr;
    if (!collection || collection->GetCount() != rule.size)
      return "the rule's collection has " + std::to_string(rule.size) + " elements but is " + digest;
  }
  if (rule.defined && !defined) return "the rule's value is defined but is " + digest;
  return std::string();
}

// A run of the machine with its limits set: its answer, whether an error ended it (and with
// which message), how long it took.
struct TRouteRun {
  TRef<IOCLAny> value;
  std::string answer;
  bool aborted = false;
  std::string error;
  std::int64_t milliseconds = 0;
  std::int64_t cycles = 0;
  bool ran = false;
};

void SetRunLimits(const TRef<IGelloVM>& machine, const TRuleBudget& budget, std::int64_t cycles = 0) {
  TGelloVMLimits limits = machine->GetLimits();
  limits.max_milliseconds = budget.milliseconds;
  limits.max_elements = budget.elements;
  limits.max_string_bytes = budget.stringBytes;
  if (cycles > 0) limits.max_cycles = cycles;
  machine->SetLimits(limits);
}

TRouteRun RunRoute(const TRef<IGelloVM>& machine, const TRef<IOCLAny>& patient) {
  TRouteRun run;
  // The run's variables: the machine notes there a run an error ended before any answer.
  TRef<IOCLTuple> vars = TOCLTuple::AnonymousTuple();
  if (auto debug = Supports<IGelloVMDebug>(machine)) debug->SetVMVars(TRef<IRTTIClassInstance>(vars.get()));
  const auto start = ThreadCpuTime();
  run.value = machine->Execute(patient);
  run.milliseconds = (ThreadCpuTime() - start).count();
  if (TRef<IRTTIClassInstance> error = vars->GetPropertyByName("_Exception_")) {
    run.aborted = true;
    auto* any = InterfaceCast<IOCLAny>(error.get());
    run.error = any ? any->GetExceptionMessage() : std::string("?");
  }
  if (auto* vm = dynamic_cast<TGelloVM*>(machine.get())) run.cycles = vm->Getvm_cycles();
  run.answer = Digest(run.value);
  run.ran = true;
  return run;
}

// The debugger's stepped run, driven a step at a time to its end.
TRouteRun RunStepped(const TRef<IGelloVM>& machine, const TRef<IOCLAny>& patient) {
  TRouteRun run;
  auto* vm = dynamic_cast<TGelloVM*>(machine.get());
  if (!vm) return run;
  TRef<IOCLTuple> vars = TOCLTuple::AnonymousTuple();
  vm->SetDebugWait(std::chrono::seconds(30));
  vm->StartDebug(patient, TRef<IRTTIClassInstance>(vars.get()));
  for (TGelloVMDebugEventType event = gello_debug_begin; event != gello_debug_finish;) event = vm->DebugContinue(true);
  run.value = vm->GetLastResult();
  if (TRef<IRTTIClassInstance> error = vars->GetPropertyByName("_Exception_")) {
    run.aborted = true;
    auto* any = InterfaceCast<IOCLAny>(error.get());
    run.error = any ? any->GetExceptionMessage() : std::string("?");
  }
  run.answer = Digest(run.value);
  run.ran = true;
  return run;
}

// The error that ends a run where an unknown Boolean is read as a decided one (a forAll's body,
// for one): the run's answer is that error.
constexpr const char* kUnknownReadAsBoolean = "unable to convert extended boolean \"unknown\" value";

// A pattern the regular-expression library refuses (a text of a megabyte is too large to compile)
// ends the run with the matching's own error, raised again as an OCL error: the rule's answer,
// not a fault. The instruction and the fast form of a match each say so in their words.
bool RefusedPattern(const std::string& error) {
  for (const char* format : {"regex failure in T_MATCHES.execute %s:%s", kFastMatchFailure}) {
    const std::string_view text(format);
    if (error.rfind(text.substr(0, text.find("%s")), 0) == 0) return true;
  }
  return false;
}

// A stepped run hands each instruction across two threads: rules that take more steps than this
// are checked on the two plain routes only.
constexpr std::int64_t kSteppedCycles = 5000;

}  // namespace

TRuleOutcome CheckGeneratedRule(const TLimitsWorld& world, const TGeneratedRule& rule, const TRuleBudget& budget) {
  TRuleOutcome outcome;
  TRouteRun runs[3];
  std::string raised;
  std::string refusal;
  // Compiled and run on a thread with a 1 MB stack, as a rule's thread may have.
  const bool started = RunOnThreadWithStack(kSmallStack, [&] {
    try {
      TRef<IGellov2Parser> parser = CreateGelloParser();
      try {
        parser->CompileGello(rule.source, nullptr);
      } catch (const EGelloParser& error) {
        // A rule the compiler refuses, with its messages: one nested too deep is refused so.
        const std::string message = error.what();
        if (message.find("nested too deeply") != std::string::npos) refusal = message;
        return;
      }
      TRef<IGelloVM> machines[2];
      try {
        machines[0] = parser->Build(true);
        machines[1] = parser->Build(false);
      } catch (const EGelloVMBuildException& error) {
        refusal = error.what();
        if (refusal.empty()) refusal = "(no message)";
        return;
      }
      outcome.compiled = true;
      for (int route = 0; route < 2; ++route) {
        SetRunLimits(machines[route], budget);
        runs[route] = RunRoute(machines[route], world.Patient());
      }
      // The stepped run, where the plain runs ended within their limits in few steps: it has no
      // clock, so its steps are bounded instead.
      const bool within = !runs[0].aborted && !runs[1].aborted;
      if (within && runs[0].cycles <= kSteppedCycles && runs[1].cycles <= kSteppedCycles) {
        SetRunLimits(machines[0], budget, 2 * std::max(runs[0].cycles, runs[1].cycles) + 1000);
        runs[2] = RunStepped(machines[0], world.Patient());
      }
    } catch (const std::exception& error) {
      raised = error.what();
    }
  });
  if (!started) {
    outcome.violation = "no thread with a 1 MB stack";
    return outcome;
  }
  if (!raised.empty()) {
    outcome.violation = "the run raised: " + raised;
    return outcome;
  }
  if (!refusal.empty()) {
    // Past the builder's depth the refusal is the answer, and it says so.
    outcome.refused = true;
    if (refusal.find("nested too deeply") == std::string::npos)
      outcome.violation = "the rule was refused: " + refusal;
    return outcome;
  }
  if (!runs[0].ran) return outcome;
  outcome.answer = runs[0].answer;
  outcome.milliseconds = std::max(runs[0].milliseconds, runs[1].milliseconds);
  outcome.stepped = runs[2].ran;
  const char* routes[] = {"with fast forms", "without fast forms", "stepped under the debugger"};
  std::string agreed;
  int agreedRoute = -1;
  int refusedRoute = -1;
  for (int route = 0; route < 3; ++route) {
    const TRouteRun& run = runs[route];
    if (!run.ran) continue;
    const std::string where = std::string(" (") + routes[route] + ")";
    if (route < 2 && run.milliseconds > 2 * budget.milliseconds) {
      outcome.violation = std::string("the run ") + routes[route] + " took " + std::to_string(run.milliseconds) +
                          " ms of CPU, past twice its budget of " + std::to_string(budget.milliseconds) + " ms";
      return outcome;
    }
    if (run.aborted) {
      // A run an error ended answers that error, and only a limit of the run may end it: any
      // other error is a fault of the machine on a rule it compiled.
      if (!run.value || !run.value->unDefined() || run.value->GetExceptionMessage() != run.error) {
        outcome.violation = "the run ended by \"" + run.error + "\" answers " + run.answer + where;
        return outcome;
      }
      if (!IsGelloVMLimitMessage(run.error) && run.error != kUnknownReadAsBoolean && !RefusedPattern(run.error)) {
        outcome.violation = "an error ended the run: " + run.error + where;
        return outcome;
      }
      if (RefusedPattern(run.error) && refusedRoute < 0) refusedRoute = route;
      if (route == 2 && run.error != kGelloVMCyclesExceeded) {
        outcome.violation = "the stepped run ended by \"" + run.error + "\" where the others ended within their limits";
        return outcome;
      }
      continue;
    }
    std::string violation = MarkViolation(rule.mark, run.value, run.answer);
    if (violation.empty()) violation = ClaimViolation(rule, run.value, run.answer);
    if (!violation.empty()) {
      outcome.violation = violation + where;
      return outcome;
    }
    // Every route that ended within its limits answers the same.
    if (agreedRoute < 0) {
      agreed = run.answer;
      agreedRoute = route;
    } else if (run.answer != agreed) {
      outcome.violation = std::string("the run ") + routes[route] + " answers " + run.answer + " where the run " +
                          routes[agreedRoute] + " answers " + agreed;
      return outcome;
    }
  }
  // A refused pattern is refused on every route that reaches it: none answers past it.
  if (refusedRoute >= 0 && agreedRoute >= 0)
    outcome.violation = std::string("the run ") + routes[agreedRoute] + " answers " + agreed + " where the run " +
                        routes[refusedRoute] + " ended by the refused pattern: " + runs[refusedRoute].error;
  return outcome;
}

namespace {

std::string ViolationKind(const std::string& violation) { return violation.substr(0, violation.find(" (")); }

}  // namespace

TGeneratedRule ShrinkViolation(const TLimitsWorld& world, std::vector<unsigned> answers, const TRuleBudget& budget,
                               int attempts) {
  auto draw = [&](const std::vector<unsigned>& list) {
    TListChoices choices(list);
    return world.Generate(choices);
  };
  TGeneratedRule best = draw(answers);
  const std::string kind = ViolationKind(CheckGeneratedRule(world, best, budget).violation);
  if (kind.empty()) return best;
  auto keeps = [&](const std::vector<unsigned>& list, TGeneratedRule& rule) {
    if (--attempts < 0) return false;
    rule = draw(list);
    if (rule.source.size() > best.source.size()) return false;
    const std::string violation = CheckGeneratedRule(world, rule, budget).violation;
    return !violation.empty() && ViolationKind(violation) == kind;
  };
  for (std::size_t chunk = answers.size() / 2; chunk >= 1 && attempts > 0; chunk /= 2) {
    for (std::size_t at = 0; at + chunk <= answers.size() && attempts > 0;) {
      std::vector<unsigned> tried = answers;
      bool changed = false;
      for (std::size_t i = at; i < at + chunk; ++i) {
        changed = changed || tried[i] != 0;
        tried[i] = 0;
      }
      TGeneratedRule rule;
      if (changed && keeps(tried, rule)) {
        answers = tried;
        best = rule;
      } else {
        at += chunk;
      }
    }
  }
  for (std::size_t i = 0; i < answers.size() && attempts > 0; ++i) {
    while (answers[i] > 0 && attempts > 0) {
      std::vector<unsigned> tried = answers;
      tried[i] = answers[i] / 2;
      TGeneratedRule rule;
      if (!keeps(tried, rule)) break;
      answers = tried;
      best = rule;
    }
  }
  return best;
}

}  // namespace halyard::gellotest
