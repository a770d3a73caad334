// The result table, its patient index and the result key.
#include "html/lists/UORXClientDataset.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "hl7/IOBRGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/registrar/HL7RegistrarCodeSetsIntf.h"
#include "html/seams/MimsDisplayDataIntf.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// Joins the parts of a look-up key; the separator does not occur in HL7 field text.
std::string ORXLookupKey(std::initializer_list<std::string_view> parts) {
  // The separator follows every part, also the last and the empty ones. So "ab" with "c" and "a"
  // with "bc" give different keys, and an empty part still holds its place.
  std::string key;
  for (std::string_view part : parts) {
    key.append(part);
    key.push_back('\x1f');
  }
  return key;
}

// The key is made of the value's raw bytes, so two dates match only when they are exactly equal,
// with no rounding to a day or a second. A missing date gives the single character "-", which
// cannot equal the longer byte form.
std::string ORXDateKey(const std::optional<TDateTime>& date) {
  if (!date) return "-";
  char bits[sizeof(double)];
  std::memcpy(bits, &*date, sizeof bits);
  return std::string(bits, sizeof bits);
}

std::string ORXIdentifierKey(const TORXRow& row) {
  return ORXLookupKey({row.LabNo, row.NamespaceID, row.UniversalID, row.IDType});
}

// Must build the same key as the overload for a row, with the parts in the same order, or rows
// already filed would not be found. A null identifier gives the key of a row whose four identifier
// fields are empty.
std::string ORXIdentifierKey(IHL7EI* ei) {
  if (!ei) return ORXLookupKey({"", "", "", ""});
  return ORXLookupKey({ei->GetEntityIdentifier(), ei->GetNameSpaceID(), ei->GetUniversalID(),
                       ei->GetUniversalIDType()});
}

std::string ORXPlacerKey(const TORXRow& row) {
  return ORXLookupKey(
      {row.PlacerGroupNo, row.PlacerNamespaceID, row.PlacerUniversalID, row.PlacerIDType});
}

// The date part has no separator of its own; it can stand last because the placer key before it
// already ends with one.
std::string ORXPlacerDateKey(const TORXRow& row) {
  return ORXPlacerKey(row) + ORXDateKey(row.Date);
}

void ORXCopyIdentifier(IHL7EI* ei, std::string& entity, std::string& ns, std::string& universal,
                       std::string& type) {
  // A null identifier leaves the targets as they were. The callers pass the fields of a new row,
  // which therefore stay empty.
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
    // Text can read without an exception and still give the null date; that case falls through to
    // the current time as well.
    if (value != kHL7NullDate) return value;
  } catch (const Exception&) {
  }
  return Now();
}

// Uses the registrar's local code sets when a framework, a registrar and its code set interface
// are all present. Otherwise the message's own values are taken, and the code also serves as the
// name when the text is empty: identifier "GLU" without text gives "GLU" for both. A null service
// leaves both outputs empty.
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
  // The key comes last to settle ties. Keys are unique, so no two rows compare equal and the same
  // rows sort the same way each time, which the result positions in GetLocation depend on.
  return std::tie(a->PatientIndex, a->Date, a->Text, a->LabNo, a->Key) <
         std::tie(b->PatientIndex, b->Date, b->Text, b->LabNo, b->Key);
}

// A quote inside the value is doubled so that it does not end the literal: O'Brien becomes
// 'O''Brien'.
std::string ORXQuoted(const std::string& value) {
  std::string quoted = "'";
  for (char c : value) {
    if (c == '\'') quoted.push_back('\'');
    quoted.push_back(c);
  }
  return quoted + "'";
}

}  // namespace

std::int32_t NextResultKey() {
  // The counter is a function static, so all tables in the process draw from one sequence and a
  // key names one row across them. Zero must not be handed out, because FindFirst returns it for
  // "not found".
  static TResultKeyCounter counter;
  return counter.Next();
}

// ---- TLocation ------------------------------------------------------------------------------

void TLocation::Clear() {
  // The indexes go to 0, but the key goes to -1, so a cleared location does not look like one that
  // refers to a row.
  ContainerIdx = MessageIdx = OBRIdx = PatientIDX = PIDIdx = 0;
  EntityIdentifier.clear();
  NameSpaceID.clear();
  UniversalID.clear();
  UniversalIDType.clear();
  Unreviewed = false;
  Key = -1;
}

// Copies the values out of the row, so the location stays usable after the row is erased, but it
// does not follow later changes to the row.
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
  // This is only the text form of the selection; Rows picks the rows by patient index and never
  // reads it. Patient 12 gives (PATIENT_INDEX = '12'), and no selected patient gives an empty
  // string.
  if (!FPatient) return std::string();
  return "(PATIENT_INDEX = " + ORXQuoted(std::to_string(*FPatient)) + ")";
}

