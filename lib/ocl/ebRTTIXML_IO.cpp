// Model instances written to and read from XML.
#include "ocl/ebRTTIXML_IO.h"

#include <unordered_set>
#include <vector>

#include "core/Exception.h"
#include "core/ebLogIntf.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLCollection.h"
#include "ocl/ebXMLAny.h"
#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTIElement.h"
#include "rtti/model/RttiPackageManagers.h"
#include "util/ebBase64.h"

namespace halyard {

namespace {

// The writer counts the values being written, the root included, and refuses to go below 512 of
// them. The reader counts the elements it has entered and throws at 513.
constexpr int kXMLMaxDepth = 512;

// Gives the primitive classes their schema names, which ReadTypeName maps back. Other class names
// go through unchanged.
std::string WrittenTypeName(const std::string& className) {
  if (className == "String") return "xs:string";
  if (className == "Integer") return "xs:int";
  if (className == "Real") return "xs:float";
  if (className == "Boolean") return "xs:boolean";
  return className;
}

// Accepts more schema names than are written, so xs:long reads as Integer and xs:decimal as Real.
// For other names what stands before the first colon is dropped: "type:Person" gives "Person".
std::string ReadTypeName(const std::string& xsiType) {
  if (xsiType == "xs:string") return "String";
  if (xsiType == "xs:int" || xsiType == "xs:integer" || xsiType == "xs:long") return "Integer";
  if (xsiType == "xs:float" || xsiType == "xs:double" || xsiType == "xs:decimal") return "Real";
  if (xsiType == "xs:boolean") return "Boolean";
  size_t colon = xsiType.find(':');
  return colon == std::string::npos ? xsiType : xsiType.substr(colon + 1);
}

// Decides on both sides whether a collection travels as one attribute of blank-separated words. It
// has to be a set whose declared elements are strings; other collections become elements.
bool IsSetOfStrings(const TRef<IRTTIClass>& type) {
  if (!type || type->GetClassKind() != rtti_set) return false;
  TRef<IRTTIClass> element = type->GetElementType();
  return element && element->GetClassKind() == rtti_string;
}

TRef<IRTTIClass> ElementTypeOf(const TRef<IRTTIClass>& type) {
  return type ? type->GetElementType() : nullptr;
}

TXML_Options OptionsOf(const TRef<IRTTIClass>& type) { return type ? type->GetXMLOptions() : TXML_Options(); }

// Writes an instance tree with a list of open values in place of recursion. Begin starts an
// element and, if it has content, leaves it open with its parts; WriteRoot's loop feeds those
// parts back to Begin, and Finish closes a value when none are left.
class TXMLModelWriter {
 public:
  // The stack starts with the two prefixes that WriteRoot declares by hand on the root element, so
  // lookups agree with what the output has declared.
  TXMLModelWriter(IXMLTextWriter& writer, bool canonical) : FWriter(writer), FCanonical(canonical) {
    auto root = MakeRef<TXMLNamespaces>();
    root->Add("xs", kXMLSchemaNamespace);
    root->Add("xsi", kXMLSchemaInstanceNamespace);
    FStack = TRef<INamespaceStack>(MakeRef<TNamespaceStack>(TRef<IXMLNamespaces>(root.get()), nullptr).get());
  }

