// The interfaces of the lightweight DOM over the light XML model (nodes, elements, attributes,
// character data, the attribute map and node lists) and EDOMException. The classes behind them
// are in XML/ebDOMLite.h; the container IebDOM is in XML/ebDOMObjects.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/ebException.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class TXMLNode;
class IebDOM;
class IebNode;
class IebAttr;
class IebElement;
class IebText;
class IebComment;
class IebDocument;
class IebDocumentType;
class IebDocumentFragment;
class IebCDATASection;
class IebProcessingInstruction;
class IebEntityReference;

// ----------------------------------------------------------------------------------------------
// Failures

// A DOM failure with its W3C DOM exception code; the message is taken as given.
class EDOMException : public EQDException {
 public:
  EDOMException(std::int8_t code, std::string message);

  std::int8_t code() const { return Fcode; }

  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  std::int8_t Fcode;
};

// The W3C DOM exception codes that this DOM raises.
constexpr std::int8_t kDOMHierarchyRequestErr = 3;
constexpr std::int8_t kDOMWrongDocumentErr = 4;
constexpr std::int8_t kDOMNotFoundErr = 8;
constexpr std::int8_t kDOMNotSupportedErr = 9;
constexpr std::int8_t kDOMInvalidStateErr = 11;
constexpr std::int8_t kDOMInvalidModificationErr = 13;
constexpr std::int8_t kDOMInvalidAccessErr = 15;

// ----------------------------------------------------------------------------------------------
// Lists

// A list of nodes: the live children of a node, or the copied result of a tag-name search.
// Positions count from 0; one outside the list raises EListError.
class IebNodeList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{8909A645-7621-4F7E-8D33-DD7B3B58949D}";
  virtual TRef<IebNode> Getitem(int index) = 0;
  virtual int Getlength() = 0;
};

// The attributes of one node, handed out as attribute snapshots.
class IebNamedNodeMap : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{E160267B-F468-45D3-AF63-F23E5BDB5889}";
  // A snapshot also when the attribute is absent (empty value).
  virtual TRef<IebNode> getNamedItem(std::string_view name) = 0;
  virtual int Getlength() = 0;
  virtual TRef<IebNode> getNamedItemNS(std::string_view namespaceURI,
                                       std::string_view localName) = 0;
  virtual TRef<IebNode> item(int index) = 0;
  // Null, raising nothing, when no attribute has the node's name.
  virtual TRef<IebNode> removeNamedItem(const TRef<IebNode>& node) = 0;
  virtual TRef<IebNode> removeNamedItemNS(std::string_view namespaceURI,
                                          std::string_view localName) = 0;
  // Adds the attribute; one of that name already present raises the light model's
  // duplicate-attribute error. Returns null.
  virtual TRef<IebNode> setNamedItem(const TRef<IebNode>& node) = 0;
  // Replaces or adds. Returns null.
  virtual TRef<IebNode> setNamedItemNS(const TRef<IebNode>& arg) = 0;
};

// Makes documents on its DOM.
class IebDOMImplementation : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{8F17D64D-3082-40AD-AFA3-E300E0BB933D}";
  virtual bool hasFeature(std::string_view feature, std::string_view version) = 0;
  virtual TRef<IebDocument> createDocument(std::string_view namespaceURI,
                                           std::string_view qualifiedName,
                                           const TRef<IebDocumentType>& doctype) = 0;
  virtual TRef<IebDocumentType> createDocumentType(std::string_view qualifiedName,
                                                   std::string_view publicId,
                                                   std::string_view systemId) = 0;
};

// ----------------------------------------------------------------------------------------------
// Nodes

