// Conversion of an instance into the class of the same name in another package, and the light
// XML node form of instances.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLAny.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTIElementIntf.h"
#include "rtti/model/RttiGlobals.h"

namespace halyard {

namespace {

// Copies a graph of instances into the classes of another package by matching names, first of the
// classes and then of the properties. What cannot be matched is reported and left out while the
// rest goes on, so a caller can get a partial result together with messages. The map of finished
// instances belongs to one converter, so sharing is kept within a single conversion.
class TClassConverter {
 public:
  TClassConverter(const TRef<IRTTIPackage>& package, TStringList* errors) : FPackage(package), FErrors(errors) {}

  TRef<IRTTIClassInstance> Convert(const TRef<IRTTIClassInstance>& source) {
    if (!source) return nullptr;
    // Each source instance is converted once: a second reach reuses the result, so a graph
    // with a cycle converts to the same shape.
    auto done = FConverted.find(source.get());
    if (done != FConverted.end()) return done->second;
    TRef<IRTTIClass> type = source->GetInstanceType();
    std::string className = type ? type->GetName() : std::string();
    TRef<IRTTIClass> target = FindTarget(className);
    if (!target) {
      Report(Format("package %s does not have a matching class %s", {FPackage ? FPackage->GetName() : std::string(), className}));
      return nullptr;
    }
    TRef<IRTTIClassInstance> result = target->CreateInstance();
    if (!result) return nullptr;
    // Recorded before any element or property is converted. With A holding B and B holding A, the
    // inner reach of A finds this entry and gets the half-filled result; recorded later, the
    // recursion would not end.
    FConverted[source.get()] = result;
    if (type->IsCollection()) {
      auto* from = InterfaceCast<IRTTICollectionInstance>(source.get());
      auto* to = InterfaceCast<IRTTICollectionInstance>(result.get());
      int count = from ? from->GetCount() : 0;
      for (int i = 0; i < count && to; ++i) {
        TRef<IRTTIClassInstance> element = from->GetElements(i);
        // Null elements and elements without a matching class are dropped, so the result can be
        // shorter: three elements, one of an unknown class, give two.
        if (!element) continue;
        TRef<IRTTIClassInstance> converted = Convert(element);
        if (converted) to->Add(converted);
      }
      return result;
    }
    int count = type->GetPropertyCount();
    for (int i = 0; i < count; ++i) ConvertProperty(*source, *result, target, i);
    TRTTIClassKind kind = type->GetClassKind();
    // The text form is copied for classes without properties, for the four primitive kinds and for
    // classes marked xml_Text, which can hold text beside their properties. It comes after the
    // properties have been converted.
    if (count == 0 || kind == rtti_string || kind == rtti_integer || kind == rtti_real ||
        kind == rtti_boolean || type->GetXMLOptions().Has(xml_Text))
      result->SetasString(source->GetasString());
    return result;
  }

 private:
  // Looks in the package itself first and then in its imports in list order, so a class of the
  // package hides an imported one of the same name. This loop does not go on into the imports of
  // an import.
  TRef<IRTTIClass> FindTarget(const std::string& className) {
    if (!FPackage) return nullptr;
    TRef<IRTTIClass> found = FPackage->FindClass(className);
    if (found) return found;
    TRef<IRTTIElementList> imports = FPackage->GetImports();
    for (int i = 0; imports && i < imports->GetCount(); ++i) {
      auto* imported = InterfaceCast<IRTTIPackage>(imports->GetItems(i).get());
      if (imported && (found = imported->FindClass(className))) return found;
    }
    return nullptr;
  }

