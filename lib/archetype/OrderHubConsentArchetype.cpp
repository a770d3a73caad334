// The order-hub consent archetype: its definition and items, the instance index over a
// message's OBX, the read view, the writer and the order-entry seam it fills.
#include "archetype/OrderHubConsentArchetype.h"

#include <array>
#include <utility>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/util/HL7UtilValues.h"
#include "orders/OrderHubConsent.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kUploadItem = "1";
constexpr const char* kEmailConsentItem = "2";
constexpr const char* kEmailAddressItem = "3";
constexpr const char* kSMSConsentItem = "4";
constexpr const char* kMobileNumberItem = "5";

// The components of a dotted sub-ID or path, each trimmed; a trailing "." adds none. False when
// a component is not a whole number.
bool ConsentSubIDNumbers(const std::string& text, std::vector<std::int32_t>& numbers,
                         std::string& lastComponent) {
  numbers.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t dot = text.find('.', start);
    if (dot == std::string::npos) dot = text.size();
    lastComponent = Trim(std::string_view(text).substr(start, dot - start));
    std::int32_t value = 0;
    if (!TryStrToInt(lastComponent, value)) return false;
    numbers.push_back(value);
    start = dot + 1;
  }
  return !numbers.empty();
}

bool ReadConsentCode(const TRef<IOBX>& item, const char* trueCode) {
  TRef<IHL7CE> value = Supports<IHL7CE>(item->GetObservation_Value(0));
  return value && value->GetIdentifier() == trueCode;
}

}  // namespace

const TArchetypeDefinition& OrderHubConsentDefinition() {
  static const TArchetypeDefinition definition{kOrderHubConsentArchetype,
                                               kOrderHubConsentDescription};
  return definition;
}

std::span<const TArchetypeItemDefinition> ConsentItems() {
  static const std::array<TArchetypeItemDefinition, 5> items = {{
      {kUploadItem, "728301000168101", "Patient consent to upload healthcare document", "SCT",
       "CE"},
      {kEmailConsentItem, "309370004", "Consent Status", "SCT", "CE"},
      {kEmailAddressItem, "424966008", "Patient - email address", "SCT", "ST"},
      {kSMSConsentItem, "309370004", "Consent Status", "SCT", "CE"},
      {kMobileNumberItem, "428481002", "Patient mobile telephone number", "SCT", "ST"},
  }};
  return items;
}

// ---------------------------------------------------------------------------------------------
// TArchetypeOBXIndex

void TArchetypeOBXIndex::ReadTranslator(THL7Translator& translator) {
  for (std::int32_t index = 0; index < translator.Count() && !FStopped; ++index)
    Add(translator.GetSegmentName(index), translator.GetSegment(index));
}

void TArchetypeOBXIndex::ReadORM(const TRef<IMESSAGE_ORM>& orm) {
  const std::int32_t selected = orm->ORCIndex();
  const std::int32_t orders = orm->ORCCount();
  for (std::int32_t order = 0; order < orders && !FStopped; ++order) {
    orm->SetORCIndex(order);
    // Only an order of a single OBR has an OBX list of its own; reading another kind's raises.
    if (orm->ORCType() != TORCType::orctOBR) continue;
    TRef<IMESSAGE_OBR> request = orm->OBR_Interface();
    if (!request) continue;
    Add("OBR", request->OBR());
    for (std::int32_t obx = 0; obx < request->OBXCount() && !FStopped; ++obx) {
      request->SetOBXIndex(obx);
      Add("OBX", request->OBX());
    }
  }
  if (selected >= 0 && selected < orders) orm->SetORCIndex(selected);
}

void TArchetypeOBXIndex::Add(const std::string& segmentName, const TRef<IInterface>& segment) {
  if (segmentName == "OBR" || segmentName == "RXO") {
    ++FScope;
  } else if (segmentName == "OBX") {
    if (TRef<IOBX> obx = Supports<IOBX>(segment)) AddOBX(obx);
  }
}

