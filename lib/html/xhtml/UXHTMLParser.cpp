// The XHTML parser's walk: children and attributes are visited from the last to the first, so
// removing one never skips another.
#include "html/xhtml/UXHTMLParser.h"

#include "core/StrCase.h"

namespace halyard {

TXHTMLFlag::TXHTMLFlag(std::string_view nodeName) : FNodeName(nodeName) {}

void TXHTMLFlag::SetAttributeValue(std::string_view value) {
  FAttributeValue = value;
  FAttributeValueSet = true;
}

TXHTMLParser::TXHTMLParser(TXHTMLParserCallback callback) : FCallback(std::move(callback)) {}

std::string TXHTMLParser::Execute(std::string_view xhtmlString) {
  TXMLDoc doc;
  doc.ReadFromString(xhtmlString);
  return Execute(doc);
}

std::string TXHTMLParser::Execute(TXMLNode& node) {
  ProcessChildren(node);
  return node.WriteToString();
}

std::string TXHTMLParser::Execute(TXMLDoc& doc) {
  ProcessChildren(*doc.Root());
  return doc.WriteToString();
}

TRef<IXHTMLFlag> TXHTMLParser::AddFlag(const TRef<IXHTMLFlag>& flag) {
  FFlagList.push_back(flag);
  return flag;
}

TRef<IXHTMLFlag> TXHTMLParser::AddFlag(std::string_view nodeName) {
  return AddFlag(TRef<IXHTMLFlag>(MakeRef<TXHTMLFlag>(LowerCase(nodeName))));
}

TRef<IXHTMLFlag> TXHTMLParser::AddFlag(std::string_view nodeName,
                                       std::string_view attributeName) {
  TRef<IXHTMLFlag> flag = AddFlag(nodeName);
  flag->SetAttributeName(LowerCase(attributeName));
  return flag;
}

TRef<IXHTMLFlag> TXHTMLParser::AddFlag(std::string_view nodeName, std::string_view attributeName,
                                       std::string_view attributeValue) {
  TRef<IXHTMLFlag> flag = AddFlag(nodeName, attributeName);
  flag->SetAttributeValue(attributeValue);
  return flag;
}

// An element rule for the element also matches each of its attributes; value rules are left to
// FindValueFlag.
IXHTMLFlag* TXHTMLParser::FindFlag(std::string_view nodeName,
                                   std::string_view attributeName) const {
  for (const TRef<IXHTMLFlag>& flag : FFlagList) {
    const std::string flagNode = flag->GetNodeName();
    if (!flagNode.empty() && flagNode != nodeName) continue;
    const std::string flagAttribute = flag->GetAttributeName();
    if (flagAttribute.empty()) {
      if (!flagNode.empty()) return flag.get();
      continue;
    }
    if (flagAttribute != attributeName || flag->GetAttributeValueSet()) continue;
    return flag.get();
  }
  return nullptr;
}

IXHTMLFlag* TXHTMLParser::FindValueFlag(std::string_view nodeName, std::string_view attributeName,
                                        std::string_view attributeValue) const {
  for (const TRef<IXHTMLFlag>& flag : FFlagList) {
    const std::string flagNode = flag->GetNodeName();
    if (!flagNode.empty() && flagNode != nodeName) continue;
    const std::string flagAttribute = flag->GetAttributeName();
    if (!flagAttribute.empty() && flagAttribute != attributeName) continue;
    if (!flag->GetAttributeValueSet()) continue;
    const std::string flagValue = flag->GetAttributeValue();
    if (FCaseSensitiveAttributeValues ? flagValue == attributeValue
                                      : SameText(flagValue, attributeValue))
      return flag.get();
  }
  return nullptr;
}

// True when the attribute is to be deleted.
bool TXHTMLParser::ApplyAttributeFlag(IXHTMLFlag& flag, TXMLNode& node, bool& removeNode,
                                      TXMLAttribute& attribute) {
  if (flag.GetRemoveNode()) {
    removeNode = true;
    return false;
  }
  if (flag.GetRemoveAttribute()) return true;
  if (!FCallback) return false;
  bool removeAttribute = false;
  FCallback(node, removeNode, removeAttribute, &attribute);
  return removeAttribute;
}

bool TXHTMLParser::CheckAttribute(TXMLNode& node, TXMLAttribute& attribute, bool& removeNode) {
  removeNode = false;
  IXHTMLFlag* flag = FindFlag(node.Name(), attribute.Name());
  if (!flag) flag = FindValueFlag(node.Name(), attribute.Name(), attribute.ValueAsString());
  return flag && ApplyAttributeFlag(*flag, node, removeNode, attribute);
}

// True when an attribute asked for the element's removal.
bool TXHTMLParser::ProcessAttributes(TXMLNode& node) {
  TXMLAttributeList* attributes = node.Attributes();
  if (!attributes) return false;
  bool removeNode = false;
  for (int index = attributes->Count() - 1; index >= 0; --index) {
    if (CheckAttribute(node, *attributes->Items(index), removeNode)) attributes->Delete(index);
    if (removeNode) return true;
  }
  return false;
}

// True when the element is to be removed.
bool TXHTMLParser::ProcessNode(TXMLNode& node) {
  if (IXHTMLFlag* flag = FindFlag(node.Name(), {})) {
    if (flag->GetRemoveNode()) return true;
    if (FCallback) {
      bool removeNode = false;
      bool removeAttribute = false;
      FCallback(node, removeNode, removeAttribute, nullptr);
      if (removeNode) return true;
    }
  }
  return ProcessAttributes(node);
}

// Depth is bounded by the light XML reader's nesting limit for parsed text.
void TXHTMLParser::ProcessChildren(TXMLNode& node) {
  TXMLNodeList* children = node.Nodes();
  if (!children) return;
  for (int index = children->Count() - 1; index >= 0; --index) {
    // A callback may have changed the list it was not meant to touch.
    if (index >= children->Count()) continue;
    TXMLNode* child = children->Items(index);
    if (!child->IsElement()) continue;
    if (ProcessNode(*child))
      children->Delete(index);
    else
      ProcessChildren(*child);
  }
}

}  // namespace halyard