  void WriteRoot(std::string elementName, TRef<IRTTIClassInstance> instance, bool rootAsProperty) {
    if (!instance) throw EebRTTIException("WriteToXMLWriter cannot build nil xml node");
    TRef<IRTTIClass> type = instance->GetInstanceType();
    if (!type)
      throw EebRTTIException(
          "InstanceType not registered. Ensure RegisterInterfaces has been called for the desired class");
    // Taken before rootAsProperty swaps the instance, so the default namespace is that of the
    // holding class and not that of its single property's value.
    FDefault = type->DerivedNamespaceURI();
    if (rootAsProperty) {
      if (instance->GetPropertyCount() != 1)
        throw EebRTTIException("XML writer: Class must have only one property");
      // The name passed in is overridden by the property's name. The value may be null; the root
      // element is then written without content.
      elementName = instance->GetPropertyName(0);
      instance = instance->GetPropertyValue(0);
    } else if (elementName.empty()) {
      elementName = type->GetName();
    }
    FWriter.StartElementNS("", elementName, FDefault);
    FWriter.WriteAttribute("xmlns:xs", kXMLSchemaNamespace);
    FWriter.WriteAttribute("xmlns:xsi", kXMLSchemaInstanceNamespace);
    TRef<IRTTIClass> valueType = instance ? instance->GetInstanceType() : nullptr;
    TRef<INamespaceStack> saved = FStack;
    // Nothing of this class is declared yet on the root, so all its pairs are written out. The
    // attributes must follow StartElementNS and come before any content.
    if (valueType) PushDeclarations(valueType, true);
    FVisiting.insert(instance.get());
    TOpen root{TOpen::Root, instance, valueType, saved, TXML_Options{}, {}, 0};
    // Elements of a root collection have no property to take a name from, so they are called
    // "item", the name the reader looks for when the parent is itself a collection. xml_Element
    // makes simple ones write their text as content.
    if (instance && valueType && valueType->IsCollection()) {
      auto* collection = InterfaceCast<IRTTICollectionInstance>(instance.get());
      int count = collection ? collection->GetCount() : 0;
      for (int i = 0; i < count; ++i)
        root.parts.push_back({"item", FDefault, collection->GetElements(i), ElementTypeOf(valueType),
                              TXML_Options{xml_Element}});
    } else if (instance) {
      // A root without properties keeps its text in a "value" attribute, which ReadAttributes
      // gives back to the instance itself.
      if (instance->GetPropertyCount() == 0)
        FWriter.WriteAttribute("value", instance->GetasString());
      else
        root.parts = PartsOf(*instance, FDefault);
    }
    FOpen.push_back(std::move(root));
    // Every element inside the root, written by the list of those open.
    while (!FOpen.empty()) {
      TOpen& open = FOpen.back();
      if (open.next < open.parts.size()) {
        // Moved out first because Begin may push onto FOpen, after which the reference to the open
        // entry no longer holds. The root lies at the bottom of the list and so is finished last.
        TPart part = std::move(open.parts[open.next++]);
        Begin(part);
        continue;
      }
      TOpen done = std::move(FOpen.back());
      FOpen.pop_back();
      Finish(done);
    }
  }

 private:
  // An element to write: its name and namespace, the value, the class its place declares and its
  // options.
  struct TPart {
    std::string name;
    std::string ns;
    TRef<IRTTIClassInstance> value;
    TRef<IRTTIClass> declared;
    TXML_Options options;
  };
  // A value being written: the elements still to write inside it, and how it ends (the root's
  // end tag, an element's text and end tag, nothing for a collection's elements).
  struct TOpen {
    enum TEnd { Root, Element, Collection } end;
    TRef<IRTTIClassInstance> value;
    TRef<IRTTIClass> valueType;
    // The namespace stack as it was before this value's own declarations, put back by Finish once
    // an element or the root ends.
    TRef<INamespaceStack> saved;
    TXML_Options options;
    std::vector<TPart> parts;
    std::size_t next;
  };

  // Declares the class's namespaces (those the stack does not bind to the same prefix) and
  // pushes them.
  void PushDeclarations(const TRef<IRTTIClass>& type, bool all) {
    // A class without namespaces leaves the stack alone. With `all` false, a pair already in force
    // is not declared again, but the whole set is still pushed.
    TRef<IXMLNamespaces> namespaces = type->GetXMLNamespaces();
    if (!namespaces || namespaces->GetCount() == 0) return;
    for (int i = 0; i < namespaces->GetCount(); ++i) {
      TNamespacePrefixPair pair = namespaces->GetNamespacePrefixPair(i);
      if (all || FStack->FindPrefix(pair.namespace_) != pair.prefix)
        FWriter.WriteAttribute("xmlns:" + pair.prefix, pair.namespace_);
    }
    FStack = TRef<INamespaceStack>(MakeRef<TNamespaceStack>(namespaces, FStack).get());
  }

  // The prefix and namespace of a name in namespace `ns`.
  void Resolve(const std::string& ns, std::string& prefix, std::string& uri) {
    // Has three outcomes. No namespace or the default one gives an empty prefix and uri; a
    // namespace on the stack gives its prefix with an empty uri; an unknown one gives an empty
    // prefix and the uri itself, so that the writer declares it on the spot.
    prefix.clear();
    uri.clear();
    if (ns.empty() || ns == FDefault) return;
    prefix = FStack->FindPrefix(ns);
    if (prefix.empty()) uri = ns;
  }

  // Canonical output spells out the end tag even for an element without content, where EndElement
  // would write the short form.
  void End() {
    if (FCanonical)
      FWriter.FullEndElement();
    else
      FWriter.EndElement();
  }

