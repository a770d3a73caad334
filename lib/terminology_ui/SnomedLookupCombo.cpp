/*
 * Looks up a concept from text typed in a line edit and shows the matches as a tree in a popup.
 * Typing restarts a timer; its tick starts a counting search on another thread, and the count
 * returns through TCountReceiver to SearchCounted, which opens the popup when the matches are few
 * enough. DisplayLookup then runs the full search through TSnomedVT and its model, which loads
 * narrower concepts as rows open. SelectConceptFromTree must run before the popup closes, as
 * PopupClosed wipes the field when no concept is held. The HL7 methods move that concept to and
 * from the editing model.
 */
#include "terminology_ui/SnomedLookupCombo.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <mutex>

#include "controls_ui/ebMarkupText.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebStatusIntf.h"
#include "editing/HL7EditingModel.h"
#include "editing/HL7FieldLink.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology/ebSMObjects.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/ScreenRule.h"
#include "util/UtilExceptions.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kLookupCodingSystem = "SCT";

TRef<IHL7CE> EmptyLookupCE() { return MakeRef<TDefaultCE>(); }

// Takes "-1" as no identifier, the value TSnomedVT::SelectedConceptId gives when no row is
// selected. A null concept has none either.
bool HasIdentifier(const TRef<IHL7CE>& ce) {
  const std::string id = ce ? ce->GetIdentifier() : std::string();
  return !id.empty() && id != "-1";
}

bool NoModifiers(const QKeyEvent* event) {
  return (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) == 0;
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSnomedTreeModel

struct TSnomedTreeModel::TNode {
  TRef<ISMTreeData> Data;
  TNode* Parent = nullptr;
  int Row = 0;
  bool Fetched = false;
  std::vector<std::unique_ptr<TNode>> Children;

  void Fetch() {
    Fetched = true;
    if (!Data) return;
    const std::int32_t count = Data->ChildCount();
    for (std::int32_t i = 0; i < count; ++i) {
      auto child = std::make_unique<TNode>();
      child->Data = Data->GetChildConcept(i);
      child->Parent = this;
      child->Row = static_cast<int>(i);
      Children.push_back(std::move(child));
    }
  }
  // Before loading, isLeaf decides, so a row can show its expander without its children being
  // read; afterwards the real count decides.
  bool MayHaveChildren() const {
    return Fetched ? !Children.empty() : Data && !Data->isLeaf();
  }
};

TSnomedTreeModel::TSnomedTreeModel(QObject* parent)
    : QAbstractItemModel(parent), FRoot(std::make_unique<TNode>()) {
  FRoot->Fetched = true;
}

TSnomedTreeModel::~TSnomedTreeModel() = default;

// The first level is loaded inside the reset, so the view finds the top rows at once; deeper
// levels wait for fetchMore. A null root empties the tree.
void TSnomedTreeModel::SetRoot(TRef<ISMTreeData> root) {
  beginResetModel();
  FRoot = std::make_unique<TNode>();
  FRoot->Data = std::move(root);
  FRoot->Fetch();
  endResetModel();
}

// An invalid index stands for the hidden root, as Qt's model convention has it. Indexes hold raw
// node pointers, which stay good until SetRoot drops the nodes, since each node lives in its own
// unique_ptr.
TSnomedTreeModel::TNode* TSnomedTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TNode*>(index.internalPointer()) : FRoot.get();
}

TRef<ISMConcept> TSnomedTreeModel::ConceptAt(const QModelIndex& index) const {
  if (!index.isValid()) return nullptr;
  return Supports<ISMConcept>(NodeOf(index)->Data);
}

// Walks the loaded rows top to bottom, parents before children, without fetching. Children are
// pushed in reverse so that the first is popped first: with A over A1 and A2, then B, the order is
// A, A1, A2, B. A concept under a row not yet loaded is not found.
QModelIndex TSnomedTreeModel::FindLoaded(const std::string& conceptID) const {
  std::vector<TNode*> pending;
  for (auto it = FRoot->Children.rbegin(); it != FRoot->Children.rend(); ++it)
    pending.push_back(it->get());
  while (!pending.empty()) {
    TNode* node = pending.back();
    pending.pop_back();
    if (node->Data && node->Data->ConceptID() == conceptID)
      return createIndex(node->Row, 0, node);
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
      pending.push_back(it->get());
  }
  return {};
}

