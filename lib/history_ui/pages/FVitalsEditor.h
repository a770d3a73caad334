// The vitals editor: one vital-sign measurement (blood pressure, pulse rate, temperature,
// oxygen saturation, respiratory rate, or a height/weight group with its body mass index) in a
// small modal dialog that shows the kind's page only, checks the entries, computes a BMI on
// request and returns a new measurement built from its fields.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "history/model/VitalsHistoryIntf.h"

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimeEdit;

namespace halyard {

class THL7CEComboBox;
class TRzErrorHandler;

inline constexpr const char* kVitalsEditorCaption = "Vital Signs Editor";
inline constexpr const char* kVitalsValidationCaption = "Vital signs validation";
inline constexpr const char* kFutureDateMessage = "A future date is not permitted.";
inline constexpr const char* kFutureTimeMessage = "A future time is not permitted.";
inline constexpr const char* kBloodPressureBlankMessage =
    "Both systolic and diastolic cannot be left blank.";
inline constexpr const char* kBaselineEmptyMessage = "Height, weight and BMI values are empty.";
inline constexpr const char* kHeightInvalidMessage = "Height is invalid.";
inline constexpr const char* kWeightInvalidMessage = "Weight is invalid.";
inline constexpr const char* kBMIInvalidMessage = "BMI is invalid.";

// The frame colour of an acceptable field is the palette's; a field that is not gets this.
inline constexpr int kVitalsInvalidRed = 255, kVitalsInvalidGreen = 128, kVitalsInvalidBlue = 128;

// "cm" or "m" with "kg", respectively "inches" with "lbs", without regard to case.
bool HasMetricUnits(const std::string& heightUnits, const std::string& weightUnits);
bool HasImperialUnits(const std::string& heightUnits, const std::string& weightUnits);
// Both texts read as numbers, the height is above 0 and the units are metric or imperial.
bool CanCalculateBMI(const std::string& height, const std::string& weight,
                     const std::string& heightUnits, const std::string& weightUnits);
// weight / height² with the height in metres (cm divided by 100), or weight × 703 / height² for
// imperial units; 0 when the height is not above 0.
double CalculateBMI(double height, double weight, const std::string& heightUnits,
                    const std::string& weightUnits);

class TVitalsEditor : public QDialog {
 public:
  enum TPage { pgBloodPressure, pgPulseRate, pgTemperature, pgOxygenSaturation,
               pgRespiratoryRate, pgHeightWeight, pgCount };

  explicit TVitalsEditor(QWidget* owner = nullptr);
  ~TVitalsEditor() override;

  // Each write fills the kind's page and makes it the active page (null empties the fields and
  // dates them now); each read builds a new measurement from the page.
  TRef<IBloodPressure> BloodPressure();
  void SetBloodPressure(const TRef<IBloodPressure>& value);
  TRef<IPulseRate> PulseRate();
  void SetPulseRate(const TRef<IPulseRate>& value);
  TRef<ITemperature> Temperature();
  void SetTemperature(const TRef<ITemperature>& value);
  TRef<IOxygenSaturation> OxygenSaturation();
  void SetOxygenSaturation(const TRef<IOxygenSaturation>& value);
  TRef<IRespiratoryRate> RespiratoryRate();
  void SetRespiratoryRate(const TRef<IRespiratoryRate>& value);
  TRef<IBaselineVitals> BaselineVitals();
  void SetBaselineVitals(const TRef<IBaselineVitals>& value);

  void SetTitle(const std::string& value);
  std::string Title() const;
  void SetSubtitle(const std::string& value);
  TVitalsType VitalsType() const { return FVitalsType; }
  int ActivePage() const;

  // The checks of the kind written in, one line per problem; empty when OK may close.
  std::vector<std::string> CheckEntries();
  // OK: closes with the OK result when the checks pass, otherwise lists the problems as
  // warnings and stays open, whatever the user answers there.
  void ConfirmEntries();
  bool CalculateEnabled();
  void CalculateBMIFromFields();
  // An edit or combo is acceptable when it is not blank, a date when it is not after today, a
  // time when it is not later than now.
  void HighlightControlValidity(QWidget* control);
  // Whether the control shows the light-red frame.
  static bool ShowsInvalid(const QWidget* control);

