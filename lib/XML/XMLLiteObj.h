// The light XML model's base object, attributes and the two lists (attributes, child nodes).
// Elements, text nodes and documents are in XMLLiteNode.h; include XML/XMLLite.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "XML/XMLExceptions.h"
#include "util/ParseArena.h"
#include "XML/XMLLiteWriter.h"
#include "core/DateUtils.h"

namespace halyard {

class SSLexConsumer;
class TXMLDoc;
class TXMLNode;

// Base of every object of the model. Element and attribute names are kept as written ("xsi:type").
class TXMLObj : public TParseArenaObject {
 public:
  TXMLObj() = default;
  explicit TXMLObj(std::string_view name) : FName(name) {}
  TXMLObj(const TXMLObj&) = delete;
  TXMLObj& operator=(const TXMLObj&) = delete;
  virtual ~TXMLObj();

  const std::string& Name() const { return FName; }
  // Lists, documents and the non-element nodes keep their fixed name ("#attributes", "#text"...).
  virtual void SetName(std::string_view name);
  virtual std::string GetNamespaceURI() const;
  std::string NamespaceURI() const { return GetNamespaceURI(); }
  std::string Prefix() const { return ExtractPrefix(FName); }
  std::string LocalName() const { return ExtractLocalName(FName); }
  // The containing element: a plain link, set only where the model says.
  TXMLObj* Parent() const { return FParent; }
  void SetParent(TXMLObj* parent) { FParent = parent; }

  virtual void Encode(TXMLWriter& writer) const = 0;
  virtual std::string WriteToString() const;
  std::string EncodeString(TXMLFormatType format) const;

  // The text before the first ":" ("" without one), and the text after it (the whole name).
  static std::string ExtractPrefix(std::string_view name);
  static std::string ExtractLocalName(std::string_view name);
  // The value of "xmlns:<prefix>" ("xmlns" for no prefix) on this object or the nearest
  // ancestor element that has one; "" when none does.
  std::string LookupNamespace(std::string_view prefix) const;

 protected:
  std::string FName;
  TXMLObj* FParent = nullptr;
};

// One attribute; its value is stored escaped, exactly as written between the quotes.
class TXMLAttribute : public TXMLObj {
 public:
  TXMLAttribute(std::string_view name, std::string_view valueDirect);

  TXMLDoc* Document() const { return FDocument; }
  void SetDocument(TXMLDoc* document) { FDocument = document; }
  const std::string& ValueDirect() const { return FValueDirect; }
  void SetValueDirect(std::string_view value) { FValueDirect = value; }
  // SetValueDirect taking the text over.
  void TakeValueDirect(std::string&& value) { FValueDirect = std::move(value); }
  std::string ValueAsString() const;
  void SetValueAsString(std::string_view value);
  std::u16string ValueAsWideString() const;
  void SetValueAsWideString(std::u16string_view value);
  // The namespace bound to the value's prefix ("xsd:string"), and the value's local part.
  std::string ValueNamespace() const;
  std::string ValueLocal() const;

  // With a prefix, the prefix's namespace; without one, the parent element's.
  std::string GetNamespaceURI() const override;
  // Renaming tells every attribute list's name index that names may have moved.
  void SetName(std::string_view name) override;
  void Encode(TXMLWriter& writer) const override;

 private:
  TXMLDoc* FDocument = nullptr;
  std::string FValueDirect;
};

struct TXMLAttributeNameIndex;

// The attributes of an element or a declaration, owned, in insertion order, names unique. Past a
// few attributes a name is found through a hashed index, so that reading a tag of n attributes
// (each added after a look-up of its name) takes time in proportion to n.
class TXMLAttributeList : public TXMLObj {
 public:
  TXMLAttributeList();
  ~TXMLAttributeList() override;
  void SetName(std::string_view name) override;

