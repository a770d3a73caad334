// Smoke test in a real window (Xvfb, CTest label gui): the view on a LibreOffice letter beside
// the editor with pasted RTF; a line typed, the document exported, and a screenshot saved in
// the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "rtf/RTFWriter.h"
#include "rtf_ui/RTFView.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Shows two views side by side in a real window: one holds a letter and stays untouched, the other
// is made editable and takes a paste and typed keys. The test then compares what each gives back
// as RTF and saves a picture of the window. The window must be exposed before focus and keys are
// sent.
TEST(RTFViewSmokeTest, ShowsALetterAndEditsPastedRTFInARealWindow) {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as none.
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  std::ifstream file(std::string(HALYARD_RTF_DATA) + "/lo_letter.rtf", std::ios::binary);
  std::ostringstream letter;
  letter << file.rdbuf();

  QWidget window;
  window.setWindowTitle(QStringLiteral("RTF view and editor"));
  auto* layout = new QHBoxLayout(&window);
  // Both views are children of the window on the stack, which deletes them at the end of the test.
  auto* view = new TRTFView(&window);
  auto* editor = new TRTFView(&window);
  layout->addWidget(view);
  layout->addWidget(editor);
  view->SetRTF(letter.str());
  editor->SetRTF("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs22 Report draft\\par}");
  editor->EnableEditing();
  window.resize(1200, 640);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  editor->setFocus();
  // The paste goes in at the cursor, so it is moved behind the draft text first.
  editor->moveCursor(QTextCursor::End);
  CopyRTFToClipboard(ConvertFTToRTF("\x02"
                                    "Potassium 6.1\x03 mmol/L\r\nRepeat tomorrow."),
                     QStringLiteral("Potassium 6.1 mmol/L\nRepeat tomorrow."));
  editor->paste();
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, QStringLiteral("Typed in the editor."));
  QApplication::processEvents();

  EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("Dear Dr Chen,")));
  // The view that was not edited returns its input byte for byte.
  EXPECT_EQ(view->RTF(), letter.str());
  const std::string exported = editor->RTF();
  EXPECT_NE(exported.find("Typed in the editor."), std::string::npos) << exported;
  // The closing brace right after 6.1 shows that bold ends where \x03 stood, before the unit.
  EXPECT_NE(exported.find("\\b Potassium 6.1}"), std::string::npos) << exported;

  const QString shot = QStringLiteral(HALYARD_SCREENSHOT_DIR "/rtf_view_smoke.png");
  EXPECT_TRUE(window.grab().save(shot));
}

}  // namespace
}  // namespace halyard