QModelIndex TSnomedTreeModel::index(int row, int column, const QModelIndex& parent) const {
  TNode* node = NodeOf(parent);
  if (column != 0 || row < 0 || row >= static_cast<int>(node->Children.size())) return {};
  return createIndex(row, 0, node->Children[static_cast<std::size_t>(row)].get());
}

QModelIndex TSnomedTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  TNode* parent = NodeOf(child)->Parent;
  if (!parent || parent == FRoot.get()) return {};
  return createIndex(parent->Row, 0, parent);
}

// Counts loaded rows alone; hasChildren can be true while this is 0, and that is what leads the
// view to fetchMore.
int TSnomedTreeModel::rowCount(const QModelIndex& parent) const {
  return static_cast<int>(NodeOf(parent)->Children.size());
}

QVariant TSnomedTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  TNode* node = NodeOf(index);
  if (!node->Data) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return TextForRole(role, QString::fromStdString(node->Data->DisplayString(true)));
  if (role == Qt::ForegroundRole) {
    TRef<ISMConcept> concept_ = Supports<ISMConcept>(node->Data);
    if (concept_ && concept_->IsPrimitive())
      return QApplication::palette().brush(QPalette::Link);
  }
  return {};
}

bool TSnomedTreeModel::hasChildren(const QModelIndex& parent) const {
  return NodeOf(parent)->MayHaveChildren();
}

bool TSnomedTreeModel::canFetchMore(const QModelIndex& parent) const {
  TNode* node = NodeOf(parent);
  return !node->Fetched && node->Data && !node->Data->isLeaf();
}

// Loads into a loose node first, because beginInsertRows needs the count and rowCount must still
// be 0 until then. If reading the children throws, the real node is untouched and can be tried
// again.
void TSnomedTreeModel::fetchMore(const QModelIndex& parent) {
  TNode* node = NodeOf(parent);
  if (node->Fetched) return;
  TRef<IInterface> cursor = AutoWaitCursor();
  TNode loaded;
  loaded.Data = node->Data;
  loaded.Fetch();
  if (loaded.Children.empty()) {
    node->Fetched = true;
    return;
  }
  beginInsertRows(parent, 0, static_cast<int>(loaded.Children.size()) - 1);
  node->Children = std::move(loaded.Children);
  // The children were made under the loose node, which is about to go, so they are pointed at
  // their real parent.
  for (auto& child : node->Children) child->Parent = node;
  node->Fetched = true;
  endInsertRows();
}

// ---------------------------------------------------------------------------------------------
// TSnomedVT

TSnomedVT::TSnomedVT(QWidget* parent) : QTreeView(parent), FModel(new TSnomedTreeModel(this)) {
  setModel(FModel);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

TRef<ISMQuery> TSnomedVT::SnomedQuery() {
  if (!FSnomedQuery) {
    FSnomedQuery = SMCache()->QueryObject();
    FSnomedQuery->SetRetrieveMinimalSet(true);
    FSnomedQuery->SetIncludeOutDatedConcepts(false);
  }
  return FSnomedQuery;
}

TsmTopLevelConcept TSnomedVT::TopLevelConcept() {
  return TopLevelConceptFromCode(SnomedQuery()->GetParentTopLevelConcept());
}

void TSnomedVT::SetTopLevelConcept(TsmTopLevelConcept value) {
  SnomedQuery()->SetParentTopLevelConcept(TopLevelConceptCode(value));
}

std::string TSnomedVT::SearchTermOrID() { return SnomedQuery()->GetSearchString(); }

void TSnomedVT::SetSearchTermOrID(const std::string& value) {
  SnomedQuery()->SetSearchString(value);
}

// A search made up of digits alone is taken as a concept id: "12345" gives a list holding that one
// concept. Other text, the empty one included, goes through the cache as a query.
void TSnomedVT::ExecuteSearch() {
  TRef<IInterface> cursor = AutoWaitCursor();
  // Emptied first, so that a search that fails or finds nothing does not leave the old rows on
  // show.
  FModel->SetRoot(nullptr);
  TRef<ISMQuery> query = SnomedQuery();
  query->SetRetrieveMinimalSet(true);
  const std::string search = query->GetSearchString();
  if (!search.empty() && IsAllDigits(search)) {
    try {
      TRef<ISMConcept> found = SMCache()->RetrieveConcept(search);
      if (!found) return;
      auto list = MakeRef<TsmConceptList>();
      list->AddConcept(found);
      FModel->SetRoot(list);
    } catch (const EHL7Exception&) {
      // An id the server does not know: the tree stays empty.
    }
    return;
  }
  FModel->SetRoot(SMCache()->SnomedQuery(query, true));
}

TRef<ISMConcept> TSnomedVT::SelectedConcept() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? nullptr : FModel->ConceptAt(rows.first());
}

