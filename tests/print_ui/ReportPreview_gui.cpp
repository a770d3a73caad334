// Smoke test in real windows (Xvfb, CTest label gui): the print preview of a three-page report,
// page 2 chosen in the go-to-page dialog, the two-page view, and pages 2 to 3 printed through
// the print dialog to a private cupsd queue; screenshots in the build folder.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "print_ui/CupsPrinterSystem.h"
#include "print_ui/Gopage.h"
#include "print_ui/PreviewForm.h"
#include "print_ui/ReportPrintTestSupport.h"
#include "support/Cupsd.h"

namespace halyard::testing {
namespace {

// Once a modal window of type Form is up, hands it to `answer`.
template <class Form>
void ReportPreviewAnswer(std::function<void(Form&)> answer, int triesLeft = 250) {
  // The poll runs inside the dialog's own event loop, since the click that opens a modal dialog
  // returns only once it is closed. Each miss starts another 40 ms timer, so the default of 250
  // tries waits about ten seconds.
  QTimer::singleShot(40, [answer, triesLeft] {
    if (auto* form = qobject_cast<Form*>(QApplication::activeModalWidget())) {
      answer(*form);
      return;
    }
    if (triesLeft > 0) ReportPreviewAnswer<Form>(answer, triesLeft - 1);
  });
}

void ReportPreviewShot(QWidget& window, const char* name) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  window.grab().save(QString(HALYARD_SCREENSHOT_DIR "/") + name);
}

template <class Widget>
Widget* ReportPreviewChild(QWidget& parent, const char* name) {
  for (Widget* child : parent.findChildren<Widget*>())
    if (child->objectName() == name) return child;
  return nullptr;
}

// cupsd runs a backend without arguments to list its devices and with at least five to print. Here
// a job is copied from the file in $6, or from standard input, to the path after the scheme:
// previewjobs:/a/range.pdf writes /a/range.pdf.
constexpr const char* kReportPreviewBackend =
    "#!/bin/sh\n"
    "if [ $# -eq 0 ]; then echo 'direct previewjobs \"Unknown\" \"Preview jobs\"'; exit 0; fi\n"
    "out=\"${DEVICE_URI#previewjobs:}\"\n"
    "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n";

TEST_F(ReportPrintTest, PreviewGoToPageTwoPagesAndPrintARange) {
  if (!TCupsd::Installed()) GTEST_SKIP() << "cupsd not installed";
  const std::string backend = Folder.Path() + "previewjobs";
  PrintTestWrite(backend, kReportPreviewBackend);
  ::chmod(backend.c_str(), 0755);
  ::chmod(Folder.Path().c_str(), 0755);
  TCupsd cupsd({{"previewjobs", backend}});
  const std::string jobFile = cupsd.File("spool/tmp/range.pdf");
  std::string output;
  // The raw model sends the job through without filters, so the file the backend writes is the PDF
  // that was printed.
  ASSERT_EQ(cupsd.RunTool({"/usr/sbin/lpadmin", "-p", "Reports", "-E", "-v",
                           "previewjobs:" + jobFile, "-m", "raw"},
                          output),
            0)
      << output;
  // cupsSetServer covers libcups calls on this thread; the environment variable covers callers
  // that start from the defaults, such as child processes or other threads.
  cupsSetServer(cupsd.Socket().c_str());
  ::setenv("CUPS_SERVER", cupsd.Socket().c_str(), 1);
  SetPrinterSystem(MakeRef<TCupsPrinterSystem>());
  SetReportPrintOutput(nullptr);

  // A report of three pages with this display's fonts.
  TdmProfessionalPrint print;
  // Row height depends on the fonts found, so 80, 90 and so on up to 200 rows are tried until the
  // report has three pages. On the first pass ORX() is null, which keeps BuildPages from running
  // without a message.
  for (int rows = 80; rows <= 200 && (!print.ORX() || print.BuildPages()->PageCount() != 3);
       rows += 10) {
    print.Clear();
    print.SetORX(Result(ReportPrintResult(rows)));
  }
  TPreviewForm form(nullptr, print);
  ASSERT_TRUE(form.Render());
  ASSERT_EQ(form.PageCount(), 3);
  form.setWindowState(Qt::WindowNoState);
  form.resize(1200, 900);
  form.show();
  ReportPreviewShot(form, "report_preview.png");

  ReportPreviewAnswer<TGoPageForm>([](TGoPageForm& dialog) {
    dialog.PageNum()->setValue(2);
    ReportPreviewShot(dialog, "report_goto_page.png");
    dialog.OKBtn()->click();
  });
  form.PageNumSpeed()->click();
  // The dialog counts pages from 1 and the form from 0, so 2 gives 1; the two-page view then adds
  // index 2, the third page.
  EXPECT_EQ(form.CurrentPage(), 1);
  form.TwoPageBut()->click();
  EXPECT_EQ(form.SecondPage(), 2);
  ReportPreviewShot(form, "report_preview_two_pages.png");

  std::string dialogState;
  ReportPreviewAnswer<QPrintDialog>([&](QPrintDialog& dialog) {
    ReportPreviewShot(dialog, "report_print_dialog.png");
    if (auto* printers = ReportPreviewChild<QComboBox>(dialog, "printers"))
      printers->setCurrentIndex(printers->findText("Reports"));
    auto* range = ReportPreviewChild<QRadioButton>(dialog, "printRange");
    auto* from = ReportPreviewChild<QSpinBox>(dialog, "from");
    auto* to = ReportPreviewChild<QSpinBox>(dialog, "to");
    // Without these widgets the dialog is rejected so that the click below can return, and the
    // names found are kept for the failure message.
    if (!range || !from || !to) {
      for (QObject* child : dialog.findChildren<QObject*>())
        dialogState += child->objectName().toStdString() + " ";
      dialog.reject();
      return;
    }
    range->setChecked(true);
    from->setValue(2);
    to->setValue(3);
    dialog.accept();
  });
  form.PrintBut()->click();
  ASSERT_TRUE(dialogState.empty()) << dialogState;
  ASSERT_TRUE(cupsd.WaitForJobsDone(std::chrono::seconds(30))) << cupsd.ErrorLog();
  EXPECT_EQ(PDFInfoField(jobFile, "Pages"), "2") << cupsd.ErrorLog();
  const std::vector<std::string> pages = ReportPrintPageTexts(jobFile);
  ASSERT_EQ(pages.size(), 2u);
  // The page texts keep the numbering of the whole report although the job holds two pages.
  EXPECT_NE(pages[0].find("Page 2 of 3"), std::string::npos);
  EXPECT_NE(pages[1].find("Page 3 of 3"), std::string::npos);
  form.close();
  SetPrinterSystem(nullptr);
  cupsSetServer(nullptr);
  ::unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace halyard::testing
