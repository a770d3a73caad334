// Printing and previewing a prescription against a PDF printer: the evidence page without
// background or marks, the stationery only in the paper preview, one page however long the
// script, black text over printed backgrounds, Cancel, pages that cannot be made, the preview's
// own print, the text measurement.
#include "prescribing_ui/printing/UPrescriptionPrintManager.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "core/Exception.h"
#include "hl7/model/MedicationsIntf.h"
#include "htmlview_ui/HTMLEngine.h"
#include "htmlview_ui/HTMLView.h"
#include "medication/URxPackList.h"
#include "medication_ui/UInteractionsDisplay.h"
#include "prescribing/PrescriptionTextFit.h"
#include "prescribing/UPrescriptionHTMLGenerator.h"
#include "prescribing_ui/PrescribingUITestSupport.h"
#include "prescribing_ui/RegisterPrescribingUI.h"
#include "prescribing_ui/dialogs/FPrescriptionNotice.h"
#include "prescribing_ui/printing/FPrescriptionPrinting.h"
#include "prescribing_ui/printing/PrescriptionTextFitQt.h"
#include "prescribing_ui/writer/FPrescriptionWriter.h"
#include "print_ui/DHTMLProfessionalPrint.h"
#include "print_ui/FPDFPrintPreview.h"
#include "print_ui/PreviewForm.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {
namespace {

// A window's width `wanted` on the primary screen: at most its available width less the room
// for a window manager's frame.
int WidthOnScreen(int wanted) {
  return std::min(wanted, QGuiApplication::primaryScreen()->availableGeometry().width() -
                              kWindowFrameRoom);
}

bool RequestedImage(const THTMLEngineDocument& document, const std::string& name) {
  const auto& names = document.RequestedImages();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// An item whose quantity in words cannot be written.
class TUnwritableQuantityItem : public TQDMedicationItem {
 public:
  bool GetIncludeQuantityAsWords() override { return true; }
};

class PrescriptionPrinting : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
  TPrescribingUIParts FParts;
};

TEST_F(PrescriptionPrinting, EvidencePageHasNoBackgroundMarksOrOffsets) {
  const std::string html = TPrescriptionPrintManager::PreviewHTML(
      UITestPrescription(TPrescriptionSelectionType::psltElectronic));
  EXPECT_NE(html.find("<title>Evidence of Prescription</title>"), std::string::npos);
  EXPECT_EQ(html.find(kPrescriptionPaperFile), std::string::npos);
  EXPECT_EQ(html.find("Fixed Guide Lines"), std::string::npos);
  // The paper page of the same script, as printed, has no stationery either.
  const std::string paper = TPrescriptionPrintManager::PreviewHTML(UITestPrescription());
  EXPECT_NE(paper.find("<title>Prescription Printing</title>"), std::string::npos);
  EXPECT_EQ(paper.find(kPrescriptionPaperFile), std::string::npos);
  EXPECT_EQ(paper.find("Fixed Guide Lines"), std::string::npos);
}

TEST_F(PrescriptionPrinting, PaperPreviewShowsTheStationeryAndPrintLeavesItOut) {
  TfrmPrescriptionPrinting form;
  form.FillPrescription(UITestPrescription());
  form.show();
  QApplication::processEvents();
  EXPECT_NE(form.ShownHTML().find(kPrescriptionPaperFile), std::string::npos);
  EXPECT_TRUE(RequestedImage(form.HTMLViewer()->Document(), kPrescriptionPaperFile));
  EXPECT_TRUE(form.Presenter().Image(kPrescriptionPaperFile).has_value());
  EXPECT_FALSE(form.memoHTML()->toPlainText().isEmpty());
  // An electronic script shows no stationery whatever the box says.
  TfrmPrescriptionPrinting electronic;
  electronic.FillPrescription(UITestPrescription(TPrescriptionSelectionType::psltElectronic));
  electronic.show();
  QApplication::processEvents();
  EXPECT_TRUE(electronic.cbBackgroundImage()->isChecked());
  EXPECT_FALSE(RequestedImage(electronic.HTMLViewer()->Document(), kPrescriptionPaperFile));

  TPDFTestPrinter pdf;
  SetPrescriptionPrinter(&pdf.Printer());
  const std::string html = TPrescriptionPrintManager::PreviewHTML(UITestPrescription());
  TPrescriptionPageImages images;
  TPrescriptionPrintPage page(html, [&images](const std::string& name) { return images.Image(name); });
  EXPECT_FALSE(page.RequestedImages().empty());
  EXPECT_EQ(std::find(page.RequestedImages().begin(), page.RequestedImages().end(),
                      kPrescriptionPaperFile),
            page.RequestedImages().end());
  TPrescriptionPrintManager::Print(nullptr, UITestPrescription());
  EXPECT_EQ(pdf.PageCount(), 1);
}

TEST_F(PrescriptionPrinting, DebugMarksBackgroundAndOffsetsFollowTheSidePanel) {
  TfrmPrescriptionPrinting form;
  form.FillPrescription(UITestPrescription());
  form.cbDebug()->click();
  EXPECT_NE(form.ShownHTML().find("Fixed Guide Lines"), std::string::npos);
  form.cbBackgroundImage()->click();
  EXPECT_EQ(form.ShownHTML().find(kPrescriptionPaperFile), std::string::npos);
  form.edtTopOffset()->setText("2.5");
  form.edtLeftOffset()->setText("abc");
  const std::string before = form.ShownHTML();
  form.cbDebug()->click();
  EXPECT_NE(form.ShownHTML(), before);
  EXPECT_EQ(form.ShownHTML().find("Fixed Guide Lines"), std::string::npos);
  struct TCase {
    const char* text;
    double millimetres;
  } cases[] = {{"0", 0}, {"2.5", 2.5}, {"-1.25", -1.25}, {"abc", 0}, {"", 0}, {"3,5", 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(TPrescriptionPreviewPresenter::Offset(c.text), c.millimetres);
  }
}

TEST_F(PrescriptionPrinting, ALongScriptPrintsItsFirstPageOnly) {
  std::string html = "<html><head><title>t</title></head><body>";
  for (int line = 0; line < 400; ++line) html += "<p>Line " + std::to_string(line) + "</p>";
  html += "</body></html>";
  TPrescriptionPageImages images;
  TPrescriptionPrintPage page(html, [&images](const std::string& name) { return images.Image(name); });
  EXPECT_GT(page.PageCount(), 3);
  TPDFTestPrinter pdf;
  ASSERT_TRUE(page.Print(pdf.Printer()));
  EXPECT_EQ(pdf.PageCount(), 1);
  // Margins 0: the page is the whole sheet.
  EXPECT_EQ(pdf.Printer().pageLayout().margins(QPageLayout::Millimeter), QMarginsF(0, 0, 0, 0));
  // The long script itself, through the manager.
  SetPrescriptionPrinter(&pdf.Printer());
  std::string instructions;
  for (int line = 0; line < 200; ++line) instructions += "Take one capsule at line " + std::to_string(line) + "\n";
  TPDFTestPrinter second;
  SetPrescriptionPrinter(&second.Printer());
  TPrescriptionPrintManager::Print(nullptr,
                                   UITestPrescription(TPrescriptionSelectionType::psltElectronic,
                                                      instructions));
  EXPECT_EQ(second.PageCount(), 1);
}

// The printer a print dialog gave takes the next script, with the file it names, ahead of the
// printer otherwise printed on; it serves that one print, and a file that cannot be written is
// a failure naming it.
TEST_F(PrescriptionPrinting, TheDialogsPrinterAndFileTakeTheNextScriptOnly) {
  TPDFTestPrinter usual;
  SetPrescriptionPrinter(&usual.Printer());
  TPDFTestPrinter chosenFile;
  const auto dialogsPrinter = [](const std::string& file) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file));
    return printer;
  };
  HoldChosenPrescriptionPrinter(dialogsPrinter(chosenFile.Path()));
  TPrescriptionPrintManager::Print(nullptr, UITestPrescription());
  EXPECT_EQ(chosenFile.PageCount(), 1) << "the script in the file the dialog named";
  EXPECT_EQ(chosenFile.Bytes().rfind("%PDF", 0), 0u);
  EXPECT_EQ(usual.PageCount(), 0);
  TPrescriptionPrintManager::Print(nullptr, UITestPrescription());
  EXPECT_EQ(usual.PageCount(), 1) << "the next script without a dialog goes where it went before";

  HoldChosenPrescriptionPrinter(dialogsPrinter("/no/such/folder/script.pdf"));
  ExpectRaises<EQDException>(
      [] { TPrescriptionPrintManager::Print(nullptr, UITestPrescription()); },
      "The prescription could not be printed to \"/no/such/folder/script.pdf\"");
  TPDFTestPrinter after;
  SetPrescriptionPrinter(&after.Printer());
  TPrescriptionPrintManager::Print(nullptr, UITestPrescription());
  EXPECT_EQ(after.PageCount(), 1) << "a failed print forgets the dialog's printer";
  SetPrescriptionPrinter(nullptr);
}

