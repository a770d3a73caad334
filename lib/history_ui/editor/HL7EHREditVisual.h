// The one door to the editor of a patient's clinical history: by the "EMR_EDITOR" setting either
// the archetyped form on "HL7V2-VMR.v1" or the EHR edit form, the edited message handed back as
// ER7 text; and the report set-up form's "EHR" action, which sends it and keeps what the server
// refused.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "editing/EHRObjectIntf.h"
#include "history_ui/editor/FEHREdit.h"

namespace halyard {

class IEHRObject;

inline constexpr const char* kEHRHistoryArchetypeID = "HL7V2-VMR.v1";
inline constexpr const char* kVMRArchetypeNotAvailable = "Archetype \"HL7V2-VMR.v1\" is not available";
inline constexpr const char* kEHRHistoryNotOpened = "The patient's history could not be opened: %s";
inline constexpr const char* kEHRHistoryNotSent = "The edited history could not be sent: %s";
inline constexpr const char* kEHROpenUnsentChanges = "Open the changes that were not sent?";
inline constexpr const char* kEHRPastHistoryReportCode = "417662000";
inline constexpr const char* kEHRPastHistoryReportText = "Past Medical History";

// GUID 31971164-0D8F-4DBE-BA3E-E0BD9AD68D2F.
class IEHRObjectVisual : public virtual IInterface {
 public:
  // True when the user confirmed the editor and a message was produced (modal only; a modeless
  // form returns false at once and calls the callbacks itself).
  virtual bool EditPastHistory(bool modal, std::string& editedMessage,
                               const TEHREditorCallBackOnDestroy& callBackOnDestroy) = 0;
};

class THL7EHREdit : public TebInterfacedObject, public virtual IEHRObjectVisual {
 public:
  // `ehrData` must offer IEHRObjectInternal (a TEHRData); the null object fails at the first edit.
  static TRef<IEHRObjectVisual> CreateForEHRData(const TRef<IEHRObject>& ehrData);
  explicit THL7EHREdit(TRef<IEHRObject> ehrData) : FEHRData(std::move(ehrData)) {}

  // The archetyped route raises EHL7FailedMethod kVMRArchetypeNotAvailable when neither the
  // archetype store nor the program has the history archetype; the form route raises
  // kEHRHistoryNotOpened when the history cannot be loaded. No form stays open then.
  bool EditPastHistory(bool modal, std::string& editedMessage,
                       const TEHREditorCallBackOnDestroy& callBackOnDestroy) override;

  // The record takes the message (AddHTMLText, then LoadHL7Text).
  void EMRAdd(const std::string& message);

  // Tests: the form made for the next edit, before it is shown.
  using TFormCreated = std::function<void(TfrmEHREdit& form)>;
  static void SetFormCreatedHook(TFormCreated hook);

 private:
  // The history entered in the archetyped form on "HL7V2-VMR.v1": prefilled from the record's
  // root of it, else a new document; the callback is not called here.
  bool ArchetypedRoute(std::string& editedMessage);
  bool FormRoute(bool modal, std::string& editedMessage,
                 const TEHREditorCallBackOnDestroy& callBackOnDestroy);

  TRef<IEHRObject> FEHRData;
};

// The "EHR" action: the history edited modally and sent; a refused send asks kEHRHistoryNotSent
// with Retry (send again) and Cancel (the text stays with the EHR object, offered again by the
// next edit). Failures are shown. True when the edits were sent.
bool EditAndSendPastHistory(IEHRObject& ehr);

}  // namespace halyard
