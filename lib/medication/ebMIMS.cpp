// CMI lists, documents and images.
#include "medication/ebMIMS.h"

#include <algorithm>

#include "XML/XMLLiteWriter.h"
#include "core/CharClass.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// What may not stand as itself in a link value: the field and value separators, the quote that
// ends the attribute, markup, the escape character itself and anything outside printable ASCII.
bool MustEscapeInLink(unsigned char byte) {
  if (byte < 0x20 || byte >= 0x7F) return true;
  switch (byte) {
    case '%':
    case '&':
    case '=':
    case '"':
    case '\'':
    case '<':
    case '>':
    case '#':
    case '?':
    case '\\':
      return true;
    default:
      return false;
  }
}

std::string LinkValue(const std::string& value) {
  return PercentEncode(value, MustEscapeInLink);
}

}  // namespace

std::string TMIMS_CMIItem::Label() const {
  return Format(kCMILabelFormat, {FLinkText, FCMIType});
}

std::string TMIMS_CMIItem::RenderHTML() const {
  const std::string label = Label();
  return Format(
      "<tr><td><a href=\"action=open_cmi&prodcode=%s&cmicode=%s&cmitype=%s&hint=%s [code: %s]\">"
      "%s</a></td></tr>",
      {LinkValue(FProdCode), LinkValue(FCMICode), LinkValue(FCMIType), LinkValue(label),
       LinkValue(FCMICode), XMLEscape(label)});
}

TMIMS_CMIItem* TMIMS_CMIList::Add() {
  FList.push_back(std::make_unique<TMIMS_CMIItem>(FProdCode));
  return FList.back().get();
}

std::string TMIMS_CMIList::RenderHTMLTitle() {
  const char* format = FList.empty()       ? kNoCMIsFor
                       : FList.size() == 1 ? kOneCMIFor
                                           : kMultipleCMIsFor;
  return Format(format, {FProduct});
}

std::string TMIMS_CMIList::RenderHTMLLinks() {
  std::string links;
  for (const auto& item : FList) links += item->RenderHTML();
  return links;
}

void TMIMS_CMIList::Sort() {
  std::stable_sort(FList.begin(), FList.end(), [](const auto& left, const auto& right) {
    return CompareText(left->Label(), right->Label()) < 0;
  });
}

}  // namespace halyard
