// The real clipboard under Xvfb (CTest label gui): RTF and text put on it, the editing model's
// clipboard import run, the letter's formatted text checked and the clipboard found empty.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <cstdlib>

#include "editing/EditingTestSupport.h"
#include "editing_ui/QtMimeDataSource.h"
#include "ui/UiTestSupport.h"

namespace halyard {

class ClipboardImportTest : public TEditingTest {};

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
  QTest::qWait(50);

  THL7EditingModel model;
  model.ClipboardtoORU(false, false, false);
  EXPECT_EQ(model.SimpleOBXString().rfind("Dear Doctor,\r\nPotassium \x02"
                                          "6.1\x03",
                                          0),
            0u)
      << model.SimpleOBXString();
  EXPECT_NE(model.RTF().find("Potassium"), std::string::npos);
  QTest::qWait(50);
  const QMimeData* left = clipboard->mimeData();
  EXPECT_TRUE(left == nullptr || left->formats().isEmpty())
      << left->formats().join(',').toStdString();

  // Text only: the letter is the text.
  clipboard->setText(QStringLiteral("Plain letter"));
  QTest::qWait(50);
  THL7EditingModel text;
  text.ClipboardtoORU(false, false, false);
  EXPECT_EQ(text.SimpleOBXString(), "Plain letter");
  SetClipboardDataSource(nullptr);
}

}  // namespace halyard