  // One element of the part, entered when it holds elements of its own (its properties, or the
  // elements of a collection, written as siblings of the part's name).
  void Begin(TPart& part) {
    // The references into the part stay good while FOpen grows, since the caller has moved the
    // part into a local of its own.
    const std::string& name = part.name;
    const std::string& ns = part.ns;
    TRef<IRTTIClassInstance> value = part.value;
    const TRef<IRTTIClass>& declared = part.declared;
    const TXML_Options options = part.options;
    // An XML node value writes itself under the part's name; namespaces, type and options are not
    // applied to it.
    if (auto* node = dynamic_cast<TxmlNode*>(AsOCLAny(value.get()))) {
      node->WriteToXMLWriter(FWriter, name);
      return;
    }
    TRef<IRTTIClass> valueType = value ? value->GetInstanceType() : nullptr;
    if (value && valueType && valueType->IsCollection()) {
      // A collection reached again inside itself is dropped without a trace, as it has no element
      // of its own that could be marked nil.
      if (FVisiting.count(value.get())) return;
      // A collection nests as an instance does: what is written deeper could not be read back.
      if (FVisiting.size() >= kXMLMaxDepth) throw EOCLException("nesting too deep at %s", {name});
      FVisiting.insert(value.get());
      auto* collection = InterfaceCast<IRTTICollectionInstance>(value.get());
      int count = collection ? collection->GetCount() : 0;
      TOpen open{TOpen::Collection, value, valueType, FStack, options, {}, 0};
      // Each element takes the collection's name, namespace and options. A collection inside a
      // collection is therefore flattened: [[a, b], [c]] under "x" gives three "x" elements in a
      // row.
      for (int i = 0; i < count; ++i)
        open.parts.push_back({name, ns, collection->GetElements(i), ElementTypeOf(declared ? declared : valueType), options});
      FOpen.push_back(std::move(open));
      return;
    }
    // Settled before a null value is replaced below, so it speaks of the value the caller passed.
    bool backReference = value && FVisiting.count(value.get()) > 0;
    // A null with a declared class is written through that class's null instance, so it passes
    // through the same steps as a real value. The plain xsi:nil further down remains for when no
    // such instance is to be had.
    if (!value && declared) {
      value = declared->CreateNullInstance();
      valueType = value ? value->GetInstanceType() : nullptr;
    }
    if (FVisiting.size() >= kXMLMaxDepth)
      throw EOCLException("nesting too deep at %s", {name});
    TRef<INamespaceStack> saved = FStack;
    std::string prefix, uri;
    // Resolved against the outer stack. The declarations of the value's own class can be written
    // only after the start tag is open, so they do not serve for this element's own name.
    Resolve(ns, prefix, uri);
    FWriter.StartElementNS(prefix, name, uri);
    if (backReference) {
      FWriter.WriteAttribute("xsi:nil", "true");
      // Nothing has been pushed on the namespace stack at this point, so there is nothing to
      // restore.
      FWriter.EndElement();
      return;
    }
    if (value && valueType) {
      PushDeclarations(valueType, false);
      // Names the class where it differs from the one the place declares, so the reader can create
      // the right one. If the class lives in another namespace than the element, a prefix "type"
      // is declared beside it: Person is written as "type:Person".
      if (valueType.get() != declared.get()) {
        std::string typeNs = valueType->DerivedNamespaceURI();
        if (!typeNs.empty() && typeNs != ns) {
          FWriter.WriteAttribute("xmlns:type", typeNs);
          FWriter.WriteAttribute("xsi:type", "type:" + WrittenTypeName(valueType->GetName()));
        } else {
          FWriter.WriteAttribute("xsi:type", WrittenTypeName(valueType->GetName()));
        }
      }
    }
    if (value) {
      FVisiting.insert(value.get());
      if (value->GetPropertyCount() > 0) {
        // PartsOf writes the attributes during this call, while the start tag is still open. The
        // element is left open for its parts, and Finish restores the stack and ends it.
        FOpen.push_back({TOpen::Element, value, valueType, saved, options, PartsOf(*value, ns), 0});
        return;
      } else {
        std::string text = value->GetasString();
        // The first option that fits decides: without xml_Element the text is a "value" attribute,
        // then come Base64, CDATA and plain content. An empty text is marked nil if xml_Nillable
        // is set, and otherwise leaves the element empty.
        if (!options.Has(xml_Element)) {
          FWriter.WriteAttributeNS(prefix, "value", uri, text);
        } else if (options.Has(xml_Base64Binary)) {
          FWriter.WriteString(Base64Encode(text.data(), static_cast<std::int64_t>(text.size())));
        } else if (options.Has(xml_cdata)) {
          FWriter.WriteCDATA(text);
        } else if (!text.empty()) {
          FWriter.WriteString(text);
        } else if (options.Has(xml_Nillable)) {
          FWriter.WriteAttribute("xsi:nil", "true");
        }
      }
      // A value without properties is complete here, so it leaves the set at once; one with
      // properties stays until Finish.
      FVisiting.erase(value.get());
    } else {
      FWriter.WriteAttribute("xsi:nil", "true");
    }
    FStack = saved;
    End();
  }

