// The GELLO compiler's name resolution: identifiers through the scope and with stacks, "."
// navigation with the implicit collect on collections, method calls with overloads, indexing,
// Self and the factory, function values and argument lists.
#include "gello/GelloActionsNames.h"

#include "core/SysUtils.h"
#include "gello/GelloLetConstant.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiSupport.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"
#include "rtti/values/RttiValues.h"

namespace halyard {

const char* const kVariableNotDefined = "variable not defined at this scope";
const char* const kFactoryClassWarning =
    "possible incorrect use of Factory class.  use \"factory\" instead of \"Factory\"";
const char* const kMissingParameterList = "Missing Parameter list to method call";
const char* const kAttributeNotInElement = "attribute not defined in collection element.";
const char* const kAttributeNotDefined = "attribute or operation not defined for this type.";
const char* const kMethodNotFound = "method not found.";
const char* const kCollectionResultWithDot =
    "methods returning Collection(T) results should be used with \"->\" symbol instead.";
const char* const kParameterTypeMismatch = "parameter type does not match class type";
const char* const kAmbiguousOverload = "ambiguous overloaded method parameter list.";
// MethodCall completes this text with the argument types found and the candidates' signatures, for
// example "got f(String), expected f(Integer) f(Integer,Integer)".
const char* const kNoMatchingMethod = "no matching method for this parameter list - ";
const char* const kIndexDimensions = "Can't index more than one dimension";
const char* const kOperandNotCollection = "operand must be collection.";
const char* const kNoFactoryClass = "no factory class visible for this package";
const char* const kSelfOutsideContext = "can't refer to self outside context statement.";
// The %s is filled by Format in MethodCall with the name of the element that was followed by an
// argument list.
const char* const kNotAMethod = "%s is not a method";
const char* const kCallWithoutObject = "call without an object";

namespace {

constexpr const char* kSelfReferenceName = "Self";
// Stands as the object of a method found outside any class, so that a call to it still has a value
// to be built on.
constexpr const char* kPackageReferenceName = "Package";
constexpr const char* kFactoryName = "Factory";
// Joined with the method's name to name the class of a function value, so a method f gives
// "_FUN_f".
constexpr const char* kLambdaClassPrefix = "_FUN_";

std::string TypeNameOrEmpty(const TRef<IRTTIClass>& type) { return ClassNameInFull(type); }

// "name(T1,T2)" of a candidate's formal parameters.
std::string FormalSignature(const TRef<IRTTIMethod>& method) {
  // A parameter that is not a property adds an empty text but keeps its comma, so the number of
  // positions in the message still equals the number of parameters.
  std::string text = method->GetName() + "(";
  TRef<IRTTIElementList> params = method->GetParams();
  for (int i = 0; params && i < params->GetCount(); ++i) {
    if (i > 0) text += ",";
    TRef<IRTTIProperty> param = Supports<IRTTIProperty>(params->GetItems(i));
    text += param ? TypeNameOrEmpty(param->GetPropertyType()) : std::string();
  }
  return text + ")";
}

// A method without a parameter list counts as having none, so callers may compare counts without
// testing the list for null.
int ParamCount(const TRef<IRTTIMethod>& method) {
  TRef<IRTTIElementList> params = method->GetParams();
  return params ? params->GetCount() : 0;
}

// The method must have a parameter list and index must lie within it, as the list is not tested
// here. Callers compare counts first or loop up to ParamCount.
TRef<IRTTIClass> FormalType(const TRef<IRTTIMethod>& method, int index) {
  TRef<IRTTIProperty> param = Supports<IRTTIProperty>(method->GetParams()->GetItems(index));
  return param ? param->GetPropertyType() : nullptr;
}

// Compares the classes by identity, position by position, ignoring result types and parameter
// names. Two methods without parameters are the same; a null on either side never is, so an
// element that is no method cannot hide another candidate.
bool SameParameterClasses(const TRef<IRTTIMethod>& a, const TRef<IRTTIMethod>& b) {
  if (!a || !b || ParamCount(a) != ParamCount(b)) return false;
  for (int i = 0; i < ParamCount(a); ++i)
    if (FormalType(a, i) != FormalType(b, i)) return false;
  return true;
}

}  // namespace

// A method named on an operand that has no argument list of its own.
TRef<IRTTIMethod> Gello_rev2a_norwYaccClass::MethodWithoutArguments(TGelloTreeElement* operand) {
  // Elems tells "f" from "f()": an empty pair of parentheses still yields an empty list, which
  // MethodCall stores in Elems, while Identifier and Navigation clear it. Only a null list
  // therefore means that the method was named and not called.
  if (!operand || operand->Elems) return nullptr;
  return Supports<IRTTIMethod>(operand->Elem);
}

// What an unqualified member of class `container` is read on: the innermost with-stack entry
// (an enclosing collection operation's element) whose type has the member, else Self.
TRef<IRTTIValue> Gello_rev2a_norwYaccClass::MemberObject(const std::string& name, const TInterfaceID& intf,
                                                         const TRef<IRTTIClass>& container) {
  // The search uses the kind of the member as well as its name, so a with-stack entry is asked for
  // a property or a method as the caller found it. The entry itself is returned as the object; the
  // member is read on it by the caller.
  if (TRef<IRTTIProperty> entry = find_withstack(name, intf))
    return MakeRef<TRTTIPropertyRef>(entry->GetName(), entry->GetPropertyType(), entry);
  return MakeRef<TRTTIPropertyRef>(kSelfReferenceName, container);
}

void Gello_rev2a_norwYaccClass::NameAction(int production, TGelloTreeElement& result) {
  switch (production) {
    case 118: {  // PrimaryExpression ::= Operand: a method named alone is a function value
      if (TRef<IRTTIMethod> method = MethodWithoutArguments(El(0))) {
        // The operand's NodeValue is the object the method was found on, and it goes into the
        // reference so that the function value keeps its object. The type is then taken from the
        // new value, replacing the object's type.
        TRef<IRTTIClass> lambda = NewLambdaClass(kLambdaClassPrefix + method->GetName(), method);
        result.NodeValue = MakeRef<TRTTIMethodRef>(method->GetName(), lambda, El(0)->NodeValue);
        result.NodeType = result.NodeValue->GetValueType();
      }
      return;
    }
    case 148:  // PrimaryExpressionNP ::= Operand
      // A method named alone after the declaratives is called, as before "." (its object alone
      // would be a wrong result); one that needs arguments cannot be.
      if (TRef<IRTTIMethod> method = MethodWithoutArguments(El(0))) {
        // Without arguments only a method with no parameters can be called, so that case is a
        // warning and the call is built with an empty list. Otherwise an error is reported and the
        // result is left as it was.
        if (ParamCount(method) > 0) {
          CompileError(El(0)->GetTail(), kMissingParameterList, ekError);
        } else {
          CompileError(El(0)->GetTail(), kMissingParameterList, ekWarning);
          result.NodeType = method->GetResultType();
          result.NodeValue = MakeRef<TRTTIMethodCall>(method->GetName(), result.NodeType, El(0)->NodeValue,
                                                      NewElementList(), method);
        }
      }
      SetHint(Supports<IRTTIScope>(result.NodeType), FHintClass, HintKinds(kindVars));
      return;
    case 152:
      Identifier(result);
      return;
    case 153:
      Navigation(result);
      return;
    case 154:
      MethodCall(result);
      return;
    case 155:
      Indexing(result);
      return;
    case 160: {  // ReferenceToInstance ::= FACTORY
      // Looked up directly in the globals and not through the scope stack, so a class of the same
      // name in a surrounding scope is not considered.
      auto factory = Supports<IRTTIClass>(FGlobals->Lookup(kFactoryName, InterfaceIdOf<IRTTIClass>()));
      if (!factory) {
        CompileError(El(0), kNoFactoryClass, ekError);
        return;
      }
      result.NodeType = factory;
      result.NodeValue = MakeRef<TRTTIFactory>(factory);
      SetHint(Supports<IRTTIScope>(factory), FHintClass, HintKinds(kindVars));
      return;
    }
    case 161:  // ReferenceToSelf ::= SELF
      // The error does not stop the action: the reference is still made, with a null type, so that
      // the text after it can be compiled.
      if (!FContextClass) CompileError(El(0), kSelfOutsideContext, ekError);
      result.NodeType = FContextClass;
      result.NodeValue = MakeRef<TRTTIPropertyRef>(kSelfReferenceName, FContextClass);
      return;
    case 266:  // ParameterList ::= (empty)
      // An empty list and not null, because MethodWithoutArguments reads null as "no argument list
      // was written".
      result.Elems = NewElementList();
      return;
    case 267:  // ExpressionList ::= ExpressionList , Expression
      if (!result.Elems) result.Elems = NewElementList();
      result.Elems->Add(ArgumentNode(El(2)));
      return;
    case 268:  // ExpressionList ::= Expression
      // Starts a new list even if the result already carries one. MethodCall leaves a call's
      // arguments in Elems, and in f(g(1), 2) the 1 belongs to g and must not be counted among the
      // arguments of f.
      result.Elems = NewElementList();
      result.Elems->Add(ArgumentNode(El(0)));
      result.Elem = nullptr;
      return;
    default:
      return;
  }
}

// The argument's tree, or a stand-in value of its type when an error left it without one.
TRef<IRTTIElement> Gello_rev2a_norwYaccClass::ArgumentNode(TGelloTreeElement* expression) {
  // Each expression must give exactly one entry, since overloads are chosen by count and position.
  // In f(bad, 1) the failed first argument still takes its place, so a method with two parameters
  // can match.
  if (expression->NodeValue) return expression->NodeValue;
  return MakeRef<TRTTIValue>(expression->NodeType);
}

void Gello_rev2a_norwYaccClass::Identifier(TGelloTreeElement& result) {
  const std::string name = result.GetValue();
  TRef<IRTTIScope> container;
  // Classes are sought through the whole stack before anything else, so a class wins over a
  // variable of the same name even if the variable is in a nearer scope. Helper scopes come last.
  // The container is set by the search that succeeds and decides below whether an object is
  // needed.
  TRef<IRTTIElement> found = SearchScopeStack(name, InterfaceIdOf<IRTTIClass>(), container);
  if (!found) found = SearchScopeStack(name, InterfaceIdOf<IRTTIElement>(), container);
  if (!found) found = SearchHelperScopeStack(nullptr, name, InterfaceIdOf<IRTTIElement>(), container);
  result.Elem = found;
  result.Elems = nullptr;
  if (!found) {
    CompileError(El(0), kVariableNotDefined, ekError);
    return;
  }
  TRef<IRTTIClass> containerClass = Supports<IRTTIClass>(container);
  if (TRef<IRTTIProperty> property = Supports<IRTTIProperty>(found)) {
    result.NodeType = property->GetPropertyType();
    // A property found in a class needs an object to be read on; one found in a plain scope, such
    // as a parameter or a variable, is read by itself. Only the latter can be replaced by its
    // constant value.
    if (containerClass) {
      result.NodeValue =
          MakeRef<TRTTIPropertyRef>(name, result.NodeType, property,
                                    MemberObject(name, InterfaceIdOf<IRTTIProperty>(), containerClass));
    } else if (property->GetReadOnly() && IsConstant(property->GetPropertyValue().get())) {
      // A read-only variable with a constant value is replaced by the value, as its class.
      result.NodeValue = GelloLetConstantReference(property);
    } else {
      result.NodeValue = MakeRef<TRTTIPropertyRef>(name, result.NodeType, property);
    }
    AttachDebugInfo(result.NodeValue.get(), El(0));
  } else if (Supports<IRTTIMethod>(found)) {
    // The value here is the object and not a call: MethodCall takes it from the operand when the
    // argument list follows, and looks the overloads up in the type set here.
    if (containerClass) {
      result.NodeType = containerClass;
      result.NodeValue = MemberObject(name, InterfaceIdOf<IRTTIMethod>(), containerClass);
    } else {
      // The null type makes MethodCall search the scope stack again for the scope that holds the
      // method.
      result.NodeType = nullptr;
      result.NodeValue = MakeRef<TRTTIPropertyRef>(kPackageReferenceName);
    }
  } else if (TRef<IRTTIClass> cls = Supports<IRTTIClass>(found)) {
    result.NodeType = cls;
    result.NodeValue = MakeRef<TRTTIClassLiteral>(cls);
    // The name is still accepted as a class literal; the factory instance is made by the FACTORY
    // production in NameAction.
    if (name == kFactoryName) CompileError(El(0), kFactoryClassWarning, ekWarning);
  } else {
    // Something that is no value (a package name alone): nothing here can be read, and a tree
    // without a node must not reach the code builder.
    result.Elem = nullptr;
    CompileError(El(0), kVariableNotDefined, ekError);
    return;
  }
  SetHint(Supports<IRTTIScope>(result.NodeType), FHintClass, HintKinds(kindVars));
}

void Gello_rev2a_norwYaccClass::Navigation(TGelloTreeElement& result) {
  TGelloTreeElement* object = El(0);
  TGelloTreeElement* member = El(2);
  const std::string name = member->GetValue();
  result.Elems = nullptr;
  // In a.f.b, f was named without parentheses. If it takes no parameters it is called here, and b
  // is looked up in the type of its result. If it needs arguments, the error is reported and b is
  // looked up in the type of a, which the result still carries.
  if (TRef<IRTTIMethod> method = MethodWithoutArguments(object)) {
    if (ParamCount(method) > 0) {
      CompileError(object->GetTail(), kMissingParameterList, ekError);
    } else {
      CompileError(object->GetTail(), kMissingParameterList, ekWarning);
      result.NodeType = method->GetResultType();
      result.NodeValue = MakeRef<TRTTIMethodCall>(method->GetName(), result.NodeType, object->NodeValue,
                                                  NewElementList(), method);
    }
  }
  TRef<IRTTIClass> type = result.NodeType;
  // With no type there is nothing to look the member up in, so the step ends without a message and
  // leaves the result's type and value unchanged.
  if (!type) return;
  // The type's own members come before those of helpers, so a helper cannot replace a member that
  // the type already has.
  TRef<IRTTIElement> found = type->Lookup(name, InterfaceIdOf<IRTTIElement>());
  if (!found) {
    TRef<IRTTIScope> container;
    found = SearchHelperScopeStack(type, name, InterfaceIdOf<IRTTIElement>(), container);
  }
  result.Elem = found;
  if (TRef<IRTTIProperty> property = Supports<IRTTIProperty>(found)) {
    result.NodeType = property->GetPropertyType();
    // The last argument is the value read so far and becomes the object of the new reference;
    // a.b.c thus grows from the inside out, with b's reference inside c's.
    result.NodeValue = MakeRef<TRTTIPropertyRef>(name, result.NodeType, property, result.NodeValue);
    AttachDebugInfo(result.NodeValue.get(), member);
    SetHint(Supports<IRTTIScope>(result.NodeType), FHintClass, HintKinds(kindVars));
    return;
  }
  if (TRef<IRTTIMethod> method = Supports<IRTTIMethod>(found)) {
    // The call itself is made by the argument list that follows.
    SetHint(Supports<IRTTIScope>(method->GetResultType()), FHintClass, HintKinds(kindVars));
    // NodeType and NodeValue keep describing the object, while Elem and the text now name the
    // method. MethodCall relies on this split: it reads the name from the operand's text and the
    // object from its NodeValue.
    result.SetValue(name);
    return;
  }
  // Reached only when neither the collection's class nor a helper has the name, so a member of the
  // collection itself wins over an attribute of its elements.
  if (type->IsCollection()) {
    ImplicitCollect(result, type, name, member);
    return;
  }
  CompileError(member, kAttributeNotDefined, ekError);
  result.NodeType = nullptr;
  result.Elem = nullptr;
}

// coll.attr: the attribute read from every element, as a collect over a fresh iterator. A Sequence
// keeps its order; any other collection gives a Bag.
void Gello_rev2a_norwYaccClass::ImplicitCollect(TGelloTreeElement& result, const TRef<IRTTIClass>& type,
                                                const std::string& name, TGelloTreeElement* member) {
  // Only properties of the element type are accepted; a method of that name ends in the error
  // below. The type and Elem are then cleared, so later steps do not go on with the collection as
  // if the attribute had been read.
  TRef<IRTTIClass> elementType = type->GetElementType();
  TRef<IRTTIProperty> attribute =
      elementType ? Supports<IRTTIProperty>(elementType->Lookup(name, InterfaceIdOf<IRTTIProperty>())) : nullptr;
  if (!attribute) {
    CompileError(member, kAttributeNotInElement, ekError);
    result.NodeType = nullptr;
    result.Elem = nullptr;
    return;
  }
  TRef<IRTTIClass> attributeType = attribute->GetPropertyType();
  // For an attribute of type String, a Sequence of elements gives Sequence(String), and a Set
  // gives Bag(String), in which equal values from different elements are all kept.
  const bool sequence = type->IsClass(FGlobals->Get_Sequence());
  TRef<IRTTIClass> resultType =
      attributeType ? NewCollection(sequence ? FGlobals->Get_Sequence() : FGlobals->Get_Bag(), attributeType) : nullptr;
  auto iterator = MakeRef<TRTTIProperty>(NewIteratorID(), elementType);
  TRef<IRTTIElementList> body = NewElementList();
  // The body is a single expression, the attribute read on the iterator. It refers to the same
  // property object that is handed to the collect as its iterator, which ties the two together.
  body->Add(MakeRef<TRTTIPropertyRef>(
      attribute->GetName(), attributeType, attribute,
      MakeRef<TRTTIPropertyRef>(iterator->GetName(), elementType, TRef<IRTTIProperty>(iterator))));
  result.NodeValue = MakeRef<TRTTICollectionMethod>("collect", resultType, result.NodeValue,
                                                    TRef<IRTTIProperty>(iterator), nullptr, body);
  AttachDebugInfo(result.NodeValue.get(), member);
  result.NodeType = resultType;
  SetHint(Supports<IRTTIScope>(resultType), FHintClass, HintKinds(kindVars));
}

void Gello_rev2a_norwYaccClass::MethodCall(TGelloTreeElement& result) {
  TGelloTreeElement* operand = El(0);
  TGelloTreeElement* call = El(1);
  TGelloTreeElement* arguments = El(2);
  const std::string name = operand->GetValue();
  TRef<IRTTIElementList> args = arguments->Elems ? arguments->Elems : NewElementList();
  result.Elems = args;
  TRef<IRTTIClass> objectType = result.NodeType;
  TRef<IRTTIScope> scope = Supports<IRTTIScope>(objectType);
  // No type means that the method was found outside a class, or that an earlier step failed. The
  // name is searched again to obtain its scope; if that fails too, the call is left without a
  // further message.
  if (!scope) {
    result.Elem = SearchScopeStack(name, InterfaceIdOf<IRTTIElement>(), scope);
    if (!scope) return;
  }

  std::vector<TRef<IRTTIElement>> candidates;
  TRef<IRTTIProperty> variable = Supports<IRTTIProperty>(result.Elem);
  TRef<IRTTIClass> variableType = variable ? variable->GetPropertyType() : nullptr;
  // A variable that holds a function has one candidate, the definition kept by its lambda class.
  // That definition may be null, which the test of the first candidate below turns into "method
  // not found".
  if (variableType && variableType->GetClassKind() == rtti_lambda) {
    candidates.push_back(variableType->GetLambdaDef());
  } else {
    // Most derived first: an ancestor's method with the same parameter classes is overridden,
    // not a second candidate (else every redefined method would be ambiguous).
    TRef<IRTTIElementList> methods = scope->LookupAll(name, InterfaceIdOf<IRTTIMethod>());
    for (int i = 0; methods && i < methods->GetCount(); ++i) {
      TRef<IRTTIMethod> method = Supports<IRTTIMethod>(methods->GetItems(i));
      bool overridden = false;
      // With f(Integer) and f(String) in a class and f(Integer) in its ancestor, the first two
      // stay and the ancestor's is dropped. This depends on the order of the list: the earlier
      // entry is the one kept.
      for (const TRef<IRTTIElement>& earlier : candidates)
        overridden = overridden || SameParameterClasses(Supports<IRTTIMethod>(earlier), method);
      if (!overridden) candidates.push_back(methods->GetItems(i));
    }
    // Falls back on what the name was resolved to before, such as a helper's method, which a
    // lookup in the object's own scope need not find. A plain variable also gets in this way and
    // is reported as not a method in the loop below.
    if (candidates.empty() && result.Elem) candidates.push_back(result.Elem);
  }
  if (candidates.empty() || !candidates.front()) {
    CompileError(operand->GetTail(), kMethodNotFound, ekError);
    result.Elem = nullptr;
    result.NodeType = nullptr;
    return;
  }

  bool matched = false;
  std::string expected;
  // All candidates are tried, even after a match, as a second match is what reveals an ambiguous
  // call. Each match writes the result anew, so after that error the last one stands. The
  // signatures are gathered along the way for the message used when none fits.
  for (const TRef<IRTTIElement>& candidate : candidates) {
    TRef<IRTTIMethod> method = Supports<IRTTIMethod>(candidate);
    if (!method) {
      // A plain variable or attribute followed by an argument list: nothing can be called.
      CompileError(call, Format(kNotAMethod, {candidate->GetName()}), ekError);
      SetAbort(true);
      return;
    }
    expected += " " + FormalSignature(method);
    if (!ArgumentsMatch(method, args, arguments)) continue;
    CheckEnumArguments(method, args, arguments);
    TRef<IRTTIClass> type = CallResultType(method, objectType, args, operand, arguments);
    if (!operand->NodeValue) {
      // Only an earlier error leaves the object without a tree; the call cannot be built on it.
      CompileError(call, kCallWithoutObject, ekError);
      SetAbort(true);
      return;
    }
    if (matched) CompileError(operand->GetTail(), kAmbiguousOverload, ekError);
    matched = true;
    result.NodeType = type;
    result.NodeValue = MakeRef<TRTTIMethodCall>(method->GetName(), type, operand->NodeValue, args, method);
    // For an operand of the form object.member the third child is the member name, so the debug
    // position falls on the method and not on the start of the object. A plain name has no such
    // child and is used itself.
    AttachDebugInfo(result.NodeValue.get(), operand->SubTreeSize() > 2 ? operand->GetSubTree(2) : operand);
    SetHint(Supports<IRTTIScope>(type), FHintClass, HintKinds(kindVars));
  }
  // What follows builds the "got" part from the types of the arguments. The result type becomes
  // Undefined and not null, so the failed call still has a class for the steps after it.
  if (matched) return;
  std::string got;
  for (int i = 0; i < args->GetCount(); ++i) {
    if (i > 0) got += ",";
    auto value = Supports<IRTTIValue>(args->GetItems(i));
    got += value ? TypeNameOrEmpty(value->GetValueType()) : std::string();
  }
  result.Elem = nullptr;
  result.NodeType = FGlobals->Get_Undefined();
  CompileError(operand->GetTail(), kNoMatchingMethod + ("got " + name + "(" + got + "), expected" + expected),
               ekError);
}

bool Gello_rev2a_norwYaccClass::ArgumentsMatch(const TRef<IRTTIMethod>& method, const TRef<IRTTIElementList>& args,
                                               TGelloTreeElement* arguments) {
  // The equal count must be tested first, as it makes FormalType valid for each index in the loop.
  // With no arguments the loop does not run, so a method without a parameter list also matches.
  if (args->GetCount() != ParamCount(method)) return false;
  const TRef<IRTTIClass> genericT = FGlobals->Get_T();
  for (int i = 0; i < args->GetCount(); ++i) {
    auto value = Supports<IRTTIValue>(args->GetItems(i));
    // Matching also gives the arguments their source positions, one child of the argument list
    // each, or the list itself as ChildOrSelf decides.
    if (value) AttachDebugInfo(value.get(), ChildOrSelf(arguments, i));
    TRef<IRTTIClass> formal = FormalType(method, i);
    TRef<IRTTIClass> actual = value ? value->GetValueType() : nullptr;
    // An argument of unknown type fits any parameter, so an error inside it does not cause a
    // second one here. The generic T takes every type. Otherwise the argument's class must be the
    // parameter's class or derive from it; a known type against a parameter without one is a
    // mismatch.
    if (!actual || formal == genericT) continue;
    if (!formal || !actual->IsClass(formal)) return false;
  }
  return true;
}

void Gello_rev2a_norwYaccClass::CheckEnumArguments(const TRef<IRTTIMethod>& method, const TRef<IRTTIElementList>& args,
                                                   TGelloTreeElement* arguments) {
  // Must run after ArgumentsMatch, which has made sure that there is a parameter for each
  // argument. Only literals are compared with the allowed values, since the value of other
  // expressions is not known here. A wrong literal is reported, counted from 1, but the overload
  // stays chosen.
  for (int i = 0; i < args->GetCount(); ++i) {
    TRef<IRTTIClass> formal = FormalType(method, i);
    TRef<IRTTIElementList> items = formal ? formal->GetEnums() : nullptr;
    auto literal = Supports<IRTTILiteral>(args->GetItems(i));
    if (items && items->GetCount() > 0 && literal && items->IndexOf(literal->GetasString()) < 0)
      CompileError(arguments, "Enum value for parameter " + IntToStr(i + 1) + " does not match.", ekError);
  }
}

TRef<IRTTIClass> Gello_rev2a_norwYaccClass::CallResultType(const TRef<IRTTIMethod>& method,
                                                           const TRef<IRTTIClass>& objectType,
                                                           const TRef<IRTTIElementList>& args,
                                                           TGelloTreeElement* operand,
                                                           TGelloTreeElement* arguments) {
  const TRef<IRTTIClass> genericT = FGlobals->Get_T();
  TRef<IRTTIClass> declared = method->GetResultType();
  const bool collectionOfT = declared && declared->GetElementType() == genericT;
  // The error does not end the call: a type is still worked out, so that the rest of the
  // expression is checked against a sensible class.
  if (method->GetCollectionOp()) {
    CompileError(operand->GetTail(), method->GetName() + " is a collection operator. use \"->\" instead.", ekError);
    return collectionOfT ? CallCollectionType(method, objectType, declared, args, arguments) : declared;
  }
  if (collectionOfT) {
    CompileError(operand->GetTail(), kCollectionResultWithDot, ekWarning);
    return CallCollectionType(method, objectType, declared, args, arguments);
  }
  // The last argument decides a generic result. It is null when the call has no arguments, and its
  // type is null when an error left it unknown; both cases go on to the element type below.
  auto last = args->GetCount() > 0 ? Supports<IRTTIValue>(args->GetItems(args->GetCount() - 1)) : nullptr;
  TRef<IRTTIClass> lastType = last ? last->GetValueType() : nullptr;
  if (declared == genericT && lastType) {
    // A typed last argument exists here, and the counts were matched, so parameter 0 exists.
    // Unless that parameter is Any, T is the last argument's type: with (T,T) and two Integers the
    // result is Integer. If it is Any, the argument must be of the object's class or derived from
    // it, otherwise the mismatch is reported and the object's type is used.
    if (FormalType(method, 0) != FGlobals->Get_Any()) return lastType;
    if (objectType && lastType->IsClass(objectType)) return lastType;
    CompileError(arguments, kParameterTypeMismatch, ekError);
    return objectType;
  }
  // Without a typed last argument T stands for the element: on a Sequence(Integer), a method
  // without parameters that returns T gives Integer. On an object that is no collection, T itself
  // is returned.
  if (declared == genericT && objectType && objectType->IsCollection()) return objectType->GetElementType();
  return declared;
}

void Gello_rev2a_norwYaccClass::Indexing(TGelloTreeElement& result) {
  TGelloTreeElement* indices = El(2);
  TRef<IRTTIClass> type = result.NodeType;
  TRef<IRTTIClass> elementType;
  if (type && type->IsCollection()) {
    elementType = type->GetElementType();
    // More than one index is reported, yet the access is still built, so the expression keeps its
    // element type and later parts can be checked.
    if (indices->Elems && indices->Elems->GetCount() > 1) CompileError(indices, kIndexDimensions, ekError);
    TRef<IRTTIElementList> index = NewElementList();
    index->Add(ArgumentNode(indices));
    // Indexing becomes a call of "at" by name, without a method object, unlike the calls built in
    // MethodCall; its type is therefore given here as the element type.
    result.NodeValue = MakeRef<TRTTIMethodCall>("at", elementType, result.NodeValue, index);
    SetHint(Supports<IRTTIScope>(elementType), FHintClass, HintKinds(kindVars));
  } else if (type) {
    CompileError(result.GetTail(), kOperandNotCollection, ekError);
    // The operand's own type and value are kept after the error, as if no index had been written.
    elementType = type;
  } else {
    // The operand has no type at all, so no message is added. Any lets the rest of the expression
    // go on.
    elementType = FGlobals->Get_Any();
  }
  result.NodeType = elementType;
}

}  // namespace halyard
