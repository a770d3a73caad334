#include "dialogs_ui/providers/FraXCNListEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

#include "controls_ui/DImages.h"
#include "controls_ui/HL7MenuButton.h"
#include "controls_ui/XCNDialogs.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "dialogs_ui/DialogActions.h"
#include "dialogs_ui/lookups/DoctorLookup.h"
#include "dialogs_ui/lookups/HL7HDLookup.h"
#include "dialogs_ui/lookups/HL7StaffLookup.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/caches/USTFCache.h"
#include "hl7client/datasets/SortIntf.h"
#include "routing/RemoteConnectionFactory.h"
#include "ui/DPIUtil.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

constexpr char kXCNListRowMimeType[] = "application/x-halyard-xcnlist-row";
constexpr const char* kDefaultServer = "DEFAULT";
constexpr const char* kPlaceholderProvider = "0000000Y";
// The shared glyphs of the three statuses, in status order: online, not online, unknown.
constexpr int kStatusGlyphs[] = {1, 0, 8};

std::mutex& QuestionsLock() {
  static std::mutex lock;
  return lock;
}

TXCNListQuestions& QuestionsHook() {
  static TXCNListQuestions questions;
  return questions;
}

bool Confirm(const std::string& text) {
  std::function<bool(const std::string&)> hook;
  {
    std::lock_guard<std::mutex> guard(QuestionsLock());
    hook = QuestionsHook().Confirm;
  }
  if (hook) return hook(text);
  return ShowPlainMessageBox(QMessageBox::Question, QApplication::activeWindow(), QString(),
                             QString::fromStdString(text), QMessageBox::Ok | QMessageBox::Cancel,
                             QMessageBox::Cancel) == QMessageBox::Ok;
}

bool AskText(const std::string& caption, const std::string& prompt, std::string& text) {
  std::function<bool(const std::string&, const std::string&, std::string&)> hook;
  {
    std::lock_guard<std::mutex> guard(QuestionsLock());
    hook = QuestionsHook().AskText;
  }
  if (hook) return hook(caption, prompt, text);
  bool ok = false;
  const QString answer =
      QInputDialog::getText(DialogOwnerWindow(), QString::fromStdString(caption),
                            AsPlainText(QString::fromStdString(prompt)), QLineEdit::Normal,
                            QString::fromStdString(text), &ok);
  if (ok) text = answer.toStdString();
  return ok;
}

std::string Lower(const std::string& text) {
  return QString::fromStdString(text).toLower().toStdString();
}

TRef<IHL7XCN> CopyOfXCN(const TRef<IHL7XCN>& source) {
  TRef<IHL7XCN> copy = MakeRef<TDefaultXCN>();
  AssignXCN(source, copy, THL7Version::hl7v2_3_1);
  return copy;
}

// Paints a row: the status picture when the frame shows statuses, then the provider's text.
class TXCNRowDelegate : public TDataTypeRowDelegate {
 public:
  TXCNRowDelegate(TFraXCNList& frame, QObject* parent)
      : TDataTypeRowDelegate(parent), FFrame(frame) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    PaintBackground(painter, option, index);
    const int row = index.row();
    int textLeft = option.rect.left() + 8;
    if (FFrame.ShowOnlineStatus()) {
      const TRef<IHL7XCN> xcn = FFrame.XCNList()->GetItem(row);
      std::uint8_t status = FFrame.ProviderIsOnline(xcn->GetIDNumber());
      if (status > kProviderStatusUnknown) status = kProviderStatusUnknown;
      const QImage& image = StatusImage(status);
      const int top = option.rect.top() + (option.rect.height() - image.height()) / 2;
      painter->drawImage(QPoint(option.rect.left(), top), image);
      textLeft = option.rect.left() + image.width() + 8;
    }
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QRect text(textLeft, option.rect.top() + 1, option.rect.right() - textLeft,
                     option.rect.height() - 1);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = TDataTypeRowDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), DPIUtil().ScaleInt(16)));
    return size;
  }

  // Kept in the painter's own pixel format, so drawing a row converts nothing.
  static const QImage& StatusImage(std::uint8_t status) {
    static const std::array<QImage, 3> images = [] {
      std::array<QImage, 3> converted;
      for (std::size_t at = 0; at < converted.size(); ++at)
        converted[at] = ImagesDM()
                            .GLIFSmallN()
                            .Images[static_cast<std::size_t>(kStatusGlyphs[at])]
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      return converted;
    }();
    return images[status];
  }

 private:
  TFraXCNList& FFrame;
};

