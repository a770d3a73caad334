// The code tables of the HL7 enumerations: members to the code texts that travel in HL7 fields or
// are shown to users, and code texts back to members. The texts themselves are generated from
// lib/hl7/tables/enums.tsv and lookups.tsv.
#pragma once

#include <string>
#include <string_view>

#include "hl7/HL7EnumsGen.h"

namespace halyard {

inline constexpr const char* kUnknownEventCode = "Unknown event code";
inline constexpr const char* kUnknownEDDatatype = "Unknown ED Datatype";
inline constexpr const char* kUnknownEDDataSubtype = "Unknown ED Data Subtype";
inline constexpr const char* kUnknownProcessingType = "Unknown Processing Type";

// The version whose text (MSH-12) equals `text` exactly; hl7v_unknown for any other text.
THL7Version StrToHL7Version(std::string_view text);

// "MUP", "MAD", "MDL", "MAC", "MDC"; any other value raises EHL7ParameterError
// "Unknown event code".
std::string RecordLevelEventCodeToStr(TRecordLevelEventCode code);

// The HL7 or MIME code of a type of data; edNone and values outside the enumeration raise
// EHL7ParameterError "Unknown ED Datatype".
std::string EDTypeToStr(THL7ED_Type type);
// The first look-up entry equal to `text` ignoring ASCII case; edNone when none is.
THL7ED_Type StrToEDType(std::string_view text);

// The code of a data subtype (empty text for stNone); stQDPRN and values outside the
// enumeration raise EHL7ParameterError "Unknown ED Data Subtype".
std::string EDSubTypeToStr(THL7ED_SubType subType);
// The first look-up entry equal to `text` ignoring ASCII case; stNone when none is.
THL7ED_SubType StrToEDSubType(std::string_view text);

// The code ("HTML_FULL") and caption ("HTML Full") of a display segment type; empty text for a
// value outside the enumeration.
std::string DisplaySegmentTypeToStr(TDisplaySegmentType value);
std::string DisplaySegmentTypeToCaption(TDisplaySegmentType value);
// The first member whose code, or "dst" followed by its code, equals `text` ignoring ASCII case;
// dstOther when none does.
TDisplaySegmentType StrToDisplaySegmentType(std::string_view text);
// Compares `text` with the codes only (no "dst" prefix), ignoring ASCII case; leaves `value`
// unchanged when none matches.
bool TryStrToDisplaySegmentType(std::string_view text, TDisplaySegmentType& value);

// "ASync", "Sync", "NoDatabase", "Routing"; "Unknown Processing Type" for any other value.
std::string ProcessingTypeToStr(THL7ProcessingType value);

}  // namespace halyard
