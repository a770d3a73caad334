/*
 * Searches the certificate directory from a dialog without blocking its window.
 * LookupActionExecute splits the typed text into criteria and moves the directory session into a
 * TSearchJob, which connects if needed, searches on a pool thread and posts an answer;
 * SearchFinished takes the session back on the main thread and fills the list. FisSocketActive is
 * set between the two and holds off both a second search and accepting. The rows hold raw pointers
 * into the session's results, so they must go before that session searches again.
 */
#include "Ldap_ui/LdapLookupfrm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <mutex>

#include "Ldap/hicLdapUtils.h"
#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebPxaThread.h"
#include "logging/ebStatusManager.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/ebDialogs.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/ScreenRule.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kFormName = "FrmHicLdapLookup";
constexpr const char* kEditHint =
    "Type in 'Surname' , a space and 'Firstname' then press Enter to lookup patient";
constexpr const char* kListHint =
    "Results of Search are shown here, press enter to select,  ESC to abort - Press Right Arrow "
    "for details";
// Data role under which the first item of a result row carries the address of its ldapEntry.
constexpr int kEntryRole = Qt::UserRole + 1;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Runs an action from a Qt slot: a failure goes to the user as an error box instead of through
// the event loop.
template <class F>
void Reported(F&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
}

// Guards Factory(), which the pool thread reads in MakeHicLdap while another thread may be setting
// it.
std::mutex gFactoryLock;
THicLdapFactory& Factory() {
  static THicLdapFactory factory;
  return factory;
}

// Copies the factory under the lock but calls it after the lock is released, so a slow connection
// does not hold up SetHicLdapFactory. With no factory set, the session goes to the configured
// directory.
std::unique_ptr<THicLdap> MakeHicLdap() {
  THicLdapFactory factory;
  {
    std::lock_guard<std::mutex> lock(gFactoryLock);
    factory = Factory();
  }
  return factory ? factory() : std::make_unique<THicLdap>();
}

}  // namespace

void SetHicLdapFactory(THicLdapFactory factory) {
  std::lock_guard<std::mutex> lock(gFactoryLock);
  Factory() = std::move(factory);
}

// What the dialog shares with a search running on the pool: the dialog while it lives and the
// dispatcher that brings the answer to the main thread. Both are cleared under the lock when the
// dialog goes, so a search that ends later reports to nobody.
struct TFrmHicLdapLookup::TSearchState {
  std::mutex Lock;
  TFrmHicLdapLookup* Form = nullptr;
  std::unique_ptr<IMainThreadDispatcher> Dispatcher;
};

// One search on the pool: connects first when there is no session yet.
class TFrmHicLdapLookup::TSearchJob : public TPxaThreadHandler {
 public:
  TSearchJob(std::shared_ptr<TSearchState> state, std::unique_ptr<THicLdap> hicLdap,
             std::string surname, std::string firstname, std::string pkiNumber)
      : FState(std::move(state)),
        FHicLdap(std::move(hicLdap)),
        FSurname(std::move(surname)),
        FFirstname(std::move(firstname)),
        FPkiNumber(std::move(pkiNumber)) {}

