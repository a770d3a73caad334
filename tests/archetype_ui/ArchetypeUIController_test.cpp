// The shared controller's painting lock and the boxed editor frame.
#include <gtest/gtest.h>

#include <QTextEdit>
#include <QWidget>

#include "archetype_ui/ArchetypeUIController.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TEST(ArchetypeUIController, NestedBeginUpdateLocksPaintingOnceUntilTheLastEndUpdate) {
  // Qt needs the application object to exist before a QWidget is constructed.
  EnsureApplication();
  QWidget box;
  TArchetypeUIController controller;
  controller.SetArchetypeContainer(&box);
  controller.BeginUpdate();
  EXPECT_FALSE(box.updatesEnabled());
  // The count goes 2, then 1 here; a plain on/off flag would already unlock painting at this inner
  // EndUpdate.
  controller.BeginUpdate();
  controller.EndUpdate();
  EXPECT_FALSE(box.updatesEnabled());
  controller.EndUpdate();
  EXPECT_TRUE(box.updatesEnabled());
  // Enabled painting alone would not show that the count came back to exactly zero.
  EXPECT_EQ(controller.UpdateCount(), 0);
}

}  // namespace
}  // namespace halyard
