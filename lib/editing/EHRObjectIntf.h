// The patient-history object an editing model carries for its patient: the past-history table
// that the patient field paths read, the patient it belongs to, and the sending of an edited
// history message. The clinical-history subsystem supplies the real object; until one is set, a
// model holds the null object.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterface.h"
#include "util/ebTable.h"

namespace halyard {

class IPID;

class IEHRObject : public virtual IInterface {
 public:
  // True for the placeholder that stands for "no history".
  virtual bool IsNullObject() = 0;
  // Takes the current patient (a copy is kept; the model's PID may change afterwards).
  virtual void UpdatePID(const TRef<IPID>& pid) = 0;
  // The past-history rows as a text table; null when there are none.
  virtual TRef<ITextTable> PastHistory() = 0;
  // Sends an edited history message on the "DEFAULT" connection and waits for the answer.
  virtual void SaveEditedMessage(const std::string& editedMessage) = 0;
};

// The placeholder: no history, nothing kept, nothing sent.
class TEHRDataNullObject : public TebInterfacedObject, public virtual IEHRObject {
 public:
  bool IsNullObject() override { return true; }
  void UpdatePID(const TRef<IPID>&) override {}
  TRef<ITextTable> PastHistory() override { return nullptr; }
  // Raises EHL7Exception "No patient history to save": an edited history without a patient
  // history object would otherwise be dropped silently.
  void SaveEditedMessage(const std::string& editedMessage) override;
};

// Makes the history object of a patient (the clinical-history subsystem installs it). Null
// restores the default, which gives the null object.
using TEHRObjectFactory = std::function<TRef<IEHRObject>(const TRef<IPID>& pid)>;
void SetEHRObjectFactory(TEHRObjectFactory factory);
TRef<IEHRObject> CreateEHRObjectForPID(const TRef<IPID>& pid);

}  // namespace halyard
