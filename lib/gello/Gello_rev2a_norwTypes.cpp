// The GELLO compiler's tuple and class literals, type expressions and qualified names.
#include <vector>

#include "core/SysUtils.h"
#include "gello/GelloLetConstant.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "ocl/IOCLTupleGen.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIElement.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {

namespace {

// A new tuple class under Tuple: its instances are tuples.
TRef<IRTTIClass> NewTupleClass(const TRef<IRTTIClass>& tupleBase) {
  auto cls = MakeRef<TRTTIClass>(tupleBase->GetName(), tupleBase);
  cls->SetIsTuple(true);
  cls->SetInstanceIntf(&InterfaceIdOf<IOCLTuple>());
  return cls;
}

}  // namespace

TRef<IRTTIClass> Gello_rev2a_norwYaccClass::WidenedTupleClass(const TRef<IRTTIClass>& soFar,
                                                              const TRef<IRTTIClass>& value, int depth) {
  if (depth >= kTupleConformanceDepth) return nullptr;
  std::vector<TRef<IRTTIProperty>> parts;
  const bool widens =
      TuplePartsByName(soFar, value, [&](const TRef<IRTTIProperty>& mine, const TRef<IRTTIProperty>& theirs) {
        TRef<IRTTIClass> held = mine->GetPropertyType();
        TRef<IRTTIClass> added = theirs->GetPropertyType();
        if (!held || !added) return false;
        // A part of the null literal's class takes the other's, as any class admits a null.
        TRef<IRTTIClass> part;
        if (ConformsTo(added, held)) {
          part = held;
        } else if (ConformsTo(held, added)) {
          part = added;
        } else {
          part = WidenedElementType(held, added, depth + 1);
          if (!part || !ConformsTo(added, part) || !ConformsTo(held, part)) return false;
        }
        parts.push_back(MakeRef<TRTTIProperty>(mine->GetName(), part));
        return true;
      });
  if (!widens) return nullptr;
  TRef<IRTTIClass> widened = NewTupleClass(FGlobals->Get_Tuple());
  for (const TRef<IRTTIProperty>& part : parts) widened->AddMember(part);
  return widened;
}

TRef<IRTTIClass> Gello_rev2a_norwYaccClass::CollectionBase(const std::string& keyword) {
  if (keyword == "Set") return FGlobals->Get_Set();
  if (keyword == "Sequence") return FGlobals->Get_Sequence();
  return FGlobals->Get_Bag();
}

// The class of that name in `package`, or on the scope stack when no package was named.
TRef<IRTTIClass> Gello_rev2a_norwYaccClass::NamedClass(const std::string& name, const TRef<IRTTIPackage>& package) {
  if (package) return Supports<IRTTIClass>(package->Lookup(name, InterfaceIdOf<IRTTIClass>()));
  TRef<IRTTIScope> container;
  return Supports<IRTTIClass>(SearchScopeStack(name, InterfaceIdOf<IRTTIClass>(), container));
}

// The literal's class is the scope that TUPLE or the class name pushed.
TRef<IRTTIClass> Gello_rev2a_norwYaccClass::TupleLiteralClass() {
  TRef<IRTTIClass> cls = Supports<IRTTIClass>(TopScope());
  return cls ? cls : FGlobals->Get_Undefined();
}

// A member `n = value` of a tuple literal: a new member of the literal's tuple class (once per
// name), or an attribute of the existing class the literal makes, which must take the value.
void Gello_rev2a_norwYaccClass::AddTupleMember(TGelloTreeElement& result, TGelloTreeElement* member,
                                               bool checkDuplicate) {
  auto property = Supports<IRTTIProperty>(member->Elem);
  if (!property) return;  // the member's action failed and said so
  const std::string& name = property->GetName();
  const TRef<IRTTIClass>& cls = result.NodeType;
  // The substitute for a missing class has been reported already.
  if (cls == FGlobals->Get_Undefined()) {
    result.Elems->Add(property);
    return;
  }
  // Only the literal's own tuple class gains members: an existing tuple class, the type of a
  // variable or a model class, keeps its members, which the literal's must match.
  if (!FTupleLiteralClasses.empty() && FTupleLiteralClasses.back() == cls) {
    if (checkDuplicate && cls->Find(name, InterfaceIdOf<IRTTIProperty>())) {
      CompileError(member, "tuple member " + name + " has already been defined.", ekError);
      return;
    }
    cls->AddMember(MakeRef<TRTTIProperty>(name, property->GetPropertyType()));
    result.Elems->Add(property);
    return;
  }
  auto declared = Supports<IRTTIProperty>(cls->Lookup(name, InterfaceIdOf<IRTTIProperty>()));
  if (!declared) {
    CompileError(member, "class member " + name + " is not defined.", ekError);
    return;
  }
  TRef<IRTTIClass> declaredType = declared->GetPropertyType();
  TRef<IRTTIClass> valueType = member->NodeValue ? member->NodeValue->GetValueType() : nullptr;
  if (declaredType && valueType && !valueType->IsClass(declaredType)) {
    CompileError(member,
                 "tuple member " + name + " incompatible types (" + declaredType->GetName() + " and " +
                     valueType->GetName() + ")",
                 ekError);
    return;
  }
  result.Elems->Add(property);
}

