// XMI 2.1 (UML 2.1 class models): the package's export and import. References between classes
// are written as XMI identifiers and read as placeholder classes named by the identifier, which
// the package's resolution binds through the members' UML identifiers.
#include "XML/XMLLite.h"
#include "rtti/RttiExceptions.h"
#include "rtti/forms/RttiXMLForm.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {

namespace {

// SaveToXMI declares both namespaces on the root. Reading does not look at them: it asks for names
// spelt with the prefixes, such as uml:Model and xmi:id, so a document using other prefixes is not
// understood.
constexpr const char* kUMLNamespace = "http://schema.omg.org/spec/UML/2.1";
constexpr const char* kXMINamespace = "http://schema.omg.org/spec/XMI/2.1";

// The identifier of a new element made only to carry it: different on every export.
std::string XmiFreshIdentifier() { return MakeRef<TRTTIElement>()->GetUML_ID(); }

// Empty for a null class. The identifier must be the one XmiWriteCommon puts on the class itself,
// since it is all that ties a reference to its target.
std::string XmiIdOf(const TRef<IRTTIClass>& aClass) { return aClass ? aClass->GetUML_ID() : std::string(); }

void XmiWriteCommon(IRTTIElement* element, TXMLNode* node) {
  node->AttributeAdd("xmi:id", element->GetUML_ID());
  node->AttributeAdd("name", element->GetName());
  node->AttributeAdd("visibility", "public");
}

// The lower bound is written as an integer literal in both cases; the upper one takes the type
// given. XmiReadProperty recognises a collection by that type together with the value "-1", so a
// change here needs the same change there.
void XmiWriteMultiplicity(TXMLNode* node, const char* upperType, const char* lower, const char* upper) {
  TXMLNode* lowerValue = node->NodeNew("lowerValue");
  lowerValue->AttributeAdd("xmi:type", "uml:LiteralInteger");
  lowerValue->AttributeAdd("xmi:id", XmiFreshIdentifier());
  lowerValue->AttributeAdd("value", lower);
  TXMLNode* upperValue = node->NodeNew("upperValue");
  upperValue->AttributeAdd("xmi:type", upperType);
  upperValue->AttributeAdd("xmi:id", XmiFreshIdentifier());
  upperValue->AttributeAdd("value", upper);
}

// The type is written as a reference plus a multiplicity. A property of type Person refers to
// Person with bounds 1 and 1; one of type Sequence(Person) also refers to Person, with bounds 0
// and -1. The collection class itself is not mentioned, and the reader rebuilds it as a Sequence.
void XmiWriteProperty(IRTTIProperty* property, TXMLNode* node) {
  node->AttributeAdd("xmi:type", "uml:Property");
  XmiWriteCommon(property, node);
  node->AttributeAdd("isDerived", "false");
  TRef<IRTTIClass> type = property->GetPropertyType();
  bool collection = type && type->IsCollection();
  node->AttributeAdd("isUnique", collection ? "false" : "true");
  node->AttributeAdd("isOrdered", collection ? "true" : "false");
  // A property without a type, or a collection without an element type, writes no "type".
  TRef<IRTTIClass> referred = collection ? type->GetElementType() : type;
  if (referred) node->NodeNew("type")->AttributeAdd("xmi:idref", XmiIdOf(referred));
  if (collection) {
    XmiWriteMultiplicity(node, "uml:LiteralUnlimitedNatural", "0", "-1");
  } else {
    XmiWriteMultiplicity(node, "uml:LiteralInteger", "1", "1");
  }
}

// Types of results and parameters are attributes holding the identifier itself, not child nodes as
// for a property, and XmiReadMethod expects them so. They carry no multiplicity. An operation
// without a result has no type attribute.
void XmiWriteMethod(IRTTIMethod* method, TXMLNode* node) {
  XmiWriteCommon(method, node);
  if (method->GetResultType()) node->AttributeAdd("type", XmiIdOf(method->GetResultType()));
  node->AttributeAdd("concurrency", "sequential");
  TRef<IRTTIElementList> params = method->GetParams();
  for (int index = 0; params && index < params->GetCount(); ++index) {
    TRef<IRTTIElement> param = params->GetItems(index);
    TXMLNode* child = node->NodeNew("ownedParameter");
    child->AttributeAdd("xmi:id", param->GetUML_ID());
    child->AttributeAdd("name", param->GetName());
    // A parameter that is not a property, or has no type, is still written with its name, so the
    // number of parameters is kept.
    if (auto property = Supports<IRTTIProperty>(param); property && property->GetPropertyType()) {
      child->AttributeAdd("type", XmiIdOf(property->GetPropertyType()));
    }
    child->AttributeAdd("direction", "in");
  }
}

void XmiWriteClass(IRTTIClass* aClass, TXMLNode* node) {
  TRef<IRTTIElementList> enums = aClass->GetEnums();
  // Having at least one enumeration literal is what makes a class an enumeration here. One with an
  // empty list is written as an ordinary class.
  if (enums && enums->GetCount() > 0) {
    node->AttributeAdd("xmi:type", "uml:Enumeration");
    XmiWriteCommon(aClass, node);
    for (int index = 0; index < enums->GetCount(); ++index) {
      TXMLNode* literal = node->NodeNew("ownedLiteral");
      literal->AttributeAdd("xmi:type", "uml:EnumerationLiteral");
      literal->AttributeAdd("xmi:id", XmiFreshIdentifier());
      // The ordinal is not written. XmiReadClass takes it from the position of the node, so the
      // literals must stay in list order and be the first children.
      literal->AttributeAdd("name", enums->GetItems(index)->GetName());
      literal->AttributeAdd("visibility", "public");
    }
    // Members and ancestor of an enumeration are not written.
    return;
  }
  node->AttributeAdd("xmi:type", "uml:Class");
  XmiWriteCommon(aClass, node);
  TRef<IRTTIElementList> members = aClass->GetMembers();
  for (int index = 0; members && index < members->GetCount(); ++index) {
    TRef<IRTTIElement> member = members->GetItems(index);
    // Members that are neither properties nor methods, such as nested classes, add no node.
    if (auto property = Supports<IRTTIProperty>(member)) {
      XmiWriteProperty(property.get(), node->NodeNew("ownedAttribute"));
    } else if (auto method = Supports<IRTTIMethod>(member)) {
      XmiWriteMethod(method.get(), node->NodeNew("ownedOperation"));
    }
  }
  if (aClass->GetAncestor()) {
    TXMLNode* generalization = node->NodeNew("generalization");
    generalization->AttributeAdd("xmi:type", "uml:Generalization");
    generalization->AttributeAdd("xmi:id", XmiFreshIdentifier());
    generalization->AttributeAdd("general", XmiIdOf(aClass->GetAncestor()));
  }
}

// The name is made into an identifier, while the XMI identifier is kept as it stands, because
// placeholder classes are named by that exact text. A node without one leaves the element the
// identifier it already has.
void XmiReadCommon(IRTTIElement* element, TXMLNode* node) {
  element->SetName(MakeIdentifier(node->GetAttributeByName("name")));
  std::string id = node->GetAttributeByName("xmi:id");
  if (!id.empty()) element->SetUML_ID(id);
}

// Builds the type of an unbounded property from the identifier of its element class. Without
// globals the parts are put together by hand: for "ID7" a class named "Sequence(ID7)", with
// "Sequence" as ancestor and a class named "ID7" as element type. LoadFromXMI later finds such
// classes by the parenthesis in the name.
TRef<IRTTIClass> XmiCollection(const TRef<IRTTIGlobals>& globals, const std::string& reference) {
  if (globals) return globals->BuildCollection("Sequence", reference);
  TRef<IRTTIClass> collection = BuildClassFor(nullptr, "Sequence(" + reference + ")");
  collection->SetAncestor(BuildClassFor(nullptr, "Sequence"));
  collection->SetElementType(BuildClassFor(nullptr, reference));
  return collection;
}

void XmiReadProperty(IRTTIProperty* property, TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  XmiReadCommon(property, node);
  TXMLNode* typeNode = node->NodeByName("type");
  std::string reference = typeNode ? typeNode->GetAttributeByName("xmi:idref") : std::string();
  // A property without a type node, or whose node has no xmi:idref, becomes Any. An unbounded one
  // then becomes Sequence(Any).
  if (reference.empty()) reference = "Any";
  TXMLNode* lower = node->NodeByName("lowerValue");
  TXMLNode* upper = node->NodeByName("upperValue");
  // Both bounds must be present, and the upper one must have the right type and value. An upper
  // value of "-1" typed as uml:LiteralInteger therefore gives a single value, not a collection.
  bool unbounded = lower && upper && upper->GetAttributeByName("xmi:type") == "uml:LiteralUnlimitedNatural" &&
                   upper->GetAttributeByName("value") == "-1";
  property->SetPropertyType(unbounded ? XmiCollection(globals, reference) : BuildClassFor(globals, reference));
}

void XmiReadMethod(IRTTIMethod* method, TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  XmiReadCommon(method, node);
  // The loop below adds to this list, so it must exist first; a method without parameters ends
  // with an empty list, not a null one.
  if (!method->GetParams()) method->SetParams(NewElementList());
  if (node->HasAttribute("type")) method->SetResultType(BuildClassFor(globals, node->GetAttributeByName("type")));
  for (int index = 0; index < node->NodeCount(); ++index) {
    TXMLNode* child = node->Nodes()->GetElement(index);
    if (child->Name() != "ownedParameter") continue;
    // A parameter takes only its name and type from the node, and they are kept in document order.
    method->GetParams()->Add(MakeRef<TRTTIProperty>(MakeIdentifier(child->GetAttributeByName("name")),
                                                    BuildClassFor(globals, child->GetAttributeByName("type"))));
  }
}

// Reads nested classes and packages for packages and classes alike. It also makes sure that the
// member list exists, which XmiReadClass relies on when it adds attributes and operations
// afterwards.
void XmiReadScopeMembers(IRTTIScope* scope, TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  if (!scope->GetMembers()) scope->SetMembers(NewElementList());
  for (int index = 0; index < node->NodeCount(); ++index) {
    TXMLNode* child = node->Nodes()->GetElement(index);
    if (child->Name() != "packagedElement") continue;
    std::string type = child->GetAttributeByName("xmi:type");
    TRef<IRTTIElement> member;
    if (type == "uml:Class" || type == "uml:Enumeration") {
      // Both kinds become the same type of object; XmiReadClass looks at xmi:type again to tell
      // them apart.
      member = MakeRef<TRTTIClass>();
    } else if (type == "uml:Package") {
      member = MakeRef<TRTTIPackage>();
    } else {
      continue;
    }
    // ReadXMI comes back here for a nested package or class, so the depth of recursion follows the
    // nesting of the document.
    Supports<IXMIAdapter>(member)->ReadXMI(child, globals);
    scope->GetMembers()->Add(member);
  }
}

void XmiReadClass(IRTTIClass* aClass, TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  // Must come first, since the loop below adds to the member list it creates. Nested classes thus
  // stand before the properties and methods.
  XmiReadScopeMembers(aClass, node, globals);
  if (node->GetAttributeByName("xmi:type") != "uml:Enumeration") {
    bool ancestorRead = false;
    for (int index = 0; index < node->NodeCount(); ++index) {
      TXMLNode* child = node->Nodes()->GetElement(index);
      if (child->Name() == "ownedAttribute") {
        auto property = MakeRef<TRTTIProperty>();
        XmiReadProperty(property.get(), child, globals);
        aClass->GetMembers()->Add(property);
      } else if (child->Name() == "ownedOperation") {
        auto method = MakeRef<TRTTIMethod>();
        XmiReadMethod(method.get(), child, globals);
        aClass->GetMembers()->Add(method);
      } else if (child->Name() == "generalization" && !ancestorRead) {
        // Only the first generalization counts, as a class has one ancestor; later ones are passed
        // over.
        ancestorRead = true;
        aClass->SetAncestor(BuildClassFor(globals, child->GetAttributeByName("general")));
      }
    }
  } else {
    TRef<IRTTIElementList> literals = NewElementList();
    // Without globals there is no String class to give, and the literals get a null one.
    TRef<IRTTIClass> text = globals ? globals->Get_String() : nullptr;
    // Every child counts for the ordinal, whatever it is.
    for (int index = 0; index < node->NodeCount(); ++index) {
      TXMLNode* child = node->Nodes()->GetElement(index);
      if (child->GetAttributeByName("xmi:type") != "uml:EnumerationLiteral") continue;
      // With an ownedComment as first child and then the literals Red and Green, the ordinals are
      // 1 and 2. The names are kept as written, without MakeIdentifier.
      literals->Add(MakeRef<TRTTIEnumLiteral>(child->GetAttributeByName("name"), text, index));
    }
    aClass->SetEnums(literals);
  }
  // Marks the class as read from its own node. The classes it refers to come from BuildClassFor
  // and are bound only by the Resolve at the end of LoadFromXMI.
  aClass->SetResolved(true);
}

// The classes the members reach: each class, its ancestors and element types, and the types its
// properties and operations use; nested packages included.
void XmiReachedClasses(const TRef<IRTTIElementList>& members, const TRef<IRTTIElementList>& reached) {
  for (int index = 0; members && index < members->GetCount(); ++index) {
    TRef<IRTTIElement> member = members->GetItems(index);
    if (auto package = Supports<IRTTIPackage>(member)) {
      XmiReachedClasses(package->GetMembers(), reached);
    } else if (auto aClass = Supports<IRTTIClass>(member)) {
      aClass->WalkRefs(reached);
      TRef<IRTTIElementList> own = aClass->GetMembers();
      for (int position = 0; own && position < own->GetCount(); ++position) own->GetItems(position)->WalkClasses(reached);
    }
  }
}

}  // namespace

