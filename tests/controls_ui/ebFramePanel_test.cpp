// The grid row that hosts one frame: the frame takes the row's width, the row the frame's height,
// and the row is the grid's current one while the focus is inside its frame.
#include "controls_ui/ebFramePanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class THostingTestPanel : public TebFramePanel {
 public:
  explicit THostingTestPanel(QWidget* parent = nullptr) : TebFramePanel(parent) {}
  void Initialise() override {
    if (Frame) return;
    Frame = new QFrame(this);
    Edit = new QLineEdit(Frame);
    Frame->resize(10, 40);
    HostFrame(Frame);
  }
  QFrame* Frame = nullptr;
  QLineEdit* Edit = nullptr;
};

struct ApplicationFirst {
  ApplicationFirst() { EnsureApplication(); }
};

// A window with a line edit above a grid of three hosting rows.
struct FramePanelGrid : ApplicationFirst {
  FramePanelGrid() {
    auto* layout = new QVBoxLayout(&Window);
    layout->addWidget(&Outside);
    layout->addWidget(Grid);
    Window.resize(300, 400);
    for (int i = 0; i < 3; ++i) {
      Rows[i] = new THostingTestPanel;
      Grid->AddPanel(std::string(1, char('A' + i)), Rows[i]);
    }
    Window.show();
    Grid->UpdatepanelWidths();
  }
  QWidget Window;
  QLineEdit Outside;
  TebControlGrid* Grid = new TebControlGrid(&Window);
  THostingTestPanel* Rows[3] = {};
};

TEST(ebFramePanel, TheFrameTakesTheRowsWidthAndTheRowTheFramesHeight) {
  FramePanelGrid f;
  QApplication::processEvents();
  for (THostingTestPanel* row : f.Rows) {
    EXPECT_EQ(row->Frame->pos(), QPoint(0, 0));
    EXPECT_EQ(row->height(), 40);
    EXPECT_EQ(row->Frame->width(), row->width());
    EXPECT_EQ(row->width(), f.Grid->viewport()->width());
  }

  // A frame that grows takes its row with it, and the rows below move down.
  f.Rows[1]->Frame->resize(f.Rows[1]->Frame->width(), 90);
  QApplication::processEvents();
  EXPECT_EQ(f.Rows[1]->height(), 90);
  EXPECT_EQ(f.Rows[2]->y(), 130);

  // A wider grid widens the rows and so their frames.
  f.Window.resize(500, 400);
  QApplication::processEvents();
  f.Grid->UpdatepanelWidths();
  for (THostingTestPanel* row : f.Rows) EXPECT_EQ(row->Frame->width(), row->width());
  EXPECT_EQ(f.Rows[0]->width(), f.Grid->viewport()->width());
}

TEST(ebFramePanel, TheRowIsCurrentWhileTheFocusIsInsideItsFrame) {
  FramePanelGrid f;
  f.Window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window));

  f.Rows[1]->Edit->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(f.Grid->ItemIndex(), 1);
  EXPECT_EQ(f.Rows[1]->palette().color(QPalette::Window), f.Grid->RowSelectColour());

  // From one row's frame into another's, whichever row hears of it first.
  for (int to : {2, 0, 1}) {
    SCOPED_TRACE(to);
    f.Rows[to]->Edit->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(f.Grid->ItemIndex(), to);
    for (int i = 0; i < 3; ++i)
      if (i != to) {
        EXPECT_EQ(f.Rows[i]->palette().color(QPalette::Window),
                  f.Grid->Content()->palette().color(QPalette::Window));
      }
  }

  // Out of the grid: no row is current.
  f.Outside.setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(f.Grid->ItemIndex(), -1);
  EXPECT_EQ(f.Rows[1]->palette().color(QPalette::Window),
            f.Grid->Content()->palette().color(QPalette::Window));
}

}  // namespace
}  // namespace halyard