  // Ends a value whose parts are written.
  void Finish(TOpen& done) {
    switch (done.end) {
      // A collection opened no element and pushed no namespaces, so leaving the set of open values
      // is all that is due.
      case TOpen::Collection:
        FVisiting.erase(done.value.get());
        return;
      case TOpen::Element:
        // A class marked xml_Text can have text as well as properties. The text comes after the
        // child elements, since this runs when all parts are written.
        if (OptionsOf(done.valueType).Has(xml_Text)) {
          std::string text = done.value->GetasString();
          if (done.options.Has(xml_Base64Binary))
            FWriter.WriteString(Base64Encode(text.data(), static_cast<std::int64_t>(text.size())));
          else if (!text.empty())
            FWriter.WriteString(text);
        }
        FVisiting.erase(done.value.get());
        // Put back before the next sibling starts, so that prefixes declared on this element are
        // not used outside it.
        FStack = done.saved;
        End();
        return;
      case TOpen::Root:
        FVisiting.erase(done.value.get());
        FStack = done.saved;
        FWriter.EndElement();
        return;
    }
  }

  // Chooses between attribute and element. PartsOf asks once in each of its passes and relies on
  // the same answer, or a property would be written twice or not at all. The option xml_Attribute
  // overrides the tests below it.
  static bool AttributeTest(const TRef<IRTTIProperty>& prop, IRTTIClassInstance& value) {
    if (prop->GetXMLOptions().Has(xml_Attribute)) return true;
    TRef<IRTTIClass> type = value.GetInstanceType();
    if (type && type->IsCollection()) return IsSetOfStrings(type);
    if (value.GetPropertyCount() == 0)
      return type.get() == prop->GetPropertyType().get() && !prop->GetXMLOptions().Has(xml_Element);
    return false;
  }

  static std::string AttributeText(IRTTIClassInstance& value) {
    if (!IsSetOfStrings(value.GetInstanceType())) return value.GetasString();
    auto* collection = InterfaceCast<IRTTICollectionInstance>(&value);
    std::string text;
    int count = collection ? collection->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
      TRef<IRTTIClassInstance> element = collection->GetElements(i);
      // A null element after the first word adds an empty one: {a, null, b} gives "a", two blanks,
      // "b". The reader skips empty words, so it gets back a and b.
      if (!text.empty()) text += ' ';
      text += element ? element->GetasString() : std::string();
    }
    return text;
  }