// The caller has already made and named the node; this fills it according to what the element is.
// Writing a package calls back here for each member, so every member must support IXMIAdapter, and
// the package's member list must not be null.
void TRTTIElement::WriteXMI(TXMLNode* node) {
  if (auto* package = dynamic_cast<IRTTIPackage*>(this)) {
    node->AttributeAdd("xmi:type", "uml:Package");
    XmiWriteCommon(this, node);
    TRef<IRTTIElementList> members = package->GetMembers();
    for (int index = 0; index < members->GetCount(); ++index) {
      Supports<IXMIAdapter>(members->GetItems(index))->WriteXMI(node->NodeNew("packagedElement"));
    }
  } else if (auto* aClass = dynamic_cast<IRTTIClass*>(this)) {
    XmiWriteClass(aClass, node);
  } else if (auto* property = dynamic_cast<IRTTIProperty*>(this)) {
    XmiWriteProperty(property, node);
  } else if (auto* method = dynamic_cast<IRTTIMethod*>(this)) {
    XmiWriteMethod(method, node);
  } else {
    XmiWriteCommon(this, node);
  }
}

// The counterpart of WriteXMI: the object already has its final type, and the node fills it in. A
// null node leaves it unchanged. References are not yet bound when this returns.
void TRTTIElement::ReadXMI(TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  if (!node) return;
  if (auto* package = dynamic_cast<IRTTIPackage*>(this)) {
    XmiReadCommon(this, node);
    XmiReadScopeMembers(package, node, globals);
  } else if (auto* aClass = dynamic_cast<IRTTIClass*>(this)) {
    XmiReadCommon(this, node);
    XmiReadClass(aClass, node, globals);
  } else if (auto* property = dynamic_cast<IRTTIProperty*>(this)) {
    XmiReadProperty(property, node, globals);
  } else if (auto* method = dynamic_cast<IRTTIMethod*>(this)) {
    XmiReadMethod(method, node, globals);
  } else {
    XmiReadCommon(this, node);
  }
}

