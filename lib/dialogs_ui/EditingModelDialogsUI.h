// The editing model's forms as this library installs them: one entry per form, filled by the
// form that provides it when the library registers. An empty entry answers false, so a caller
// may also ask whether a form is there before it offers the action that opens it.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterface.h"
#include "editing/EditingModelDialogsIntf.h"

namespace halyard {

struct TEditingModelDialogEntries {
  std::function<bool(THL7EditingModel&, TORUSetupMode, const std::string& wordData, bool isRTF,
                     std::uintptr_t parentWindow, std::string& importFileName)>
      showORUSetupForWord;
  std::function<bool(THL7EditingModel&, TORUSetupMode, bool newMessage)> editSimpleORU;
  std::function<bool(THL7EditingModel&, TORUSetupMode, bool newMessage)> editRTFORUNoFreeText;
  std::function<bool(THL7EditingModel&, TORUSetupMode)> showORUFromClipboard;
  std::function<bool(THL7EditingModel&, const std::string& rtf, TORUSetupMode)> showORUFromRTF;
  std::function<bool(THL7EditingModel&, const std::string& rtf, TORUSetupMode)>
      showORUFromRTFNoFT;
  std::function<bool(THL7EditingModel&, TORUSetupMode, bool& forApproval, bool& isAbnormal,
                     bool showAbnormal)>
      showORUSetup;
  std::function<bool(THL7EditingModel&, bool newRecord, THL7MessageType saveKind)> editSTF;
  std::function<bool(THL7EditingModel&)> viewSTF;
  std::function<bool(THL7EditingModel&, bool newRecord, bool reactivateOnDestroy)> editPID;
  std::function<bool(const TRef<IHL7Connect>&, THL7Combo& reply, TRef<IPID>& pid)>
      executePIDSelection;
  std::function<bool(THL7EditingModel&)> selectOrderNumbers;
};

// The entries the installed dialogs answer with. Filled on the GUI thread at registration.
TEditingModelDialogEntries& EditingModelDialogEntries();

// The dialogs object the registration installs in the editing model.
TRef<IEditingModelDialogs> CreateEditingModelDialogsUI();

}  // namespace halyard
