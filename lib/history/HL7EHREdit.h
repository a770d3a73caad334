// A patient's clinical-history context in the message editor: the patient's own PID copy, the
// history message fetched from the messaging server once per patient, the medication order
// message, the record built from them, and the sending of an edited history message.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "editing/EHRObjectIntf.h"

namespace halyard {

class IPID;

inline constexpr const char* kEHRHistoryFetchFailed = "Unable to retrieve the patient history: ";
inline constexpr const char* kEHRServerName = "DEFAULT";

// What the history editors use beyond IEHRObject.
class IEHRObjectInternal : public virtual IInterface {
 public:
  // Asks the server for the patient's history message unless it is already held.
  virtual void RetrievePatientHistory() = 0;
  virtual std::string GetPatientHistoryORU() = 0;
  virtual void SetPatientHistoryORU(const std::string& value) = 0;
  virtual void MarkEdited() = 0;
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

  // ---- IEHRObject
  bool IsNullObject() override { return false; }
  // The same patient (family and given name of PID-5's first repeat, PID-7 and PID-2's ID
  // number, compared exactly) changes nothing; another drops the record, both messages and the
  // edited mark and keeps a copy of `pid`.
  void UpdatePID(const TRef<IPID>& pid) override;
  // Built on first use from the history and medication messages, kept until the patient changes.
  TRef<ISinglePatient> GetEMR() override;
  // Fetches the history first when it is not held. The rows summarise past and family history
  // of the history archetype; the record this object builds reads no archetype tree, so there
  // are none yet and the answer is null.
  TRef<ITextTable> PastHistory() override;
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
  std::string GetPatientHistoryORU() override { return FPatientHistoryORU; }
  void SetPatientHistoryORU(const std::string& value) override { FPatientHistoryORU = value; }
  void MarkEdited() override { FEdited = true; }

  const std::string& MedicationORM() const { return FMedicationORM; }
  void SetMedicationORM(const std::string& value) { FMedicationORM = value; }
  bool DataRetrieved() const { return FDataRetrieved; }
  bool Edited() const { return FEdited; }
  // The patient this object stands for: its PID copy, else the history message's PID, else an
  // empty PID.
  TRef<IPID> RecordPID();

 private:
  TRef<ISinglePatient> FVEMR;
  bool FDataRetrieved = false;
  bool FEdited = false;
  std::string FMedicationORM;
  std::string FPatientHistoryORU;
  TRef<IPID> FPID;
};

// Installs TEHRData as the editing model's history object of a patient.
void RegisterHistory();

}  // namespace halyard