void TRTTIPackage::SaveToXMI(const std::string& fileName) {
  TXMLDoc document("xmi:XMI");
  document.SetXMLFormat(xfReadable);
  TXMLNode* root = document.Root();
  root->AttributeAdd("xmi:version", "2.1");
  root->AttributeAdd("xmlns:uml", kUMLNamespace);
  root->AttributeAdd("xmlns:xmi", kXMINamespace);
  TXMLNode* documentation = root->NodeNew("xmi:Documentation");
  documentation->AttributeAdd("exporter", "Enterprise Architect");
  documentation->AttributeAdd("exporterVersion", "6.5");
  TXMLNode* model = root->NodeNew("uml:Model");
  model->AttributeAdd("xmi:type", "uml:Model");
  model->AttributeAdd("name", "GELLO_Model");
  model->AttributeAdd("visibility", "public");
  // The package goes one level below the model node, which has a name but no xmi:id.
  WriteXMI(model->NodeNew("packagedElement"));
  document.SaveToFile(fileName);
}

// Reads the tree, adds the collection classes and then resolves, in that order. The package itself
// stands for the model node, so a file written by SaveToXMI gives it the model's name and holds
// the saved package as a member.
void TRTTIPackage::LoadFromXMI(const std::string& fileName, const TRef<IRTTIGlobals>& globals) {
  TXMLDoc document;
  document.LoadFromFile(fileName);
  TXMLNode* model = document.HasRoot() ? document.Root()->NodeByName("uml:Model") : nullptr;
  // Thrown for a document without a root as well, and before anything in the package has changed.
  if (!model) throw EebRTTIException("XMI document has no uml:Model element");
  ReadXMI(model, globals);
  // Collection classes the members reach become members, so that resolution binds their parts.
  TRef<IRTTIElementList> reached = NewElementList();
  TRef<IRTTIElementList> members = GetMembers();
  XmiReachedClasses(members, reached);
  for (int index = 0; index < reached->GetCount(); ++index) {
    TRef<IRTTIElement> aClass = reached->GetItems(index);
    // The parenthesis marks a built collection such as Sequence(ID7). It joins this outermost
    // package even when a nested one uses it. The loop runs over the reached list, so adding to
    // the members does not disturb it.
    if (aClass->GetName().find('(') != std::string::npos && !members->Exists(aClass)) members->Add(aClass);
  }
  // Must be last: by now all classes have their identifiers and the collections are members, so
  // the placeholder names can be looked up with this package as the scope.
  Resolve(TRef<IRTTIScope>(this));
}

}  // namespace halyard