  void ExecuteInThread(TPxaThread&) override {
    // The window's answer is made before the search, so that bringing it asks for no memory.
    auto answer = std::make_shared<TAnswer>();
    answer->OutOfMemory = OutOfMemoryFailure()->Message();
    std::unique_ptr<TPreparedWork> post;
    // A first attempt that fails leaves post null, and the block after the search tries once more.
    RunWithoutRaising("TLdapLookupSearch", [&] { post = PrepareAnswer(answer); });
    bool failed = false;
    // A search that fails, memory that ran out included, goes to the window with its message.
    RunHandingFailureOn(
        "TLdapLookupSearch",
        [&] {
          // Connecting here keeps the wait for the server off the main thread. A session handed
          // over from an earlier search is used again.
          if (!FHicLdap) FHicLdap = MakeHicLdap();
          // The search appends to the results, so those of the previous search would otherwise be
          // listed again.
          FHicLdap->ClearResults();
          FHicLdap->SearchWithStandardCriteria(FSurname, FFirstname, "", FPkiNumber);
        },
        [&](const Exception& failure) {
          failed = true;
          // The session is null here when connecting itself failed. Otherwise it survives the
          // failed search, emptied, and goes back to the window for the next one.
          if (FHicLdap) FHicLdap->ClearResults();
          answer->Error = failure.Message();
        });
    answer->HicLdap = std::move(FHicLdap);
    // A failure whose message could not be made is told as memory that ran out.
    if (failed && answer->Error.empty()) answer->Error = std::move(answer->OutOfMemory);
    RunWithoutRaising("TLdapLookupSearch", [&] {
      // PrepareAnswer takes the same non-recursive mutex, so it has to run before the lock below
      // is taken.
      if (!post) post = PrepareAnswer(answer);
      // Held over both the check and the post, so the dialog's destructor cannot reset the
      // dispatcher in between.
      std::lock_guard<std::mutex> lock(FState->Lock);
      if (FState->Form && FState->Dispatcher && post)
        FState->Dispatcher->PostPrepared(std::move(post));
    });
  }

 private:
  // Filled by the pool thread and read on the main thread. The post is prepared while this is
  // still empty; it shares the object by pointer and so sees the session and error stored later.
  struct TAnswer {
    std::unique_ptr<THicLdap> HicLdap;
    std::string Error;
    std::string OutOfMemory;
  };
  // The answer's post to the window, null when the window has gone.
  std::unique_ptr<TPreparedWork> PrepareAnswer(const std::shared_ptr<TAnswer>& answer) {
    std::lock_guard<std::mutex> lock(FState->Lock);
    if (!FState->Form || !FState->Dispatcher) return nullptr;
    std::shared_ptr<TSearchState> state = FState;
    // The closure captures the shared state and answer, not this, because the job may be gone when
    // it runs. It reads Form without the lock: it runs on the main thread, where the dialog also
    // clears it.
    return FState->Dispatcher->Prepare([state, answer] {
      if (state->Form) state->Form->SearchFinished(std::move(answer->HicLdap), answer->Error);
    });
  }

  std::shared_ptr<TSearchState> FState;
  std::unique_ptr<THicLdap> FHicLdap;
  std::string FSurname, FFirstname, FPkiNumber;
};

