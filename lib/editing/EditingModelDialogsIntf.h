// The forms the editing model opens: the result and letter forms and the provider and patient
// editors, installed by the libraries that hold them (and by tests). Without an installation
// every call answers false and changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "ebobj/HL7MessageType.h"

namespace halyard {

class IHL7Connect;
class IPID;
class THL7Combo;
class THL7EditingModel;

enum TORUSetupMode { smSend, smSetup };

// One call per form. Each returns the form's result; the model reloads its controls after a
// result form that returned true.
class IEditingModelDialogs : public virtual IInterface {
 public:
  virtual bool ShowORUSetupForWord(THL7EditingModel& model, TORUSetupMode mode,
                                   const std::string& wordData, bool isRTF,
                                   std::uintptr_t parentWindow, std::string& importFileName) = 0;
  virtual bool EditSimpleORUMessageModal(THL7EditingModel& model, TORUSetupMode mode,
                                         bool newMessage) = 0;
  virtual bool EditRTFORUMessageModalNoFreeText(THL7EditingModel& model, TORUSetupMode mode,
                                                bool newMessage) = 0;
  virtual bool ShowORUFromClipboard(THL7EditingModel& model, TORUSetupMode mode) = 0;
  virtual bool ShowORUFromRTF(THL7EditingModel& model, const std::string& rtf,
                              TORUSetupMode mode) = 0;
  virtual bool ShowORUFromRTFNoFT(THL7EditingModel& model, const std::string& rtf,
                                  TORUSetupMode mode) = 0;
  virtual bool ShowORUSetup(THL7EditingModel& model, TORUSetupMode mode, bool& forApproval,
                            bool& isAbnormal, bool showAbnormal) = 0;
  // The provider editor on the model's STF; `newRecord` for an empty one.
  virtual bool EditSTF(THL7EditingModel& model, bool newRecord, THL7MessageType saveKind) = 0;
  virtual bool ViewSTF(THL7EditingModel& model) = 0;
  virtual bool EditPID(THL7EditingModel& model, bool newRecord, bool reactivateOnDestroy) = 0;
  // The patient look-up over a reply of several patients; true with `pid` set when one was
  // chosen.
  virtual bool ExecutePIDSelection(const TRef<IHL7Connect>& connection, THL7Combo& reply,
                                   TRef<IPID>& pid) = 0;
  // The order-number dialog over the model's list; false when cancelled.
  virtual bool SelectOrderNumbers(THL7EditingModel& model) = 0;
};

// Null restores "nothing installed".
void SetEditingModelDialogs(TRef<IEditingModelDialogs> dialogs);
TRef<IEditingModelDialogs> EditingModelDialogs();

}  // namespace halyard
