// The light XML model's elements, text, comment and CDATA nodes, and the document; include
// XML/XMLLite.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "XML/XMLLiteObj.h"

namespace halyard {

class TStream;

// An element. Its value is the value of its last text child; the non-element node classes below
// override the value operations with their own stored text.
class TXMLNode : public TXMLObj {
 public:
  // A non-empty `value` becomes the stored text of a text child.
  explicit TXMLNode(std::string_view name, std::string_view value = {}, bool hasCloseNode = false);
  // An element taking over lists made elsewhere (as the parser makes them), their entries' Parent
  // set here; a missing list is made empty.
  TXMLNode(std::string name, std::unique_ptr<TXMLAttributeList> attributes,
           std::unique_ptr<TXMLNodeList> nodes, bool hasCloseNode);
  // Frees the children, then the attributes.
  ~TXMLNode() override;

  TXMLNodeKind Kind() const { return FKind; }
  bool IsElement() const { return FKind == TXMLNodeKind::Element; }

  // ---- Values (see TXMLNodeList for an element's) ----
  virtual std::string BinaryString() const;
  virtual void SetBinaryString(std::string_view bytes);
  virtual int NodeCount() const;
  virtual bool ValueAsBool() const;
  virtual void SetValueAsBool(bool value);
  virtual TDateTime ValueAsDateTime() const;
  virtual void SetValueAsDateTime(TDateTime value);
  virtual double ValueAsFloat() const;
  virtual void SetValueAsFloat(double value);
  virtual std::int64_t ValueAsInt64() const;
  virtual void SetValueAsInt64(std::int64_t value);
  virtual int ValueAsInteger() const;
  virtual void SetValueAsInteger(int value);
  virtual std::string ValueAsString() const;
  virtual void SetValueAsString(std::string_view value);
  virtual std::u16string ValueAsWideString() const;
  virtual void SetValueAsWideString(std::u16string_view value);
  virtual std::string ValueDirect() const;
  virtual void SetValueDirect(std::string_view value);
  // Typed reads of ValueDirect with a default for text that does not convert.
  int ValueAsIntegerDef(int defaultValue) const;
  std::int64_t ValueAsInt64Def(std::int64_t defaultValue) const;
  double ValueAsFloatDef(double defaultValue) const;
  bool ValueAsBoolDef(bool defaultValue) const;
  TDateTime ValueAsDateTimeDef(TDateTime defaultValue) const;

  // ---- Links and lists ----
  TXMLDoc* Document() const { return FDocument; }
  void SetDocument(TXMLDoc* document) { FDocument = document; }
  bool HasCloseNode() const { return FHasCloseNode; }
  void SetHasCloseNode(bool value) { FHasCloseNode = value; }
  // Null for the non-element nodes.
  TXMLAttributeList* Attributes() const { return FAttributes.get(); }
  TXMLNodeList* Nodes() const { return FNodes.get(); }
  // Frees the current list and takes the new one (null allowed), its entries' Parent set here.
  void SetAttributes(std::unique_ptr<TXMLAttributeList> attributes);
  void SetNodes(std::unique_ptr<TXMLNodeList> nodes);
  int AttributesCount() const;
  int DOMNodeCount() const;
  int IndexOfNode(const TXMLNode* node) const;
  std::unique_ptr<TXMLNode> ExtractNode(int index);

  // ---- Children ----
  // Sets the node's Document to this one's and its Parent to this; returns its item index.
  int AddNode(std::unique_ptr<TXMLNode> node);
  // Raw markup: the text is stored and written as given. Escape untrusted text with XMLEscape,
  // or set it with SetValueAsString (Setdata in the DOM).
  int AddTextNode(std::string_view text);
  int AddCommentNode(std::string_view text);
  int AddCDATANode(std::string_view text);
  TXMLNode* NodeNew(std::string_view name);
  TXMLNode* NodeFindOrCreate(std::string_view name);
  TXMLNode* NodeInsert(int index, std::string_view name);
  // Frees the child; its former index, -1 when absent.
  int NodeRemove(const TXMLNode* node);

  // ---- Attributes (EXMLAttributeNotSupported on the non-element nodes) ----
  // The value is stored escaped; a duplicate name raises EXMLDuplicateAttribute.
  void AttributeAdd(std::string_view name, std::string_view value);
  void AttributeAdd(std::string_view name, int value);
  void AttributeAdd(std::string_view name, std::int64_t value);
  void AttributeAdd(std::string_view name, double value);
  // The value is stored as given.
  void AttributeAddDirect(std::string_view name, std::string_view valueDirect);
  std::string GetAttributeByName(std::string_view name) const;
  void SetAttributeByName(std::string_view name, std::string_view value);
  bool HasAttribute(std::string_view name) const;