TEST_F(PrescriptionPrinting, StyleTextIsReadAsXHTMLWouldReadIt) {
  struct TCase {
    const char* xhtml;
    const char* viewer;
  } cases[] = {
      {"<style type=\"text/css\">a { b: url(&apos;x.jpg&apos;); }</style><p>&apos;</p>",
       "<style type=\"text/css\">a { b: url('x.jpg'); }</style><p>&apos;</p>"},
      {"<style>&quot;&amp;&gt;&#39;&#x41;&unknown;&</style>", "<style>\"&>'A&unknown;&</style>"},
      // Nothing decoded may close the style element.
      {"<style>&lt;/style&gt;&#60;/style>&#x3C;/style></style><p>x</p>",
       "<style>&lt;/style>&#60;/style>&#x3C;/style></style><p>x</p>"},
      {"<style>unclosed &apos;", "<style>unclosed &apos;"},
      {"<p>no style &apos;</p>", "<p>no style &apos;</p>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.xhtml);
    EXPECT_EQ(PrescriptionPageForViewer(c.xhtml), c.viewer);
  }
}

TEST_F(PrescriptionPrinting, TextPrintsBlackOverPrintedBackgrounds) {
  const std::string html =
      "<html><head><title>t</title></head><body style=\"margin: 0\">"
      "<div style=\"background-color: rgb(0, 0, 255); width: 100px; height: 100px\"></div>"
      "<p style=\"color: rgb(255, 0, 0); font-size: 60px; margin: 0\">MMMM</p></body></html>";
  TPrescriptionPageImages images;
  TPrescriptionPrintPage page(html, [&images](const std::string& name) { return images.Image(name); });
  const QImage picture = page.Render(794);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.pixelColor(50, 50), QColor(0, 0, 255));
  int red = 0;
  int dark = 0;
  for (int y = 100; y < 180; ++y)
    for (int x = 0; x < 300; ++x) {
      const QColor colour = picture.pixelColor(x, y);
      if (colour.red() > 150 && colour.green() < 100) ++red;
      if (colour.red() < 60 && colour.green() < 60 && colour.blue() < 60) ++dark;
    }
  EXPECT_EQ(red, 0);
  EXPECT_GT(dark, 100);
}

