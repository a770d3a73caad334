// What the referral and result conversions share: writing whole-segment copies and new segments
// into a translator, and setting coded values.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "hl7/types/HL7TypesBase.h"

namespace halyard {

class IHL7CE;

// Appends a copy of `source` (a segment of another message, or null for an empty segment) named
// `name` at the end of `translator`, and returns it seen as I.
TRef<IInterface> WriteConvertedSegment(THL7Translator& translator, const std::string& name,
                                       const TRef<IInterface>& source);

template <class I>
TRef<I> WriteConvertedSegment(THL7Translator& translator, const std::string& name,
                              const TRef<IInterface>& source) {
  return Supports<I>(WriteConvertedSegment(translator, name, source));
}

// Refuses what reads as HL7 but cannot be written back: a header (MSH, FHS, BHS) whose encoding
// characters repeat the field separator or one another or are no printable punctuation (the
// parser's own EHl7ParserInvalidDelimitersInMSHFHSException and text), and a segment named
// like a header in other letter case, which a copy would turn into a header
// (EHL7ParserException "Invalid header segment name %s").
void CheckConvertedHeaders(const std::string& text);

// Identifier, text and coding system of `ce`; the other components are left as they are.
void SetConvertedCode(const TRef<IHL7CE>& ce, const std::string& identifier,
                      const std::string& text, const std::string& codingSystem);

}  // namespace halyard