  // ---- Searches over element children, in document order, first match ----
  TXMLNode* NodeByName(std::string_view name) const;
  // Depth first over all element descendants.
  TXMLNode* FindNode(std::string_view name) const;
  // Element indexes; -1 when none.
  int NodeIndexByName(std::string_view name) const { return NodeIndexByNameFrom(name, 0); }
  int NodeIndexByNameFrom(std::string_view name, int index) const;
  // A missing attribute compares as "".
  TXMLNode* NodeByAttribute(std::string_view attributeName, std::string_view attributeValue,
                            bool recurse) const;
  // A child without the attribute never matches.
  TXMLNode* NodeByAttributeValue(std::string_view nodeName, std::string_view attributeName,
                                 std::string_view attributeValue, bool recurse) const;
  // Tests this node first, then its element descendants.
  TXMLNode* SearchNodeRecursively(std::string_view nodeName, std::string_view attribute,
                                  std::string_view attributeValue) const;
  // This node or an element descendant whose "id" ("" when absent) equals `id`.
  bool ElementByID(std::string_view id, TXMLNode*& node) const;
  void NodeListByTagName(std::string_view tagName, std::vector<TXMLNode*>& list,
                         bool recursive) const;
  void NodeListByAttribute(std::string_view attributeName, std::vector<TXMLNode*>& list,
                           bool recursive) const;

  // ---- Copies ----
  // A plain element with this node's name and ValueDirect, never marked to keep an end tag; with
  // `deep` its element children cloned the same way. Comments, CDATA and other text are dropped.
  std::unique_ptr<TXMLNode> Clone(bool deep, bool includeAttributes) const;
  // Replaces the children by the source's value and, recursively, its element children merged by
  // name. Attributes are not copied.
  void CopyFrom(const TXMLNode* source);

  // The children written as compact text; writing parses the text as this element's children
  // (elements of exactly this class only) and replaces them only when it parses.
  std::string innerHTML() const;
  void SetinnerHTML(std::string_view text);

  // NodeFindOrCreate(name), then the value written.
  void WriteString(std::string_view name, std::string_view value);
  void WriteInteger(std::string_view name, int value);
  void WriteInt64(std::string_view name, std::int64_t value);
  void WriteFloat(std::string_view name, double value);
  void WriteBool(std::string_view name, bool value);

  void Encode(TXMLWriter& writer) const override;

 protected:
  // For the non-element nodes: a fixed name and no lists.
  TXMLNode(TXMLNodeKind kind, std::string_view fixedName);
  // AttributeAddDirect with the stored text taken over.
  void TakeAttributeDirect(std::string_view name, std::string&& valueDirect);
  // The element's child list, made again when a caller set none.
  TXMLNodeList& EnsureNodes();

 private:
  std::unique_ptr<TXMLAttributeList> FAttributes;
  TXMLDoc* FDocument = nullptr;
  bool FHasCloseNode = false;
  TXMLNodeKind FKind = TXMLNodeKind::Element;
  std::unique_ptr<TXMLNodeList> FNodes;
};

// Marks the nodes that are not elements.
class TXMLNonElementNode : public TXMLNode {
 protected:
  using TXMLNode::TXMLNode;
};

// The value operations of the nodes that keep their own stored text (text, comment, CDATA).
class TXMLStoredTextNode : public TXMLNonElementNode {
 public:
  std::string BinaryString() const override;
  void SetBinaryString(std::string_view bytes) override;
  int NodeCount() const override { return 0; }
  bool ValueAsBool() const override;
  void SetValueAsBool(bool value) override;
  TDateTime ValueAsDateTime() const override;
  void SetValueAsDateTime(TDateTime value) override;
  double ValueAsFloat() const override;
  void SetValueAsFloat(double value) override;
  std::int64_t ValueAsInt64() const override;
  void SetValueAsInt64(std::int64_t value) override;
  int ValueAsInteger() const override;
  void SetValueAsInteger(int value) override;
  std::string ValueAsString() const override;
  void SetValueAsString(std::string_view value) override;
  std::u16string ValueAsWideString() const override;
  void SetValueAsWideString(std::u16string_view value) override;
  std::string ValueDirect() const override { return FValueDirect; }
  void SetValueDirect(std::string_view value) override { FValueDirect = value; }
  const std::string& StoredText() const { return FValueDirect; }

  // The stored text as base64: the decoded length, decoding into a buffer of exactly that
  // length, and storing the base64 text of bytes.
  std::int64_t BufferLength() const;
  void BufferRead(void* data, std::int64_t length) const;
  void BufferWrite(const void* data, std::int64_t length);

 protected:
  TXMLStoredTextNode(TXMLNodeKind kind, std::string_view fixedName, std::string valueDirect);
  // Raises EXMLNotSupported "Not Supported" for the kinds whose typed values are refused.
  virtual void CheckTypedRead() const {}
  virtual void CheckTypedWrite() const {}

  std::string FValueDirect;
};

// Text, stored escaped.
class TXMLTextNode : public TXMLStoredTextNode {
 public:
  explicit TXMLTextNode(std::string valueDirect);
  void SetName(std::string_view name) override;
  void Encode(TXMLWriter& writer) const override;

