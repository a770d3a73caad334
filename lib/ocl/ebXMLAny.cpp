// The package "XMLAny" and its values' XML reading and writing.
#include "ocl/ebXMLAny.h"

#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLString.h"

namespace halyard {

namespace {

// The root's content counts as level 1 and the count goes up by one per nested element, so an
// element at level 513 raises the error unless it is empty. The limit bounds the recursion of
// ReadContent.
constexpr int kXMLAnyMaxDepth = 512;

// Null once the registry is gone, so a value that outlives it answers no class instead of reaching
// into a missing registry.
TRef<IRTTIClass> XMLAnyClass(const TNativeInterfaceDesc& intf) {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  return registry ? registry->FindClassByTypeInfo(&intf) : nullptr;
}

TRef<IOCLString> XMLAnyString(const std::string& text) {
  return TRef<IOCLString>(TOCLString::CreateValued(text).get());
}

// An unset name, value or text reads as the empty string, so the writer needs no null checks of
// its own.
std::string XMLAnyText(const TRef<IOCLString>& value) { return value ? value->GetasString() : std::string(); }

// Goes through the collection interface, as the typed sequences are handed in as plain
// IOCLCollection. Callers pass fields that may still be unset and count on 0 for them.
int XMLAnyCount(IOCLCollection* collection) {
  auto* c = InterfaceCast<IRTTICollectionInstance>(collection);
  return c ? c->GetCount() : 0;
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Classes

const TOCLFactory& TxmlAttribute::Factory() {
  return OCLFactoryOf<TxmlAttribute>("TxmlAttribute", &IxmlAttributeDesc);
}

TRef<TxmlAttribute> TxmlAttribute::CreateValued(const TRef<IOCLString>& name, const TRef<IOCLString>& value) {
  auto made = MakeRef<TxmlAttribute>();
  made->Fname = name;
  made->Fvalue = value;
  return made;
}

TRef<IRTTIClass> TxmlAttribute::DoGetInstanceType() { return XMLAnyClass(IxmlAttributeDesc); }

// The template has no general body for this method, so a further element type needs its own
// specialization beside these two.
template <>
TRef<IRTTIClass> TXMLAnySequence<ISequence_xmlAttribute_, IxmlAttribute>::DoGetInstanceType() {
  return XMLAnyClass(ISequence_xmlAttribute_Desc);
}
template <>
TRef<IRTTIClass> TXMLAnySequence<ISequence_xmlNode_, IxmlNode>::DoGetInstanceType() {
  return XMLAnyClass(ISequence_xmlNode_Desc);
}

const TOCLFactory& TSequence_xmlAttribute_::Factory() {
  return OCLFactoryOf<TSequence_xmlAttribute_>("TSequence_xmlAttribute_", &ISequence_xmlAttribute_Desc);
}

const TOCLFactory& TSequence_xmlNode_::Factory() {
  return OCLFactoryOf<TSequence_xmlNode_>("TSequence_xmlNode_", &ISequence_xmlNode_Desc);
}

const TOCLFactory& TxmlNode::Factory() { return OCLFactoryOf<TxmlNode>("TxmlNode", &IxmlNodeDesc); }

// The sequences are taken as given: the writer copes with fewer or more text parts than there are
// nodes.
TRef<TxmlNode> TxmlNode::CreateValued(const TRef<IOCLString>& name,
                                      const TRef<ISequence_String_>& textParts,
                                      const TRef<ISequence_xmlAttribute_>& attributes,
                                      const TRef<ISequence_xmlNode_>& nodes) {
  auto made = MakeRef<TxmlNode>();
  made->Fname = name;
  made->Ftext_parts = textParts;
  made->Fattributes = attributes;
  made->Fnodes = nodes;
  return made;
}

TRef<IRTTIClass> TxmlNode::DoGetInstanceType() { return XMLAnyClass(IxmlNodeDesc); }

// ----------------------------------------------------------------------------------------------
// XML

void TxmlNode::ReadAttributes(IXMLTextReader& reader, bool hasAttributes) {
  if (!hasAttributes) return;
  auto attributes = MakeRef<TSequence_xmlAttribute_>();
  for (bool more = reader.MoveToFirstAttribute(); more; more = reader.MoveToNextAttribute()) {
    TRef<TxmlAttribute> attribute = TxmlAttribute::CreateValued(XMLAnyString(reader.GetName()),
                                                                XMLAnyString(reader.GetValue()));
    attributes->Add(TRef<IOCLAny>(static_cast<IxmlAttribute*>(attribute.get())));
  }
  // Replaces an earlier sequence, whereas ReadContent appends to the nodes and text parts already
  // there. Without attributes the field stays as it was, null in a new node.
  Fattributes = TRef<ISequence_xmlAttribute_>(attributes.get());
}

void TxmlNode::ReadFromXML(IXMLTextReader& reader) {
  ReadFromXML(reader, reader.GetIsEmpty(), reader.HasAttributes());
}

void TxmlNode::ReadFromXML(IXMLTextReader& reader, bool empty, bool hasAttributes) {
  ReadAttributes(reader, hasAttributes);
  // An empty element has no end tag of its own. Reading on for <b/> in <a><b/><c/></a> would make
  // c a child of b and use up the end of a.
  if (!empty) ReadContent(reader, 1);
}

void TxmlNode::ReadContent(IXMLTextReader& reader, int depth) {
  if (depth > kXMLAnyMaxDepth) throw EOCLException("nesting too deep at %s", {reader.GetPath()});
  // A nested call consumes its child's end tag, so the end tag seen in this loop is this node's
  // own. Input that stops early ends the loop too, keeping what was read.
  while (reader.Read()) {
    switch (reader.GetNodeType()) {
      case XML_READER_TYPE_ELEMENT: {
        // Asked before ReadAttributes moves the reader off the element and onto its attributes.
        bool empty = reader.GetIsEmpty();
        auto child = MakeRef<TxmlNode>();
        child->Fname = XMLAnyString(reader.GetName());
        if (!Fnodes) Fnodes = TRef<ISequence_xmlNode_>(MakeRef<TSequence_xmlNode_>().get());
        // The child joins its parent before it is filled, so an exception further down still
        // leaves the part read so far in the tree.
        InterfaceCast<IRTTICollectionInstance>(Fnodes.get())
            ->Add(TRef<IRTTIClassInstance>(static_cast<IxmlNode*>(child.get())));
        child->ReadAttributes(reader, reader.HasAttributes());
        if (!empty) child->ReadContent(reader, depth + 1);
        break;
      }
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
      // Whitespace between elements is kept as text, so indentation comes back when the node is
      // written.
      case XML_READER_TYPE_WHITESPACE: {
        if (!Ftext_parts) Ftext_parts = TRef<ISequence_String_>(MakeRef<TSequence_String_>().get());
        // Pads with empty parts for children that had no text before them. In x<b/><c/>y, "x"
        // becomes part 0; at "y" there are two nodes and one part, so one empty part is added and
        // "y" lands at index 2.
        int nodes = XMLAnyCount(Fnodes.get());
        while (XMLAnyCount(Ftext_parts.get()) < nodes) Ftext_parts->Add(std::string());
        // Data split by a comment or processing instruction joins the part it belongs to.
        if (XMLAnyCount(Ftext_parts.get()) > nodes) {
          auto* parts = InterfaceCast<IRTTICollectionInstance>(Ftext_parts.get());
          int last = parts->GetCount() - 1;
          parts->SetElements(last, TRef<IRTTIClassInstance>(
                                       XMLAnyString(XMLAnyText(Ftext_parts->GetItemsString(last)) + reader.GetValue()).get()));
        } else {
          Ftext_parts->Add(reader.GetValue());
        }
        break;
      }
      case XML_READER_TYPE_END_ELEMENT:
        return;
      // Comments and processing instructions are dropped and do not come back on writing.
      default:
        break;
    }
  }
}

void TxmlNode::WriteToXMLWriter(IXMLTextWriter& writer, const std::string& elementName) {
  writer.StartElement(elementName);
  int attributes = XMLAnyCount(Fattributes.get());
  for (int i = 0; i < attributes; ++i) {
    TRef<IxmlAttribute> attribute = Fattributes->GetItemsxmlAttribute(i);
    // Attributes have to be written before any text or child, while the start tag is still open.
    if (attribute) writer.WriteAttribute(XMLAnyText(attribute->Getname()), XMLAnyText(attribute->Getvalue()));
  }
  int nodes = XMLAnyCount(Fnodes.get());
  int parts = XMLAnyCount(Ftext_parts.get());
  // Indexes past the end and empty padding parts write nothing.
  auto part = [&](int k) {
    if (k < parts) {
      std::string text = XMLAnyText(Ftext_parts->GetItemsString(k));
      if (!text.empty()) writer.WriteString(text);
    }
  };
  for (int k = 0; k < nodes; ++k) {
    part(k);
    TRef<IxmlNode> child = Fnodes->GetItemsxmlNode(k);
    // A null child or another implementation of IxmlNode is skipped, though the text part before
    // it has already been written.
    auto* node = dynamic_cast<TxmlNode*>(child.get());
    if (node) node->WriteToXMLWriter(writer, XMLAnyText(node->Fname));
  }
  // A node filled by reading has at most one part here, the text after its last child. Sequences
  // set by hand may hold more, which are written one after another.
  for (int k = nodes; k < parts; ++k) part(k);
  // The counts decide, not the text: a node whose one part is an empty string still gets a full
  // end tag.
  if (nodes == 0 && parts == 0)
    writer.EndElement();
  else
    writer.FullEndElement();
}

// ----------------------------------------------------------------------------------------------
// Registration

void RegisterXMLAnyPackage() {
  TOCLClassRegistry& registry = OCLRegistry();
  registry.RegisterPackage("XMLAny", {});
  registry.AddIntf("XMLAny::Sequence(xmlAttribute)", ISequence_xmlAttribute_Desc);
  registry.AddIntf("XMLAny::Sequence(xmlNode)", ISequence_xmlNode_Desc);
  registry.AddIntf("XMLAny::xmlAttribute", IxmlAttributeDesc);
  registry.AddIntf("XMLAny::xmlNode", IxmlNodeDesc);
  // The descriptors registered here are the keys by which XMLAnyClass finds a value's class. The
  // sequences also name the descriptor of their elements; the two plain classes have none to name.
  registry.RegisterRTTIInterface("XMLAny::Sequence(xmlAttribute)", ISequence_xmlAttribute_Desc,
                                 &TSequence_xmlAttribute_::Factory(), &IxmlAttributeDesc);
  registry.RegisterRTTIInterface("XMLAny::Sequence(xmlNode)", ISequence_xmlNode_Desc,
                                 &TSequence_xmlNode_::Factory(), &IxmlNodeDesc);
  registry.RegisterRTTIInterface("XMLAny::xmlAttribute", IxmlAttributeDesc, &TxmlAttribute::Factory(), nullptr);
  registry.RegisterRTTIInterface("XMLAny::xmlNode", IxmlNodeDesc, &TxmlNode::Factory(), nullptr);
}

void UnregisterXMLAnyPackage() {
  // Does nothing when the registry is already gone, so shutdown may run in either order.
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  if (registry) registry->UnregisterPackage("XMLAny");
}

}  // namespace halyard
