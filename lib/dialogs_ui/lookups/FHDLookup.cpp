/*
 * Runs the HD search dialog around one cycle: Lookup copies the controls into a plain query, a
 * pool worker asks the server, and the answer is queued back to the main thread, where
 * SearchArrived fills the list. The worker code touches no widget; it carries a guarded pointer to
 * the dialog, and the answer comes back with a number that tells the newest search from older
 * ones. FHaveResults and the selected row decide in UpdateActions whether OK is enabled, and
 * AcceptForm relies on that before it copies the row into FHD. A key filter on the child widgets
 * steers typing to the search edit and drops results that no longer belong to its text.
 */
#include "dialogs_ui/lookups/FHDLookup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "collections/HDValue.h"
#include "collections/ebPxaPool.h"
#include "controls_ui/TBRViewer.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebPxaThread.h"
#include "core/ebThreadManagerIntf.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "ui/PlainText.h"
#include "ui/ebDialogs.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// Height in pixels of the top panel in list mode, when at most the active-only box is left in it.
constexpr int kHDLookupListMode = 20;

// What a search gives back: the reply's text and whether it holds a result table.
struct THDLookupAnswer {
  std::string Reply;
  bool HaveTable = false;
};

// Uses nothing but the query it is given, so it can run on a worker or, as Lookup's fallback, on
// the main thread.
THDLookupAnswer RunHDLookupQuery(const THDLookupQuery& query) {
  THDLookupAnswer answer;
  try {
    TMFQCreate mfq;
    // The field is the index of the look-up type combo cast straight to the enum, so the order of
    // the combo's items must follow the enum's values.
    const std::int32_t first = mfq.GetHDValues(
        static_cast<THL7HDLookupField>(query.Field), query.SearchText, kHDLookupMaxMatches,
        query.RoutableOnly, query.ServerName, query.ActiveOnly);
    // A negative return means there is no table to show; 0 already counts as one.
    answer.HaveTable = first >= 0;
    if (answer.HaveTable) answer.Reply = mfq.AsString();
  } catch (const Exception& e) {
    // A failed search shows nothing; the reason goes to the log.
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kHDLookupLocation, false);
  }
  return answer;
}

// Runs one search on a pool worker and hands the answer to the dialog, if it is still there,
// on the main thread.
class THDLookupSearchThread : public TPxaThreadHandler {
 public:
  THDLookupSearchThread(THDLookupQuery query, QPointer<TfrmHDLookup> dialog,
                        std::function<void(TfrmHDLookup&, const THDLookupAnswer&)> deliver)
      : FQuery(std::move(query)), FDialog(std::move(dialog)), FDeliver(std::move(deliver)) {}
  void ExecuteInThread(TPxaThread& thread) override {
    // Registered, so that the program's shut-down knows of the search under way.
    TRef<IThreadManager> threads;
    // Registration is optional: without a thread manager the pointer stays null and the search
    // runs all the same.
    try {
      threads = Framework()->ThreadManager();
    } catch (const Exception&) {
    }
    if (threads) threads->RegisterThread(&thread, kHDLookupTask);
    THDLookupAnswer answer = RunHDLookupQuery(FQuery);
    // Local copies, because the queued lambda may run after this handler is gone and so must not
    // capture it.
    QPointer<TfrmHDLookup> dialog = FDialog;
    auto deliver = FDeliver;
    // With qApp as its context the lambda runs on the main thread, where the dialog lives and is
    // destroyed. The dialog therefore cannot vanish between the test of the pointer and the call.
    const bool posted = QMetaObject::invokeMethod(
        qApp,
        [dialog, deliver, answer] {
          if (dialog) deliver(*dialog, answer);
        },
        Qt::QueuedConnection);
    // The flag says that the answer was queued, not that a dialog was still there to take it.
    if (threads) threads->UnRegisterThread(&thread, posted, "");
  }

 private:
  THDLookupQuery FQuery;
  QPointer<TfrmHDLookup> FDialog;
  std::function<void(TfrmHDLookup&, const THDLookupAnswer&)> FDeliver;
};

}  // namespace