// The preview belongs to the window that asks for it (the writer) and opens over it.
TEST_F(PrescriptionPrinting, ThePreviewOpensOverTheWindowThatAsks) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QDialog writer;
  writer.setGeometry(screen.adjusted(20, screen.height() / 3, -20, -20));
  writer.show();
  writer.activateWindow();
  for (int round = 0; round < 100 && !writer.isActiveWindow(); ++round)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(writer.isActiveWindow());
  QWidget* owner = nullptr;
  QRect placed;
  AnswerNextModal([&](QWidget& dialog) {
    owner = dialog.parentWidget();
    placed = dialog.frameGeometry();
    static_cast<TfrmPrescriptionPrinting&>(dialog).CancelButton()->click();
  });
  EXPECT_EQ(TPrescriptionPrintManager::Preview(UITestPrescription()), mrCancel);
  EXPECT_EQ(owner, &writer);
  EXPECT_TRUE(writer.frameGeometry().contains(placed.center()))
      << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
}

// On a 1024 by 768 screen the tall windows take their first size within the screen's area, their
// buttons inside it: the prescription preview (as made, and in the developer's wider layout),
// the PDF preview, the prescription writer and the report preview once restored from maximised.
TEST(SmallScreen, TheTallWindowsAndTheirButtonsFitInside) {
  if (!EnsureApplicationOnScreen(QSize(1024, 768)))
    GTEST_SKIP() << "the application was made on another screen";
  TPrescribingUIParts parts;
  TdmProfessionalPrint report;
  const struct {
    const char* Name;
    std::function<std::unique_ptr<QWidget>()> Make;
  } windows[] = {
      {"prescription preview",
       [] {
         auto form = std::make_unique<TfrmPrescriptionPrinting>(nullptr);
         form->FillPrescription(UITestPrescription(TPrescriptionSelectionType::psltPaper));
         return std::unique_ptr<QWidget>(std::move(form));
       }},
      {"prescription preview, developer's layout",
       [] {
         auto form = std::make_unique<TfrmPrescriptionPrinting>(nullptr);
         form->FillPrescription(UITestPrescription(TPrescriptionSelectionType::psltPaper));
         // As its "Debug Mode" box asks.
         form->SetPrintPreview(false);
         return std::unique_ptr<QWidget>(std::move(form));
       }},
      {"PDF preview", [] { return std::unique_ptr<QWidget>(std::make_unique<TfrmPDFPrintPreview>()); }},
      {"prescription writer",
       [] {
         auto writer = std::make_unique<TfrmPrescriptionWriter>(
             nullptr, nullptr, nullptr, UITestPrescription(TPrescriptionSelectionType::psltPaper));
         writer->Presenter().ValidUsers = [] { return TRef<IHL7XCNList>(); };
         // The test's medicine has no pack to look up: the warning the writer shows is closed.
         AnswerNextModal([](QWidget& box) { static_cast<QDialog&>(box).reject(); });
         return std::unique_ptr<QWidget>(std::move(writer));
       }},
      {"report preview, restored",
       [&report] {
         auto form = std::make_unique<TPreviewForm>(nullptr, report);
         form->setWindowState(form->windowState() & ~Qt::WindowMaximized);
         return std::unique_ptr<QWidget>(std::move(form));
       }},
  };
  for (const auto& window : windows) {
    SCOPED_TRACE(window.Name);
    const std::unique_ptr<QWidget> form = window.Make();
    EXPECT_EQ(ShownOutsideScreen(*form), "");
  }
}

