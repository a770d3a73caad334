// The result table, its patient index and the result key.
#include "html/UORXClientDataset.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "hl7/IOBRGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/HL7RegistrarCodeSetsIntf.h"
#include "html/MimsDisplayDataIntf.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// Joins the parts of a look-up key; the separator does not occur in HL7 field text.
std::string ORXLookupKey(std::initializer_list<std::string_view> parts) {
  std::string key;
  for (std::string_view part : parts) {
    key.append(part);
    key.push_back('\x1f');
  }
  return key;
}

std::string ORXDateKey(const std::optional<TDateTime>& date) {
  if (!date) return "-";
  char bits[sizeof(double)];
  std::memcpy(bits, &*date, sizeof bits);
  return std::string(bits, sizeof bits);
}

std::string ORXIdentifierKey(const TORXRow& row) {
  return ORXLookupKey({row.LabNo, row.NamespaceID, row.UniversalID, row.IDType});
}

std::string ORXIdentifierKey(IHL7EI* ei) {
  if (!ei) return ORXLookupKey({"", "", "", ""});
  return ORXLookupKey({ei->GetEntityIdentifier(), ei->GetNameSpaceID(), ei->GetUniversalID(),
                       ei->GetUniversalIDType()});
}

std::string ORXPlacerKey(const TORXRow& row) {
  return ORXLookupKey(
      {row.PlacerGroupNo, row.PlacerNamespaceID, row.PlacerUniversalID, row.PlacerIDType});
}

std::string ORXPlacerDateKey(const TORXRow& row) {
  return ORXPlacerKey(row) + ORXDateKey(row.Date);
}

void ORXCopyIdentifier(IHL7EI* ei, std::string& entity, std::string& ns, std::string& universal,
                       std::string& type) {
  if (!ei) return;
  entity = ei->GetEntityIdentifier();
  ns = ei->GetNameSpaceID();
  universal = ei->GetUniversalID();
  type = ei->GetUniversalIDType();
}

// An HL7 TS read without its zone; text that does not read gives now.
TDateTime ORXDateOrNow(const std::string& text) {
  try {
    TDateTime value = HL7TSToDateTime(text, 0);
    if (value != kHL7NullDate) return value;
  } catch (const Exception&) {
  }
  return Now();
}

void ORXServiceLocalName(const TRef<IHL7CE>& serviceID, std::string& code, std::string& name) {
  code.clear();
  name.clear();
  if (!serviceID) return;
  TRef<IHL7Registrar> registrar = Framework() ? Framework()->HL7Registrar() : nullptr;
  if (TRef<IHL7RegistrarCodeSets> codeSets =
          registrar ? Supports<IHL7RegistrarCodeSets>(registrar) : nullptr) {
    codeSets->ServiceIDLocalName(serviceID, code, name);
    return;
  }
  code = serviceID->GetIdentifier();
  name = serviceID->GetText().empty() ? code : serviceID->GetText();
}

bool ORXEntityPresent(const TRef<IHL7EI>& ei) {
  return ei && !ei->GetEntityIdentifier().empty();
}

bool ORXSameAuthority(IHL7EI& a, IHL7EI& b) {
  return a.GetNameSpaceID() == b.GetNameSpaceID() && a.GetUniversalID() == b.GetUniversalID() &&
         a.GetUniversalIDType() == b.GetUniversalIDType();
}

// The default order of the table: PATIENT_INDEX;DATE;TEXT;LABNO (an empty date first).
bool ORXDefaultOrder(const TORXRow* a, const TORXRow* b) {
  return std::tie(a->PatientIndex, a->Date, a->Text, a->LabNo, a->Key) <
         std::tie(b->PatientIndex, b->Date, b->Text, b->LabNo, b->Key);
}

std::string ORXQuoted(const std::string& value) {
  std::string quoted = "'";
  for (char c : value) {
    if (c == '\'') quoted.push_back('\'');
    quoted.push_back(c);
  }
  return quoted + "'";
}

std::string ORXListDate(const std::optional<TDateTime>& date) {
  return date ? FormatDateTime("dd.mm.yyyy", *date) : std::string();
}

std::int32_t ORXListKey(const TORXRow& row) {
  return row.IsUnreviewed() ? -row.Key : row.Key;
}

}  // namespace

