// The result and letter editing form ("Report Details") as its received-result and controller
// entries see it. The form implements the host; the entries only prepare it, show it and read
// it back through these calls, so they can be driven over a fake form in tests.
#pragma once

#include <functional>
#include <string>

#include "core/ExtendedBoolean.h"
#include "editing/EditingModelDialogsIntf.h"

class QWidget;

namespace halyard {

class THL7EditingModel;
class IOBRSetupFormHost;

// How the report body is shown.
enum TORUViewControl { vcNone, vcHTML, vcRTF, vcWord };

// A message controller that owns an editing model and knows how to send it. Nothing in the
// program implements it; the form offers its entries to such callers.
class ISimpleHL7Message {
 public:
  virtual ~ISimpleHL7Message() = default;
  virtual THL7EditingModel& ControllerModel() = 0;
  virtual bool DoNotUploadMyHR() = 0;
  virtual TExtendedBoolean PatientConsent() = 0;
  // Asked after a non-modal form was accepted: send the controller's message now.
  virtual bool SendEditedMessage(IOBRSetupFormHost& form) = 0;
};

class IOBRSetupFormHost {
 public:
  virtual ~IOBRSetupFormHost() = default;

  // The form's own editing model.
  virtual THL7EditingModel& Model() = 0;

  virtual void SetEditPaneVisible(bool value) = 0;
  virtual void SetAllowImages(bool value) = 0;
  virtual void SetViewControl(TORUViewControl value) = 0;
  virtual TORUViewControl ViewControl() const = 0;
  virtual void SetSetupMode(TORUSetupMode value) = 0;
  virtual void SetIsForUserEdit(bool value) = 0;
  virtual void SetIsNonModal(bool value) = 0;
  virtual bool IsNonModal() const = 0;
  virtual void SetController(ISimpleHL7Message* controller) = 0;
  virtual ISimpleHL7Message* Controller() const = 0;

  // The boxes: "Editable", "For Approval before delivered", "Abnormal Result",
  // "Urgent Result".
  virtual void SetEditableBoxVisible(bool value) = 0;
  virtual void SetApprovalBoxVisible(bool value) = 0;
  virtual void SetApprovalChecked(bool value) = 0;
  virtual bool ApprovalChecked() const = 0;
  virtual void SetApprovalEnabled(bool value) = 0;
  virtual void SetAbnormalBoxVisible(bool value) = 0;
  virtual bool AbnormalBoxVisible() const = 0;
  virtual bool AbnormalChecked() const = 0;
  virtual bool UrgentResultChecked() const = 0;
  virtual void SetOkCaption(const std::string& caption) = 0;

  // The form's shared rules: the approval default (with the "TOLVANE" namespace rule when
  // asked) and the default start date of OBR-27.
  virtual void ApplyApprovalDefault(bool tolvaneRule) = 0;
  virtual void ApplyDefaultStartDate() = 0;

  // The rich-text editor (present in the rich-text view): formatted text or RTF put into it
  // and written into the model (RTF: font table checked, refreshed, caret at the end), or the
  // editor reloaded from the model.
  virtual void EditorSetFreeText(const std::string& formattedText) = 0;
  virtual void EditorSetRTF(const std::string& rtf) = 0;
  virtual void EditorReloadFromModel() = 0;

  virtual void InitialiseOnFirstShow() = 0;
  // Silent: validate without dialogs and log the errors; visible: raises the silent abort
  // when the user may not go on.
  virtual bool ValidateForm(bool silent) = 0;
  // Modal: true when accepted. Non-modal: shown beside the program and returns at once.
  virtual bool ExecModal() = 0;
  virtual void ShowNonModal() = 0;
  virtual void HideForm() = 0;
  // Shown again after a failed send through the controller, unchanged.
  virtual void ShowAgain() = 0;
  // Frees the form now (modal entries) or once control returns to the event loop
  // (a non-modal form after a successful send).
  virtual void FreeForm() = 0;
  virtual void ReleaseForm() = 0;
};

// Made by the form's library at registration; the form is owned by `owner` (null: the
// application) and freed through FreeForm or ReleaseForm.
using TOBRSetupFormFactory = std::function<IOBRSetupFormHost*(QWidget* owner)>;
TOBRSetupFormFactory& OBRSetupFormFactory();

// What a non-modal form runs when the user accepts it and its validation passed; installed
// by the controller entries.
using TOBRSetupNonModalAccept = std::function<void(IOBRSetupFormHost& form)>;
TOBRSetupNonModalAccept& OBRSetupNonModalAccept();

}  // namespace halyard
