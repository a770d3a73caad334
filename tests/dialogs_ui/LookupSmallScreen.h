// The look-ups on a 1024 by 768 screen (offscreen), with a settings service that keeps their
// placements in memory: the fixture over a look-up's own, and what a grown look-up must show.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "support/FakeSettings.h"
#include "support/TestFramework.h"
#include "ui/UiTestSupport.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

template <class TLookupTest>
class TLookupOnSmallScreen : public TLookupTest {
 protected:
  void SetUp() override {
    FOnSmallScreen = EnsureApplicationOnScreen(QSize(1024, 768));
    TLookupTest::SetUp();
    RunningTestFramework().FSettings = FSettings;
  }
  void TearDown() override {
    RunningTestFramework().FSettings = nullptr;
    TLookupTest::TearDown();
  }
  bool FOnSmallScreen = false;
  TRef<TFakeSettings> FSettings = MakeRef<TFakeSettings>();
};

// A look-up grown by its details from `without`: taller, the whole frame inside the screen's
// area, the title bar on it and every button shown.
inline void ExpectGrownWithinScreen(const QWidget& lookup, int without) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_GT(lookup.height(), without);
  EXPECT_TRUE(area.contains(lookup.frameGeometry()))
      << lookup.frameGeometry().y() << " " << lookup.frameGeometry().height();
  EXPECT_GE(lookup.geometry().top() - area.top(), kWindowTitleRoom) << "the title bar on it";
  EXPECT_EQ(ButtonOutsideScreen(lookup), "");
}

}  // namespace halyard
