// The model's own XML form of every element kind, each reader held against its writer.
#include "rtti/forms/RttiXMLForm.h"

#include <mutex>

#include "XML/XMLLite.h"
#include "core/SysUtils.h"
#include "platform/AtomicFile.h"
#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiClassAlias.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/model/RttiPackageManagers.h"
#include "rtti/model/RttiSupport.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"
#include "rtti/values/RttiValues.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Turns model elements into their own XML form and back. TRTTIElement::WriteXML and ReadXML branch
// on the interfaces an element supports and pass its parts to the Write and Read helpers here, so
// a node or attribute name changed on one side has to change on the other. Nested elements and
// lists go through WriteChildElement, WriteListXML, LoadFromXMLNode and ReadListXML, which lead
// back into those two methods. Ancestors, element types and result types are stored by name and
// looked up again with BuildClassFor. The namespace host is state shared by the whole process and
// guarded by one mutex.
constexpr const char* kDefaultModelHost = "http://model.halyard.invalid";
constexpr const char* kModelNamespacePath = "/gello/1.1";

// A static inside the function is built on the first call, and the language makes that first call
// thread-safe, so the lock is ready even for code that runs during static initialisation.
std::mutex& HostLock() {
  static std::mutex lock;
  return lock;
}

// Hands out a reference to the shared string itself. A caller must hold HostLock for as long as it
// uses that reference.
std::string& ModelHost() {
  static std::string host = kDefaultModelHost;
  return host;
}

// The value of `absent` stands in both for a missing attribute and for text that TryStrToBool
// turns down, so a misspelt boolean falls back to the default instead of raising an error.
bool ReadBoolean(TXMLNode* node, std::string_view name, bool absent) {
  if (!node->HasAttribute(name)) return absent;
  bool value = absent;
  return TryStrToBool(node->GetAttributeByName(name), value) ? value : absent;
}

template <class I>
TRef<I> ReadChild(TXMLNode* node, std::string_view name, const TRef<IRTTIGlobals>& globals) {
  return Supports<I>(LoadFromXMLNode(node->NodeByName(name), globals));
}

// A new list read from the child of that name; null when there is no such child.
TRef<IRTTIElementList> ReadNewList(TXMLNode* node, std::string_view name, const TRef<IRTTIGlobals>& globals) {
  TXMLNode* child = node->NodeByName(name);
  // Null and an empty list mean different things to some callers: ReadScope keeps its present
  // statements on null, but replaces them with an empty list when the child is there without
  // items.
  if (!child) return nullptr;
  TRef<IRTTIElementList> list = NewElementList();
  ReadListXML(list, child, globals);
  return list;
}

// The child node is made even for a null element. It then has no kind, and LoadFromXMLNode turns a
// node with an empty kind back into null, so the absence survives a round trip.
void WriteChildElement(TXMLNode* node, std::string_view name, const TRef<IRTTIElement>& element) {
  TXMLNode* child = node->NodeNew(name);
  if (element) Supports<IXMLAdapter>(element)->WriteXML(child);
}

// A null list still leaves an empty child node and therefore reads back as an empty list. Callers
// that need null kept apart, such as WriteScope for its statements, test the list before calling.
void WriteChildList(TXMLNode* node, std::string_view name, const TRef<IRTTIElementList>& list) {
  WriteListXML(list, node->NodeNew(name));
}

// kind, name, annotation, namespace URI, the namespace table, the options.
void WriteCommon(IRTTIElement* element, TXMLNode* node) {
  // The kind is written unconditionally because the reader picks the class to create from it. The
  // texts below are left out when empty, as a missing attribute is read as empty text.
  node->AttributeAdd("kind", element->GetKind());
  if (!element->GetName().empty()) node->AttributeAdd("name", element->GetName());
  if (!element->GetAnnotation().empty()) node->AttributeAdd("annotation", element->GetAnnotation());
  if (!element->GetXMLNamespaceURI().empty()) node->AttributeAdd("XMLnamespaceURI", element->GetXMLNamespaceURI());
  if (TRef<IXMLNamespaces> table = element->GetXMLNamespaces()) {
    TXMLNode* pairs = node->NodeNew("XMLNamespaces");
    for (int index = 0; index < table->GetCount(); ++index) {
      TNamespacePrefixPair pair = table->GetNamespacePrefixPair(index);
      TXMLNode* entry = pairs->NodeNew("nsPair");
      entry->AttributeAdd("prefix", pair.prefix);
      entry->AttributeAdd("uri", pair.namespace_);
    }
  }
  // Each option that is set becomes an empty child node named after it, in enum order. A set equal
  // to a default-built one leaves no XMLOptions node at all, so two options give one XMLOptions
  // node with two children.
  TXML_Options options = element->GetXMLOptions();
  if (options != TXML_Options()) {
    TXMLNode* list = node->NodeNew("XMLOptions");
    for (int option = 0; option < kXMLOptionCount; ++option) {
      if (options.Has(static_cast<TXML_Option>(option))) list->NodeNew(XMLOptionName(static_cast<TXML_Option>(option)));
    }
  }
}

