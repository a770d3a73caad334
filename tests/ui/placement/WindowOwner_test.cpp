// The owner route: the window a dialog opens over, and a window no widget owns made to belong to
// its owner's window.
#include "ui/placement/WindowOwner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QWidget>
#include <QWindow>

#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class WindowOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
};

TEST_F(WindowOwnerTest, AShownPreferredWindowIsTheOwnerAndAHiddenOneIsPassedOver) {
  QMainWindow main;
  main.show();
  QWidget inside(&main);
  // A widget inside a shown window: that window.
  EXPECT_EQ(ShownOwnerWindow(&inside), &main);
  EXPECT_EQ(DialogOwnerWindow(), &main);

  // A hidden window is never the owner: the route falls back to the one in front.
  QWidget hidden;
  EXPECT_EQ(ShownOwnerWindow(&hidden), DialogOwnerWindow());
  EXPECT_EQ(ShownOwnerWindow(nullptr), DialogOwnerWindow());

  main.hide();
  EXPECT_NE(DialogOwnerWindow(), &main);
  EXPECT_NE(ShownOwnerWindow(&inside), &main);
}

TEST_F(WindowOwnerTest, AWindowNoWidgetOwnsBecomesTransientForItsOwnersWindow) {
  QWidget owner;
  owner.show();
  QWidget child(&owner);
  QWidget window;
  BelongToWindow(window, &child);
  ASSERT_NE(window.windowHandle(), nullptr);
  EXPECT_EQ(window.windowHandle()->transientParent(), owner.windowHandle());
  EXPECT_EQ(window.parentWidget(), nullptr);  // still no widget's child

  // Given again, to another owner: one focus watcher, now for the new owner.
  QWidget other;
  other.show();
  BelongToWindow(window, &other);
  EXPECT_EQ(window.windowHandle()->transientParent(), other.windowHandle());
  EXPECT_EQ(
      window.findChildren<QObject*>(QStringLiteral("FocusBackToOwner"), Qt::FindDirectChildrenOnly)
          .size(),
      1);
}

TEST_F(WindowOwnerTest, NoOwnerItselfOrAChildWidgetIsLeftAsItIs) {
  QWidget window;
  BelongToWindow(window, nullptr);
  BelongToWindow(window, &window);
  EXPECT_EQ(window.windowHandle(), nullptr);  // no native window made
  EXPECT_TRUE(window.findChildren<QObject*>(QStringLiteral("FocusBackToOwner")).isEmpty());

  QWidget owner;
  QWidget notAWindow(&owner);
  BelongToWindow(notAWindow, &owner);
  EXPECT_TRUE(notAWindow.findChildren<QObject*>(QStringLiteral("FocusBackToOwner")).isEmpty());
}

}  // namespace
}  // namespace halyard