// FHD is created once here and later filled in place, so HD() gives an object even before a row
// was chosen.
TfrmHDLookup::TfrmHDLookup(QWidget* parent)
    : QDialog(parent),
      FGuidRegex(QString::fromLatin1(kHDLookupGuidPattern),
                 QRegularExpression::CaseInsensitiveOption),
      FHD(MakeRef<TDefaultHD>()) {
  setWindowTitle(QString::fromLatin1(kHDLookupCaption));
  setObjectName(QStringLiteral("frmHDLookup"));
  resize(470, 320);
  auto* layout = new QVBoxLayout(this);
  FTopPanel = new QWidget(this);
  auto* top = new QHBoxLayout(FTopPanel);
  top->setContentsMargins(0, 0, 0, 0);
  lblSearchBy = NewPlainLabel(QStringLiteral("Search &by"), FTopPanel);
  edSearch = new QLineEdit(FTopPanel);
  edSearch->setObjectName(QStringLiteral("edSearch"));
  lblSearchBy->setBuddy(edSearch);
  cbxLookupType = new QComboBox(FTopPanel);
  cbxLookupType->setObjectName(QStringLiteral("cbxLookupType"));
  cbxLookupType->addItems({QStringLiteral("Namespace ID"), QStringLiteral("Universal ID"),
                           QStringLiteral("Universal ID Type")});
  cbxLookupType->setCurrentIndex(0);
  actLookup = new QAction(QStringLiteral("Lookup"), this);
  connect(actLookup, &QAction::triggered, this, [this] { Lookup(); });
  btnLookup = new QPushButton(QStringLiteral("Lookup"), FTopPanel);
  // Otherwise the button could become the dialog's default on focus and take Enter from OK.
  btnLookup->setAutoDefault(false);
  connect(btnLookup, &QPushButton::clicked, actLookup, &QAction::trigger);
  cbActiveOnly = new QCheckBox(QStringLiteral("Active only"), FTopPanel);
  cbActiveOnly->setChecked(true);
  top->addWidget(lblSearchBy);
  top->addWidget(edSearch, 1);
  top->addWidget(cbxLookupType);
  top->addWidget(btnLookup);
  top->addWidget(cbActiveOnly);
  layout->addWidget(FTopPanel);

  ListView = new QTreeWidget(this);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->setRootIsDecorated(false);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->setColumnCount(3);
  ListView->setHeaderLabels({QStringLiteral("Namespace ID"), QStringLiteral("Universal ID"),
                             QStringLiteral("Universal ID Type")});
  ListView->setColumnWidth(0, 160);
  ListView->setColumnWidth(1, 170);
  ListView->setColumnWidth(2, 100);
  layout->addWidget(ListView, 1);

  ebButtons = new TebButtons(this);
  ebButtons->SetOKButton(true);
  ebButtons->SetCancelButton(true);
  ebButtons->SetAddButton(false);
  ebButtons->SetDeleteButton(false);
  actAcceptForm = new QAction(QStringLiteral("&OK"), this);
  connect(actAcceptForm, &QAction::triggered, this, [this] { AcceptForm(); });
  ebButtons->SetOnOKButtonClick([this](TebButtons*) { actAcceptForm->trigger(); });
  ebButtons->SetOnCancelButtonClick([this](TebButtons*) { reject(); });
  ebButtons->SetDefaultButton(true);
  layout->addWidget(ebButtons);

  FViewer = new TTBRViewer(this);
  FViewer->SetListView(ListView);

  // Once the whole text has the 8-4-4-4-12 shape, with or without braces and in either case, the
  // search switches to Universal ID. Text that stops matching does not switch it back.
  connect(edSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (FGuidRegex.match(text).hasMatch()) cbxLookupType->setCurrentIndex(1);
  });
  connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  // A single click on a row chooses it and closes the dialog. The selection changes on the press
  // and the click is reported on the release, so UpdateActions has already run by then.
  connect(ListView, &QTreeWidget::itemClicked, this, [this] {
    if (actAcceptForm->isEnabled()) AcceptForm();
  });
  // The form sees the keys before its controls.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  // The loop above reaches only widgets that exist by now, at any depth; a control created after
  // it would not have its keys filtered.
  installEventFilter(this);
  UpdateActiveOnlyVisible();
  UpdateActions();
  edSearch->setFocus();
}