std::int32_t NextResultKey() {
  static TResultKeyCounter counter;
  return counter.Next();
}

// ---- TLocation ------------------------------------------------------------------------------

void TLocation::Clear() {
  ContainerIdx = MessageIdx = OBRIdx = PatientIDX = PIDIdx = 0;
  EntityIdentifier.clear();
  NameSpaceID.clear();
  UniversalID.clear();
  UniversalIDType.clear();
  Unreviewed = false;
  Key = -1;
}

void TLocation::Assign(const TORXRow& row) {
  ContainerIdx = row.ContainerIndex;
  MessageIdx = row.MessageIndex;
  OBRIdx = row.OBRIndex;
  PatientIDX = row.PatientIndex;
  PIDIdx = row.PIDIndex;
  EntityIdentifier = row.LabNo;
  NameSpaceID = row.NamespaceID;
  UniversalID = row.UniversalID;
  UniversalIDType = row.IDType;
  Unreviewed = row.IsUnreviewed();
  Key = row.Key;
}

// ---- TORXCursor -----------------------------------------------------------------------------

std::string TORXCursor::Filter() const {
  if (!FPatient) return std::string();
  return "(PATIENT_INDEX = " + ORXQuoted(std::to_string(*FPatient)) + ")";
}

std::vector<const TORXRow*> TORXCursor::Rows() const {
  return FPatient ? FTable->PatientRows(*FPatient) : FTable->AllRows();
}

// ---- TORXClientDataset ----------------------------------------------------------------------

TORXRow& TORXClientDataset::Insert(TORXRow row) {
  const std::int32_t key = row.Key;
  auto [it, added] = FRows.emplace(key, std::move(row));
  HALYARD_ASSERT(added, "Result keys are never reused");
  FByIdentifier[ORXIdentifierKey(it->second)].insert(key);
  FByPlacer[ORXPlacerKey(it->second)].insert(key);
  FByPlacerDate[ORXPlacerDateKey(it->second)].insert(key);
  FByPatient[it->second.PatientIndex].insert(key);
  if (FJournalling) FAddedKeys.push_back(key);
  return it->second;
}

void TORXClientDataset::Erase(std::map<std::int32_t, TORXRow>::iterator row) {
  const std::int32_t key = row->first;
  auto drop = [key](auto& index, const auto& indexKey) {
    auto entry = index.find(indexKey);
    if (entry == index.end()) return;
    entry->second.erase(key);
    if (entry->second.empty()) index.erase(entry);
  };
  drop(FByIdentifier, ORXIdentifierKey(row->second));
  drop(FByPlacer, ORXPlacerKey(row->second));
  drop(FByPlacerDate, ORXPlacerDateKey(row->second));
  drop(FByPatient, row->second.PatientIndex);
  FRows.erase(row);
}

TORXRow& TORXClientDataset::Changing(std::int32_t key) {
  TORXRow& row = FRows.at(key);
  if (FJournalling) FChangedRows.emplace(key, row);
  return row;
}

std::int32_t TORXClientDataset::FindFirst(const std::unordered_map<std::string, TKeySet>& index,
                                          const std::string& key) const {
  auto entry = index.find(key);
  return entry == index.end() || entry->second.empty() ? 0 : *entry->second.begin();
}

