// The cells the medication, allergy and provider rows of referral pages share: a row of a
// class, header cells, data cells with "first-cell" on the first, and the cell texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace halyard {

class TXMLNode;

// A `tr` appended to the table, with the class unless it is empty.
TXMLNode* ReferralRow(TXMLNode* table, std::string_view rowClass);
// A header row of `th` cells; the first has class "first-cell", and with `lastWide` the last
// the style "width: 120px".
void ReferralHeaderRow(TXMLNode* table, std::string_view rowClass,
                       std::initializer_list<const char*> titles, bool lastWide);
// A `td` holding the markup; the row's first cell gets class "first-cell". An empty cell keeps
// its end tag.
TXMLNode* ReferralCell(TXMLNode* row, const std::string& markup);
// Message text escaped.
std::string ReferralText(const std::string& text);
// Message text escaped, "&nbsp;" when it is blank.
std::string ReferralFilledText(const std::string& text);
// An HL7 date as "d?m?yyyy" ("?" the configured separator), blank-filled; raises
// EHL7DateTimeConversion for text that is no HL7 date.
std::string ReferralDate(const std::string& value);

}  // namespace halyard
