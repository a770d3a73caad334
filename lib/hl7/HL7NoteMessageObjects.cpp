// Notes and comments (NTE), addenda (ADD) and continuation pointers (DSC).
#include "hl7/HL7NoteMessageObjects.h"

#include "hl7/HL7SegmentCopy.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

void AssignNTE(const TRef<INTE>& source, const TRef<INTE>& dest, bool customWrite,
               THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  dest->setSet_ID_NTE(source->getSet_ID_NTE());
  dest->setSource_of_Comment(source->getSource_of_Comment());
  AssignStringList(source->GetComment_List(), dest->GetComment_List());
}

void AssignADD(const TRef<IADD>& source, const TRef<IADD>& dest, bool customWrite,
               THL7Version) {
  // The addendum pointer only means something beside the segment it continues, so it travels
  // with the whole text or not at all.
  if (customWrite || !source || !dest) return;
  if (!dynamic_cast<IHL7Segment*>(source.get()) || !dynamic_cast<IHL7Segment*>(dest.get())) return;
  HL7SegmentCopyDone(source.get(), dest.get(), false);
}

void AssignDSC(const TRef<IDSC>& source, const TRef<IDSC>& dest, bool, THL7Version) {
  if (!source || !dest || SameObject(source.get(), dest.get())) return;
  dest->SetContinuaTion_Pointer(source->GetContinuaTion_Pointer());
  dest->SetContinuation_Style(source->GetContinuation_Style());
}

}  // namespace halyard
