/*
 * Runs the printer set-up, progress and PDF preview forms without a visible screen or a real
 * printer. A modal form blocks its caller, so a test first queues an answer on a timer, and that
 * answer fills in and closes the form from inside its event loop. The fixture installs a fake
 * printer system and a fake settings dialog, both process-wide, and takes them out again after
 * each test. What the set-up forms store is checked through the settings object of the fixture's
 * scope.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "core/Exception.h"
#include "images/PDFReadBack.h"
#include "print/PrintTestSupport.h"
#include "print/UPDFManager.h"
#include "print/ebPrinterManager.h"
#include "print_ui/FPDFPrintPreview.h"
#include "print_ui/FPrinterSetup.h"
#include "print_ui/PrintStatusForm.h"
#include "print_ui/RegisterPDFViewers.h"

namespace halyard::testing {
namespace {

void PrintFormsApplication() {
  // Only one application object may exist per process, so later fixtures reuse the first. The
  // platform has to be chosen before it is constructed, and a value already in the environment
  // wins.
  if (QCoreApplication::instance()) return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt keeps references to argc and argv for the life of the application, so they are static.
  static int argc = 1;
  static char name[] = "print_ui_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// Once a modal window of type Form runs, hands it to `answer`, which should close it.
template <class Form>
void PrintFormsAnswer(std::function<void(Form&)> answer, int triesLeft = 250) {
  // Looks every 20 ms, at most 251 times, which is about five seconds. A modal window of another
  // type counts as not there yet. The lambda copies its captures because this function returns
  // long before the timer fires.
  QTimer::singleShot(20, [answer, triesLeft] {
    if (auto* form = qobject_cast<Form*>(QApplication::activeModalWidget())) {
      answer(*form);
      return;
    }
    if (triesLeft > 0) PrintFormsAnswer<Form>(answer, triesLeft - 1);
  });
}

class PrintFormsTest : public ::testing::Test {
 protected:
  PrintFormsTest() {
    PrintFormsApplication();
    Printers->AddPrinter("Office");
    Printers->AddPrinter("Labels");
    SetPrinterSystem(Printers);
    // Stands in for the printer's settings dialog: it counts its calls and reports each as
    // confirmed.
    SetPrinterSettingsDialog([this](QWidget*) {
      ++SettingsDialogs;
      return true;
    });
  }
  ~PrintFormsTest() override {
    // The installed lambda captures this fixture, so it must go before the fixture does. The
    // members are still alive here, so the manager is released while Scope and its settings exist.
    SetPrinterSettingsDialog(nullptr);
    SetPrinterSystem(nullptr);
    ReleasePrinterManager();
  }

  // Members are built in this order: Scope needs the path of Folder.
  TPrintScratchFolder Folder;
  TPrintFrameworkScope Scope{Folder.Path()};
  TRef<TFakePrinterSystem> Printers = MakeRef<TFakePrinterSystem>();
  int SettingsDialogs = 0;
};

TEST_F(PrintFormsTest, CreateSetupNeedsANameAndAnInstalledPrinter) {
  // Each value starts as the opposite of what is expected, so an answer that never ran fails the
  // checks.
  bool okStates[3] = {true, true, false};
  PrintFormsAnswer<TfrmPrintSetup>([&](TfrmPrintSetup& form) {
    form.edPrintername()->setCurrentIndex(-1);
    okStates[0] = form.OKButton()->isEnabled();
    form.edSetupName()->setText("Labels A6");
    okStates[1] = form.OKButton()->isEnabled();
    // Index 1 is "Labels", the second printer added by the fixture.
    form.edPrintername()->setCurrentIndex(1);  // opens the settings dialog at once
    okStates[2] = form.OKButton()->isEnabled();
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QApplication::sendEvent(&form, &f6);  // F6 is OK
  });
  EXPECT_TRUE(TfrmPrintSetup::CreateSetup());
  EXPECT_FALSE(okStates[0]);
  EXPECT_FALSE(okStates[1]);
  EXPECT_TRUE(okStates[2]);
  EXPECT_EQ(SettingsDialogs, 1);
  EXPECT_EQ(PrinterManager()->PrinterSetupList(), std::vector<std::string>{"Labels A6"});
  // A set-up is stored in two places: the list maps its name to the printer, and a section of its
  // own repeats the printer's name.
  EXPECT_EQ(Scope.Settings->ReadString("PRINTER_SETUPS", "Labels A6", ""), "Labels");
  EXPECT_EQ(Scope.Settings->ReadString("PRINTER_SETTINGS/Labels A6", "PrinterName", ""), "Labels");
}

TEST_F(PrintFormsTest, CancelledCreateAndEditLeaveTheSetupsAsTheyWere) {
  PrintFormsAnswer<TfrmPrintSetup>([](TfrmPrintSetup& form) {
    form.edSetupName()->setText("Never");
    form.edPrintername()->setCurrentIndex(0);
    form.CancelButton()->click();
  });
  const auto before = Scope.Settings->Values();
  EXPECT_FALSE(TfrmPrintSetup::CreateSetup());
  EXPECT_EQ(Scope.Settings->Values(), before);
  EXPECT_EQ(PrinterManager()->PrinterSetupCount(), 0);

  Scope.Settings->Set("PRINTER_SETUPS", "Letters", "Office");
  Scope.Settings->Set("PRINTER_SETTINGS/Letters", "PrinterName", "Office");
  // The set-up was written straight into the settings, so the manager is dropped and the next one
  // reads them afresh.
  ReleasePrinterManager();
  bool readOnly = false;
  std::string shownPrinter;
  PrintFormsAnswer<TfrmPrintSetup>([&](TfrmPrintSetup& form) {
    readOnly = form.edSetupName()->isReadOnly();
    shownPrinter = form.edPrintername()->currentText().toStdString();
    form.CancelButton()->click();
  });
  const auto stored = Scope.Settings->Values();
  // Without an editor Edit returns false and opens no form, so the answer queued above is still
  // waiting for the second Edit.
  SetPrintSetupEditor(nullptr);
  EXPECT_FALSE(PrinterManager()->GetPrinterSetups(0).Edit());  // no editor installed
  RegisterPrintSetupDialog();
  EXPECT_FALSE(PrinterManager()->GetPrinterSetups(0).Edit());
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(shownPrinter, "Office");
  EXPECT_EQ(Scope.Settings->Values(), stored);
  // A set-up without a name is refused with an exception when the form reads it.
  TPrintSetup unnamed;
  TfrmPrintSetup form;
  try {
    form.ReadSetup(unnamed);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Print setup is unnamed");
  }
}

TEST_F(PrintFormsTest, ProgressCancelStopsBeforeTheFirstPageAndStaysForTheNextRun) {
  TPrnStatusForm form;
  std::vector<int> produced;
  // Pages 0 (formatting) to 3; Cancel is pressed while formatting.
  auto run = [&](const TPrintPageEvent& pageEvent) {
    for (int page = 0; page <= 3; ++page) {
      // Cancel is clicked before page 0 is reported, so the first call of the page event already
      // returns true, which means stop, and no page is produced.
      if (page == 0) form.CancelButton()->click();
      if (pageEvent(page)) return;
      produced.push_back(page);
    }
  };
  bool abort = false;
  form.DoPrint(run, abort);
  EXPECT_TRUE(abort);
  EXPECT_TRUE(produced.empty());
  std::vector<int> second;
  // The same form is still cancelled, so the very first page of the new run is refused; a run that
  // should go through needs a fresh form.
  form.DoPreview(
      [&](const TPrintPageEvent& pageEvent) {
        if (!pageEvent(1)) second.push_back(1);
      },
      abort);
  EXPECT_TRUE(abort);
  EXPECT_TRUE(second.empty());

  TPrnStatusForm fresh;
  std::vector<std::string> labels;
  fresh.DoPrint(
      [&](const TPrintPageEvent& pageEvent) {
        for (int page : {0, 1, 2}) {
          pageEvent(page);
          labels.push_back(fresh.StatusLabel()->text().toStdString());
        }
      },
      abort);
  // abort was still true from the earlier run, so DoPrint has to set it to false itself.
  EXPECT_FALSE(abort);
  EXPECT_EQ(labels, (std::vector<std::string>{"Formatting", "Page Number 1", "Page Number 2"}));
  // An error raised while printing passes through DoPrint to its caller.
  EXPECT_THROW(fresh.DoPrint([](const TPrintPageEvent&) { throw Exception("paper jam"); }, abort),
               Exception);
}

TEST_F(PrintFormsTest, PreviewShowsThePagesOrTheReasonItCannot) {
  const std::string good = Folder.Path() + "two.pdf";
  const std::string damaged = Folder.Path() + "damaged.pdf";
  PrintTestWrite(good, HandMadePDF("Preview", 2));
  PrintTestWrite(damaged, "%PDF-1.4 broken");
  TfrmPDFPrintPreview form;
  EXPECT_TRUE(form.LoadPDF(good));
  EXPECT_EQ(form.PageCount(), 2);
  EXPECT_TRUE(form.PrintButton()->isEnabled());
  form.ViewerMessage(116, 1);  // before printing starts: nothing
  EXPECT_EQ(form.Progress()->value(), 0);
  form.ViewerMessage(110, 4);
  EXPECT_FALSE(form.PrintButton()->isEnabled());
  // The 110 message brought the total of 4, so 3 gives 3/4, or 75 percent.
  form.ViewerMessage(116, 3);
  EXPECT_EQ(form.Progress()->value(), 75);
  form.ViewerMessage(112, 0);
  EXPECT_EQ(form.Progress()->value(), 100);

  // "Print to File": the document byte for byte, or the pages of a range as a PDF of its own.
  const struct {
    // From and To count from 1 and include both ends, and 0 to 0 means the whole document. 1 to 2
    // covers both pages and so must also give the original bytes, while 2 to 2 gives a one-page
    // PDF.
    int From, To, Pages;
  } files[] = {{0, 0, 2}, {1, 2, 2}, {2, 2, 1}, {1, 1, 1}};
  for (const auto& c : files) {
    SCOPED_TRACE(std::to_string(c.From) + "-" + std::to_string(c.To));
    // All cases write to the same file, so each has to replace the longer or shorter one before
    // it.
    const std::string target = Folder.Path() + "printed.pdf";
    ASSERT_TRUE(form.PrintToFile(target, c.From, c.To));
    QPdfDocument printed;
    ASSERT_EQ(printed.load(QString::fromStdString(target)), QPdfDocument::Error::None);
    EXPECT_EQ(printed.pageCount(), c.Pages);
    if (c.Pages == 2) { EXPECT_EQ(PrintTestRead(target), PrintTestRead(good)) << "byte for byte"; }
  }
  EXPECT_FALSE(form.PrintToFile("/no/such/folder/printed.pdf"));
  EXPECT_FALSE(form.PrintToFile(Folder.Path() + "none.pdf", 3, 3)) << "no such page";

  TfrmPDFPrintPreview broken;
  EXPECT_FALSE(broken.LoadPDF(damaged));
  EXPECT_EQ(broken.PageCount(), 0);
  // The form is never shown, so isVisible would be false either way; isHidden tells whether the
  // notice itself was hidden.
  EXPECT_FALSE(broken.Notice()->isHidden());
  EXPECT_NE(broken.Notice()->text().toStdString().find("damaged.pdf\" cannot be shown"),
            std::string::npos);
  EXPECT_FALSE(broken.PrintButton()->isEnabled());

  HL7PDFPreviewDlg().PDFSource.clear();
  EXPECT_FALSE(HL7PDFPreviewDlg().PDFLoaded());
  // With no source Execute must return without opening the dialog; no answer is queued here to
  // close it.
  EXPECT_FALSE(HL7PDFPreviewDlg().Execute());
}

TEST_F(PrintFormsTest, ThePanelsViewerIsRegisteredAsWPTOOLS) {
  RegisterPDFViewers();
  SetPrinterSystem(Printers);  // the registration installed CUPS; keep the double here
  // The settings name an implementer that this test does not register, and the panel must still
  // get a QPdfView.
  Scope.Settings->Set("PDFVIEWER", "IMPLEMENTER", "Unknown");
  const std::string pdf = Folder.Path() + "panel.pdf";
  PrintTestWrite(pdf, HandMadePDF("Panel", 1));
  QWidget panel;
  PDFViewManager()->SetupPanel(&panel, pdf);
  auto* view = panel.findChild<QPdfView*>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->document(), nullptr);
  EXPECT_EQ(view->document()->pageCount(), 1);
  ReleasePDFViewManager();
}

}  // namespace
}  // namespace halyard::testing
