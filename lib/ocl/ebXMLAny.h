// The package "XMLAny": any XML content as values. An element is an xmlNode (name, text parts,
// attributes, child nodes), an attribute an xmlAttribute (name, value); each has a typed Sequence.
// Text part k is the character data before child k; the part at count(nodes) follows the last
// child. `text` of a node answers null: it is declared and computes nothing.
#pragma once

#include <string>

#include "XML/XMLIOFactory.h"
#include "ocl/ISequence_xmlAttribute_Gen.h"
#include "ocl/ISequence_xmlNode_Gen.h"
#include "ocl/IxmlAttributeGen.h"
#include "ocl/IxmlNodeGen.h"
#include "ocl/ebOCLCollections.h"

namespace halyard {

class TxmlAttribute : public TOCLAny, public virtual IxmlAttribute {
 public:
  static const TOCLFactory& Factory();
  TxmlAttribute() = default;
  static TRef<TxmlAttribute> CreateValued(const TRef<IOCLString>& name, const TRef<IOCLString>& value);

  TRef<IOCLString> Getname() override { return Fname; }
  TRef<IOCLString> Getvalue() override { return Fvalue; }
  void Setname(const TRef<IOCLString>& value) override { Fname = value; }
  void Setvalue(const TRef<IOCLString>& value) override { Fvalue = value; }

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;

 private:
  TRef<IOCLString> Fname;
  TRef<IOCLString> Fvalue;
};

// A Sequence of the XMLAny package: its class is the registered one, whatever it is given.
template <class Intf, class Element>
class TXMLAnySequence : public TOCLSequence, public virtual Intf {
 public:
  TXMLAnySequence() = default;
  using TOCLCollection::SetItems;
  void SetItems(std::int32_t index, const TRef<Element>& value) override {
    TOCLCollection::SetItems(index, TRef<IOCLAny>(value.get()));
  }
  // Element `index` as Element: null for a null element or another kind.
  TRef<Element> ItemAt(int index) {
    TRef<IOCLAny> element = GetItems(index);
    return TRef<Element>(element ? InterfaceCast<Element>(element.get()) : nullptr);
  }

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;
};

class TSequence_xmlAttribute_ : public TXMLAnySequence<ISequence_xmlAttribute_, IxmlAttribute> {
 public:
  static const TOCLFactory& Factory();
  TRef<TOCLCollection> NewEmpty() override { return MakeRef<TSequence_xmlAttribute_>(); }
  TRef<IxmlAttribute> GetItemsxmlAttribute(std::int32_t index) override { return ItemAt(index); }
};

class TSequence_xmlNode_ : public TXMLAnySequence<ISequence_xmlNode_, IxmlNode> {
 public:
  static const TOCLFactory& Factory();
  TRef<TOCLCollection> NewEmpty() override { return MakeRef<TSequence_xmlNode_>(); }
  TRef<IxmlNode> GetItemsxmlNode(std::int32_t index) override { return ItemAt(index); }
};

class TxmlNode : public TOCLAny, public virtual IxmlNode {
 public:
  static const TOCLFactory& Factory();
  TxmlNode() = default;
  static TRef<TxmlNode> CreateValued(const TRef<IOCLString>& name,
                                     const TRef<ISequence_String_>& textParts,
                                     const TRef<ISequence_xmlAttribute_>& attributes,
                                     const TRef<ISequence_xmlNode_>& nodes);

  TRef<IOCLString> Getname() override { return Fname; }
  TRef<ISequence_String_> Gettext_parts() override { return Ftext_parts; }
  TRef<ISequence_xmlAttribute_> Getattributes() override { return Fattributes; }
  TRef<ISequence_xmlNode_> Getnodes() override { return Fnodes; }
  void Setname(const TRef<IOCLString>& value) override { Fname = value; }
  void Settext_parts(const TRef<ISequence_String_>& value) override { Ftext_parts = value; }
  void Setattributes(const TRef<ISequence_xmlAttribute_>& value) override { Fattributes = value; }
  void Setnodes(const TRef<ISequence_xmlNode_>& value) override { Fnodes = value; }
  TRef<IOCLString> text() override { return nullptr; }

  // Fills the node from the element the reader stands on (its attributes and content, up to
  // its end); the element's own name is the caller's. Content nested deeper than 512 elements
  // raises "nesting too deep at %s".
  void ReadFromXML(IXMLTextReader& reader);
  // The same with the element's emptiness and attributes noted before its attributes were visited (the
  // reader answers them only on the element itself).
  void ReadFromXML(IXMLTextReader& reader, bool empty, bool hasAttributes);
  // Writes the node as the element `elementName` (children under their own names). A node
  // without children or text parts is an empty element.
  void WriteToXMLWriter(IXMLTextWriter& writer, const std::string& elementName);

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;

 private:
  void ReadContent(IXMLTextReader& reader, int depth);
  void ReadAttributes(IXMLTextReader& reader, bool hasAttributes);

  TRef<IOCLString> Fname;
  TRef<ISequence_String_> Ftext_parts;
  TRef<ISequence_xmlAttribute_> Fattributes;
  TRef<ISequence_xmlNode_> Fnodes;
};

// Registers the package "XMLAny" and its four classes in the registry; run after the registry
// is created (CreateOCLRegistry does, once RegisterOCL has run).
void RegisterXMLAnyPackage();
void UnregisterXMLAnyPackage();

}  // namespace halyard
