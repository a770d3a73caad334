// The control grid: panels stacked in order, moved by drops, deleted and inserted, updates that
// restore the current panel, the highlight of the focused panel, and its errors.
#include "controls_ui/ebControlGrid.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <map>

#include "core/Exception.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class TGridTestPanel : public TebControlPanel {
 public:
  // The width of 10 is only a start, since the grid stretches its panels; the height is what the
  // stacking checks count on.
  explicit TGridTestPanel(QWidget* parent, int height = 30, bool valid = true)
      : TebControlPanel(parent), FValid(valid) {
    resize(10, height);
  }
  void Initialise() override { ++Initialised; }
  bool isValid() override { return FValid; }
  // Shows whether the grid called Initialise: AddPanel does, InsertPanel does not.
  int Initialised = 0;

 private:
  bool FValid;
};

// The ids are joined without a separator, so single letters read as one word such as "BCA".
std::string GridOrder(const TebControlGrid& grid) {
  std::string order;
  for (const std::string& id : grid.Panels()) order += id;
  return order;
}

// Panels stacked without gaps from the top, as wide as the grid's view.
void ExpectGridStacked(TebControlGrid& grid) {
  // Each top must equal the sum of the heights above it. The viewport's width is used because the
  // grid's own would include its frame and any scroll bar.
  int top = 0;
  for (int i = 0; i < grid.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grid.GetPanel(i)->y(), top);
    EXPECT_EQ(grid.GetPanel(i)->width(), grid.viewport()->width());
    top += grid.GetPanel(i)->height();
  }
}

