// The embedded query and stored-procedure segments and the table row definition.
#include "hl7/HL7RemoteCallMessageObjects.h"

#include "hl7/HL7SegmentCopy.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

namespace {

void CopyTextOnly(IInterface* source, IInterface* dest, bool customWrite) {
  if (!customWrite) HL7SegmentCopyDone(source, dest, false);
}

}  // namespace

void AssignEQL(const TRef<IEQL>& source, const TRef<IEQL>& dest, bool customWrite, THL7Version) {
  CopyTextOnly(source.get(), dest.get(), customWrite);
}

void AssignSPR(const TRef<ISPR>& source, const TRef<ISPR>& dest, bool customWrite, THL7Version) {
  CopyTextOnly(source.get(), dest.get(), customWrite);
}

void AssignVTQ(const TRef<IVTQ>& source, const TRef<IVTQ>& dest, bool customWrite, THL7Version) {
  CopyTextOnly(source.get(), dest.get(), customWrite);
}

void AssignERQ(const TRef<IERQ>& source, const TRef<IERQ>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetQuery_Tag(source->GetQuery_Tag());
  dest->SetEvent_Identifier(source->GetEvent_Identifier());
  const std::int32_t count = source->GetInput_Param_List_Count();
  for (std::int32_t index = 0; index < count; ++index)
    dest->SetInput_Param_List(index, source->GetInput_Param_List(index));
}

void AssignRDF(const TRef<IRDF>& source, const TRef<IRDF>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->SetNumber_Cols_Per_Row(source->GetNumber_Cols_Per_Row());
  const std::int32_t count = source->GetColumn_Desc_Count();
  for (std::int32_t index = 0; index < count; ++index)
    AssignRCD(source->GetColumn_Desc(index), dest->GetColumn_Desc(index));
}

}  // namespace halyard