// On a 1024 by 768 screen the writer's left pane scrolls; scrolled down until its interaction bar
// sits at the window's top, the bar's pop-up has no room above it and still shows whole on the
// screen, its heading first, clear of the dose and the buttons that end the item.
TEST(SmallScreen, TheWritersInteractionPopUpAfterItsPaneIsScrolledShowsWhole) {
  if (!EnsureApplicationOnScreen(QSize(1024, 768)))
    GTEST_SKIP() << "the application was made on another screen";
  TPrescribingUIParts parts;
  // With a list of current medicines, which the interaction bar checks against.
  TfrmPrescriptionWriter writer(nullptr, MakeRef<TRxPackList>(), nullptr,
                                UITestPrescription(TPrescriptionSelectionType::psltPaper));
  writer.Presenter().ValidUsers = [] { return TRef<IHL7XCNList>(); };
  AnswerNextModal([](QWidget& box) { static_cast<QDialog&>(box).reject(); });
  writer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&writer));
  TInteractionsDisplay* display = writer.InteractionsDisplay();
  ASSERT_NE(display, nullptr);
  QScrollArea* pane = nullptr;
  for (QWidget* at = display->parentWidget(); at && !pane; at = at->parentWidget())
    pane = qobject_cast<QScrollArea*>(at);
  ASSERT_NE(pane, nullptr);
  pane->verticalScrollBar()->setValue(display->mapTo(pane->widget(), QPoint(0, 0)).y());
  QCoreApplication::processEvents();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  TStringList interactions;
  interactions.Add("Alphaprin 100 mg tablets - Testoprofen 200 mg tablets 60: may raise levels");
  interactions.Add("Betaprin 5 mg tablets - Testoprofen 200 mg tablets 60: may lower levels");
  display->SetDrugInteractions(interactions);
  QLabel* box = display->CountBox(TInteractionsDisplay::ptDrugDrug);
  QTest::mouseClick(box, Qt::LeftButton);
  TQDHtmlPopUp* popUp = display->InteractionPopUp();
  ASSERT_NE(popUp, nullptr);
  for (int i = 0; i < 200 && popUp->RollingUp(); ++i) QTest::qWait(20);
  const QRect placed = popUp->frameGeometry();
  const int anchor = box->mapToGlobal(QPoint(0, 0)).y() - 12;
  EXPECT_LT(anchor - placed.height(), area.top()) << "scrolled so far that no room is left above";
  EXPECT_TRUE(area.contains(placed))
      << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
  for (const char* name : {"edtDose", "btnPrintPreview", "btnSaveAndPrint", "btnCancel"})
    if (QWidget* widget = writer.Widget(name); widget && widget->isVisible()) {
      EXPECT_FALSE(placed.intersects(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())))
          << widget->objectName().toStdString();
    }
  display->HidePopup();
}