// Reading into an element that already has content treats the parts differently: annotation and
// namespace URI are overwritten even when the node lacks them, the namespace table is replaced
// only when its child is present, and options are added to those already set.
void ReadCommon(IRTTIElement* element, TXMLNode* node) {
  // An element that has a name keeps it when the node carries none (the writer leaves an empty
  // name out); a different name is refused by the element.
  if (node->HasAttribute("name") || element->GetName().empty()) element->SetName(node->GetAttributeByName("name"));
  element->SetAnnotation(node->GetAttributeByName("annotation"));
  element->SetXMLNamespaceURI(node->GetAttributeByName("XMLnamespaceURI"));
  if (TXMLNode* pairs = node->NodeByName("XMLNamespaces")) {
    auto table = MakeRef<TXMLNamespaces>();
    for (int index = 0; index < pairs->NodeCount(); ++index) {
      TXMLNode* entry = pairs->Nodes()->GetElement(index);
      if (entry->Name() != "nsPair") {
        throw EebRTTIException("Unexpected element %s in XMLNamespaces in model xml", {entry->Name()});
      }
      table->Add(entry->GetAttributeByName("prefix"), entry->GetAttributeByName("uri"));
    }
    // The table is attached after the last pair has been read, so a wrong entry throws while the
    // element still has its earlier table.
    element->SetXMLNamespaces(table);
  }
  if (TXMLNode* list = node->NodeByName("XMLOptions")) {
    // Starts from the element's present options, so reading can add options but not remove one. An
    // element with xml_Text set that reads a node naming another option ends up with both.
    TXML_Options options = element->GetXMLOptions();
    for (int index = 0; index < list->NodeCount(); ++index) {
      const std::string& name = list->Nodes()->GetElement(index)->Name();
      TXML_Option option;
      if (!StringToXMLOption(name, option)) throw EebRTTIException("Unexpected XmlOption \"%s\" in model xml", {name});
      options.Include(option);
    }
    element->SetXMLOptions(options);
  }
}

void WriteScope(IRTTIScope* scope, TXMLNode* node) {
  node->AttributeAdd("ownsMembers", scope->GetOwnsMembers() ? "TRUE" : "FALSE");
  WriteChildList(node, "members", scope->GetMembers());
  if (scope->GetStatements()) WriteChildList(node, "statements", scope->GetStatements());
}

void ReadScope(IRTTIScope* scope, TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  scope->SetOwnsMembers(ReadBoolean(node, "ownsMembers", true));
  if (TXMLNode* members = node->NodeByName("members")) {
    // Members are read into the list the scope already has, which lets a merging list update items
    // of the same name in place. A scope without a list gets a new one first.
    TRef<IRTTIElementList> list = scope->GetMembers();
    if (!list) {
      list = NewElementList();
      scope->SetMembers(list);
    }
    ReadListXML(list, members, globals);
  }
  // Statements are replaced as a whole when the child is present, unlike members, which are added
  // to or merged into the existing list.
  if (TRef<IRTTIElementList> statements = ReadNewList(node, "statements", globals)) scope->SetStatements(statements);
}