std::int32_t TORXClientDataset::AddORX(IMESSAGE_ORX& view, std::int32_t patientIndex,
                                       std::int32_t containerIndex, std::int32_t messageIndex,
                                       std::int32_t pidIndex, bool notReviewed,
                                       bool retrieveOnDemand) {
  std::int32_t lastKey = -1;
  const std::int32_t orderCount = view.GetOBRCount();
  for (std::int32_t order = 0; order < orderCount; ++order) {
    view.SetOBRIndex(order);
    TRef<IOBR> obr = view.GetOBR();
    if (!obr) continue;
    TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
    if (service && service->GetText() == kServerRefreshMessage) continue;
    TRef<IHL7EI> filler = obr->GetFiller_Order_No();
    if (std::int32_t found = FindFirst(FByIdentifier, ORXIdentifierKey(filler.get()))) {
      TORXRow& row = Changing(found);
      row.ContainerIndex = containerIndex;
      row.MessageIndex = messageIndex;
      row.OBRIndex = order;
      row.PIDIndex = pidIndex;
      lastKey = found;
      continue;
    }
    TORXRow row;
    row.Key = NextResultKey();
    row.PatientIndex = patientIndex;
    std::string dateText = obr->GetObservation_Date();
    if (dateText.empty() && obr->QuantityTiming_Count() > 0)
      if (TRef<IHL7TQ> timing = obr->GetQuantityTiming(0)) dateText = timing->GetStartDate();
    if (dateText.empty()) dateText = obr->GetRequested_Date();
    if (!dateText.empty()) row.Date = ORXDateOrNow(dateText);
    row.ReportedDate = obr->GetResult_Status_Date();
    ORXCopyIdentifier(filler.get(), row.LabNo, row.NamespaceID, row.UniversalID, row.IDType);
    ORXServiceLocalName(service, row.Identifier, row.Text);
    if (service) row.CodingScheme = service->GetNameOfCodingSystem();
    const bool headerOnly = retrieveOnDemand && view.GetOBXCount() == 0;
    row.ContainerIndex = headerOnly ? -1 : containerIndex;
    row.MessageIndex = headerOnly ? -1 : messageIndex;
    row.OBRIndex = order;
    row.PIDIndex = pidIndex;
    if (notReviewed) row.Unreviewed = "Y";
    lastKey = Insert(std::move(row)).Key;
  }
  return lastKey;
}

std::int32_t TORXClientDataset::AddORM(IMESSAGE_ORM& view, std::int32_t patientIndex,
                                       std::int32_t containerIndex, std::int32_t messageIndex,
                                       std::int32_t pidIndex) {
  std::int32_t lastKey = -1;
  const bool scanned = view.IsScannedImageOrder();
  const std::int32_t orderCount = view.ORCCount();
  for (std::int32_t order = 0; order < orderCount; ++order) {
    view.SetOrderIndex(order);
    TRef<IORC> orc = view.ORC();
    if (!orc) continue;
    TRef<IHL7EI> placerOrder = orc->getPlacer_Order_Number();
    TRef<IHL7EI> placerGroup = orc->getPlacer_Group_Number();
    const bool inGroup = ORXEntityPresent(placerOrder) && ORXEntityPresent(placerGroup) &&
                         ORXSameAuthority(*placerOrder, *placerGroup) &&
                         SameText(placerOrder->GetEntityIdentifier().substr(
                                      0, placerGroup->GetEntityIdentifier().size()),
                                  placerGroup->GetEntityIdentifier());
    const std::string transaction = orc->getDate_Of_Transaction();

    TORXRow row;
    ORXCopyIdentifier(placerOrder.get(), row.LabNo, row.NamespaceID, row.UniversalID, row.IDType);
    ORXCopyIdentifier(placerGroup.get(), row.PlacerGroupNo, row.PlacerNamespaceID,
                      row.PlacerUniversalID, row.PlacerIDType);
    row.Date = ORXDateOrNow(transaction);
    std::int32_t found = 0;
    if (inGroup && orc->getOrder_Status() == "RP" && !transaction.empty())
      found = FindFirst(FByPlacerDate, ORXPlacerDateKey(row));
    else if (inGroup)
      found = FindFirst(FByPlacer, ORXPlacerKey(row));
    else
      found = FindFirst(FByIdentifier, ORXIdentifierKey(row));

    if (found && !scanned) {
      TORXRow& existing = Changing(found);
      if (existing.LabNo != row.LabNo) existing.Text = "Order";
      existing.ContainerIndex = containerIndex;
      existing.MessageIndex = messageIndex;
      existing.OBRIndex = order;
      existing.PIDIndex = pidIndex;
      lastKey = found;
      continue;
    }
    row.Key = NextResultKey();
    row.PatientIndex = patientIndex;
    row.ReportedDate = orc->getOrder_Effective_Date();
    TRef<IMESSAGE_OBR> obrPart = view.OBRPart();
    TRef<IOBR> obr = obrPart ? obrPart->OBR() : nullptr;
    TRef<IHL7CE> service = obr ? obr->GetUniversal_Service_ID() : nullptr;
    if (service) row.Identifier = service->GetIdentifier();
    if (scanned) {
      TRef<IHL7EI> filler = obr ? obr->GetFiller_Order_No() : nullptr;
      if (filler) row.Text = filler->GetEntityIdentifier();
    } else {
      row.Text = (service ? service->GetText() : std::string()) + " (Order)";
    }
    row.CodingScheme = "L";
    row.ContainerIndex = containerIndex;
    row.MessageIndex = messageIndex;
    row.OBRIndex = order;
    row.PIDIndex = pidIndex;
    row.Unreviewed = "N";
    lastKey = Insert(std::move(row)).Key;
  }
  return lastKey;
}

