// The JSON form: every element an object, an element list an array of such objects; class
// references are read as placeholder classes that the package's resolution binds.
#include "rtti/forms/RttiJSONForm.h"

#include "json/JSONExceptions.h"
#include "json/JSONValues.h"
#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiClassAlias.h"
#include "rtti/model/RttiPackage.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiValues.h"

namespace halyard {

namespace {

// The JSON model's own error for a required member that is absent.
[[noreturn]] void MemberNotFound(const std::string& name) {
  throw EJSONError("Object member \"" + name + "\" not found.");
}

// Turns a null from ArraybyName into the error above, so callers can use the result without
// testing it. "members" and "params" are read this way; the optional "imports" and "statements"
// call ArraybyName themselves.
TRef<IJSONArray> RequiredArray(const TRef<IJSONObject>& object, const std::string& name) {
  TRef<IJSONArray> array = object->ArraybyName(name);
  if (!array) MemberNotFound(name);
  return array;
}

// A missing list is written as an empty array instead of being left out, because RequiredArray
// rejects an object without its "members" or "params" when the text is read back.
TRef<IJSONValue> ListAsJSON(const TRef<IRTTIElementList>& list) {
  if (list) return Supports<IJSONAdapter>(list)->GetasJSON();
  return MakeRef<TJSONArray>();
}

// The list must exist already. Its present items are not cleared: the array is merged into them.
void ReadListJSON(const TRef<IRTTIElementList>& list, const TRef<IJSONValue>& value) {
  Supports<IJSONAdapter>(list)->SetasJSON(value);
}

// Leads back into GetasJSON for the nested element, so a value inside a property is a complete
// object with its own "name" and "kind", which LoadFromJSONValue needs to make it again.
TRef<IJSONValue> ElementAsJSON(const TRef<IRTTIElement>& element) {
  return Supports<IJSONAdapter>(element)->GetasJSON();
}

void AddString(const TRef<IJSONObject>& object, const std::string& name, const std::string& value) {
  object->Add(name, value);
}

// Either part may be null and is then left out: a property of type T without a stored value gets
// "type": "T" and no "value".
void WriteTyped(const TRef<IJSONObject>& object, const TRef<IRTTIClass>& type, const TRef<IRTTIValue>& value) {
  if (type) AddString(object, "type", type->GetName());
  if (value) object->Add("value", ElementAsJSON(value));
}

}  // namespace

// The name is used twice: first to create the element, then again when SetasJSON reads the same
// object. Nested lists and property values come back through here, so a whole tree is built by
// this recursion.
TRef<IRTTIElement> LoadFromJSONValue(const TRef<IJSONValue>& value) {
  TRef<IJSONObject> object = value->GetasObject();
  std::string name = object->GetMemberString("name");
  std::string kind = object->GetMemberStringDef("kind", std::string());
  TRef<IRTTIElement> element = TRTTIElement::CreateForReader(name, kind);
  if (element) Supports<IJSONAdapter>(element)->SetasJSON(object);
  return element;
}

TRef<IJSONValue> TRTTIElementList::GetasJSON() {
  auto array = MakeRef<TJSONArray>();
  for (const TRef<IRTTIElement>& item : FItems) array->Add(ElementAsJSON(item));
  return array;
}

// Reading merges and does not remove. With A in the list and [A, B] in the array, the existing A
// object is updated in place, so references to it stay valid, and B is created and added. Of two
// objects with the same name in the array, the second updates the element made for the first.
void TRTTIElementList::SetasJSON(const TRef<IJSONValue>& value) {
  TRef<IJSONArray> array = value->GetasArray();
  for (int index = 0; index < array->GetCount(); ++index) {
    TRef<IJSONObject> object = array->GetElements(index)->GetasObject();
    std::string name = object->GetMemberString("name");
    // JSON lists always merge by name.
    if (TRef<IRTTIElement> item = GetItemByName(name)) {
      Supports<IJSONAdapter>(item)->SetasJSON(object);
      continue;
    }
    // A kind is demanded just for names not yet in the list; a merged item keeps its own class,
    // whatever kind the object states.
    std::string kind = object->GetMemberStringDef("kind", std::string());
    if (kind.empty()) throw EebRTTIException("Element %s in model json has no kind", {name});
    Add(LoadFromJSONValue(object));
  }
}

// Serves the different element kinds by testing which interfaces this object implements. The scope
// block and the method, property or value chain after it are separate tests, while within a chain
// the first match wins, so the order of the branches matters.
TRef<IJSONValue> TRTTIElement::GetasJSON() {
  auto object = MakeRef<TJSONObject>();
  // The same object seen through its interface, which is the type the helper functions take.
  TRef<IJSONObject> result = object;
  AddString(result, "name", GetName());
  AddString(result, "kind", GetKind());
  if (auto* scope = dynamic_cast<IRTTIScope*>(this)) {
    result->Add("ownsMembers", scope->GetOwnsMembers());
    result->Add("members", ListAsJSON(scope->GetMembers()));
    if (auto* package = dynamic_cast<IRTTIPackage*>(this)) {
      // Imports are written as bare names, not as packages, so an imported package's content does
      // not end up in this file.
      if (TRef<IRTTIElementList> imports = package->GetImports()) {
        auto names = MakeRef<TJSONArray>();
        for (int index = 0; index < imports->GetCount(); ++index) names->Add(imports->GetItems(index)->GetName());
        result->Add("imports", TRef<IJSONValue>(names));
      }
      if (scope->GetStatements()) result->Add("statements", ListAsJSON(scope->GetStatements()));
    } else if (auto* alias = dynamic_cast<IRTTIClassAlias*>(this)) {
      // Without its class an alias read back could not be resolved.
      if (alias->GetActualClass()) AddString(result, "actualclass", alias->GetActualClass()->GetName());
    } else {
      if (auto* aClass = dynamic_cast<IRTTIClass*>(this)) {
        if (aClass->GetAncestor()) AddString(result, "ancestor", aClass->GetAncestor()->GetName());
        if (aClass->GetImmediateElementType()) {
          AddString(result, "elementtype", aClass->GetImmediateElementType()->GetName());
        }
      }
    }
  }
  if (auto* method = dynamic_cast<IRTTIMethod*>(this)) {
    if (method->GetResultType()) AddString(result, "type", method->GetResultType()->GetName());
    result->Add("params", ListAsJSON(method->GetParams()));
    if (method->GetResultValue()) result->Add("value", ElementAsJSON(method->GetResultValue()));
  } else if (auto* property = dynamic_cast<IRTTIProperty*>(this)) {
    WriteTyped(result, property->GetPropertyType(), property->GetPropertyValue());
  } else if (auto* value = dynamic_cast<IRTTIValue*>(this)) {
    // A value without a type leaves "type" out.
    if (value->GetValueType()) AddString(result, "type", value->GetValueType()->GetName());
    // A literal's value is stored as text, whichever literal kind it is; SetasJSON hands the text
    // back through SetasString.
    if (auto* literal = dynamic_cast<TRTTILiteral*>(this)) AddString(result, "value", literal->GetasString());
    if (auto* call = dynamic_cast<IRTTIMethodCall*>(this)) {
      if (call->Getclassref()) result->Add("classref", ElementAsJSON(call->Getclassref()));
      // Empty call arguments are left out, unlike a method's "params", which are written even when
      // there are none.
      if (call->Getparams() && call->Getparams()->GetCount() > 0) result->Add("params", ListAsJSON(call->Getparams()));
    } else if (auto* reference = dynamic_cast<IRTTIPropertyRef*>(this)) {
      if (reference->Getclassref()) result->Add("classref", ElementAsJSON(reference->Getclassref()));
    } else if (auto* methodRef = dynamic_cast<IRTTIMethodRef*>(this)) {
      if (methodRef->Getclassref()) result->Add("classref", ElementAsJSON(methodRef->Getclassref()));
    }
  }
  return result;
}

// Fills an element that may be new or may already hold data from an earlier read. Class names go
// through BuildClassRef without any lookup here, so a class can be named before its own definition
// has been read.
void TRTTIElement::SetasJSON(const TRef<IJSONValue>& value) {
  TRef<IJSONObject> object = value->GetasObject();
  std::string name = object->GetMemberString("name");
  SetName(name);
  // Without the member, an annotation from an earlier read stays.
  if (object->GetMember("annotation")) SetAnnotation(object->GetMemberString("annotation"));
  if (auto* scope = dynamic_cast<IRTTIScope*>(this)) {
    // An absent member counts as false and overwrites the present setting, also when merging.
    scope->SetOwnsMembers(object->GetMemberBooleanDef("ownsMembers", false));
    TRef<IJSONArray> members = RequiredArray(object, "members");
    TRef<IRTTIElementList> list = scope->GetMembers();
    // An existing list is kept so that the new members merge into it; a list is made just for a
    // scope that has none.
    if (!list) {
      list = NewElementList();
      scope->SetMembers(list);
    }
    ReadListJSON(list, members);
    if (auto* package = dynamic_cast<IRTTIPackage*>(this)) {
      if (TRef<IJSONArray> imports = object->ArraybyName("imports")) {
        // Imports are replaced, not merged, and an object without "imports" leaves the old ones
        // alone. The packages made here carry nothing but their names.
        TRef<IRTTIElementList> importList = NewElementList();
        for (int index = 0; index < imports->GetCount(); ++index) {
          importList->Add(MakeRef<TRTTIPackage>(imports->GetElements(index)->GetasString()));
        }
        package->SetImports(importList);
      }
      if (TRef<IJSONArray> statements = object->ArraybyName("statements")) {
        // Starting from a fresh list keeps statements of an earlier read from mixing with the new
        // ones.
        TRef<IRTTIElementList> statementList = NewElementList();
        ReadListJSON(statementList, statements);
        scope->SetStatements(statementList);
      }
    } else if (auto* alias = dynamic_cast<IRTTIClassAlias*>(this)) {
      std::string actual = object->GetMemberStringDef("actualclass", std::string());
      if (!actual.empty()) alias->SetActualClass(BuildClassRef(actual));
    } else {
      if (auto* aClass = dynamic_cast<IRTTIClass*>(this)) {
        aClass->SetAncestor(BuildClassRef(object->GetMemberStringDef("ancestor", std::string())));
        std::string elementType = object->GetMemberStringDef("elementtype", std::string());
        // Without a stated element type, a TRTTIClass supplies one from ExtractElementName.
        // SetName has already run above, so the class has its new name by then.
        if (elementType.empty()) {
          if (auto* classObject = dynamic_cast<TRTTIClass*>(this)) elementType = classObject->ExtractElementName();
        }
        aClass->SetElementType(BuildClassRef(elementType));
        // The definition itself has now been read, so ClassShortForm stops marking the class as
        // unresolved.
        aClass->SetResolved(true);
      }
    }
  }
  if (auto* method = dynamic_cast<IRTTIMethod*>(this)) {
    TRef<IJSONArray> params = RequiredArray(object, "params");
    if (!method->GetParams()) method->SetParams(NewElementList());
    ReadListJSON(method->GetParams(), params);
    method->SetResultType(BuildClassRef(object->GetMemberString("type")));
  } else if (auto* property = dynamic_cast<IRTTIProperty*>(this)) {
    property->SetPropertyType(BuildClassRef(object->GetMemberString("type")));
    // A stored value is built anew and replaces the old one; without "value" the property keeps
    // what it had.
    if (TRef<IJSONValue> stored = object->GetMember("value")) {
      property->SetPropertyValue(Supports<IRTTIValue>(LoadFromJSONValue(stored)));
    }
  } else if (auto* typed = dynamic_cast<IRTTIValue*>(this)) {
    typed->SetValueType(BuildClassRef(object->GetMemberString("type")));
    if (auto* literal = dynamic_cast<TRTTILiteral*>(this)) literal->SetasString(object->GetMemberString("value"));
  }
}

}  // namespace halyard
