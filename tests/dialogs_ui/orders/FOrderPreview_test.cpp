// The order preview's widgets offscreen: what the form shows of the presenter, the mobile edit's
// key filter and the consent buttons; and the print road of the running program, which cuts the
// request into A4 pages and prints the pages asked for.
#include "dialogs_ui/orders/FOrderPreview.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "dialogs_ui/OrderPreviewTestSupport.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Fixture for the widget tests. SetUp has the application and the HTML view ready before a test
// body runs, and Show hands back a form whose widgets can be read at once.
class FOrderPreviewTest : public TOrderPreviewTest {
 protected:
  void SetUp() override {
    TOrderPreviewTest::SetUp();
    EnsureApplication();
    RegisterHTMLView();
  }
  // The form gets no parent, so the returned pointer is its only owner and destroys it at the end
  // of the test body, before the fixture is torn down. Pending events are run first so that the
  // show has taken effect.
  std::unique_ptr<TFrmOrderPreview> Show(const std::string& order = PreviewOrder()) {
    auto form = std::make_unique<TFrmOrderPreview>(nullptr, Request(order), Services());
    form->show();
    QApplication::processEvents();
    return form;
  }
};

// On a 1024 by 768 screen the preview takes its first size within the screen's area: its frame,
// and Send and Cancel at its foot, inside it.
class OrderPreviewSmallScreen : public TOrderPreviewTest {
 protected:
  // The application is asked for before the base SetUp here, because the screen size can only be
  // chosen while the application is being made.
  void SetUp() override {
    FOnSmallScreen = EnsureApplicationOnScreen(QSize(1024, 768));
    TOrderPreviewTest::SetUp();
    RegisterHTMLView();
  }
  bool FOnSmallScreen = false;
};

TEST_F(OrderPreviewSmallScreen, TheFormAndItsButtonsFitInside) {
  // A process has one application object. When an earlier test in the same run made it with
  // another screen, this size cannot be had and the test is skipped rather than failed.
  if (!FOnSmallScreen) GTEST_SKIP() << "the application was made on another screen";
  TFrmOrderPreview form(nullptr, Request(PreviewOrder()), Services());
  form.show();
  // Positions on the screen mean something only once the window is exposed, so this wait must come
  // before the measuring.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(ButtonOutsideScreen(form), "");
  EXPECT_TRUE(form.btnOK->isVisible());
}

TEST_F(FOrderPreviewTest, TheFormShowsThePresentersState) {
  const auto form = Show();
  EXPECT_EQ(form->windowTitle(), "Order Preview");
  EXPECT_EQ(form->btnOK->text(), "Send");
  EXPECT_EQ(form->edEMail->text(), "jo@old.example");
  EXPECT_EQ(form->edMobile->text(), "0411112222");
  EXPECT_TRUE(form->edEMail->isReadOnly());
  // Neither answer is preselected: consent has to be an explicit choice.
  EXPECT_FALSE(form->rbEmailYes->isChecked() || form->rbEmailNo->isChecked());

  form->rbEmailYes->click();
  EXPECT_FALSE(form->edEMail->isReadOnly());
  EXPECT_EQ(form->Presenter().EmailChoice(), TConsentChoice::Yes);
  form->rbEmailNo->click();
  EXPECT_FALSE(form->edEMail->isEnabled());
  EXPECT_TRUE(form->edEMail->isReadOnly());
  form->rbSMSNo->click();

  form->btnOK->click();
  // Send only queues a job, so the form stays in its sending state until the test itself reports
  // the outcome through DoSendComplete.
  ASSERT_EQ(Jobs.size(), 1u);
  EXPECT_EQ(form->btnOK->text(), "Sending...");
  EXPECT_FALSE(form->btnOK->isEnabled());
  form->DoSendComplete(true, "");
  EXPECT_EQ(form->btnOK->text(), "Reprint");
  EXPECT_EQ(form->btnCancel->text(), "Close");
  EXPECT_TRUE(form->btnCancel->isDefault());
  EXPECT_FALSE(form->rgConsentSMSNotification->isEnabled());
}

