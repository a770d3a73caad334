// The patient-history object an editing model carries for its patient: the past-history table
// that the patient field paths read, the patient it belongs to, and the sending of an edited
// history message. The clinical-history subsystem supplies the real object; until one is set, a
// model holds the null object.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "editing/SinglePatientIntf.h"
#include "util/ebTable.h"

namespace halyard {

class IPID;

// A merged letter written for another program to open. The file (mode 0600, in
// EHRTempFolder()) lives as long as its handle: the last handle to go removes it.
class TEHRTempFile {
 public:
  explicit TEHRTempFile(std::string path) : FPath(std::move(path)) {}
  ~TEHRTempFile();
  TEHRTempFile(const TEHRTempFile&) = delete;
  TEHRTempFile& operator=(const TEHRTempFile&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};
using TEHRTempFileHandle = std::shared_ptr<const TEHRTempFile>;

// Gives the rich text of a document holding the merge-field markers of `fieldsSet`
// (kTemplateFieldsDetails, kTemplateFieldsPastHistory), every field merged.
using TEHRMergeRenderer = std::function<std::string(int fieldsSet)>;

// The program's private folder for merged letters: "EHR/" in the print subsystem's private
// temporary folder, mode 0700. The first call of a run removes what earlier runs left there.
std::string EHRTempFolder();
// Removes every file in EHRTempFolder() (one that can't go stays).
void ClearEHRTempFolder();
// Writes the renderer's rich text for `fieldsSet` to a new file of a unique name ending ".rtf"
// (mkstemps, mode 0600) in EHRTempFolder(). When the renderer or the writing raises, the file is
// removed before the exception goes on.
TEHRTempFileHandle WriteEHRTempRTFFile(const TEHRMergeRenderer& renderer, int fieldsSet);

class IEHRObject : public virtual IInterface {
 public:
  // True for the placeholder that stands for "no history".
  virtual bool IsNullObject() = 0;
  // Takes the current patient (a copy is kept; the model's PID may change afterwards).
  virtual void UpdatePID(const TRef<IPID>& pid) = 0;
  // The patient's model of the virtual medical record; the same object until the patient
  // changes.
  virtual TRef<ISinglePatient> GetEMR() = 0;
  // The past-history rows as a text table; null when there are none.
  virtual TRef<ITextTable> PastHistory() = 0;
  // The merged document of `fieldsSet` in a new private temporary file (WriteEHRTempRTFFile).
  virtual TEHRTempFileHandle SaveEHRDataToTempRTFFile(const TEHRMergeRenderer& renderer,
                                                      int fieldsSet) = 0;
  // Sends an edited history message on the "DEFAULT" connection and waits for the answer.
  virtual void SaveEditedMessage(const std::string& editedMessage) = 0;
};

// The placeholder: no history, nothing kept, nothing sent.
class TEHRDataNullObject : public TebInterfacedObject, public virtual IEHRObject {
 public:
  bool IsNullObject() override { return true; }
  void UpdatePID(const TRef<IPID>&) override {}
  // The model of no message, made on the first call and kept.
  TRef<ISinglePatient> GetEMR() override;
  TRef<ITextTable> PastHistory() override { return nullptr; }
  TEHRTempFileHandle SaveEHRDataToTempRTFFile(const TEHRMergeRenderer& renderer,
                                              int fieldsSet) override {
    return WriteEHRTempRTFFile(renderer, fieldsSet);
  }
  // Raises EHL7Exception "No patient history to save": an edited history without a patient
  // history object would otherwise be dropped silently.
  void SaveEditedMessage(const std::string& editedMessage) override;

 private:
  TRef<ISinglePatient> FEMR;
};

// The path of the merged document for callers that open the file while `handle` lives.
inline std::string SaveEHRDataToTempRTFFile(IEHRObject& ehr, const TEHRMergeRenderer& renderer,
                                            int fieldsSet, TEHRTempFileHandle& handle) {
  handle = ehr.SaveEHRDataToTempRTFFile(renderer, fieldsSet);
  return handle->Path();
}

// Makes the history object of a patient (the clinical-history subsystem installs it). Null
// restores the default, which gives the null object.
using TEHRObjectFactory = std::function<TRef<IEHRObject>(const TRef<IPID>& pid)>;
void SetEHRObjectFactory(TEHRObjectFactory factory);
TRef<IEHRObject> CreateEHRObjectForPID(const TRef<IPID>& pid);

}  // namespace halyard
