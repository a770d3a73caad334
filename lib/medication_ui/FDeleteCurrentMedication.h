// The cease dialog of a current medication: the patient stopped taking it on a date, or never
// took it.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "core/DateUtils.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace halyard {

inline constexpr const char* kCeaseMedicationCaption = "Cease current medication";
inline constexpr const char* kCeaseDateInFuture = "Date ceased may not be set in the future";
inline constexpr const char* kNeverTakenCaption = "The patient has never taken this medication.";
inline constexpr const char* kNoLongerTakenCaption = "The patient no longer takes this medication.";

// What the dialog does besides drawing: the proposed date, the Cease rule and the future check.
class TDeleteCurrentMedicationPresenter {
 public:
  using TClock = std::function<TDateTime()>;
  explicit TDeleteCurrentMedicationPresenter(TClock clock = nullptr);

  // Keeps both and proposes yesterday at this time, or today (midnight) when that is less than
  // a day from the start.
  void CreateWithDetails(const std::string& drugName, TDateTime startDate);
  const std::string& DrugName() const { return FDrugName; }
  TDateTime StartDate() const { return FStartDate; }

  bool Ceased() const { return FCeased; }
  void SetCeased(bool value) { FCeased = value; }
  TDateTime DateCeased() const { return FDateCeased; }
  // A changed date means the medication was ceased.
  void SetDateCeased(TDateTime value);
  // Never taken, or ceased on or after the day it started.
  bool CeaseEnabled() const;
  // False with the message when the date lies after today.
  bool CanClose(std::string& message) const;

 private:
  TClock FClock;
  std::string FDrugName;
  TDateTime FStartDate = 0;
  TDateTime FDateCeased = 0;
  bool FCeased = true;
};

class TDeleteCurrentMedicationNotice : public QDialog {
  Q_OBJECT
 public:
  explicit TDeleteCurrentMedicationNotice(QWidget* parent = nullptr,
                                          TDeleteCurrentMedicationPresenter::TClock clock = nullptr);
  ~TDeleteCurrentMedicationNotice() override;

  void CreateWithDetails(const std::string& drugName, TDateTime startDate);
  bool Ceased() const { return FPresenter.Ceased(); }
  TDateTime DateCeased() const { return FPresenter.DateCeased(); }
  TDeleteCurrentMedicationPresenter& Presenter() { return FPresenter; }

  // Shows the refusal; an information box unless replaced (tests).
  std::function<void(const std::string& message)> ShowInformation;

  QLabel* lblDrugName = nullptr;
  QDateEdit* dteCeased = nullptr;
  QRadioButton* radNeverTaken = nullptr;
  QRadioButton* radCeased = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnCease = nullptr;

  void actCeaseExecute();

 private:
  void dteCeasedChange();
  void actCeaseUpdate();

  TDeleteCurrentMedicationPresenter FPresenter;
  bool FLoading = false;
};

}  // namespace halyard