// ID [: type] = Expression: a property of the declared type, else of the value's.
void Gello_rev2a_norwYaccClass::TupleLiteralElement(TGelloTreeElement& result) {
  const std::string name = El(0)->GetValue();
  TRef<IRTTIClass> type = El(1)->NodeType;
  TGelloTreeElement* value = El(3);
  if (type) {
    if (value->NodeType && value->NodeType != FGlobals->Get_T() && !value->NodeType->IsClass(type))
      CompileError(value, "incompatible types (" + type->GetName() + " and " + value->NodeType->GetName() + ")",
                   ekError);
  } else {
    type = value->NodeType;
  }
  if (!type) type = value->NodeValue ? value->NodeValue->GetValueType() : nullptr;
  if (!type) type = FGlobals->Get_Undefined();
  auto property = MakeRef<TRTTIProperty>(name, type);
  property->SetPropertyValue(value->NodeValue);
  result.Elem = property;
  result.NodeValue = value->NodeValue;
  result.NodeType = nullptr;
  result.Elems = nullptr;
}

// The class a literal `Name{...}` makes: a class of that name, else the type of a variable of
// that name, whose value becomes the literal's base.
void Gello_rev2a_norwYaccClass::ClassOrVariableLiteral(TGelloTreeElement& result) {
  TGelloTreeElement* id = El(0);
  const std::string name = id->GetValue();
  auto package = Supports<IRTTIPackage>(id->Elem);
  result.Elem = nullptr;
  result.NodeValue = nullptr;
  TRef<IRTTIScope> container;
  if (TRef<IRTTIClass> cls = NamedClass(name, package)) {
    result.NodeType = cls;
  } else if (package) {
    CompileError(id, "Class not found. " + name, ekError);
    result.NodeType = FGlobals->Get_Undefined();
  } else if (auto variable =
                 Supports<IRTTIProperty>(SearchScopeStack(name, InterfaceIdOf<IRTTIProperty>(), container))) {
    result.NodeType = variable->GetPropertyType();
    result.NodeValue = variable->GetPropertyValue();
    if (auto owner = Supports<IRTTIClass>(container)) {
      // A member of an object: of the innermost `with` property that has it, else of Self.
      TRef<IRTTIValue> object;
      if (TRef<IRTTIProperty> with = find_withstack(name, InterfaceIdOf<IRTTIProperty>()))
        object = MakeRef<TRTTIPropertyRef>(with->GetName(), with->GetPropertyType(), with);
      else
        object = MakeRef<TRTTIPropertyRef>("Self", owner);
      result.NodeValue = MakeRef<TRTTIPropertyRef>(name, result.NodeType, variable, object);
    } else if (!(variable->GetReadOnly() && IsConstant(result.NodeValue.get()))) {
      result.NodeValue = MakeRef<TRTTIPropertyRef>(name, result.NodeType);
    } else {
      result.NodeValue = GelloLetConstantReference(variable);
    }
    // A variable without a type still gives the members a class to be checked against.
    if (!result.NodeType) result.NodeType = FGlobals->Get_Undefined();
  } else {
    CompileError(id, "Class or Variable not found. " + name, ekError);
    result.NodeType = FGlobals->Get_Undefined();
  }
  PushScope(Supports<IRTTIScope>(result.NodeType));
  SetHint(TopScope(), result.NodeType, HintKinds(kindVars));
}

// Tuple types `Tuple(a : T, ...)`: each member name once.
void Gello_rev2a_norwYaccClass::TupleType(TGelloTreeElement& result) {
  TRef<IRTTIClass> cls = NewTupleClass(FGlobals->Get_Tuple());
  if (El(2)->Elem) cls->AddMember(El(2)->Elem);
  if (TRef<IRTTIElementList> more = El(3)->Elems) {
    for (int i = 0; i < more->GetCount(); ++i) {
      TRef<IRTTIElement> member = more->GetItems(i);
      if (cls->Find(member->GetName(), InterfaceIdOf<IRTTIProperty>()))
        CompileError(El(0), "duplicate attribute name " + member->GetName() + " in tuple", ekError);
      else
        cls->AddMember(member);
    }
  }
  result.NodeType = cls;
  result.Elems = nullptr;
  result.Elem = nullptr;
}