QToolButton* NewPanelButton(QWidget* parent, QAction* action, const QImage& image) {
  // Bound by hand rather than as the default action, which would replace the picture.
  auto* button = new QToolButton(parent);
  if (!image.isNull()) button->setIcon(QIcon(QPixmap::fromImage(image)));
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setToolTip(AsPlainText(action->toolTip()));
  button->setEnabled(action->isEnabled());
  QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
  QObject::connect(action, &QAction::changed, button,
                   [button, action] { button->setEnabled(action->isEnabled()); });
  const int side = DPIUtil().ScaleInt(28);
  button->setFixedSize(side, side);
  return button;
}

}  // namespace

void SetXCNListQuestions(TXCNListQuestions questions) {
  std::lock_guard<std::mutex> guard(QuestionsLock());
  QuestionsHook() = std::move(questions);
}

// ---------------------------------------------------------------------------------------------
// TFraXCNList

TFraXCNList::TFraXCNList(QWidget* parent)
    : TDataTypeListFrame(THL7DataType::dtXCNList, true, parent),
      FXCNList(MakeRef<TDefaultXCNList>()),
      FOnlinecache(MakeRef<TOnLineCache>()),
      FStaffLookup(std::make_unique<THL7StaffLookup>()),
      FDoctorLookup(std::make_unique<THL7DoctorLookup>()),
      FHDLookup(new THL7HDLookup(this)) {
  setObjectName("FraXCNList");
  FStaffLookup->MultiSelect = true;
  FStaffLookup->ShowInactiveCheckbox = false;
  BuildControls();
  ConnectOnlineCache();
  UpdateActions();
}

TFraXCNList::~TFraXCNList() {
  // A check still running on the pool may notify at any time; it must find no handler.
  FOnlinecache->SetonUpdate(nullptr);
}

