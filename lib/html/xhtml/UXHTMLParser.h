// The XHTML parser: walks a page held in the light XML model and applies a list of rules (flags)
// to its elements and attributes: remove the element, remove the attribute, or ask the owner.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "XML/XMLLite.h"
#include "core/ebInterface.h"

namespace halyard {

// One rule. An empty node name matches any element (attribute and value rules only); an empty
// attribute name makes an element rule (in a value rule: any attribute). A rule whose value was
// set, even to "", is found only by the value search.
class IXHTMLFlag : public virtual IInterface {
 public:
  virtual std::string GetNodeName() const = 0;
  virtual void SetNodeName(std::string_view value) = 0;
  virtual std::string GetAttributeName() const = 0;
  virtual void SetAttributeName(std::string_view value) = 0;
  virtual std::string GetAttributeValue() const = 0;
  virtual void SetAttributeValue(std::string_view value) = 0;
  virtual bool GetAttributeValueSet() const = 0;
  virtual bool GetRemoveNode() const = 0;
  virtual void SetRemoveNode(bool value) = 0;
  virtual bool GetRemoveAttribute() const = 0;
  virtual void SetRemoveAttribute(bool value) = 0;
};

class TXHTMLFlag : public TebInterfacedObject, public virtual IXHTMLFlag {
 public:
  // The name is kept as given (no case folding).
  explicit TXHTMLFlag(std::string_view nodeName = {});

  std::string GetNodeName() const override { return FNodeName; }
  void SetNodeName(std::string_view value) override { FNodeName = value; }
  std::string GetAttributeName() const override { return FAttributeName; }
  void SetAttributeName(std::string_view value) override { FAttributeName = value; }
  std::string GetAttributeValue() const override { return FAttributeValue; }
  void SetAttributeValue(std::string_view value) override;
  bool GetAttributeValueSet() const override { return FAttributeValueSet; }
  bool GetRemoveNode() const override { return FRemoveNode; }
  void SetRemoveNode(bool value) override { FRemoveNode = value; }
  bool GetRemoveAttribute() const override { return FRemoveAttribute; }
  void SetRemoveAttribute(bool value) override { FRemoveAttribute = value; }

 private:
  std::string FNodeName;
  std::string FAttributeName;
  std::string FAttributeValue;
  bool FAttributeValueSet = false;
  bool FRemoveNode = false;
  bool FRemoveAttribute = false;
};

// Called with the element and, for an attribute match, the attribute (null for an element
// match). Setting removeNode removes the element, removeAttribute the attribute; the callback
// never deletes either itself, since the walk is iterating over both lists. A bound method is a
// lambda capturing its object.
using TXHTMLParserCallback = std::function<void(TXMLNode& node, bool& removeNode,
                                                bool& removeAttribute, TXMLAttribute* attribute)>;

class IXHTMLParser : public virtual IInterface {
 public:
  virtual bool GetCaseSensitiveAttributeValues() const = 0;
  virtual void SetCaseSensitiveAttributeValues(bool value) = 0;
  // Parses the text (EXMLParseError when it is not well-formed), walks it and writes the whole
  // document back.
  virtual std::string Execute(std::string_view xhtmlString) = 0;
  // Walks below the node (the node itself is never tested) and writes the node.
  virtual std::string Execute(TXMLNode& node) = 0;
  // Walks below the document's root, in place, and writes the document.
  virtual std::string Execute(TXMLDoc& doc) = 0;
  // Appends the flag unchanged.
  virtual TRef<IXHTMLFlag> AddFlag(const TRef<IXHTMLFlag>& flag) = 0;
  // The names folded to lower case (XHTML's names are); the value kept as given.
  virtual TRef<IXHTMLFlag> AddFlag(std::string_view nodeName) = 0;
  virtual TRef<IXHTMLFlag> AddFlag(std::string_view nodeName, std::string_view attributeName) = 0;
  virtual TRef<IXHTMLFlag> AddFlag(std::string_view nodeName, std::string_view attributeName,
                                   std::string_view attributeValue) = 0;
};

// The parser. Flags are held counted: a caller may change a flag it kept after adding it, and
// the next walk sees the change. Element and attribute names compare case-sensitively; values
// as CaseSensitiveAttributeValues says (true after construction).
class TXHTMLParser : public TebInterfacedObject, public virtual IXHTMLParser {
 public:
  explicit TXHTMLParser(TXHTMLParserCallback callback = nullptr);

  bool GetCaseSensitiveAttributeValues() const override { return FCaseSensitiveAttributeValues; }
  void SetCaseSensitiveAttributeValues(bool value) override {
    FCaseSensitiveAttributeValues = value;
  }
  std::string Execute(std::string_view xhtmlString) override;
  std::string Execute(TXMLNode& node) override;
  std::string Execute(TXMLDoc& doc) override;
  TRef<IXHTMLFlag> AddFlag(const TRef<IXHTMLFlag>& flag) override;
  TRef<IXHTMLFlag> AddFlag(std::string_view nodeName) override;
  TRef<IXHTMLFlag> AddFlag(std::string_view nodeName, std::string_view attributeName) override;
  TRef<IXHTMLFlag> AddFlag(std::string_view nodeName, std::string_view attributeName,
                           std::string_view attributeValue) override;

 private:
  IXHTMLFlag* FindFlag(std::string_view nodeName, std::string_view attributeName) const;
  IXHTMLFlag* FindValueFlag(std::string_view nodeName, std::string_view attributeName,
                            std::string_view attributeValue) const;
  bool ApplyAttributeFlag(IXHTMLFlag& flag, TXMLNode& node, bool& removeNode,
                          TXMLAttribute& attribute);
  bool CheckAttribute(TXMLNode& node, TXMLAttribute& attribute, bool& removeNode);
  bool ProcessAttributes(TXMLNode& node);
  bool ProcessNode(TXMLNode& node);
  void ProcessChildren(TXMLNode& node);

  TXHTMLParserCallback FCallback;
  std::vector<TRef<IXHTMLFlag>> FFlagList;
  bool FCaseSensitiveAttributeValues = true;
};

}  // namespace halyard
