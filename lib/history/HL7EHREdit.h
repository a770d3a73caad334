// A patient's clinical-history context in the message editor: the patient's own PID copy, the
// history message fetched from the messaging server once per patient, the medication order
// message, the record built from them, and the sending of an edited history message.
#pragma once

#include <memory>
#include <string>

#include "core/Exception.h"
#include "core/ebInterfaceBase.h"
#include "editing/EHRObjectIntf.h"
#include "vmr/ebGelloHL7Impl.h"

namespace halyard {

class IPID;
class TArchetypeNode;
class TArchetypedMessageReader;

inline constexpr const char* kEHRHistoryFetchFailed = "Unable to retrieve the patient history: ";
inline constexpr const char* kEHRServerName = "DEFAULT";
// The first row of a past-history table, and the row that opens its family history.
inline constexpr const char* kPastHistoryHeading = "A summary of the patient's medical problems is:";
inline constexpr const char* kFamilyHistoryHeading = "Family History:";
// Where the summary's entries sit in the history archetype (below its root), and where an
// entry's coded item and its note sit below the entry.
inline constexpr const char* kPastHistoryEntryPaths[] = {"1.1.1.1", "1.2.1.1"};
inline constexpr const char* kFamilyHistoryEntryPath = "1.3.1.1";
inline constexpr const char* kPastHistoryItemPath = "1.4.1.1";
inline constexpr const char* kPastHistoryNotePath = "1.4.2";

using TEHRRecord = HL7_v2_VMR_V1::ebGelloHL7Impl::TOCLModel;

// The record a history answer carries: every message of `answer` without the segments that frame
// a query's answer (MSA, QAK, QRD, QRF), which no record holds and a referral's structure does
// not admit. The record the rules read and the record the history editor reads both come from
// this text. An answer with none of them comes back as it is.
std::string HistoryAnswerRecord(const std::string& answer);
// The segments HistoryAnswerRecord leaves out.
bool IsHistoryAnswerSegment(const std::string& segmentName);

// What the history editors use beyond IEHRObject.
class IEHRObjectInternal : public virtual IInterface {
 public:
  // Asks the server for the patient's history message unless it is already held.
  virtual void RetrievePatientHistory() = 0;
  // The patient's record seen as an HL7 model (its PID, its archetype observations).
  virtual TRef<HL7_v2_VMR_V1::IHL7Model> GetEMRHL7() = 0;
  virtual std::string GetPatientHistoryORU() = 0;
  virtual void SetPatientHistoryORU(const std::string& value) = 0;
  virtual void MarkEdited() = 0;
  // An edited history the server refused, kept until it is sent, opened again or declined; ""
  // without one.
  virtual std::string UnsentEditedMessage() = 0;
  virtual void SetUnsentEditedMessage(const std::string& value) = 0;
  // The patient as last given (the newest details of the same patient); null where the object
  // keeps none.
  virtual TRef<IPID> PatientPID() { return nullptr; }
  // Why the patient's record cannot be read: the failure that ended its first load (which this
  // runs when it is still to come); null when the record reads, and where the object keeps none.
  virtual std::shared_ptr<const Exception> RecordFailure() { return nullptr; }
};

class TEHRData : public TebInterfacedObject,
                 public virtual IEHRObject,
                 public virtual IEHRObjectInternal {
 public:
  // For the editor's patient: a detached copy of `pid` is kept; no history yet.
  static TRef<TEHRData> CreateForPID(const TRef<IPID>& pid);
  // For messages already at hand; the history counts as fetched when `patientHistoryORU` is not
  // empty. No PID copy.
  static TRef<TEHRData> CreateForEHRData(const std::string& patientHistoryORU,
                                         const std::string& medicationORM);
  ~TEHRData() override;

  // ---- IEHRObject
  bool IsNullObject() override { return false; }
  // The same patient (family and given name of PID-5's first repeat, PID-7 and PID-2's ID
  // number, compared exactly) keeps the record, both messages and the edits, and a copy of
  // `pid` as the patient last given (PatientPID); another drops the record, both messages, the
  // unsent edits (they are the other patient's) and the edited mark and keeps a copy of `pid`.
  void UpdatePID(const TRef<IPID>& pid) override;
  // The editing model's view of the record (Record()): the same object until the patient
  // changes or the history arrives.
  TRef<ISinglePatient> GetEMR() override;
  // The summary of past and family history the letters merge: fetches the history first
  // when the record has no history archetype. Empty without one; else the heading row and one
  // row per entry of the lists kPastHistoryEntryPaths, read from the history message's archetype
  // tree (paths below the root, the positions of the OBX sub-IDs): an entry without its coded
  // item (kPastHistoryItemPath) is left out; cell 1 the item's display text, cell 2 the year of
  // the item's OBX-14 and its note ("2019, Mild", "2019", "Mild"). Family history entries follow
  // an empty row and "Family History:" when there are any. Each entry's and item's OBX tree goes
  // to the development log (QDLogger), one OBX a message labelled with its depth.
  TRef<ITextTable> PastHistory() override;
  TRef<ITextTable> PastHistoryTable() { return PastHistory(); }
  TEHRTempFileHandle SaveEHRDataToTempRTFFile(const TEHRMergeRenderer& renderer,
                                              int fieldsSet) override {
    return WriteEHRTempRTFFile(renderer, fieldsSet);
  }
  // Sent synchronously to the server "DEFAULT"; failures reach the caller.
  void SaveEditedMessage(const std::string& editedMessage) override;

  // ---- IEHRObjectInternal
  // A failed request (an error reply, a dead server) changes nothing, so the next call asks
  // again; it is logged at level 3 without the patient or the reply.
  void RetrievePatientHistory() override;
  TRef<HL7_v2_VMR_V1::IHL7Model> GetEMRHL7() override;
  std::string GetPatientHistoryORU() override { return FPatientHistoryORU; }
  void SetPatientHistoryORU(const std::string& value) override { FPatientHistoryORU = value; }
  void MarkEdited() override { FEdited = true; }
  std::string UnsentEditedMessage() override { return FUnsentEditedMessage; }
  void SetUnsentEditedMessage(const std::string& value) override { FUnsentEditedMessage = value; }
  TRef<IPID> PatientPID() override { return RecordPID(); }
  std::shared_ptr<const Exception> RecordFailure() override;

  const std::string& MedicationORM() const { return FMedicationORM; }
  void SetMedicationORM(const std::string& value) { FMedicationORM = value; }
  bool DataRetrieved() const { return FDataRetrieved; }
  // The patient's record, built on first use: with a history message, the record the HL7 v2
  // conversion reads from the history's record (HistoryAnswerRecord) followed by the medication
  // message (on its first use); without one,
  // the record of the PID copy (an empty PID when there is none).
  TRef<TEHRRecord> Record();
  // The record holds allergies, a medication history.
  bool HaveAllergyData();
  bool HaveMedicationData();
  // The history message holds the history archetype's tree, the record's source of it. Read
  // without building the record, so that a letter's past history needs no rule-language
  // package.
  bool HavePastHistoryData();
  bool Edited() const { return FEdited; }
  // The patient this object stands for: its PID copy, else the history message's PID, else an
  // empty PID.
  TRef<IPID> RecordPID();

 private:
  void DropRecord();
  // The archetype root of the history message's OBX tree (the segments the record's
  // observations are read from, nested by sub-ID); null without one.
  TArchetypeNode* HistoryArchetypeRoot();
  void AddPastHistoryRows(ITextTable& table, TArchetypeNode* entries);
  void LogHistoryTree(const TArchetypeNode* node, int depth);

  TRef<TEHRRecord> FRecord;
  TRef<ISinglePatient> FVEMR;
  // The history message read as an archetype tree, made on first use.
  TRef<TArchetypedMessageReader> FHistoryReader;
  bool FDataRetrieved = false;
  bool FEdited = false;
  std::string FMedicationORM;
  std::string FPatientHistoryORU;
  std::string FUnsentEditedMessage;
  TRef<IPID> FPID;
};

// Installs TEHRData as the editing model's history object of a patient.
void RegisterHistory();

}  // namespace halyard