void TFraXCNList::BuildControls() {
  QListView* list = ListBox();
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setUniformItemSizes(true);
  list->setAcceptDrops(true);
  list->viewport()->setAcceptDrops(true);
  list->setDropIndicatorShown(true);
  list->setItemDelegate(new TXCNRowDelegate(*this, this));
  FListFilter.Install(list, this);
  FListViewportFilter.Install(list->viewport(), this);
  setFocusProxy(list);

  const TImagesDM& images = ImagesDM();
  actDelete = AddAction("&Delete", [this] { DeleteExecute(); });
  actDelete->setToolTip("Delete this Provider");
  actEdit = AddAction("&Edit", [this] { EditExecute(); });
  actInsertXCN = AddAction("&Insert Local XCN", [this] { InsertXCNExecute(); });
  actMoveUp = AddAction("Move &Up", [this] { Move(-1); });
  actMoveDown = AddAction("Move &Down", [this] { Move(1); });
  actXCNLookup = AddAction("Lookup Existing &Doctors", [this] { XCNLookupExecute(); });
  actXCNLookup->setToolTip("Lookup doctors already in the database");
  actSTFLookup = AddAction("Lookup &Staff Records", [this] { STFLookupExecute(); });
  actSTFLookup->setToolTip("Lookup STF records in a server");
  actInsertSTF = AddAction("Add &STF Record", [this] { InsertSTFExecute(); });
  actInsertSTF->setToolTip("Add a STF record to Database");
  actSorted = AddAction("Sorted", [this] { SortedExecute(); });
  actSorted->setCheckable(true);
  actOnlineStatus =
      AddAction("Show Online Status", [this] { SetShowOnlineStatus(!ShowOnlineStatus()); });
  actOnlineStatus->setCheckable(true);
  actPlus = AddAction("", [this] {
    if (DefaultToAddXCN)
      actInsertXCN->trigger();
    else
      actSTFLookup->trigger();
  });
  actGetXCNForZDL = AddAction("Add from Routing Record", [this] { GetXCNForZDLExecute(); });
  actCopy = AddAction("Copy", [this] { CopyExecute(); });
  actSearch = AddAction("Search", [this] { SearchExecute(); });
  actSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  actSearchNext = AddAction("Search &Next", [this] { SearchStep(1); });
  actSearchNext->setShortcut(QKeySequence(Qt::Key_F3));
  actSearchPrevious = AddAction("Search Previous", [this] { SearchStep(-1); });
  actSearchPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  actSTFLookup->setShortcut(QKeySequence(Qt::Key_Insert));
  actSTFLookup->setShortcutContext(Qt::WidgetShortcut);  // the list's key handler runs it

  // The list's pop-up menu.
  for (QAction* action : {actMoveUp, actMoveDown, actSorted, actOnlineStatus, actCopy})
    list->addAction(action);
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  list->addAction(separator);
  for (QAction* action : {actSearch, actSearchNext, actSearchPrevious}) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    list->addAction(action);
  }

  // The list with the right-hand panel beside it and the spacer under it.
  auto* outer = static_cast<QVBoxLayout*>(layout());
  outer->removeWidget(list);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(list, 1);
  pnlRight = new QWidget(this);
  pnlRight->setObjectName("pnlRight");
  auto* right = new QVBoxLayout(pnlRight);
  right->setContentsMargins(DPIUtil().ScaleInt(5), 0, DPIUtil().ScaleInt(5), 0);
  right->setSpacing(DPIUtil().ScaleInt(2));
  auto* plusButton = NewPanelButton(pnlRight, actPlus, images.ListboxImages().Images[24]);
  plusButton->setToolTip("Lookup &Staff Records");
  right->addWidget(plusButton);
  right->addWidget(NewPanelButton(pnlRight, actDelete, images.GLIFSmallN().Images[0]));
  auto* showOthers = new QAction(this);
  connect(showOthers, &QAction::triggered, this,
          [this] { SetEditorButtons(TEditorButtons::ebBottom); });
  sbOtherOptions = NewPanelButton(pnlRight, showOthers, QImage());
  sbOtherOptions->setText("...");
  sbOtherOptions->setToolButtonStyle(Qt::ToolButtonTextOnly);
  sbOtherOptions->setToolTip("Show other options");
  right->addWidget(sbOtherOptions);
  right->addStretch(1);
  row->addWidget(pnlRight);
  outer->insertLayout(0, row, 1);
  pnlSpacer = new QWidget(this);
  pnlSpacer->setObjectName("pnlSpacer");
  pnlSpacer->setFixedHeight(DPIUtil().ScaleInt(5));
  outer->insertWidget(1, pnlSpacer);

  // The bottom panel: move buttons, Delete, Edit, Insert and Lookup.
  pnlBottom = new QWidget(this);
  pnlBottom->setObjectName("pnlBottom");
  FBottomFilter.Install(pnlBottom, this);
  auto* bottom = new QHBoxLayout(pnlBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  const QImage& down = images.ListboxImages().Images[26];
  actMoveUp->setIcon(QIcon(QPixmap::fromImage(down.mirrored(false, true))));
  actMoveDown->setIcon(QIcon(QPixmap::fromImage(down)));
  for (QAction* action : {actMoveUp, actMoveDown}) {
    auto* button = new QToolButton(pnlBottom);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(action, &QAction::changed, button,
            [button, action] { button->setVisible(action->isVisible()); });
    bottom->addWidget(button);
  }
  for (QAction* action : {actDelete, actEdit}) {
    auto* button = new QPushButton(action->text(), pnlBottom);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button,
            [button, action] { button->setEnabled(action->isEnabled()); });
    bottom->addWidget(button);
  }
  btnInsert = new THL7MenuButton(pnlBottom);
  btnInsert->setText("&Insert");
  btnInsert->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* insertMenu = new QMenu(btnInsert);
  insertMenu->addAction(actInsertXCN);
  insertMenu->addAction(actInsertSTF);
  btnInsert->SetDropDownMenu(insertMenu);
  connect(btnInsert, &QToolButton::clicked, actInsertXCN, &QAction::trigger);
  btnLookup = new THL7MenuButton(pnlBottom);
  btnLookup->setText("&Lookup");
  btnLookup->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* lookupMenu = new QMenu(btnLookup);
  lookupMenu->addAction(actSTFLookup);
  lookupMenu->addAction(actXCNLookup);
  lookupMenu->addSeparator();
  lookupMenu->addAction(actGetXCNForZDL);
  btnLookup->SetDropDownMenu(lookupMenu);
  connect(btnLookup, &QToolButton::clicked, btnLookup, &THL7MenuButton::DoDropDown);
  for (THL7MenuButton* button : {btnInsert, btnLookup}) {
    button->setFixedWidth(button->sizeHint().width() + DPIUtil().ScaleInt(24));
    bottom->addWidget(button);
  }
  bottom->addStretch(1);
  ButtonRow()->addWidget(pnlBottom, 1);
}

