// What the generated field-path catalogues (hl7/HL7<SEG>MetadataGen.h) use: the registration
// entry, the text carrier, the casts of an incoming value and the guard of a list write.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"

namespace halyard {

// One registered field path ("dtHL7ST:Practice_name") and the index its branches answer to.
struct TMetadataPathEntry {
  const char* Path;
  int Index;
};

// A new text carrier (TSimpleHL7DataType) holding `text`, as IHL7SimpleTypes.
TRef<IInterface> MetadataText(const std::string& text);

// The text of an incoming value (GetSimpleTypeValue, not word-wrapped). Raises EInvalidCast
// "Interface not supported" for a value without IHL7SimpleTypes, a null one included.
std::string MetadataTextOf(const TRef<IInterface>& value);

// Raises EInvalidCast "Interface not supported".
[[noreturn]] void RaiseMetadataCast();

// `value` as I; null stays null (the copy routine then applies its rule for a missing source);
// a value without I raises EInvalidCast "Interface not supported".
template <class I>
TRef<I> MetadataValueAs(const TRef<IInterface>& value) {
  if (!value) return nullptr;
  TRef<I> typed = Supports<I>(value);
  if (!typed) RaiseMetadataCast();
  return typed;
}

// The text of an empty segment `segmentName` (a header with the usual delimiters).
std::string ScratchSegmentText(const std::string& segmentName);

// The items of an incoming list copied into the same field of a scratch segment of their own
// (`segmentName`, read through `field`), so that a list read from the very field being written
// keeps its items when the copy empties that field first. Null stays null.
template <class Seg, class L, class Field, class Copy>
TRef<L> DetachMetadataList(const TRef<L>& source, const char* segmentName, Field field, Copy copy) {
  if (!source) return source;
  TRef<Seg> scratch =
      Supports<Seg>(THL7ComboBase::SegmentFromString(segmentName, ScratchSegmentText(segmentName)));
  if (!scratch) RaiseMetadataCast();
  TRef<L> held = field(*scratch);
  copy(source, held);
  return held;
}

}  // namespace halyard