// A node of the DOM. Differences from the W3C text that callers rely on: text and comment nodes
// have nodeType 1; a name without colon is its own prefix and local name; attribute nodes are
// snapshots; childNodes is live, tag-name lists are copies.
class IebNode : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{CAB101FC-DCD9-4CD7-B0B9-001515054B8D}";
  virtual std::string GetnodeName() = 0;
  // A node already in a tree is taken out of it first.
  virtual TRef<IebNode> appendChild(const TRef<IebNode>& newChild) = 0;
  virtual TRef<IebNode> cloneNode(bool deep) = 0;
  virtual TRef<IebNamedNodeMap> Getattributes() = 0;
  virtual TRef<IebNodeList> GetchildNodes() = 0;
  virtual TRef<IebNode> GetfirstChild() = 0;
  // The wrapped light-model node; null for an attribute snapshot, which wraps none.
  virtual TXMLNode* GetImplementedBy() = 0;
  virtual TRef<IebNode> GetlastChild() = 0;
  virtual std::string GetlocalName() = 0;
  virtual std::string GetnamespaceURI() = 0;
  virtual TRef<IebNode> GetnextSibling() = 0;
  virtual std::int16_t GetnodeType() = 0;
  virtual std::string GetnodeValue() = 0;
  virtual TRef<IebDocument> GetownerDocument() = 0;
  // Whether this object owns a node that is in no tree.
  virtual bool GetOwnNode() = 0;
  virtual TRef<IebNode> GetparentNode() = 0;
  virtual std::string Getprefix() = 0;
  virtual TRef<IebNode> GetpreviousSibling() = 0;
  virtual bool hasAttributes() = 0;
  virtual bool hasChildNodes() = 0;
  // Without refChild the node is appended.
  virtual TRef<IebNode> insertBefore(const TRef<IebNode>& newChild,
                                     const TRef<IebNode>& refChild) = 0;
  virtual bool isSupported(std::string_view feature, std::string_view version) = 0;
  virtual void normalize() = 0;
  virtual TRef<IebNode> removeChild(const TRef<IebNode>& oldChild) = 0;
  virtual TRef<IebNode> replaceChild(const TRef<IebNode>& newChild,
                                     const TRef<IebNode>& oldChild) = 0;
  virtual void SetOwnNode(bool value) = 0;
  virtual void Setprefix(std::string_view value) = 0;
};

// The document node: it stands for the root element of its DOM's light document.
class IebDocument : public virtual IebNode {
 public:
  static constexpr const char* kGuid = "{DF03FC9A-AE5B-4C11-9795-76089BBFDB86}";
  virtual TRef<IebDocumentType> GetdocType() = 0;
  virtual TRef<IebAttr> createAttribute(std::string_view name) = 0;
  virtual TRef<IebAttr> createAttributeNS(std::string_view namespaceURI,
                                          std::string_view qualifiedName) = 0;
  virtual TRef<IebCDATASection> createCDATASection(std::string_view data) = 0;
  // Raw markup: the text is stored and written as given. Escape untrusted text with XMLEscape
  // or set it with Setdata.
  virtual TRef<IebComment> createComment(std::string_view data) = 0;
  virtual TRef<IebDocumentFragment> createDocumentFragment() = 0;
  virtual TRef<IebElement> createElement(std::string_view tagName) = 0;
  virtual TRef<IebElement> createElementNS(std::string_view namespaceURI,
                                           std::string_view qualifiedName) = 0;
  virtual TRef<IebEntityReference> createEntityReference(std::string_view name) = 0;
  virtual TRef<IebProcessingInstruction> createProcessingInstruction(std::string_view target,
                                                                     std::string_view data) = 0;
  // Raw markup: the text is stored and written as given. Escape untrusted text with XMLEscape
  // or set it with Setdata.
  virtual TRef<IebText> createTextNode(std::string_view data) = 0;
  virtual TRef<IebElement> GetdocumentElement() = 0;
  virtual TRef<IebDOMImplementation> GetDOMImplementation() = 0;
  virtual TRef<IebElement> getElementById(std::string_view elementId) = 0;
  virtual TRef<IebNodeList> getElementsByTagName(std::string_view tagName) = 0;
  virtual TRef<IebNodeList> getElementsByTagNameNS(std::string_view namespaceURI,
                                                   std::string_view localName) = 0;
  virtual TRef<IebNode> importNode(const TRef<IebNode>& importedNode, bool deep) = 0;
};

// Implemented by nothing.
class IebDocumentFragment : public virtual IebNode {
 public:
  static constexpr const char* kGuid = "{142B1BE0-C74D-490F-A9B8-7931E75F50FA}";
};

// Text and comments. Offsets count bytes of the UTF-8 text from 1; an offset or count that would
// cut a UTF-8 sequence moves to the sequence's start.
class IebCharacterData : public virtual IebNode {
 public:
  static constexpr const char* kGuid = "{D22A5844-98B4-4038-8685-278835031E8F}";
  virtual std::string Getdata() = 0;
  virtual void appendData(std::string_view arg) = 0;
  virtual void deleteData(int offset, int count) = 0;
  // Bytes of the text.
  virtual int Getlength() = 0;
  virtual void insertData(int offset, std::string_view arg) = 0;
  virtual void replaceData(int offset, int count, std::string_view arg) = 0;
  // Stored escaped.
  virtual void Setdata(std::string_view value) = 0;
  virtual std::string substringData(int offset, int count) = 0;
};

