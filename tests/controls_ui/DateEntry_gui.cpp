// Under Xvfb (CTest label gui): a date of birth typed as 31/02/1980 is refused when the field is
// left, named in the field's tool tip and marked, and kept as typed (date-refused.png); a date
// typed with a two-digit year is told which form to type (date-form-advice.png).
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <cstdlib>

#include "controls_ui/HL7DateEdit.h"
#include "core/SysUtils.h"
#include "editing/EditingTestSupport.h"
#include "parsers/DateEditParser.h"
#include "parsers/RegisterParsers.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class DateEntryGui : public TEditingTest {};

TEST_F(DateEntryGui, AnImpossibleDateIsRefusedWhereItIsTyped) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  RegisterParsers();
  QWidget window;
  window.setWindowTitle(QStringLiteral("Patient"));
  auto* form = new QFormLayout(&window);
  auto* surname = new QLineEdit(&window);
  auto* birth = new THL7DateEdit(&window);
  form->addRow(QStringLiteral("Surname"), surname);
  form->addRow(QStringLiteral("DOB"), birth);
  window.resize(360, 90);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  std::vector<QString> refused;
  QObject::connect(birth, &THL7DateEdit::EntryRefused,
                   [&](const QString& problem) { refused.push_back(problem); });
  birth->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return birth->hasFocus(); }, 5000));
  QTest::keyClicks(birth, QStringLiteral("31/02/1980"));
  QTest::keyClick(birth, Qt::Key_Tab);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !birth->hasFocus(); }, 5000));
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0], QStringLiteral("'31/02/1980' is not a valid date"));
  EXPECT_EQ(birth->text(), QStringLiteral("31/02/1980"));
  EXPECT_EQ(birth->toolTip(), refused[0]);
  EXPECT_EQ(birth->HL7DateTime(), "");
  EXPECT_EQ(birth->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft)
      << "aligned as the other fields";
  // The screen under the window, so that the tool tip naming the date shows too.
  ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
  QTest::qWait(0);  // the pending layout and paint events, then the picture
  const QRect area = window.frameGeometry().adjusted(0, 0, 0, 60);
  EXPECT_TRUE(window.screen()
                  ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                  .save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/date-refused.png")));

  birth->setFocus();
  birth->selectAll();
  QTest::keyClicks(birth, QStringLiteral("28/02/1980"));
  QTest::keyClick(birth, Qt::Key_Tab);
  EXPECT_EQ(birth->EntryProblem(), "");
  EXPECT_EQ(birth->HL7DateTime(), "19800228");
  EXPECT_EQ(refused.size(), 1u);
}

TEST_F(DateEntryGui, AFormTheGrammarRefusesIsToldWhichFormToType) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  RegisterParsers();
  QWidget window;
  window.setWindowTitle(QStringLiteral("Patient"));
  auto* form = new QFormLayout(&window);
  auto* surname = new QLineEdit(&window);
  auto* birth = new THL7DateEdit(&window);
  form->addRow(QStringLiteral("Surname"), surname);
  form->addRow(QStringLiteral("DOB"), birth);
  window.resize(560, 90);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const struct {
    const char* Typed;
    std::string Problem;
  } cases[] = {
      {"1980/03/05", Format(kDateEntryYearFirst, {"1980/03/05", "05/03/1980"})},
      {"05/03/80", Format(kDateEntryShortYear, {"05/03/80"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    birth->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return birth->hasFocus(); }, 5000));
    birth->selectAll();
    QTest::keyClicks(birth, QString::fromUtf8(c.Typed));
    QTest::keyClick(birth, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !birth->hasFocus(); }, 5000));
    EXPECT_EQ(birth->toolTip().toStdString(), c.Problem);
    EXPECT_EQ(birth->text(), QString::fromUtf8(c.Typed));
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QToolTip::text().toStdString(), c.Problem);
  }
  QTest::qWait(0);
  const QRect area = window.frameGeometry().adjusted(0, 0, 120, 60);
  EXPECT_TRUE(window.screen()
                  ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                  .save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/date-form-advice.png")));
}

}  // namespace
}  // namespace halyard
