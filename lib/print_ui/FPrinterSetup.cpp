// The print set-up dialog.
#include "print_ui/FPrinterSetup.h"

#include <mutex>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Exception.h"
#include "print/ebPrinterManager.h"
#include "print_ui/CupsPrinterSystem.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// Lets the user name a print set-up, pick its printer and change that printer's settings.
// EditSetup and CreateSetup open the dialog on a set-up they hold, and save it or add it to the
// printer manager after OK. The dialog works on the printer system's current printer, so choosing
// a printer or editing settings takes effect there before OK is pressed. The settings window it
// opens can be replaced process-wide through a slot guarded by a lock.
std::mutex& SettingsDialogLock() {
  static std::mutex lock;
  return lock;
}

// Read or written with SettingsDialogLock held; an empty function means the system's page set-up
// dialog.
TPrinterSettingsDialog& SettingsDialogSlot() {
  static TPrinterSettingsDialog dialog;
  return dialog;
}

// The page set-up dialog on a QPrinter carrying the current settings; OK takes its choices back.
bool SystemPageSetupDialog(QWidget* parent) {
  const TRef<IPrinterSystem> system = PrinterSystem();
  auto cups = Supports<TCupsPrinterSystem>(system);
  QPrinter printer;
  // Without a CUPS system the dialog opens on a default QPrinter.
  if (cups) cups->ConfigureQPrinter(printer);
  QPageSetupDialog dialog(&printer, parent);
  BelongToWindow(dialog, ShownOwnerWindow(parent));
  if (dialog.exec() != QDialog::Accepted) return false;
  // The choices are written over a local copy, which becomes current only when applied.
  TPrinterDeviceSettings settings = system->CurrentSettings();
  ReadQPrinterSettings(printer, settings);
  system->ApplySettings(settings);
  return true;
}

}  // namespace

bool ShowPrinterSettingsDialog(QWidget* parent) {
  TPrinterSettingsDialog dialog;
  {
    // The function is copied under the lock and run after it is released; a modal dialog holding
    // the lock would block SetPrinterSettingsDialog until it closed.
    std::lock_guard<std::mutex> guard(SettingsDialogLock());
    dialog = SettingsDialogSlot();
  }
  return dialog ? dialog(parent) : SystemPageSetupDialog(parent);
}

void SetPrinterSettingsDialog(TPrinterSettingsDialog dialog) {
  std::lock_guard<std::mutex> guard(SettingsDialogLock());
  SettingsDialogSlot() = std::move(dialog);
}