// A snapshot of one attribute: changing it changes the element only when written back.
class IebAttr : public virtual IebNode {
 public:
  static constexpr const char* kGuid = "{01C35CD1-A0B4-411D-B86B-0865253EA4A3}";
  virtual std::string Getname() = 0;
  virtual TRef<IebElement> GetownerElement() = 0;
  virtual bool Getspecified() = 0;
  virtual std::string GetValue() = 0;
  virtual void SetValue(std::string_view value) = 0;
};

// An element. Names compare exactly; an NS name is the root's prefix for the URI, ":" and the
// local name.
class IebElement : public virtual IebNode {
 public:
  static constexpr const char* kGuid = "{00B8F2BB-F81A-4225-93D8-72175596B808}";
  virtual std::string GettagName() = 0;
  virtual std::string getAttribute(std::string_view name) = 0;
  virtual TRef<IebAttr> getAttributeNode(std::string_view name) = 0;
  virtual TRef<IebAttr> getAttributeNodeNS(std::string_view namespaceURI,
                                           std::string_view localName) = 0;
  virtual std::string getAttributeNS(std::string_view namespaceURI, std::string_view localName) = 0;
  virtual TRef<IebNodeList> getElementsByTagName(std::string_view name) = 0;
  virtual TRef<IebNodeList> getElementsByTagNameNS(std::string_view namespaceURI,
                                                   std::string_view localName) = 0;
  virtual std::string GetinnerHTML() = 0;
  virtual bool hasAttribute(std::string_view name) = 0;
  virtual bool hasAttributeNS(std::string_view namespaceURI, std::string_view localName) = 0;
  virtual void removeAttribute(std::string_view name) = 0;
  virtual TRef<IebAttr> removeAttributeNode(const TRef<IebAttr>& oldAttr) = 0;
  virtual void removeAttributeNS(std::string_view namespaceURI, std::string_view localName) = 0;
  // Stored escaped.
  virtual void setAttribute(std::string_view name, std::string_view value) = 0;
  virtual TRef<IebAttr> setAttributeNode(const TRef<IebAttr>& newAttr) = 0;
  virtual TRef<IebAttr> setAttributeNodeNS(const TRef<IebAttr>& newAttr) = 0;
  virtual void setAttributeNS(std::string_view namespaceURI, std::string_view localName,
                              std::string_view value) = 0;
  // Replaces the children by the nodes parsed from the text; a text that does not parse changes
  // nothing.
  virtual void SetinnerHTML(std::string_view value) = 0;
};

class IebText : public virtual IebCharacterData {
 public:
  static constexpr const char* kGuid = "{56C949D3-DF66-48A8-86BD-977CC7423B5C}";
  // Not supported: changes nothing and returns null.
  virtual TRef<IebText> splitText(int offset) = 0;
};

class IebComment : public virtual IebCharacterData {
 public:
  static constexpr const char* kGuid = "{A7D4DBCF-6639-41E8-8C5A-CEE06C820A9D}";
};

// Implemented by nothing.
class IebCDATASection : public virtual IebText {
 public:
  static constexpr const char* kGuid = "{9D044FB4-4D07-4479-8F1F-3FE1D51B5F00}";
};

// Implemented by nothing here; createDocument reads only Getname.
class IebDocumentType : public virtual IebNode {
 public:
  static constexpr const char* kGuid = "{6FCB90E0-14C1-4AA3-A36F-0E8321BA8510}";
  virtual std::string Getname() = 0;
  virtual TRef<IebNamedNodeMap> Getentities() = 0;
  virtual TRef<IebNamedNodeMap> Getnotations() = 0;
  virtual std::string GetpublicId() = 0;
  virtual std::string GetsystemId() = 0;
  virtual std::string GetinternalSubset() = 0;
};

// Implemented by nothing.
class IebProcessingInstruction : public virtual IebNode {
 public:
  static constexpr const char* kGuid = "{6000D45F-D8DC-4280-88B2-59DFB3F08610}";
  virtual std::string Gettarget() = 0;
  virtual std::string Getdata() = 0;
  virtual void Setdata(std::string_view value) = 0;
};

// Implemented by nothing.
class IebEntityReference : public virtual IebNode {
 public:
  static constexpr const char* kGuid = "{4EFE95D0-CBC6-40A3-BE6C-44552C8588C6}";
};

}  // namespace halyard
