// The code-table look-ups over the generated text arrays.
#include "hl7/types/HL7TypesCodes.h"

#include <cstddef>

#include "core/StrCase.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// The text of `value` in `texts`, or null when the value is outside the array (an integer cast
// to the enumeration) or the member has no text.
template <class E, std::size_t N>
const char* TextOf(const std::array<const char*, N>& texts, E value) {
  const auto ordinal = static_cast<std::size_t>(value);
  return ordinal < N ? texts[ordinal] : nullptr;
}

template <class E, std::size_t N>
std::string TextOrRaise(const std::array<const char*, N>& texts, E value, const char* message) {
  const char* text = TextOf(texts, value);
  if (text == nullptr)
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParameterError>(), message);
  return text;
}

template <class E, std::size_t N>
E Lookup(const std::array<TCodeLookupEntry<E>, N>& entries, std::string_view text, E fallback) {
  for (const auto& entry : entries)
    if (SameText(text, entry.Text)) return entry.Member;
  return fallback;
}

}  // namespace

THL7Version StrToHL7Version(std::string_view text) {
  for (std::size_t index = 0; index < HL7VersionText.size(); ++index)
    if (text == HL7VersionText[index]) return static_cast<THL7Version>(index);
  return THL7Version::hl7v_unknown;
}

std::string RecordLevelEventCodeToStr(TRecordLevelEventCode code) {
  return TextOrRaise(RecordLevelEventCodes, code, kUnknownEventCode);
}

std::string EDTypeToStr(THL7ED_Type type) {
  return TextOrRaise(EDTypeCodes, type, kUnknownEDDatatype);
}

THL7ED_Type StrToEDType(std::string_view text) {
  return Lookup(EDTypeLookup, text, THL7ED_Type::edNone);
}

std::string EDSubTypeToStr(THL7ED_SubType subType) {
  return TextOrRaise(EDSubTypeCodes, subType, kUnknownEDDataSubtype);
}

THL7ED_SubType StrToEDSubType(std::string_view text) {
  return Lookup(EDSubTypeLookup, text, THL7ED_SubType::stNone);
}

std::string DisplaySegmentTypeToStr(TDisplaySegmentType value) {
  const char* text = TextOf(DisplaySegmentTypeCodes, value);
  return text ? text : std::string();
}

std::string DisplaySegmentTypeToCaption(TDisplaySegmentType value) {
  const char* text = TextOf(DisplaySegmentTypeCaptions, value);
  return text ? text : std::string();
}

TDisplaySegmentType StrToDisplaySegmentType(std::string_view text) {
  for (std::size_t index = 0; index < DisplaySegmentTypeCodes.size(); ++index) {
    const std::string code = DisplaySegmentTypeCodes[index];
    if (SameText(text, code) || SameText(text, "dst" + code))
      return static_cast<TDisplaySegmentType>(index);
  }
  return TDisplaySegmentType::dstOther;
}

bool TryStrToDisplaySegmentType(std::string_view text, TDisplaySegmentType& value) {
  for (std::size_t index = 0; index < DisplaySegmentTypeCodes.size(); ++index) {
    if (SameText(text, DisplaySegmentTypeCodes[index])) {
      value = static_cast<TDisplaySegmentType>(index);
      return true;
    }
  }
  return false;
}

std::string ProcessingTypeToStr(THL7ProcessingType value) {
  const char* text = TextOf(ProcessingTypeTexts, value);
  return text ? text : kUnknownProcessingType;
}

}  // namespace halyard
