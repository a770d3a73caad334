// "Select Orders to mark as complete" through the editing model's order-number look-up: the
// lines follow the order list, OK (button or F6) writes every tick back, Cancel and closing the
// window write none, and the model's OBR-2 follows the first chosen order.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QListWidget>
#include <QTest>
#include <string>
#include <vector>

#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "editing/EditingOrderNumbersFake.h"
#include "dialogs_ui/EditingModelDialogsUI.h"
#include "dialogs_ui/orders/FManageOrderNumbers.h"
#include "editing/HL7EditingModel.h"

namespace halyard {

namespace {

// The first two end the dialog with OK and the last two without it. Each row of the case table
// picks one, and the switch in the modal answer turns it into a click, a key press or a close.
enum class TOrderDialogClose { ButtonOK, KeyF6, ButtonCancel, CloseWindow };

}  // namespace

// The model reaches the dialog through hooks shared by the whole process, so the fixture installs
// them for each test and takes them out again.
class ManageOrderNumbersTest : public TDataTypeEditorsTest {
 protected:
  void SetUp() override {
    TDataTypeEditorsTest::SetUp();
    SetEditingModelDialogs(CreateEditingModelDialogsUI());
    EditingModelDialogEntries().selectOrderNumbers = &TfrmManageOrderNumbers::SelectOrderNumbers;
  }
  // Undoes SetUp in reverse, before the base fixture goes, so that no later test finds this dialog
  // still hooked in.
  void TearDown() override {
    SetEditingModelDialogs(nullptr);
    EditingModelDialogEntries() = {};
    TDataTypeEditorsTest::TearDown();
  }
};

TEST_F(ManageOrderNumbersTest, TicksReachTheOrdersOnlyOnOKAndTheFirstChosenBecomesOBR2) {
  struct Case {
    const char* name;
    // before, ticks and after need the same length, as row n of each speaks of order n; a shorter
    // ticks would be indexed past its end.
    std::vector<bool> before;  // one order per flag: "ORD1", "ORD2" ...
    std::vector<bool> ticks;   // what the user leaves ticked
    TOrderDialogClose close;
    bool accepted;
    std::vector<bool> after;
    // Empty after an OK with nothing ticked, even for an empty list. "KEPT" is the value set
    // before the look-up, so it shows that OBR-2 was not touched.
    std::string placer;  // OBR-2's entity identifier afterwards
  };
  // First means first in the list, not first ticked: in the F6 case ORD2 starts ticked and ORD1 is
  // added, giving {true, true, false}, and OBR-2 becomes ORD1.
  const std::vector<Case> cases = {
      {"an empty list", {}, {}, TOrderDialogClose::ButtonOK, true, {}, ""},
      {"one of three ticked",
       {false, false, false},
       {false, true, false},
       TOrderDialogClose::ButtonOK,
       true,
       {false, true, false},
       "ORD2"},
      {"every tick removed",
       {true, true, true},
       {false, false, false},
       TOrderDialogClose::ButtonOK,
       true,
       {false, false, false},
       ""},
      {"F6 presses OK",
       {false, true, false},
       {true, true, false},
       TOrderDialogClose::KeyF6,
       true,
       {true, true, false},
       "ORD1"},
      {"Cancel after changes",
       {true, false, true},
       {false, true, false},
       TOrderDialogClose::ButtonCancel,
       false,
       {true, false, true},
       "KEPT"},
      {"the window closed",
       {false, true, false},
       {true, false, true},
       TOrderDialogClose::CloseWindow,
       false,
       {false, true, false},
       "KEPT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TFakeOrderNumberList> orders = MakeRef<TFakeOrderNumberList>();
    for (std::size_t index = 0; index < c.before.size(); ++index)
      orders->Add("ORD" + std::to_string(index + 1), "Test " + std::to_string(index + 1),
                  c.before[index]);
    THL7EditingModel model;
    model.SetOrderNumberManager(orders);
    model.OBR()->GetPlacer_Order_No()->SetEntityIdentifier("KEPT");

    std::vector<std::string> lines;
    std::vector<bool> shownTicks;
    bool answered = false;
    // Set up before the look-up, because the modal dialog holds that call until this answer closes
    // it.
    AnswerNextModal([&](QWidget& window) {
      auto& dialog = dynamic_cast<TfrmManageOrderNumbers&>(window);
      answered = true;
      EXPECT_EQ(dialog.windowTitle().toStdString(), "Select Orders to mark as complete");
      for (int row = 0; row < dialog.lbOrders->count(); ++row) {
        QListWidgetItem* line = dialog.lbOrders->item(row);
        lines.push_back(line->text().toStdString());
        // Read before the tick is changed below, so it records what the dialog opened with.
        shownTicks.push_back(line->checkState() == Qt::Checked);
        EXPECT_TRUE(line->flags() & Qt::ItemIsEnabled);
        // The cancelling cases leave ticks that differ from before, so a write-back on Cancel
        // would show in Flags().
        line->setCheckState(c.ticks[static_cast<std::size_t>(row)] ? Qt::Checked : Qt::Unchecked);
      }
      switch (c.close) {
        case TOrderDialogClose::ButtonOK:
          ClickOK(dialog);
          break;
        case TOrderDialogClose::KeyF6:
          // The key goes to the list, not the window, so F6 has to work from inside it.
          QTest::keyClick(dialog.lbOrders, Qt::Key_F6);
          break;
        case TOrderDialogClose::ButtonCancel:
          ClickCancel(dialog);
          break;
        case TOrderDialogClose::CloseWindow:
          dialog.close();
          break;
      }
      if (dialog.isVisible()) dialog.reject();  // never leave the loop waiting
    });
    model.LookupPossibleOrderNumbers();
    // Without this, a look-up that opened no dialog would skip the checks inside the answer
    // unnoticed.
    ASSERT_TRUE(answered);
    EXPECT_EQ(shownTicks, c.before) << "lines start with the orders' own flags";
    // Fatal on a mismatch, since the loop below uses each line's index to fetch an order.
    ASSERT_EQ(lines.size(), c.before.size());
    for (std::size_t index = 0; index < lines.size(); ++index)
      EXPECT_EQ(lines[index], orders->GetOrder(static_cast<std::int32_t>(index))->DisplayString())
          << "line " << index << " stands for order " << index;
    EXPECT_EQ(orders->Flags(), c.after);
    EXPECT_EQ(orders->RetrieveCalls, 0) << "orders already read are not asked for again";
    EXPECT_EQ(model.OBR()->GetPlacer_Order_No()->GetEntityIdentifier(), c.placer);
  }
}

TEST_F(ManageOrderNumbersTest, ExecuteReportsOKAndCancelAndANullListShowsNothing) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    // Starts at -1 so that a dialog that never opened is not mistaken for one with 0 lines.
    int lineCount = -1;
    AnswerNextModal([&](QWidget& window) {
      auto& dialog = dynamic_cast<TfrmManageOrderNumbers&>(window);
      lineCount = dialog.lbOrders->count();
      if (ok)
        ClickOK(dialog);
      else
        ClickCancel(dialog);
    });
    // With no orders to write to, the result still tells OK (true) from Cancel (false).
    EXPECT_EQ(TfrmManageOrderNumbers::Execute(nullptr), ok);
    EXPECT_EQ(lineCount, 0);
  }
}

}  // namespace halyard
