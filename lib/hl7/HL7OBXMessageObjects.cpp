// The observation result segment (OBX).
#include "hl7/HL7OBXMessageObjects.h"

#include "core/Exception.h"
#include "hl7/HL7OBXValues.h"
#include "hl7/HL7SegmentCopy.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

namespace {
// Copies OBX segments and gives access to their values, whose data type is named by another field
// of the same segment. THL7OBX keeps one value object per data type, made on demand, with FCurrent
// and FCurrentIndex marking the one in use. Reads and writes of a value go through
// SelectValueObject, which checks the stored code each time, because that code can change without
// this object being told. SetValue_Type is the route that also clears values left from the old
// type.
constexpr std::int32_t kValueField = 5;
}  // namespace

void AssignOBX(const TRef<IOBX>& source, const TRef<IOBX>& dest, bool customWrite,
               THL7Version hl7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  (void)hl7Version;
  dest->SetSet_ID(source->GetSet_ID());
  // Must come before the value: THL7OBX chooses its value object by this code, and changing the
  // code later would clear what had been copied. A source that stores "TX" reports "FT" here, so
  // "FT" is what is set.
  dest->SetValue_Type(source->GetValue_Type());
  dest->SetObservation_Identifier(source->GetObservation_Identifier());
  dest->SetObservation_SubID(source->GetObservation_SubID());
  dest->SetObservation_Value(0, source->GetObservation_Value(0));
  dest->SetUnits(source->GetUnits());
  dest->SetReferences_Range(source->GetReferences_Range());
  for (std::int32_t index = 0, count = source->GetAbnormal_Flags_Count(); index < count; ++index)
    dest->SetAbnormal_Flags(index, source->GetAbnormal_Flags(index));
  dest->SetProbability(source->GetProbability());
  for (std::int32_t index = 0, count = source->GetNature_Of_Abnormal_Test_Count(); index < count;
       ++index)
    dest->SetNature_Of_Abnormal_Test(index, source->GetNature_Of_Abnormal_Test(index));
  dest->SetObserv_Results_Status(source->GetObserv_Results_Status());
  dest->SetDate_Last_Obs_Normal_Values(source->GetDate_Last_Obs_Normal_Values());
  dest->SetUser_Defined_Access_Checks(source->GetUser_Defined_Access_Checks());
  dest->SetDate_Of_Observation(source->GetDate_Of_Observation());
  dest->SetProducers_ID(source->GetProducers_ID());
  dest->SetResponsible_Observer(source->GetResponsible_Observer());
  for (std::int32_t index = 0, count = source->GetObservation_Method_Count(); index < count;
       ++index)
    dest->SetObservation_Method(index, source->GetObservation_Method(index));
  for (std::int32_t index = 0, count = source->Equipment_Instance_Identifier_Count();
       index < count; ++index)
    dest->SetEquipment_Instance_Identifier(index, source->GetEquipment_Instance_Identifier(index));
  dest->SetDate_Time_of_Analysis(source->GetDate_Time_of_Analysis());

  TRef<IOBXSuffix> sourceSuffix = Supports<IOBXSuffix>(source);
  TRef<IOBXSuffix> destSuffix = Supports<IOBXSuffix>(dest);
  // The suffix is optional and is skipped without error unless both sides support it, unlike the
  // editor interface below, which the source must have.
  if (sourceSuffix && destSuffix)
    destSuffix->SetObservationIDSuffix(sourceSuffix->GetObservationIDSuffix());

  TRef<IOBXEditor> from = Supports<IOBXEditor>(source);
  if (!from) throw EInvalidCast("Interface not supported");
  // An empty class name means there is no editor data to copy. The test comes before the
  // destination is asked for the interface, so a destination without it is accepted in this case.
  if (from->getEdit_ClassName().empty()) return;
  TRef<IOBXEditor> to = Supports<IOBXEditor>(dest);
  if (!to) throw EInvalidCast("Interface not supported");
  to->setEdit_ClassName(from->getEdit_ClassName());
  AssignStringList(from->GetEdit_ValueType_List(), to->GetEdit_ValueType_List());
  AssignCEList(from->GetEdit_ValueChoices_List(), to->GetEdit_ValueChoices_List());
  AssignCEList(from->GetEdit_UnitChoices_List(), to->GetEdit_UnitChoices_List());
  AssignStringList(from->GetEdit_Snomed_Options_List(), to->GetEdit_Snomed_Options_List());
  to->setEdit_DecimalPlaces(from->getEdit_DecimalPlaces());
  to->setEdit_MinDatemask(from->getEdit_MinDatemask());
  to->setEdit_MaxDatemask(from->getEdit_MaxDatemask());
  AssignStringList(from->GetEdit_ArchetypeChoices_List(), to->GetEdit_ArchetypeChoices_List());
  to->setEdit_OriginalValue(from->getEdit_OriginalValue());
  AssignStringList(from->GetEdit_Options_List(), to->GetEdit_Options_List());
  to->setEdit_Version(from->getEdit_Version());
  to->setEdit_LastEditor(from->getEdit_LastEditor());
  to->SetEdit_HasDateField(from->GetEdit_HasDateField());
}