void TFraXCNList::ConnectOnlineCache() {
  // The handler may run on a pool thread: it only queues a call, which the user-interface
  // thread drops when the frame is gone by then.
  QPointer<TFraXCNList> self(this);
  FOnlinecache->SetonUpdate([self](IInterface*) {
    QMetaObject::invokeMethod(
        qApp,
        [self] {
          if (self) self->ListBox()->viewport()->update();
        },
        Qt::QueuedConnection);
  });
}

// ---- Properties

void TFraXCNList::SetXCNList(const TRef<IHL7XCNList>& value) {
  AssignXCNList(value, FXCNList);
  FXCNList->Delete_Invalid_Items();
  if (Sorted()) SortList();
  RefreshContent();
}

std::string TFraXCNList::asText() const {
  if (FXCNList->GetCount() == 0) return {};
  return Supports<IHL7DTBase>(FXCNList)->GetasText();
}

void TFraXCNList::SetasText(const std::string& value) {
  Supports<IHL7DTBase>(FXCNList)->SetasText(value);
  if (Sorted()) SortList();
  SaveToModel();
  Changed();
  RefreshContent();
}

void TFraXCNList::Clear() {
  while (FXCNList->GetCount() > 0) FXCNList->Delete(FXCNList->GetCount() - 1);
  RefreshContent();
}

void TFraXCNList::PositionFocus(const std::string& idNumber) {
  for (int row = 0; row < FXCNList->GetCount(); ++row)
    if (SameText(FXCNList->GetItem(row)->GetIDNumber(), idNumber)) {
      FocusRow(row);
      return;
    }
  FocusRow(-1);
}

std::uint8_t TFraXCNList::ProviderIsOnline(const std::string& idNumber) {
  return FOnlinecache->ProviderIsOnline(idNumber);
}

int TFraXCNList::IndexOfProvider(const TRef<IHL7XCN>& xcn) const {
  const std::string id = xcn->GetIDNumber();
  for (int row = 0; row < FXCNList->GetCount(); ++row)
    if (FXCNList->GetItem(row)->GetIDNumber() == id) return row;
  return -1;
}

bool TFraXCNList::RemoveXCNAlreadyExist(const TRef<IHL7XCN>& xcn) {
  const int row = IndexOfProvider(xcn);
  if (row < 0) return false;
  FXCNList->Delete(row);
  SaveSignalRefresh();
  return true;
}

void TFraXCNList::SetEditorButtons(TEditorButtons value) {
  FEditorButtons = value;
  int right = 0;
  int bottom = 0;
  int spacer = 5;
  switch (value) {
    case TEditorButtons::ebRight:
      right = 38;
      sbOtherOptions->setVisible(true);
      break;
    case TEditorButtons::ebSimple:
      right = 38;
      sbOtherOptions->setVisible(false);
      break;
    case TEditorButtons::ebBottom:
      bottom = 33;
      spacer = 0;
      break;
    case TEditorButtons::ebNone:
      break;
  }
  const TDPIUtil& dpi = DPIUtil();
  pnlRight->setVisible(right > 0);
  if (right > 0) pnlRight->setFixedWidth(dpi.ScaleInt(right));
  pnlBottom->setVisible(bottom > 0);
  if (bottom > 0) pnlBottom->setFixedHeight(dpi.ScaleInt(bottom));
  pnlSpacer->setVisible(spacer > 0);
  if (spacer > 0) pnlSpacer->setFixedHeight(dpi.ScaleInt(spacer));
}

void TFraXCNList::SetHL7EditOptions(TXCNListEditOptions value) {
  FHL7EditOptions = value;
  UpdateActions();
}

void TFraXCNList::SetShowOnlineStatus(bool value) {
  FShowOnlineStatus = value;
  actOnlineStatus->setChecked(value);
  ListBox()->viewport()->update();
}

void TFraXCNList::SetShowProviderID(bool value) {
  FShowProviderID = value;
  RefreshContent();
}

void TFraXCNList::SetShowOtherDesignation(bool value) {
  FShowOtherDesignation = value;
  RefreshContent();
}

void TFraXCNList::SetSortedList(bool value) {
  SetSorted(value);
  UpdateActions();
}

