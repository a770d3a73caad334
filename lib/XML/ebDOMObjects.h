// The lightweight DOM's container (TebDOM: one light XML document, its text form, files and the
// namespace declarations on its root), its document node and the implementation object.
// Renderers make one DOM per page with NewDOM(), build on it and take the page from asString.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "XML/ebDOMLite.h"

namespace halyard {

class TXMLDoc;
class TebDocument;

// The container of one light document.
class IebDOM : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{C8CBEAC5-0F16-4077-9E63-EE61BEF03E71}";
  // The one document node, made on first use.
  virtual TRef<IebDocument> GetDocument() = 0;
  // Declares the prefix on the root element unless it is declared already.
  virtual void AddNamespace(std::string_view prefix, std::string_view namespaceURI) = 0;
  virtual std::string GetasString() = 0;
  // The light document itself, still owned by the DOM.
  virtual TXMLDoc* GetDocumentObject() = 0;
  virtual void LoadfromFile(const std::string& fileName) = 0;
  // The part after the first colon of the first root attribute whose value is the URI.
  virtual std::string namespaceURItoPrefix(std::string_view namespaceURI) = 0;
  // The element holding the node among its element children; null when none does.
  virtual TXMLNode* ParentForNode(const TXMLNode* node) = 0;
  virtual std::string prefixToNamespaceURI(std::string_view prefix) = 0;
  virtual void SaveToFile(const std::string& fileName) = 0;
  // Parses the text; a text that does not parse leaves the document as it was.
  virtual void SetasString(std::string_view value) = 0;
};

// The container: owns the light document and the document node. Node objects hold it counted.
// Replacing the document (SetasString, LoadfromFile, createDocument) makes every node object
// that pointed into the old tree raise EDOMException 11.
class TebDOM : public TebInterfacedObject, public virtual IebDOM {
 public:
  TebDOM();
  ~TebDOM() override;

  TRef<IebDocument> GetDocument() override;
  void AddNamespace(std::string_view prefix, std::string_view namespaceURI) override;
  std::string GetasString() override;
  TXMLDoc* GetDocumentObject() override;
  void LoadfromFile(const std::string& fileName) override;
  std::string namespaceURItoPrefix(std::string_view namespaceURI) override;
  TXMLNode* ParentForNode(const TXMLNode* node) override;
  std::string prefixToNamespaceURI(std::string_view prefix) override;
  void SaveToFile(const std::string& fileName) override;
  void SetasString(std::string_view value) override;

  // ---- For the node objects ----
  TXMLDoc& Doc() { return *FDocumentObject; }
  void Track(TebDOMTracked* object);
  void Untrack(TebDOMTracked* object);
  // Tells every tracked object that the nodes are destroyed.
  void NodesDestroyed(const TDOMNodes& nodes);
  bool IsReferenced(const TDOMNodes& nodes) const;
  // Free nodes whose owner went while other node objects still point into them.
  TebFreeNodes& Orphans() { return FOrphans; }
  // Keeps a free-node holder, and the nodes it holds, until the DOM goes; asks for no memory.
  void KeepOrphans(std::unique_ptr<TebFreeNodes> holder) noexcept;
  // Replaces the root element by `replace` (which must not raise after changing the tree),
  // telling the node objects of the old tree.
  template <class F>
  void ReplaceTree(F replace);
  // The node whose child list holds `node`, searched in the document tree; null when none.
  TXMLNode* FindHoldingNode(const TXMLNode* node);

 private:
  std::unique_ptr<TXMLDoc> FDocumentObject;
  TebDocument* FDOMInterface = nullptr;
  TebFreeNodes FOrphans;
  TebFreeNodes* FKeptHolders = nullptr;  // linked through NextKept; owned
  TebDOMTracked* FTracked = nullptr;
};

template <class F>
void TebDOM::ReplaceTree(F replace) {
  TDOMNodeSet oldTree;
  if (FDocumentObject->HasRoot()) CollectDOMSubtree(FDocumentObject->Root(), true, oldTree);
  replace();
  NodesDestroyed(oldTree);
}

// The document node. It stands for the current root element of its DOM's light document (taken
// afresh on every use), and is contained in its DOM.
class TebDocument : public TebNode, public virtual IebDocument {
 public:
  explicit TebDocument(TebDOM& dom);

  TRef<IebDOM> GetDOM() override;
  TXMLNode* GetXMLNode() override;

  TRef<IebDocumentType> GetdocType() override;
  TRef<IebAttr> createAttribute(std::string_view name) override;
  TRef<IebAttr> createAttributeNS(std::string_view namespaceURI,
                                  std::string_view qualifiedName) override;
  TRef<IebCDATASection> createCDATASection(std::string_view data) override;
  TRef<IebComment> createComment(std::string_view data) override;
  TRef<IebDocumentFragment> createDocumentFragment() override;
  TRef<IebElement> createElement(std::string_view tagName) override;
  TRef<IebElement> createElementNS(std::string_view namespaceURI,
                                   std::string_view qualifiedName) override;
  TRef<IebEntityReference> createEntityReference(std::string_view name) override;
  TRef<IebProcessingInstruction> createProcessingInstruction(std::string_view target,
                                                             std::string_view data) override;
  TRef<IebText> createTextNode(std::string_view data) override;
  TRef<IebElement> GetdocumentElement() override;
  TRef<IebDOMImplementation> GetDOMImplementation() override;
  TRef<IebElement> getElementById(std::string_view elementId) override;
  TRef<IebNodeList> getElementsByTagName(std::string_view tagName) override;
  TRef<IebNodeList> getElementsByTagNameNS(std::string_view namespaceURI,
                                           std::string_view localName) override;
  TRef<IebNode> importNode(const TRef<IebNode>& importedNode, bool deep) override;

  TRef<IebDocumentType> docType() { return GetdocType(); }
  TRef<IebElement> documentElement() { return GetdocumentElement(); }
  TRef<IebDOMImplementation> DOMImplementation() { return GetDOMImplementation(); }
  TXMLDoc* NativeXML() const { return FNativeXML; }

 private:
  TebDOM& FOwnerDOM;
  TXMLDoc* FNativeXML;
};

// Makes documents on its DOM (which it holds counted).
class TebDOMImplementation : public TebInterfacedObject, public virtual IebDOMImplementation {
 public:
  explicit TebDOMImplementation(const TRef<IebDOM>& dom);

  bool hasFeature(std::string_view feature, std::string_view version) override;
  // Replaces the DOM's whole tree by an empty root named qualifiedName and returns the DOM's
  // document node.
  TRef<IebDocument> createDocument(std::string_view namespaceURI, std::string_view qualifiedName,
                                   const TRef<IebDocumentType>& doctype) override;
  TRef<IebDocumentType> createDocumentType(std::string_view qualifiedName,
                                           std::string_view publicId,
                                           std::string_view systemId) override;

 private:
  TRef<IebDOM> FDOM;
};

// A new DOM with an empty light document.
TRef<IebDOM> NewDOM();

}  // namespace halyard
