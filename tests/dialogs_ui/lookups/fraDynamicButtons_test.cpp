// The dynamic buttons frame: which buttons each set-up shows from the left, with which captions,
// results and roles, its failures, and the display name of an attached file.
#include <gtest/gtest.h>

#include <QPushButton>

#include "dialogs_ui/lookups/AttachData.h"
#include "dialogs_ui/lookups/fraDynamicButtons.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Sets up a buttons frame through each of its set-up calls, without showing it, and compares the
// buttons left visible, from the left, with an expected list. One snapshot of caption, result and
// roles is taken per visible button, so a single equality check covers number, order and
// properties together. The last test stands apart: it needs no widget and checks only the text
// made from a file's path and size.
struct TDynamicButtonsShown {
  std::string Caption;
  int Result;
  bool Default;
  bool Cancel;
  bool operator==(const TDynamicButtonsShown&) const = default;
};

// Lets a failed comparison print readable buttons: {"&Yes", 6, true, false} comes out as
// &Yes/6/default.
std::ostream& operator<<(std::ostream& out, const TDynamicButtonsShown& b) {
  return out << b.Caption << "/" << b.Result << (b.Default ? "/default" : "")
             << (b.Cancel ? "/cancel" : "");
}

std::vector<TDynamicButtonsShown> DynamicButtonsShown(TFraDynamicButtons& frame) {
  std::vector<TDynamicButtonsShown> shown;
  for (int index = 0; index < kDynamicButtonCount; ++index) {
    QPushButton* button = frame.Buttons(index);
    // The frame is never shown, so isVisible() would be false for every button and the list would
    // stay empty; isVisibleTo asks whether the button would show if the frame did.
    if (!button->isVisibleTo(&frame)) continue;
    shown.push_back({button->text().toStdString(), TFraDynamicButtons::ModalResult(button),
                     button->isDefault(), TFraDynamicButtons::IsCancelButton(button)});
  }
  return shown;
}

class DynamicButtonsTest : public ::testing::Test {
 protected:
  // Qt widgets cannot be built before the application object exists.
  void SetUp() override { EnsureApplication(); }
};

TEST_F(DynamicButtonsTest, ASetTakesTheButtonsFromTheLeftInItsFixedOrder) {
  using enum TMsgDlgBtn;
  struct Case {
    TMsgDlgButtons Set;
    TMsgDlgBtn Cancel;
    TMsgDlgBtn Default;
    std::vector<TDynamicButtonsShown> Shown;
  };
  // The first set is written Cancel, No, Yes but shows Yes, No, Cancel, so the order written has
  // no effect. In the fourth, neither role's kind is in the set, so no button carries a role.
  const Case cases[] = {
      {{mbCancel, mbNo, mbYes},
       mbCancel,
       mbYes,
       {{"&Yes", 6, true, false}, {"&No", 7, false, false}, {"Cancel", 2, false, true}}},
      {{mbOK, mbCancel, mbAbort, mbRetry, mbIgnore},
       mbCancel,
       mbOK,
       {{"&Abort", 3, false, false},
        {"&Retry", 4, false, false},
        {"&Ignore", 5, false, false},
        {"OK", 1, true, false},
        {"Cancel", 2, false, true}}},
      {{mbHelp, mbClose, mbAll},
       mbClose,
       mbAll,
       {{"&All", 12, true, false}, {"&Close", 8, false, true}, {"&Help", 0, false, false}}},
      {{mbNoToAll, mbYesToAll},
       mbCancel,
       mbOK,
       {{"Yes to &All", 14, false, false}, {"N&o to All", 13, false, false}}},
      {{}, mbCancel, mbOK, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown.size());
    TFraDynamicButtons frame;
    frame.SetupButtonsBySet(c.Set, c.Cancel, c.Default);
    EXPECT_EQ(DynamicButtonsShown(frame), c.Shown);
  }
  TFraDynamicButtons frame;
  EXPECT_EQ(DynamicButtonsShown(frame),
            (std::vector<TDynamicButtonsShown>{{"OK", 1, true, false}, {"Cancel", 2, false, true}}))
      << "the stored set";
  // Six kinds do not fit the five buttons, and a set that is too large raises.
  ExpectRaises<EQDException>(
      [&] {
        frame.SetupButtonsBySet({mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbHelp}, mbCancel,
                                mbOK);
      },
      kTooManyButtons);
}