bool Gello_rev2a_norwYaccClass::TupleTypeOrNameAction(int production, TGelloTreeElement& result) {
  switch (production) {
    case 52:  // TupleLiteral_1 ::= (empty)
      result.NodeType = TupleLiteralClass();
      result.Elems = NewElementList();
      return true;
    case 53:  // TupleLiteral_2 ::= TupleLiteral_2 , TupleLiteralElement
      AddTupleMember(result, El(2), true);
      return true;
    case 54:  // TupleLiteral_2 ::= TupleLiteralElement; the first member is never looked up
      result.NodeType = TupleLiteralClass();
      result.Elems = NewElementList();
      result.Elem = nullptr;
      result.NodeValue = nullptr;
      AddTupleMember(result, El(0), false);
      return true;
    case 55:  // TupleLiteral ::= TupleOrClassName { TupleLiteral_1 }
      result.NodeType = El(2)->NodeType;
      result.NodeValue = MakeRef<TRTTITupleValue>(result.NodeType, El(0)->NodeValue, El(2)->Elems);
      result.Elems = nullptr;
      result.Elem = nullptr;
      PopScope();
      if (!FTupleLiteralClasses.empty() && FTupleLiteralClasses.back() == El(0)->NodeType)
        FTupleLiteralClasses.pop_back();
      return true;
    case 56:  // TupleLiteralElement_1 ::= : DataTypes
      result.NodeType = El(1)->NodeType;
      return true;
    case 58:
      TupleLiteralElement(result);
      return true;
    case 59:  // TupleOrClassName ::= TUPLE
      result.NodeType = NewTupleClass(FGlobals->Get_Tuple());
      FTupleLiteralClasses.push_back(result.NodeType);
      PushScope(Supports<IRTTIScope>(result.NodeType));
      SetHint(TopScope(), result.NodeType, HintKinds(kindVars));
      return true;
    case 60:  // TupleOrClassName ::= ClassID
      ClassOrVariableLiteral(result);
      return true;
    case 61: {  // ClassID ::= ID :: ID
      TRef<IRTTIScope> container;
      auto package = Supports<IRTTIPackage>(
          SearchScopeStack(El(0)->GetValue(), InterfaceIdOf<IRTTIPackage>(), container));
      if (!package) CompileError(El(0), "Package not found. " + El(0)->GetValue(), ekError);
      result.Elem = package;
      result.SetValue(El(2)->GetValue());
      return true;
    }
    case 63:  // DataTypes ::= GELLOType
    case 64:  // DataTypes ::= ModelTypes
      SetHint(nullptr, nullptr, HintKinds(kindTypes));
      return true;
    case 65:  // GELLOType_1 ::= ( DataTypes )
      result.NodeType = El(1)->NodeType;
      return true;
    case 67: {  // GELLOType ::= CollectionType GELLOType_1; no element type is Any
      TRef<IRTTIClass> element = El(1)->NodeType ? El(1)->NodeType : FGlobals->Get_Any();
      result.NodeType = NewCollection(CollectionBase(result.GetValue()), element);
      result.NodeType->SetResolved(true);
      return true;
    }
    case 70: {  // ModelTypes ::= ClassName
      const std::string name = El(0)->GetValue();
      result.NodeType = NamedClass(name, Supports<IRTTIPackage>(El(0)->Elem));
      if (!result.NodeType) {
        CompileError(El(0), "Class not found. " + name, ekError);
        result.NodeType = FGlobals->Get_Undefined();
      }
      return true;
    }
    case 74:  // TupleType_1 ::= TupleType_1 , TupleTypeElement
    case 78:  // EnumerationType_1 ::= EnumerationType_1 , EnumLiteral
      if (!result.Elems) result.Elems = NewElementList();
      if (El(2)->Elem) result.Elems->Add(El(2)->Elem);
      return true;
    case 75:  // TupleType_1 ::= (empty)
      result.Elems = NewElementList();
      return true;
    case 76:
      TupleType(result);
      return true;
    case 77:  // TupleTypeElement ::= ID : DataTypes
      result.Elem = MakeRef<TRTTIProperty>(El(0)->GetValue(), El(2)->NodeType);
      return true;
    case 79:  // EnumerationType_1 ::= EnumLiteral
      result.Elems = NewElementList();
      if (El(0)->Elem) result.Elems->Add(El(0)->Elem);
      return true;
    case 80:  // EnumerationType ::= ENUM ( EnumerationType_1 ); the enumeration has no class here
      result.Elems = El(2)->Elems;
      return true;
    case 81:  // EnumLiteral ::= ID
      result.Elem = MakeRef<TRTTIEnumLiteral>(result.GetValue());
      return true;
    case 82:  // EnumLiteral ::= STRING_LITERAL
      result.Elem = MakeRef<TRTTIEnumLiteral>(RemoveQuotes(result.GetValue()));
      return true;
    case 84: {  // NameWithPath_1 ::= NameWithPath ::; an unknown package is imported first
      const std::string name = El(0)->GetValue();
      auto package = Supports<IRTTIPackage>(FGlobals->Find(name, InterfaceIdOf<IRTTIPackage>()));
      if (!package) package = ImportPackage(El(0), name, true, std::string());
      result.Elem = package;
      SetHint(Supports<IRTTIScope>(package), nullptr, HintKinds(kindTypes) | HintKinds(kindVars));
      return true;
    }
    case 85:  // NameWithPath ::= NameWithPath_1 Name; the package stays in Elem
      result.SetValue(El(1)->GetValue());
      return true;
    case 87:  // Name ::= Name . ID
      result.SetValue(El(0)->GetValue() + "." + El(2)->GetValue());
      return true;
    default:
      return false;
  }
}

}  // namespace halyard
