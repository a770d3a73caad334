// The e-prescribing queries, the token in ORC-8 and the numbers of a new prescription.
#include "prescribing/UEPrescribing.h"

#include <cstdlib>
#include <vector>

#include "archetype/ArchetypeOBXGroups.h"
#include "config/ConfigExclusiveLock.h"
#include "connection/RemoteProcedure.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Asks the server for barcodes, prescription states and patient status, keeps the prescription
// token in an order's parent placer order number, and numbers new prescriptions. The queries share
// one sender, and named reply columns are read through helpers that turn a gap in the reply into
// an empty text or false. The token functions all go through ParentPlacerOrderNumber and tell
// paper from electronic by the namespace. Placer numbers come from the registrar, while script
// numbers come from a counter that is advanced under a lock and then given a check digit.
constexpr const char* kNoCounterStore = "No settings store for the authority script numbers";

// One e-prescribing query, sent as message kind 1 (mtORU_W) on "DEFAULT".
TStoredProcedureResult RunEPrescribingQuery(const std::string& procedure,
                                            std::vector<TStoredProcedureParam> inputs) {
  return StoredProcedureClient()->Execute(THL7MessageType::mtORU_W, "DEFAULT",
                                          kEPrescribingTrigger, kEPrescribingQueryTag, procedure,
                                          inputs);
}

// The text of the named column (any case) in row `row`; empty without the row or the column.
std::string EPrescribingField(const TStoredProcedureResult& result, std::size_t row,
                              const char* column) {
  // Both a short reply and a null row end here, so callers can ask for row 0 without testing the
  // reply first.
  if (row >= result.Rows.size() || !result.Rows[row]) return {};
  for (std::size_t index = 0; index < result.Columns.size(); ++index) {
    if (SameText(result.Columns[index].Name, column))
      return result.Rows[row]->GetField_Value(static_cast<std::int32_t>(index));
  }
  return {};
}

bool EPrescribingFlag(const TStoredProcedureResult& result, const char* column) {
  bool value = false;
  // Text that does not convert to a boolean counts as false, just like a converted false.
  return TryStrToBool(EPrescribingField(result, 0, column), value) && value;
}

// The order itself must not be null. An order without a parent result gives null, which each
// caller tests for.
TRef<IHL7EI> ParentPlacerOrderNumber(const TRef<IORC>& ORC) {
  const TRef<IHL7CM_ORC8> parent = ORC->getParent_Result();
  return parent ? parent->GetParentsPlacerOrderNumber() : nullptr;
}

// The next number of the sequence, stored and committed before it is returned.
std::int32_t NextAuthorityScriptSequence() {
  // A missing store or counter store raises before anything is read or written, so no number is
  // used up.
  const TRef<IebStore> store = Framework()->Store();
  if (!store) throw Exception(kNoCounterStore);
  const TRef<IebCounterStorage> counters = store->CounterStore();
  if (!counters) throw Exception(kNoCounterStore);
  // The file lock serialises every thread and process of the installation; the transaction
  // makes the read and the write one commit.
  const TRef<IInterface> fileLock = ConfigExclusiveLock(*counters);
  // Transactions are optional: if the store does not offer them or does not begin one, the read
  // and write go ahead under the file lock alone, and inTransaction keeps EndTransaction from
  // being called.
  const TRef<IebStorageTransaction> transaction = Supports<IebStorageTransaction>(counters);
  const bool inTransaction = transaction && transaction->BeginTransaction();
  std::int32_t next = 0;
  try {
    const std::int32_t stored =
        counters->ReadInteger(kAuthorityScriptSection, kAuthorityScriptSequenceKey, 0);
    // A stored 41 gives 42. A missing entry reads as 0 and starts at 1, as does a negative value,
    // and 9999999 wraps to 1. The upper limit also keeps the number with its check digit within
    // eight digits.
    next = stored >= 1 && stored < kLargestAuthorityScriptSequence ? stored + 1 : 1;
    counters->WriteInteger(kAuthorityScriptSection, kAuthorityScriptSequenceKey, next);
    if (inTransaction) transaction->EndTransaction(true);
  } catch (...) {
    // A failed read, write or commit ends the transaction with false, and the exception goes on to
    // the caller, so no number is returned.
    if (inTransaction) transaction->EndTransaction(false);
    throw;
  }
  // Runs before the return and while the reference to the file lock is still held; if it raises,
  // the caller gets no number.
  counters->UpdateFile();
  return next;
}

}  // namespace

std::string GenerateETPBarcode() {
  const TStoredProcedureResult result = RunEPrescribingQuery(kGenerateETPBarcode, {});
  // Several rows count as no answer, just like none. The value is then taken by position, so the
  // column's name does not matter here.
  if (result.Rows.size() != 1 || !result.Rows[0]) return {};
  return result.Rows[0]->GetField_Value(0);
}

TPrescribingItemState RetrievePrescriptionForView(const std::string& SCID, std::string& OriginGUID,
                                                  std::string& UpdatedBy,
                                                  std::string& UpdatedDate,
                                                  std::string& Instructions) {
  // Clearing first means a query that raises leaves empty texts and not those of an earlier call.
  // `SCID` must therefore not be the same string as one of the outputs, or it would be empty
  // before it is sent.
  OriginGUID.clear();
  UpdatedBy.clear();
  UpdatedDate.clear();
  Instructions.clear();
  const TStoredProcedureResult result = RunEPrescribingQuery(
      kRetrievePrescriptionForView, {TStoredProcedureParam::Text("SCID", SCID)});
  const TPrescribingItemState state =
      StrToPrescribingItemState(EPrescribingField(result, 0, "ITEM_STATUS"));
  OriginGUID = EPrescribingField(result, 0, "ORIGIN_GUID");
  UpdatedBy = EPrescribingField(result, 0, "UPDATED_BY");
  UpdatedDate = EPrescribingField(result, 0, "UPDATED_DATE");
  Instructions = EPrescribingField(result, 0, "INSTRUCTIONS");
  return state;
}