bool TFraXCNList::AllowSearchForInactiveProviders() const {
  return FStaffLookup->ShowInactiveCheckbox;
}

void TFraXCNList::SetAllowSearchForInactiveProviders(bool value) {
  FStaffLookup->ShowInactiveCheckbox = value;
}

QString TFraXCNList::DisplayText(int row) const {
  const TRef<IHL7XCN> xcn = FXCNList->GetItem(row);
  return QString::fromStdString(
      XCNToDisplayText(xcn, false, FShowProviderID, FShowOtherDesignation, false, false));
}

void TFraXCNList::LoadFromModelValue(const TRef<IInterface>& value) {
  if (TRef<IHL7XCNList> list = Supports<IHL7XCNList>(value))
    SetXCNList(list);
  else
    Clear();
}

void TFraXCNList::UpdateActions() {
  const int focused = ItemIndex();
  const bool hasFocus = focused >= 0;
  actDelete->setEnabled(hasFocus);
  actEdit->setEnabled(hasFocus && XCNEditor() != nullptr);
  actInsertXCN->setEnabled(XCNEditor() != nullptr);
  actCopy->setEnabled(hasFocus);
  actSorted->setChecked(Sorted());
  actOnlineStatus->setChecked(FShowOnlineStatus);
  actInsertSTF->setVisible(AddStaffRecordHandler() != nullptr);
  // The move actions are offered as placed until the frame, shown, is sorted once; from then
  // on they stay hidden, whatever Sorted becomes.
  if (Sorted() && isVisible()) FMoveHidden = true;
  if (FMoveHidden) {
    actMoveUp->setVisible(false);
    actMoveDown->setVisible(false);
  } else {
    actMoveUp->setEnabled(hasFocus && focused > 0);
    actMoveDown->setEnabled(hasFocus && focused < Count() - 1);
  }
}

// ---- Adding

void TFraXCNList::AppendProvider(const TRef<IHL7XCN>& xcn) {
  AssignXCN(xcn, FXCNList->GetItem(FXCNList->GetCount()), THL7Version::hl7v2_3_1);
}

void TFraXCNList::SortList() {
  SortHL7SortableList(FXCNList, 0);
}

void TFraXCNList::FinishAdditions() {
  SaveToModel();
  if (Sorted()) SortList();
  Changed();
  RefreshContent();
}

void TFraXCNList::FocusRow(int row) {
  SetItemIndex(row);
  if (row >= 0)
    ListBox()->selectionModel()->select(ListBox()->currentIndex(),
                                        QItemSelectionModel::ClearAndSelect);
}

void TFraXCNList::InsertXCNExecute() {
  const TXCNEditor editor = XCNEditor();
  if (!editor) return;
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  if (!editor(xcn)) return;
  AppendProvider(xcn);
  // This road saves and announces before it sorts.
  SaveToModel();
  Changed();
  RefreshContent();
  if (Sorted()) {
    SortList();
    RefreshContent();
  }
  PositionFocus(xcn->GetIDNumber());
}

void TFraXCNList::XCNLookupExecute() {
  ReportedDialogAction([this] {
    if (!FDoctorLookup->Execute()) return;
    const TRef<IHL7XCN> doctor = FDoctorLookup->Result();
    if (IndexOfProvider(doctor) >= 0) {
      ShowMessageBox(TMsgDlgType::mtError, kProviderAlreadyInList);
      return;
    }
    AppendProvider(doctor);
    FinishAdditions();
  });
}

void TFraXCNList::InsertSTFExecute() {
  ReportedDialogAction([this] {
    if (!FStaffLookup->AddSTF()) return;
    const TRef<IHL7XCN> provider = FStaffLookup->SelectedXCN();
    if (IndexOfProvider(provider) >= 0) {
      ShowMessageBox(TMsgDlgType::mtError, kProviderAlreadyInList);
      return;
    }
    AppendProvider(provider);
    FinishAdditions();
    PositionFocus(provider->GetIDNumber());
  });
}

void TFraXCNList::STFLookupExecute() {
  ReportedDialogAction([this] {
    if (!FStaffLookup->Execute("", 0)) return;
    AddSTFRecords(FStaffLookup->SelectedSTFList());
  });
}

