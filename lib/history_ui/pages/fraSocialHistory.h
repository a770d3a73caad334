// A patient's social history as one frame: smoking, alcohol, exercise, misused drugs and the
// social situation, and for a female patient the pregnancy counts. The frame owns the code lists
// that give the history its coded values and keeps the controls in step with the chosen statuses.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"
#include "hl7/IPIDGen.h"

class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class QSplitter;

namespace halyard {

class IAlcoholIntake;
class IExerciseHistory;
class IHL7CE;
class IHL7CEList;
class IObstetricHistory;
class IPID;
class ISmokingHistory;
class ISocialHistory;
class TDrugMisuseGrid;
class THistoryRadioGroup;
class THL7CEComboBox;

inline constexpr const char* kSmokingDateInFuture = "Smoking date cannot be set in the future";
inline constexpr const char* kLastDrankDateInFuture = "Last drank date cannot be set in the future";

class TfrSocialHistory : public QWidget {
 public:
  explicit TfrSocialHistory(QWidget* parent = nullptr);
  ~TfrSocialHistory() override;

  // Writes the controls into the frame's history (made when it has none) and returns it; an
  // open drug-misuse row is posted first.
  TRef<ISocialHistory> SocialHistory();
  // The history SocialHistory would write, read into a new object: the frame's history, the
  // drug-misuse grid and its open row stay as they are.
  TRef<ISocialHistory> SocialHistoryValue() const;
  // Shows the history; null resets the controls.
  void SetSocialHistory(const TRef<ISocialHistory>& value);
  TRef<IPID> PID() const { return FPID; }
  // Shows the pregnancy panel exactly for a patient whose sex is "F" (any case).
  void SetPID(const TRef<IPID>& value);
  // Made when the frame has none; takes the four counts for a female patient (-1 where a count
  // is empty or not a number).
  TRef<IObstetricHistory> PregnancyHistory();
  // The counts PregnancyHistory would give, in a new object; the frame's stays as it is.
  TRef<IObstetricHistory> PregnancyHistoryValue() const;
  void SetPregnancyHistory(const TRef<IObstetricHistory>& value);

  // The controls' events.
  void radSmokerTypeClick();
  void radAlcoholIntakeTypeClick();
  void cbxCurrentExerciseChange();
  void dtpSmokingCeasedCloseUp();
  void dtpAlcoholEndDateCloseUp();

  // The picker's value as the program's date-time, and back.
  static TDateTime PickerDateTime(const QDateTimeEdit* picker);
  static void SetPickerDateTime(QDateTimeEdit* picker, TDateTime value);

  QSplitter* RzSplitter1;
  QScrollArea* ScrollBox1;
  THistoryRadioGroup* radSmokerType;
  QDateTimeEdit* dtpSmokingStarted;
  QDateTimeEdit* dtpSmokingCeased;
  QLineEdit* edtSmokingConsumption;
  THL7CEComboBox* cbxSmokingConsumptionUnits;
  QLineEdit* edtSmokingLifetimeIntake;
  THL7CEComboBox* cbxSmokingLifetimeIntakeUnits;
  THistoryRadioGroup* radAlcoholIntakeType;
  QDateTimeEdit* dtpAlcoholStartDate;
  QDateTimeEdit* dtpAlcoholEndDate;
  QSpinBox* spnDaysAlcoholConsumed;
  QSpinBox* spnStandardDrinksPerDay;
  QLineEdit* edtAverageDailyAlcoholIntake;
  THL7CEComboBox* cbxAverageDailyAlcoholIntakeUnits;
  QLineEdit* edtMaxDailyStandardDrinks;
  THL7CEComboBox* cbxMaxDailyStandardDrinksUnits;
  QLineEdit* edtYearsAlcoholConsumed;
  THL7CEComboBox* cbxYearsAlcoholConsumedUnits;
  THL7CEComboBox* cbxAlcoholAbuse;
  THL7CEComboBox* cbxExerciseType;
  QLineEdit* edtTimeSpentExercising;
  THL7CEComboBox* cbxTimeSpentExercisingUnits;
  THL7CEComboBox* cbxCurrentExercise;
  TDrugMisuseGrid* grdDrugMisuse;
  QWidget* pnlPregnancy;
  QLineEdit* edGravida;
  QLineEdit* edParity;
  QLineEdit* edMiscarriages;
  QLineEdit* edTerminations;
  QPlainTextEdit* edSocialHistory;

 private:
  QGroupBox* BuildSmoking();
  QGroupBox* BuildAlcohol();
  QGroupBox* BuildExercise();
  QWidget* BuildDrugMisuse();
  void FillCodeLists();
  void FillCombos();

  void ShowAlcoholIntake(const TRef<IAlcoholIntake>& alcohol);
  void ShowSmokingHistory(const TRef<ISmokingHistory>& smoking);
  void ShowExerciseHistory(const TRef<IExerciseHistory>& exercise);
  void ShowDrugMisuse(const TRef<IHL7CEList>& drugs);
  // The controls into `history`, the drug-misuse rows as `drugRows` lists them.
  void ReadSocialHistory(ISocialHistory& history, const std::vector<std::string>& drugRows) const;
  void ReadAlcoholIntake(const TRef<IAlcoholIntake>& alcohol) const;
  void ReadSmokingHistory(const TRef<ISmokingHistory>& smoking) const;
  void ReadExerciseHistory(const TRef<IExerciseHistory>& exercise) const;
  void ReadDrugMisuse(const TRef<IHL7CEList>& drugs, const std::vector<std::string>& rows) const;
  void ReadPregnancyCounts(IObstetricHistory& counts) const;
  void UpdateAlcoholControls();
  void UpdateSmokingControls();
  void UpdateExerciseControls();
  bool IsCurrentDrinker() const;
  bool IsExDrinker() const;
  bool IsCurrentSmoker() const;
  bool IsExSmoker() const;
  bool IsFemale() const;
  void CheckNotInFuture(QDateTimeEdit* picker, const char* message);

  TRef<ISocialHistory> FSocialHistory;
  TRef<IHL7CEList> FAlcoholIntakeType;
  TRef<IPID> FPID;
  TRef<IObstetricHistory> FPregnancyHistory;
  TRef<IHL7CEList> FTobaccoUse;
};

// The first element of `list` whose text equals `text` ignoring case, else null.
TRef<IHL7CE> FindCEByText(const TRef<IHL7CEList>& list, const std::string& text);
// Selects the first entry whose identifier or text equals `text` ignoring case; no match leaves
// the combo as it was.
void SelectCEByCodeOrText(THL7CEComboBox* combo, const std::string& text);

}  // namespace halyard