// Ancestor and element type are written as names rather than nested elements, so classes that
// refer to themselves or to one another do not send the writer round in a circle here.
void WriteClass(IRTTIClass* aClass, TXMLNode* node) {
  if (aClass->GetAncestor()) node->AttributeAdd("ancestor", aClass->GetAncestor()->GetName());
  if (aClass->GetImmediateElementType()) node->AttributeAdd("elementtype", aClass->GetImmediateElementType()->GetName());
  if (aClass->GetEnums()) WriteChildList(node, "enums", aClass->GetEnums());
  if (aClass->GetLambdaDef()) WriteChildElement(node, "lambda", aClass->GetLambdaDef());
}

void ReadClass(IRTTIClass* aClass, TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  aClass->SetAncestor(BuildClassFor(globals, node->GetAttributeByName("ancestor")));
  // A node without the attribute may still describe a collection, so the class object is asked to
  // work out the element type name itself. The cast is needed because ExtractElementName is called
  // on the concrete class; any other implementation leaves the name empty.
  std::string elementType = node->GetAttributeByName("elementtype");
  if (elementType.empty()) {
    if (auto* object = dynamic_cast<TRTTIClass*>(aClass->AsObject())) elementType = object->ExtractElementName();
  }
  aClass->SetElementType(BuildClassFor(globals, elementType));
  if (TRef<IRTTIElementList> enums = ReadNewList(node, "enums", globals)) aClass->SetEnums(enums);
  if (auto lambda = ReadChild<IRTTIMethod>(node, "lambda", globals)) aClass->SetLambdaDef(lambda);
  // The XML holds no instance interface, so each class read here is given the same one.
  aClass->SetInstanceIntf(&InterfaceIdOf<IRTTIClassInstance>());
  // Having read its own definition is enough for a class to count as resolved. The flag says
  // nothing about its ancestor or element type, which may still be placeholders made from a name.
  aClass->SetResolved(true);
}

// Writes what values have in common first, that is the type, a lambda and a literal's text, and
// then the parts of one kind of value.
void WriteValue(IRTTIValue* value, TXMLNode* node) {
  TRef<IRTTIClass> type = value->GetValueType();
  if (type) node->AttributeAdd("type", type->GetName());
  // The type attribute carries just a name, which cannot restore a lambda, so the defining method
  // is nested as well and ReadValue puts it back on the type.
  if (type && type->IsLambda() && type->GetLambdaDef()) WriteChildElement(node, "lambda", type->GetLambdaDef());
  if (auto* literal = dynamic_cast<TRTTILiteral*>(value->AsObject())) node->AttributeAdd("value", literal->GetasString());
  // The first interface that matches decides the form. ReadValue tests the interfaces in the same
  // order, and the two chains must stay in step, or a value that supports two of them would be
  // written one way and read another.
  if (auto call = Supports<IRTTIMethodCall>(value)) {
    WriteChildElement(node, "classref", call->Getclassref());
    if (call->Getparams()) WriteChildList(node, "params", call->Getparams());
  } else if (auto reference = Supports<IRTTIPropertyRef>(value)) {
    // Leaving the child out, as here, and writing an empty one, as for a method call, read back
    // alike: ReadChild gives null for both.
    if (reference->Getclassref()) WriteChildElement(node, "classref", reference->Getclassref());
  } else if (auto reference = Supports<IRTTIMethodRef>(value)) {
    if (reference->Getclassref()) WriteChildElement(node, "classref", reference->Getclassref());
  } else if (auto method = Supports<IRTTICollectionMethod>(value)) {
    if (method->Getiterator()) WriteChildElement(node, "iterator", method->Getiterator());
    if (method->Getaccum()) WriteChildElement(node, "accum", method->Getaccum());
    WriteChildElement(node, "classref", method->Getclassref());
    if (method->Getparams()) WriteChildList(node, "params", method->Getparams());
  } else if (auto conditional = Supports<IRTTIConditional>(value)) {
    WriteChildElement(node, "condition", conditional->GetCondition());
    WriteChildElement(node, "thenpart", conditional->GetThenPart());
    WriteChildElement(node, "elsepart", conditional->GetElsePart());
  } else if (auto statements = Supports<IRTTIStatements>(value)) {
    WriteChildList(node, "declaratives", statements->GetDeclaratives());
    if (statements->GetReturnValue()) WriteChildElement(node, "returnvalue", statements->GetReturnValue());
  } else if (auto tuple = Supports<IRTTITupleValue>(value)) {
    WriteChildList(node, "values", tuple->GetValues());
  } else if (auto collection = Supports<IRTTICollectionValue>(value)) {
    WriteChildList(node, "elements", collection->GetElements());
  } else if (auto pragma = Supports<IRTTIPragma>(value)) {
    node->AttributeAdd("directive", pragma->Getdirective());
    WriteChildList(node, "pragmas", pragma->Getpragmas());
  }
}

