#include "dialogs_ui/datatypes/FraXTNListEdit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPushButton>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/MessageOptionsConfig.h"
#include "controls_ui/HL7MenuButton.h"
#include "convert/ebPIDCleaner.h"
#include "core/Exception.h"
#include "dialogs_ui/datatypes/FXTNEdit.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/datasets/SortIntf.h"

namespace halyard {

namespace {

struct TXTNAddItem {
  const char* Caption;
  TXTNType Kind;
};

// The Add menu, in its order.
constexpr TXTNAddItem kXTNAddItems[] = {
    {"&Beeper...", TXTNType::xtBeeper},
    {"&Home Phone...", TXTNType::xtHomePhone},
    {"Home Mobile...", TXTNType::xtHomeMobile},
    {"H&ome Fax...", TXTNType::xtHomeFax},
    {"&E-mail...", TXTNType::xtEMail},
    {"Work &Fax..", TXTNType::xtWorkFax},
    {"&Work Phone...", TXTNType::xtWorkPhone},
    {"Work &Mobile..", TXTNType::xtWorkMobile},
    {"&X.400 Address...", TXTNType::xtX400},
    {"&Emergency Phone", TXTNType::xtEmergencyPhone},
    {"&Vacation Phone", TXTNType::xtVacationPhone},
    {"&Other Phone", TXTNType::xtOtherPhone},
};

// The model fields whose change reloads the list.
constexpr const char* kXTNFieldsToLoadOn[] = {"Phone_Home_AreaCode",
                                              "Phone_Home",
                                              "Phone_Work_AreaCode",
                                              "Phone_Work",
                                              "Email_Address",
                                              "Phone_Mobile",
                                              "Beeper",
                                              "Fax_Number",
                                              "Fax_Number_Area_Code"};

TXTNTypes DefaultXTNItems() {
  TXTNTypes types;
  for (int kind = static_cast<int>(TXTNType::xtHomePhone);
       kind <= static_cast<int>(TXTNType::xtX400); ++kind)
    types.Include(TXTNType(kind));
  return types;
}

bool TakesCountryCode(TXTNType kind) {
  return kind != TXTNType::xtOtherPhone && kind != TXTNType::xtEMail && kind != TXTNType::xtX400;
}

bool TakesAreaCode(TXTNType kind) {
  switch (kind) {
    case TXTNType::xtHomePhone:
    case TXTNType::xtHomeFax:
    case TXTNType::xtVacationPhone:
    case TXTNType::xtWorkPhone:
    case TXTNType::xtWorkFax:
    case TXTNType::xtEmergencyPhone:
      return true;
    default:
      return false;
  }
}

bool IsMobile(TXTNType kind) {
  return kind == TXTNType::xtHomeMobile || kind == TXTNType::xtWorkMobile;
}

}  // namespace

TXTNKindLabel XTNKindLabel(TXTNType xtnType) {
  switch (xtnType) {
    case TXTNType::xtHomePhone:
      return {"Home phone", 0};
    case TXTNType::xtHomeFax:
      return {"Home fax", 3};
    case TXTNType::xtHomeMobile:
      return {"Private mobile", 0};
    case TXTNType::xtOtherPhone:
      return {"Other phone", 5};
    case TXTNType::xtVacationPhone:
      return {"Vacation phone", 0};
    case TXTNType::xtWorkPhone:
      return {"Work phone", 5};
    case TXTNType::xtWorkFax:
      return {"Work fax", 3};
    case TXTNType::xtWorkMobile:
      return {"Work mobile", 5};
    case TXTNType::xtEmergencyPhone:
      return {"Emergency phone", 5};
    case TXTNType::xtBeeper:
      return {"Beeper", 2};
    case TXTNType::xtEMail:
      return {"Email address", 1};
    case TXTNType::xtX400:
      return {"X.400 address", 1};
    default:
      return {"Unspecified", 6};
  }
}

TRef<IHL7XTN> NewXTNOfKind(TXTNType xtnType) {
  TRef<IHL7XTN> xtn = TDefaultXTN::CreateSpecific(xtnType);
  TRef<IEditingDefaults> defaults;
  try {
    if (TRef<IFrameworkConfig> config = FrameworkConfig()) defaults = config->EditingDefaults();
  } catch (const Exception&) {
  }
  if (!defaults) return xtn;
  if (TakesCountryCode(xtnType)) xtn->SetCountryCode(defaults->GetCountryCode());
  if (TakesAreaCode(xtnType)) xtn->SetAreaCode(defaults->GetAreaCode());
  if (IsMobile(xtnType)) xtn->SetAreaCode(defaults->GetMobileAreaCode());
  return xtn;
}

TFraXTNList::TFraXTNList(QWidget* parent)
    : TDataTypeListFrame(THL7DataType::dtXTNList, false, parent), FXTNList(MakeRef<TXTNDecoder>()) {
  setObjectName("FraXTNList");
  actClean = AddAction("Rationalise", [this] { Clean(); });
  ListBox()->addAction(actClean);
  actDelete = AddAction("&Delete", [this] { DeleteSelected(); });
  actEdit = AddAction("&Edit...", [this] { EditSelected(); });
  actEdit->setToolTip("Edit this entry");
  FDeleteButton = AddButton(actDelete);
  FEditButton = AddButton(actEdit);
  AddMenu = new QMenu(this);
  for (const TXTNAddItem& item : kXTNAddItems) {
    QAction* action = AddMenu->addAction(item.Caption);
    const TXTNType kind = item.Kind;
    connect(action, &QAction::triggered, this, [this, kind] { AddXTNOfKind(kind); });
    FAddActions.emplace_back(kind, action);
  }
  ContactDetailsAddButton = new THL7MenuButton(this);
  ContactDetailsAddButton->setText("&Add");
  ContactDetailsAddButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ContactDetailsAddButton->setFixedWidth(ContactDetailsAddButton->sizeHint().width() + 24);
  ContactDetailsAddButton->SetDropDownMenu(AddMenu);
  ButtonRow()->addWidget(ContactDetailsAddButton);
  connect(ListBox(), &QListView::doubleClicked, this, [this] {
    if (ItemIndex() >= 0) EditSelected();
  });
  for (const char* field : kXTNFieldsToLoadOn) {
    FHL7FieldsToLoadOn.Add(field);
    FieldLink().RegisterKey(field);
  }
  SetAvailableXTNItems(DefaultXTNItems());
  UpdateActions();
}

QAction* TFraXTNList::AddActionOf(TXTNType xtnType) const {
  for (const auto& [kind, action] : FAddActions)
    if (kind == xtnType) return action;
  return nullptr;
}

void TFraXTNList::SetAvailableXTNItems(const TXTNTypes& value) {
  FAvailableXTNItems = value;
  for (const auto& [kind, action] : FAddActions) action->setVisible(value.Contains(kind));
}

void TFraXTNList::SetBtnsShowAdd(bool value) {
  ContactDetailsAddButton->setVisible(value);
}
void TFraXTNList::SetBtnsShowEdit(bool value) {
  FEditButton->setVisible(value);
}
void TFraXTNList::SetBtnsShowDelete(bool value) {
  FDeleteButton->setVisible(value);
}

QString TFraXTNList::RowText(int row) const {
  TRef<IHL7XTN> xtn = FXTNList->GetItem(row);
  return QString::fromStdString(std::string(XTNKindLabel(GetXTNType(xtn)).Label) + " : " +
                                XTNToDisplayText(xtn));
}

void TFraXTNList::SetXTNList(const TRef<IHL7XTNList>& value) {
  AssignXTNList(value, FXTNList);
  FXTNList->Delete_Invalid_Items();
  RefreshContent();
}

int TFraXTNList::AddNewXTN(const TRef<IHL7XTN>& xtn) {
  const int index = FXTNList->GetCount();
  AssignXTN(xtn, FXTNList->GetItem(index));
  RefreshContent();
  return index;
}

void TFraXTNList::LoadFromModelValue(const TRef<IInterface>& value) {
  SetXTNList(Supports<IHL7XTNList>(value));
}

void TFraXTNList::OtherSignal(const std::string& key) {
  if (FHL7FieldsToLoadOn.IndexOf(key) >= 0) LoadFromModel();
}

void TFraXTNList::UpdateActions() {
  const int index = ItemIndex();
  actEdit->setEnabled(index >= 0);
  actDelete->setEnabled(index >= 0);
  actClean->setEnabled(FXTNList->GetCount() > 0);
}

void TFraXTNList::Changed() {
  if (Sorted()) SortHL7SortableList(FXTNList, 0);
  TDataTypeListFrame::Changed();
}

void TFraXTNList::AddXTNOfKind(TXTNType xtnType) {
  TRef<IHL7XTN> xtn = NewXTNOfKind(xtnType);
  if (!TFrmXTNEdit::EditXTN(window(), xtn, false)) return;
  int index = AddNewXTN(xtn);
  for (; index > 0; --index) FXTNList->Swap(index, index - 1);
  SaveToModel();
  RefreshContent();
  Changed();
}

void TFraXTNList::EditSelected() {
  const int index = ItemIndex();
  if (index < 0) return;
  if (!TFrmXTNEdit::EditXTN(window(), FXTNList->GetItem(index), false)) return;
  SaveToModel();
  RefreshContent();
  Changed();
}

void TFraXTNList::DeleteSelected() {
  const int index = ItemIndex();
  if (index < 0) return;
  FXTNList->Delete(index);
  SaveToModel();
  RefreshContent();
  Changed();
  SetItemIndex(Count() > 0 ? 0 : -1);
}

void TFraXTNList::Clean() {
  const int index = ItemIndex();
  if (!CreatePhoneCleaner()->CleanXTNList(FXTNList)) return;
  SaveToModel();
  RefreshContent();
  Changed();
  // The first line while the old selection is still inside the list, else the last.
  SetItemIndex(index < Count() ? 0 : Count() - 1);
}

}  // namespace halyard