TEST_F(FOrderPreviewTest, TheFormStaysOpenWhileTheOrderIsOnItsWay) {
  const auto form = Show();
  form->rbEmailNo->click();
  form->rbSMSNo->click();
  form->btnOK->click();
  ASSERT_EQ(Jobs.size(), 1u);
  EXPECT_FALSE(form->btnCancel->isEnabled());
  // reject() and close() are two separate ways out of a dialog, and both must be refused while the
  // job is pending.
  form->reject();
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());

  form->DoSendComplete(false, "Connection refused");
  EXPECT_TRUE(form->btnCancel->isEnabled());
  form->reject();
  EXPECT_FALSE(form->isVisible());
  // Rejected is also the value a new dialog starts with, so the visibility check above is what
  // proves that the form really closed.
  EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(FOrderPreviewTest, TheMobileEditTakesDigitsOnly) {
  const auto form = Show();
  form->rbSMSYes->click();
  form->edMobile->clear();
  form->edMobile->setFocus();
  // Key events are needed here, since setText would bypass a key filter. Dropping a, the dash, the
  // blank and x from the input leaves the ten digits 0433334444.
  QTest::keyClicks(form->edMobile, "04a33-334 444x");
  EXPECT_EQ(form->edMobile->text(), "0433334444");
  EXPECT_EQ(form->Presenter().MobileEditText(), "0433334444");
  // The message carries the number in two parts: 0433334444 becomes 04 and 33334444.
  EXPECT_NE(form->Presenter().OrderHL7String().find("^PRN^CP^^^04^33334444"), std::string::npos);
}

TEST_F(FOrderPreviewTest, TheWithdrawnUploadHidesTheConsentGroups) {
  // Built directly because Show passes only the order text to Request, and this case needs the
  // second argument too.
  auto form =
      std::make_unique<TFrmOrderPreview>(nullptr, Request(PreviewOrder(), true), Services());
  form->show();
  EXPECT_FALSE(form->rgConsentEmailNotification->isVisible());
  EXPECT_FALSE(form->rgConsentSMSNotification->isVisible());
  // A child of a hidden form is never visible, so this check also shows that the two groups above
  // are hidden in their own right.
  EXPECT_TRUE(form->gbPrintConfiguration->isVisible());
}

TEST_F(FOrderPreviewTest, PrintingCutsTheRequestIntoThePagesAskedFor) {
  std::string html = "<html><body>";
  for (int line = 0; line < 300; ++line) html += "<p>Line " + std::to_string(line) + "</p>";
  html += "</body></html>";
  struct Case {
    const char* name;
    int from;
    int to;
    // A negative count marks the case whose exact number of pages depends on the layout; it only
    // has to exceed two.
    int pages;
  };
  int all = 0;
  // Page numbers start at 1 and both ends are included, so 2 to 2 is one page. INT_MAX serves as
  // an open end.
  for (const Case& c : {Case{"every page", 1, INT_MAX, -1}, Case{"the second page", 2, 2, 1}}) {
    SCOPED_TRACE(c.name);
    QByteArray pdf;
    std::string title;
    // The callback takes the place of the printer and keeps the file's bytes. A failed ASSERT in
    // it leaves only the lambda, but pdf then stays empty and the check after PrintHTML ends the
    // case.
    TOrderPreviewPrinting printing([&](const std::string& file, const std::string& jobTitle) {
      QFile in(QString::fromStdString(file));
      ASSERT_TRUE(in.open(QIODevice::ReadOnly));
      pdf = in.readAll();
      title = jobTitle;
    });
    printing.PrintHTML(html, TOrderPrintMargins{}, c.from, c.to);
    ASSERT_FALSE(pdf.isEmpty());
    // The buffer reads from pdf without copying it, and the document reads from the buffer.
    // Declared in this order, they are destroyed in reverse, so the document never outlives its
    // source.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
    if (c.pages < 0) {
      all = document.pageCount();
      EXPECT_GT(all, 2) << "three hundred lines take several pages";
    } else {
      EXPECT_EQ(document.pageCount(), c.pages);
    }
    const QSizeF page = document.pagePointSize(0);
    // In points of 1/72 inch, 210 by 297 mm is about 595.3 by 841.9, hence the tolerance of 2.
    EXPECT_NEAR(page.width(), 595, 2) << "A4";
    EXPECT_NEAR(page.height(), 842, 2);
    EXPECT_EQ(title, "Order");
  }
}

TEST_F(FOrderPreviewTest, PagesBeyondTheDocumentPrintNothing) {
  bool printed = false;
  TOrderPreviewPrinting printing([&](const std::string&, const std::string&) { printed = true; });
  // The text fills one page and the range starts at 2, so nothing is left to print and the
  // callback must not be called at all.
  printing.PrintHTML("<html><body>One page</body></html>", TOrderPrintMargins{}, 2, INT_MAX);
  EXPECT_FALSE(printed);
}

}  // namespace
}  // namespace halyard
