// What the received-message handlers share: the fixed delimiters of their message components,
// the error-reply check and typed segment reads by index.
#pragma once

#include <cstdint>
#include <string>

#include "core/SysUtils.h"
#include "core/ebInterface.h"
#include "hl7/types/HL7TypesBase.h"

namespace halyard {

class IFHS;
class THL7Message;
class THL7MsgTranslator;

inline constexpr const char* kUnspecifiedServerError = "Unspecified Server Error";

// A cursor index and the decimal text that goes into structural positions. Until first set it
// is empty (0 in positions; reading it is a conversion error) unless made with a start.
class TCursorIndex {
 public:
  // The position key of a cursor never set: its text is empty.
  static constexpr std::int32_t kUnsetKey = INT32_MIN;

  TCursorIndex() = default;
  explicit TCursorIndex(std::int32_t start) { Set(start); }
  std::int32_t Get() const { return FSet ? FValue : StrToInt(""); }
  void Set(std::int32_t value) {
    FValue = value;
    FSet = true;
    FTextStale = true;
  }
  // The text is written when first asked for after a Set: a walk sets an index for every read.
  const std::string& Text() const {
    if (FTextStale) {
      FText = IntToStr(FValue);
      FTextStale = false;
    }
    return FText;
  }
  // The index, or kUnsetKey: one value for each text.
  std::int32_t Key() const { return FSet ? FValue : kUnsetKey; }

 private:
  std::int32_t FValue = 0;
  bool FSet = false;
  mutable bool FTextStale = false;
  mutable std::string FText;
};

// "^", "\", "|", "~", "&", the four selectors 0, delimiters not read from the text.
void SetHandlerDelimiters(THL7Message& message);

// Walks the translator's current segments: an "MSH" gives `messageType` its MSH-9.1, an "ERR"
// raises EHL7ResponseException with the text of ERR-1's first error code ("Unspecified Server
// Error" when ERR-1 is empty).
void CheckForErrorReply(THL7Translator& translator, std::string& messageType);

// The segment at `index` of the translator's view as I; -1 and any index outside the view raise
// the segment list's index error.
template <class I>
TRef<I> HandlerSegment(THL7Translator& translator, std::int32_t index) {
  return Supports<I>(translator.GetSegment(index));
}

// As HandlerSegment, null for -1.
template <class I>
TRef<I> HandlerSegmentOrNull(THL7Translator& translator, std::int32_t index) {
  return index < 0 ? nullptr : HandlerSegment<I>(translator, index);
}

// Puts back the translator's mode and message index it had when made, also on the way out of
// a failure.
class TTranslatorSelection {
 public:
  explicit TTranslatorSelection(THL7MsgTranslator& translator);
  ~TTranslatorSelection();
  TTranslatorSelection(const TTranslatorSelection&) = delete;
  TTranslatorSelection& operator=(const TTranslatorSelection&) = delete;

 private:
  THL7MsgTranslator& FTranslator;
  bool FIndividual;
  std::int32_t FMessageIndex;
};

// A copy of the text's file header, or a new empty one when the text starts with its MSH; the
// translator's selection is left as it was.
TRef<IFHS> FileHeaderCopy(THL7MsgTranslator& translator);

}  // namespace halyard
