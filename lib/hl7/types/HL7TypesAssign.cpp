// The hand-written members of the copy-routine family: the HD version rule, the routines with
// their own guards, the list copies and the clears.
#include "hl7/types/HL7TypesAssign.h"

#include <string>
#include <vector>

#include "core/Exception.h"

namespace halyard {

namespace {


// Deletes every item of `dest`, last first, then copies each item of `source` into the
// destination's item at the same index.
template <class L, class Count, class CopyItem>
void ReplaceItems(const TRef<L>& source, const TRef<L>& dest, Count count, CopyItem copyItem) {
  if (!dest || SameObject(source.get(), dest.get())) return;
  for (std::int32_t index = count(*dest) - 1; index >= 0; --index) dest->Delete(index);
  if (!source) return;
  const std::int32_t sourceCount = count(*source);
  for (std::int32_t index = 0; index < sourceCount; ++index) copyItem(*source, *dest, index);
}

template <class L>
std::int32_t CountOf(L& list) {
  return list.GetCount();
}

bool IsOldHDVersion(THL7Version version) {
  // The HD type has a single component before HL7 2.3.
  return version < THL7Version::hl7v2_3;
}

}  // namespace

bool SameObject(const IInterface* a, const IInterface* b) {
  return a && b && dynamic_cast<const void*>(a) == dynamic_cast<const void*>(b);
}

void AssignHD(const TRef<IHL7HD>& source, const TRef<IHL7HD>& dest, THL7Version hl7Version) {
  if (SameObject(source.get(), dest.get()) || !dest) return;
  // Read the source before emptying: it may be a view of the same field as the destination.
  std::string nameSpaceID, universalID, universalIDType;
  if (source) {
    nameSpaceID = source->GetNameSpaceID();
    universalID = source->GetUniversalID();
    universalIDType = source->GetUniversalIDType();
  }
  dest->SetNameSpaceID({});
  dest->SetUniversalID({});
  dest->SetUniversalIDType({});
  if (!source) return;
  dest->SetNameSpaceID(nameSpaceID);
  if (IsOldHDVersion(hl7Version)) {
    dest->SetUniversalID({});
    dest->SetUniversalIDType({});
  } else {
    dest->SetUniversalID(universalID);
    dest->SetUniversalIDType(universalIDType);
  }
}

void AssignHDToInterface(const TRef<IHL7HD>& source, const TRef<IInterface>& dest,
                         THL7Version hl7Version) {
  if (!dest) return;
  TRef<IHL7HD> destHD = Supports<IHL7HD>(dest);
  if (!destHD) throw EInvalidCast("Interface not supported");
  AssignHD(source, destHD, hl7Version);
}

void AssignPRD_ID(const TRef<IHL7PRD_ID>& source, const TRef<IHL7PRD_ID>& dest) {
  HALYARD_ASSERT(dest, kAssertionFailure);
  if (source) {
    dest->SetIDNumber(source->GetIDNumber());
    dest->SetTypeOfIDNumber(source->GetTypeOfIDNumber());
    dest->SetOtherQualifyingInfo(source->GetOtherQualifyingInfo());
  } else {
    dest->SetIDNumber({});
    dest->SetTypeOfIDNumber({});
    dest->SetOtherQualifyingInfo({});
  }
}

void AssignCQ(const TRef<IHL7CQ>& source, const TRef<IHL7CQ>& dest) {
  if (!source) return;
  HALYARD_ASSERT(dest, kAssertionFailure);
  dest->SetQuantity(source->GetQuantity());
  dest->SetUnits(source->GetUnits());
}

void AssignMA(const TRef<IHL7MA>& source, const TRef<IHL7MA>& dest) {
  // Clearing the destination first would lose the samples of a value copied onto itself.
  if (!source || SameObject(source.get(), dest.get())) return;
  HALYARD_ASSERT(dest, kAssertionFailure);
  dest->Clear();
  const std::int32_t sampleCount = source->SampleCount();
  for (std::int32_t index = 0; index < sampleCount; ++index)
    dest->SetSampleValue(index, source->GetSampleValue(index));
}

void AssignNA(const TRef<IHL7NA>& source, const TRef<IHL7NA>& dest) {
  AssignMA(source, dest);
}

void AssignSimpleTypes(const TRef<IHL7SimpleTypes>& source, const TRef<IHL7SimpleTypes>& dest) {
  if (!dest) return;
  dest->SetSimpleTypeValue(source ? source->GetSimpleTypeValue(false) : std::string());
}

void AssignCM(const TRef<IHL7CM>& source, const TRef<IHL7CM>& dest) {
  if (!source || !dest || SameObject(source.get(), dest.get())) return;
  const std::int32_t componentCount = source->getcomponentcount();
  for (std::int32_t index = 0; index < componentCount; ++index)
    dest->setcomponent(index, source->getcomponent(index));
}

void AssignCM_OBR29(const TRef<IHL7CM_ORC8_OBR29>& source, const TRef<IHL7CM_ORC8_OBR29>& dest) {
  AssignCM_ORC8_OBR29(source, dest);
}

void AssignCM_OBRCommon(const TRef<IHL7CM_OBR32_33_34_35>& source,
                        const TRef<IHL7CM_OBR32_33_34_35>& dest) {
  if (!source || !dest || SameObject(source.get(), dest.get())) return;
  const TRef<IHL7XCN> sourceName = source->GetName();
  const TRef<IHL7XCN> destName = dest->GetName();
  if (sourceName && destName && !SameObject(sourceName.get(), destName.get())) {
    destName->SetIDNumber(sourceName->GetIDNumber());
    destName->SetFamilyName(sourceName->GetFamilyName());
    destName->SetGivenName(sourceName->GetGivenName());
    destName->SetMiddleName(sourceName->GetMiddleName());
    destName->SetSuffix(sourceName->GetSuffix());
    destName->SetPrefix(sourceName->GetPrefix());
    destName->SetDegree(sourceName->GetDegree());
    if (sourceName->GetSourceTable() != kAUSHICPR)
      destName->SetSourceTable(sourceName->GetSourceTable());
    const TRef<IHL7HD> sourceAuthority = sourceName->GetAssigningAuthority();
    const TRef<IHL7HD> destAuthority = destName->GetAssigningAuthority();
    if (sourceAuthority && destAuthority)
      destAuthority->SetNameSpaceID(sourceAuthority->GetNameSpaceID());
  }
  dest->SetStartDate(source->GetStartDate());
  dest->SetEndDate(source->GetEndDate());
  if (source->GetPointOfCare() != kAUSHICPR) dest->SetPointOfCare(source->GetPointOfCare());
  dest->SetRoom(source->GetRoom());
  dest->SetBed(source->GetBed());
  dest->SetFacility(source->GetFacility());
  dest->SetLocationStatus(source->GetLocationStatus());
  if (source->GetPatientLocationType() != kAUSHICPR)
    dest->SetPatientLocationType(source->GetPatientLocationType());
  dest->SetBuilding(source->GetBuilding());
  dest->SetFloor(source->GetFloor());
}

void AssignCM_OBRPrincipalInterpreter(const TRef<IHL7CM_OBR32_33_34_35>& source,
                                      const TRef<IHL7CM_OBR32_33_34_35>& dest) {
  AssignCM_OBRCommon(source, dest);
}

void AssignCM_OBRInterpreter(const TRef<IHL7CM_OBR32_33_34_35>& source,
                             const TRef<IHL7CM_OBR32_33_34_35>& dest) {
  AssignCM_OBRCommon(source, dest);
}

void AssignCM_OBRTechnician(const TRef<IHL7CM_OBR32_33_34_35>& source,
                            const TRef<IHL7CM_OBR32_33_34_35>& dest) {
  AssignCM_OBRCommon(source, dest);
}

void AssignCM_OBRTranscriptionist(const TRef<IHL7CM_OBR32_33_34_35>& source,
                                  const TRef<IHL7CM_OBR32_33_34_35>& dest) {
  AssignCM_OBRCommon(source, dest);
}

void AssignSMA(const TRef<IHL7SMA>& source, const TRef<IHL7SMA>& dest) {
  // ClearValues would lose the values of an attribute copied onto itself.
  if (!dest || SameObject(source.get(), dest.get())) return;
  if (!source) {
    dest->SetDisplayName({});
    dest->SetAttribute(nullptr);
    dest->ClearValues();
    dest->SetValueType({});
    dest->SetDataType({});
    dest->SetMandatory(false);
    dest->SetInvariant({});
    dest->SetHelpText({});
    dest->SetSnomedQuery({});
    dest->SetValueSource({});
    return;
  }
  dest->SetDisplayName(source->GetDisplayName());
  dest->SetAttribute(source->GetAttribute());
  dest->ClearValues();
  const std::int32_t valueCount = source->GetValuesCount();
  for (std::int32_t index = 0; index < valueCount; ++index)
    dest->SetValues(index, source->GetValues(index));
  dest->SetValueType(source->GetValueType());
  dest->SetDataType(source->GetDataType());
  dest->SetMandatory(source->GetMandatory());
  dest->SetInvariant(source->GetInvariant());
  dest->SetHelpText(source->GetHelpText());
  dest->SetSnomedQuery(source->GetSnomedQuery());
  dest->SetValueSource(source->GetValueSource());
}

// ---------------------------------------------------------------------------------------------
// List copies

void AssignXTNList(const TRef<IHL7XTNList>& source, const TRef<IHL7XTNList>& dest) {
  ReplaceItems(source, dest, CountOf<IHL7XTNList>, [](IHL7XTNList& from, IHL7XTNList& to, int i) {
    AssignXTN(from.GetItem(i), to.GetItem(i));
  });
}

void AssignXCNList(const TRef<IHL7XCNList>& source, const TRef<IHL7XCNList>& dest) {
  ReplaceItems(source, dest, CountOf<IHL7XCNList>, [](IHL7XCNList& from, IHL7XCNList& to, int i) {
    AssignXCN(from.GetItem(i), to.GetItem(i), THL7Version::hl7v2_3_1);
  });
}

void AssignXPNList(const TRef<IHL7XPNList>& source, const TRef<IHL7XPNList>& dest) {
  ReplaceItems(source, dest, CountOf<IHL7XPNList>, [](IHL7XPNList& from, IHL7XPNList& to, int i) {
    AssignXPN(from.GetItem(i), to.GetItem(i));
  });
}

void AssignCXList(const TRef<IHL7CXList>& source, const TRef<IHL7CXList>& dest) {
  ReplaceItems(source, dest, CountOf<IHL7CXList>, [](IHL7CXList& from, IHL7CXList& to, int i) {
    AssignCX(from.GetItem(i), to.GetItem(i));
  });
}

void AssignEDList(const TRef<IHL7EDList>& source, const TRef<IHL7EDList>& dest) {
  ReplaceItems(source, dest, CountOf<IHL7EDList>, [](IHL7EDList& from, IHL7EDList& to, int i) {
    AssignEDCopyingHD(from.GetItem(i), to.GetItem(i));
  });
}

void AssignXADList(const TRef<IHL7XADList>& source, const TRef<IHL7XADList>& dest) {
  ReplaceItems(source, dest, CountOf<IHL7XADList>, [](IHL7XADList& from, IHL7XADList& to, int i) {
    AssignXAD(from.GetItem(i), to.GetItem(i), THL7Version::hl7v2_3_1);
  });
}

void AssignHDList(const TRef<IHL7HDList>& source, const TRef<IHL7HDList>& dest) {
  ReplaceItems(source, dest, CountOf<IHL7HDList>, [](IHL7HDList& from, IHL7HDList& to, int i) {
    AssignHD(from.GetItem(i), to.GetItem(i), THL7Version::hl7v_unknown);
  });
}

void AssignEIList(const TRef<IHL7EIList>& source, const TRef<IHL7EIList>& dest) {
  ReplaceItems(
      source, dest, [](IHL7EIList& list) { return list.Getcount(); },
      [](IHL7EIList& from, IHL7EIList& to, int i) {
        AssignEI(from.GetItem(i), to.GetItem(i), THL7Version::hl7v2_3_1);
      });
}

void AssignCEList(const TRef<IHL7CEList>& source, const TRef<IHL7CEList>& dest) {
  ReplaceItems(source, dest, CountOf<IHL7CEList>, [](IHL7CEList& from, IHL7CEList& to, int i) {
    AssignCE(from.GetItem(i), to.GetItem(i), THL7Version::hl7v_unknown);
  });
}

void AssignCWEList(const TRef<IHL7CWEList>& source, const TRef<IHL7CWEList>& dest) {
  ReplaceItems(source, dest, CountOf<IHL7CWEList>, [](IHL7CWEList& from, IHL7CWEList& to, int i) {
    AssignCEToCWE(from.GetItem(i), to.GetItem(i), THL7Version::hl7v_unknown);
  });
}

void AssignStringList(const TRef<IHL7StringList>& source, const TRef<IHL7StringList>& dest) {
  ReplaceItems(
      source, dest, CountOf<IHL7StringList>,
      [](IHL7StringList& from, IHL7StringList& to, int i) { to.SetItem(i, from.GetItem(i)); });
}

void AssignStringListField(const TRef<IHL7StringList>& source, const TRef<IHL7StringList>& dest) {
  AssignStringList(source, dest);
}

// ---------------------------------------------------------------------------------------------
// Clears

void ClearHD(const TRef<IHL7HD>& value) {
  HALYARD_ASSERT(value, kAssertionFailure);
  value->SetNameSpaceID({});
  value->SetUniversalID({});
  value->SetUniversalIDType({});
}

void ClearCE(const TRef<IHL7CE>& value) {
  HALYARD_ASSERT(value, kAssertionFailure);
  value->SetIdentifier({});
  value->SetText({});
  value->SetNameOfCodingSystem({});
  value->SetAlternateIdentifier({});
  value->SetAlternateText({});
  value->SetNameOfAlternateCodingSystem({});
}

void ClearCX(const TRef<IHL7CX>& value) {
  HALYARD_ASSERT(value, kAssertionFailure);
  value->SetIDNumber({});
  value->SetIdentifierTypeCode({});
  value->SetCheckDigit({});
  value->SetCheckDigitSchemeCode({});
  ClearHD(value->GetAssigningAuthority());
  ClearHD(value->GetAssigningFacility());
}

void EmptyCQ(const TRef<IHL7CQ>& value) {
  if (!value) return;
  value->SetQuantity({});
  value->SetUnits(TRef<IHL7CE>());
}

bool SameHDComponents(const TRef<IHL7HD>& a, const TRef<IHL7HD>& b) {
  HALYARD_ASSERT(a && b, kAssertionFailure);
  return a->GetNameSpaceID() == b->GetNameSpaceID() && a->GetUniversalID() == b->GetUniversalID() &&
         a->GetUniversalIDType() == b->GetUniversalIDType();
}

}  // namespace halyard