std::int32_t TORXClientDataset::AddMIMS(IMimsDisplayData& mims, std::int32_t patientIndex,
                                        std::int32_t containerIndex, std::int32_t messageIndex) {
  const std::string manufacturer = mims.GetManufacturerCode();
  const std::string itemKey =
      manufacturer.empty() ? "PRODCODE=" + mims.GetProductCode() : "MANCODE=" + manufacturer;
  if (std::int32_t found =
          FindFirst(FByIdentifier, ORXLookupKey({itemKey, kMIMSNamespace, "", ""}))) {
    TORXRow& row = Changing(found);
    row.ContainerIndex = containerIndex;
    row.MessageIndex = messageIndex;
    row.OBRIndex = 0;
    row.PIDIndex = 0;
    return found;
  }
  TORXRow row;
  row.Key = NextResultKey();
  row.PatientIndex = patientIndex;
  row.Date = Now();
  row.LabNo = itemKey;
  row.NamespaceID = kMIMSNamespace;
  row.Text = mims.GetName();
  row.CodingScheme = "L";
  row.ContainerIndex = containerIndex;
  row.MessageIndex = messageIndex;
  row.Unreviewed = "N";
  return Insert(std::move(row)).Key;
}

std::int32_t TORXClientDataset::AddREF(IMESSAGE_REF& view, std::int32_t patientIndex,
                                       std::int32_t containerIndex, std::int32_t messageIndex) {
  TRef<IRF1> rf1 = view.GetRF1();
  TORXRow row;
  TRef<IHL7EI> referralID = rf1 ? rf1->getOriginating_Referral_Identifier() : nullptr;
  ORXCopyIdentifier(referralID.get(), row.LabNo, row.NamespaceID, row.UniversalID, row.IDType);
  if (std::int32_t found = FindFirst(FByIdentifier, ORXIdentifierKey(row))) {
    TORXRow& existing = Changing(found);
    existing.ContainerIndex = containerIndex;
    existing.MessageIndex = messageIndex;
    existing.OBRIndex = 0;
    existing.PIDIndex = 0;
    return found;
  }
  row.Key = NextResultKey();
  row.PatientIndex = patientIndex;
  const std::string processDate = rf1 ? rf1->getProcess_Date() : std::string();
  row.ReportedDate = rf1 ? rf1->getEffective_Date() : std::string();
  row.Date = ORXDateOrNow(processDate.empty() ? row.ReportedDate : processDate);
  TRef<IHL7CE> referralType = rf1 ? rf1->getReferral_Type() : nullptr;
  const std::string typeText = referralType ? referralType->GetText() : std::string();
  if (referralType) row.Identifier = referralType->GetIdentifier();
  if (typeText.empty())
    row.Text = "Referral";
  else if (typeText == "MHR Dashboard")
    row.Text = typeText;
  else
    row.Text = typeText + " (Referral)";
  row.CodingScheme = "L";
  row.ContainerIndex = containerIndex;
  row.MessageIndex = messageIndex;
  row.Unreviewed = "N";
  return Insert(std::move(row)).Key;
}

std::int32_t TORXClientDataset::DeletePatient(std::int32_t patientIndex) {
  auto entry = FByPatient.find(patientIndex);
  if (entry == FByPatient.end()) return 0;
  const TKeySet keys = entry->second;
  for (std::int32_t key : keys) Erase(FRows.find(key));
  return static_cast<std::int32_t>(keys.size());
}