  // Writes the value's attributes and answers the elements its properties make, in order.
  std::vector<TPart> PartsOf(IRTTIClassInstance& value, const std::string& ns) {
    std::vector<TPart> parts;
    TRef<IRTTIClass> type = value.GetInstanceType();
    std::string classNs = type ? type->DerivedNamespaceURI() : std::string();
    int count = type ? type->GetPropertyCount() : 0;
    std::vector<TRef<IRTTIProperty>> props;
    std::vector<TRef<IRTTIClassInstance>> values;
    // The values are fetched once and both passes work on the same ones, with positions in `props`
    // and `values` matching.
    for (int i = 0; i < count; ++i) {
      props.push_back(type->GetProperties(i));
      values.push_back(value.GetPropertyValue(i));
    }
    for (size_t i = 0; i < props.size(); ++i) {
      if (!props[i] || !values[i] || !AttributeTest(props[i], *values[i])) continue;
      std::string attrNs = props[i]->GetXMLNamespaceURI();
      if (attrNs.empty()) attrNs = classNs;
      std::string prefix, uri;
      // An attribute in the same namespace as its element goes without a prefix; others are
      // resolved as element names are.
      if (attrNs != ns) Resolve(attrNs, prefix, uri);
      FWriter.WriteAttributeNS(prefix, props[i]->GetName(), uri, AttributeText(*values[i]));
    }
    std::vector<TRef<IInterface>> ordering = value.GetOrdering();
    std::vector<TRef<IInterface>> orderingProps = value.GetOrderingProps();
    std::unordered_set<const void*> ordered;
    // The two lists run in parallel, a value and the property it came from, and the shorter one
    // bounds the loop. These parts go first, so elements of different properties that were mixed
    // in the document, such as b1, a1, b2, keep that order.
    for (size_t i = 0; i < ordering.size() && i < orderingProps.size(); ++i) {
      auto* prop = InterfaceCast<IRTTIProperty>(orderingProps[i].get());
      auto* member = InterfaceCast<IRTTIClassInstance>(ordering[i].get());
      if (!prop) continue;
      ordered.insert(member);
      std::string propNs = prop->GetXMLNamespaceURI();
      if (propNs.empty()) propNs = classNs;
      parts.push_back({prop->GetName(), propNs, TRef<IRTTIClassInstance>(member),
                       ElementTypeOf(prop->GetPropertyType()), prop->GetXMLOptions()});
    }
    for (size_t i = 0; i < props.size(); ++i) {
      if (!props[i] || !values[i] || AttributeTest(props[i], *values[i])) continue;
      std::string name = props[i]->GetXMLElementName();
      if (name.empty()) name = props[i]->GetName();
      std::string propNs = props[i]->GetXMLNamespaceURI();
      if (propNs.empty()) propNs = classNs;
      TRef<IRTTIClass> valueType = values[i]->GetInstanceType();
      // Once an ordering exists, an ordered collection adds only what the ordering lacks: with x
      // and y recorded and x, y, z in the collection, z alone is appended here. Without an
      // ordering the collection goes below as one part.
      if (props[i]->GetXMLOptions().Has(xml_Ordered) && !ordering.empty() && valueType &&
          valueType->IsCollection()) {
        auto* collection = InterfaceCast<IRTTICollectionInstance>(values[i].get());
        int n = collection ? collection->GetCount() : 0;
        for (int k = 0; k < n; ++k) {
          TRef<IRTTIClassInstance> member = collection->GetElements(k);
          if (ordered.count(member.get())) continue;
          parts.push_back({name, propNs, member, ElementTypeOf(props[i]->GetPropertyType()),
                           props[i]->GetXMLOptions()});
        }
        continue;
      }
      // The declared class here is that of the whole property; for a collection, Begin takes the
      // element class from it.
      parts.push_back({name, propNs, values[i], props[i]->GetPropertyType(), props[i]->GetXMLOptions()});
    }
    return parts;
  }

  IXMLTextWriter& FWriter;
  bool FCanonical;
  // The values open, innermost last: a value nested without bound is written without a native
  // frame per level.
  std::vector<TOpen> FOpen;
  // Namespace of the root's class, set by WriteRoot and unchanged after that. Names in it are
  // written without a prefix.
  std::string FDefault;
  // Each push links to the stack before it, so restoring is a matter of assigning the saved
  // reference.
  TRef<INamespaceStack> FStack;
  // Holds the values from the root down to the current one, not all those ever written. It detects
  // cycles, and its size is the nesting depth.
  std::unordered_set<const void*> FVisiting;
};

// Fills instances from a forward-only reader by recursion between ReadElements and ReadElement.
// Unknown names, types and namespaces are reported and reading goes on, while exceptions end it.
class TXMLModelReader {
 public:
  // With rootAsProperty the flag starts out true, so the first element is looked up as a property
  // of the instance passed as parent. Otherwise the first element stands for FRoot, whatever its
  // name.
  TXMLModelReader(IXMLTextReader& reader, bool rootAsProperty, TStringList* errors)
      : FReader(reader), FRootRead(rootAsProperty), FErrors(errors) {}

  void Read(const TRef<IRTTIClassInstance>& instance) {
    // Moves onto the first node, which ReadElements expects to stand on. If there is none, the
    // instance is left untouched.
    if (!FReader.Read()) return;
    ReadElements(instance, nullptr, 0);
  }

  void Report(const std::string& problem) {
    if (FErrors) FErrors->Add(problem);
    QDLogger().SendString("XML reader problem", problem);
  }

 private:
  // An unknown type name is reported and the declared class used in its place, unlike GetXMLType,
  // which throws.
  TRef<IRTTIClass> Descendant(const TRef<IRTTIClass>& type, const std::string& name) {
    if (name.empty() || !type) return type;
    if (type->GetName() == name) return type;
    TRef<IRTTIClass> found = type->FindDescendant(name);
    if (found) return found;
    Report(FReader.GetPath() + ": " + name + " is not a descendant of " + type->GetName());
    return type;
  }