TFrmHicLdapLookup::TFrmHicLdapLookup(QWidget* parent)
    : QDialog(parent), FSearchState(std::make_shared<TSearchState>()) {
  setObjectName(kFormName);
  setWindowTitle(kLdapLookupCaption);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  auto* panel = new QWidget(this);
  panel->setFixedHeight(49);
  FlbSearchType = NewPlainLabel(kNameSearchLabel, panel);
  FlbSearchType->move(0, 0);
  auto* label3 = NewPlainLabel("Search Type", panel);
  label3->move(288, 0);
  FEdit1 = new QLineEdit(panel);
  FEdit1->setGeometry(0, 16, 257, 21);
  FEdit1->setToolTip(AsPlainText(kEditHint));
  FsbELookup = new QToolButton(panel);
  FsbELookup->setGeometry(257, 14, 25, 25);
  FsbELookup->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  FcbxIdentifier = new QComboBox(panel);
  FcbxIdentifier->setGeometry(288, 16, 121, 21);
  FcbxIdentifier->addItems({"Name", "PKI Number"});
  FcbxIdentifier->setCurrentIndex(0);

  FPkiDirectoryView = new QTreeView(this);
  FModel = new QStandardItemModel(0, 3, this);
  FModel->setHorizontalHeaderLabels({"Name", "PKI Number", "Distinguished Name"});
  FPkiDirectoryView->setModel(FModel);
  FPkiDirectoryView->setRootIsDecorated(false);
  FPkiDirectoryView->setItemsExpandable(false);
  FPkiDirectoryView->setUniformRowHeights(true);
  FPkiDirectoryView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FPkiDirectoryView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FPkiDirectoryView->setSelectionMode(QAbstractItemView::SingleSelection);
  FPkiDirectoryView->setMouseTracking(true);
  FPkiDirectoryView->setCursor(Qt::PointingHandCursor);
  FPkiDirectoryView->setToolTip(AsPlainText(kListHint));
  FPkiDirectoryView->setColumnWidth(0, 180);
  FPkiDirectoryView->setColumnWidth(1, 100);
  FPkiDirectoryView->setColumnWidth(2, 305);

  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // With auto-default off, Enter does not press these buttons by itself; SearchFinished makes Ok
  // the default once there are rows to accept.
  FButtons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
  FButtons->button(QDialogButtonBox::Ok)->setDefault(false);
  FButtons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(panel);
  layout->addWidget(FPkiDirectoryView, 1);
  layout->addWidget(FButtons);
  resize(606, 260);
  setMinimumSize(606, 260);

  connect(FEdit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(FcbxIdentifier, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { Reported([this] { cbxIdentifierChange(); }); });
  connect(FsbELookup, &QToolButton::clicked, this,
          [this] { Reported([this] { LookupActionExecute(); }); });
  connect(FPkiDirectoryView, &QTreeView::clicked, this, [this] { AcceptFormActionExecute(); });
  connect(FPkiDirectoryView, &QTreeView::doubleClicked, this,
          [this] { AcceptFormActionExecute(); });
  connect(FButtons, &QDialogButtonBox::accepted, this, [this] { AcceptFormActionExecute(); });
  connect(FButtons, &QDialogButtonBox::rejected, this, [this] { reject(); });
  // Must follow the creation of the widgets: findChildren covers the nested ones too, but a child
  // made later would bypass the key handling in eventFilter.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  FSearchState->Form = this;
  FSearchState->Dispatcher = CreateMainThreadDispatcher();

  FGeometry = std::make_unique<TQtFormGeometry>(*this, kFormName);
  try {
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->RestoreForm(*FGeometry);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // No settings: the default placement
  }
  // A kept place stays on its screen (a second one too), within the screen's area.
  ResizeWithinScreen(*this, size());
  UpdateActions();
}

// Does not wait for a running search. Once Form and Dispatcher are cleared the job finds nobody to
// post to, and the session it holds is released with its answer.
TFrmHicLdapLookup::~TFrmHicLdapLookup() {
  {
    std::lock_guard<std::mutex> lock(FSearchState->Lock);
    FSearchState->Form = nullptr;
    FSearchState->Dispatcher.reset();
  }
  SavePlacement();
}

// Reached from closeEvent, done and the destructor, often more than once for one closing. The flag
// is set before the attempt, so the first call counts and a failed save is not repeated.
void TFrmHicLdapLookup::SavePlacement() {
  if (FPlacementSaved) return;
  FPlacementSaved = true;
  // The placement is a convenience; a store that cannot take it loses nothing else.
  RunWithoutRaising("TFrmHicLdapLookup.SavePlacement", [&] {
    TRef<IFramework> framework = Framework();
    if (TRef<IebSettings> settings = framework->Settings()) settings->SaveForm(*FGeometry);
    if (TRef<IebStorage> user = framework->UserStorage()) user->UpdateFile();
  });
}

void TFrmHicLdapLookup::closeEvent(QCloseEvent* event) {
  SavePlacement();
  QDialog::closeEvent(event);
}

// Both accept() and reject() end here, so the placement is stored whichever way the dialog is
// answered.
void TFrmHicLdapLookup::done(int result) {
  SavePlacement();
  QDialog::done(result);
}

void TFrmHicLdapLookup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitColumns();
}

void TFrmHicLdapLookup::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitColumns();
}

void TFrmHicLdapLookup::FitColumns() { FitLastListColumn(*FPkiDirectoryView, -1, 50); }

