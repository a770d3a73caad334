/*
 * Fills a tick list from an order-number list, runs it as a modal dialog and, on OK, sets each
 * order's flag from its line. Execute drives the sequence: build, ReadOrders, attach to the owner
 * window, exec. SelectOrderNumbers goes the same way with the model's own list. ForderList joins
 * the two halves, since filling and writing back both walk it by index and no line stores its
 * order.
 */
#include "dialogs_ui/orders/FManageOrderNumbers.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>
#include <memory>

#include "controls_ui/ebButtons.h"
#include "dialogs_ui/DialogActions.h"
#include "editing/HL7EditingModel.h"
#include "hl7client/orders/OrderNumbers.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TfrmManageOrderNumbers::TfrmManageOrderNumbers(QWidget* parent) : QDialog(parent) {
  setObjectName("frmManageOrderNumbers");
  setWindowTitle(kManageOrderNumbersCaption);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  lbOrders = new QListWidget(this);
  lbOrders->setObjectName("lbOrders");
  actOK = new QAction("&OK", this);
  actOK->setObjectName("actOK");
  connect(actOK, &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { actOKExecute(); }); });
  ebButtons1 = new TebButtons(this);
  ebButtons1->setObjectName("ebButtons1");
  ebButtons1->SetAddButton(false);
  ebButtons1->SetDeleteButton(false);
  ebButtons1->SetOKButton(true);
  ebButtons1->SetCancelButton(true);
  ebButtons1->SetOK_Caption(actOK->text());
  ebButtons1->SetDefaultButton(true);
  ebButtons1->SetButtonAction(TebButtons::biOK, actOK);
  ebButtons1->SetOnCancelButtonClick([this](TebButtons*) { ebButtons1CancelButtonClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbOrders, 1);
  layout->addWidget(ebButtons1);
  resize(420, 300);
}

void TfrmManageOrderNumbers::ReadOrders(const TRef<IOrderNumberList>& anOrderList) {
  ForderList = anOrderList;
  // Emptying first lets a second call replace the lines instead of adding to them, which would
  // break the match of line and order.
  lbOrders->clear();
  const std::int32_t count = ForderList ? ForderList->Count() : 0;
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IOrderNumber> order = ForderList->GetOrder(index);
    auto* line = new QListWidgetItem(QString::fromStdString(order->DisplayString()), lbOrders);
    // The flags leave out Qt::ItemIsEditable, so the order text can be ticked but not changed in
    // place.
    line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    line->setCheckState(order->GetSelected() ? Qt::Checked : Qt::Unchecked);
  }
  if (lbOrders->count() > 0) lbOrders->setCurrentRow(0);
}

void TfrmManageOrderNumbers::actOKExecute() {
  // The lines were made from the list in its order; a list that no longer has as many orders
  // gets only the lines it still has.
  const std::int32_t count = ForderList ? ForderList->Count() : 0;
  for (int line = 0; line < lbOrders->count() && line < count; ++line)
    ForderList->GetOrder(line)->SetSelected(lbOrders->item(line)->checkState() == Qt::Checked);
  accept();
}

void TfrmManageOrderNumbers::ebButtons1CancelButtonClick() {
  reject();
}

void TfrmManageOrderNumbers::keyPressEvent(QKeyEvent* event) {
  // The button bar sees the key first and QDialog gets what KeyDown refuses, so one key press is
  // not acted on by both.
  if (!ebButtons1->KeyDown(event->key())) QDialog::keyPressEvent(event);
}

bool TfrmManageOrderNumbers::Execute(const TRef<IOrderNumberList>& anOrderList) {
  auto dialog = std::make_unique<TfrmManageOrderNumbers>(QApplication::activeWindow());
  dialog->ReadOrders(anOrderList);
  BelongToWindow(*dialog, DialogOwnerWindow());
  return dialog->exec() == QDialog::Accepted;
}

bool TfrmManageOrderNumbers::SelectOrderNumbers(THL7EditingModel& model) {
  return Execute(model.OrderNumberManager());
}

}  // namespace halyard