  static TRef<IRTTIClassInstance> NewInstance(const TRef<IRTTIClass>& type) {
    return type ? TOCLAny::CreateFromClass(type) : nullptr;
  }

  // Skips the element the reader stands on with its content.
  void SkipContent(bool empty) {
    if (empty) return;
    // Counts open elements, starting with the current one. An empty element brings no end node and
    // so must not be counted. The reader stops on the matching end tag, from where the caller's
    // next Read goes on.
    int depth = 1;
    while (depth > 0 && FReader.Read()) {
      if (FReader.GetNodeType() == XML_READER_TYPE_ELEMENT && !FReader.GetIsEmpty()) ++depth;
      if (FReader.GetNodeType() == XML_READER_TYPE_END_ELEMENT) --depth;
    }
  }

  void ReadElements(const TRef<IRTTIClassInstance>& parent, const TRef<IRTTIProperty>& parentProp,
                    int depth) {
    if (depth > kXMLMaxDepth) throw EOCLException("nesting too deep at %s", {FReader.GetPath()});
    // Starts on a node that has already been read, so the body comes before Read. It returns
    // standing on the parent's end tag without consuming it, and ReadElement must likewise leave
    // the reader on the last node of its element, or siblings would be lost.
    do {
      switch (FReader.GetNodeType()) {
        case XML_READER_TYPE_ELEMENT:
          ReadElement(parent, depth);
          break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
          // Without a parent, as inside an element marked nil, text is ignored.
          if (parent) ReadText(parent, parentProp, FReader.GetNodeType() == XML_READER_TYPE_CDATA);
          break;
        case XML_READER_TYPE_END_ELEMENT:
          return;
        default:
          break;
      }
    } while (FReader.Read());
  }

  // The option checks only produce reports; the text is set in either case. They are skipped when
  // there is no property, as for the root and for "item" elements.
  void ReadText(const TRef<IRTTIClassInstance>& parent, const TRef<IRTTIProperty>& prop, bool cdata) {
    if (prop) {
      TRef<IRTTIClass> type = prop->GetPropertyType();
      TXML_Options options = prop->GetXMLOptions(), typeOptions = OptionsOf(type);
      std::string typeName = type ? type->GetName() : std::string();
      if (!cdata && !(type && type->IsCollection()) && !options.Has(xml_Element) &&
          !typeOptions.Has(xml_Element) && !options.Has(xml_Ordered) && !options.Has(xml_Text) &&
          !typeOptions.Has(xml_Text))
        Report(FReader.GetPath() + ": property " + prop->GetName() + ":" + typeName +
               " does not have xml_Element option set.");
      if (cdata && !options.Has(xml_cdata) && !typeOptions.Has(xml_cdata))
        Report(FReader.GetPath() + ": property " + prop->GetName() + ":" + typeName +
               " does not have xml_cdata option set.");
    }
    parent->SetasString(FReader.GetValue());
  }

