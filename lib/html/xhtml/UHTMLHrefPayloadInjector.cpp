// The href payload injector.
#include "html/xhtml/UHTMLHrefPayloadInjector.h"

#include <array>
#include <typeinfo>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "html/xhtml/UHTMLImageInjector.h"
#include "html/xhtml/UXHTMLParser.h"

namespace halyard {

namespace {

constexpr std::array<std::string_view, 3> kHrefPayloadTypes = {"pdf", "rtf", "pit"};

bool IsHrefPayloadType(std::string_view type) {
  for (std::string_view known : kHrefPayloadTypes)
    if (type == known) return true;
  return false;
}

void RewriteLinks(TXMLDoc& doc,
                  const std::function<void(TXMLNode&, TXMLAttribute&)>& rewrite) {
  TXHTMLParser parser([&rewrite](TXMLNode& node, bool&, bool&, TXMLAttribute* attribute) {
    if (attribute) rewrite(node, *attribute);
  });
  parser.AddFlag("a", "href");
  parser.Execute(doc);
}

}  // namespace

bool IsPayloadFileName(std::string_view name) {
  return IsHrefPayloadType(LowerCaseFileExtension(name));
}

THTMLHrefPayloadInjector::THTMLHrefPayloadInjector() = default;
THTMLHrefPayloadInjector::~THTMLHrefPayloadInjector() = default;

void THTMLHrefPayloadInjector::Load(std::string_view html) {
  FXHTMLDoc.reset();
  FXHTMLDoc = LoadInjectorDocument(html);
}

void THTMLHrefPayloadInjector::Load(std::string_view html, const TStringList& attachmentList) {
  Load(html);
  FAttachmentList = attachmentList;
}

std::string THTMLHrefPayloadInjector::ConvertPayloadURI(TXMLNode& element,
                                                        const std::string& name) {
  const std::string location = ClassNameOf(typeid(*this)) + ".ConvertPayloadURI";
  try {
    std::string base64;
    if (!ListedStreamBase64(FAttachmentList, name, base64)) return std::string();
    const std::string type = LowerCaseFileExtension(name);
    if (!IsHrefPayloadType(type)) return std::string();
    element.SetAttributeByName("download", name);
    return "data:application/" + type + ";base64," + base64;
  } catch (const Exception& e) {
    LogInjectorException(e, location);
    return std::string();
  }
}

std::string THTMLHrefPayloadInjector::InjectPayloads() {
  RewriteLinks(*FXHTMLDoc, [this](TXMLNode& node, TXMLAttribute& attribute) {
    attribute.SetValueAsString(ConvertPayloadURI(node, attribute.ValueAsString()));
  });
  return FXHTMLDoc->WriteToString();
}

std::string THTMLHrefPayloadInjector::UpdateHrefFilename(std::string_view oldFileName,
                                                         std::string_view newFileName) {
  RewriteLinks(*FXHTMLDoc, [oldFileName, newFileName](TXMLNode&, TXMLAttribute& attribute) {
    if (SameText(oldFileName, attribute.ValueAsString()))
      attribute.SetValueAsString(newFileName);
  });
  return FXHTMLDoc->WriteToString();
}

}  // namespace halyard