// ---------------------------------------------------------------------------------------------
// THL7OBX

THL7OBX::THL7OBX(const TRef<IHL7Message>& message) : THL7OBXGen(message) {}

THL7OBX::~THL7OBX() = default;

// The code as stored, without the change from "TX" to "FT" that GetValue_Type makes. Comparisons
// and the choice of value object use this one.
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
  // Setting the stored code again keeps the values. With "TX" stored, setting "FT" does count as a
  // change, even though GetValue_Type already reports "FT".
  if (value == code) return;
  // A value object chosen for an earlier code no longer speaks for the values stored now.
  if (FCurrent && !CurrentFits(code)) FlyweightMoved();
  SetFieldNumber(2);
  SetHL7Value(value, 0, 0);
  DropValueObject();
}

// Needs FCurrent to be set. An object may accept several codes; failing that, the lookup must give
// its own index. An unknown code gives a negative index, which cannot equal the index of a
// selected object.
bool THL7OBX::CurrentFits(const std::string& code) const {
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
  // Reading or writing a value under a code without a value type ends here, before any object is
  // made or selected.
  if (index < 0) throw EQDException(kUnknownOBXDatatype, {code});
  std::unique_ptr<THL7OBXBase>& slot = FValueObjects[static_cast<std::size_t>(index)];
  // Set up and added as a child only once; the slot keeps the object, so going back to an earlier
  // type uses it again.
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
  // Held locally because FlyweightMoved clears FCurrent, while the old object is still needed to
  // clear its own repeats. If no value object was selected, nothing is cleared.
  THL7OBXBase* current = FCurrent;
  if (!current) return;
  FlyweightMoved();
  Message()->SetRewritable(true);
  const std::int32_t count = GetObservation_Value_Count();
  for (std::int32_t repeatNo = 1; repeatNo <= count; ++repeatNo) current->ClearData(repeatNo);
}

// Callers count values from 0, the value objects count repeats from 1, so index 0 asks for repeat
// 1.
TRef<IInterface> THL7OBX::GetObservation_Value(std::int32_t index) {
  return SelectValueObject()->GetObservation_Value(index + 1);
}

void THL7OBX::SetObservation_Value(std::int32_t index, const TRef<IInterface>& value) {
  SelectValueObject()->SetObservation_Value(index + 1, value);
}

std::string THL7OBX::ValueAsString() {
  const std::string type = GetValue_Type();
  // The type is checked before the value is asked for, so an unknown code gives an empty string
  // here and not the exception from SelectValueObject. Stored "TX" passes as "FT".
  if (type != "ST" && type != "FT" && type != "DT" && type != "TS" && type != "NM") return {};
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

std::string THL7OBX::HackedSimpleText() {
  const std::string type = GetValue_Type();
  if (type != "FT" && type != "ST") return {};
  IHL7Message* message = Message();
  // Raw mode belongs to the message and so affects its other users too; the earlier setting is put
  // back on both the normal and the exception path, after the text has been read.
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

// Only the selection is forgotten. The objects stay in FValueObjects, and the next access selects
// again from the stored code.
void THL7OBX::FlyweightMoved() {
  FCurrent = nullptr;
  FCurrentIndex = -1;
}

}  // namespace halyard
