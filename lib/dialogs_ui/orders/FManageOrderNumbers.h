// "Select Orders to mark as complete": one tick box per open order of the patient, in the order
// list's own order, so that line i always stands for order i. Only OK writes the ticks back into
// the orders' Selected flags, all in one pass; Cancel and closing the window write none.
#pragma once

#include <QDialog>

#include "core/ebInterface.h"
#include "hl7client/orders/OrderNumbers.h"

class QAction;
class QListWidget;

namespace halyard {

class THL7EditingModel;
class TebButtons;

inline constexpr const char* kManageOrderNumbersCaption = "Select Orders to mark as complete";

class TfrmManageOrderNumbers : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmManageOrderNumbers(QWidget* parent = nullptr);

  // Shows the orders of `anOrderList` modally; true when the dialog closed with OK. A null list
  // shows an empty dialog whose OK changes nothing.
  static bool Execute(const TRef<IOrderNumberList>& anOrderList);
  // The editing model's entry: the dialog over the model's order-number list.
  static bool SelectOrderNumbers(THL7EditingModel& model);

  // Keeps the list and shows one enabled line per order, ticked when the order is selected.
  void ReadOrders(const TRef<IOrderNumberList>& anOrderList);
  // Every line's tick becomes its order's Selected flag; then the dialog closes with OK.
  void actOKExecute();
  void ebButtons1CancelButtonClick();

  QListWidget* lbOrders = nullptr;
  TebButtons* ebButtons1 = nullptr;
  QAction* actOK = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TRef<IOrderNumberList> ForderList;
};

}  // namespace halyard