void TFraXCNList::AddSTFRecords(const TRef<ISTFList>& records) {
  // The process's cache itself, which brackets the additions so its file is written once.
  const TRef<ISTFCache> providerCache = GetSTFCache();
  const TRef<ISTFCacheBatchUpdate> batch = Supports<ISTFCacheBatchUpdate>(providerCache);
  std::string lines;
  bool added = false;
  auto alreadyThere = [&lines](const TRef<IHL7XCN>& xcn) {
    lines += XCNToDisplayText(xcn, true, true, false, false, false) + kIsAlreadyInTheList + "\n";
  };
  // Adds the provider under another of its identifiers, reporting a duplicate unless told not to.
  auto addIdentifier = [&](const TRef<IHL7XCN>& provider, const std::string& id,
                           const TRef<IHL7HD>& authority, std::uint8_t status, bool report) {
    TRef<IHL7XCN> copy = CopyOfXCN(provider);
    copy->SetIDNumber(id);
    if (authority) AssignHD(authority, copy->GetAssigningAuthority(), THL7Version::hl7v_unknown);
    if (IndexOfProvider(copy) >= 0) {
      if (report) alreadyThere(copy);
      return;
    }
    AppendProvider(copy);
    FOnlinecache->AddStatus(id, status);
    added = true;
  };
  if (batch) batch->BeginUpdate();
  try {
    for (std::int32_t index = 0; index < records->Count(); ++index) {
      const TRef<ISTF> stf = records->GetSTF(index);
      const std::uint8_t status = STFIsRoutable(stf) ? kProviderOnline : kProviderNotOnline;
      providerCache->AddSTF(stf);
      const TRef<IHL7XCN> provider = stf->GetAsXCN();
      const std::string ownID = provider->GetIDNumber();
      if (IndexOfProvider(provider) >= 0) {
        alreadyThere(provider);
      } else {
        AppendProvider(provider);
        FOnlinecache->AddStatus(ownID, status);
        added = true;
      }
      if (!AddAllRoutingIDs && !AddQDRoutingIDs) continue;
      const TRef<IHL7CXList> identifiers = stf->GetStaff_ID_Code_List();
      for (std::int32_t at = 0; at < identifiers->GetCount(); ++at) {
        const TRef<IHL7CX> cx = identifiers->GetItem(at);
        const std::string id = cx->GetIDNumber();
        if (id.empty() || id == ownID) continue;
        std::uint8_t kind = 0;
        ClassifyProviderIdentifier(id, kind);
        if (AddAllRoutingIDs) {
          const bool routing =
              (kind == 1 && id != kPlaceholderProvider) || kind == 2 || kind == 4 || kind == 7;
          if (routing)
            addIdentifier(provider, id, cx->GetAssigningAuthority(), status,
                          kind != 2 && kind != 4);
        } else if (kind == 2 || kind == 3) {
          addIdentifier(provider, id, nullptr, status, kind != 2);
        }
      }
    }
  } catch (...) {
    if (batch) batch->EndUpdate();
    throw;
  }
  if (batch) batch->EndUpdate();
  if (!lines.empty()) ShowMessageBox(TMsgDlgType::mtInformation, lines);
  if (added) FinishAdditions();
}

void TFraXCNList::GetXCNForZDLExecute() {
  ReportedDialogAction([this] {
    if (!FHDLookup->Execute("", kDefaultServer)) return;
    AddFromRoutingRecord(FHDLookup->Result());
  });
}

void TFraXCNList::AddFromRoutingRecord(const TRef<IHL7HD>& serverHD) {
  const TRef<TRemoteConnectionFactory> factory =
      TRemoteConnectionFactory::CreateForServerName(kDefaultServer);
  const TRef<IZDL> zdl = factory->SpecificZDL(serverHD, true, false);
  HALYARD_ASSERT(zdl, kNoRoutingRecord);
  bool added = false;
  for (std::int32_t index = 0; index < zdl->Doctors_count(); ++index) {
    const TRef<IHL7XCN> doctor = zdl->GetDoctors(index);
    if (IndexOfProvider(doctor) >= 0) continue;
    AppendProvider(doctor);
    added = true;
  }
  if (added) FinishAdditions();
}

// ---- Editing

void TFraXCNList::EditExecute() {
  const int row = ItemIndex();
  const TXCNEditor editor = XCNEditor();
  if (row < 0 || !editor) return;
  TRef<IHL7XCN> copy = CopyOfXCN(FXCNList->GetItem(row));
  if (!editor(copy)) return;
  AssignXCN(copy, FXCNList->GetItem(row), THL7Version::hl7v2_3_1);
  SaveSignalRefresh();
  FocusRow(row);
}

