// The main window's composition offscreen: the help page over the user's document until a click
// in the editor, and a second copy's message without a file leaving the window as it is.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextBlock>
#include <QTextEdit>

#include "Halyard/FHalyardMain.h"
#include "PKI/PKIGlobal.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class MainWindowCompositionTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
  // The window reads the PKI configuration, which keeps the framework alive until the PKI
  // globals are released.
  void TearDown() override { ReleasePKIGlobals(); }
  TUiFramework FFramework;
};

// One window for both: the test framework of the window tests starts once per test program.
TEST_F(MainWindowCompositionTest, HelpCoversTheDocumentAndAnEmptyForwardingChangesNothing) {
  TMainWindowHost host;
  host.TrayAvailable = false;
  TfrmHalyard window(host);
  window.WPRichText1->setPlainText(QStringLiteral("Dear Dr Smith, thank you."));
  window.ActionByName("actHelp")->trigger();
  EXPECT_TRUE(window.isVisible());
  EXPECT_NE(window.WPRichText1->toPlainText().indexOf(QStringLiteral("Sending a referral")), -1);
  EXPECT_TRUE(window.WPRichText1->isReadOnly());
  window.ActionByName("actHelp")->trigger();  // twice keeps the user's document, not the help
  QTest::mouseClick(window.WPRichText1->viewport(), Qt::LeftButton);
  EXPECT_EQ(window.WPRichText1->toPlainText(), QStringLiteral("Dear Dr Smith, thank you."));
  EXPECT_FALSE(window.WPRichText1->isReadOnly());

  // A plain-text letter taken after the help page (or the sent page) has none of their heading
  // format, and a click in the editor keeps it.
  window.ActionByName("actHelp")->trigger();
  window.ShowSuccessPage();
  auto* letter = new QMimeData;
  letter->setText(QStringLiteral("Dear Dr Smith,\nplease see Jane."));
  QGuiApplication::clipboard()->setMimeData(letter);
  window.StartMessageFromClipboard();
  EXPECT_EQ(window.WPRichText1->toPlainText(), QStringLiteral("Dear Dr Smith,\nplease see Jane."));
  for (QTextBlock block = window.WPRichText1->document()->begin(); block.isValid();
       block = block.next()) {
    SCOPED_TRACE(block.text().toStdString());
    EXPECT_EQ(block.blockFormat().headingLevel(), 0);
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      const QTextCharFormat format = fragment.fragment().charFormat();
      EXPECT_FALSE(format.font().bold());
      EXPECT_FALSE(format.hasProperty(QTextFormat::FontPointSize) ||
                   (format.hasProperty(QTextFormat::FontSizeAdjustment) &&
                    format.intProperty(QTextFormat::FontSizeAdjustment) != 0));
    }
  }
  QTest::mouseClick(window.WPRichText1->viewport(), Qt::LeftButton);
  EXPECT_EQ(window.WPRichText1->toPlainText(), QStringLiteral("Dear Dr Smith,\nplease see Jane."));

  // A second copy's message without a file leaves the window as it is.
  window.hide();
  int dialogs = 0;
  window.SetDialogAnswerer([&](TSendDialogKind, const std::string&, TSendDialogButtons) {
    ++dialogs;
    return true;
  });
  window.WPRichText1->setPlainText(QStringLiteral("Draft"));
  window.SetupForPDFMessage("");
  EXPECT_EQ(dialogs, 0);
  EXPECT_FALSE(window.PDFSending());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.WPRichText1->toPlainText(), QStringLiteral("Draft"));
}

}  // namespace
}  // namespace halyard