std::string TSnomedVT::SelectedConceptId() const {
  TRef<ISMConcept> selected = SelectedConcept();
  return selected ? selected->ConceptID() : std::string("-1");
}

// ---------------------------------------------------------------------------------------------
// TSnomedTreePopup

TSnomedTreePopup::TSnomedTreePopup(TSnomedLookupCombo& combo, TSnomedVT& tree)
    : QFrame(&combo, Qt::Popup), FCombo(combo) {
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  // The tree moves from the combo to the popup, which the combo owns. setParent hides it, which is
  // why DisplayLookup shows it again.
  tree.setParent(this);
  tree.setFocusPolicy(Qt::NoFocus);
  tree.setFrameShape(QFrame::NoFrame);
  layout->addWidget(&tree);
  FSizeGrip = new TebSizeGrip(this);
  FSizeGrip->PlaceInCorner();
  FSizeGrip->raise();
}

void TSnomedTreePopup::PopupUnder(QWidget& control, QSize size) {
  const QRect controlRect(control.mapToGlobal(QPoint(0, 0)), control.size());
  // bottom() is the last pixel row inside a QRect, hence the + 1. A control at y 1000 and 21 high
  // puts the popup at 1021; if it is 200 high it would end at 1221, past a work area of 1080, and
  // so moves up to 1000 - 200 = 800.
  QPoint at(controlRect.left(), controlRect.bottom() + 1);
  const QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = control.screen();
  const QRect work = screen ? screen->availableGeometry() : QRect(at, size);
  // Above the control where there is no room below it; within the screen either way.
  if (at.y() + size.height() > work.bottom() + 1) at.setY(controlRect.top() - size.height());
  PlaceWithinScreen(*this, QRect(at, size));
  show();
  FSizeGrip->PlaceInCorner();
  FSizeGrip->raise();
}

bool TSnomedTreePopup::event(QEvent* event) {
  // No active window means that the application as a whole lost the front, not that another of its
  // windows took over. The close is queued so that it runs after this event is done.
  if (event->type() == QEvent::WindowDeactivate && isVisible() &&
      QApplication::activeWindow() == nullptr)
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  return QFrame::event(event);
}

void TSnomedTreePopup::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape) {
    close();
    return;
  }
  if (key == Qt::Key_Backspace) {
    // The key still edits the combo's text.
    close();
    QApplication::sendEvent(&FCombo, event);
    return;
  }
  if (IsEnter(key)) {
    // Chosen before closing, since close leads through hideEvent to PopupClosed, which wipes the
    // text if no concept is held.
    FCombo.SelectConceptFromTree();
    close();
    return;
  }
  if (key == Qt::Key_F4 && NoModifiers(event)) {
    close();
    return;
  }
  if (key == Qt::Key_Down && (event->modifiers() & Qt::ControlModifier)) return;
  QApplication::sendEvent(&FCombo.Tree(), event);
}

void TSnomedTreePopup::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  FSizeGrip->PlaceInCorner();
  FSizeGrip->raise();
}

void TSnomedTreePopup::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  if (OnClosed) OnClosed();
}

// ---------------------------------------------------------------------------------------------
// TSnomedLookupCombo

// Posts the worker thread's count to the combo; the combo forgets it before it goes.
class TSnomedLookupCombo::TCountReceiver : public ISMSearchCountReceiver {
 public:
  explicit TCountReceiver(TSnomedLookupCombo* combo) : FCombo(combo) {}
  void SearchCounted(std::int32_t count) override {
    // Held through the post, so Forget cannot slip in between the null test and invokeMethod.
    // Queuing runs the lambda on the combo's thread, and Qt drops it if the combo is destroyed
    // first.
    std::lock_guard<std::mutex> guard(FLock);
    if (!FCombo) return;
    TSnomedLookupCombo* combo = FCombo;
    QMetaObject::invokeMethod(
        combo, [combo, count] { combo->SearchCounted(count); }, Qt::QueuedConnection);
  }
  void Forget() {
    std::lock_guard<std::mutex> guard(FLock);
    FCombo = nullptr;
  }

 private:
  std::mutex FLock;
  TSnomedLookupCombo* FCombo;
};