std::vector<int> TFraXCNList::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : ListBox()->selectionModel()->selectedIndexes())
    rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void TFraXCNList::SelectRows(const std::vector<int>& rows) {
  QItemSelectionModel* selection = ListBox()->selectionModel();
  selection->clearSelection();
  QAbstractItemModel* model = ListBox()->model();
  for (int row : rows) selection->select(model->index(row, 0), QItemSelectionModel::Select);
}

void TFraXCNList::DeleteExecute() {
  std::vector<int> rows = SelectedRows();
  if (rows.empty() && ItemIndex() >= 0) rows.push_back(ItemIndex());
  if (rows.empty()) return;
  if (rows.size() > 1 &&
      !Confirm(Format(kDeleteItemsQuestion, {static_cast<std::int32_t>(rows.size())})))
    return;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) FXCNList->Delete(*row);
  SaveSignalRefresh();
  const int lowest = rows.front();
  const int count = FXCNList->GetCount();
  if (lowest < count)
    FocusRow(lowest);
  else if (lowest - 1 >= 0 && lowest - 1 < count)
    FocusRow(lowest - 1);
  else
    FocusRow(count > 0 ? 0 : -1);
}

void TFraXCNList::Move(int offset) {
  const int row = ItemIndex();
  const int target = row + offset;
  if (row < 0 || target < 0 || target >= FXCNList->GetCount()) return;
  FXCNList->Swap(row, target);
  FocusRow(target);
  SaveSignalRefresh();
}

void TFraXCNList::SortedExecute() {
  SetSorted(!Sorted());
  if (Sorted()) {
    TRef<IInterface> wait = AutoWaitCursor();
    SortList();
    RefreshContent();
    Changed();
  }
  UpdateActions();
}

void TFraXCNList::CopyExecute() {
  QApplication::clipboard()->setText(QString::fromStdString(SelectedText()));
}

std::string TFraXCNList::SelectedText() const {
  std::string text;
  for (int row : SelectedRows()) {
    if (!text.empty()) text += "\n";
    text += DisplayText(row).toStdString();
  }
  return text;
}

// ---- Searching

bool TFraXCNList::ItemMatches(int row, const std::string& lowerText) const {
  const TRef<IHL7XCN> xcn = FXCNList->GetItem(row);
  auto has = [&lowerText](const std::string& field) {
    return Lower(field).find(lowerText) != std::string::npos;
  };
  TXCNToText toText;
  return has(DisplayText(row).toStdString()) || has(toText.XCNToText(xcn)) ||
         has(xcn->GetIDNumber()) || has(xcn->GetFamilyName()) || has(xcn->GetGivenName()) ||
         has(xcn->GetMiddleName());
}

void TFraXCNList::SearchExecute() {
  std::string text = FSearchText;
  if (!AskText(kSearchCaption, kSearchPrompt, text)) return;
  SearchFor(text);
}

void TFraXCNList::SearchFor(const std::string& text) {
  FSearchText = text;
  const std::string lower = Lower(text);
  QItemSelectionModel* selection = ListBox()->selectionModel();
  selection->clearSelection();
  int first = -1;
  for (int row = FXCNList->GetCount() - 1; row >= 0; --row) {
    if (!ItemMatches(row, lower)) continue;
    selection->select(ListBox()->model()->index(row, 0), QItemSelectionModel::Select);
    if (first < 0) first = row;
  }
  if (first < 0) {
    ShowMessageBox(TMsgDlgType::mtInformation, kSearchTextNotFound);
    return;
  }
  selection->setCurrentIndex(ListBox()->model()->index(first, 0), QItemSelectionModel::NoUpdate);
  UpdateActions();
}

void TFraXCNList::SearchStep(int direction) {
  const std::string lower = Lower(FSearchText);
  for (int row = ItemIndex() + direction; row >= 0 && row < FXCNList->GetCount(); row += direction)
    if (ItemMatches(row, lower)) {
      FocusRow(row);
      return;
    }
}

// ---- Keys, drops and the online check