// Drops the rows and with them their entry pointers; the entries themselves stay with the session.
void TFrmHicLdapLookup::ClearList() {
  FModel->removeRows(0, FModel->rowCount());
  FHaveResults = false;
  UpdateActions();
}

void TFrmHicLdapLookup::Clear() {
  FEdit1->clear();
  // Clearing a non-empty edit has already emptied the list through textChanged. This call covers
  // an edit that was empty, which emits no signal.
  ClearList();
}

void TFrmHicLdapLookup::Edit1Change() { ClearList(); }

void TFrmHicLdapLookup::cbxIdentifierChange() {
  switch (FcbxIdentifier->currentIndex()) {
    case 0:
      FlbSearchType->setText(kNameSearchLabel);
      break;
    case 1:
      FlbSearchType->setText(kPkiSearchLabel);
      break;
    default:
      ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParameterError>(),
                                        "Not Implemented");
  }
  // The label is placed by hand, outside a layout, so it would keep its old width and could cut
  // off the new text.
  FlbSearchType->adjustSize();
}

bool TFrmHicLdapLookup::LookupActionEnabled() const { return !FisSocketActive; }

bool TFrmHicLdapLookup::AcceptFormActionEnabled() const {
  return FHaveResults && !FisSocketActive;
}

void TFrmHicLdapLookup::UpdateActions() {
  FsbELookup->setEnabled(LookupActionEnabled());
  FButtons->button(QDialogButtonBox::Ok)->setEnabled(AcceptFormActionEnabled());
}

// Needs a selected result row: the row shown for no matches carries no entry data and fails the
// second assertion. The pointer belongs to the session's results, so it must not be used after the
// next search or after the dialog is gone.
ldapEntry* TFrmHicLdapLookup::SelectedEntry() const {
  const QModelIndexList selected = FPkiDirectoryView->selectionModel()->selectedRows();
  HALYARD_ASSERT(!selected.isEmpty(), "No entry selected");
  const QVariant data = FModel->item(selected.first().row(), 0)->data(kEntryRole);
  HALYARD_ASSERT(data.isValid(), "No entry selected");
  return reinterpret_cast<ldapEntry*>(data.value<quintptr>());
}

void TFrmHicLdapLookup::AcceptFormActionExecute() {
  // Clicks and Enter arrive here whatever the list shows, so the row for no matches and a running
  // search are turned away here and not just by the disabled button.
  if (!FHaveResults || FisSocketActive) return;
  if (FPkiDirectoryView->selectionModel()->selectedRows().isEmpty()) return;
  accept();
}

void TFrmHicLdapLookup::LookupActionExecute() {
  if (FisSocketActive) return;
  std::string surname, firstname, pkiNumber;
  const std::string text = FEdit1->text().toStdString();
  switch (FcbxIdentifier->currentIndex()) {
    case 0: {
      // The first blank divides the text: "Smith John Paul" has it at 5, giving surname "Smith"
      // and first name "John Paul". Without a blank, find returns npos, substr takes the whole
      // text as surname and the first name stays empty.
      const auto blank = text.find(' ');
      surname = Trim(text.substr(0, blank));
      if (blank != std::string::npos) firstname = Trim(text.substr(blank + 1));
      break;
    }
    case 1:
      pkiNumber = text;
      break;
    default:
      ExceptionFactory().RaiseException(this, ExceptionClass<EHL7UnknownMethod>(),
                                        "Code missing Error!");
  }
  // Has to precede the handover of the session: the job deletes the old results on its own thread,
  // and rows left here would point to them.
  ClearList();
  FWaitCursor = AutoWaitCursor();
  FisSocketActive = true;
  UpdateActions();
  // The move leaves FHicLdap null until SearchFinished returns the session, so one thread at a
  // time uses it.
  auto job = MakeRef<TSearchJob>(FSearchState, std::move(FHicLdap), surname, firstname, pkiNumber);
  // A refused job brings no answer, so the busy state is undone here; otherwise the dialog would
  // stay locked. The session moved into the job goes with it.
  if (!DispatchToGlobalThreadPool(job)) {
    FisSocketActive = false;
    FWaitCursor = nullptr;
    UpdateActions();
    throw EQDException("The program is shutting down");
  }
}