  // Matches by name, since the index counts the source's properties and the target may order its
  // own differently. A null source value leaves the target property as CreateInstance made it.
  void ConvertProperty(IRTTIClassInstance& source, IRTTIClassInstance& result,
                       const TRef<IRTTIClass>& target, int index) {
    TRef<IRTTIClassInstance> value = source.GetPropertyValue(index);
    if (!value) return;
    std::string name = source.GetPropertyName(index);
    TRef<IRTTIProperty> targetProp = target->GetPropertyByName(name);
    if (!targetProp) {
      Report(Format("class %s does not have a matching property %s", {target->GetName(), name}));
      return;
    }
    // Fetched outside the try block because the handler names this class in its message.
    TRef<IRTTIClass> targetType = targetProp->GetPropertyType();
    try {
      TRef<IRTTIClassInstance> converted = Convert(value);
      // A missing class was already reported inside Convert, so nothing is added here and the
      // property stays unset.
      if (!converted) return;
      TRef<IRTTIClass> convertedType = converted->GetInstanceType();
      TRTTIClassKind kind = convertedType ? convertedType->GetClassKind() : rtti_undefined;
      // Equal kinds are enough to assign. The classes themselves are not compared, so two
      // different classes of kind rtti_class pass this test.
      if (targetType && targetType->GetClassKind() == kind) {
        result.SetPropertyByName(name, converted);
        return;
      }
      // The one mismatch that is bridged is a primitive going into a property of a class: a String
      // "abc" meant for a property of class T becomes a new T that carries "abc". Other mismatches
      // throw, and the handler below turns that into a report.
      bool primitive = kind == rtti_string || kind == rtti_integer || kind == rtti_real || kind == rtti_boolean;
      if (!targetType || targetType->GetClassKind() != rtti_class || !primitive)
        throw EOCLException("incompatible class kind");
      result.SetPropertyByName(name, targetType->CreateInstance());
      // Read back through the property, so that the text below goes to the instance the property
      // answers with.
      TRef<IRTTIClassInstance> wrapper = result.GetPropertyByName(name);
      if (!wrapper) return;
      TRef<IRTTIClass> wrapperType = wrapper->GetInstanceType();
      // A wrapper class with a property "value" takes the converted instance there; one without it
      // takes the text form.
      if (wrapperType && wrapperType->GetPropertyByName("value"))
        wrapper->SetPropertyByName("value", converted);
      else
        wrapper->SetasString(converted->GetasString());
    } catch (const Exception& e) {
      // Ends the failure at this property, so the remaining ones are still converted. The message
      // reads as an assignment: target class and property, target type := source type, then the
      // cause.
      TRef<IRTTIClass> valueType = value->GetInstanceType();
      Report(Format("error converting %s.%s: %s := %s - %s",
                    {target->GetName(), name, targetType ? targetType->GetName() : std::string(),
                     valueType ? valueType->GetName() : std::string(), e.Message()}));
    }
  }

  // The log gets each message, while the list is filled if the caller passed one.
  void Report(const std::string& message) {
    QDLogger().SendMsg(message);
    if (FErrors) FErrors->Add(message);
  }

  TRef<IRTTIPackage> FPackage;
  TStringList* FErrors;
  // Keyed by the address of the source instance; the entries hold references to the results but
  // none to the sources.
  std::unordered_map<const IRTTIClassInstance*, TRef<IRTTIClassInstance>> FConverted;
};

// Shared by both directions: the writer refuses to open an instance when 512 are already open, and
// the reader throws once its path has 513 names.
constexpr int kLightXMLMaxDepth = 512;
constexpr const char* kXsiType = "xsi:type";
constexpr const char* kXsiNil = "xsi:nil";

// Classes whose instances hold only a text form on a light node.
bool HoldsText(const TRef<IRTTIClass>& type) {
  // A null class counts as text. Callers rely on this, as past this test they use the class
  // without a check of their own.
  if (!type) return true;
  TRTTIClassKind kind = type->GetClassKind();
  return type->GetPropertyCount() == 0 || kind == rtti_string || kind == rtti_integer ||
         kind == rtti_real || kind == rtti_boolean || type->GetXMLOptions().Has(xml_Text);
}

std::string TypeName(const TRef<IRTTIClass>& type) { return type ? type->GetName() : std::string(); }

// Writes an instance onto light nodes, keeping the instances open on a list of their own (never a
// native frame per level): each instance's attributes and text are written when it opens, its
// children one at a time after.
class TLightXMLWriter {
 public:
  void Write(IRTTIClassInstance& instance, TXMLNode& node) {
    Open(instance, TRef<IRTTIClassInstance>(), node);
    while (!FFrames.empty()) {
      // This reference holds until the next push onto FFrames. The child is therefore moved out
      // and the position advanced before WriteChild, which may open a new frame and move the
      // vector's storage.
      TFrame& frame = FFrames.back();
      if (frame.next == frame.children.size()) {
        // Forgotten as soon as its children are written, so an instance shared by two siblings is
        // written in full under both; an instance still open above is what counts as a cycle.
        FOpen.erase(frame.instance);
        FFrames.pop_back();
        continue;
      }
      TChild child = std::move(frame.children[frame.next++]);
      WriteChild(child);
    }
  }