// The pointers refer to rows inside the table, so they must not be used after those rows are
// erased.
std::vector<const TORXRow*> TORXCursor::Rows() const {
  return FPatient ? FTable->PatientRows(*FPatient) : FTable->AllRows();
}

// ---- TORXClientDataset ----------------------------------------------------------------------

TORXRow& TORXClientDataset::Insert(TORXRow row) {
  // The key is copied first because the row is moved into the map in the next statement. From
  // there on the index keys are built from the stored row.
  const std::int32_t key = row.Key;
  auto [it, added] = FRows.emplace(key, std::move(row));
  HALYARD_ASSERT(added, "Result keys are never reused");
  // Every row goes into all four indexes, even with empty identifiers, and Erase takes it out of
  // the same four. An index added here needs its counterpart there.
  FByIdentifier[ORXIdentifierKey(it->second)].insert(key);
  FByPlacer[ORXPlacerKey(it->second)].insert(key);
  FByPlacerDate[ORXPlacerDateKey(it->second)].insert(key);
  FByPatient[it->second.PatientIndex].insert(key);
  if (FJournalling) FAddedKeys.push_back(key);
  return it->second;
}

// Rebuilds the index keys from the row's present fields, so the identifier, placer, date and
// patient fields must still hold what Insert saw; otherwise a stale key would stay behind in an
// index. The row itself goes last, because the index keys are read from it.
void TORXClientDataset::Erase(std::map<std::int32_t, TORXRow>::iterator row) {
  const std::int32_t key = row->first;
  auto drop = [key](auto& index, const auto& indexKey) {
    auto entry = index.find(indexKey);
    if (entry == index.end()) return;
    entry->second.erase(key);
    // Emptied sets are removed as well, so an index entry exists only while at least one row uses
    // it.
    if (entry->second.empty()) index.erase(entry);
  };
  drop(FByIdentifier, ORXIdentifierKey(row->second));
  drop(FByPlacer, ORXPlacerKey(row->second));
  drop(FByPlacerDate, ORXPlacerDateKey(row->second));
  drop(FByPatient, row->second.PatientIndex);
  FRows.erase(row);
}

// Every edit of a stored row has to go through here, so that RollbackChange can undo it. emplace
// keeps the first copy, so a row changed twice in one journal still goes back to its state before
// the first change. The caller may alter only fields that no index uses. An unknown key throws
// from at.
TORXRow& TORXClientDataset::Changing(std::int32_t key) {
  TORXRow& row = FRows.at(key);
  if (FJournalling) FChangedRows.emplace(key, row);
  return row;
}

// Returns 0 when nothing matches, which lets callers test the result as a condition. When several
// rows share the index key, the first key of the set is taken.
std::int32_t TORXClientDataset::FindFirst(const std::unordered_map<std::string, TKeySet>& index,
                                          const std::string& key) const {
  auto entry = index.find(key);
  return entry == index.end() || entry->second.empty() ? 0 : *entry->second.begin();
}

// Files each order of the message as a row, or points an existing row at the new message. The
// result is the key of the last order handled, or -1 if all were skipped. The view works as a
// cursor: SetOBRIndex moves it, and it is left on the last order.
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
    // An order with this service text is skipped and gets no row.
    if (service && service->GetText() == kServerRefreshMessage) continue;
    TRef<IHL7EI> filler = obr->GetFiller_Order_No();
    // A known filler number keeps its row and key; only the location moves. If the row pointed to
    // container 3, message 0 and the order arrives again in container 7, message 2, it then points
    // to 7 and 2, while text, date, patient and review state stay. The search covers the rows of
    // all patients.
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
    // The date is taken from the first source that has text: observation date, start of the first
    // timing, then requested date. If all are empty the row keeps no date and sorts first within
    // its patient; text that cannot be read gives the current time instead.
    std::string dateText = obr->GetObservation_Date();
    if (dateText.empty() && obr->QuantityTiming_Count() > 0)
      if (TRef<IHL7TQ> timing = obr->GetQuantityTiming(0)) dateText = timing->GetStartDate();
    if (dateText.empty()) dateText = obr->GetRequested_Date();
    if (!dateText.empty()) row.Date = ORXDateOrNow(dateText);
    row.ReportedDate = obr->GetResult_Status_Date();
    ORXCopyIdentifier(filler.get(), row.LabNo, row.NamespaceID, row.UniversalID, row.IDType);
    ORXServiceLocalName(service, row.Identifier, row.Text);
    if (service) row.CodingScheme = service->GetNameOfCodingSystem();
    // Read while the view stands on this order. With retrieval on demand, an order without OBX
    // gets -1 for container and message, since there is no result content to point to yet; the OBR
    // and PID positions are still stored.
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

