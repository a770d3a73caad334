// The pathology order behind the request form: the form's editing model, its list of requested
// tests and the answers of the prompt dialogs turned into one ORM^O01 order message, and an
// existing order loaded back into the three of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class IHL7XAD;
class IHL7XTN;
class IMESSAGE_ORM;
class THL7ComboBase;
class THL7EditingModelBase;
class TRequestList;

// What the prompt dialogs returned and the check boxes that go with them (urgency, cervical
// smear, pregnancy, caution, and the three therapy boxes).
struct TOrderPromptValues {
  bool Urgent = false;
  bool UrgentPhone = false;
  std::string UrgentPhoneNumber;
  bool UrgentFax = false;
  std::string UrgentFaxNumber;
  bool UrgentByTime = false;
  TDateTime UrgentByTimeTime = 0.0;

  bool CervicalSmearChecked = false;
  bool CervicalSmear = false;
  std::string CervicalSmearCytologySite;
  std::string CervicalSmearCytologyAppearance;
  bool CervicalSmeariucd = false;
  bool CervicalSmearAbnormalBleeding = false;
  bool CervicalSmearPostNatal = false;
  bool CervicalSmearPostMonopausal = false;

  bool PregnantChecked = false;
  std::string Pregnantlnmp;
  std::int32_t PregnantGestationalAgeWeeks = 0;

  bool CautionChecked = false;
  bool CautionHIV = false;
  bool CautionHepB = false;
  bool CautionHepC = false;
  bool CautionOther = false;
  std::string CautionOtherDetails;

  bool Fasting = false;
  bool RadioTherapy = false;
  bool HormonalTherapy = false;
};

// The other form values the order carries: the financial class, the two consent boxes, the
// patient's e-mail and mobile for the order hub, and the national-record existence text.
struct TOrderFormValues {
  std::string FinancialClass;
  bool PCEHRWithdrawConsent = false;
  bool UploadOrderHubWithdrawConsent = false;
  std::string EMailAddress;
  std::string MobileNumber;
  std::string PCEHRExists;
};

// The danger codes the caution prompt sets by name.
inline constexpr const char* kCautionHIV = "HIV";
inline constexpr const char* kCautionHepB = "Hepatitis B";
inline constexpr const char* kCautionHepC = "Hepatitis C";
// The any-text of an urgent callback number starts with this; the date and time follow.
inline constexpr const char* kWantedBy = "Wanted by: ";
inline constexpr const char* kNoMessagesInOrder = "No messages in Order message";
inline constexpr const char* kNotAnOrderMessage = "Not an order message";
// The clinical notes observation.
inline constexpr const char* kNotesIdentifier = "11492-6";
inline constexpr const char* kNotesText = "History and Physical Notes";
inline constexpr const char* kNotesCodingSystem = "LN";

// Builds and reloads the order of one request form. Hooks the model's before-save and
// after-load events while it lives; the model, the list and the prompt values belong to the
// caller and must outlive the builder.
class TPathologyOrderBuilder {
 public:
  TPathologyOrderBuilder(THL7EditingModelBase& model, TRequestList& selected,
                         TOrderPromptValues& prompts);
  ~TPathologyOrderBuilder();
  TPathologyOrderBuilder(const TPathologyOrderBuilder&) = delete;
  TPathologyOrderBuilder& operator=(const TPathologyOrderBuilder&) = delete;

  TOrderFormValues& Form() { return FForm; }
  // The container the last build wrote (the preview reads it).
  THL7ComboBase& Combo() { return *FCombo; }

  // Saves the model and builds the order into the container, emptied first; the ER7 text
  // becomes OrderMessage. A failure propagates and leaves OrderMessage and the container as
  // the last good build left them.
  void FieldsAndModelToHL7();
  // The model's before-save and after-load handlers (hooked by the constructor).
  void HL7ModelBeforeSave();
  void HL7ModelAfterLoad();
  // Loads an order given as ER7 text, or through the order-message interface; the list is
  // replaced by the order's tests. Never changes OrderMessage.
  void LoadMessage(const std::string& hl7Message);
  void LoadMessage(const TRef<IMESSAGE_ORM>& orm);

  const std::string& OrderMessage() const { return FOrderMessage; }
  // Clears OrderMessage, then loads `hl7Message`.
  void SetOrderMessage(const std::string& hl7Message);

  bool Loading() const { return FLoading; }
  // Told after a load filled the list, so that the shown list can be refreshed.
  void SetOnSelectedChanged(std::function<void()> handler) {
    FOnSelectedChanged = std::move(handler);
  }

  // "S" when urgent, else "R".
  std::string PriorityCode() const;
  // The practice's name, phone and address from the first home-server doctor the provider
  // cache knows; empty (null) values when there is none.
  static void GetPracticeContactDefaults(std::string& name, TRef<IHL7XTN>& phone,
                                         TRef<IHL7XAD>& address);

 private:
  void BuildInto(THL7ComboBase& combo);

  THL7EditingModelBase& FModel;
  TRequestList& FSelected;
  TOrderPromptValues& FPrompts;
  TOrderFormValues FForm;
  std::unique_ptr<THL7ComboBase> FCombo;
  std::string FOrderMessage;
  bool FLoading = false;
  std::function<void()> FOnSelectedChanged;
};

}  // namespace halyard