void RefreshPrescriptionState(const TRef<IQDPrescriptionData>& data) {
  std::string origin;
  std::string updatedBy;
  std::string updatedDate;
  std::string instructions;
  // The reply is collected in locals, so the record changes only after the query has succeeded.
  // The record and its token must not be null.
  const TPrescribingItemState state = RetrievePrescriptionForView(
      data->GetPrescriptionToken()->GetToken(), origin, updatedBy, updatedDate, instructions);
  data->SetOriginGUID(origin);
  data->SetUpdatedBy(updatedBy);
  data->SetUpdatedDate(updatedDate);
  const TRef<IQDMedicationItemList> items = data->GetMedicationList();
  // The origin, updater and date are already stored at this point; a record without items just has
  // no place for the state and instructions.
  if (!items || items->GetCount() == 0) return;
  if (const TRef<IQDMedicationItem> first = items->GetMedication(0)) {
    first->SetePrescriptionState(state);
    first->SetInstructions(instructions);
  }
}

TEPrescribingStatus QueryEPrescribingStatus(const std::string& IHI, const std::string& PatientID) {
  TEPrescribingStatus status;
  status.IHI = IHI;
  const TStoredProcedureResult result = RunEPrescribingQuery(
      kQueryEPrescribingStatus, {TStoredProcedureParam::Text("IHI", IHI),
                                 TStoredProcedureParam::Text("PatientID", PatientID)});
  // The reply's value replaces the one sent, so the result shows what the server answered and not
  // what was asked.
  status.IHI = EPrescribingField(result, 0, "IHI");
  status.IHIStatus = EPrescribingFlag(result, "IHI_STATUS");
  status.EPrescribingOnline = EPrescribingFlag(result, "EPRESCRIBING_ONLINE");
  return status;
}

void WriteERXTokenToORC(const TRef<IORC>& ORC, const std::string& Token,
                        TPrescriptionSelectionType Selection) {
  const TRef<IHL7EI> ei = ParentPlacerOrderNumber(ORC);
  // Without a parent placer order number the token is dropped silently; a caller that must know
  // can read it back with ReadERXTokenFromORC.
  if (!ei) return;
  ei->SetEntityIdentifier(Token);
  // Any selection other than paper is written as electronic, and IsElectronicPrescriptionORC later
  // answers from this namespace.
  ei->SetNameSpaceID(Selection == TPrescriptionSelectionType::psltPaper
                         ? kTokenNamespacePaper
                         : kTokenNamespaceElectronic);
  ei->SetUniversalIDType("L");
}

std::string ReadERXTokenFromORC(const TRef<IORC>& ORC) {
  const TRef<IHL7EI> ei = ParentPlacerOrderNumber(ORC);
  if (!ei) return {};
  const std::string space = ei->GetNameSpaceID();
  // The comparison is exact, case included. An identifier under another namespace is not taken for
  // a token.
  if (space == kTokenNamespaceElectronic || space == kTokenNamespacePaper)
    return ei->GetEntityIdentifier();
  return {};
}

bool IsElectronicPrescriptionORC(const TRef<IORC>& ORC) {
  const TRef<IHL7EI> ei = ParentPlacerOrderNumber(ORC);
  return ei && ei->GetNameSpaceID() == kTokenNamespaceElectronic;
}

void AddSendOrderNotification(THL7Translator& Message, const TRef<IPrescriptionToken>& Token) {
  AddSendOrderNotificationOBXs(Message, okMedicinalPrescriptionRecord, Token->GetMobileNumber(),
                               Token->GetEmailAddress(), {}, Token->GetToken());
}

void AssignPlacerNumbers(const TRef<IQDPrescriptionData>& data) {
  if (data->GetPrescriptionStatusType() != TPrescriptionStatusType::pstNew) return;
  // One existing number is enough to leave both alone, so a group number is never paired with a
  // foreign order number. Returning here also avoids requesting an identifier that would not be
  // used.
  if (!data->GetPrescriptionPlacerGroupNumberID().empty() ||
      !data->GetPrescriptionPlacerOrderNumberID().empty())
    return;
  const std::string group = HL7RegistrarCalls()->NewOrderID();
  data->SetPrescriptionPlacerGroupNumberID(group);
  // An identifier "A7" gives the group "A7" and the order "A7-1".
  data->SetPrescriptionPlacerOrderNumberID(group + "-" + "1");
}

std::int64_t AppendCheckDigit(std::int32_t N) {
  // Widening before taking the absolute value keeps the smallest 32-bit number from overflowing.
  std::int64_t rest = std::llabs(static_cast<std::int64_t>(N));
  std::int64_t sum = 0;
  while (rest > 0) {
    sum += rest % 10;
    rest /= 10;
  }
  // For 1234567 the digits add up to 28, and 28 mod 9 is 1, which gives 12345671. The added digit
  // lies between 0 and 8, and the 64-bit product cannot overflow.
  return static_cast<std::int64_t>(N) * 10 + sum % 9;
}

std::string NewAuthorityScriptNumber() {
  // Sequence number 1 becomes 11 and then "00000011"; the largest, 9999999, becomes "99999990" and
  // needs no padding.
  return PadLeftZeros(std::to_string(AppendCheckDigit(NextAuthorityScriptSequence())), 8);
}

}  // namespace halyard
