// The batch and file envelope segments (FHS, BHS, BTS, FTS).
#include "hl7/HL7EnvelopeMessageObjects.h"

#include "hl7/HL7SegmentCopy.h"

namespace halyard {

namespace {

// FHS and BHS have the same twelve fields under two interfaces.
template <typename I>
void AssignHeaderFields(I& source, I& dest) {
  // Goes through the interface getters and setters alone, so either side may be any
  // implementation. An empty source field is written like any other and replaces what the
  // destination held.
  dest.SetField_Separator(source.GetField_Separator());
  dest.SetEncoding_Char(source.GetEncoding_Char());
  dest.SetSending_App(source.GetSending_App());
  dest.SetSending_Facility(source.GetSending_Facility());
  dest.SetReceiving_App(source.GetReceiving_App());
  dest.SetReceiving_Facility(source.GetReceiving_Facility());
  dest.SetCreation_Date(source.GetCreation_Date());
  dest.SetSecurity(source.GetSecurity());
  dest.SetName_ID(source.GetName_ID());
  dest.SetHeader_Comment(source.GetHeader_Comment());
  dest.SetControl_ID(source.GetControl_ID());
  dest.SetReference_Control_ID(source.GetReference_Control_ID());
}

}  // namespace

void AssignFHS(const TRef<IFHS>& source, const TRef<IFHS>& dest, bool customWrite, THL7Version) {
  // A true result means nothing is left to copy. The field copy below dereferences both sides
  // without a check of its own, so this call has to stay first.
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  AssignHeaderFields<IFHS>(*source, *dest);
}

void AssignBHS(const TRef<IBHS>& source, const TRef<IBHS>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  AssignHeaderFields<IBHS>(*source, *dest);
}

void AssignFTS(const TRef<IFTS>& source, const TRef<IFTS>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetBatch_Count(source->GetBatch_Count());
  dest->SetTrailer_Comment(source->GetTrailer_Comment());
}

void AssignBTS(const TRef<IBTS>& source, const TRef<IBTS>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetMessage_Count(source->GetMessage_Count());
  dest->SetBatch_Comment(source->GetBatch_Comment());
  // The count is taken once, before the first write. Repeats are written to the same index: with
  // two totals in the source, indexes 0 and 1 are set and a third total in the destination is not
  // touched.
  const std::int32_t count = source->GetBatch_Totals_Count();
  for (std::int32_t index = 0; index < count; ++index)
    dest->SetBatch_Totals(index, source->GetBatch_Totals(index));
}

}  // namespace halyard
