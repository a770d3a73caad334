// The advanced patient search: identifier, names, sex, search kind and a date of birth given as
// day, month and year, checked before the dialog closes.
#pragma once

#include <QDialog>
#include <string>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace halyard {

class TebButtons;

inline constexpr const char* kAdvancedSearchCaption = "Advanced Search";
inline constexpr const char* kAdvancedSearchSection = "frmAdvancedPatientSearch";
inline constexpr const char* kAdvancedSearchMatchKey = "cbxMatch";
inline constexpr const char* kEnteredDayInvalid = "Entered Day is invalid";
inline constexpr const char* kEnteredMonthInvalid = "Entered Month is invalid";
inline constexpr const char* kEnteredYearInvalid = "Entered Year is invalid";
inline constexpr const char* kYearMustBeEntered = "A year must be entered";
inline constexpr const char* kMonthMustBeEntered = "A month must be entered";

class TfrmAdvancedPatientSearch : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAdvancedPatientSearch(QWidget* parent = nullptr);
  ~TfrmAdvancedPatientSearch() override;

  // The date of birth last built: yyyymmdd, yyyymm or yyyy.
  const std::string& HL7Date() const { return FHL7Date; }
  // Pads a one-character day or month with "0" in its edit and builds HL7Date.
  void BuildDate();
  // True when the date edits may be accepted; otherwise the first problem is shown.
  bool ValidateDate();
  // OK: checks the date and closes with OK when it passes.
  void OKClick();
  // "" for "Unspecified", "M" or "F".
  std::string Sex() const;

  QLineEdit* edPatientID = nullptr;
  QLineEdit* edSurname = nullptr;
  QLineEdit* edFirstname = nullptr;
  QLineEdit* edMiddlename = nullptr;
  QRadioButton* rbUnspecified = nullptr;
  QRadioButton* rbMale = nullptr;
  QRadioButton* rbFemale = nullptr;
  QComboBox* cbxMatch = nullptr;
  QLineEdit* edtDay = nullptr;
  QLineEdit* edtMonth = nullptr;
  QLineEdit* edtYear = nullptr;
  TebButtons* ebButtons = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string FHL7Date;
};

}  // namespace halyard