 private:
  // A child to write: its value (null: an empty child of a collection), the class its place
  // declares, its name and the node it goes into.
  struct TChild {
    TRef<IRTTIClassInstance> value;
    TRef<IRTTIClass> declared;
    std::string name;
    // Not owned. The address is kept while other nodes are added to the tree, so it has to stay
    // valid until this child is written.
    TXMLNode* node;
  };
  // An instance open: the children it still has to write.
  struct TFrame {
    IRTTIClassInstance* instance;
    // Keeps a child alive while its frame is open. It is empty for the root, which the caller of
    // Write must keep alive.
    TRef<IRTTIClassInstance> held;
    std::vector<TChild> children;
    std::size_t next;
  };

  // Writes what `instance` holds in place on `node` and opens it for its children.
  void Open(IRTTIClassInstance& instance, TRef<IRTTIClassInstance> held, TXMLNode& node) {
    TRef<IRTTIClass> type = instance.GetInstanceType();
    // An instance that is not a TOCLAny writes itself through its adapter or is reduced to its
    // text. It gets no frame, and its children are not followed here.
    if (!dynamic_cast<TOCLAny*>(&instance)) {
      if (auto* adapter = InterfaceCast<IXMLAdapter>(&instance)) adapter->WriteXML(&node);
      else node.SetValueAsString(instance.GetasString());
      return;
    }
    // As deep as the reader reads back, no deeper.
    if (static_cast<int>(FOpen.size()) >= kLightXMLMaxDepth)
      throw EOCLException("nesting too deep at %s", {node.Name()});
    FOpen.insert(&instance);
    TFrame frame{&instance, std::move(held), {}, 0};
    if (type && type->IsCollection()) {
      // A collection written as the root: its elements as children named after the element class.
      AddElements(instance, type, TypeName(type->GetElementType()), node, frame.children);
    } else if (HoldsText(type)) {
      node.SetValueAsString(instance.GetasString());
    } else {
      WriteProperties(instance, type, node, frame.children);
    }
    FFrames.push_back(std::move(frame));
  }

  void WriteProperties(IRTTIClassInstance& instance, const TRef<IRTTIClass>& type, TXMLNode& node,
                       std::vector<TChild>& children) {
    // Works in two passes: the first writes simple values as attributes, the second queues the
    // rest as children. The flags keep a property from being written twice.
    int count = instance.GetPropertyCount();
    std::vector<bool> asAttribute(count, false);
    for (int i = 0; i < count; ++i) {
      TRef<IRTTIClassInstance> value = instance.GetPropertyValue(i);
      if (!value) continue;
      std::string name = instance.GetPropertyName(i);
      TRef<IRTTIProperty> prop = type->GetPropertyByName(name);
      TRef<IRTTIClass> propType = prop ? prop->GetPropertyType() : nullptr;
      if (!propType || propType->IsCollection() || propType->GetPropertyCount() != 0) continue;
      TRef<IRTTIClass> valueType = value->GetInstanceType();
      // An attribute has no room for xsi:type, so the value must be of exactly the declared class.
      // A String in a property declared String becomes an attribute; a String in a property
      // declared with a wider class becomes a child that names its type.
      if (valueType.get() != propType.get()) continue;
      node.AttributeAdd(name, value->GetasString());
      asAttribute[i] = true;
    }
    for (int i = 0; i < count; ++i) {
      if (asAttribute[i]) continue;
      TRef<IRTTIClassInstance> value = instance.GetPropertyValue(i);
      if (!value) continue;
      std::string name = instance.GetPropertyName(i);
      TRef<IRTTIProperty> prop = type->GetPropertyByName(name);
      TRef<IRTTIClass> propType = prop ? prop->GetPropertyType() : nullptr;
      // A collection gets no node of its own: a property "tag" with two elements makes two
      // children named "tag", and an empty one makes none.
      if (propType && propType->IsCollection())
        AddElements(*value, propType, name, node, children);
      else
        children.push_back({value, propType, name, &node});
    }
  }