TEST(ebControlGrid, DropsMovePanelsBeforeOrAfterTheTarget) {
  EnsureApplication();
  const struct {
    char dragged;
    char target;
    bool upperHalf;
    // The dragged panel is taken out first and then put beside the target: A onto the lower half
    // of C leaves BC and gives BCA, onto the upper half BAC. Dropped on itself, a panel stays
    // where it is.
    const char* order;
  } cases[] = {
      {'A', 'C', false, "BCA"}, {'A', 'C', true, "BAC"}, {'C', 'A', true, "CAB"},
      {'C', 'A', false, "ACB"}, {'B', 'B', true, "ABC"}, {'A', 'B', false, "BAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.dragged) + " onto " + c.target);
    TebControlGrid grid;
    grid.resize(200, 150);
    std::map<char, TebControlPanel*> panels;
    for (char id : std::string("ABC")) {
      panels[id] = new TGridTestPanel(nullptr, 30);
      grid.AddPanel(std::string(1, id), panels[id]);
    }
    // The panels are 30 high, so 14 is the last line of the upper half and 15 the first of the
    // lower.
    grid.DropPanel(panels[c.dragged], panels[c.target], c.upperHalf ? 14 : 15);
    EXPECT_EQ(GridOrder(grid), c.order);
    ExpectGridStacked(grid);
  }
  TebControlGrid grid;
  auto* inside = new TGridTestPanel(nullptr);
  grid.AddPanel("in", inside);
  // Never added to the grid. A move that names a stranger, as the panel or as the target, must
  // change nothing and not raise.
  TGridTestPanel outside(nullptr);
  grid.MovePanel(&outside, inside, true);
  grid.MovePanel(inside, &outside, false);
  EXPECT_EQ(GridOrder(grid), "in");
}

TEST(ebControlGrid, AddingInsertingAndDeletingKeepThePanelsStacked) {
  EnsureApplication();
  TebControlGrid grid;
  grid.resize(200, 150);
  std::vector<TebControlPanel*> added;
  grid.onAddPanel = [&](TebControlGrid*, TebControlPanel* panel) { added.push_back(panel); };
  // Add makes its own panel and so needs a default class; AddPanel and InsertPanel are given one
  // and do not.
  ExpectRaisesPrefix<EAssertionFailed>([&] { grid.Add("x", 1); }, "No default panel Class Defined");
  grid.SetDefaultPanelClass([](QWidget* owner) { return new TGridTestPanel(owner, 20); });
  TebControlPanel* a = grid.Add("A", 7);
  // The false makes this panel invalid, which matters only when DeleteInvalidPanels runs further
  // down.
  auto* b = new TGridTestPanel(nullptr, 40, false);
  grid.AddPanel("B", b);
  EXPECT_EQ(a->Tag(), 7);
  EXPECT_EQ(b->Initialised, 1);
  EXPECT_EQ(added, (std::vector<TebControlPanel*>{a, b}));
  auto* first = new TGridTestPanel(nullptr, 25);
  // Unlike AddPanel, inserting neither initialises the panel nor fires onAddPanel, so the list of
  // added panels stays at two.
  grid.InsertPanel("Z", 0, first);
  EXPECT_EQ(first->Initialised, 0);
  EXPECT_EQ(added.size(), 2u);
  EXPECT_EQ(GridOrder(grid), "ZAB");
  // Z is 25 high and A 20, so A moves down to 25 and B to 45.
  EXPECT_EQ(a->y(), 25);
  EXPECT_EQ(b->y(), 45);
  ExpectGridStacked(grid);
  // Ids are found regardless of case: "b" finds the panel added as "B".
  EXPECT_EQ(grid.IndexOf("b"), 2);
  EXPECT_EQ(grid.IndexOf("missing"), -1);
  grid.SwapPanels(0, 2);
  EXPECT_EQ(GridOrder(grid), "BAZ");
  ExpectGridStacked(grid);
  grid.DeleteInvalidPanels();
  EXPECT_EQ(GridOrder(grid), "AZ");
  ExpectGridStacked(grid);
  // With false the panel is taken out and hidden but not freed. It then belongs to the caller,
  // hence the delete below.
  TebControlPanel* kept = grid.DeletePanel(1, false);
  EXPECT_EQ(kept, first);
  EXPECT_FALSE(kept->isVisible());
  delete kept;
  // One panel is left, so 0 is the only valid index and 1 lies just past the end.
  for (int bad : {-1, 1, 5}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(grid.GetPanel(bad), EListError);
    EXPECT_THROW(grid.DeletePanel(bad, true), EListError);
    EXPECT_THROW(grid.SwapPanels(0, bad), EListError);
  }
  grid.DeleteAllPanels();
  EXPECT_EQ(grid.Count(), 0);
  ExpectRaises<Exception>([&] { grid.SetPanelClassName("TNoSuchPanel"); },
                          "Class TNoSuchPanel not found");
  // Registration is static, so the name is known to the class and not just to this grid. The
  // height of 33 tells the registered maker from the earlier default, which gives 20.
  TebControlGrid::RegisterControlPanelClass(
      "TGridTestPanel", [](QWidget* owner) { return new TGridTestPanel(owner, 33); });
  grid.SetPanelClassName("TGridTestPanel");
  EXPECT_EQ(grid.Add("N", 0)->height(), 33);
}

TEST(ebControlGrid, AnUpdateHoldsThePanelsAndThenRestoresTheCurrentOne) {
  EnsureApplication();
  TebControlGrid grid;
  // Six panels of 30 need 180 in a view at most 80 high, so bringing one into view takes real
  // scrolling.
  grid.resize(200, 80);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  for (int i = 0; i < 6; ++i)
    grid.AddPanel(std::string(1, char('A' + i)), new TGridTestPanel(nullptr, 30));
  grid.GetPanel(4)->setFocus();
  // Focus changes need a shown window and handled events, so the index is read only after both.
  QApplication::processEvents();
  EXPECT_EQ(grid.ItemIndex(), 4);
  grid.BeginUpdate();
  grid.DeletePanel(0, true);
  grid.DeletePanel(0, true);
  // C is first in the list already but keeps its old top of 60 until the update ends.
  EXPECT_EQ(grid.GetPanel(0)->y(), 60);  // not moved yet
  grid.EndUpdate();
  grid.RepositionPanels(0);
  ExpectGridStacked(grid);
  // Fewer panels remain than the current index: the last one is current, focused and in view.
  EXPECT_EQ(GridOrder(grid), "CDEF");
  // The current index is kept as a number and does not follow its panel: E was current at 4 and
  // now stands at 2, while the index is cut to 3, which is F.
  EXPECT_EQ(grid.ItemIndex(), 3);
  EXPECT_TRUE(grid.GetPanel(3)->hasFocus());
  EXPECT_EQ(grid.GetPanel(3)->palette().color(QPalette::Window), grid.RowSelectColour());
  EXPECT_NE(grid.GetPanel(2)->palette().color(QPalette::Window), grid.RowSelectColour());
  // A panel's y counts from the top of the scrolled content, so the scroll value is taken off to
  // get its place in the view. F starts at 90 and ends at 120, below the view unless the grid has
  // scrolled.
  const int shownTop = grid.GetPanel(3)->y() - grid.verticalScrollBar()->value();
  EXPECT_GE(shownTop, 0);
  EXPECT_LE(shownTop + 30, grid.viewport()->height());
  // Focus moving on gives the colour back.
  grid.GetPanel(1)->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(grid.ItemIndex(), 1);
  EXPECT_EQ(grid.GetPanel(3)->palette().color(QPalette::Window),
            grid.Content()->palette().color(QPalette::Window));
}

// Rows that host frames hear of a focus move from one row to another in either order: the row
// left after the new one was entered leaves the new one current.
TEST(ebControlGrid, ARowLeftAfterTheNextWasEnteredKeepsTheNextCurrent) {
  EnsureApplication();
  TebControlGrid grid;
  for (int i = 0; i < 3; ++i)
    grid.AddPanel(std::string(1, char('A' + i)), new TGridTestPanel(nullptr, 30));
  grid.PanelEntered(grid.GetPanel(0), true);
  grid.PanelEntered(grid.GetPanel(2), true);
  // Leaving clears the current index only when the panel left is the current one. Clearing it
  // every time would lose panel 2, which was entered before panel 0 was left.
  grid.PanelExited(grid.GetPanel(0));
  EXPECT_EQ(grid.ItemIndex(), 2);
  grid.PanelExited(grid.GetPanel(2));
  EXPECT_EQ(grid.ItemIndex(), -1);
}

}  // namespace
}  // namespace halyard