std::int32_t TORXClientDataset::Delete_Result(std::int32_t key) {
  auto row = FRows.find(Absolute(key));
  if (row == FRows.end()) return -1;
  const std::int32_t patientIndex = row->second.PatientIndex;
  Erase(row);
  return patientIndex;
}

void TORXClientDataset::GetLocation(std::int32_t patientIndex, std::int32_t resultIndex,
                                    TLocation& location) const {
  const std::vector<const TORXRow*> rows = PatientRows(patientIndex);
  if (resultIndex < 0 || resultIndex >= static_cast<std::int32_t>(rows.size()))
    throw EListError("List index out of bounds (" + std::to_string(resultIndex) + ")");
  location.Assign(*rows[static_cast<std::size_t>(resultIndex)]);
}

void TORXClientDataset::GetLocationFromKey(std::int32_t key, TLocation& location) const {
  const TORXRow* row = Row(key);
  if (!row)
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(),
                                      kResultNotInCache, {Absolute(key)});
  location.Assign(*row);
}

bool TORXClientDataset::HasAnyResultsWithHeadersOnly(std::int32_t patientIndex) const {
  const std::vector<const TORXRow*> rows = PatientRows(patientIndex);
  return std::any_of(rows.begin(), rows.end(),
                     [](const TORXRow* row) { return row->IsHeaderOnly(); });
}

bool TORXClientDataset::HasNewMHRResultsWithHeadersOnly(std::int32_t patientIndex) const {
  const std::vector<const TORXRow*> rows = PatientRows(patientIndex);
  return std::any_of(rows.begin(), rows.end(), [](const TORXRow* row) {
    return row->NamespaceID == kMHRNamespace && row->IDType == "ISO" && row->IsUnreviewed();
  });
}

bool TORXClientDataset::Have_Patient(std::int32_t patientIndex) const {
  auto entry = FByPatient.find(patientIndex);
  return entry != FByPatient.end() && !entry->second.empty();
}

std::int32_t TORXClientDataset::FindResultKey(IHL7EI* fillerOrderNo) const {
  HALYARD_ASSERT(fillerOrderNo, "FindResultKey - fillerOrderNo");
  return FindFirst(FByIdentifier, ORXIdentifierKey(fillerOrderNo));
}

void TORXClientDataset::SetResultReviewed(std::int32_t key) {
  if (HaveKey(key)) Changing(Absolute(key)).Unreviewed.clear();
}

bool TORXClientDataset::ResultUnreviewed(std::int32_t key) const {
  const TORXRow* row = Row(key);
  return row && row->IsUnreviewed();
}

const TORXRow* TORXClientDataset::Row(std::int32_t key) const {
  auto row = FRows.find(Absolute(key));
  return row == FRows.end() ? nullptr : &row->second;
}

std::vector<const TORXRow*> TORXClientDataset::PatientRows(std::int32_t patientIndex) const {
  std::vector<const TORXRow*> rows;
  auto entry = FByPatient.find(patientIndex);
  if (entry == FByPatient.end()) return rows;
  rows.reserve(entry->second.size());
  for (std::int32_t key : entry->second) rows.push_back(&FRows.at(key));
  std::sort(rows.begin(), rows.end(), ORXDefaultOrder);
  return rows;
}

std::vector<const TORXRow*> TORXClientDataset::AllRows() const {
  std::vector<const TORXRow*> rows;
  rows.reserve(FRows.size());
  for (const auto& [key, row] : FRows) rows.push_back(&row);
  std::sort(rows.begin(), rows.end(), ORXDefaultOrder);
  return rows;
}

void TORXClientDataset::BeginChange() {
  FJournalling = true;
  FAddedKeys.clear();
  FChangedRows.clear();
}

void TORXClientDataset::CommitChange() {
  FJournalling = false;
  FAddedKeys.clear();
  FChangedRows.clear();
}

void TORXClientDataset::RollbackChange() {
  FJournalling = false;
  for (std::int32_t key : FAddedKeys) {
    FChangedRows.erase(key);
    auto row = FRows.find(key);
    if (row != FRows.end()) Erase(row);
  }
  // Only fields outside the look-up indexes ever change.
  for (auto& [key, row] : FChangedRows) FRows.at(key) = std::move(row);
  FAddedKeys.clear();
  FChangedRows.clear();
}

