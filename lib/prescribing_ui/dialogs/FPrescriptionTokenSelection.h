// The question asked before an electronic prescription is saved: how the patient receives its
// token (SMS, e-mail, printed evidence, any combination).
#pragma once

#include <QDialog>
#include <string>

#include "prescribing_ui/dialogs/PrescriptionTokenSelectionPresenter.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace halyard {

class TfrmPrescriptionTokenSelection : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPrescriptionTokenSelection(QWidget* parent = nullptr);

  // Shows the dialog modally; true when it was closed with OK.
  bool Execute();

  std::string MobileNumber() const;
  void SetMobileNumber(const std::string& value);
  std::string EmailAddress() const;
  void SetEmailAddress(const std::string& value);
  // False unticks and disables "Paper".
  void SetPaperAllowed(bool allowed);

  // The handlers, as the action list and the edits call them.
  void actOKUpdate();
  void actOKExecute();
  void btnCancelClick();

  QLabel* lblTop() const { return FTop; }
  QCheckBox* rbSMS() const { return FSMS; }
  QLineEdit* edPhoneNumber() const { return FPhoneNumber; }
  QCheckBox* rbEmail() const { return FEmail; }
  QLineEdit* edEmailAddress() const { return FEmailAddress; }
  QCheckBox* rbPaper() const { return FPaper; }
  QPushButton* btnOk() const { return FOK; }
  QPushButton* btnCancel() const { return FCancel; }
  QAction* actOK() const { return FActOK; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Copies the boxes and edits into the presenter.
  void Read();
  void edMobileNumberKeyUp(bool pasted);

  TPrescriptionTokenSelectionPresenter FPresenter;
  QLabel* FTop = nullptr;
  QCheckBox* FSMS = nullptr;
  QLineEdit* FPhoneNumber = nullptr;
  QCheckBox* FEmail = nullptr;
  QLineEdit* FEmailAddress = nullptr;
  QCheckBox* FPaper = nullptr;
  QPushButton* FOK = nullptr;
  QPushButton* FCancel = nullptr;
  QAction* FActOK = nullptr;
};

// The runner the writer's token step uses: the dialog, owned by `owner`, asked once.
TTokenSelectionAnswer RunPrescriptionTokenSelection(QWidget* owner,
                                                    const TTokenSelectionRequest& request);

}  // namespace halyard