void TArchetypeOBXIndex::AddOBX(const TRef<IOBX>& obx) {
  if (IsPITCode(obx->GetObservation_Identifier())) return;
  const std::string subID = obx->GetObservation_SubID();
  const bool archetype = IsArchetypeObservation(obx);
  // Plain observations hang under their order by position, not by sub-ID: no archetype path
  // reaches them.
  if (Trim(subID).empty() || (subID.find('.') == std::string::npos && !archetype)) return;
  std::vector<std::int32_t> position;
  std::string lastComponent;
  bool valid = FScope >= 0 && ConsentSubIDNumbers(subID, position, lastComponent);
  if (valid && position.front() == 0) position.front() = 1;
  for (std::int32_t number : position) valid = valid && number > 0;
  if (!valid) {
    FStopped = true;
    return;
  }
  FPlaced.push_back({FScope, position, obx});
  if (archetype)
    FInstances.push_back({GetOBXArchetypeID(obx), FScope, std::move(position), lastComponent});
}

TRef<IOBX> TArchetypeOBXIndex::PlacedAt(std::int32_t scope,
                                        const std::vector<std::int32_t>& position) const {
  for (auto placed = FPlaced.rbegin(); placed != FPlaced.rend(); ++placed)
    if (placed->Scope == scope && placed->Position == position) return placed->OBX;
  return nullptr;
}

std::int32_t TArchetypeOBXIndex::GetArchetypeRootInstanceCount(
    const std::string& archetypeID) const {
  std::int32_t count = 0;
  for (const TInstance& instance : FInstances)
    if (SameText(instance.ArchetypeID, archetypeID)) ++count;
  return count;
}

TRef<IOBX> TArchetypeOBXIndex::FindArchetypedOBX(const std::string& archetypeID,
                                                 const std::string& path,
                                                 std::int32_t instanceIndex) const {
  const TInstance* found = nullptr;
  std::int32_t count = 0;
  for (const TInstance& instance : FInstances) {
    if (!SameText(instance.ArchetypeID, archetypeID)) continue;
    if (count++ == instanceIndex) {
      found = &instance;
      break;
    }
  }
  if (!found) return nullptr;
  if (path == found->ID) return PlacedAt(found->Scope, found->Position);
  std::vector<std::int32_t> steps;
  std::string lastComponent;
  if (!ConsentSubIDNumbers(path, steps, lastComponent) || steps.size() < 2) return nullptr;
  std::vector<std::int32_t> position = found->Position;
  for (std::size_t step = 1; step < steps.size(); ++step) {
    if (steps[step] < 1) return nullptr;
    position.push_back(steps[step]);
  }
  return PlacedAt(found->Scope, position);
}

// ---------------------------------------------------------------------------------------------
// The read view

TConsentArchetypeIntfBase::TConsentArchetypeIntfBase(TRef<IInterface> container,
                                                     std::shared_ptr<const TArchetypeOBXIndex> reader,
                                                     std::string archetypeID)
    : FContainer(std::move(container)),
      FReader(std::move(reader)),
      FArchetypeID(std::move(archetypeID)) {}

std::string TConsentArchetypeIntfBase::MakeChildPath(const std::string& prefix,
                                                     const std::string& path) {
  if (prefix.empty()) return path;
  return prefix + "." + TextAfterChar('.', path);
}

bool TConsentArchetypeIntfBase::FindOBX(const std::string& path, std::int32_t instanceIndex,
                                        TRef<IOBX>& obx) const {
  obx = FReader ? FReader->FindArchetypedOBX(FArchetypeID, path, instanceIndex) : nullptr;
  return static_cast<bool>(obx);
}

