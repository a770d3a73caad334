// The prescription writer's desktop and server services.
#include "prescribing_ui/writer/PrescriptionWriterDesktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <memory>

#include "config/ConfigObjects.h"
#include "config/PrintingConfig.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "html/xhtml/UHTMLToXHTML.h"
#include "prescribing/UEPrescribing.h"
#include "prescribing_ui/dialogs/FPrescriptionTokenSelection.h"
#include "prescribing_ui/dialogs/FRestrictedMedicationNotice.h"
#include "prescribing_ui/dialogs/Schedule8PassPhrase.h"
#include "prescribing_ui/printing/UPrescriptionPrintManager.h"
#include "print/PrinterSystemIntf.h"
#include "print/ebPrinterManager.h"
#include "print_ui/CupsPrinterSystem.h"
#include "ui/PlainText.h"
#include "ui/ebDialogs.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// The writer is modal while it saves: its dialogs belong to it.
QWidget* WriterDialogOwner() { return QApplication::activeModalWidget(); }

}  // namespace

// Both texts go in as they stand, so markup inside them stays markup until RestrictedNoticePage
// tidies it. An empty indication still gives "<p></p>"; an empty note drops its heading as well.
std::string RestrictedNoticeHTML(const std::string& indication, const std::string& note) {
  std::string html = "<p>" + indication + "</p>";
  if (!note.empty()) html += "<p><b>Note: </b></p><p>" + note + "</p>";
  return html;
}

std::string RestrictedNoticePage(const std::string& html) { return TidyHTMLToXHTML(html); }

// None of the lambdas captures anything, so the returned set can be copied and kept freely. Owner
// windows, the configuration and the printer manager are looked up at each call, not when the set
// is built.
TPrescriptionWriterDesktop PrescriptionWriterDesktopServices() {
  TPrescriptionWriterDesktop desktop;
  desktop.AskTokenDelivery = [](const TTokenSelectionRequest& request) {
    return RunPrescriptionTokenSelection(WriterDialogOwner(), request);
  };
  desktop.ShowError = [](const std::string& text) {
    QWidget* owner = WriterDialogOwner();
    // With no modal window active the owner is null, and the box then gets an empty title instead
    // of reading one through the null pointer.
    ShowPlainMessageBox(QMessageBox::Critical, owner, owner ? owner->windowTitle() : QString(),
                        QString::fromStdString(text), QMessageBox::Ok);
  };
  desktop.ShowRestrictedNotice = [](const std::string& html) {
    // The page is cleaned here, so callers pass the notice's HTML as built.
    TRestrictedMedicationNotice notice(RestrictedNoticePage(html), WriterDialogOwner());
    BelongToWindow(notice, DialogOwnerWindow());
    // Any result but mrOk counts as Closed, so the private choice is read only from a confirmed
    // notice.
    if (notice.exec() != mrOk) return TRestrictedNoticeAnswer::Closed;
    return notice.IsPrivate() ? TRestrictedNoticeAnswer::Private
                              : TRestrictedNoticeAnswer::Restricted;
  };
  desktop.AskPassPhrase = [](std::string& passPhrase) {
    return AskSigningKeyPassPhrase(passPhrase);
  };
  desktop.CheckPassPhrase = [](const std::string& passPhrase) {
    return PassPhraseUnlocksSigningKey(passPhrase);
  };
  desktop.GenerateBarcode = [] { return GenerateETPBarcode(); };
  desktop.AssignPlacerNumbers = [](const TRef<IQDPrescriptionData>& prescription) {
    AssignPlacerNumbers(prescription);
  };
  desktop.LogException = [](const Exception& error, const std::string& location) {
    // Without a log the exception is dropped quietly, and the caller carries on.
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(error, location, true);
  };
  desktop.Preview = [](const TRef<IQDPrescriptionData>& prescription) {
    TPrescriptionPrintManager::Preview(prescription);
  };
  desktop.ScriptPrinter = [] {
    return FrameworkConfig()->VirtualPrinters()->GetScriptPrinter();
  };
  desktop.ResetCurrentPrinterToSessionDefault = [] {
    PrinterManager()->ResetCurrentPrinterToSessionDefault();
  };
  desktop.ApplyPrinterSetup = [](const std::string& printerName) {
    PrinterManager()->ApplyPrinterSetup(printerName);
  };
  // Cancelling returns false before anything is written: printerIndex, the current printer and the
  // held printer stay as they were.
  desktop.ExecutePrintDialog = [](int& printerIndex) {
    const TRef<IPrinterSystem> system = PrinterSystem();
    // On the heap because the printer has to outlive this call once the dialog is accepted.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Done before the dialog is built, so that it opens on the configured printer. Other printer
    // systems leave the QPrinter with its defaults.
    if (const TRef<TCupsPrinterSystem> cups = Supports<TCupsPrinterSystem>(system))
      cups->ConfigureQPrinter(*printer);
    QPrintDialog dialog(printer.get(), WriterDialogOwner());
    BelongToWindow(dialog, DialogOwnerWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    // The printer picked in the dialog becomes the current one, and the dialog's printer, with
    // its choices or the file it names, takes the script.
    const int picked = InstalledPrinterIndex(*system, printer->printerName().toStdString());
    // A name that is not among the installed printers gives a negative index. The current printer
    // then stays, and the next line reports its index: with 2 current and -1 found, printerIndex
    // becomes 2.
    if (picked >= 0) system->SetPrinterIndex(picked);
    printerIndex = system->PrinterIndex();
    // Ownership leaves here and the local pointer is null afterwards, so the printer's name has to
    // be read before this line.
    HoldChosenPrescriptionPrinter(std::move(printer));
    return true;
  };
  desktop.Print = [](const TRef<IQDPrescriptionData>& prescription) {
    TPrescriptionPrintManager::Print(WriterDialogOwner(), prescription);
  };
  desktop.SetLastSelectedPrinter = [](int printerIndex) {
    PrinterManager()->SetLastSelectedPrinter(printerIndex);
  };
  desktop.Now = [] { return Now(); };
  return desktop;
}

}  // namespace halyard