TfrmPrintSetup::TfrmPrintSetup(QWidget* parent)
    : QDialog(parent),
      FSetupName(new QLineEdit(this)),
      FPrinterName(new QComboBox(this)),
      FEdit(new QPushButton("Edit Settings", this)),
      FOK(new QPushButton("&OK", this)),
      FCancel(new QPushButton("&Cancel", this)) {
  setWindowTitle("Printer Setup");
  FSetupName->setObjectName("edSetupName");
  FPrinterName->setObjectName("edPrintername");
  FPrinterName->setMinimumWidth(260);
  auto* form = new QFormLayout;
  form->addRow("Setup Name", FSetupName);
  auto* printerRow = new QHBoxLayout;
  printerRow->addWidget(FPrinterName, 1);
  printerRow->addWidget(FEdit);
  form->addRow("Printer", printerRow);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FOK);
  buttons->addWidget(FCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  FOK->setDefault(true);

  FFilling = true;
  for (const std::string& name : PrinterSystem()->PrinterNames())
    FPrinterName->addItem(QString::fromStdString(name));
  // Adding the first item to an empty combo box selects it; -1 clears that, so no printer counts
  // as chosen yet.
  FPrinterName->setCurrentIndex(-1);
  FFilling = false;

  connect(FSetupName, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Each keystroke goes straight into the set-up, so its name is already there when OK is
    // pressed.
    if (FPrintSetup) FPrintSetup->DisplayName = text.toStdString();
    UpdateActions();
  });
  // Connected after the list is filled, so filling it opens no settings dialog.
  connect(FPrinterName, &QComboBox::currentIndexChanged, this, [this] { PrinterChosen(); });
  connect(FEdit, &QPushButton::clicked, this, [this] { EditSettings(); });
  connect(FOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(FCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  UpdateActions();
}

bool TfrmPrintSetup::IsInstalled(const QString& name) const {
  return !name.isEmpty() && InstalledPrinterIndex(*PrinterSystem(), name.toStdString()) >= 0;
}

// Has to run after each change of name or printer: Edit needs an installed printer, OK needs that
// and a name.
void TfrmPrintSetup::UpdateActions() {
  const bool installed = IsInstalled(FPrinterName->currentText());
  FEdit->setEnabled(installed);
  FOK->setEnabled(installed && !FSetupName->text().isEmpty());
}

// Selects from code without the effects of a user's pick: FFilling stops PrinterChosen after it
// has updated the buttons. A name not in the list gives index -1, which clears the selection and
// disables both buttons.
void TfrmPrintSetup::SelectPrinter(const std::string& name) {
  FFilling = true;
  FPrinterName->setCurrentIndex(FPrinterName->findText(QString::fromStdString(name)));
  FFilling = false;
  // Called directly because no signal comes when the index stays the same.
  UpdateActions();
}

void TfrmPrintSetup::PrinterChosen() {
  UpdateActions();
  if (FFilling) return;
  const int index =
      InstalledPrinterIndex(*PrinterSystem(), FPrinterName->currentText().toStdString());
  if (index < 0) return;
  // Made current first, since the settings dialog works on the current printer.
  PrinterSystem()->SetPrinterIndex(index);
  ShowPrinterSettingsDialog(this);
}

void TfrmPrintSetup::EditSettings() {
  if (!FPrintSetup) throw EAssertionFailed("FPrintSetup not set");
  const std::string printer = FPrinterName->currentText().toStdString();
  // A set-up without a name yet is not applied; the dialog then opens on whatever printer is
  // current.
  if (!FPrintSetup->DisplayName.empty()) {
    FPrintSetup->ApplyPrintSetupToOtherPrinter(printer);
    FPrinterApplied = printer;
  }
  ShowPrinterSettingsDialog(this);
  // The combo box follows the printer that is current after the dialog.
  SelectPrinter(PrinterSystem()->CurrentSettings().PrinterName);
}

// F6 acts as OK when OK is enabled and is swallowed otherwise; other keys keep QDialog's handling,
// such as Escape to cancel.
void TfrmPrintSetup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F6) {
    if (FOK->isEnabled()) FOK->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The set-up is not owned and must stay alive while the dialog is in use. A new one has no name
// and is not read here, because ReadSetup raises for it; CreateSetup relies on this.
void TfrmPrintSetup::SetPrintSetup(TPrintSetup* printSetup) {
  FPrintSetup = printSetup;
  if (FPrintSetup && !FPrintSetup->DisplayName.empty()) ReadSetup(*FPrintSetup);
}

void TfrmPrintSetup::ReadSetup(TPrintSetup& printSetup) {
  if (printSetup.DisplayName.empty()) throw EQDException("Print setup is unnamed");
  const std::string printer = printSetup.Printername();
  SelectPrinter(printer);
  // This fires textChanged, which writes the same name back and updates the buttons.
  FSetupName->setText(QString::fromStdString(printSetup.DisplayName));
  setWindowTitle(QString::fromStdString(printer));
}

bool TfrmPrintSetup::EditSetup(TPrintSetup& printSetup, QWidget* parent) {
  TfrmPrintSetup form(parent);
  printSetup.ReadCurrentPrinterSetup();
  form.SetPrintSetup(&printSetup);
  // An existing set-up keeps its name; only its printer and settings can be changed.
  form.FSetupName->setReadOnly(true);
  form.FPrinterName->setFocus();
  BelongToWindow(form, ShownOwnerWindow(parent));
  const bool ok = form.exec() == QDialog::Accepted;
  if (ok) printSetup.SaveCurrentPrinterSetup();
  return ok;
}

bool TfrmPrintSetup::CreateSetup(QWidget* parent) {
  TfrmPrintSetup form(parent);
  auto setup = std::make_unique<TPrintSetup>();
  form.SetPrintSetup(setup.get());
  // A new set-up has no printer of its own to show, so the current one is offered.
  form.SelectPrinter(PrinterSystem()->CurrentSettings().PrinterName);
  form.FSetupName->setFocus();
  BelongToWindow(form, ShownOwnerWindow(parent));
  if (form.exec() != QDialog::Accepted) return false;
  // Read after OK, so the set-up takes the printer as the user left it, and before the move, which
  // hands ownership to the manager. On cancel the set-up is simply destroyed.
  setup->ReadCurrentPrinterSetup();
  PrinterManager()->AddPrintSetup(std::move(setup));
  return true;
}

void RegisterPrintSetupDialog() {
  // The editor's result is that of EditSetup: true when the dialog closed with OK.
  SetPrintSetupEditor([](TPrintSetup& setup) { return TfrmPrintSetup::EditSetup(setup); });
}

}  // namespace halyard