void TFrmHicLdapLookup::SearchFinished(std::unique_ptr<THicLdap> hicLdap,
                                       const std::string& error) {
  // Taken back before the error check, so a session that survived a failed search is kept. After a
  // failed connection it is null, and the next search connects anew.
  FHicLdap = std::move(hicLdap);
  FisSocketActive = false;
  FWaitCursor = nullptr;
  ClearList();
  if (!error.empty()) {
    UpdateActions();
    ShowMessageBox(TMsgDlgType::mtError, error);
    return;
  }
  ldapentryList& results = FHicLdap->SearchResults();
  for (int i = 0; i < results.Count(); ++i) {
    ldapEntry* entry = results.GetEntry(i);
    std::string surname, firstname, initial, pkiNumber;
    try {
      THicLdap::ExtractName(entry->GetAttributeValue("cn", 0), surname, firstname, initial,
                            pkiNumber);
    } catch (const std::exception&) {
      PassOnOutOfMemory();
      continue;  // the filter has split every name it kept
    }
    // A cn of "Given Middle Family : 4711" is listed as "Family, Given Middle", with 4711 in the
    // second column.
    auto* name = new QStandardItem(Q(surname + ", " + firstname + " " + initial));
    // Stores the address as an integer, without ownership; SelectedEntry turns it back into a
    // pointer.
    name->setData(QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(entry)), kEntryRole);
    FModel->appendRow({name, new QStandardItem(Q(pkiNumber)), new QStandardItem(Q(entry->DN()))});
    // Set per row added, not from the result count, so results whose names were all skipped count
    // as no matches.
    FHaveResults = true;
  }
  QPushButton* ok = FButtons->button(QDialogButtonBox::Ok);
  if (!FHaveResults) {
    // This row gets no kEntryRole data, and FHaveResults stays false, so it cannot be accepted.
    FModel->appendRow(new QStandardItem(kNoMatches));
    ok->setDefault(false);
  } else {
    // With the focus on the list and its first row current, Enter accepts that row at once.
    FPkiDirectoryView->setFocus();
    const QModelIndex first = FModel->index(0, 0);
    FPkiDirectoryView->selectionModel()->setCurrentIndex(
        first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ok->setDefault(true);
  }
  // ClearList updated the buttons while FHaveResults was still false; without this second call Ok
  // would stay disabled beside a filled list.
  UpdateActions();
}

// Sees key presses before the child widget does; returning true consumes them. In the edit, Enter
// searches and Escape closes. Elsewhere Backspace starts over, and a plain letter goes on with the
// typing in the edit.
bool TFrmHicLdapLookup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (watched == FEdit1) {
    if (enter) {
      if (!FEdit1->text().isEmpty() && LookupActionEnabled()) {
        Reported([this] { LookupActionExecute(); });
      }
      // Enter is consumed even when no search starts, so that it does not travel on to the dialog
      // and press a default button.
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
    return QDialog::eventFilter(watched, event);
  }
  if (key->key() == Qt::Key_Backspace) {
    Clear();
    FEdit1->setFocus();
    return true;
  }
  // Shift is left out of the test, so Shift+C counts as a plain letter too and adds a small "c"
  // ('a' + 2). The search ignores case.
  const Qt::KeyboardModifiers held = key->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
  if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z && held == Qt::NoModifier) {
    // setText fires textChanged, which clears the list, so the rows vanish with the first letter
    // typed.
    FEdit1->setText(FEdit1->text() + QChar('a' + (key->key() - Qt::Key_A)));
    FEdit1->setFocus();
    FEdit1->setCursorPosition(static_cast<int>(FEdit1->text().size()));
    return true;
  }
  if (enter && watched == FPkiDirectoryView) {
    AcceptFormActionExecute();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace halyard