TSnomedLookupCombo::TSnomedLookupCombo(QWidget* parent)
    : QLineEdit(parent),
      THL7ControlBinding(*this, {THL7DataType::dtHL7CE}),
      FVT(new TSnomedVT(this)),
      FSelectedConcept(EmptyLookupCE()),
      FCountReceiver(std::make_shared<TCountReceiver>(this)) {
  FVT->hide();
  FAutoLookupDelay.setSingleShot(true);
  FAutoLookupDelay.setInterval(kSnomedLookupDelay);
  connect(&FAutoLookupDelay, &QTimer::timeout, this, [this] { AutoLookupTick(); });
  FButton = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  connect(FButton, &QAction::triggered, this, [this] {
    if (OnButtonClick) OnButtonClick(this);
    DisplayLookup();
  });
  connect(FVT, &QTreeView::clicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    SelectConceptFromTree();
    CloseLookup();
  });
}

TSnomedLookupCombo::~TSnomedLookupCombo() { FCountReceiver->Forget(); }

bool TSnomedLookupCombo::IsOpen() const { return FPopup && FPopup->isVisible(); }

void TSnomedLookupCombo::ClearConcept() {
  FSelectedConcept->SetIdentifier("");
  FSelectedConcept->SetText("");
  FSelectedConcept->SetNameOfCodingSystem("");
}

void TSnomedLookupCombo::SetNewCE(const TRef<IHL7CE>& ce) {
  FSelectedConcept = EmptyLookupCE();
  if (ce) AssignCE(ce, FSelectedConcept, THL7Version::hl7v_unknown);
  setText(QString::fromStdString(FSelectedConcept->GetText()));
}

// Short or unchanged text only restarts the timer. The length is in UTF-8 bytes and must exceed 3,
// so "ast" waits and "asth" is searched. The query is a clone, so the tree's own search text is
// not disturbed. Once a search is sent, the timer rests until the count or a key starts it.
void TSnomedLookupCombo::AutoLookupTick() {
  FAutoLookupDelay.stop();
  if (IsOpen()) return;
  const std::string typed = text().toStdString();
  if (typed.size() > 3 && typed != FLastSearchText) {
    TRef<ISMQuery> clone = FVT->SnomedQuery()->Clone();
    clone->SetSearchString(typed);
    FLastSearchText = typed;
    SMCache()->SnomedThreadedQuery(clone, FCountReceiver);
    return;
  }
  FAutoLookupDelay.start();
}

// A count from 1 up to the maximum opens the list. 0 starts the timer again, so a later tick picks
// up changed text. More than the maximum puts the number in the status text and leaves the timer
// idle until further typing.
void TSnomedLookupCombo::SearchCounted(std::int32_t count) {
  if (count >= 1 && count <= kSnomedLookupMaxResults) {
    DisplayLookup();
  } else if (count == 0) {
    if (!IsOpen()) FAutoLookupDelay.start();
  } else if (count > kSnomedLookupMaxResults) {
    if (TRef<IFramework> framework = Framework())
      if (TRef<IStatusManager> status = framework->StatusManager())
        status->SetStatusText(kSearchReturnedResults, {std::to_string(count)}, 0);
  }
}

void TSnomedLookupCombo::DisplayLookup() {
  FAutoLookupDelay.stop();
  {
    TRef<IInterface> cursor = AutoWaitCursor();
    if (FSearchMode == TsncSearchMode::smSearch) {
      FVT->SetSearchTermOrID(text().toStdString());
      if (Trim(text().toStdString()).empty()) return;
    }
    FVT->ExecuteSearch();
    if (!FPopup) {
      FPopup = new TSnomedTreePopup(*this, *FVT);
      FPopup->setFont(font());
      FPopup->OnClosed = [this] { PopupClosed(); };
    }
    FVT->show();
    TSnomedTreeModel& model = FVT->Model();
    QModelIndex focused;
    if (!FSelectedConcept->GetIdentifier().empty())
      focused = model.FindLoaded(FSelectedConcept->GetIdentifier());
    if (!focused.isValid() && model.rowCount() > 0) focused = model.index(0, 0);
    if (focused.isValid()) {
      FVT->setCurrentIndex(focused);
      FVT->scrollTo(focused);
    }
  }
  // A remembered width is used if it is wider than the field: field 200 and last width 350 give
  // 350, while a last width of 150 gives 200.
  const int popupWidth =
      FDropDownWidth != 0 && FDropDownWidth > width() ? FDropDownWidth : width();
  FPopup->PopupUnder(*this, QSize(popupWidth, kSnomedLookupDropDownHeight));
}