// The type is settled first, since the lambda below is stored on the type and not on the value.
// After that the chain mirrors the one in WriteValue.
void ReadValue(IRTTIValue* value, TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  TRef<IRTTIClass> type = value->GetValueType();
  if (type) {
    // The type a value already has must carry the stored name: the class refuses another.
    if (node->HasAttribute("type")) type->SetName(node->GetAttributeByName("type"));
  } else {
    type = BuildClassFor(globals, node->GetAttributeByName("type"));
    value->SetValueType(type);
  }
  if (type) {
    if (auto lambda = ReadChild<IRTTIMethod>(node, "lambda", globals)) {
      type->SetLambdaDef(lambda);
      // The type is asked again after the set, and is marked resolved only if it now reports a
      // definition.
      if (type->GetLambdaDef()) type->SetResolved(true);
    }
  }
  if (auto* literal = dynamic_cast<TRTTILiteral*>(value->AsObject())) literal->SetasString(node->GetAttributeByName("value"));
  if (auto call = Supports<IRTTIMethodCall>(value)) {
    call->Setclassref(ReadChild<IRTTIValue>(node, "classref", globals));
    // Without a params child the call keeps the list it has, which matches the writer leaving the
    // child out for a null list.
    if (TRef<IRTTIElementList> params = ReadNewList(node, "params", globals)) call->Setparams(params);
  } else if (auto reference = Supports<IRTTIPropertyRef>(value)) {
    reference->Setclassref(ReadChild<IRTTIValue>(node, "classref", globals));
  } else if (auto reference = Supports<IRTTIMethodRef>(value)) {
    reference->Setclassref(ReadChild<IRTTIValue>(node, "classref", globals));
  } else if (auto method = Supports<IRTTICollectionMethod>(value)) {
    method->Setiterator(ReadChild<IRTTIProperty>(node, "iterator", globals));
    method->Setaccum(ReadChild<IRTTIProperty>(node, "accum", globals));
    method->Setclassref(ReadChild<IRTTIValue>(node, "classref", globals));
    if (TRef<IRTTIElementList> params = ReadNewList(node, "params", globals)) method->Setparams(params);
  } else if (auto conditional = Supports<IRTTIConditional>(value)) {
    conditional->SetCondition(ReadChild<IRTTIValue>(node, "condition", globals));
    conditional->SetThenPart(ReadChild<IRTTIValue>(node, "thenpart", globals));
    conditional->SetElsePart(ReadChild<IRTTIValue>(node, "elsepart", globals));
  } else if (auto statements = Supports<IRTTIStatements>(value)) {
    statements->SetDeclaratives(ReadNewList(node, "declaratives", globals));
    statements->SetReturnValue(ReadChild<IRTTIValue>(node, "returnvalue", globals));
  } else if (auto tuple = Supports<IRTTITupleValue>(value)) {
    TRef<IRTTIElementList> values = ReadNewList(node, "values", globals);
    // The list is null when the node has no values child, which is why the loop below tests it on
    // each round.
    tuple->SetValues(values);
    // Each tuple read gets a type of its own that holds its members.
    auto tupleType = MakeRef<TRTTIClass>("Tuple", globals ? globals->Get_Tuple() : nullptr);
    tupleType->SetIsTuple(true);
    tupleType->SetResolved(true);
    // Two stored values give a type with those two elements as its members, in stored order. Tuple
    // and type refer to the same element objects.
    for (int index = 0; values && index < values->GetCount(); ++index) tupleType->AddMember(values->GetItems(index));
    // Takes the place of the type that was set from the type attribute at the start of this
    // method.
    tuple->SetValueType(tupleType);
  } else if (auto collection = Supports<IRTTICollectionValue>(value)) {
    collection->SetElements(ReadNewList(node, "elements", globals));
  } else if (auto pragma = Supports<IRTTIPragma>(value)) {
    pragma->Setdirective(node->GetAttributeByName("directive"));
    pragma->Setpragmas(ReadNewList(node, "pragmas", globals));
  }
}

}  // namespace

