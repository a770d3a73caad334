// The shared cells of the referral page's rows.
#include "html/generators/UReferralRowCells.h"

#include "XML/XMLLite.h"
#include "hl7/types/HL7DateTime.h"
#include "html/obx/ebhtmlOBX.h"
#include "html/xhtml/UHTMLText.h"

namespace halyard {

// Builds the rows and cells that referral page tables share. A row is started with ReferralRow and
// filled from left to right with ReferralCell, which learns from the row itself whether it is the
// first cell. ReferralCell takes markup as it stands, so message text has to pass through
// ReferralText, ReferralFilledText or ReferralDate beforehand.
TXMLNode* ReferralRow(TXMLNode* table, std::string_view rowClass) {
  TXMLNode* row = table->NodeNew("tr");
  if (!rowClass.empty()) row->AttributeAdd("class", rowClass);
  return row;
}

void ReferralHeaderRow(TXMLNode* table, std::string_view rowClass,
                       std::initializer_list<const char*> titles, bool lastWide) {
  TXMLNode* row = ReferralRow(table, rowClass);
  std::size_t index = 0;
  for (const char* title : titles) {
    TXMLNode* cell = row->NodeNew("th");
    if (index == 0) cell->AttributeAdd("class", "first-cell");
    // A header with a single title gets both the first-cell class and the width.
    if (lastWide && index + 1 == titles.size()) cell->AttributeAdd("style", "width: 120px");
    cell->SetValueDirect(ReferralText(title));
    ++index;
  }
}

TXMLNode* ReferralCell(TXMLNode* row, const std::string& markup) {
  // Must be read before the new cell is added; afterwards the count is at least 1 and no cell
  // would be the first.
  const bool first = row->NodeCount() == 0;
  TXMLNode* cell = row->NodeNew("td");
  if (first) cell->AttributeAdd("class", "first-cell");
  cell->SetValueDirect(markup);
  if (markup.empty()) cell->SetHasCloseNode(true);
  return cell;
}

std::string ReferralText(const std::string& text) {
  return OBXRowText(text);
}

std::string ReferralFilledText(const std::string& text) {
  return HTMLNonBlank(OBXRowText(text));
}

std::string ReferralDate(const std::string& value) {
  return ReferralFilledText(FormatHL7Date(value, "d?m?yyyy"));
}

}  // namespace halyard