bool TFraXCNList::ListKey(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Delete) {
    actDelete->trigger();
    return true;
  }
  if (key != Qt::Key_Insert) return false;
  if (modifiers & Qt::ShiftModifier) {
    if (FHL7EditOptions.Contains(TXCNEditOption::xeXCN)) actXCNLookup->trigger();
  } else if (modifiers & Qt::AltModifier) {
    if (FHL7EditOptions.Contains(TXCNEditOption::xeCreate)) actInsertXCN->trigger();
  } else if (modifiers & Qt::ControlModifier) {
    if (FHL7EditOptions.Contains(TXCNEditOption::xeEdit)) actEdit->trigger();
  } else if (FHL7EditOptions.Contains(TXCNEditOption::xeSTF)) {
    actSTFLookup->trigger();
  }
  return true;
}

bool TFraXCNList::DropFrom(QObject* source, int targetRow) {
  if (source == ListBox() || source == ListBox()->viewport()) {
    const int focused = ItemIndex();
    if (focused < 0 || targetRow < 0 || targetRow >= FXCNList->GetCount()) return false;
    if (focused != targetRow) FXCNList->Swap(focused, targetRow);
    FocusRow(targetRow);
    SaveSignalRefresh();
    return true;
  }
  auto* control = dynamic_cast<IXCNDragSource*>(source);
  if (!control) return false;
  const TRef<IHL7XCN> xcn = control->DraggedXCN();
  // A control that shows nothing has nothing to give.
  if (!xcn ||
      (xcn->GetIDNumber().empty() && xcn->GetFamilyName().empty() && xcn->GetGivenName().empty()))
    return false;
  if (IndexOfProvider(xcn) < 0) {
    AppendProvider(xcn);
    control->ClearDraggedXCN();
  }
  SaveSignalRefresh();
  return true;
}

bool TFraXCNList::ViewportEvent(QEvent* event) {
  QListView* list = ListBox();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      FPressed = mouse->button() == Qt::LeftButton;
      FPressAt = mouse->position().toPoint();
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!FPressed || !(mouse->buttons() & Qt::LeftButton) ||
          (mouse->position().toPoint() - FPressAt).manhattanLength() <
              QApplication::startDragDistance() ||
          ItemIndex() < 0)
        return false;
      FPressed = false;
      auto* drag = new QDrag(list);
      auto* data = new QMimeData();
      data->setData(kXCNListRowMimeType, QByteArray::number(ItemIndex()));
      drag->setMimeData(data);
      drag->exec(Qt::MoveAction);
      return true;
    }
    case QEvent::MouseButtonRelease:
      FPressed = false;
      return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const QMimeData* data = drag->mimeData();
      if (data && (data->hasFormat(kXCNDragMimeType) || data->hasFormat(kXCNListRowMimeType)))
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const int row = list->indexAt(drop->position().toPoint()).row();
      if (DropFrom(drop->source(), row))
        drop->acceptProposedAction();
      else
        drop->ignore();
      return true;
    }
    default:
      return false;
  }
}

bool TFraXCNList::eventFilter(QObject* watched, QEvent* event) {
  if (FListViewportFilter.Watches(watched)) return ViewportEvent(event);
  if (FListFilter.Watches(watched) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    return ListKey(key->key(), key->modifiers());
  }
  if (FBottomFilter.Watches(watched) && event->type() == QEvent::MouseButtonPress) {
    // A click on the bottom panel's free area goes back to the buttons at the right.
    SetEditorButtons(TEditorButtons::ebRight);
    return true;
  }
  return TDataTypeListFrame::eventFilter(watched, event);
}

void TFraXCNList::focusInEvent(QFocusEvent* event) {
  TDataTypeListFrame::focusInEvent(event);
  ListBox()->setFocus();
}

void TFraXCNList::showEvent(QShowEvent* event) {
  TDataTypeListFrame::showEvent(event);
  UpdateActions();
  StartOnlineCheck();
}

void TFraXCNList::StartOnlineCheck() {
  if (XCNCheckInitiated || !FShowOnlineStatus || FXCNList->GetCount() == 0) {
    // Statuses are then asked for row by row as they are painted.
    FOnlinecache->SetInitialised(true);
    return;
  }
  TStringList ids;
  for (int row = 0; row < FXCNList->GetCount(); ++row)
    ids.Add(FXCNList->GetItem(row)->GetIDNumber());
  TCheckProviderList::Execute(ids, TRef<IOnlineCache>(FOnlinecache));
  XCNCheckInitiated = true;
}

}  // namespace halyard