// The text is put together under the lock and returned by value, so the caller holds nothing that
// a later change of host could alter.
std::string ModelNamespaceURI() {
  std::lock_guard<std::mutex> guard(HostLock());
  return ModelHost() + kModelNamespacePath;
}

// An empty host brings the default back. The path added by ModelNamespaceURI starts with its own
// slash, so give the host without a trailing one.
void SetModelNamespaceHost(const std::string& host) {
  std::lock_guard<std::mutex> guard(HostLock());
  ModelHost() = host.empty() ? std::string(kDefaultModelHost) : host;
}

TRef<IRTTIClass> BuildClassFor(const TRef<IRTTIGlobals>& globals, const std::string& typeName) {
  return globals ? globals->BuildClass(typeName) : TRTTIElement::BuildClassRef(typeName);
}

TRef<IRTTIElement> LoadFromXMLNode(TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  if (!node) return nullptr;
  // The name is passed at creation because an element refuses a different one later; ReadCommon
  // then sets the same name again.
  TRef<IRTTIElement> element = TRTTIElement::CreateForReader(node->GetAttributeByName("name"),
                                                             node->GetAttributeByName("kind"));
  if (element) Supports<IXMLAdapter>(element)->ReadXML(node, globals);
  return element;
}

std::string ElementToXMLString(const TRef<IRTTIElement>& element) {
  TXMLDoc document("GELLO");
  document.SetXMLFormat(xfReadable);
  document.Root()->AttributeAdd("xmlns", ModelNamespaceURI());
  if (TRef<IXMLAdapter> writer = Supports<IXMLAdapter>(element)) writer->WriteXML(document.Root());
  return document.WriteToString();
}

void WriteListXML(const TRef<IRTTIElementList>& list, TXMLNode* node) {
  for (int index = 0; list && index < list->GetCount(); ++index) {
    WriteChildElement(node, "element", list->GetItems(index));
  }
}

// With a merging list that holds A, a child named A updates that item and needs no kind, while a
// child named B is created from its kind and appended. A list that does not merge appends a new
// item for each child, also for repeated names.
void ReadListXML(const TRef<IRTTIElementList>& list, TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  for (int index = 0; index < node->NodeCount(); ++index) {
    TXMLNode* child = node->Nodes()->GetElement(index);
    std::string name = child->GetAttributeByName("name");
    std::string kind = child->GetAttributeByName("kind");
    TRef<IRTTIElement> item = list->GetMergeElements() ? list->GetItemByName(name) : nullptr;
    if (!item) {
      if (kind.empty()) throw EebRTTIException("Element %s in model xml has no kind", {name.empty() ? child->Name() : name});
      item = TRTTIElement::CreateForReader(name, kind);
      // The item joins the list before its content is read, so if that content throws, the list
      // keeps a partly read item.
      list->Add(item);
    }
    Supports<IXMLAdapter>(item)->ReadXML(child, globals);
  }
}

void TRTTIElementList::WriteXML(TXMLNode* node) { WriteListXML(TRef<IRTTIElementList>(this), node); }

void TRTTIElementList::ReadXML(TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  // A null node is an error here and in TRTTIElement::ReadXML, whereas LoadFromXMLNode takes it to
  // mean that there is no element.
  if (!node) throw EebRTTIException("Trying to read nil xml node in model");
  ReadListXML(TRef<IRTTIElementList>(this), node, globals);
}

