// A free-form date (or date and time) edit bound to one field of an editing model: typed text is
// read by the date-entry grammar, the value kept as HL7 TS text cut to the field's precision.
#pragma once

#include <QLineEdit>
#include <string>

#include "controls_ui/HL7EditControls.h"

namespace halyard {

inline constexpr const char* kInvalidDate = "Invalid date";
inline constexpr const char* kDateTooPrecise = "Date value is more precise than allowed";
inline constexpr const char* kDateNotPrecise = "Date value is not precise enough!";

class THL7DateEdit : public QLineEdit, public THL7ControlBinding {
  Q_OBJECT
 public:
  explicit THL7DateEdit(QWidget* parent = nullptr);
  // The form-configured edit: DT and TS only.
  static THL7DateEdit* CreateConfigured(QWidget* parent);

  // Only the lengths count: the most and the fewest HL7 TS characters a value may have.
  const std::string& HL7MaximumMask() const { return FHL7MaximumMask; }
  void SetHL7MaximumMask(const std::string& value) { FHL7MaximumMask = value; }
  const std::string& HL7MinimumMask() const { return FHL7MinimumMask; }
  void SetHL7MinimumMask(const std::string& value) { FHL7MinimumMask = value; }
  bool AllowTwoDigitYears() const { return FAllowTwoDigitYears; }
  void SetAllowTwoDigitYears(bool value) { FAllowTwoDigitYears = value; }
  THL7DataTypes HL7DataTypes() const { return GetDataTypes(); }
  bool ValueAltered() const { return text().toStdString() != FOriginalValue; }
  // The calendar button; forms may connect to it before it opens the calendar.
  QAction* Button() const { return FButton; }

  // Why the text typed was refused when the focus left or Enter was pressed ("'31/02/1980' is
  // not a valid date"); empty while the text reads or nothing is typed. The text stays as typed,
  // marked and with the reason as its tool tip, until it is corrected.
  const std::string& EntryProblem() const { return FEntryProblem; }
  // Reads the text typed now and marks it as refused or not; true when it reads.
  bool CheckEntry();
  // The text read by the grammar and cut to the maximum mask; empty when the text cannot be read
  // (memory that runs out is raised, never taken for a text that cannot be read).
  std::string HL7DateTime() const;
  // Shows the value (its zone dropped) in the screen's one form (core/ScreenDates.h): a date as
  // "dd/mm/yyyy", a longer value as "dd/mm/yyyy hh:nn"; "Invalid date" when it cannot be shown.
  void SetHL7DateTime(const std::string& value);
  void IncrementDay(int increment);
  void IncrementMonth(int increment);
  bool ValidateValue(TRzErrorHandler* errorHandler);
  // Opens the calendar under the edit; the picked day becomes the value.
  void DropDownCalendar();

  void DoHL7Load() override;
  void DoHL7Save() override;
  void DoHL7Validation() override;

 signals:
  void CalendarShown();
  // The text typed was refused; `problem` names it.
  void EntryRefused(const QString& problem);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Converts `text` with the grammar; false when it cannot.
  static bool Convert(const std::string& text, std::string& ts, std::string* error = nullptr);
  void ShowEntryProblem(const std::string& problem);
  // Whether a typed character may reach the edit.
  static bool AllowedCharacter(QChar c);

  std::string FHL7MaximumMask = "YYYYMMDD";
  std::string FHL7MinimumMask = "YYYYMMDD";
  bool FAllowTwoDigitYears = false;
  std::string FOriginalValue;
  std::string FEntryProblem;
  QAction* FButton = nullptr;
};

}  // namespace halyard
