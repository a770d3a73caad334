// Display texts of HL7 values for people: names, coded elements, telephone numbers, identifiers
// with a label for their kind, address blocks, entity identifiers, date ranges, and the
// descriptions of identifier kinds, contact kinds, result statuses, diagnosis types, abnormal
// flags and look-up table codes.
#pragma once

#include <string>

#include "collections/HDValue.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

// Prefix, given, middle and family name, each proper-cased (ProperCaseName). `xpn` must be
// assigned.
std::string XPNToDisplayText(const TRef<IHL7XPN>& xpn);
// The text (or the alternate text first, when asked and present), else the alternate text, else
// the identifier; with `withCode`, or when nothing was found, " (<system>:<code>)" of the primary
// code (when there is a text) or of the alternate code. "" for null.
std::string CEToDisplayText(const TRef<IHL7CE>& ce, bool alternateTextFirst, bool withCode);
// The first of CEToDisplayText(no flags), (alternate text first), (both flags) that is not
// blank; else `defaultText`.
std::string CEToDisplayTextOrDefault(const TRef<IHL7CE>& ce, const std::string& defaultText);
// Use code exactly "NET": the e-mail address and the any text, each followed by a blank. Else
// PhoneNumberText of its parts. "Not assigned" for null.
std::string XTNToDisplayText(const TRef<IHL7XTN>& xtn);
// "61 (07) 3333 4444 ext text": country code, area code in parentheses, number, extension, any
// text, each where present.
std::string PhoneNumberText(const std::string& countryCode, const std::string& areaCode,
                            const std::string& number, const std::string& extension,
                            const std::string& anyText);
// "Home phone number" and so on; "Unknown contact type" for xtNone and unknown values.
std::string XTNTypeToDescription(TXTNType xtnType);
// The identifier's ID (when `includeID`) and a label for its kind (GetCXType, also returned in
// `kind`): "1234 (Medicare Number)". `cx` must be assigned.
std::string CXToDisplayText(const TRef<IHL7CX>& cx, TCXType& kind, bool includeID);
// label + " " + value + " ", or "" for an empty value.
std::string LabelledValue(const std::string& label, const std::string& value);
// The kind's name in lists and pickers; "Unknown identifier" outside the enumeration.
std::string CXTypeToDescription(TCXType cxType);
// The kind whose CXTypeToDescription equals `description` (ASCII case-insensitive); cxNone when
// none does.
TCXType DescriptionToCXType(const std::string& description);
// The registrar's long display name of the HD; "" for null.
std::string HDToDisplayText(const TRef<IHL7HD>& hd);
// entity identifier + " (" + HDToDisplayText of its HD part + ")". `ei` must be assigned
// (assertion "Nil EI passed in for display").
std::string EIToDisplayText(const TRef<IHL7EI>& ei);
// Lines ended by CR LF: other designation and street (where present), then always the line
// "<city> <state> <postcode>". `xad` must be assigned.
std::string XADToAddressBlock(const TRef<IHL7XAD>& xad);
// "Starting: ", "Ending: ", "<start> - <end>" or "Unspecified date range", each end as
// "d.m.yyyy hh:nn" ("Invalid date" for one that cannot be read); "" for null.
std::string DRToDisplayText(const TRef<IHL7DR>& dr);
// The meaning of a one-letter HL7 result status (case-insensitive; "F" has none); decorated
// (DecorateStatusText) when asked.
std::string ResultStatusDescription(const std::string& status, bool decorate, bool reportMissing);
// "  (" + text with its first letter upper-cased + ")".
void DecorateStatusText(std::string& text);
// HL7 table 0052: "A" "Admitting", "W" "Working", "F" "Final"; any other code unchanged.
std::string DiagnosisTypeDescription(const std::string& code);
// "+" "H", "++" "HH", "-" "L", "--" "LL" (and the spaced and tripled forms); any other text
// trimmed.
std::string AbnormalFlagFromSigns(const std::string& text);
// The description of `code` in the cached look-up table, "(" + code + ")" when it has none, ""
// for an empty code. `tableName` must not be empty.
std::string LookupTableDescription(const std::string& tableName, const std::string& code);

}  // namespace halyard
