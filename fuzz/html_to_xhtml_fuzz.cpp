// Any bytes as received HTML through both clean-up forms (in this process: fuzz targets link
// HTMLCleanUpHere.cpp): text or EHTMLToXHTMLException / EXMLParseError, never a crash or a hang;
// whatever parses afterwards carries no script element and no event-handler attribute. The same
// bytes as the clean-up helper's reply, which the program reads from another process: read or
// refused, never a crash, and a reply that reads is written back as the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "core/StrCase.h"
#include "html/HTMLExceptions.h"
#include "html/RegisterHTML.h"
#include "html/xhtml/UHTMLCleanUpWork.h"
#include "html/xhtml/UHTMLToXHTML.h"
#include "util/ebString.h"

namespace {

void CheckNoLiveContent(const halyard::TXMLNode& node) {
  if (halyard::LowerCase(node.Name()) == "script") __builtin_trap();
  if (halyard::TXMLAttributeList* attributes = node.Attributes()) {
    for (int index = 0; index < attributes->Count(); ++index) {
      const std::string name = halyard::LowerCase(attributes->Items(index)->Name());
      if (name.size() > 2 && name.starts_with("on")) __builtin_trap();
    }
  }
  if (halyard::TXMLNodeList* children = node.Nodes()) {
    for (int index = 0; index < children->Count(); ++index) {
      const halyard::TXMLNode* child = children->Items(index);
      if (child->IsElement()) CheckNoLiveContent(*child);
    }
  }
}

void CheckParsed(const std::string& xhtml) {
  halyard::TXMLDoc doc;
  try {
    doc.ReadFromString(xhtml);
  } catch (const halyard::EXMLParseError&) {
    return;
  }
  CheckNoLiveContent(*doc.Root());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (halyard::RegisterXML(), halyard::RegisterHTML(), true);
  (void)registered;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string lenient = halyard::TidyHTMLToXHTML(input);
  CheckParsed(halyard::ReplaceAll(lenient, "&nbsp;", "&#160;"));
  try {
    CheckParsed(halyard::HTMLToXHTML(input));
  } catch (const halyard::EHTMLToXHTMLException&) {
  } catch (const halyard::EXMLParseError&) {
  }

  if (const auto reply = halyard::DecodeHTMLCleanUpReply(input)) {
    if (halyard::EncodeHTMLCleanUpReply(*reply) != input) __builtin_trap();
  }
  halyard::THTMLCleanUpReply made;
  made.Result.Errors = input;
  made.Result.Output = lenient;
  made.Result.Status = static_cast<int>(size) - 2;
  const std::string bytes = halyard::EncodeHTMLCleanUpReply(made);
  const auto back = halyard::DecodeHTMLCleanUpReply(bytes);
  if (!back || back->Result.Errors != input || back->Result.Output != lenient ||
      back->Result.Status != made.Result.Status)
    __builtin_trap();
  return 0;
}
