/*
 * Parses XML text into a TXMLDoc and writes its tree as JSON by recursion. XMLToJSON checks that
 * there is a named root before any output starts; WriteElement and WriteChildren then call each
 * other down the tree. Failures end in one Exception text, whatever the cause.
 */
#include "email/XMLToJSON.h"

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "json/JSONEncoder.h"

namespace halyard {
namespace {

// Empty text counts as white space too, so an empty CDATA section yields no child.
bool IsWhiteSpaceOnly(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void WriteElement(const TXMLNode& node, TJSONStringEncoder& out, int depth);

void WriteChildren(const TXMLNode& node, TJSONStringEncoder& out, int depth) {
  const TXMLNodeList* nodes = node.Nodes();
  if (!nodes) return;
  bool first = true;
  for (int i = 0; i < nodes->Count(); ++i) {
    const TXMLNode* child = nodes->Items(i);
    std::string text;
    switch (child->Kind()) {
      case TXMLNodeKind::Comment:
        continue;
      case TXMLNodeKind::Element:
        break;
      case TXMLNodeKind::Text:
      case TXMLNodeKind::CDATA:
        text = child->ValueAsString();
        // Only the decision looks at white space: " hi " is kept with its blanks. The continue
        // goes on with the for loop, so a skipped node adds no comma.
        if (IsWhiteSpaceOnly(text)) continue;
        break;
    }
    // The array opens at the first child that is kept. With none kept nothing is written, which
    // tells WriteElement to leave the member out.
    out.PutString(first ? "\"#children\":[" : ",");
    first = false;
    if (child->IsElement()) WriteElement(*child, out, depth + 1);
    else JSONStringEncode(text, out);
  }
  if (!first) out.PutString("]");
}

// Element a with attribute x=1, text hi and an empty child b gives
// {"#name":"a","#attributes":{"x":"1"},"#children":["hi",{"#name":"b"}]}.
void WriteElement(const TXMLNode& node, TJSONStringEncoder& out, int depth) {
  // The parser bounds the nesting it accepts; this guards the writer's own stack as well.
  if (depth > 10000) throw Exception(kXMLToJSONFailed);
  out.PutString("{\"#name\":");
  JSONStringEncode(node.Name(), out);
  if (const TXMLAttributeList* attributes = node.Attributes(); attributes && attributes->Count()) {
    out.PutString(",\"#attributes\":{");
    for (int i = 0; i < attributes->Count(); ++i) {
      const TXMLAttribute* attribute = attributes->Items(i);
      if (i) out.PutString(",");
      JSONStringEncode(attribute->Name(), out);
      out.PutString(":");
      JSONStringEncode(attribute->ValueAsString(), out);
    }
    out.PutString("}");
  }
  // Children go to an encoder of their own because the comma before them is due only if one is
  // kept.
  TJSONStringEncoder children(0, ' ');
  WriteChildren(node, children, depth);
  std::string childText = children.TakeData();
  if (!childText.empty()) {
    out.PutString(",");
    out.PutString(childText);
  }
  out.PutString("}");
}

void LogBrokenXML(std::string_view xml) {
  if (TRef<IebLog> log = FrameworkLog()) {
    log->SendString(llDebug, "XMLToJSON() Unable to convert xml to json. json object was nil",
                    std::string(xml));
    log->SendString(llDebug, "Broken XML", std::string(xml));
  }
}

}  // namespace

std::string XMLToJSON(std::string_view xml) {
  TXMLDoc document;
  try {
    document.ReadFromString(xml);
  } catch (const Exception&) {
    LogBrokenXML(xml);
    throw Exception(kXMLToJSONFailed);
  }
  // HasRoot has to come first, since Root() is dereferenced next.
  if (!document.HasRoot() || document.Root()->Name().empty()) {
    LogBrokenXML(xml);
    throw Exception(kXMLToJSONFailed);
  }
  TJSONStringEncoder out(0, ' ');
  WriteElement(*document.Root(), out, 0);
  return out.TakeData();
}

}  // namespace halyard
