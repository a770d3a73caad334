// Under Xvfb (CTest label gui): the keystroke sender types into a focused test window through
// XTest, and the window records every key event it is given; the window with its record is
// saved as a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>

#include "shell_ui/SendKeys.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// A text field that writes each key event it gets into a list: "+A" down, "-A" up, and "*+A",
// "*-A" for events the toolkit took for auto-repeat (a key typed twice that came too close).
class TSendKeysRecordingEdit : public QLineEdit {
 public:
  QStringList Events;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    Events << (event->isAutoRepeat() ? "*+" : "+") + Name(event);
    QLineEdit::keyPressEvent(event);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    Events << (event->isAutoRepeat() ? "*-" : "-") + Name(event);
    QLineEdit::keyReleaseEvent(event);
  }

 private:
  static QString Name(QKeyEvent* event) {
    switch (event->key()) {
      case Qt::Key_Shift: return "Shift";
      case Qt::Key_Control: return "Ctrl";
      case Qt::Key_Alt: return "Alt";
      default: return QKeySequence(event->key()).toString();
    }
  }
};

int Long() {
  return static_cast<int>(TestTimeouts::Long().count());
}

TEST(SendKeysGui, KeysReachTheFocusedWindowInOrderWithTheirModifiers) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  QWidget window;
  window.setWindowTitle(QStringLiteral("SendKeys"));
  auto* layout = new QVBoxLayout(&window);
  auto* editor = new TSendKeysRecordingEdit;
  auto* record = new QLabel;
  record->setWordWrap(true);
  layout->addWidget(editor);
  layout->addWidget(record);
  window.resize(520, 220);
  window.show();
  window.activateWindow();
  editor->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  EXPECT_TRUE(SendKeys("+(ab)c{LEFT 2}{DEL}", true));
  const QStringList typed = {"+Shift", "+A", "-A", "+B", "-B", "-Shift", "+C", "-C",
                             "+Left",  "-Left", "+Left", "-Left", "+Del", "-Del"};
  // Every event is recorded, auto-repeat too, so the wait ends on the count whatever the toolkit
  // made of them, and the list says which.
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->Events.size() >= typed.size(); }, Long()))
      << editor->Events.join(' ').toStdString();
  EXPECT_EQ(editor->Events, typed) << editor->Events.join(' ').toStdString();
  EXPECT_EQ(editor->text(), QStringLiteral("Ac"));

  // The tray's three calls: select all, copy, end.
  editor->Events.clear();
  EXPECT_TRUE(SendKeys("^a", true));
  EXPECT_TRUE(SendKeys("^c)", true));
  EXPECT_TRUE(SendKeys("{END}", true));
  const QStringList copied = {"+Ctrl", "+A", "-A", "-Ctrl", "+Ctrl", "+C",
                              "-C",    "-Ctrl", "+End", "-End"};
  EXPECT_TRUE(QTest::qWaitFor([&] { return editor->Events.size() >= copied.size(); }, Long()))
      << editor->Events.join(' ').toStdString();
  EXPECT_EQ(editor->Events, copied) << editor->Events.join(' ').toStdString();
  EXPECT_EQ(editor->cursorPosition(), editor->text().size());

  record->setText(editor->Events.join(' '));
  QApplication::processEvents();
  EXPECT_TRUE(window.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/SendKeys.png")));
}

}  // namespace
}  // namespace halyard
