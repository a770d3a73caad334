#include "dialogs_ui/datatypes/FraXADListEdit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListView>
#include <QToolButton>

#include "convert/ebPIDCleaner.h"
#include "core/Exception.h"
#include "dialogs_ui/datatypes/FXADEdit.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/caches/DLookupTables.h"

namespace halyard {

std::string HL7TableDescription(const char* table, const std::string& code) {
  if (code.empty()) return {};
  try {
    return GetHL7TableLookup()->CodeDescription(table, code);
  } catch (const Exception&) {
    return code;
  }
}

TFraXADList::TFraXADList(QWidget* parent)
    : TDataTypeListFrame(THL7DataType::dtXADList, false, parent), FXADList(MakeRef<TXADDecoder>()) {
  setObjectName("FraXADList");
  actDelete = AddAction("&Delete", [this] { DeleteSelected(); });
  actEdit = AddAction("&Edit", [this] { Edit(); });
  actInsert = AddAction("&Insert", [this] { Insert(); });
  actMoveUp = AddAction("Move &Up", [this] { Move(-1); });
  actMoveUp->setToolTip("Move this entry up");
  actMoveDown = AddAction("Move &Down", [this] { Move(1); });
  actMoveDown->setToolTip("Move this entry down");
  actClean = AddAction("Rationalise", [this] { Clean(); });
  ListBox()->addActions({actMoveUp, actMoveDown, actClean});
  int place = 0;
  for (QAction* move : {actMoveUp, actMoveDown}) {
    auto* button = new QToolButton(this);
    button->setDefaultAction(move);
    ButtonRow()->insertWidget(place++, button);
  }
  AddButton(actDelete);
  AddButton(actEdit);
  AddButton(actInsert);
  connect(ListBox(), &QListView::doubleClicked, this, [this] {
    if (ItemIndex() >= 0) Edit();
  });
  UpdateActions();
}

QString TFraXADList::RowText(int row) const {
  TRef<IHL7XAD> xad = FXADList->GetItem(row);
  const std::string text =
      XADToDisplayText(xad, false) + " (" + HL7TableDescription("190", xad->GetAddressType()) + ")";
  return QString::fromStdString(text);
}

void TFraXADList::SetXADList(const TRef<IHL7XADList>& value) {
  AssignXADList(value, FXADList);
  FXADList->Delete_Invalid_Items();
  Changed();
  RefreshContent();
}

int TFraXADList::AddNewXAD(const TRef<IHL7XAD>& xad) {
  const int index = FXADList->GetCount();
  AssignXAD(xad, FXADList->GetItem(index), THL7Version::hl7v2_3_1);
  RefreshContent();
  return index;
}

void TFraXADList::LoadFromModelValue(const TRef<IInterface>& value) {
  SetXADList(Supports<IHL7XADList>(value));
}

void TFraXADList::LoadFromModel() {
  TDataTypeListFrame::LoadFromModel();
  if (Count() > 0) SetItemIndex(0);
}

void TFraXADList::UpdateActions() {
  const int index = ItemIndex();
  actInsert->setEnabled(static_cast<bool>(FXADList));
  actEdit->setEnabled(index >= 0);
  actDelete->setEnabled(index >= 0);
  actMoveUp->setEnabled(index > 0);
  actMoveDown->setEnabled(index >= 0 && index < Count() - 1);
  actClean->setEnabled(FXADList->GetCount() > 0);
}

void TFraXADList::Insert() {
  TRef<IHL7XAD> xad = MakeRef<TDefaultXAD>();
  if (!TfrmXADEdit::EditXAD(xad)) return;
  int index = AddNewXAD(xad);
  // Swapped up from the end, so the new address is first and the others keep their order.
  for (; index > 0; --index) FXADList->Swap(index, index - 1);
  SaveSignalRefresh();
  SetItemIndex(0);
}

void TFraXADList::Edit() {
  const int index = ItemIndex();
  if (index < 0) return;
  TfrmXADEdit::EditXAD(FXADList->GetItem(index));
  SaveToModel();
  RefreshContent();
  Changed();
  SetItemIndex(index);
}

void TFraXADList::DeleteSelected() {
  const int index = ItemIndex();
  if (index < 0) return;
  FXADList->Delete(index);
  SaveSignalRefresh();
  SetItemIndex(Count() > 0 ? 0 : -1);
}

void TFraXADList::Move(int step) {
  const int index = ItemIndex();
  const int target = index + step;
  if (index < 0 || target < 0 || target >= Count()) return;
  FXADList->Swap(index, target);
  SaveSignalRefresh();
  SetItemIndex(target);
}

void TFraXADList::Clean() {
  const int index = ItemIndex();
  if (!CreateAddressCleaner()->CleanXADlist(FXADList)) return;
  SaveSignalRefresh();
  SetItemIndex(index < Count() ? index : Count() - 1);
}

}  // namespace halyard