TEST_F(DynamicButtonsTest, ListsOfKindsIdsAndCaptionsShowOneButtonPerEntry) {
  using enum TMsgDlgBtn;
  TFraDynamicButtons frame;
  // Here the order given is kept. The sixth kind, mbAbort, is dropped without an error, unlike in
  // a set, and Cancel gets its cancel role without being named for it.
  frame.SetupButtonsByButton({mbNo, mbYes, mbCancel, mbOK, mbHelp, mbAbort}, mbYes);
  EXPECT_EQ(DynamicButtonsShown(frame),
            (std::vector<TDynamicButtonsShown>{{"&No", 7, false, false},
                                               {"&Yes", 6, true, false},
                                               {"Cancel", 2, false, true},
                                               {"OK", 1, false, false},
                                               {"&Help", 0, false, false}}))
      << "a kind past the fifth is ignored; the stored set's roles are gone";

  TFraDynamicButtons byIndex;
  // The second argument is the position of the default button, counted from 0, so 1 makes "Later"
  // the default and leaves OK without the role.
  byIndex.SetupButtonsByIndex({TButtonEntry::OfId(1), TButtonEntry::OfText("Later")}, 1);
  const std::vector<TDynamicButtonsShown> later = DynamicButtonsShown(byIndex);
  ASSERT_EQ(later.size(), 2u) << "three buttons hidden";
  EXPECT_EQ(later[0], (TDynamicButtonsShown{"OK", 1, false, false}));
  EXPECT_EQ(later[1].Caption, "Later");
  EXPECT_TRUE(later[1].Default);
  ExpectRaises<EQDException>([&] { byIndex.SetupButtonsByIndex({TButtonEntry::OfId(9)}, 0); },
                             "FindButtonCaption failed to find id=9");
  ExpectRaises<EQDException>(
      [&] { byIndex.SetupButtonsByIndex({TButtonEntry::OfKind(TButtonEntry::vtExtended)}, 0); },
      "Unsuppored parameter type 3");
  // The same frame takes a new set-up after two failed ones; id 2 brings the cancel role with it.
  byIndex.SetupButtonsByIndex({TButtonEntry::OfId(2), TButtonEntry::OfChar('X')}, -1);
  EXPECT_TRUE(DynamicButtonsShown(byIndex)[0].Cancel);
  EXPECT_EQ(DynamicButtonsShown(byIndex)[1].Caption, "X");

  TFraDynamicButtons custom;
  // Custom buttons return their position, so "Stop" gives 2, which elsewhere is Cancel's result,
  // yet it has no cancel role.
  custom.SetupCustomButtons({"Keep", "Change", "Stop"}, 2);
  EXPECT_EQ(DynamicButtonsShown(custom),
            (std::vector<TDynamicButtonsShown>{
                {"Keep", 0, false, false}, {"Change", 1, false, false}, {"Stop", 2, true, false}}));
  EXPECT_FALSE(custom.Buttons(3)->isVisibleTo(&custom));
  EXPECT_FALSE(custom.Buttons(4)->isVisibleTo(&custom));
  custom.Buttons(1)->click();
  EXPECT_EQ(custom.ClickedButton(), custom.Buttons(1));
  // Valid positions are 0 to 4; the neighbours on both sides raise.
  ExpectRaises<ERangeError>([&] { custom.Buttons(5); }, "Range check error");
  ExpectRaises<ERangeError>([&] { custom.Buttons(-1); }, "Range check error");
}

TEST(AttachDataTest, TheDisplayNameIsTheFileNameAndWholeKilobytes) {
  struct Case {
    const char* Path;
    std::int32_t Size;
    const char* Shown;
  };
  // The size is divided by 1024 and rounded down: 1023 gives 0K and 2047 gives 1K. A path ending
  // in a slash has an empty file name, which leaves the leading space in " (4K)".
  const Case cases[] = {{"/home/jo/letters/report.pdf", 10240, "report.pdf (10K)"},
                        {"/tmp/a.txt", 1023, "a.txt (0K)"},
                        {"b.txt", 2047, "b.txt (1K)"},
                        {"/srv/x/", 4096, " (4K)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    TAttachData data(c.Path);
    data.SetSize(c.Size);
    EXPECT_EQ(data.DisplayName(), c.Shown);
  }
}

}  // namespace
}  // namespace halyard