 protected:
  using TXMLStoredTextNode::TXMLStoredTextNode;
};

// A CDATA section: its text stored unescaped; typed values are refused both ways.
class TXMLCDATANode : public TXMLTextNode {
 public:
  explicit TXMLCDATANode(std::string_view text);
  void SetName(std::string_view name) override;
  std::string ValueAsString() const override { return FValueDirect; }
  void SetValueAsString(std::string_view value) override { FValueDirect = value; }
  std::u16string ValueAsWideString() const override;
  void SetValueAsWideString(std::u16string_view value) override;
  void Encode(TXMLWriter& writer) const override;

 protected:
  void CheckTypedRead() const override;
  void CheckTypedWrite() const override;
};

// A comment: read and written as text, but typed reads are refused.
class TXMLCommentNode : public TXMLStoredTextNode {
 public:
  explicit TXMLCommentNode(std::string_view text);
  void SetName(std::string_view name) override;
  void Encode(TXMLWriter& writer) const override;

 protected:
  void CheckTypedRead() const override;
};

// A document: the declaration's attributes, an optional DOCTYPE, the items before and after the
// root, and the root element.
class TXMLDoc : public TXMLObj {
 public:
  // Declares version "1.0".
  TXMLDoc();
  // With a root of that name.
  explicit TXMLDoc(std::string_view rootName);
  ~TXMLDoc() override;
  void SetName(std::string_view name) override;

  // Frees the root; the declaration, DOCTYPE and comment lists stay.
  void Clear();

  const std::string& AdditionalHeader() const { return FAdditionalHeader; }
  void SetAdditionalHeader(std::string_view header) { FAdditionalHeader = header; }
  // Null after parsing text whose prolog holds no processing instruction.
  TXMLAttributeList* Attributes() const { return FAttributes.get(); }
  void SetAttributes(std::unique_ptr<TXMLAttributeList> attributes);
  TXMLNodeList* COMMENTS1() const { return FCOMMENTS1.get(); }
  void SetCOMMENTS1(std::unique_ptr<TXMLNodeList> nodes);
  TXMLNodeList* COMMENTS2() const { return FCOMMENTS2.get(); }
  void SetCOMMENTS2(std::unique_ptr<TXMLNodeList> nodes);
  const std::string& DOCTYPE() const { return FDOCTYPE; }
  void SetDOCTYPE(std::string_view doctype) { FDOCTYPE = doctype; }
  int IndentSize() const { return FIndentSize; }
  void SetIndentSize(int indentSize) { FIndentSize = indentSize; }
  bool PreserveWhitespace() const { return FPreserveWhitespace; }
  void SetPreserveWhitespace(bool value) { FPreserveWhitespace = value; }
  // Whether the text began with a UTF-8 byte-order mark; the text itself is always held as UTF-8.
  bool UTF8Encoded() const { return FUTF8Encoded; }
  void SetUTF8Encoded(bool value) { FUTF8Encoded = value; }
  TXMLFormatType XMLFormat() const { return FXMLFormat; }
  void SetXMLFormat(TXMLFormatType format) { FXMLFormat = format; }
  // The declaration's "encoding"; "" without one. An empty value removes it; a value written to a
  // document without declaration list makes one (version "1.0").
  std::string EncodingString() const;
  void SetEncodingString(std::string_view encoding);

  // Made empty and unnamed on first access.
  TXMLNode* Root();
  bool HasRoot() const { return FRoot != nullptr; }
  void SetRoot(std::unique_ptr<TXMLNode> root);

  // Parsing: the root, declaration and comment lists are replaced only when the whole text
  // parses; failures raise EXMLParseError "XML error at line: L offset: O token: T state: S msg:
  // M". A file that cannot be opened raises "SSLex0101e: Error opening file, <name>".
  void LoadFromFile(const std::string& fileName);
  // From the stream's position.
  void LoadFromStream(TStream& stream);
  void ReadFromString(std::string_view text);

  // Writing: both formats give the same text. The file and stream output is encoded as the
  // declaration's encoding says (TXMLStreamWriter::EncodingForDeclaration).
  void Encode(TXMLWriter& writer) const override;
  std::string WriteToString() const override;
  // Replaces the file whole.
  void SaveToFile(const std::string& fileName) const;
  // From the stream's position, unbuffered.
  void SaveToStream(TStream& stream) const;

 private:
  void DoParse(SSLexConsumer& consumer);

  std::string FAdditionalHeader;
  std::unique_ptr<TXMLAttributeList> FAttributes;
  std::unique_ptr<TXMLNodeList> FCOMMENTS1;
  std::unique_ptr<TXMLNodeList> FCOMMENTS2;
  std::string FDOCTYPE;
  int FIndentSize = 2;
  bool FPreserveWhitespace = false;
  std::unique_ptr<TXMLNode> FRoot;
  bool FUTF8Encoded = false;
  TXMLFormatType FXMLFormat = xfCompact;
};

}  // namespace halyard