// ---- TPatientList ---------------------------------------------------------------------------

std::string PatientKeyText(const std::string& familyName, const std::string& givenName,
                           const std::string& dateOfBirth) {
  std::string::size_type zone = dateOfBirth.find('+');
  if (zone == std::string::npos) zone = dateOfBirth.find('-');
  return UpperCase(familyName) + ", " + UpperCase(givenName) + "=" + dateOfBirth.substr(0, zone);
}

TPatientList::TPatientList() : FLocation(MakeRef<TLocation>()) {}

std::int32_t TPatientList::Find(const std::string& keyText) const {
  if (FSorted) {
    auto at = std::lower_bound(FIndex.begin(), FIndex.end(), keyText,
                               [](const TPatientEntry& entry, const std::string& text) {
                                 return CompareText(entry.KeyText, text) < 0;
                               });
    if (at != FIndex.end() && SameText(at->KeyText, keyText))
      return static_cast<std::int32_t>(at - FIndex.begin());
    return -1;
  }
  for (std::size_t at = 0; at < FIndex.size(); ++at)
    if (SameText(FIndex[at].KeyText, keyText)) return static_cast<std::int32_t>(at);
  return -1;
}

std::int32_t TPatientList::PatientFor(const std::string& keyText) {
  if (std::int32_t at = Find(keyText); at >= 0)
    return FIndex[static_cast<std::size_t>(at)].IndexNumber;
  TPatientEntry entry{keyText, FNextIndexNumber++};
  auto at = FSorted ? std::upper_bound(FIndex.begin(), FIndex.end(), entry,
                                       [](const TPatientEntry& a, const TPatientEntry& b) {
                                         return CompareText(a.KeyText, b.KeyText) < 0;
                                       })
                    : FIndex.end();
  FIndex.insert(at, entry);
  FDisplayStale = true;
  if (FUpdateCount == 0) Refresh();
  return entry.IndexNumber;
}

std::string PatientKeyTextOfPID(IPID* pid) {
  std::string family, given, dob;
  if (pid) {
    if (pid->GetPatient_Name_Count() > 0)
      if (TRef<IHL7XPN> name = pid->GetPatient_Name(0)) {
        family = name->GetFamilyName();
        given = name->GetGivenName();
      }
    dob = pid->GetDate_Of_Birth();
  }
  return PatientKeyText(family, given, dob);
}

void TPatientList::SetMHRResponse(const std::string& keyText, bool responded,
                                  bool onlyWhenPresent) {
  const std::string key = UpperCase(keyText);
  auto entry = FMHRResponded.find(key);
  if (onlyWhenPresent ? entry == FMHRResponded.end() : entry != FMHRResponded.end()) return;
  if (FJournalling)
    FMHRJournal.emplace_back(key, entry == FMHRResponded.end()
                                      ? std::optional<bool>()
                                      : std::optional<bool>(entry->second));
  FMHRResponded[key] = responded;
}

std::int32_t TPatientList::AddResult(IMESSAGE_ORX& orx, std::int32_t containerIndex,
                                     std::int32_t messageIndex, std::int32_t pidIndex,
                                     bool unReviewed, bool retrieveOnDemand, bool isMHRResult) {
  TRef<IPID> pid = orx.GetPID();
  const std::string keyText = PatientKeyTextOfPID(pid.get());
  const std::int32_t key = FTable.AddORX(orx, PatientFor(keyText), containerIndex, messageIndex,
                                         pidIndex, unReviewed, retrieveOnDemand);
  if (isMHRResult)
    SetMHRResponse(keyText, true, true);
  else
    SetMHRResponse(keyText, false, false);
  return key;
}

std::int32_t TPatientList::AddORMResult(IMESSAGE_ORM& orm, std::int32_t containerIndex,
                                        std::int32_t messageIndex) {
  TRef<IPID> pid = orm.PID();
  return FTable.AddORM(orm, PatientFor(PatientKeyTextOfPID(pid.get())), containerIndex,
                       messageIndex, 0);
}

std::int32_t TPatientList::AddScannedImageOrder(IMESSAGE_ORM& orm, std::int32_t containerIndex,
                                                std::int32_t messageIndex) {
  const std::int32_t patient = PatientFor(PatientKeyText(kNoPatientFamilyName, "", ""));
  return FTable.AddORM(orm, patient, containerIndex, messageIndex, 0);
}

