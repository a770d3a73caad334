// The real clipboard under Xvfb (CTest label gui): RTF and text put on it, the editing model's
// clipboard import run, the letter's formatted text checked and the clipboard found empty.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <cstdlib>

#include "editing/EditingTestSupport.h"
#include "support/TestHelpers.h"
#include "editing_ui/QtMimeDataSource.h"
#include "ui/UiTestSupport.h"

namespace halyard {

class ClipboardImportTest : public TEditingTest {};

// How long the X server may take to pass the clipboard's ownership and contents around.
int ClipboardWaitMs() { return static_cast<int>(TestTimeouts::Long().count()); }

TEST_F(ClipboardImportTest, RichTextOnTheClipboardBecomesTheLetterAndTheClipboardIsEmptied) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  Storage->Set("COMSERVER", "LINE_DETECTION_COUNT", "0");
  RegisterEditingUI();
  QClipboard* clipboard = QGuiApplication::clipboard();
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/rtf"),
                QByteArray("{\\rtf1\\ansi Dear Doctor,\\par Potassium {\\b 6.1}\\par}"));
  data->setText(QStringLiteral("Dear Doctor, as text"));
  clipboard->setMimeData(data);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return clipboard->mimeData() && clipboard->mimeData()->hasFormat("text/rtf"); },
      ClipboardWaitMs()));

  THL7EditingModel model;
  model.ClipboardtoORU(false, false, false);
  EXPECT_EQ(model.SimpleOBXString().rfind("Dear Doctor,\r\nPotassium \x02"
                                          "6.1\x03",
                                          0),
            0u)
      << model.SimpleOBXString();
  EXPECT_NE(model.RTF().find("Potassium"), std::string::npos);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QMimeData* left = clipboard->mimeData();
        return left == nullptr || left->formats().isEmpty();
      },
      ClipboardWaitMs()))
      << clipboard->mimeData()->formats().join(',').toStdString();

  // Text only: the letter is the text.
  clipboard->setText(QStringLiteral("Plain letter"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return clipboard->text() == QStringLiteral("Plain letter"); }, ClipboardWaitMs()));
  THL7EditingModel text;
  text.ClipboardtoORU(false, false, false);
  EXPECT_EQ(text.SimpleOBXString(), "Plain letter");
  SetClipboardDataSource(nullptr);
}

}  // namespace halyard