// Orders of one placer group share a row, others are matched by their own order number. Returns
// the key of the last order filed or refreshed, or -1 when the message gave none.
std::int32_t TORXClientDataset::AddORM(IMESSAGE_ORM& view, std::int32_t patientIndex,
                                       std::int32_t containerIndex, std::int32_t messageIndex,
                                       std::int32_t pidIndex) {
  std::int32_t lastKey = -1;
  const bool scanned = view.IsScannedImageOrder();
  const std::int32_t orderCount = view.ORCCount();
  for (std::int32_t order = 0; order < orderCount; ++order) {
    view.SetORCIndex(order);
    TRef<IORC> orc = view.ORC();
    if (!orc) continue;
    TRef<IHL7EI> placerOrder = orc->getPlacer_Order_Number();
    TRef<IHL7EI> placerGroup = orc->getPlacer_Group_Number();
    // An order belongs to its group only if both numbers come from the same authority and the
    // order number begins with the group number. Group "R12" takes in order "R12-1", but not
    // "X12-1", nor the shorter "R1".
    const bool inGroup = ORXEntityPresent(placerOrder) && ORXEntityPresent(placerGroup) &&
                         ORXSameAuthority(*placerOrder, *placerGroup) &&
                         SameText(placerOrder->GetEntityIdentifier().substr(
                                      0, placerGroup->GetEntityIdentifier().size()),
                                  placerGroup->GetEntityIdentifier());
    const std::string transaction = orc->getDate_Of_Transaction();

    // The identifiers and the date are filled in before the search, because the key functions read
    // them from a row. If an existing row is found, this one is discarded and no result key is
    // used up.
    TORXRow row;
    ORXCopyIdentifier(placerOrder.get(), row.LabNo, row.NamespaceID, row.UniversalID, row.IDType);
    ORXCopyIdentifier(placerGroup.get(), row.PlacerGroupNo, row.PlacerNamespaceID,
                      row.PlacerUniversalID, row.PlacerIDType);
    row.Date = ORXDateOrNow(transaction);
    std::int32_t found = 0;
    // With status "RP", the group row must also have the same date, so a group sent with another
    // transaction date opens a new row. An empty transaction date is excluded, because the row's
    // date is then the current time and would not match an earlier row.
    if (inGroup && orc->getOrder_Status() == "RP" && !transaction.empty())
      found = FindFirst(FByPlacerDate, ORXPlacerDateKey(row));
    else if (inGroup)
      found = FindFirst(FByPlacer, ORXPlacerKey(row));
    else
      found = FindFirst(FByIdentifier, ORXIdentifierKey(row));

    // A scanned image order gets a row of its own every time, even when its number is already
    // known.
    if (found && !scanned) {
      TORXRow& existing = Changing(found);
      // A different order number means the row now stands for several orders of the group, so the
      // text of a single service no longer fits. The number itself stays unchanged, because the
      // row is indexed by it.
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
    // Only an order group of the OBR kind has an OBR to read (a medication order has none, and
    // reading it would fail): the others are filed without a service.
    TRef<IMESSAGE_OBR> obrPart =
        view.ORCType() == TORCType::orctOBR ? view.OBR_Interface() : nullptr;
    TRef<IOBR> obr = obrPart ? obrPart->OBR() : nullptr;
    TRef<IHL7CE> service = obr ? obr->GetUniversal_Service_ID() : nullptr;
    if (service) row.Identifier = service->GetIdentifier();
    // A scanned order is labelled with its filler number, and without one the text stays empty.
    // Other orders get the service text with a suffix, such as "Glucose (Order)".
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
  // The manufacturer code is preferred to the product code. The prefix keeps the two kinds apart,
  // so manufacturer code 123 and product code 123 give different rows.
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
  // The item's row is dated with the time of filing; refreshing a known item above leaves that
  // first date in place.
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

// Files a referral as one row, matched by its originating identifier. A known referral has its
// location moved and keeps its key, text and dates. The RF1 may be missing, so each read of it is
// guarded.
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
  // The process date comes first, then the effective date. If both are empty or the chosen text
  // cannot be read, the row gets the current time, so a referral always has a date.
  row.Date = ORXDateOrNow(processDate.empty() ? row.ReportedDate : processDate);
  TRef<IHL7CE> referralType = rf1 ? rf1->getReferral_Type() : nullptr;
  const std::string typeText = referralType ? referralType->GetText() : std::string();
  if (referralType) row.Identifier = referralType->GetIdentifier();
  // A type "Cardiology" is shown as "Cardiology (Referral)". An empty type gives just "Referral",
  // and "MHR Dashboard" is kept without the suffix.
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
  // The set has to be copied: Erase removes each key from the patient's own set and finally drops
  // the entry, which would invalidate a loop running over it.
  const TKeySet keys = entry->second;
  for (std::int32_t key : keys) Erase(FRows.find(key));
  return static_cast<std::int32_t>(keys.size());
}

// The sign of the key is ignored, so -42 deletes row 42. Returns the patient the row belonged to,
// or -1 if there is no such row.
std::int32_t TORXClientDataset::Delete_Result(std::int32_t key) {
  auto row = FRows.find(Absolute(key));
  if (row == FRows.end()) return -1;
  // Read before Erase, which makes the iterator invalid.
  const std::int32_t patientIndex = row->second.PatientIndex;
  Erase(row);
  return patientIndex;
}

void TORXClientDataset::GetLocation(std::int32_t patientIndex, std::int32_t resultIndex,
                                    TLocation& location) const {
  // resultIndex is a position in the default order, and the list is built and sorted anew on each
  // call. A position is therefore good only until rows are added or removed. With three rows, 0 to
  // 2 are accepted and anything else raises EListError.
  const std::vector<const TORXRow*> rows = PatientRows(patientIndex);
  if (resultIndex < 0 || resultIndex >= static_cast<std::int32_t>(rows.size()))
    throw EListError("List index out of bounds (" + std::to_string(resultIndex) + ")");
  location.Assign(*rows[static_cast<std::size_t>(resultIndex)]);
}

void TORXClientDataset::GetLocationFromKey(std::int32_t key, TLocation& location) const {
  const TORXRow* row = Row(key);
  // RaiseException must not return here, because the row is dereferenced right after. The message
  // carries the key without its sign.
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

// All three conditions, namespace, identifier type and unreviewed state, have to hold for the same
// row.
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

// Returns 0 when no row has this identifier. The search is not limited to one patient.
std::int32_t TORXClientDataset::FindResultKey(IHL7EI* fillerOrderNo) const {
  HALYARD_ASSERT(fillerOrderNo, "FindResultKey - fillerOrderNo");
  return FindFirst(FByIdentifier, ORXIdentifierKey(fillerOrderNo));
}

void TORXClientDataset::SetResultReviewed(std::int32_t key) {
  // An unknown key is ignored. Changing looks for exactly the key it is given, so the sign is
  // dropped first; going through it also means a rollback brings the unreviewed mark back.
  if (HaveKey(key)) Changing(Absolute(key)).Unreviewed.clear();
}

bool TORXClientDataset::ResultUnreviewed(std::int32_t key) const {
  const TORXRow* row = Row(key);
  return row && row->IsUnreviewed();
}

// Accepts the key with either sign and returns null for an unknown one. The pointer stays valid
// while other rows come and go, until this row is erased.
const TORXRow* TORXClientDataset::Row(std::int32_t key) const {
  auto row = FRows.find(Absolute(key));
  return row == FRows.end() ? nullptr : &row->second;
}

std::vector<const TORXRow*> TORXClientDataset::PatientRows(std::int32_t patientIndex) const {
  std::vector<const TORXRow*> rows;
  auto entry = FByPatient.find(patientIndex);
  if (entry == FByPatient.end()) return rows;
  rows.reserve(entry->second.size());
  // at relies on the patient index holding only keys of existing rows, which Insert and Erase
  // maintain together.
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

// Changes take effect in the table at once; the journal only collects what is needed to undo them.
// Journals do not nest: a second call forgets the first one's entries and makes the present state
// the one to return to.
void TORXClientDataset::BeginChange() {
  FJournalling = true;
  FAddedKeys.clear();
  FChangedRows.clear();
}

// The rows already hold their new values, so committing just discards the undo data.
void TORXClientDataset::CommitChange() {
  FJournalling = false;
  FAddedKeys.clear();
  FChangedRows.clear();
}

// Undoes the additions first, then puts back the earlier copies of changed rows. The journal
// covers added and changed rows; deletions are not recorded in it, so a deleted row does not come
// back.
void TORXClientDataset::RollbackChange() {
  FJournalling = false;
  for (std::int32_t key : FAddedKeys) {
    // A row both added and changed has a copy here too. It must go, or the loop below would look
    // for a row that has just been erased and at would throw.
    FChangedRows.erase(key);
    auto row = FRows.find(key);
    // An added row may already have been deleted again before the rollback.
    if (row != FRows.end()) Erase(row);
  }
  // Only fields outside the look-up indexes ever change.
  for (auto& [key, row] : FChangedRows) FRows.at(key) = std::move(row);
  FAddedKeys.clear();
  FChangedRows.clear();
}

}  // namespace halyard