TEST_F(PrescriptionPrinting, CancellingThePreviewReturnsCancel) {
  struct TCase {
    const char* label;
    QPushButton* (TfrmPrescriptionPrinting::*button)() const;
    int result;
  } cases[] = {{"Cancel", &TfrmPrescriptionPrinting::CancelButton, mrCancel},
               {"OK", &TfrmPrescriptionPrinting::OKButton, mrOk}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    bool checked = false;
    AnswerNextModal([&](QWidget& dialog) {
      auto& form = static_cast<TfrmPrescriptionPrinting&>(dialog);
      // Developer mode is off: no Debug Mode box, the narrow form (as wide as the screen allows).
      EXPECT_TRUE(form.cbDebugMode()->isHidden());
      EXPECT_EQ(form.width(), WidthOnScreen(842));
      EXPECT_FALSE(form.pnlSide()->isVisible());
      checked = true;
      (form.*c.button)()->click();
    });
    EXPECT_EQ(TPrescriptionPrintManager::Preview(UITestPrescription()), c.result);
    EXPECT_TRUE(checked);
  }
  TfrmPrescriptionPrinting form;
  form.SetPrintPreview(false);
  EXPECT_EQ(form.width(), WidthOnScreen(1031));
  EXPECT_FALSE(form.pnlSide()->isHidden());
}

TEST_F(PrescriptionPrinting, AnInvalidQuantityIsShownAndNothingPrints) {
  TRef<TQDPrescription> data =
      UITestPrescription(TPrescriptionSelectionType::psltPaper, "", false);
  TRef<TUnwritableQuantityItem> item = MakeRef<TUnwritableQuantityItem>();
  item->SetName("Paracetamol");
  item->SetQuantity("1000000");
  data->AddMedication(item);
  item->SetPrescriptionData(data.get());
  TfrmPrescriptionPrinting form;
  form.FillPrescription(data);
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.Presenter().Failure(), "Invalid quantity");
  EXPECT_NE(form.HTMLViewer()->AllText().find("Invalid quantity"), std::string::npos);
  EXPECT_FALSE(form.PrintButton()->isEnabled());
  EXPECT_FALSE(form.OKButton()->isEnabled());
  TPDFTestPrinter pdf;
  SetPrescriptionPrinter(&pdf.Printer());
  ExpectRaises<EQDException>([&] { TPrescriptionPrintManager::Print(nullptr, data); },
                             "Invalid quantity");
  EXPECT_EQ(pdf.PageCount(), 0);
}

