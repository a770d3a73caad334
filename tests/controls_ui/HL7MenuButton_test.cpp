// The menu button: where its menu opens against the work area, the press that closes the menu
// not reopening it within 100 ms, presses other than a plain left one, a menu freed under it;
// and the three-valued combo's items in the order the archetype editor reads.
#include "controls_ui/HL7MenuButton.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class MenuButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    Button = std::make_unique<THL7MenuButton>(&Form);
    Menu = std::make_unique<QMenu>();
    Menu->addAction(QStringLiteral("A rather long caption for the menu"));
    Button->SetDropDownMenu(Menu.get());
    Button->SetTickClock([this] { return Now; });
    Button->SetMenuPopup([this](QMenu&, QPoint at) {
      Drops.push_back(at);
      Now += 500;  // the user looks at the menu for half a second
    });
    Form.resize(400, 100);
    Button->move(200, 10);
  }
  struct TMenuButtonApplication {
    TMenuButtonApplication() { EnsureApplication(); }
  } Application;  // before the first widget
  QWidget Form;
  std::unique_ptr<THL7MenuButton> Button;
  std::unique_ptr<QMenu> Menu;
  std::vector<QPoint> Drops;
  std::uint64_t Now = 1000;
};

}  // namespace

TEST_F(MenuButtonTest, TheMenuOpensRightAlignedOnlyWhereItWouldPassTheWorkArea) {
  const QPoint corner = Button->mapToGlobal(QPoint(0, Button->height()));
  const int menuWidth = Button->MenuWidth();
  ASSERT_GT(menuWidth, 56);
  const struct {
    int right;
    int x;
  } cases[] = {
      {corner.x() + menuWidth + 1, corner.x()},
      {corner.x() + menuWidth, corner.x()},
      {corner.x() + menuWidth - 1, corner.x() + Button->width() - menuWidth},
  };
  for (const auto& c : cases) {
    Drops.clear();
    Button->SetWorkAreaRight([&](QPoint) { return c.right; });
    Button->DoDropDown();
    ASSERT_EQ(Drops.size(), 1u);
    EXPECT_EQ(Drops[0], QPoint(c.x, corner.y())) << c.right;
  }
}

TEST_F(MenuButtonTest, OnlyAPlainLeftPressLongAfterTheCloseDropsTheMenu) {
  Button->SetWorkAreaRight([](QPoint) { return 100000; });
  QObject* notified = nullptr;
  Button->SetOnDropDown([&](QObject* sender) { notified = sender; });
  QTest::mousePress(Button.get(), Qt::LeftButton);
  EXPECT_EQ(Drops.size(), 1u);
  EXPECT_EQ(notified, Menu.get());
  EXPECT_FALSE(Button->isDown());
  // The press that closed the menu comes within 100 ms: no second drop.
  Now += 50;
  QTest::mousePress(Button.get(), Qt::LeftButton);
  EXPECT_EQ(Drops.size(), 1u);
  // The next one does.
  Now += 10;
  QTest::mousePress(Button.get(), Qt::LeftButton);
  EXPECT_EQ(Drops.size(), 2u);
  Now += 101;
  QTest::mousePress(Button.get(), Qt::LeftButton);
  EXPECT_EQ(Drops.size(), 3u);
  Now += 1000;
  QTest::mouseRelease(Button.get(), Qt::LeftButton);
  QTest::mousePress(Button.get(), Qt::RightButton);
  QTest::mousePress(Button.get(), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(Drops.size(), 3u);
  // A menu freed under the button is forgotten.
  Menu.reset();
  EXPECT_EQ(Button->DropDownMenu(), nullptr);
  Button->DoDropDown();
  QTest::mousePress(Button.get(), Qt::LeftButton);
  EXPECT_EQ(Drops.size(), 3u);
}

TEST(TriBooleanComboTest, ThreeAnswersInOrderAndNoneChosen) {
  EnsureApplication();
  THL7TriBooleanComboBox combo;
  combo.show();
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(0), QStringLiteral("True"));
  EXPECT_EQ(combo.itemText(1), QStringLiteral("False"));
  EXPECT_EQ(combo.itemText(2), QStringLiteral("Unknown"));
  EXPECT_EQ(combo.currentIndex(), -1);
}

}  // namespace halyard