  void ReadElement(const TRef<IRTTIClassInstance>& parent, int depth) {
    // These are taken before the loop below moves the reader onto the attributes, where the same
    // calls would speak of an attribute and not of the element.
    bool empty = FReader.GetIsEmpty();
    bool hasAttributes = FReader.HasAttributes();
    std::string ns = FReader.GetNamespaceURI();
    std::string local = FReader.GetLocalname();
    std::string xsiType;
    bool nil = false;
    if (hasAttributes) {
      for (bool more = FReader.MoveToFirstAttribute(); more; more = FReader.MoveToNextAttribute()) {
        std::string name = FReader.GetName();
        // The type and the nil mark are needed before an instance can be made. The other
        // attributes need that instance, so ReadAttributes walks them a second time.
        if (name == "xsi:type") xsiType = ReadTypeName(FReader.GetValue());
        if (name == "xsi:nil" && FReader.GetValue() == "true") nil = true;
      }
    }
    TRef<IRTTIClassInstance> instance;
    TRef<IRTTIProperty> prop;
    bool known = true;
    if (!FRootRead) {
      instance = FRoot;
      FRootRead = true;
    } else if (parent) {
      TRef<IRTTIClass> parentType = parent->GetInstanceType();
      prop = parentType ? parentType->GetPropertyByName(local) : nullptr;
      if (!prop && parentType) {
        // An element name that is not a property as it stands is tried again as an identifier. On
        // success `local` is replaced too, since the property is set under that name below.
        std::string ident = MakeIdentifier(local);
        prop = parentType->GetPropertyByName(ident);
        if (prop) local = ident;
      }
      if (prop) {
        std::string parentNs = parentType->DerivedNamespaceURI();
        TRef<IRTTIClass> propType = prop->GetPropertyType();
        // The namespace is checked when the parent's class has one. It must then be that of the
        // class or of the property; otherwise the element is reported and skipped with its
        // content.
        if (ns != parentNs && !parentNs.empty() && ns != prop->GetXMLNamespaceURI()) {
          Report(FReader.GetPath() + ": namespace " + ns + " is not recognized.");
          known = false;
        } else if (propType && propType->IsCollection()) {
          // The first element of this name may have to create the collection; the following ones
          // are added to the one found.
          TRef<IRTTIClassInstance> holder = parent->GetPropertyByName(local);
          if (!holder) holder = parent->CreateProperty(local);
          auto* collection = InterfaceCast<IRTTICollectionInstance>(holder.get());
          if (collection) {
            TRef<IRTTIClass> memberType = Descendant(ElementTypeOf(propType), xsiType);
            if (!nil) instance = NewInstance(memberType);
            // Remembers the document order across properties, which PartsOf uses when writing. A
            // nil element has no instance to record but is still added to the collection as null.
            if (instance && prop->GetXMLOptions().Has(xml_Ordered)) parent->AddOrdering(instance, prop);
            collection->Add(instance);
          }
        } else {
          TRef<IRTTIClass> type = Descendant(propType, xsiType);
          // A value declared "Any" that names no type is read as a "Tuple" if that class is a
          // descendant.
          if (xsiType.empty() && type && type->GetName() == "Any") {
            TRef<IRTTIClass> tuple = type->FindDescendant("Tuple");
            if (tuple) type = tuple;
          }
          if (!nil) instance = NewInstance(type);
          parent->SetPropertyByName(local, instance);
        }
      } else if (InterfaceCast<IRTTICollectionInstance>(parent.get()) && local == "item") {
        TRef<IRTTIClass> memberType = Descendant(ElementTypeOf(parent->GetInstanceType()), xsiType);
        if (!nil) instance = NewInstance(memberType);
        InterfaceCast<IRTTICollectionInstance>(parent.get())->Add(instance);
      } else {
        Report(FReader.GetPath() + ": " + local + " is not a property of " +
               (parentType ? parentType->GetName() : std::string()));
        known = false;
      }
    } else {
      // Reached inside an element that produced no instance, such as a nil one. Its children are
      // skipped without a report.
      known = false;
    }
    auto* node = dynamic_cast<TxmlNode*>(AsOCLAny(instance.get()));
    if (node) {
      // The node takes the element's attributes and content as they stand.
      node->ReadFromXML(FReader, empty, hasAttributes);
      return;
    }
    if (hasAttributes && instance) ReadAttributes(instance);
    if (!known) {
      SkipContent(empty);
      return;
    }
    // An empty element has no end node. Reading on here would run into its siblings and take them
    // for its content.
    if (empty) return;
    if (!FReader.Read()) return;
    // The property goes along so that ReadText can check its options. The instance may be null
    // here, in which case the content is passed over.
    ReadElements(instance, prop, depth + 1);
  }