void TSnomedLookupCombo::CloseLookup() {
  if (!FPopup) return;
  if (FPopup->isVisible()) FDropDownWidth = FPopup->width();
  // Queued, because a click on the tree inside the popup can lead here, and the popup should not
  // go while that handler runs.
  QMetaObject::invokeMethod(FPopup, &QWidget::close, Qt::QueuedConnection);
}

void TSnomedLookupCombo::PopupClosed() {
  FDropDownWidth = FPopup->width();
  // Text survives only with a concept that has both identifier and text behind it; a half-typed
  // term is wiped and the timer starts again.
  if (!FSelectedConcept->GetIdentifier().empty() && !FSelectedConcept->GetText().empty()) return;
  ClearConcept();
  clear();
  FAutoLookupDelay.start();
}

// Runs OnNewConcept even when no row is selected, so a listener must be ready for an emptied
// concept.
void TSnomedLookupCombo::SelectConceptFromTree() {
  TRef<ISMConcept> chosen = FVT->SelectedConcept();
  if (chosen && !chosen->ConceptID().empty()) {
    FSelectedConcept = MakeRef<TDefaultCE>(chosen->ConceptID(), chosen->DisplayString(true),
                                           kLookupCodingSystem, "", "", "");
    setText(QString::fromStdString(FSelectedConcept->GetText()));
  } else {
    ClearConcept();
    clear();
    FAutoLookupDelay.start();
  }
  if (OnNewConcept) OnNewConcept(this);
}

void TSnomedLookupCombo::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (NoModifiers(event)) {
    if (key == Qt::Key_Backspace && IsOpen()) CloseLookup();
    if (IsEnter(key)) {
      if (IsOpen()) {
        SelectConceptFromTree();
        CloseLookup();
      } else {
        DisplayLookup();
      }
      event->accept();
      return;
    }
    if (key == Qt::Key_Down || key == Qt::Key_F4) {
      DisplayLookup();
      event->accept();
      return;
    }
  }
  if (event->text().isEmpty()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // A character: the concept no longer matches the text.
  ClearConcept();
  // The length before this key is added. From the third character on, each key restarts the delay
  // while the popup is closed, so the search waits for a pause in typing.
  const std::size_t before = static_cast<std::size_t>(text().size());
  FAutoLookupDelay.stop();
  if (before >= 2 && !IsOpen()) FAutoLookupDelay.start();
  QLineEdit::keyPressEvent(event);
}

void TSnomedLookupCombo::DoHL7Load() {
  TRef<IHL7CE> ce = Supports<IHL7CE>(FHL7FieldLink->GetModelValue());
  const bool empty = !ce || (ce->GetIdentifier().empty() && ce->GetText().empty() &&
                             ce->GetNameOfCodingSystem().empty());
  if (empty) {
    setText(kSnomedFieldUnassigned);
    return;
  }
  // A value under another coding system is replaced on screen by the prompt; the model is not
  // changed here.
  if (ce->GetNameOfCodingSystem() != kLookupCodingSystem) {
    setText(kTypeToSearchSnomed);
    return;
  }
  FSelectedConcept = EmptyLookupCE();
  AssignCE(ce, FSelectedConcept, THL7Version::hl7v_unknown);
  setText(QString::fromStdString(FSelectedConcept->GetText()));
}

// Without an identifier nothing is stored, and the model keeps its value. A copy is stored because
// ClearConcept empties the held object in place, which a shared reference would pass on to the
// model.
void TSnomedLookupCombo::DoHL7Save() {
  if (!GetHL7Model() || !HasIdentifier(FSelectedConcept)) return;
  TRef<IHL7CE> copy = EmptyLookupCE();
  AssignCE(FSelectedConcept, copy, THL7Version::hl7v_unknown);
  StoreValue(copy, text().toStdString());
}

void TSnomedLookupCombo::DoHL7Validation() {
  THL7EditingModel* model = GetHL7Model();
  TRzErrorHandler* errors = model ? model->ErrorHandler() : nullptr;
  if (model && FHL7Validate) FHL7Validate(this, errors, text().toStdString());
  if (!errors) return;
  // An identifier with a non-digit in it is an error: "12A" is reported, "123" passes. "-1" counts
  // as missing, so it is reported only where a value is required.
  if (HasIdentifier(FSelectedConcept)) {
    const std::string id = FSelectedConcept->GetIdentifier();
    if (!IsAllDigits(id)) errors->Add(kSnomedIdentError + id, etValidation);
  } else if (!FNullAllowed) {
    errors->Add(kSnomedFieldRequiresValue, etValidation);
  }
}

}  // namespace halyard