  void AddElements(IRTTIClassInstance& collection, const TRef<IRTTIClass>& collectionType,
                   const std::string& name, TXMLNode& node, std::vector<TChild>& children) {
    auto* elements = InterfaceCast<IRTTICollectionInstance>(&collection);
    if (!elements) return;
    TRef<IRTTIClass> elementType = collectionType->GetElementType();
    int count = elements->GetCount();
    // Null elements are queued too, and WriteChild gives them an empty node, which keeps the
    // positions of the others.
    for (int i = 0; i < count; ++i) children.push_back({elements->GetElements(i), elementType, name, &node});
  }

  void WriteChild(const TChild& c) {
    TXMLNode* child = c.node->NodeNew(c.name);
    if (!c.value) return;
    if (FOpen.count(c.value.get())) {
      child->AttributeAdd(kXsiNil, "true");
      return;
    }
    TRef<IRTTIClass> valueType = c.value->GetInstanceType();
    // The type is named where it differs from the declared class, because GetXMLType falls back to
    // the declared class when the attribute is absent.
    if (valueType && valueType.get() != c.declared.get()) child->AttributeAdd(kXsiType, valueType->GetName());
    Open(*c.value, c.value, *child);
  }

  // The instances being written: reaching one again is a cycle.
  std::unordered_set<const IRTTIClassInstance*> FOpen;
  std::vector<TFrame> FFrames;
};

// Fills instances from light nodes by recursion, with the path of open node names serving both as
// depth counter and as the place named in errors. A reader serves one ReadXML call: after an
// exception the path is left as it stood.
class TLightXMLReader {
 public:
  explicit TLightXMLReader(const TRef<IRTTIGlobals>& globals) : FGlobals(globals) {}

  void Read(IRTTIClassInstance& instance, TXMLNode& node) {
    // Pushed before the check so that the message includes the node that went too deep. Each
    // normal way out pops it again.
    FPath.push_back(node.Name());
    if (static_cast<int>(FPath.size()) > kLightXMLMaxDepth)
      throw EOCLException("nesting too deep at %s", {Path()});
    if (!dynamic_cast<TOCLAny*>(&instance)) {
      if (auto* adapter = InterfaceCast<IXMLAdapter>(&instance)) adapter->ReadXML(&node, FGlobals);
      else instance.SetasString(node.ValueAsString());
      FPath.pop_back();
      return;
    }
    TRef<IRTTIClass> type = instance.GetInstanceType();
    if (type && type->IsCollection()) {
      auto* elements = InterfaceCast<IRTTICollectionInstance>(&instance);
      // For a collection read as the root, each child element becomes an element whatever its name
      // is.
      for (int i = 0; elements && i < ElementCount(node); ++i)
        elements->Add(ReadNew(type->GetElementType(), *node.Nodes()->GetElement(i)));
    } else if (HoldsText(type)) {
      instance.SetasString(node.ValueAsString());
    } else {
      ReadProperties(instance, type, node);
    }
    FPath.pop_back();
  }

 private:
  static int ElementCount(const TXMLNode& node) { return node.Nodes() ? node.Nodes()->ElementCount() : 0; }

