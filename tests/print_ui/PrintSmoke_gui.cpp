// Smoke test in real windows (Xvfb, CTest label gui): a printer set-up made in the set-up dialog
// on a private cupsd queue (the page set-up dialog opens on picking it and is confirmed), then
// the PDF print preview of a two-page PDF printed to that queue through the print dialog (two
// copies chosen there and kept); screenshots in the build folder.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <memory>

#include "images/PDFReadBack.h"
#include "print/PrintTestSupport.h"
#include "print/ebPrinterManager.h"
#include "print_ui/CupsPrinterSystem.h"
#include "print_ui/FPDFPrintPreview.h"
#include "print_ui/FPrinterSetup.h"
#include "print_ui/PrintCupsTestSupport.h"
#include "support/Cupsd.h"

namespace halyard::testing {
namespace {

void PrintSmokeApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "print_ui_gui_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// Once a modal window of type Form is up, hands it to `answer`.
template <class Form>
void PrintSmokeAnswer(std::function<void(Form&)> answer, int triesLeft = 250) {
  QTimer::singleShot(40, [answer, triesLeft] {
    if (auto* form = qobject_cast<Form*>(QApplication::activeModalWidget())) {
      answer(*form);
      return;
    }
    if (triesLeft > 0) PrintSmokeAnswer<Form>(answer, triesLeft - 1);
  });
}

void PrintSmokeShot(QWidget& window, const char* name) {
  QApplication::processEvents();
  window.grab().save(QString(HALYARD_SCREENSHOT_DIR "/") + name);
}

TEST(PrintSmoke, SetupOnACupsQueueThenPreviewAndPrint) {
  if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
  PrintSmokeApplication();
  TPrintScratchFolder folder;
  TPrintFrameworkScope scope(folder.Path());
  TCupsd cupsd({{"optfile", WriteOptionsFileBackend(folder.Path())}});
  std::string output;
  const std::string jobFile = cupsd.File("spool/tmp/smoke.pdf");
  ASSERT_EQ(cupsd.RunTool({"/usr/sbin/lpadmin", "-p", "SmokeQueue", "-E", "-v",
                           "optfile:" + jobFile, "-m", "raw"},
                          output),
            0)
      << output;
  cupsSetServer(cupsd.Socket().c_str());
  SetPrinterSystem(MakeRef<TCupsPrinterSystem>());

  bool pageSetupShown = false;
  PrintSmokeAnswer<TfrmPrintSetup>([&](TfrmPrintSetup& form) {
    form.edSetupName()->setText("Smoke set-up");
    PrintSmokeAnswer<QPageSetupDialog>([&](QPageSetupDialog& dialog) {
      pageSetupShown = true;
      PrintSmokeShot(dialog, "print_setup_page_dialog.png");
      dialog.accept();
    });
    form.edPrintername()->setCurrentIndex(form.edPrintername()->findText("SmokeQueue"));
    PrintSmokeShot(form, "print_setup_dialog.png");
    form.OKButton()->click();
  });
  ASSERT_TRUE(TfrmPrintSetup::CreateSetup());
  EXPECT_TRUE(pageSetupShown);
  EXPECT_EQ(scope.Settings->ReadString("PRINTER_SETUPS", "Smoke set-up", ""), "SmokeQueue");

  scope.Settings->Set("VIRTUALPRINTER", "A4Portrait", "Smoke set-up");
  const std::string pdf = folder.Path() + "two.pdf";
  PrintTestWrite(pdf, HandMadePDF("Smoke page", 2));
  bool printDialogShown = false;
  PrintSmokeAnswer<TfrmPDFPrintPreview>([&](TfrmPDFPrintPreview& form) {
    EXPECT_EQ(form.PageCount(), 2);
    PrintSmokeShot(form, "pdf_print_preview.png");
    // The print button opens the print dialog; two copies chosen there reach the job.
    PrintSmokeAnswer<QPrintDialog>([&](QPrintDialog& dialog) {
      printDialogShown = true;
      for (QSpinBox* copies : dialog.findChildren<QSpinBox*>())
        if (copies->objectName() == "copies") copies->setValue(2);
      PrintSmokeShot(dialog, "pdf_print_dialog.png");
      dialog.accept();
    });
    form.PrintButton()->click();
  });
  EXPECT_TRUE(TfrmPDFPrintPreview::Show(pdf, ""));
  EXPECT_TRUE(printDialogShown);
  ASSERT_TRUE(cupsd.WaitForJobsDone(std::chrono::seconds(30))) << cupsd.ErrorLog();
  EXPECT_EQ(PDFInfoField(jobFile, "Pages"), "2") << cupsd.ErrorLog();
  // CUPS hands the copies to the backend apart from the options; the printer keeps them.
  EXPECT_EQ(PrinterSystem()->CurrentSettings().Copies, 2);
  SetPrinterSystem(nullptr);
  cupsSetServer(nullptr);
  ReleasePrinterManager();
}

}  // namespace
}  // namespace halyard::testing
