// The table row segment RDT: columns read and written by 0-based index, in either of the two
// layouts a row may arrive in, and the holder of the drug-database record views over the row.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "hl7/DrugRecordsGen.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7/model/HL7MimsBase.h"
#include "hl7/model/HL7RDTIntf.h"

namespace halyard {

inline constexpr const char* kNoIRDTInterface = "No IRDT interface";

// Copies one row into another: without customWrite, two different segment objects exchange the
// whole segment text; otherwise (or when a side is no segment) every column of the source is
// written into the same column of the destination, so the copy is in the field layout. Nothing
// happens for a null side or the same segment.
void AssignRDT(const TRef<IRDT>& source, const TRef<IRDT>& dest, bool customWrite,
               THL7Version hl7Version);

// A row has its columns either as fields (column N is RDT-(N+1)) or as the repeats of RDT-1 (the
// repeat layout, chosen when RDT-1 repeats more often than the segment has fields). The layout is
// decided afresh on every read; writes always use the field layout.
class THL7RDT : public THL7MessageSegment, public virtual IRDT, public TMimsRecordHolder {
 public:
  explicit THL7RDT(const TRef<IHL7Message>& message);
  ~THL7RDT() override;

  std::int32_t GetField_Count() override;
  // Switches the message's formatted-text word wrap off (and leaves it so). In the field layout a
  // read past the last field makes the message lengthen the segment until its text is built again.
  std::string GetField_Value(std::int32_t index) override;
  // Writes field index + 1; an empty value only in a rewritable message.
  void SetField_Value(std::int32_t index, const std::string& newValue) override;

  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;

  // The record of the kind the row's column 0 names, as its record interface; null when the tag
  // names no record kind (rows taken by position have no tag).
  TRef<IInterface> RecordForTag();

 protected:
  IRDT* RecordRow() override { return this; }

 private:
  bool RepeatLayout();
};

// The row behind `source`: a table row itself, or the row of one of its record views; else null.
THL7RDT* RDTOf(IInterface* source);

// The interface I of a table row or of a record view over it: what the object itself serves, else
// IRDT (the row) or a record interface (the row's view of that record). Asking a row for any record
// interface always succeeds, whatever the row holds. Null when `source` is neither.
template <class I>
TRef<I> SupportsRDT(const TRef<IInterface>& source) {
  if (TRef<I> direct = Supports<I>(source)) return direct;
  THL7RDT* row = RDTOf(source.get());
  if (!row) return nullptr;
  if constexpr (requires { TMimsRecordKind<I>::kIndex; }) {
    return Supports<I>(&row->RecordView(TMimsRecordKind<I>::kIndex));
  } else {
    return Supports<I>(static_cast<IRDT*>(row));
  }
}

void RegisterHL7RDTMessageObjects();

}  // namespace halyard
