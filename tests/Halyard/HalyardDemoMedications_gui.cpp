// The health record's medications as the demo's road walks them, on a real X display (Xvfb,
// CTest label gui): the practice-server double and the built program as two processes of their
// own in a throwaway profile, as scripts/run.sh -demo starts them, driven only through the
// display's keyboard and mouse. A current medication added, not yet saved: "Information", with
// no drug information for the record to show, leaves the record open with its new row; an
// aspirin allergy added on the "Allergies" page is met by the current medication on the first
// return to the "Medications" page. A picture of each step is demo-medications-*.png in the
// build folder.
#include "Halyard/DemoRoad.h"

namespace halyard {
namespace {

using DemoMedicationsGui = TDemoRoad;

// The current medications' tool bar: "Information", right of "Interactions".
constexpr int kInformationX = 560;
constexpr int kToolBarY = 86;
// The current medications' first row, below the tool bar and the list's headings.
constexpr QRect kRows(20, 122, 600, 26);
// The count of allergies the current medications meet, at the foot of the list: red once one is.
constexpr QRect kAllergyCount(795, 630, 40, 30);

// The red of a count that warns.
int RedPixels(const QImage& image, QRect area) {
  int red = 0;
  for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
    for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qRed(pixel) > 200 && qGreen(pixel) < 140 && qBlue(pixel) < 120) ++red;
    }
  return red;
}

TEST_F(DemoMedicationsGui, InformationLeavesTheRecordOpenAndAnAllergyIsMetOnReturn) {
  WalkToTheHealthRecord("alice", 0, "demo-medications-1-health-record.png");
  if (HasFatalFailure() || FForm == 0) return;
  TKeyboard keys(FDisplay);
  // 1. The "Medications" page (the drug database's splash on its first opening), a current
  // medication added.
  {
    const int before = ShownWindows();
    ClickIn(FForm, 251, 24);
    WaitForTheSplash(before);
  }
  AddCurrentMedication(keys, "demo-medications-2-current-medication.png");
  const QImage added = Picture(FForm);
  EXPECT_GT(DarkPixels(added, kRows), 50) << "the new row";
  EXPECT_EQ(RedPixels(added, kAllergyCount), 0) << "no allergy yet";

  // 2. "Information" clicked on the tool bar, then its key, Ctrl+F: the record has no drug
  // information to show, so nothing opens and the record stays, its new row in it.
  const int windows = ShownWindows();
  ClickIn(FForm, kInformationX, kToolBarY);
  keys.Ctrl(XK_f);
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-medications-3-information.png"));
  EXPECT_TRUE(halyard::IsViewable(FX, FForm)) << "the record stays open";
  EXPECT_EQ(ShownWindows(), windows) << "nothing opened, nothing closed";
  EXPECT_EQ(Picture(FForm).copy(kRows), added.copy(kRows)) << "the new row is still there";

  // 3. The "Allergies" page, "Add", a drug allergy, the substance found: the allergy list's
  // check asks the drug database.
  const std::vector<xcb_window_t> shown = AddTheAspirinAllergy(keys, "demo-medications-4-allergy.png");
  EXPECT_TRUE(PollUntil([&] { return LogLinesStarting("DRUGS MIMS_Allergy_Interactions") > 0; },
                        20000))
      << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntil([&] { return ShownWindows() > static_cast<int>(shown.size()); }, 20000))
      << "the allergy interactions summary";
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-medications-5-allergies-page.png"));

  // 4. Back to the "Medications" page with nothing else changed: the current list checks again,
  // the drug database is asked with the allergy, and its bar and summary read the allergy.
  const int checks = LogLinesStarting("DRUGS MIMS_Allergy_Interactions");
  const QImage before = Picture(FForm);
  ClickIn(FForm, 251, 24);
  EXPECT_TRUE(PollUntil(
      [&] { return LogLinesStarting("DRUGS MIMS_Allergy_Interactions") > checks; }, 20000))
      << "the current medications checked again on entry\n" << ReadWhole(LogPath());
  EXPECT_TRUE(PollUntilChanged(FForm, before));
  EXPECT_TRUE(ScreenSettles());
  EXPECT_TRUE(Shot("demo-medications-6-medications-again.png"));
  EXPECT_TRUE(PollUntil([&] { return RedPixels(Picture(FForm), kAllergyCount) > 200; }, 10000))
      << "\"Allergies 1\" in red";
  EXPECT_TRUE(halyard::IsViewable(FX, FForm));
}

}  // namespace
}  // namespace halyard