TEST_F(PrescriptionPrinting, PreviewPrintsOnlyWhenTheDialogAndTheQuestionSayOK) {
  struct TCase {
    const char* label;
    bool background;
    bool dialogAccepts;
    bool confirms;
    int pages;
    int questions;
  } cases[] = {
      {"dialog cancelled", true, false, true, 0, 0},
      {"background question cancelled", true, true, false, 0, 1},
      {"background confirmed", true, true, true, 1, 1},
      {"no background, no question", false, true, false, 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    TPDFTestPrinter pdf;
    SetPrescriptionPrinter(&pdf.Printer());
    TfrmPrescriptionPrinting form;
    form.FillPrescription(UITestPrescription());
    if (!c.background) form.cbBackgroundImage()->click();
    int questions = 0;
    form.PrintDialog = [&](QPrinter&) { return c.dialogAccepts; };
    form.ConfirmPrint = [&](const std::string& question) {
      EXPECT_EQ(question, "Are you sure you want to print along with the background image?");
      ++questions;
      return c.confirms;
    };
    form.PrintDocument();
    EXPECT_EQ(pdf.PageCount(), c.pages);
    EXPECT_EQ(questions, c.questions);
  }
}

TEST_F(PrescriptionPrinting, RenderHTMLShowsTheMemoAndCallNoticeShowsOneOfEachType) {
  TfrmPrescriptionPrinting form;
  form.FillPrescription(UITestPrescription());
  form.show();
  form.memoHTML()->setPlainText("<html><body><p>Edited page</p></body></html>");
  form.RenderHTML();
  QApplication::processEvents();
  EXPECT_NE(form.HTMLViewer()->AllText().find("Edited page"), std::string::npos);
  EXPECT_NE(form.memoHTML()->toPlainText().indexOf("Edited page"), -1);
  std::vector<std::string> titles;
  form.ShowNotices = [&](QDialog& dialog) {
    auto& notices = static_cast<TFrmPrescriptionNotice&>(dialog);
    for (int index = 0; index < notices.GetNoticeCount(); ++index)
      titles.push_back(notices.Notices().Item(index).FTitle);
  };
  form.CallNotice();
  EXPECT_EQ(titles, (std::vector<std::string>{"Notice", "Warning", "Error"}));
}

TEST_F(PrescriptionPrinting, TextMeasurementWrapsInTheViewersFaces) {
  EXPECT_EQ(PrescriptionFontFamily("Arial"), "Liberation Sans");
  EXPECT_EQ(PrescriptionFontFamily("times new roman"), "Liberation Serif");
  EXPECT_EQ(PrescriptionFontFamily("Courier New"), "Liberation Mono");
  EXPECT_EQ(PrescriptionFontFamily("Verdana"), HTMLEngineFontFamily("Verdana").toStdString());
  TQtPrescriptionTextFit fit;
  const int one = fit.WrappedTextHeight("Amoxicillin", "Arial", 10, false, 250, 999);
  EXPECT_GT(one, 8);
  EXPECT_LT(one, 30);
  EXPECT_EQ(fit.WrappedTextHeight("Amoxicillin\r\nOne daily", "Arial", 10, false, 250, 999),
            2 * one);
  std::string longText;
  for (int word = 0; word < 60; ++word) longText += "capsule ";
  const int wrapped = fit.WrappedTextHeight(longText, "Arial", 10, false, 250, 999);
  EXPECT_GE(wrapped, 5 * one);
  EXPECT_LT(fit.WrappedTextHeight(longText, "Arial", 6, false, 250, 999), wrapped);
  EXPECT_GE(fit.WrappedTextHeight(longText, "Arial", 10, true, 250, 999), wrapped);
  // Installed for the page generator.
  SetPrescriptionTextFit(nullptr);
  RegisterPrescribingUI();
  EXPECT_NE(PrescriptionTextFit().get(), nullptr);
  SetPrescriptionTextFit(nullptr);
}

}  // namespace
}  // namespace halyard