  std::string Path() const {
    std::string path;
    for (const std::string& name : FPath) path += "/" + name;
    return path;
  }

  TRef<IRTTIClassInstance> ReadNew(const TRef<IRTTIClass>& declared, TXMLNode& child) {
    // The class must be settled before the instance is made. A name in xsi:type that is not a
    // descendant of the declared class throws here and ends the read.
    TRef<IRTTIClass> type = TOCLAny::GetXMLType(declared, &child);
    TRef<IRTTIClassInstance> made = type->CreateInstance();
    if (made) Read(*made, child);
    return made;
  }

  void ReadProperties(IRTTIClassInstance& instance, const TRef<IRTTIClass>& type, TXMLNode& node) {
    TXMLAttributeList* attributes = node.Attributes();
    for (int i = 0; attributes && i < attributes->Count(); ++i) {
      TXMLAttribute* attribute = attributes->Items(i);
      const std::string& name = attribute->Name();
      // Names without a property are passed over in silence, which also lets xsi:type through
      // without special treatment.
      if (!type->GetPropertyByName(name)) continue;
      TRef<IRTTIClassInstance> value = instance.CreateProperty(name);
      if (!value) continue;
      value->SetasString(attribute->ValueAsString());
      // Stored again: a property held by value keeps the text too.
      instance.SetPropertyByName(name, value);
    }
    for (int i = 0; i < ElementCount(node); ++i) {
      TXMLNode& child = *node.Nodes()->GetElement(i);
      TRef<IRTTIProperty> prop = type->GetPropertyByName(child.Name());
      if (!prop) continue;
      TRef<IRTTIClass> propType = prop->GetPropertyType();
      if (propType && propType->IsCollection()) {
        // The first child of this name may have to create the collection; later ones find it
        // through the property and append to it, so repeated siblings gather in document order.
        TRef<IRTTIClassInstance> list = instance.GetPropertyByName(child.Name());
        if (!list) list = instance.CreateProperty(child.Name());
        auto* elements = InterfaceCast<IRTTICollectionInstance>(list.get());
        if (elements) elements->Add(ReadNew(propType->GetElementType(), child));
      } else {
        instance.SetPropertyByName(child.Name(), ReadNew(propType, child));
      }
    }
  }

  TRef<IRTTIGlobals> FGlobals;
  std::vector<std::string> FPath;
};

}  // namespace

void TOCLAny::WriteXML(TXMLNode* node) {
  if (!node) throw EOCLException("WriteXML: no node");
  TLightXMLWriter().Write(*this, *node);
}

void TOCLAny::ReadXML(TXMLNode* node, const TRef<IRTTIGlobals>& globals) {
  if (!node) throw EOCLException("ReadXML: no node");
  TLightXMLReader(globals).Read(*this, *node);
}

TRef<IRTTIClass> TOCLAny::GetXMLType(const TRef<IRTTIClass>& formalType, TXMLNode* node) {
  if (!formalType) ::halyard::AssertionFailed("GetXMLType: no formal type", __FILE__, __LINE__);
  if (!node || !node->HasAttribute(kXsiType)) return formalType;
  // Used as it stands, with no prefix cut off, to match the plain class name the light writer puts
  // there.
  std::string typeName = node->GetAttributeByName(kXsiType);
  TRef<IRTTIClass> found = formalType->FindDescendant(typeName);
  if (!found)
    throw EOCLException("GetXMLType: %s is not a descendant of %s", {typeName, formalType->GetName()});
  return found;
}

// Answers null when the package and its imports have no class of this name. Problems further down
// leave gaps in the result instead, so a non-null answer may be incomplete; the messages tell. The
// list may be null.
TRef<IRTTIClassInstance> TOCLAny::ConvertClass(const TRef<IRTTIPackage>& candidatePackage,
                                               TStringList* errorMessages) {
  return TClassConverter(candidatePackage, errorMessages).Convert(Self());
}

}  // namespace halyard
