// Small steps the value panels share.
#include "archetype_ui/values/ArchetypeValueHelpers.h"

#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/util/HL7UtilMessages.h"
#include "iso21090/IsoTypesGen.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ConstraintsMedia.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "iso21090/isoCoded.h"
#include "iso21090/isoMoney.h"
#include "ocl/ebOCLAny.h"
#include "util/ebConst.h"
#include "vmr/SnomedExpression.h"
#include "vmr/VmrHL7ToISO.h"

namespace halyard {

std::string FirstOBXValueText(const TRef<IOBX>& obx) {
  if (!obx || obx->GetObservation_Value_Count() == 0) return "";
  TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return simple ? simple->GetSimpleTypeValue(false) : std::string();
}

TRef<IHL7CE> FirstOBXValueCE(const TRef<IOBX>& obx) {
  if (!obx || obx->GetObservation_Value_Count() == 0) return nullptr;
  return Supports<IHL7CE>(obx->GetObservation_Value(0));
}

void WriteOBXText(const TRef<IOBX>& obx, const std::string& valueType, const std::string& text) {
  // The value object of OBX-5 follows the value type, so the type comes first.
  obx->SetValue_Type(valueType);
  if (TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
    simple->SetSimpleTypeValue(text);
}

TRef<IHL7CE> WriteOBXCE(const TRef<IOBX>& obx) {
  obx->SetValue_Type("CE");
  return Supports<IHL7CE>(obx->GetObservation_Value(0));
}

void ClearFirstAbnormalFlag(const TRef<IOBX>& obx) { obx->SetAbnormal_Flags(0, ""); }

void TReceivedOBXValue::Take(const TRef<IOBX>& obx) {
  FHeld = true;
  FType = obx->GetValue_Type();
  FText.clear();
  FCoded = nullptr;
  if (TRef<IHL7CE> coded = FirstOBXValueCE(obx)) {
    FCoded = NewDefaultCE();
    AssignCE(coded, FCoded, THL7Version::hl7v_unknown);
  } else {
    FText = FirstOBXValueText(obx);
  }
  FFlags.clear();
  for (std::int32_t index = 0; index < obx->GetAbnormal_Flags_Count(); ++index)
    FFlags.push_back(obx->GetAbnormal_Flags(index));
}

void TReceivedOBXValue::Write(const TRef<IOBX>& obx) const {
  if (FCoded) {
    obx->SetValue_Type(FType);
    if (TRef<IHL7CE> coded = Supports<IHL7CE>(obx->GetObservation_Value(0)))
      AssignCE(FCoded, coded, THL7Version::hl7v_unknown);
  } else {
    WriteOBXText(obx, FType, FText);
  }
  WriteFlags(obx);
}

void TReceivedOBXValue::WriteFlags(const TRef<IOBX>& obx) const {
  const std::int32_t written = obx->GetAbnormal_Flags_Count();
  for (std::int32_t index = 0; index < written; ++index) obx->SetAbnormal_Flags(index, "");
  for (std::size_t index = 0; index < FFlags.size(); ++index)
    obx->SetAbnormal_Flags(static_cast<std::int32_t>(index), FFlags[index]);
}

TRef<IHL7CE> CEFromConcept(const TRef<ICD>& coded) {
  TRef<IHL7CE> ce = NewDefaultCE();
  if (!coded) return ce;
  if (TRef<IOCLString> code = coded->Getcode()) ce->SetIdentifier(code->GetasString());
  if (TRef<IST> display = coded->GetdisplayName(); display && display->Getvalue())
    ce->SetText(display->Getvalue()->GetasString());
  if (TRef<IOCLString> system = coded->GetcodeSystemName())
    ce->SetNameOfCodingSystem(system->GetasString());
  return ce;
}

namespace {

bool OrdinalTranslationOf(const TRef<ICD>& coded, std::string& alternateIdentifier) {
  if (!coded) return false;
  TRef<ISequence_CD_> translations = coded->Gettranslation();
  if (!translations || translations->GetCount() == 0) return false;
  TRef<ICD> alternate = translations->GetItemsTyped(0);
  if (!alternate) return false;
  TRef<IOCLString> system = alternate->GetcodeSystemName();
  if (!system || system->GetasString() != kOrdinalAlternateSystem) return false;
  TRef<IOCLString> code = alternate->Getcode();
  alternateIdentifier = code ? code->GetasString() : std::string();
  return true;
}

}  // namespace

bool OrdinalAlternateOf(const TRef<IOCLAny>& value, std::string& alternateIdentifier) {
  if (!value) return false;
  if (TRef<IHL7CE> ce = Supports<IHL7CE>(value)) {
    if (ce->GetNameOfAlternateCodingSystem() != kOrdinalAlternateSystem) return false;
    alternateIdentifier = ce->GetAlternateIdentifier();
    return true;
  }
  if (TRef<ICO> ordinal = Supports<ICO>(value))
    return OrdinalTranslationOf(ordinal->Getcode(), alternateIdentifier);
  return OrdinalTranslationOf(Supports<ICD>(value), alternateIdentifier);
}

TRef<IOCLAny> ConceptOCLValue(const TRef<IHL7CE>& coded) {
  const std::string display = CEToDisplayText(coded, false, false);
  if (IsSnomedCodingSystem(coded->GetNameOfCodingSystem())) {
    return TRef<IOCLAny>(TSnomedUtterance::CreateFromSnomedGrammer(
                             coded->GetIdentifier(), coded->GetAlternateIdentifier(), display)
                             .get());
  }
  if (IsSnomedCodingSystem(coded->GetNameOfAlternateCodingSystem())) {
    return TRef<IOCLAny>(TSnomedUtterance::CreateFromSnomedGrammer(
                             coded->GetAlternateIdentifier(), coded->GetIdentifier(), display)
                             .get());
  }
  return TRef<IOCLAny>(HL7_CE_To_ISO_CD(coded).get());
}

TRef<IOCLAny> NullConceptOCLValue() {
  return TRef<IOCLAny>(TANY::CreateNullFlavorOf<TCD>("NI").get());
}

TRef<IOCLAny> NullOrdinalOCLValue() {
  return TRef<IOCLAny>(TANY::CreateNullFlavorOf<TCO>("NI").get());
}

void FillOrdinalChoices(TDataElement& element, const TOrdinalData& ordinal,
                        const TRef<IHL7CEList>& list) {
  TOrdinalData& choices = const_cast<TOrdinalData&>(ordinal);
  for (int index = 0; index < choices.OrdinalList().count(); ++index) {
    const TOrdinalItem& item = choices.OrdinalList().GetOrdinalItem(index);
    TRef<IHL7CE> entry = NewDefaultCE();
    element.ExpandTermDefinitionForOrdinal(item.Code, entry);
    entry->SetNameOfAlternateCodingSystem(kOrdinalAlternateSystem);
    entry->SetAlternateIdentifier(std::to_string(item.Value));
    list->Add(entry);
  }
}

TRef<IHL7CEList> NewPanelCEList() { return TRef<IHL7CEList>(MakeRef<TCEDecoder>().get()); }

}  // namespace halyard
