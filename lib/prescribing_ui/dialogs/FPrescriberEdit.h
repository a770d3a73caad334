// The prescriber edit form: how the prescriber's name, degree, numbers and address appear on the
// printed script, edited in the record itself.
#pragma once

#include <QDialog>
#include <array>

#include "prescribing/ebPrescriberIntf.h"
#include "prescribing_ui/dialogs/PrescriberEditPresenter.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace halyard {

class TRzErrorHandler;

class TfrmPrescriberEdit : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPrescriberEdit(QWidget* parent = nullptr);

  // Opens the form for the record; true when it closed with OK (the record was updated).
  static bool ShowPrescriberEdit(const TRef<IPrescriber>& prescriber);

  void SetPrescriber(const TRef<IPrescriber>& prescriber);
  // The checks, then the write-back and OK; the form stays open when the user does not proceed.
  void OK();

  const TPrescriberEditPresenter& Presenter() const { return FPresenter; }
  QWidget* Field(TPrescriberField field) const;
  QLineEdit* Edit(TPrescriberField field) const;
  QComboBox* cbState() const { return FState; }
  QAction* actOK() const { return FActOK; }
  QPushButton* OKButton() const { return FOKButton; }
  QPushButton* CancelButton() const { return FCancelButton; }
  TRzErrorHandler* ErrorHandler() const { return FErrorHandler; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Changed(TPrescriberField field, const QString& text);
  void Mark(TPrescriberField field);
  void Fill();

  TPrescriberEditPresenter FPresenter;
  std::array<QLineEdit*, kPrescriberFieldCount> FEdits{};
  QComboBox* FState = nullptr;
  QAction* FActOK = nullptr;
  QPushButton* FOKButton = nullptr;
  QPushButton* FCancelButton = nullptr;
  TRzErrorHandler* FErrorHandler = nullptr;
  bool FFilling = false;
};

}  // namespace halyard
