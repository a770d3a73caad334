// The patient's clinical-history context.
#include "history/HL7EHREdit.h"

#include "archetype/ArchetypedMessageReader.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "ebobj/HL7MessageType.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7PatientIdentity.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/lookups/HL7HistoryQueries.h"
#include "ocl/ebOCLAny.h"
#include "util/ebTable.h"
#include "vmr/VMRHL7V2.h"

namespace halyard {

namespace {

constexpr std::int32_t kEHRHistoryToken = 2;
constexpr const char* kRecordLoadPlace = "TEHRData.RecordFailure";

namespace ehrvmr = HL7_v2_VMR_V1;

// The editing model's view of a record: the archetype values its letters read.
class TEHRRecordView : public TebInterfacedObject, public virtual ISinglePatient {
 public:
  explicit TEHRRecordView(TRef<TEHRRecord> record) : FRecord(std::move(record)) {}
  std::optional<std::string> ArchetypeValue(const std::string& archetypeID,
                                            const std::string& path) override {
    return FRecord->ArchetypeValue(archetypeID, path);
  }

 private:
  // The view keeps its own reference, so one handed out earlier goes on reading the record it was
  // made for, even after TEHRData has dropped that record.
  TRef<TEHRRecord> FRecord;
};

// The node `path` (1-based child numbers joined by ".") below `from`; null when the path
// leaves the tree or is no path.
TArchetypeNode* EHRNodeAt(TArchetypeNode* from, const std::string& path) {
  // Walks down one child per part: "1.4.2" takes GetChild(0), then GetChild(3), then GetChild(1).
  // The loop condition admits start == path.size(), so an empty path or a trailing "." leads to an
  // empty part, which is no number and ends in null.
  TArchetypeNode* current = from;
  std::size_t start = 0;
  while (current && start <= path.size()) {
    const std::size_t dot = path.find('.', start);
    const std::string part =
        path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    int index = 0;
    // The range test must come before GetChild: only 1 to Count() maps to a valid index, so "0" or
    // a number past the last child answers null.
    if (!TryStrToInt(part, index) || index < 1 || index > current->Count()) return nullptr;
    current = current->GetChild(index - 1);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return current;
}

// Null and structural nodes both give null, so the result of EHRNodeAt can be passed in unchecked.
TRef<IOBX> EHRNodeOBX(const TArchetypeNode* node) {
  return node && !node->isStructural() ? Supports<IOBX>(node->GetSegment()) : nullptr;
}

// The display text of an OBX's coded value; empty for a value that is no coded element.
std::string EHRCodedDisplayText(const TRef<IOBX>& obx) {
  // Unlike EHRValueText this needs a non-null obx; AddPastHistoryRows skips entries without an
  // item before it calls here. Only the first observation value is read.
  if (obx->GetObservation_Value_Count() == 0) return "";
  TRef<IHL7CE> coded = Supports<IHL7CE>(obx->GetObservation_Value(0));
  return coded ? coded->GetText() : std::string();
}

std::string EHRValueText(const TRef<IOBX>& obx) {
  if (!obx || obx->GetObservation_Value_Count() == 0) return "";
  TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return simple ? simple->GetSimpleTypeValue(false) : std::string();
}

// Null stays null, which RecordPID and Record take to mean that no patient was given.
TRef<IPID> DetachedEHRPID(const TRef<IPID>& pid) {
  if (!pid) return nullptr;
  return Supports<IPID>(THL7ComboBase::SegmentHolder("PID", pid));
}

}  // namespace

// Defined here because the header only forward-declares IPID and TArchetypedMessageReader, which
// the TRef members refer to; both are complete types in this place.
TEHRData::~TEHRData() = default;

TRef<TEHRData> TEHRData::CreateForPID(const TRef<IPID>& pid) {
  TRef<TEHRData> data = MakeRef<TEHRData>();
  data->FPID = DetachedEHRPID(pid);
  return data;
}

TRef<TEHRData> TEHRData::CreateForEHRData(const std::string& patientHistoryORU,
                                          const std::string& medicationORM) {
  TRef<TEHRData> data = MakeRef<TEHRData>();
  data->FPatientHistoryORU = patientHistoryORU;
  data->FMedicationORM = medicationORM;
  // An empty history leaves the flag false, so RetrievePatientHistory still asks the server.
  data->FDataRetrieved = !patientHistoryORU.empty();
  return data;
}

namespace {

// The message holds a PID segment.
bool HoldsPatient(const std::string& message) {
  if (message.empty()) return false;
  THL7ComboBase combo;
  combo.LoadFromString(message);
  THL7Translator& segments = combo.HL7Decoder();
  for (std::int32_t i = 0; i < segments.GetCount(); ++i)
    if (segments.GetSegmentName(i) == "PID") return true;
  return false;
}

}  // namespace

bool IsHistoryAnswerSegment(const std::string& segmentName) {
  return segmentName == "MSA" || segmentName == "QAK" || segmentName == "QRD" ||
         segmentName == "QRF";
}

std::string HistoryAnswerRecord(const std::string& answer) {
  if (answer.empty()) return {};
  THL7ComboBase received;
  received.LoadFromString(answer);
  THL7MsgTranslator& from = received.HL7Decoder();
  bool framed = false;
  for (std::int32_t index = 0; index < from.GetCount() && !framed; ++index)
    framed = IsHistoryAnswerSegment(from.GetSegmentName(index));
  if (!framed) return answer;
  // The remaining segments are copied in their order: MSH, MSA, QRD, PID, OBX becomes MSH, PID,
  // OBX.
  THL7ComboBase kept;
  for (std::int32_t index = 0; index < from.GetCount(); ++index)
    if (!IsHistoryAnswerSegment(from.GetSegmentName(index)))
      kept.HL7Decoder().CopySegmentFrom(from, index);
  return kept.AsString();
}

TRef<IPID> TEHRData::RecordPID() {
  if (FPID) return FPID;
  // A PID found in the message is not stored in FPID. The message is parsed on each such call, and
  // the answer follows whatever history is held at the time.
  if (!FPatientHistoryORU.empty()) {
    THL7ComboBase history;
    history.LoadFromString(FPatientHistoryORU);
    THL7Translator& segments = history.HL7Decoder();
    for (std::int32_t i = 0; i < segments.GetCount(); ++i) {
      // The first PID segment wins. It is copied because the message it sits in is local to this
      // block.
      if (segments.GetSegmentName(i) == "PID")
        return DetachedEHRPID(Supports<IPID>(segments.GetSegment(i)));
    }
  }
  return Supports<IPID>(THL7ComboBase::NewSegment("PID"));
}

void TEHRData::UpdatePID(const TRef<IPID>& pid) {
  // The comparison uses RecordPID, so an object made from messages alone is matched by the PID in
  // its history. A null pid never matches: it takes the path below and leaves the object without a
  // patient.
  if (pid && SameRecordPatient(RecordPID(), pid)) {
    // The same patient: the record and its history stay; what else was given since (an
    // address, a phone number) is the patient's as last given.
    FPID = DetachedEHRPID(pid);
    return;
  }
  DropRecord();
  FPID = DetachedEHRPID(pid);
  // Cleared so that the next RetrievePatientHistory fetches the new patient's history.
  FDataRetrieved = false;
  FEdited = false;
  FMedicationORM.clear();
  FPatientHistoryORU.clear();
  FUnsentEditedMessage.clear();
}

// Drops all that is derived from the messages, but not the messages or flags themselves. The three
// go together: GetEMR reuses FVEMR while it is set, so a view left behind would keep showing the
// old record, and a reader left behind would keep the old tree.
void TEHRData::DropRecord() {
  FRecord = nullptr;
  FVEMR = nullptr;
  FHistoryReader = nullptr;
}

// The record is built once and then kept, so a message set after the first call takes effect only
// once DropRecord has run.
TRef<TEHRRecord> TEHRData::Record() {
  if (FRecord) return FRecord;
  if (!FPatientHistoryORU.empty()) {
    std::string messages = HistoryAnswerRecord(FPatientHistoryORU);
    if (!FMedicationORM.empty()) {
      // Segments are separated by a carriage return; without one, the first medication segment
      // would run on from the last history segment.
      if (messages.back() != '\r' && messages.back() != '\n') messages += '\r';
      messages += FMedicationORM;
    }
    // Only the text is handed over here. The conversion runs at the first read of the record, so
    // its failure surfaces there; RecordFailure brings that read about with BeforeGet.
    FRecord = TEHRRecord::CreateDeferredLoadForPID(
        RecordPID(), &ehrvmr::TVMRV2_HL7v2ToVMR::LoadVMRFromBatch,
        TRef<IInterface>(OCLNewString(messages)));
  } else {
    FRecord = FPID ? TEHRRecord::CreateForPID(DetachedEHRPID(FPID)) : TEHRRecord::Create();
    // The record of a PID takes nothing from further messages.
    if (!FMedicationORM.empty()) FRecord->AddHL7Data(FMedicationORM);
  }
  return FRecord;
}

std::shared_ptr<const Exception> TEHRData::RecordFailure() {
  const TRef<TEHRRecord> record = Record();
  std::shared_ptr<const Exception> other;
  // BeforeGet triggers the deferred load if it is still to come. The handler clones the exception
  // so that it can be kept beyond the handler's call.
  const bool reads = RunHandingFailureOn(
      kRecordLoadPlace, [&record] { record->BeforeGet(); },
      [&other](const Exception& kept) { other = std::shared_ptr<const Exception>(kept.Clone()); });
  if (reads) return nullptr;
  // The load's own failure as the record keeps it; else what failed on the way to it (memory
  // that ran out when even that could not be kept).
  if (std::shared_ptr<const Exception> failure = record->LoadFailure()) return failure;
  // Null would tell the caller that the record reads, so a failure of which no copy could be kept
  // is answered as out of memory.
  return other ? other : OutOfMemoryFailure();
}

TRef<ISinglePatient> TEHRData::GetEMR() {
  TRef<TEHRRecord> record = Record();
  if (!FVEMR) FVEMR = TRef<ISinglePatient>(MakeRef<TEHRRecordView>(record).get());
  return FVEMR;
}

TRef<ehrvmr::IHL7Model> TEHRData::GetEMRHL7() {
  return TRef<ehrvmr::IHL7Model>(Record().get());
}

bool TEHRData::HaveAllergyData() {
  TRef<ehrvmr::ISequence_Allergy_> allergies = Record()->Getallergies();
  return allergies && allergies->GetCount() > 0;
}

bool TEHRData::HaveMedicationData() {
  TRef<ehrvmr::IMedications> medications = Record()->Getmedications();
  // A missing medications object counts as no medication history, as does a missing or empty
  // sequence.
  TRef<ehrvmr::ISequence_Medication_> history =
      medications ? medications->GetmedicationHistory() : nullptr;
  return history && history->GetCount() > 0;
}

bool TEHRData::HavePastHistoryData() { return HistoryArchetypeRoot() != nullptr; }

void TEHRData::RetrievePatientHistory() {
  if (FDataRetrieved) return;
  try {
    TRef<TRetrievePatientHistory> request =
        MakeRef<TRetrievePatientHistory>(kEHRHistoryToken, RecordPID());
    // A request that does not go through leaves the flag false, as an exception does, but writes
    // no log entry.
    if (!request->ExecuteInCallingThread(nullptr)) return;
    // A reply without a patient (a bare acknowledgement: the server holds no history) is no
    // history: taken as one, the editor would lose the patient and send the edits without them.
    const std::string reply = request->GetResponse();
    // HoldsPatient parses the reply before the member is assigned, so a reply that fails to parse
    // leaves the held history and record as they were.
    FPatientHistoryORU = HoldsPatient(reply) ? reply : std::string();
    DropRecord();  // built again with the history
    // Set even when the reply held no patient: the server has answered and is not asked again
    // until the patient changes or an edited message is sent.
    FDataRetrieved = true;
  } catch (const Exception& e) {
    // The reason only: the message names the patient.
    if (const TRef<IebLog> log = FrameworkLog())
      log->SendString(3, std::string(kEHRHistoryFetchFailed) + e.ClassName(), "");
  }
}

TArchetypeNode* TEHRData::HistoryArchetypeRoot() {
  if (FPatientHistoryORU.empty()) return nullptr;
  // The reader is kept until DropRecord. The node returned lies in its tree, so do not hold it
  // across a call that may drop the reader, such as RetrievePatientHistory.
  if (!FHistoryReader) {
    FHistoryReader = MakeRef<TArchetypedMessageReader>();
    FHistoryReader->ReadHL7String(HistoryAnswerRecord(FPatientHistoryORU), 0);
  }
  TArchetypeNode* root = nullptr;
  return FHistoryReader->FindArchetypeRoot(ehrvmr::kVMRArchetypeID, root) ? root : nullptr;
}

TRef<ITextTable> TEHRData::PastHistory() {
  // The fetch comes before the root is looked up, because a successful fetch drops the reader and
  // any node found through it.
  if (!HavePastHistoryData()) RetrievePatientHistory();
  TRef<TebTextTable> table = MakeRef<TebTextTable>();
  TArchetypeNode* root = HistoryArchetypeRoot();
  if (!root) return TRef<ITextTable>(table.get());
  table->AddRow()->AddCell()->SetValue(kPastHistoryHeading);
  // Both lists fill the same table, in the order of the paths. A path that leads nowhere gives
  // null, which adds no rows.
  for (const char* path : kPastHistoryEntryPaths) AddPastHistoryRows(*table, EHRNodeAt(root, path));
  TArchetypeNode* family = EHRNodeAt(root, kFamilyHistoryEntryPath);
  if (family && family->Count() > 0) {
    table->AddRow()->AddCell()->SetValue("");
    table->AddRow()->AddCell()->SetValue(kFamilyHistoryHeading);
    AddPastHistoryRows(*table, family);
  }
  return TRef<ITextTable>(table.get());
}

void TEHRData::AddPastHistoryRows(ITextTable& table, TArchetypeNode* entries) {
  const std::int32_t count = entries ? entries->Count() : 0;
  for (std::int32_t index = 0; index < count; ++index) {
    TArchetypeNode* entry = entries->GetChild(index);
    // Logged before the item is checked, so an entry that the table leaves out still appears in
    // the log.
    LogHistoryTree(entry, 1);
    const TRef<IOBX> item = EHRNodeOBX(EHRNodeAt(entry, kPastHistoryItemPath));
    if (!item) continue;
    LogHistoryTree(EHRNodeAt(entry, kPastHistoryItemPath), 1);
    TRef<ITextRow> row = table.AddRow();
    row->AddCell()->SetValue(EHRCodedDisplayText(item));
    const std::string observed = item->GetDate_Of_Observation();
    const std::string year = observed.empty() ? std::string() : FormatHL7Date(observed, "yyyy");
    const std::string note = EHRValueText(EHRNodeOBX(EHRNodeAt(entry, kPastHistoryNotePath)));
    // The row gets its second cell even when year and note are both missing; the cell is then
    // empty. With a note but no year, the ", " is left off.
    if (note.empty())
      row->AddCell()->SetValue(year);
    else
      row->AddCell()->SetValue(year.empty() ? note : year + ", " + note);
  }
}

// Parents are logged before their children. A node without an OBX logs nothing but still counts as
// a level: below a structural node at depth 1, the first OBX is labelled "2".
void TEHRData::LogHistoryTree(const TArchetypeNode* node, int depth) {
  if (!node) return;
  if (const TRef<IOBX> obx = EHRNodeOBX(node)) {
    // The OBX is copied into a message of its own, so that AsString gives this one segment and the
    // tree stays untouched.
    THL7ComboBase scratch;
    TRef<IInterface> copy = scratch.AddSegmentForVersion("OBX", THL7Version::hl7v2_3_1);
    Supports<IHL7Assign>(copy)->HL7Assign(TRef<IInterface>(obx), false, THL7Version::hl7v2_3_1);
    QDLogger().SendString(std::to_string(depth), scratch.AsString());
  }
  for (std::int32_t index = 0; index < node->Count(); ++index)
    LogHistoryTree(node->GetChild(index), depth + 1);
}

void TEHRData::SaveEditedMessage(const std::string& editedMessage) {
  THL7Combo combo;
  combo.LoadFromString(editedMessage);
  // Must be set before Execute: the flag below may only be cleared once the send has finished. An
  // exception from Execute skips that line, so after a failed send the held history still counts
  // as fetched.
  combo.SetForceSync(true);
  combo.Execute(THL7MessageType::mtORU_W, kEHRServerName);
  // The server now holds a newer history than the one read: the next open asks for it again
  // rather than showing the record as it was before this send.
  FDataRetrieved = false;
}

void RegisterHistory() {
  // Each call of the factory makes a new TEHRData with its own copy of the PID and no history; the
  // history is fetched later, on demand.
  SetEHRObjectFactory([](const TRef<IPID>& pid) -> TRef<IEHRObject> {
    return TEHRData::CreateForPID(pid);
  });
}

}  // namespace halyard
