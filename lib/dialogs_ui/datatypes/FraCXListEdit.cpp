#include "dialogs_ui/datatypes/FraCXListEdit.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

#include "controls_ui/HL7MenuButton.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "dialogs_ui/datatypes/FAddCX.h"
#include "dialogs_ui/datatypes/FAddCXDVACard.h"
#include "dialogs_ui/datatypes/FAddCXHealthFund.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/datasets/SortIntf.h"

namespace halyard {

namespace {

constexpr auto kFirstCXType = static_cast<int>(TCXType::cxNone);
constexpr auto kLastCXType = static_cast<int>(TCXType::cxAHPRARegistrationNumber);

TCXTypes DefaultCXTypes() {
  TCXTypes types;
  for (int kind = kFirstCXType; kind <= kLastCXType; ++kind) types.Include(TCXType(kind));
  for (TCXType hidden : {TCXType::cxQuandrel, TCXType::cxHomeQDPatientID,
                         TCXType::cxOtherQDPatientID, TCXType::cxExternal})
    types.Exclude(hidden);
  return types;
}

// Paints a line as the ID in bold and the kind's description beside it, in a column of its own
// while the ID is narrow.
class TCXLineDelegate : public TDataTypeRowDelegate {
 public:
  using TParts = std::function<std::pair<QString, QString>(int row)>;
  TCXLineDelegate(TParts parts, QObject* parent)
      : TDataTypeRowDelegate(parent), FParts(std::move(parts)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    PaintBackground(painter, option, index);
    const auto [id, description] = FParts(index.row());
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    QFont bold = option.font;
    bold.setBold(true);
    const QRect text = option.rect.adjusted(2, 0, 0, 0);
    painter->setFont(bold);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, id);
    const int idWidth = QFontMetrics(bold).horizontalAdvance(id);
    const int descriptionLeft = idWidth <= 98 ? 100 : idWidth + 20;
    painter->setFont(option.font);
    painter->drawText(text.adjusted(descriptionLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      description);
    painter->restore();
  }