TfrmHDLookup::~TfrmHDLookup() = default;

// Nothing is reset here, so search text, rows and the last chosen HD carry over when the same
// dialog is shown again.
bool TfrmHDLookup::Execute() {
  BelongToWindow(*this, ShownOwnerWindow(parentWidget()));
  return exec() == QDialog::Accepted;
}

bool TfrmHDLookup::ActiveOnly() const {
  return cbActiveOnly->isChecked();
}

void TfrmHDLookup::SetActiveOnly(bool value) {
  cbActiveOnly->setChecked(value);
}

void TfrmHDLookup::SetActiveOnlyVisible(bool value) {
  FActiveOnlyVisible = value;
  UpdateActiveOnlyVisible();
}

void TfrmHDLookup::SetRoutableOnly(bool value) {
  FRoutableOnly = value;
  UpdateActiveOnlyVisible();
}

// The box shows only when both flags are set. Hidden, it still counts: Lookup sends its state,
// ticked by default, with the query.
void TfrmHDLookup::UpdateActiveOnlyVisible() {
  cbActiveOnly->setVisible(FRoutableOnly && FActiveOnlyVisible);
}

void TfrmHDLookup::SetUseLookupList(bool value) {
  FUseLookupList = value;
  if (!value) return;
  for (QWidget* control :
       {static_cast<QWidget*>(edSearch), static_cast<QWidget*>(btnLookup),
        static_cast<QWidget*>(cbxLookupType), static_cast<QWidget*>(lblSearchBy)})
    control->hide();
  FTopPanel->setFixedHeight(kHDLookupListMode);
  // No search will set this in list mode, and without it UpdateActions would keep OK disabled for
  // the given rows.
  FHaveResults = true;
  UpdateActions();
}

std::string TfrmHDLookup::NamespaceID() {
  return FHD->GetNameSpaceID();
}

std::string TfrmHDLookup::UniversalID() {
  return FHD->GetUniversalID();
}

std::string TfrmHDLookup::UniversalIDType() {
  return FHD->GetUniversalIDType();
}

// Does not set FHaveResults itself: OK becomes available only if SetUseLookupList(true) is called
// too, before or after.
void TfrmHDLookup::ShowHDList(const TRef<IHL7HDList>& hdList) {
  FViewer->SetListView(ListView);
  FViewer->AddHDList(hdList);
  if (ListView->topLevelItemCount() > 0) {
    ListView->setFocus();
    ListView->setCurrentItem(ListView->topLevelItem(0));
  }
  UpdateActions();
}

void TfrmHDLookup::ClearResults() {
  ListView->clear();
  // In list mode the flag belongs to the mode, not to a search, so it survives the clearing.
  if (!FUseLookupList) FHaveResults = false;
  UpdateActions();
}

void TfrmHDLookup::Lookup() {
  ClearResults();
  FViewer->SetListView(ListView);
  THDLookupQuery query;
  // The combo's index is -1 when nothing is selected; that falls back to 0, the namespace ID.
  query.Field = std::max(cbxLookupType->currentIndex(), 0);
  query.SearchText = edSearch->text().toStdString();
  query.RoutableOnly = FRoutableOnly;
  query.ActiveOnly = ActiveOnly();
  query.ServerName = FServerName;
  // If a second search starts while number 1 is under way, the counter stands at 2 and the reply
  // carrying 1 is ignored. Counter and comparison both stay on the main thread, so no lock is
  // needed.
  const std::uint64_t generation = ++FSearchGeneration;
  FSearching = true;
  auto deliver = [generation](TfrmHDLookup& dialog, const THDLookupAnswer& answer) {
    dialog.SearchArrived(generation, answer.Reply, answer.HaveTable);
  };
  bool dispatched = false;
  try {
    dispatched = DispatchToGlobalThreadPool(
        MakeRef<THDLookupSearchThread>(query, QPointer<TfrmHDLookup>(this), deliver));
  } catch (const Exception&) {
    dispatched = false;
  }
  // Without the pool (at shut-down) the search is done here.
  if (!dispatched) deliver(*this, RunHDLookupQuery(query));
}

