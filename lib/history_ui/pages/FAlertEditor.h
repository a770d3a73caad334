// The alert editor: one clinical alert (its type, the alert itself and who reported it, chosen
// from fixed SNOMED CT lists, the date it was recorded and whether it is active) in a modal
// dialog, and the way the alerts frame runs it.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>

#include "history/model/AlertsIntf.h"

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;

namespace halyard {

class THL7CEComboBox;

inline constexpr const char* kAlertEditorCaption = "Alert Editor";
inline constexpr const char* kAddAlertTitle = "Add Alert";
inline constexpr const char* kEditAlertTitle = "Edit Alert";

// One fixed choice: a SNOMED CT code and its text.
struct TAlertChoice {
  const char* Code;
  const char* Text;
};

extern const std::array<TAlertChoice, 8> kAlertTypeChoices;
extern const std::array<TAlertChoice, 5> kAlertDescriptionChoices;
extern const std::array<TAlertChoice, 7> kAlertReporterChoices;

// The confirm rule: the three chosen texts are not blank and the recorded date, cut to whole
// days, is before `now` (so today, at any time of day, is allowed and tomorrow is not).
bool AlertCanBeConfirmed(const std::string& alertType, const std::string& description,
                         const std::string& reportedBy, TDateTime recordedDate, TDateTime now);

class TAlertEditor : public QDialog {
 public:
  explicit TAlertEditor(QWidget* owner = nullptr);
  ~TAlertEditor() override;

  void SetTitle(const std::string& value);
  std::string Title() const;
  // A new alert built from the controls; the recorded date has no time of day.
  TRef<IAlert> Alert();
  // Fills the controls from `value` (which is never changed); empty coded elements select none.
  void SetAlert(const TRef<IAlert>& value);

  // The OK action's update rule over the controls as they stand.
  bool OkEnabled();
  void UpdateActions();

  THL7CEComboBox* AlertTypeCombo() const { return cbxAlertType; }
  THL7CEComboBox* DescriptionCombo() const { return cbxAlertDescription; }
  THL7CEComboBox* ReportedByCombo() const { return cbxReportedBy; }
  QDateTimeEdit* RecordedDateEdit() const { return dtpRecordedDate; }
  QCheckBox* ActiveCheck() const { return chkActive; }
  QPushButton* OkButton() const { return FOkButton; }

  // Creates the dialog, writes `alert` and the title, runs it; on OK `newValue` is a new alert
  // built from the dialog, otherwise null. `alert` itself is never changed.
  static bool EditAlert(const TRef<IAlert>& alert, TRef<IAlert>& newValue, bool isNew,
                        QWidget* owner = nullptr);

 private:
  QLabel* lblTitle;
  QLabel* lblSubTitle;
  THL7CEComboBox* cbxAlertType;
  THL7CEComboBox* cbxAlertDescription;
  QDateTimeEdit* dtpRecordedDate;
  THL7CEComboBox* cbxReportedBy;
  QCheckBox* chkActive;
  QPushButton* FOkButton;
};

// Runs the dialog modally; true when it ended with OK. Tests replace it (null restores exec).
using TAlertEditorRunner = std::function<bool(TAlertEditor& dialog)>;
void SetAlertEditorRunner(TAlertEditorRunner runner);

}  // namespace halyard
