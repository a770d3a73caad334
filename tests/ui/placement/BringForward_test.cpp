// A window kept on top or no longer by SetStaysOnTop: the hint reaches the window's platform
// window while the window stays as it is, shown or hidden, and one not created yet is created
// with it.
#include "ui/placement/BringForward.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// The window shown and on the screen (exposed), within the bound of the suite.
bool ShownAndExposed(QWidget& window) {
  window.show();
  return PumpUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); },
                   static_cast<int>(TestTimeouts::Long().count()));
}

// The hide events a widget receives while this lives: a native window made anew hides the
// widget first.
class THidesCounted : public QObject {
 public:
  explicit THidesCounted(QWidget& widget) : FWidget(widget) { FWidget.installEventFilter(this); }
  ~THidesCounted() override { FWidget.removeEventFilter(this); }
  int Count() const { return FCount; }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &FWidget && event->type() == QEvent::Hide) ++FCount;
    return false;
  }

 private:
  QWidget& FWidget;
  int FCount = 0;
};

TEST(SetStaysOnTop, AShownWindowStaysShownAndItsPlatformWindowTakesTheHint) {
  EnsureApplication();
  QWidget window;
  ASSERT_TRUE(ShownAndExposed(window));
  QWindow* native = window.windowHandle();
  const THidesCounted hides(window);
  for (bool onTop : {true, false, true}) {
    SCOPED_TRACE(onTop);
    SetStaysOnTop(window, onTop);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(hides.Count(), 0) << "never hidden, so never made anew";
    EXPECT_EQ(window.windowHandle(), native);
    EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    EXPECT_EQ(native->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
  }
}

TEST(SetStaysOnTop, AHiddenWindowCarriesTheHintAndOneNotCreatedIsCreatedWithIt) {
  EnsureApplication();
  QWidget hidden;
  ASSERT_TRUE(ShownAndExposed(hidden));
  hidden.hide();
  SetStaysOnTop(hidden, true);
  EXPECT_FALSE(hidden.isVisible()) << "the hint shows no window";
  ASSERT_TRUE(ShownAndExposed(hidden));
  EXPECT_TRUE(hidden.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

  QWidget fresh;
  SetStaysOnTop(fresh, true);
  EXPECT_FALSE(fresh.isVisible());
  ASSERT_TRUE(ShownAndExposed(fresh));
  EXPECT_TRUE(fresh.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
}  // namespace halyard
