// The print set-up dialog: names a printer set-up, picks its printer and adjusts the printer's
// settings in the system's page set-up dialog, which opens as soon as a printer is picked.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace halyard {

class TPrintSetup;

// Shows the system's dialog for the current printer; false when it is cancelled. Tests and
// headless runs replace it.
using TPrinterSettingsDialog = std::function<bool(QWidget* parent)>;
void SetPrinterSettingsDialog(TPrinterSettingsDialog dialog);
// The installed dialog (the system's page set-up dialog without one) for the current printer.
bool ShowPrinterSettingsDialog(QWidget* parent);

class TfrmPrintSetup : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPrintSetup(QWidget* parent = nullptr);

  // Opens the dialog for an existing set-up (its name read-only); OK saves the current
  // printer's settings into it.
  static bool EditSetup(TPrintSetup& printSetup, QWidget* parent = nullptr);
  // Opens the dialog for a new set-up; OK hands it to the printer manager, Cancel drops it.
  static bool CreateSetup(QWidget* parent = nullptr);

  // Holds the set-up (not owned); reads it when it is named.
  void SetPrintSetup(TPrintSetup* printSetup);
  // Raises "Print setup is unnamed" for a set-up without a name.
  void ReadSetup(TPrintSetup& printSetup);

  QLineEdit* edSetupName() const { return FSetupName; }
  QComboBox* edPrintername() const { return FPrinterName; }
  QPushButton* OKButton() const { return FOK; }
  QPushButton* EditButton() const { return FEdit; }
  QPushButton* CancelButton() const { return FCancel; }

 protected:
  // F6 presses OK when it is enabled, as on the program's other button bars.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SelectPrinter(const std::string& name);
  void PrinterChosen();
  void EditSettings();
  void UpdateActions();
  bool IsInstalled(const QString& name) const;

  QLineEdit* FSetupName;
  QComboBox* FPrinterName;
  QPushButton* FEdit;
  QPushButton* FOK;
  QPushButton* FCancel;
  TPrintSetup* FPrintSetup = nullptr;
  std::string FPrinterApplied;
  bool FFilling = false;
};

// Installs the dialog as the editor of TPrintSetup::Edit.
void RegisterPrintSetupDialog();

}  // namespace halyard
