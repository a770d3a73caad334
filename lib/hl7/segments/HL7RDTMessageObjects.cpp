// The table row segment RDT and its record views.
#include "hl7/segments/HL7RDTMessageObjects.h"

#include "core/Exception.h"
#include "hl7/model/HL7SegmentCopy.h"

namespace halyard {

void AssignRDT(const TRef<IRDT>& source, const TRef<IRDT>& dest, bool customWrite, THL7Version) {
  // A row copied onto itself would be rewritten in the field layout, so that changes nothing.
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  // Reading a column past a short row lengthens its count, so the count is taken once.
  const std::int32_t count = source->GetField_Count();
  for (std::int32_t index = 0; index < count; ++index)
    dest->SetField_Value(index, source->GetField_Value(index));
}

THL7RDT::THL7RDT(const TRef<IHL7Message>& message) : THL7MessageSegment(message) {}

THL7RDT::~THL7RDT() = default;

bool THL7RDT::RepeatLayout() {
  SetRepeatNo(0);
  SetFieldNumber(1);
  return HL7RepeatCount() > Hl7FieldCount();
}

std::int32_t THL7RDT::GetField_Count() {
  if (RepeatLayout()) {
    SetFieldNumber(1);
    return HL7RepeatCount();
  }
  return Hl7FieldCount();
}

std::string THL7RDT::GetField_Value(std::int32_t index) {
  if (RepeatLayout()) {
    SetRepeatNo(index + 1);
    SetFieldNumber(1);
  } else {
    SetRepeatNo(0);
    SetFieldNumber(index + 1);
  }
  HL7Message()->SetWordwrapFT(false);
  return GetHL7Value(0, 0);
}

void THL7RDT::SetField_Value(std::int32_t index, const std::string& newValue) {
  SetRepeatNo(0);
  SetFieldNumber(index + 1);
  SetHL7Value(newValue, 0, 0);
}

void THL7RDT::HL7Assign(const TRef<IInterface>& source, bool customWrite,
                        THL7Version hl7Version) {
  if (!source) return;
  TRef<IRDT> from = SupportsRDT<IRDT>(source);
  if (!from) throw Exception(kNoIRDTInterface);
  AssignRDT(from, TRef<IRDT>(this), customWrite, hl7Version);
}

TRef<IInterface> THL7RDT::RecordForTag() {
  const std::size_t kind = MimsRecordKindOfTag(GetField_Value(0));
  if (kind >= kMimsRecordKindCount) return nullptr;
  return TRef<IInterface>(&RecordView(kind));
}

THL7RDT* RDTOf(IInterface* source) {
  if (auto* row = dynamic_cast<THL7RDT*>(source)) return row;
  if (auto* view = dynamic_cast<TMimsBase*>(source)) return dynamic_cast<THL7RDT*>(view->Controller());
  return nullptr;
}

void RegisterHL7RDTMessageObjects() {
  RegisterHL7SegmentClass("THL7RDT", MakeHL7Segment<THL7RDT>);
}

}  // namespace halyard