  // Raises EXMLDuplicateAttribute (freeing `attribute`) when the name is present already.
  int Add(std::unique_ptr<TXMLAttribute> attribute);
  int Count() const { return static_cast<int>(FItems.size()); }
  // Index errors are EListError.
  TXMLAttribute* Items(int index) const;
  void SetItems(int index, std::unique_ptr<TXMLAttribute> attribute);
  void Delete(int index);
  TXMLAttribute* GetByName(std::string_view name) const;
  bool HaveAttribute(std::string_view name) const { return GetByName(name) != nullptr; }
  // The attribute's ValueAsString; "" when absent.
  std::string GetValueByName(std::string_view name) const;
  // Writes the value of the attribute, or appends a new one (no links) holding it escaped.
  void SetValueByName(std::string_view name, std::string_view value);
  bool DeleteAttributeByName(std::string_view name);
  // The first attribute with the same local name and namespace as `attribute`.
  TXMLAttribute* QualifiedIndexOf(const TXMLAttribute* attribute) const;
  // Same names and stored values, no links.
  std::unique_ptr<TXMLAttributeList> Clone() const;

  void Encode(TXMLWriter& writer) const override;

 private:
  // The first attribute named `name`, through the index (made or made again when missing or out
  // of date).
  TXMLAttribute* FindIndexed(std::string_view name) const;
  void Appended();
  void DropIndex() const;

  std::vector<std::unique_ptr<TXMLAttribute>, TParseArenaAllocator<std::unique_ptr<TXMLAttribute>>>
      FItems;
  // The first attribute of each name, made on the first look-up in a list past the linear
  // scan's reach, kept up to date by appends and dropped by every other change.
  mutable std::unique_ptr<TXMLAttributeNameIndex> FIndex;
};

// The children of an element, owned, in document order, with a view of the elements among them.
// Item indexes count every child, element indexes only the elements.
class TXMLNodeList : public TXMLObj {
 public:
  TXMLNodeList();
  ~TXMLNodeList() override;
  void SetName(std::string_view name) override;

  // A null node fails an assertion "Adding nil node". Sets no link.
  int Add(std::unique_ptr<TXMLNode> node);
  void Insert(int index, std::unique_ptr<TXMLNode> node);
  void Delete(int index);
  // Frees the node; its former index, -1 when absent.
  int Remove(const TXMLNode* node);
  // Takes the node out without freeing it.
  std::unique_ptr<TXMLNode> ExtractNode(int index);
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  int ElementCount() const { return static_cast<int>(FElements.size()); }
  TXMLNode* Items(int index) const;
  // Replaces (and frees) the item.
  void SetItems(int index, std::unique_ptr<TXMLNode> node);
  TXMLNode* GetElement(int index) const;
  int IndexOfNode(const TXMLNode* node) const;
  // At least one element, or an item whose stored text is not empty.
  bool HaveContent() const;
  // The last text item (CDATA counts), or null.
  TXMLNode* FindTextNode() const;
  // The last text item, or a new empty text node appended.
  TXMLNode* TextNode();

  // The value of the last text item: "" (strings) or EXMLNodeValue "No value present" (typed
  // reads) without one; writes go to TextNode().
  std::string BinaryString() const;
  void SetBinaryString(std::string_view bytes);
  bool ValueAsBool() const;
  void SetValueAsBool(bool value);
  TDateTime ValueAsDateTime() const;
  void SetValueAsDateTime(TDateTime value);
  double ValueAsFloat() const;
  void SetValueAsFloat(double value);
  std::int64_t ValueAsInt64() const;
  void SetValueAsInt64(std::int64_t value);
  int ValueAsInteger() const;
  void SetValueAsInteger(int value);
  std::string ValueAsString() const;
  void SetValueAsString(std::string_view value);
  std::u16string ValueAsWideString() const;
  void SetValueAsWideString(std::u16string_view value);
  std::string ValueDirect() const;
  void SetValueDirect(std::string_view value);

  void Encode(TXMLWriter& writer) const override;

 private:
  const TXMLNode& RequireTextNode() const;
  void RebuildElements();

  std::vector<std::unique_ptr<TXMLNode>, TParseArenaAllocator<std::unique_ptr<TXMLNode>>> FItems;
  std::vector<TXMLNode*, TParseArenaAllocator<TXMLNode*>> FElements;
};

enum class TXMLNodeKind : std::uint8_t { Element, Text, CDATA, Comment };

}  // namespace halyard