void TRTTIElement::WriteXML(TXMLNode* node) {
  WriteCommon(this, node);
  if (auto* scope = dynamic_cast<IRTTIScope*>(this)) {
    WriteScope(scope, node);
    if (auto* package = dynamic_cast<IRTTIPackage*>(this)) {
      if (!package->GetVersion().empty()) node->AttributeAdd("version", package->GetVersion());
      if (package->GetImports()) WriteChildList(node, "imports", package->GetImports());
      if (package->GetMainBlock()) WriteChildElement(node, "mainblock", package->GetMainBlock());
    } else if (auto* alias = dynamic_cast<IRTTIClassAlias*>(this)) {
      // An alias is tested before a plain class, so an object that is both is stored as the name
      // of its actual class, without the ancestor, enums and lambda that WriteClass adds.
      if (alias->GetActualClass()) node->AttributeAdd("actualclass", alias->GetActualClass()->GetName());
    } else if (auto* aClass = dynamic_cast<IRTTIClass*>(this)) {
      WriteClass(aClass, node);
    }
  }
  if (auto* method = dynamic_cast<IRTTIMethod*>(this)) {
    if (method->GetResultType()) node->AttributeAdd("type", method->GetResultType()->GetName());
    WriteChildList(node, "parameters", method->GetParams());
    if (method->GetResultValue()) WriteChildElement(node, "value", method->GetResultValue());
  } else if (auto* property = dynamic_cast<IRTTIProperty*>(this)) {
    if (property->GetPropertyType()) node->AttributeAdd("type", property->GetPropertyType()->GetName());
    node->AttributeAdd("readOnly", property->GetReadOnly() ? "True" : "False");
    if (property->GetPropertyValue()) WriteChildElement(node, "value", property->GetPropertyValue());
  } else if (auto* value = dynamic_cast<IRTTIValue*>(this)) {
    WriteValue(value, node);
  }
}

void TRTTIElement::ReadXML(TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  if (!node) throw EebRTTIException("Trying to read nil xml node in model");
  // For a scope the content comes first and the name, annotation, namespace and options last, so a
  // member that throws leaves those four as they were.
  if (auto* scope = dynamic_cast<IRTTIScope*>(this)) {
    ReadScope(scope, node, globals);
    if (auto* package = dynamic_cast<IRTTIPackage*>(this)) {
      package->SetVersion(node->GetAttributeByName("version"));
      package->SetImports(ReadNewList(node, "imports", globals));
    } else if (auto* alias = dynamic_cast<IRTTIClassAlias*>(this)) {
      alias->SetActualClass(BuildClassFor(globals, node->GetAttributeByName("actualclass")));
    } else if (auto* aClass = dynamic_cast<IRTTIClass*>(this)) {
      ReadClass(aClass, node, globals);
    }
    ReadCommon(this, node);
    return;
  }
  ReadCommon(this, node);
  if (auto* method = dynamic_cast<IRTTIMethod*>(this)) {
    TRef<IRTTIElementList> params = ReadNewList(node, "parameters", globals);
    // A method gets an empty parameter list rather than null when the node has no parameters
    // child.
    method->SetParams(params ? params : NewElementList());
    method->SetResultType(BuildClassFor(globals, node->GetAttributeByName("type")));
    method->SetResultValue(ReadChild<IRTTIValue>(node, "value", globals));
  } else if (auto* property = dynamic_cast<IRTTIProperty*>(this)) {
    property->SetPropertyType(BuildClassFor(globals, node->GetAttributeByName("type")));
    property->SetReadOnly(ReadBoolean(node, "readOnly", false));
    property->SetPropertyValue(ReadChild<IRTTIValue>(node, "value", globals));
  } else if (auto* value = dynamic_cast<IRTTIValue*>(this)) {
    ReadValue(value, node, globals);
  }
}

// ---------------------------------------------------------------------------------------------

void TRTTIPackage::LoadFromFile(const std::string& fileName, const TRef<IRTTIGlobals>& globals) {
  // Reads into this package rather than a new one: members it already has stay, and if it already
  // has a name, a name given in the file must be the same.
  TXMLDoc document;
  document.LoadFromFile(fileName);
  if (!document.HasRoot()) throw EebRTTIException("Trying to read nil xml node in model");
  ReadXML(document.Root(), globals);
}

void TRTTIPackage::SaveToFile(const std::string& fileName) {
  TXMLDoc document("GELLO");
  document.SetXMLFormat(xfReadable);
  document.Root()->AttributeAdd("xmlns", ModelNamespaceURI());
  WriteXML(document.Root());
  document.SaveToFile(fileName);
  // The companion package file stays empty.
  std::string companion = ChangeFileExt(fileName, ".gpack");
  // Runs after the model has been saved, so a save that throws leaves the companion untouched. For
  // demo.model the companion is demo.gpack in the same folder.
  WriteFileAtomically(companion, std::string_view());
}

}  // namespace halyard
