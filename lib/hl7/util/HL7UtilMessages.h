// Small questions message code asks of values: the kind of a telecom entry, display and
// archetype codes of observations, SNOMED CT true and false, new and completed coded elements,
// the characters an MSH-18 character set allows, version markers and yes texts.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Codes

inline constexpr const char* kSNOMEDCodingSystem = "SCT";
inline constexpr const char* kSNOMEDTrueCode = "31874001";
inline constexpr const char* kSNOMEDTrueText = "True";
inline constexpr const char* kSNOMEDFalseCode = "64100000";
inline constexpr const char* kSNOMEDFalseText = "False";
inline constexpr const char* kArchetypeEntryHeaderCode = "60572-5";
inline constexpr const char* kLOINCCodingSystem = "LN";
inline constexpr const char* kArchetypeEntryAltCode = "ENTRY";
inline constexpr const char* kArchetypeEntryAltCodingSystem = "EN 13606";
inline constexpr const char* kArchetypeMarker = "ARCHETYPE";
inline constexpr const char* kArchetypeMarkerCodingSystem = "L";
inline constexpr const char* kDisplayCodingSystem = "AUSPDI";
inline constexpr const char* kNZDisplayCodingSystem = "99NZATF";
inline constexpr const char* kFullReportCode = "REPORT";
inline constexpr const char* kFullReportFacility = "HEALTHSCOPE PATHOLOGY";
inline constexpr const char* kCorrishPrefix = "CORRISH:";

// ---------------------------------------------------------------------------------------------
// Telecom entries

// The kind of an entry from its use code and equipment type; `xtn` must be assigned.
TXTNType GetXTNType(const TRef<IHL7XTN>& xtn);
// Use codes compare exactly, equipment types exactly except "Internet" (ASCII case-insensitive);
// xtOther for every pair that names no kind, never xtNone.
TXTNType XTNTypeFromCodes(const std::string& useCode, const std::string& equipmentType);

// ---------------------------------------------------------------------------------------------
// Observation codes

// Coding system exactly "AUSPDI", or a PIT code; else "REPORT" in "LN" (ASCII case-insensitive)
// when no facility is given (null) or its namespace is exactly "HEALTHSCOPE PATHOLOGY".
bool IsDisplayObservationCode(const TRef<IHL7CE>& observationID, const TRef<IHL7HD>& facility);
// The display-segment codes "RTF", "HTML", "PDF", "TXT" in "AUSPDI" and "PDF" in "99NZATF"
// (identifier and coding system ASCII case-insensitive).
bool IsRTFDisplayCode(const TRef<IHL7CE>& ce);
bool IsHTMLDisplayCode(const TRef<IHL7CE>& ce);
bool IsPDFDisplayCode(const TRef<IHL7CE>& ce);
bool IsTextDisplayCode(const TRef<IHL7CE>& ce);
bool IsNZPDFDisplayCode(const TRef<IHL7CE>& ce);
// Identifier "60572-5" in "LN" with the alternate "ENTRY" in "EN 13606"; the texts stay. `ce`
// must be assigned (assertion "CE not assigned in "PopulateArchetypeHeaderCodes"").
void PopulateArchetypeHeaderCodes(const TRef<IHL7CE>& ce);
// "SCT" with "31874001" "True" or "64100000" "False"; the alternate code stays.
void SetSNOMEDBooleanCE(const TRef<IHL7CE>& ce, bool value);
// The text holds U+0002 or U+0003.
bool HasSTXOrETX(const std::string& text);

// ---------------------------------------------------------------------------------------------
// Coded elements

// Exactly "CE", "CWE", "CNE" or "CF".
bool IsCodedDataType(const std::string& dataTypeName);
TRef<IHL7CE> NewDefaultCE();
TRef<IHL7CE> NewCE(const std::string& identifier, const std::string& text,
                   const std::string& codingSystem);
// CompleteCEFromHL7Table is with the other coded-element routines in HL7UtilValues.

// ---------------------------------------------------------------------------------------------
// Texts

// The first "-" stands at position 2 or later and is not the last character, and the text after
// the last "-" is an integer ("A-B-7" yes; "A-7-B", "-12", "A-" no).
bool HasDashNumberSuffix(const std::string& text);
// Characters an MSH-18 character set allows: CR, U+0020 to U+007E, and by name: "UNICODE..."
// (exact prefix) U+00A0 up; "Windows-1252" (ASCII case-insensitive) U+00A0 to U+00FF and the 27
// characters of 0x80 to 0x9F; "8859/1" (exact) U+00A0 to U+00FF; any other name nothing more.
// LF, tab and the other control characters never. Ill-formed UTF-8 reads as U+FFFD.
bool HasCharsOutsideCharacterSet(const std::string& text, const std::string& characterSet);
// The text without the characters the set does not allow, the others in order.
std::string StripCharsOutsideCharacterSet(const std::string& text,
                                          const std::string& characterSet);

struct TCorrishVersionCheck {
  bool IsCorrish = false;
  // -1, 0 or 1 as the version after "CORRISH:" is lower than, equal to or higher than the given
  // one; 0 when the text has no marker.
  int Comparison = 0;
};
TCorrishVersionCheck CheckCorrishVersion(const std::string& text, std::uint16_t major,
                                         std::uint16_t minor, std::uint16_t release,
                                         std::uint16_t build);
// "y", "yes" or "1" (ASCII case-insensitive), or any text starting with "Y" or "y".
bool IsYes(const std::string& text);

}  // namespace halyard