  // The moment "now" for the checks; tests fix it.
  void SetClock(std::function<TDateTime()> clock) { FNow = std::move(clock); }
  TRzErrorHandler& ErrorHandler() { return *FErrorHandler; }

  QLineEdit* SystolicEdit() const { return edtSystolic; }
  QLineEdit* DiastolicEdit() const { return edtDiastolic; }
  THL7CEComboBox* PositionCombo() const { return cbxPosition; }
  QLineEdit* HeightEdit() const { return edtHeight; }
  QLineEdit* WeightEdit() const { return edtWeight; }
  QLineEdit* BMIEdit() const { return edtBMI; }
  THL7CEComboBox* HeightUnitsCombo() const { return cbxHeightUnits; }
  THL7CEComboBox* WeightUnitsCombo() const { return cbxWeightUnits; }
  QPushButton* CalculateButton() const { return FCalculateButton; }
  // The value edit, first units combo, date picker and time edit (null where the page has
  // none) of a page.
  QLineEdit* ValueEdit(TPage page) const;
  THL7CEComboBox* UnitsCombo(TPage page) const;
  QDateTimeEdit* DateEdit(TPage page) const;
  QTimeEdit* TimeEdit(TPage page) const;

  // The class functions: create the dialog, write the measurement, title it "Add …" or
  // "Edit …", limit the field lengths and run it; on OK `newValue` is a new measurement read
  // from the dialog, otherwise null. The measurement passed in is never changed.
  static bool EditBloodPressure(const TRef<IBloodPressure>& bloodPressure,
                                TRef<IBloodPressure>& newValue, bool isNew);
  static bool EditPulseRate(const TRef<IPulseRate>& pulseRate, TRef<IPulseRate>& newValue,
                            bool isNew);
  static bool EditTemperature(const TRef<ITemperature>& temperature,
                              TRef<ITemperature>& newValue, bool isNew);
  static bool EditOxygenSaturation(const TRef<IOxygenSaturation>& oxygenSaturation,
                                   TRef<IOxygenSaturation>& newValue, bool isNew);
  static bool EditRespiratoryRate(const TRef<IRespiratoryRate>& respiratoryRate,
                                  TRef<IRespiratoryRate>& newValue, bool isNew);
  static bool EditBaselineVitals(const TRef<IBaselineVitals>& baselineVitals,
                                 TRef<IBaselineVitals>& newValue, bool isNew);

 private:
  struct TValuePage {
    QLineEdit* Value = nullptr;
    THL7CEComboBox* Units = nullptr;
    QDateTimeEdit* Date = nullptr;
    QTimeEdit* Time = nullptr;
  };

  void BuildPages();
  // The single-value pages: the value's text, units and date (time) in and out.
  void WriteValuePage(TPage page, const TRef<IBaseSingleMetric>& value);
  void ReadValuePage(TPage page, const TRef<IBaseSingleMetric>& result) const;
  void ShowPage(TPage page);
  TDateTime PageDateTime(TPage page) const;
  void SetPageDateTime(TPage page, TDateTime value);
  void DateCheck(TPage page, std::vector<std::string>& messages);
  void TimeCheck(TPage page, std::vector<std::string>& messages);
  void CheckBPFields();
  void CheckBaseLineFields();
  void MarkControl(QWidget* control, bool valid);

  TVitalsType FVitalsType = vtUndefined;
  std::function<TDateTime()> FNow;
  QLabel* lblTitle;
  QLabel* lblSubTitle;
  QStackedWidget* pgeVitals;
  std::array<TValuePage, pgCount> FPages;
  QLineEdit* edtSystolic;
  QLineEdit* edtDiastolic;
  THL7CEComboBox* cbxSystolicUnits;
  THL7CEComboBox* cbxDiastolicUnits;
  THL7CEComboBox* cbxPosition;
  QLineEdit* edtHeight;
  QLineEdit* edtWeight;
  QLineEdit* edtBMI;
  THL7CEComboBox* cbxHeightUnits;
  THL7CEComboBox* cbxWeightUnits;
  QPushButton* FCalculateButton;
  QPushButton* FOkButton;
  TRzErrorHandler* FErrorHandler;
};

// Runs the dialog modally; true when it ended with OK. Tests replace it (null restores exec).
using TVitalsEditorRunner = std::function<bool(TVitalsEditor& dialog)>;
void SetVitalsEditorRunner(TVitalsEditorRunner runner);

}  // namespace halyard