 private:
  TParts FParts;
};

}  // namespace

bool IsDVAKind(TCXType cxType) {
  return cxType == TCXType::cxDVA || cxType == TCXType::cxDVAGold ||
         cxType == TCXType::cxDVAOrange || cxType == TCXType::cxDVAWhite;
}

TFraCXList::TFraCXList(QWidget* parent)
    : TDataTypeListFrame(THL7DataType::dtCXList, false, parent), FCXList(MakeRef<TCXDecoder>()) {
  setObjectName("FraCXList");
  mnuRevalidate = AddAction("Re-validate..", [this] {
    if (FValidateIHI) FValidateIHI(mnuRevalidate);
  });
  mnuRevalidate->setEnabled(false);
  ListBox()->addAction(mnuRevalidate);
  pmuCX = new QMenu(this);
  ContactDetailsAddButton = new THL7MenuButton(this);
  ContactDetailsAddButton->setText("&Add");
  ContactDetailsAddButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ContactDetailsAddButton->setFixedWidth(ContactDetailsAddButton->sizeHint().width() + 24);
  ContactDetailsAddButton->SetDropDownMenu(pmuCX);
  ButtonRow()->addWidget(ContactDetailsAddButton);
  actDelete = AddAction("&Delete", [this] { DeleteSelected(); });
  actEdit = AddAction("Edit...", [this] { EditSelected(); });
  actEdit->setToolTip("Edit this entry");
  AddButton(actDelete);
  AddButton(actEdit);
  connect(ListBox(), &QListView::clicked, this, [this] { UpdateActions(); });
  ListBox()->setItemDelegate(new TCXLineDelegate(
      [this](int row) {
        TRef<IHL7CX> cx = FCXList->GetItem(row);
        TCXType kind = TCXType::cxNone;
        return std::make_pair(QString::fromStdString(cx->GetIDNumber()),
                              QString::fromStdString(Trim(CXToDisplayText(cx, kind, false))));
      },
      this));
  SetAvailableCXTypes(DefaultCXTypes());
  UpdateActions();
}

void TFraCXList::SetCXList(const TRef<IHL7CXList>& value) {
  AssignCXList(value, FCXList);
  FCXList->Delete_Invalid_Items();
  RefreshContent();
}

void TFraCXList::SetAvailableCXTypes(const TCXTypes& value) {
  FAvailableCXTypes = value;
  AddCXTypestoMenu();
}

void TFraCXList::AddCXTypestoMenu() {
  pmuCX->clear();
  for (int kind = kFirstCXType; kind <= kLastCXType; ++kind) {
    const TCXType cxType = TCXType(kind);
    if (!FAvailableCXTypes.Contains(cxType)) continue;
    QAction* item = pmuCX->addAction(QString::fromStdString(CXTypeToDescription(cxType)));
    item->setData(kind);
    connect(item, &QAction::triggered, this, [this, cxType] { CXAddEvent(cxType); });
  }
}

TCXType TFraCXList::CurrentType() const {
  return GetCXType(FCXList->GetItem(ItemIndex()));
}

int TFraCXList::IconIndex(TCXType cxType) {
  switch (cxType) {
    case TCXType::cxQuandrel:
    case TCXType::cxHomeQDPatientID:
    case TCXType::cxOtherQDPatientID:
      return 0;
    case TCXType::cxMedicare:
      return 2;
    case TCXType::cxProviderNumber:
      return 3;
    case TCXType::cxDVA:
    case TCXType::cxDVAGold:
    case TCXType::cxDVAOrange:
    case TCXType::cxDVAWhite:
      return 1;
    case TCXType::cxPension:
    case TCXType::cxHCCard:
    case TCXType::cxSafetyNet:
      return 6;
    case TCXType::cxPKIKeyName:
      return 8;
    case TCXType::cxPKIFacilityKey:
      return 7;
    case TCXType::cxHealthFund:
      return 9;
    default:
      return 4;
  }
}

QString TFraCXList::RowText(int row) const {
  TRef<IHL7CX> cx = FCXList->GetItem(row);
  TCXType kind = TCXType::cxNone;
  const std::string description = Trim(CXToDisplayText(cx, kind, false));
  return QString::fromStdString(cx->GetIDNumber() + "    " + description);
}

void TFraCXList::LoadFromModelValue(const TRef<IInterface>& value) {
  SetCXList(Supports<IHL7CXList>(value));
}

void TFraCXList::UpdateActions() {
  const int index = ItemIndex();
  actEdit->setEnabled(index >= 0);
  actDelete->setEnabled(index >= 0);
  mnuRevalidate->setEnabled(index >= 0 &&
                            CurrentType() == TCXType::cxAUNationalUniqueIndividualIdentifier);
}

void TFraCXList::Changed() {
  if (Sorted()) SortHL7SortableList(FCXList, 0);
  TDataTypeListFrame::Changed();
  RefreshContent();
}

void TFraCXList::CXAddEvent(TCXType cxType) {
  if (cxType == TCXType::cxAUNationalUniqueIndividualIdentifier) {
    TRef<IHL7CX> existing;
    if (FCXList->FindCompatibleItem(cxType, existing)) {
      ShowMessageBox(
          TMsgDlgType::mtWarning,
          Format(kAlreadyHasIdentifier, {CXTypeToDescription(cxType)}) + "\n" + kDeleteOldIHI);
      return;
    }
  }
  AddCXType(cxType);
}

bool TFraCXList::AddCXType(TCXType cxType) {
  TRef<IHL7CX> cx;
  if (cxType == TCXType::cxHealthFund) {
    if (!TfrmAddCXHealthFund::AddCX(cx)) return false;
    ApplyUniqueStatusToCXList(cx, cxType);
  } else if (IsDVAKind(cxType)) {
    if (!TfrmAddCXDVACard::AddCX(cx, cxType, this)) return false;
    ApplySingleDVACardToCXList(cx);
  } else {
    if (!TfrmAddCX::AddCX(cxType, cx, TfrmAddCXViewMode::acxNormal)) return false;
    ApplyUniqueStatusToCXList(cx, cxType);
  }
  SaveToModel();
  Changed();
  RefreshContent();
  return true;
}

void TFraCXList::ApplyUniqueStatusToCXList(const TRef<IHL7CX>& cx, TCXType cxType) {
  if (!FCXUniqueStatusList.DoesCXTypeNeedToBeUnique(cxType)) {
    AddNewCXFirstInList(cx);
    return;
  }
  std::vector<int> existing;
  for (int index = 0; index < FCXList->GetCount(); ++index)
    if (TSpecificCX::isCompatibleCX(FCXList->GetItem(index), cxType)) existing.push_back(index);
  if (existing.empty()) {
    AddNewCXFirstInList(cx);
    return;
  }
  switch (AskYesNoCancel(Format(kIdentifiersAlreadyExist, {CXTypeToDescription(cxType)}))) {
    case TYesNoCancel::Yes:
      for (auto index = existing.rbegin(); index != existing.rend(); ++index)
        FCXList->Delete(*index);
      AddNewCXFirstInList(cx);
      break;
    case TYesNoCancel::No:
      AddNewCXFirstInList(cx);
      break;
    case TYesNoCancel::Cancel:
      break;
  }
}

void TFraCXList::ApplySingleDVACardToCXList(const TRef<IHL7CX>& cx) {
  for (int index = FCXList->GetCount() - 1; index >= 0; --index)
    if (IsDVAKind(GetCXType(FCXList->GetItem(index)))) FCXList->Delete(index);
  AddNewCXFirstInList(cx);
}

void TFraCXList::AddNewCXFirstInList(const TRef<IHL7CX>& cx) {
  int index = FCXList->GetCount();
  AssignCX(cx, FCXList->GetItem(index));
  for (; index > 0; --index) FCXList->Swap(index, index - 1);
}

void TFraCXList::ApplySummaryCXEdit(const TRef<IHL7CX>& cx, TCXType cxType) {
  for (int index = 0; index < FCXList->GetCount(); ++index)
    if (TSpecificCX::isCompatibleCX(FCXList->GetItem(index), cxType)) {
      AssignCX(cx, FCXList->GetItem(index));
      return;
    }
}

void TFraCXList::EditSelected() {
  const int index = ItemIndex();
  if (index < 0) return;
  TRef<IHL7CX> cx = FCXList->GetItem(index);
  const TCXType kind = CurrentType();
  bool edited = false;
  if (kind == TCXType::cxHealthFund)
    edited = TfrmAddCXHealthFund::EditCX(cx);
  else if (IsDVAKind(kind))
    edited = TfrmAddCXDVACard::EditCX(cx, this);
  else
    edited = TfrmAddCX::EditCX(kind, cx);
  if (!edited) return;
  SaveToModel();
  Changed();
  RefreshContent();
}

void TFraCXList::DeleteSelected() {
  const int index = ItemIndex();
  if (index < 0) return;
  FCXList->Delete(index);
  SaveToModel();
  Changed();
  RefreshContent();
  SetItemIndex(Count() > 0 ? 0 : -1);
}

}  // namespace halyard