std::string TConsentArchetypeIntfBase::GetSimpleTypeValue(const TRef<IOBX>& obx) {
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

void TConsentArchetypeIntfBase::SetSimpleTypeValue(const TRef<IOBX>& obx,
                                                   const std::string& value) {
  TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  HALYARD_ASSERT(simple, "Consent item is not a simple value");
  simple->SetSimpleTypeValue(value);
}

TRef<TArchOrderHubConsent> TArchOrderHubConsent::CreateForCENObject(
    TRef<IInterface> container, std::shared_ptr<const TArchetypeOBXIndex> reader,
    const TStringList* parentIndexes, std::int32_t myIndex, const std::string& archetypeID) {
  TRef<TArchOrderHubConsent> view = MakeRef<TArchOrderHubConsent>(
      std::move(container), std::move(reader),
      archetypeID.empty() ? std::string(kOrderHubConsentArchetype) : archetypeID);
  if (parentIndexes) view->ParentIndexes().Assign(*parentIndexes);
  if (myIndex != -1) view->ParentIndexes().Add(std::to_string(myIndex + 1));
  view->SetInstanceIndex(0);
  return view;
}

void TArchOrderHubConsent::SetRootSubID(const std::string& value) {
  TConsentArchetypeIntfBase::SetRootSubID(value);
}

TRef<IOBX> TArchOrderHubConsent::Item(const std::string& subID) {
  TRef<IOBX> obx;
  FindOBX(MakeChildPath(RootSubID(), "1." + subID), FInstanceIndex, obx);
  return obx;
}

TRef<IArchOrderHubConsent> GetOrderHubConsentArchetype(THL7ComboBase& combo) {
  EnsureArchetypeOBXGroup(combo, OrderHubConsentDefinition(), ConsentItems());
  auto reader = std::make_shared<TArchetypeOBXIndex>();
  reader->ReadTranslator(combo.HL7Decoder());
  if (reader->GetArchetypeRootInstanceCount(kOrderHubConsentArchetype) < 1) return nullptr;
  return TArchOrderHubConsent::CreateForCENObject(nullptr, std::move(reader), nullptr, -1, "");
}

bool IsOrderHubConsentWithdrawn(const TRef<IMESSAGE_ORM>& message) {
  auto reader = std::make_shared<TArchetypeOBXIndex>();
  reader->ReadORM(message);
  if (reader->GetArchetypeRootInstanceCount(kOrderHubConsentArchetype) < 1) return true;
  TRef<TArchOrderHubConsent> consent =
      TArchOrderHubConsent::CreateForCENObject(nullptr, std::move(reader), nullptr, -1, "");
  TRef<IOBX> upload = consent->GetPatientConsentToUploadHealthCareDocument();
  // A group without its upload item says nothing of consent: read it as a message without one.
  if (!upload) return true;
  TRef<IHL7CE> value = Supports<IHL7CE>(upload->GetObservation_Value(0));
  return value && value->GetIdentifier() == kConsentWithdrawnCode;
}

// ---------------------------------------------------------------------------------------------
// The writer

TOrderHubConsentArchetypeWriter::TOrderHubConsentArchetypeWriter(THL7ComboBase& combo,
                                                                 std::int32_t instanceIndex) {
  Open(combo, instanceIndex);
}

TOrderHubConsentArchetypeWriter::TOrderHubConsentArchetypeWriter(const std::string& hl7Message) {
  THL7ComboBase combo;
  combo.LoadFromString(hl7Message);
  Open(combo, 0);
}

void TOrderHubConsentArchetypeWriter::Open(THL7ComboBase& combo, std::int32_t instanceIndex) {
  FOrderHubConsent = GetOrderHubConsentArchetype(combo);
  if (!FOrderHubConsent) throw EQDException(kOrderMessageHoldsNoOrder);
  FOrderHubConsent->SetInstanceIndex(instanceIndex);
}

TRef<IOBX> TOrderHubConsentArchetypeWriter::Required(const TRef<IOBX>& item, const char* subID) {
  if (!item)
    throw EQDException(Format(kOrderHubConsentItemMissing,
                              {std::string(subID), FOrderHubConsent->GetInstanceIndex()}));
  return item;
}

std::string TOrderHubConsentArchetypeWriter::GetEMailAddress() {
  return TConsentArchetypeIntfBase::GetSimpleTypeValue(
      Required(FOrderHubConsent->GetPatientEmailAddress(), kEmailAddressItem));
}

bool TOrderHubConsentArchetypeWriter::GetEmailConsent() {
  return ReadConsentCode(Required(FOrderHubConsent->GetEmailConsentStatus(), kEmailConsentItem),
                         kEmailConsentGivenCode);
}

std::string TOrderHubConsentArchetypeWriter::GetMobileNumber() {
  return TConsentArchetypeIntfBase::GetSimpleTypeValue(
      Required(FOrderHubConsent->GetPatientMobileTelephoneNumber(), kMobileNumberItem));
}

bool TOrderHubConsentArchetypeWriter::GetSMSConsent() {
  return ReadConsentCode(Required(FOrderHubConsent->GetSMSConsentStatus(), kSMSConsentItem),
                         kSMSConsentGivenCode);
}

bool TOrderHubConsentArchetypeWriter::GetUploadConsent() {
  return ReadConsentCode(
      Required(FOrderHubConsent->GetPatientConsentToUploadHealthCareDocument(), kUploadItem),
      kConsentNotWithdrawnCode);
}

void TOrderHubConsentArchetypeWriter::SetEMailAddress(const std::string& value) {
  TConsentArchetypeIntfBase::SetSimpleTypeValue(
      Required(FOrderHubConsent->GetPatientEmailAddress(), kEmailAddressItem), value);
}

namespace {

// The CE of a coded consent item (OBX-2 "CE").
TRef<IHL7CE> ConsentCE(const TRef<IOBX>& item) {
  TRef<IHL7CE> value = Supports<IHL7CE>(item->GetObservation_Value(0));
  HALYARD_ASSERT(value, "Consent item is not a coded value");
  return value;
}

void WriteConsentCode(const TRef<IOBX>& item, bool value, const char* trueCode,
                      const char* trueText, const char* falseCode, const char* falseText) {
  TRef<IHL7CE> ce = ConsentCE(item);
  if (value) {
    AssignCodeToCE({trueCode, trueText, kConsentCodingSystem}, ce);
  } else if (falseCode) {
    AssignCodeToCE({falseCode, falseText, kConsentCodingSystem}, ce);
  } else {
    ClearCE(ce);
  }
}

}  // namespace

void TOrderHubConsentArchetypeWriter::SetEmailConsent(bool value) {
  WriteConsentCode(Required(FOrderHubConsent->GetEmailConsentStatus(), kEmailConsentItem), value,
                   kEmailConsentGivenCode, kEmailConsentGivenText, nullptr, nullptr);
}

void TOrderHubConsentArchetypeWriter::SetMobileNumber(const std::string& value) {
  TConsentArchetypeIntfBase::SetSimpleTypeValue(
      Required(FOrderHubConsent->GetPatientMobileTelephoneNumber(), kMobileNumberItem), value);
}

void TOrderHubConsentArchetypeWriter::SetSMSConsent(bool value) {
  WriteConsentCode(Required(FOrderHubConsent->GetSMSConsentStatus(), kSMSConsentItem), value,
                   kSMSConsentGivenCode, kSMSConsentGivenText, nullptr, nullptr);
}

void TOrderHubConsentArchetypeWriter::SetUploadConsent(bool value) {
  WriteConsentCode(
      Required(FOrderHubConsent->GetPatientConsentToUploadHealthCareDocument(), kUploadItem),
      value, kConsentNotWithdrawnCode, kConsentNotWithdrawnText, kConsentWithdrawnCode,
      kConsentWithdrawnText);
}

// ---------------------------------------------------------------------------------------------
// The order-entry seam

namespace {

class TOrderHubConsentArchetypeSeam : public TebInterfacedObject, public virtual IOrderHubConsent {
 public:
  void Write(THL7ComboBase& combo, std::int32_t groupIndex,
             const TOrderHubConsentValues& values) override {
    TRef<IOrderHubConsentArchetypeWriter> writer =
        MakeRef<TOrderHubConsentArchetypeWriter>(combo, groupIndex);
    writer->SetUploadConsent(values.UploadConsent);
    writer->SetEmailConsent(values.EmailConsent);
    writer->SetEMailAddress(values.EMailAddress);
    writer->SetSMSConsent(values.SMSConsent);
    writer->SetMobileNumber(values.MobileNumber);
  }
  bool UploadWithdrawn(const TRef<IMESSAGE_ORM>& orm) override {
    return IsOrderHubConsentWithdrawn(orm);
  }
};

}  // namespace

void InstallOrderHubConsentArchetype() {
  SetOrderHubConsent(MakeRef<TOrderHubConsentArchetypeSeam>());
}

}  // namespace halyard