std::int32_t TPatientList::AddMIMS(IMimsDisplayData& mims, std::int32_t containerIndex,
                                   std::int32_t messageIndex) {
  const std::int32_t patient =
      PatientFor(PatientKeyText(kMIMSFamilyName, kMIMSGivenName, kMIMSDateOfBirth));
  return FTable.AddMIMS(mims, patient, containerIndex, messageIndex);
}

std::int32_t TPatientList::AddREFResult(IMESSAGE_REF& ref, std::int32_t containerIndex,
                                        std::int32_t messageIndex) {
  TRef<IPID> pid = ref.GetPID();
  return FTable.AddREF(ref, PatientFor(PatientKeyTextOfPID(pid.get())), containerIndex,
                       messageIndex);
}

std::int32_t TPatientList::DisplayIndex(const std::string& surname, const std::string& firstName,
                                        const std::string& dob) const {
  return Find(PatientKeyText(surname, firstName, dob));
}

std::int32_t TPatientList::DisplayIndexFromPatientIdx(std::int32_t indexNumber) const {
  for (std::size_t at = 0; at < FIndex.size(); ++at)
    if (FIndex[at].IndexNumber == indexNumber) return static_cast<std::int32_t>(at);
  return -1;
}

TResultLines TPatientList::GetResultList(std::int32_t index) const {
  TResultLines lines;
  if (index < 0 || index >= Count()) return lines;
  std::vector<const TORXRow*> rows = FTable.PatientRows(PatientIdx(index));
  std::stable_sort(rows.begin(), rows.end(), [](const TORXRow* a, const TORXRow* b) {
    return std::tie(a->Date, a->ReportedDate, a->Text, a->LabNo, a->Key) <
           std::tie(b->Date, b->ReportedDate, b->Text, b->LabNo, b->Key);
  });
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const TORXRow& item = **row;
    const std::string text =
        item.NamespaceID == kMIMSNamespace ? item.Text : ORXListDate(item.Date) + " : " + item.Text;
    lines.push_back({text, ORXListKey(item)});
  }
  return lines;
}

TResultLines TPatientList::GetResultGroups(std::int32_t patientIndex) const {
  TResultLines lines;
  if (patientIndex < 0 || patientIndex >= Count()) return lines;
  std::vector<const TORXRow*> rows = FTable.PatientRows(PatientIdx(patientIndex));
  std::stable_sort(rows.begin(), rows.end(), [](const TORXRow* a, const TORXRow* b) {
    return std::tie(a->Text, a->Date) < std::tie(b->Text, b->Date);
  });
  for (const TORXRow* row : rows)
    if (lines.empty() || lines.back().Text != row->Text) lines.push_back({row->Text, -1});
  return lines;
}

TResultLines TPatientList::GetResultGroupItems(std::int32_t patientIndex,
                                               const std::string& groupName) const {
  TResultLines lines;
  if (patientIndex < 0 || patientIndex >= Count()) return lines;
  std::vector<const TORXRow*> rows = FTable.PatientRows(PatientIdx(patientIndex));
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [&](const TORXRow* row) { return row->Text != groupName; }),
             rows.end());
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TORXRow* a, const TORXRow* b) { return a->Date < b->Date; });
  for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    lines.push_back({ORXListDate((*row)->Date), ORXListKey(**row)});
  return lines;
}

TLocation& TPatientList::GetResultLocation(std::int32_t patientIndex, std::int32_t resultIndex) {
  if (patientIndex < 0 || patientIndex >= Count())
    throw EListError("List index out of bounds (" + std::to_string(patientIndex) + ")");
  FTable.GetLocation(PatientIdx(patientIndex), resultIndex, *FLocation);
  return *FLocation;
}

TLocation& TPatientList::GetResultLocationFromKey(std::int32_t key) {
  FTable.GetLocationFromKey(key, *FLocation);
  return *FLocation;
}

std::int32_t TPatientList::FindResultKey(IHL7EI* fillerOrderNo) const {
  return FTable.FindResultKey(fillerOrderNo);
}

