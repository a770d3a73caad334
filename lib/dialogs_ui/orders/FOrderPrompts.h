// The request-detail prompts of the pathology request form: urgency, cervical smear,
// pregnancy, specimen and caution. Each is a small modal dialog over the form's prompt values;
// the checks live in plain functions so that they can be tried without widgets.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "orders/PathologyOrderBuilder.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

namespace halyard {

class TebButtons;
class THL7DateEdit;
class THL7LookupComboBox;
class THL7RzDateEdit;
class TRzErrorHandler;

inline constexpr const char* kUrgentNoPhoneNumber = "No phone number specified";
inline constexpr const char* kUrgentPhoneNotNumeric = "Phone number must be numeric";
inline constexpr const char* kUrgentFaxNotNumeric = "Fax number must be numeric";
inline constexpr const char* kUrgentNoFaxNumber = "No fax number specified";
inline constexpr const char* kUrgentInThePast = "Urgent request cannot be in the past";
inline constexpr const char* kSpecimenNoSource = "Specimen source can not be empty.";
inline constexpr const char* kSpecimenNoContainers =
    "Number of containers must be greater than 0.";
inline constexpr const char* kSpecimenDateInFuture =
    "Date specimen taken can not be in the future.";
inline constexpr const char* kSpecimenDateInvalid = "Date specimen taken is invalid.";
inline constexpr const char* kCautionNoOtherDetails =
    "You must specify what other concerns there are";

// ---------------------------------------------------------------------------------------------
// Checks and value exchange (no widgets)

// What the urgent dialog shows: the wanted-by moment split into its date and its time of day.
struct TUrgentPrompt {
  bool Phone = false;
  std::string PhoneNumber;
  bool Fax = false;
  std::string FaxNumber;
  bool ByTime = false;
  TDateTime ByDate = 0.0;
  TDateTime ByTimeOfDay = 0.0;
};

TUrgentPrompt UrgentPromptFrom(const TOrderPromptValues& values);
// Copies the five values back; the wanted-by moment is date + time.
void ApplyUrgentPrompt(const TUrgentPrompt& prompt, TOrderPromptValues& values);
// The validation errors of OK, in the order they are listed; `now` is the current moment.
std::vector<std::string> UrgentPromptErrors(const TUrgentPrompt& prompt, TDateTime now);

// One request item's specimen details as the specimen dialog edits them.
struct TSpecimenPrompt {
  std::string SourceText;
  std::string SourceCode;
  std::string BodySiteText;
  std::string BodySiteCode;
  std::string Transport;
  std::int32_t Containers = 1;
  std::string DateTaken;  // HL7 date text, may be empty
};

// `todayHL7` is today as "yyyymmdd"; an empty date passes both date checks.
std::vector<std::string> SpecimenPromptErrors(const TSpecimenPrompt& prompt,
                                              const std::string& todayHL7);
std::vector<std::string> CautionPromptErrors(bool other, const std::string& otherDetails);

// The radio items of the cervical smear dialog, the first being the initial choice.
const std::vector<std::string>& CytologySiteItems();
const std::vector<std::string>& CytologyAppearanceItems();
// The item a text names, compared without regard to case as the item list looks texts up;
// -1 when none.
int CytologyItemIndex(const std::vector<std::string>& items, const std::string& text);

// ---------------------------------------------------------------------------------------------
// The dialogs. Each validates on OK, keeping itself open unless its error handler lets it
// proceed; F6 presses OK.

class TfrmUrgentdialog : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmUrgentdialog(QWidget* parent = nullptr);
  void SetPrompt(const TUrgentPrompt& prompt);
  TUrgentPrompt Prompt() const;
  void ebButtons1OKButtonClick();

  QCheckBox* cbPhone = nullptr;
  QLineEdit* ebPhoneNo = nullptr;
  QCheckBox* cbFax = nullptr;
  QLineEdit* ebFaxNo = nullptr;
  QCheckBox* cbUrgentByTime = nullptr;
  QDateEdit* dtUrgentByDate = nullptr;
  QTimeEdit* dtUrgentByTime = nullptr;
  TebButtons* ebButtons1 = nullptr;
  TRzErrorHandler* ErrorHandler = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TfrmCervicalSmearDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCervicalSmearDialog(QWidget* parent = nullptr);
  std::string CytologySite() const;
  // A text that is no item leaves the choice as it is.
  void SetCytologySite(const std::string& value);
  std::string CytologyAppearance() const;
  void SetCytologyAppearance(const std::string& value);
  void SetValues(const TOrderPromptValues& values);
  void StoreValues(TOrderPromptValues& values) const;
  void ebButtons1OKButtonClick() { accept(); }

  std::vector<QRadioButton*> rbcervicalCytologySite;
  std::vector<QRadioButton*> rbcervicalCytologyAppearance;
  QCheckBox* cbiucd = nullptr;
  QCheckBox* cbabnormalbleeding = nullptr;
  QCheckBox* cbpostnatal = nullptr;
  QCheckBox* cbpostmenopausal = nullptr;
  TebButtons* ebButtons1 = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TfrmPregnantDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmPregnantDialog(QWidget* parent = nullptr);
  void SetValues(const TOrderPromptValues& values);
  void StoreValues(TOrderPromptValues& values) const;
  void ebButtons1OKButtonClick() { accept(); }

  THL7RzDateEdit* deLNMP = nullptr;
  QSpinBox* edGestAge = nullptr;
  TebButtons* ebButtons1 = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TfrmSpecimenTakenDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSpecimenTakenDialog(QWidget* parent = nullptr);
  void SetPrompt(const TSpecimenPrompt& prompt);
  TSpecimenPrompt Prompt() const;
  void ebButtons1OKButtonClick();

  THL7LookupComboBox* cbxSpecimenSource = nullptr;
  THL7LookupComboBox* cbxBodySite = nullptr;
  QLineEdit* edTransport = nullptr;
  QSpinBox* seContainers = nullptr;
  THL7DateEdit* dtpSpecimenDate = nullptr;
  TebButtons* ebButtons1 = nullptr;
  TRzErrorHandler* ErrorHandler = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TfrmCautionDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCautionDialog(QWidget* parent = nullptr);
  void SetValues(const TOrderPromptValues& values);
  void StoreValues(TOrderPromptValues& values) const;
  void ebButtons1OKButtonClick();

  QCheckBox* cbHEPB = nullptr;
  QCheckBox* cbHEPC = nullptr;
  QCheckBox* cbHIV = nullptr;
  QCheckBox* cbOther = nullptr;
  QLineEdit* ebOther = nullptr;
  TebButtons* ebButtons1 = nullptr;
  TRzErrorHandler* ErrorHandler = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// ---------------------------------------------------------------------------------------------
// Running a prompt for the form: the dialog is filled from the values, run modally and freed;
// OK copies its values back and returns true, any other close unchecks the prompt's box.

// Also unchecks "Urgent" when, after the dialog, neither phone nor fax is asked for.
bool PromptUrgent(QWidget* owner, TOrderPromptValues& values);
bool PromptCervicalSmear(QWidget* owner, TOrderPromptValues& values);
bool PromptPregnant(QWidget* owner, TOrderPromptValues& values);
bool PromptCaution(QWidget* owner, TOrderPromptValues& values);
// The specimen box belongs to the selected item, so the caller unchecks it on false.
bool PromptSpecimen(QWidget* owner, TSpecimenPrompt& prompt);

}  // namespace halyard
