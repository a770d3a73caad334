// The GELLO compiler's let variables (top level and in bodies), the statements node that binds a
// body's lets to its result, and the parameters of an import.
#include "gello/GelloActionsTop.h"

#include "gello/Gello_rev2a_norwReduce.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RTTIScope.h"
#include "rtti/values/RttiStatements.h"
#include "rtti/values/RttiValues.h"

namespace halyard {

// Turns let statements into variables, working bottom up: the optional type and the name first
// make a property without a value, LetStatement then gives it its value and settles its type, and
// only after that does the enclosing reduction add it to a scope. So a name is not yet a member of
// its scope while its own value is being reduced. A body's lets share one scope, pushed at the
// first of them and popped when the whole body is reduced. The node's Elem carries the property
// between these steps.
const char* const kLetAlreadyDefined = "Let variable already defined in this scope";
const char* const kLetInContextClass = "Let variable name already defined in context class";
const char* const kLetWithStackNotEmpty = "Internal Compiler error - WithStack not empty.";
const char* const kLetEnumMismatch = "Enum value does not match.";
const char* const kImportParametersIgnored = "import parameters are ignored";

namespace {

constexpr const char* kLocalScopeName = "_local_";

}  // namespace

SSYaccStackElement* Gello_rev2a_norwYaccClass::ChildOrSelf(SSYaccStackElement* node, int index) {
  SSYaccStackElement* child = node ? node->GetSubTree(index) : nullptr;
  return child ? child : node;
}

void Gello_rev2a_norwYaccClass::AddLetVariable(const TRef<IRTTIScope>& scope, TGelloTreeElement* let) {
  // A let without a variable is passed over. A name already taken is reported at child 1, the
  // equals sign of the let, or at the let itself when it has no such child.
  if (!scope || !let->Elem) return;
  if (!scope->AddMember(let->Elem)) CompileError(ChildOrSelf(let, 1), kLetAlreadyDefined, ekError);
}

void Gello_rev2a_norwYaccClass::TopLevelAction(int production, TGelloTreeElement& result) {
  switch (production) {
    case 11:  // Declarative ::= LetStatement
      TopLevelLet(El(0));
      FIsPackage = false;
      return;
    case 14:  // InnerExpression_1 ::= InnerExpression_1 LetStatement
      AddLetVariable(TopScope(), El(1));
      if (!result.Elems) result.Elems = NewElementList();
      // The list takes the variable even when its name was refused by the scope, so after that
      // error it can hold two of one name.
      if (El(1)->Elem) result.Elems->Add(El(1)->Elem);
      return;
    case 15:  // InnerExpression_1 ::= LetStatement
      // The body's lets live in a scope of their own, which neither owns nor clears them: the
      // statements node keeps them after the scope is popped.
      PushScope(MakeRef<TRTTIScope>(kLocalScopeName, false));
      AddLetVariable(TopScope(), El(0));
      result.Elems = NewElementList();
      if (El(0)->Elem) result.Elems->Add(El(0)->Elem);
      return;
    case 17:  // InnerExpression_2 ::= IN Expression
      result.NodeType = El(1)->NodeType;
      result.NodeValue = El(1)->NodeValue;
      return;
    case 18: {  // InnerExpression ::= InnerExpression_1 InnerExpression_2
      // Pairs with the push at the body's first let; without it the names of this body would stay
      // visible to what follows.
      PopScope();
      TRef<IRTTIElementList> declarations = El(0)->Elems ? El(0)->Elems : NewElementList();
      result.NodeType = El(1)->NodeType;
      result.NodeValue = MakeRef<TRTTIStatements>(result.NodeType, declarations, El(1)->NodeValue);
      result.Elems = nullptr;
      result.Elem = nullptr;
      return;
    }
    case 20: {  // LetStatement_1 ::= LetStatement_2 ID LetStatement_3
      // Null when no type was written, which tells LetStatement to take the type of the value.
      result.NodeType = El(2)->NodeType;
      result.Elem = MakeRef<TRTTIProperty>(El(1)->GetValue(), result.NodeType);
      result.Elems = nullptr;
      SetHint(TopScope(), result.NodeType, HintKinds(kindVars));
      return;
    }
    case 21:  // LetStatement_2 ::= LET
      SetHint(nullptr, nullptr, HintKinds(kindTypes));
      return;
    case 22:  // LetStatement_3 ::= : DataTypes
      result.NodeType = El(1)->NodeType;
      result.NodeValue = nullptr;
      return;
    case 23:  // LetStatement_3 ::= (empty)
      result.NodeType = nullptr;
      return;
    case 24:  // LetStatement ::= LetStatement_1 EQUAL Expression
      LetStatement(result);
      return;
    default:
      return;
  }
}

void Gello_rev2a_norwYaccClass::TopLevelLet(TGelloTreeElement* let) {
  if (!FWithStack->Empty()) CompileError(let, kLetWithStackNotEmpty, ekError);
  if (!let->Elem) return;
  TRef<IRTTIScope> top = TopScope();
  if (FContextClass && top.get() == static_cast<IRTTIScope*>(FContextClass.get())) {
    if (top->Lookup(let->Elem->GetName(), InterfaceIdOf<IRTTIElement>()))
      CompileError(ChildOrSelf(let, 1), kLetInContextClass, ekError);
    // The variable goes to the main scope, so the context class gains no member from a let. This
    // happens even after a clash with a class member was reported.
    AddLetVariable(FMainScope, let);
    return;
  }
  AddLetVariable(top, let);
}

void Gello_rev2a_norwYaccClass::LetStatement(TGelloTreeElement& result) {
  TGelloTreeElement* head = El(0);
  TGelloTreeElement* equals = El(1);
  TGelloTreeElement* value = El(2);
  TRef<IRTTIProperty> variable = Supports<IRTTIProperty>(head->Elem);
  result.NodeValue = nullptr;
  if (!variable) return;
  TRef<IRTTIClass> declared = head->NodeType;
  const TRef<IRTTIClass>& valueType = value->NodeType;
  variable->SetPropertyValue(value->NodeValue);
  // With no written type the value decides: a let x = 5 becomes an Integer, with the suggestion to
  // add ":Integer". A tuple's type is taken without the suggestion.
  if (!variable->GetPropertyType() && valueType) {
    if (!valueType->GetIsTuple())
      CompileError(equals, "non-standard GELLO - consider adding \":" + valueType->GetName() + "\"", ekSuggestion);
    variable->SetPropertyType(valueType);
    // The head must follow the inferred type, because the result's type is copied from it at the
    // end.
    head->NodeType = valueType;
    declared = valueType;
  }
  variable->SetReadOnly(true);
  if (value->NodeValue) AttachDebugInfo(variable.get(), head);
  if (declared && valueType) {
    // Either test is enough to accept the value; the checks on enums and tuples run only for a
    // value that passed.
    if (!valueType->IsClass(declared) && !AssignCompat(declared, valueType)) {
      CompileError(equals, IncompatibleTypes(declared, valueType,
                                   "incompatible types (" + declared->GetName() + " and " + valueType->GetName() + ")"), ekError);
    } else {
      TRef<IRTTIElementList> items = declared->GetEnums();
      auto literal = Supports<IRTTILiteral>(value->NodeValue);
      // Only a literal can be checked against the enum here: with the values "a" and "b", a
      // literal "c" is an error, while a computed value goes through unchecked.
      if (items && items->GetCount() > 0 && literal && items->IndexOf(literal->GetasString()) < 0)
        CompileError(value, kLetEnumMismatch, ekError);
      if (valueType->GetIsTuple() && !declared->GetIsTuple() && value->NodeValue) {
        // The tuple literal takes the variable's class as its own, and the code builder starts
        // from a literal's own class when it chooses what to construct.
        value->NodeValue->SetValueType(variable->GetPropertyType());
        CompileError(value,
                     "Assigning tuple literals to class variables is deprecated. Instead, use " +
                         declared->GetName() + "{...} to form a class literal.",
                     ekWarning);
      }
    }
  }
  result.NodeType = head->NodeType;
  SetHint(nullptr, nullptr, HintKinds(kindVars));
}

}  // namespace halyard
