// The observation result segment (OBX).
#include "hl7/segments/HL7OBXMessageObjects.h"

#include "core/Exception.h"
#include "hl7/model/HL7OBXValues.h"

namespace halyard {

namespace {
// Serves OBX-5 through one value object per data type, picked by the code in OBX-2. Reads and
// writes of a value pass through SelectValueObject, which checks the cached object against the
// stored code each time, because that code can change behind this object. Setting a new type
// writes OBX-2 first and then empties the values of the old one. ValueAsString and
// HackedSimpleText use the same selection for simple types.
constexpr std::int32_t kValueField = 5;
}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7OBX

THL7OBX::THL7OBX(const TRef<IHL7Message>& message) : THL7OBXGen(message) {}

THL7OBX::~THL7OBX() = default;

std::string THL7OBX::GetImmutable_Value_Type() {
  SetFieldNumber(2);
  return GetHL7Value(0, 0);
}

std::string THL7OBX::GetValue_Type() {
  std::string code = GetImmutable_Value_Type();
  return code == "TX" ? std::string("FT") : code;
}

void THL7OBX::SetValue_Type(const std::string& value) {
  const std::string code = GetImmutable_Value_Type();
  if (value == code) return;
  // A value object chosen for an earlier code no longer speaks for the values stored now.
  if (FCurrent && !CurrentFits(code)) FlyweightMoved();
  SetFieldNumber(2);
  SetHL7Value(value, 0, 0);
  DropValueObject();
}

bool THL7OBX::CurrentFits(const std::string& code) const {
  // Callers check FCurrent first. An unknown code finds a negative position, which cannot equal
  // the index of a selected object.
  return FCurrent->AcceptDataType(code) || FindOBXValueType(code) == FCurrentIndex;
}

THL7OBXBase* THL7OBX::SelectValueObject() {
  const std::string code = GetImmutable_Value_Type();
  if (FCurrent) {
    if (CurrentFits(code)) return FCurrent;
    // OBX-2 was changed by other means (another object over this segment, the segment's text):
    // the values stored now are of the new type and stay as they are.
    FlyweightMoved();
  }
  const std::int32_t index = FindOBXValueType(code);
  if (index < 0) throw EQDException(kUnknownOBXDatatype, {code});
  std::unique_ptr<THL7OBXBase>& slot = FValueObjects[static_cast<std::size_t>(index)];
  if (!slot) {
    slot = CreateOBXValueObject(index, this);
    slot->SetFieldNumber(kValueField);
    AddChild(slot.get());
  }
  FCurrent = slot.get();
  FCurrentIndex = index;
  return FCurrent;
}

void THL7OBX::DropValueObject() {
  // FlyweightMoved clears the member, so the pointer is kept here; the object itself lives on in
  // FValueObjects. With no object selected, the stored values stay as they are.
  THL7OBXBase* current = FCurrent;
  if (!current) return;
  FlyweightMoved();
  Message()->SetRewritable(true);
  const std::int32_t count = GetObservation_Value_Count();
  for (std::int32_t repeatNo = 1; repeatNo <= count; ++repeatNo) current->ClearData(repeatNo);
}

TRef<IInterface> THL7OBX::GetObservation_Value(std::int32_t index) {
  // Callers count from 0 and repeats from 1, so index 0 reads repeat 1.
  return SelectValueObject()->GetObservation_Value(index + 1);
}

void THL7OBX::SetObservation_Value(std::int32_t index, const TRef<IInterface>& value) {
  SelectValueObject()->SetObservation_Value(index + 1, value);
}

std::string THL7OBX::ValueAsString() {
  const std::string type = GetValue_Type();
  // Testing the type first means an unknown code gives an empty text here rather than the
  // exception of SelectValueObject.
  if (type != "ST" && type != "FT" && type != "DT" && type != "TS" && type != "NM") return {};
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

std::string THL7OBX::HackedSimpleText() {
  const std::string type = GetValue_Type();
  if (type != "FT" && type != "ST") return {};
  IHL7Message* message = Message();
  // Raw mode belongs to the whole message, so the earlier setting is put back on both the normal
  // and the exception path.
  const bool raw = message->GetRaw();
  message->SetRaw(true);
  try {
    TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(GetObservation_Value(0));
    std::string text = value ? value->GetSimpleTypeValue(false) : std::string();
    message->SetRaw(raw);
    return text;
  } catch (...) {
    message->SetRaw(raw);
    throw;
  }
}

void THL7OBX::FlyweightMoved() {
  FCurrent = nullptr;
  FCurrentIndex = -1;
}

}  // namespace halyard