  void ReadAttributes(const TRef<IRTTIClassInstance>& instance) {
    TRef<IRTTIClass> type = instance->GetInstanceType();
    for (bool more = FReader.MoveToFirstAttribute(); more; more = FReader.MoveToNextAttribute()) {
      std::string qualified = FReader.GetName();
      std::string prefix = FReader.GetPrefix();
      // Namespace declarations and the xsi and xml attributes are not data; xsi:type and xsi:nil
      // were dealt with in ReadElement.
      if (qualified == "xmlns" || prefix == "xmlns" || prefix == "xsi" || prefix == "xml") continue;
      std::string local = FReader.GetLocalname();
      TRef<IRTTIProperty> prop = type ? type->GetPropertyByName(local) : nullptr;
      TRef<IRTTIClassInstance> target;
      if (prop) {
        std::string attrNs = FReader.GetNamespaceURI();
        TRef<IRTTIClass> propType = prop->GetPropertyType();
        std::string typeNs = propType ? propType->DerivedNamespaceURI() : std::string();
        // An attribute without a prefix has no namespace and passes. A prefixed one must match the
        // namespace of the property's class or of the property itself.
        if (!attrNs.empty() && attrNs != typeNs && attrNs != prop->GetXMLNamespaceURI()) {
          Report(FReader.GetPath() + "@" + qualified + ": namespace " + attrNs + " is not recognized.");
          continue;
        }
        target = NewInstance(propType);
        instance->SetPropertyByName(local, target);
      } else if (local == "value") {
        target = instance;
      } else {
        Report(FReader.GetPath() + "@" + qualified + ": " + qualified + " not a property of " +
               (type ? type->GetName() : std::string()));
        continue;
      }
      if (!target) continue;
      std::string value = FReader.GetValue();
      if (IsSetOfStrings(target->GetInstanceType())) {
        auto* collection = InterfaceCast<IRTTICollectionInstance>(target.get());
        // Starts from an empty set, so words from the attribute are not added to elements the
        // collection already had.
        if (auto* c = dynamic_cast<TOCLCollection*>(AsOCLAny(target.get()))) c->Clear();
        size_t start = 0;
        // With "a", two blanks and "b", the words start at 0, 2 and 3; the one at 2 is empty and
        // is skipped, leaving a and b. An empty attribute gives an empty set.
        while (start <= value.size()) {
          size_t blank = value.find(' ', start);
          if (blank == std::string::npos) blank = value.size();
          if (blank > start) {
            TRef<IRTTIClassInstance> word = NewInstance(ElementTypeOf(target->GetInstanceType()));
            if (word) word->SetasString(value.substr(start, blank - start));
            collection->Add(word);
          }
          start = blank + 1;
        }
      } else {
        target->SetasString(value);
      }
    }
  }

 public:
  // Must be set before Read when rootAsProperty is false, because the first element is then read
  // into it.
  TRef<IRTTIClassInstance> FRoot;

 private:
  IXMLTextReader& FReader;
  bool FRootRead;
  TStringList* FErrors;
};

}  // namespace

void WriteToXMLWriter(const std::string& elementName, const TRef<IRTTIClassInstance>& instance,
                      IXMLTextWriter& writer, bool rootAsProperty, bool canonical) {
  TXMLModelWriter(writer, canonical).WriteRoot(elementName, instance, rootAsProperty);
}

void ReadFromXMLReader(const TRef<IRTTIClassInstance>& instance, IXMLTextReader& reader,
                       bool rootAsProperty, TStringList* errors) {
  TXMLModelReader modelReader(reader, rootAsProperty, errors);
  modelReader.FRoot = instance;
  try {
    // The instance enters either as the parent whose property the root element is, or through
    // FRoot as the root element itself.
    modelReader.Read(rootAsProperty ? instance : nullptr);
  } catch (const Exception& e) {
    // A failure is both reported and raised again, so a caller with an error list finds it there
    // and still gets an exception. What was read up to then stays in the instance.
    std::string path = reader.GetPath();
    modelReader.Report("XML reader exception " + e.ClassName() + ": " + e.Message() + ": " + path);
    RaiseOuterException(EebRTTIException("XML reader exception %s: %s at %s", {e.ClassName(), e.Message(), path}));
  }
}

TRef<IRTTIClassInstance> OCLCreateFromXML(IXMLTextReader& reader, const TRef<IRTTIClass>& aClass,
                                          bool rootAsProperty, TStringList* errors) {
  // The class is fixed by the caller: an xsi:type on the root element does not change what is
  // created. A failed read throws, so no half-read instance is returned.
  TRef<IRTTIClassInstance> made = TOCLAny::CreateFromClass(aClass);
  ReadFromXMLReader(made, reader, rootAsProperty, errors);
  return made;
}

void TOCLAny::WriteToXML(const TRef<IXMLTextWriter>& writer, bool rootAsProperty,
                         const std::string& elementName, bool canonical) {
  ::halyard::WriteToXMLWriter(elementName, Self(), *writer, rootAsProperty, canonical);
  // The writer is closed here, so it serves for one document. WriteToXMLWriter leaves it open for
  // callers that have more to do with it.
  writer->Close();
}

std::string TOCLAny::asXML(const std::string& elementName) {
  std::string out;
  // Without indentation: the indenting writer puts blanks into mixed content (XMLAny text parts).
  TRef<IXMLTextWriter> writer = TXMLTextWriter::CreateForString(out, false, false);
  // This call also closes the writer, so `out` is returned after the writing has ended.
  WriteToXML(writer, false, elementName, true);
  return out;
}

}  // namespace halyard
