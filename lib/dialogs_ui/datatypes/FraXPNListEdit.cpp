#include "dialogs_ui/datatypes/FraXPNListEdit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListView>
#include <QToolButton>

#include "dialogs_ui/datatypes/FXPNEdit.h"
#include "dialogs_ui/datatypes/FraXADListEdit.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/datasets/SortIntf.h"

namespace halyard {

TFraXPNList::TFraXPNList(QWidget* parent)
    : TDataTypeListFrame(THL7DataType::dtXPNList, true, parent), FXPNList(MakeRef<TXPNDecoder>()) {
  setObjectName("FraXPNList");
  actDelete = AddAction("&Delete", [this] { DeleteSelected(); });
  actEdit = AddAction("&Edit", [this] { Edit(); });
  actInsert = AddAction("&Insert", [this] { Insert(); });
  actMoveUp = AddAction("Move &Up", [this] { Move(-1); });
  actMoveUp->setToolTip("Move this entry up");
  actMoveDown = AddAction("Move &Down", [this] { Move(1); });
  actMoveDown->setToolTip("Move this entry down");
  actLookup = AddAction("&Lookup", [this] { Lookup(); });
  actLookup->setToolTip("Lookup an existing patient");
  ListBox()->addActions({actMoveUp, actMoveDown});
  int place = 0;
  for (QAction* move : {actMoveUp, actMoveDown}) {
    auto* button = new QToolButton(this);
    button->setDefaultAction(move);
    ButtonRow()->insertWidget(place++, button);
  }
  AddButton(actDelete);
  AddButton(actEdit);
  AddButton(actInsert);
  AddButton(actLookup);
  UpdateActions();
}

QString TFraXPNList::RowText(int row) const {
  TRef<IHL7XPN> xpn = FXPNList->GetItem(row);
  return QString::fromStdString(XPNToDisplayText(xpn) + " (" +
                                HL7TableDescription("200", xpn->GetNameTypeCode()) + ")");
}

void TFraXPNList::SetXPNList(const TRef<IHL7XPNList>& value) {
  AssignXPNList(value, FXPNList);
  FXPNList->Delete_Invalid_Items();
  RefreshContent();
}

void TFraXPNList::Changed() {
  if (Sorted()) SortHL7SortableList(FXPNList, 0);
  TDataTypeListFrame::Changed();
}

void TFraXPNList::LoadFromModelValue(const TRef<IInterface>& value) {
  SetXPNList(Supports<IHL7XPNList>(value));
}

void TFraXPNList::UpdateActions() {
  const int index = ItemIndex();
  const int count = Count();
  actInsert->setEnabled(static_cast<bool>(FXPNList));
  actEdit->setEnabled(index >= 0);
  actDelete->setEnabled(index >= 0);
  actMoveUp->setEnabled(count >= 2 && index > 0);
  actMoveDown->setEnabled(count >= 2 && index >= 0 && index < count - 1);
}

void TFraXPNList::Append(const TRef<IHL7XPN>& xpn) {
  AssignXPN(xpn, FXPNList->GetItem(FXPNList->GetCount()));
  SaveSignalRefresh();
}

void TFraXPNList::Insert() {
  TRef<IHL7XPN> xpn = MakeRef<TDefaultXPN>();
  if (TFrmXPNEdit::EditXPN(xpn, true)) Append(xpn);
}

void TFraXPNList::Edit() {
  const int index = ItemIndex();
  if (index < 0) return;
  TRef<IHL7XPN> copy = DetachedXPNCopy(FXPNList->GetItem(index));
  if (!TFrmXPNEdit::EditXPN(copy, true)) return;
  const int selected = ItemIndex();
  AssignXPN(copy, FXPNList->GetItem(selected >= 0 ? selected : index));
  SaveSignalRefresh();
}

void TFraXPNList::DeleteSelected() {
  const int index = ItemIndex();
  if (index < 0) return;
  FXPNList->Delete(index);
  SaveSignalRefresh();
  SetItemIndex(Count() > 0 ? 0 : -1);
}

void TFraXPNList::Move(int step) {
  const int index = ItemIndex();
  const int target = index + step;
  if (index < 0 || target < 0 || target >= Count()) return;
  FXPNList->Swap(index, target);
  SetItemIndex(target);
  SaveSignalRefresh();
}

void TFraXPNList::Lookup() {
  if (TRef<IHL7XPN> name = LookupPatientName(this)) Append(name);
}

}  // namespace halyard