bool TPatientList::HasAnyResultsWithHeadersOnly(std::int32_t patientIndex) const {
  if (patientIndex < 0 || patientIndex >= Count()) return false;
  return FTable.HasAnyResultsWithHeadersOnly(PatientIdx(patientIndex));
}

bool TPatientList::HasNewMHRResultsWithHeadersOnly(std::int32_t patientIndex) const {
  if (patientIndex < 0 || patientIndex >= Count()) return false;
  return FTable.HasNewMHRResultsWithHeadersOnly(PatientIdx(patientIndex));
}

bool TPatientList::HasGotMHRResponded(std::int32_t patientIndex) const {
  if (patientIndex < 0 || patientIndex >= Count()) return false;
  auto entry = FMHRResponded.find(UpperCase(KeyText(patientIndex)));
  return entry != FMHRResponded.end() && entry->second;
}

void TPatientList::RemoveAt(std::int32_t displayIndex) {
  FIndex.erase(FIndex.begin() + displayIndex);
  FDisplayStale = true;
  if (FUpdateCount == 0) Refresh();
}

void TPatientList::Delete_Patient(std::int32_t patientDisplayIndex) {
  if (patientDisplayIndex < 0 || patientDisplayIndex >= Count()) return;
  FTable.DeletePatient(PatientIdx(patientDisplayIndex));
  RemoveAt(patientDisplayIndex);
}

void TPatientList::Delete_Result(std::int32_t key) {
  const std::int32_t patient = FTable.Delete_Result(key);
  if (patient < 0 || FTable.Have_Patient(patient)) return;
  if (std::int32_t at = DisplayIndexFromPatientIdx(patient); at >= 0) RemoveAt(at);
}

void TPatientList::SetLastAccessed(IPID& pid, std::int64_t value) {
  std::string family, given;
  if (pid.GetPatient_Name_Count() > 0)
    if (TRef<IHL7XPN> name = pid.GetPatient_Name(0)) {
      family = name->GetFamilyName();
      given = name->GetGivenName();
    }
  const std::string text = family + "^" + given + "^" + pid.GetDate_Of_Birth();
  for (auto& entry : FLastAccessed)
    if (entry.first == text) {
      entry.second = value;
      return;
    }
  FLastAccessed.emplace_back(text, value);
}

void TPatientList::Refresh() {
  FDisplayStale = false;
  FDisplayList.clear();
  FDisplayList.reserve(FIndex.size());
  for (const TPatientEntry& entry : FIndex)
    FDisplayList.push_back(entry.KeyText.substr(0, entry.KeyText.find('=')));
}

void TPatientList::EndUpDate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FDisplayStale) Refresh();
}

void TPatientList::SetSorted(bool value) {
  if (FSorted == value) return;
  FSorted = value;
  if (FSorted)
    std::stable_sort(FIndex.begin(), FIndex.end(),
                     [](const TPatientEntry& a, const TPatientEntry& b) {
                       return CompareText(a.KeyText, b.KeyText) < 0;
                     });
  FDisplayStale = true;
  if (FUpdateCount == 0) Refresh();
}

void TPatientList::BeginChange() {
  FJournalling = true;
  FJournalIndexNumber = FNextIndexNumber;
  FMHRJournal.clear();
  FTable.BeginChange();
}

void TPatientList::CommitChange() {
  FJournalling = false;
  FMHRJournal.clear();
  FTable.CommitChange();
}

void TPatientList::RollbackChange() {
  FJournalling = false;
  FTable.RollbackChange();
  for (auto entry = FMHRJournal.rbegin(); entry != FMHRJournal.rend(); ++entry) {
    if (entry->second)
      FMHRResponded[entry->first] = *entry->second;
    else
      FMHRResponded.erase(entry->first);
  }
  FMHRJournal.clear();
  const std::int32_t firstNew = FJournalIndexNumber;
  FIndex.erase(std::remove_if(FIndex.begin(), FIndex.end(),
                              [firstNew](const TPatientEntry& entry) {
                                return entry.IndexNumber >= firstNew;
                              }),
               FIndex.end());
  FNextIndexNumber = firstNew;
  FDisplayStale = true;
  if (FUpdateCount == 0) Refresh();
}

}  // namespace halyard