void TfrmHDLookup::SearchArrived(std::uint64_t generation, const std::string& reply,
                                 bool haveTable) {
  // FSearching stays set here, because the newer search has still to answer.
  if (generation != FSearchGeneration) return;
  FSearching = false;
  ListView->clear();
  FHaveResults = haveTable;
  if (haveTable) {
    // A reply that cannot be read ends like a search without a table: rows already added are
    // removed and OK stays disabled.
    try {
      FViewer->TBRtoListView(reply);
    } catch (const Exception& e) {
      if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kHDLookupLocation, false);
      ListView->clear();
      FHaveResults = false;
    }
  }
  if (FHaveResults && ListView->topLevelItemCount() > 0) {
    ListView->setFocus();
    ListView->setCurrentItem(ListView->topLevelItem(0));
  }
  UpdateActions();
  // Also emitted when the search failed or found nothing, so a listener must look at HaveResults;
  // a dropped reply emits nothing.
  emit SearchDone();
}

void TfrmHDLookup::UpdateActions() {
  // The current row need not be selected, so both are tested; the null test has to come before
  // isSelected.
  const bool canAccept =
      FHaveResults && ListView->currentItem() && ListView->currentItem()->isSelected();
  actAcceptForm->setEnabled(canAccept);
  ebButtons->btnOKButton()->setEnabled(canAccept);
}

// Reached from the OK button and from a click on a row; the enabled state set by UpdateActions is
// the one check that results exist.
void TfrmHDLookup::AcceptForm() {
  if (!actAcceptForm->isEnabled()) return;
  QTreeWidgetItem* row = ListView->currentItem();
  if (!row) return;
  const int columns = ListView->columnCount();
  // The columns are read by position and must keep the order set in the constructor; a column the
  // list lacks gives an empty string.
  FHD->SetNameSpaceID(row->text(0).toStdString());
  FHD->SetUniversalID(columns > 1 ? row->text(1).toStdString() : std::string());
  FHD->SetUniversalIDType(columns > 2 ? row->text(2).toStdString() : std::string());
  accept();
}

// Returning true swallows the key, returning false lets the control handle it as usual.
bool TfrmHDLookup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // A key a control left unhandled reaches the dialog too: it was seen at the control.
  if (watched == this) return false;
  // Enter is swallowed here so that it searches instead of pressing the default OK button. Any
  // other key that carries text empties the list, since the rows belong to the old text; arrow
  // keys carry none and leave it alone.
  if (watched == edSearch) {
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Lookup();
        return true;
      case Qt::Key_Escape:
        reject();
        return true;
      default:
        if (!key->text().isEmpty()) ClearResults();
        return false;
    }
  }
  // Alt and Ctrl combinations pass through, which keeps label mnemonics and shortcuts working
  // outside the search edit.
  if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
  // Outside the search edit Backspace empties the whole search text, not just its last character.
  if (key->key() == Qt::Key_Backspace) {
    edSearch->clear();
    ClearResults();
    edSearch->setFocus();
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  // A letter typed on the list or another control continues the search text in lower case: for C
  // the offset from Key_A is 2, and 'a' + 2 gives 'c'. The letter is swallowed, so it does not
  // also jump within the list or combo.
  if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
    edSearch->setText(edSearch->text() + QChar(u'a' + (key->key() - Qt::Key_A)));
    edSearch->setFocus();
    edSearch->setCursorPosition(static_cast<int>(edSearch->text().size()));
    ClearResults();
    return true;
  }
  return false;
}

}  // namespace halyard
