// The HL7 monitor window over its presenter.
#include "shell_ui/FHL7Monitor.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QInputDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "connection/HL7MonitorIntf.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "ui/PlainText.h"
#include "ui/ebStatusClient.h"
#include "ui/placement/BringForward.h"
#include "ui/placement/WindowPlacement.h"

namespace halyard {
namespace {

// Execute and Window share this pointer. It clears itself when the closed window is deleted, so
// the next Execute makes a new one.
QPointer<TfrmHL7Monitor>& HL7MonitorWindow() {
  static QPointer<TfrmHL7Monitor> window;
  return window;
}

// Digits with an optional sign, within the range of int.
bool ParseMonitorCount(const std::string& text, int& value) {
  std::size_t position = 0;
  if (position < text.size() && (text[position] == '-' || text[position] == '+')) ++position;
  // Refuses empty text and a sign alone, which also makes text[0] below valid.
  if (position == text.size()) return false;
  long long number = 0;
  for (std::size_t index = position; index < text.size(); ++index) {
    if (text[index] < '0' || text[index] > '9') return false;
    number = number * 10 + (text[index] - '0');
    // Tested after each digit, so number cannot overflow however long the text is: "2147483647"
    // passes and "2147483648" is refused. On refusal value is left untouched.
    if (number > 2147483647LL) return false;
  }
  value = static_cast<int>(text[0] == '-' ? -number : number);
  return true;
}

QPlainTextEdit* MonitorMemo(const QString& family, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font(family);
  font.setStyleHint(QFont::Monospace);
  // QFontInfo describes the font really found. When the family is missing and its substitute is
  // proportional, the system's fixed font is taken, so characters still line up.
  if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  memo->setFont(font);
  return memo;
}

}  // namespace

THL7MonitorPresenter::THL7MonitorPresenter(TRef<IHL7Monitor> store) : FStore(std::move(store)) {}

// The texts are copies, so they stay on view until the next call even if the store changes. An
// index for which the store returns no set is still kept in FItemIndex, with both texts empty.
void THL7MonitorPresenter::ShowMessageSet(int index) {
  if (index < 0) {
    FItemIndex = -1;
    FRequest.clear();
    FResponse.clear();
    return;
  }
  FItemIndex = index;
  TRef<IHL7MessageSet> set = FStore->GetMessageSet(index);
  FRequest = set ? set->Request() : std::string();
  FResponse = set ? set->Response() : std::string();
}

// With three sets this shows index 2; with none, Count() - 1 is -1, which clears the view.
void THL7MonitorPresenter::ShowNewest() { ShowMessageSet(FStore->Count() - 1); }

bool THL7MonitorPresenter::PreviousEnabled() const {
  return FItemIndex != -1 && FItemIndex - 1 < FStore->Count();
}

// With three sets, index 1 allows a next one (2 < 3) and index 2 does not (3 < 3). With nothing
// shown, index -1 allows it as soon as the store holds a set, and Next then shows index 0.
bool THL7MonitorPresenter::NextEnabled() const { return FItemIndex + 1 < FStore->Count(); }

void THL7MonitorPresenter::Previous() { ShowMessageSet(FItemIndex - 1); }

void THL7MonitorPresenter::Next() { ShowMessageSet(FItemIndex + 1); }

void THL7MonitorPresenter::Clear() {
  FStore->Clear();
  // The texts are held apart from the store, so emptying the store alone would leave the last
  // message on view.
  ShowMessageSet(-1);
}

void THL7MonitorPresenter::ToggleActive() { FStore->SetActive(!FStore->Active()); }

bool THL7MonitorPresenter::StoreActive() const { return FStore->Active(); }

std::string THL7MonitorPresenter::ActiveHint() const {
  return FStore->Active() ? "Inactivate HL7 Monitor" : "Activate HL7 Monitor";
}

std::string THL7MonitorPresenter::LockHint(bool stayOnTop) {
  return stayOnTop ? "Allow window to be hidden" : "Keep this window in view";
}

std::string THL7MonitorPresenter::ChangeMaximumCaption() const {
  return Format("Change Maximum Message Count (%d)", {FStore->MaximumMessageCount()});
}

std::string THL7MonitorPresenter::ResetMaximumCaption() const {
  return Format("Reset Maximum Message Count (%d)", {kHL7MonitorDefaultMaximum});
}

// The checks go from blank to syntax to range, and the store changes only after all three: "" is
// blank, "abc" is no integer, "0" and "1001" are out of range, "1" and "1000" are taken.
std::string THL7MonitorPresenter::ChangeMaximum(const std::string& answer) {
  if (answer.empty()) return "Value cannot be blank";
  int value = 0;
  if (!ParseMonitorCount(answer, value))
    return Format("Value \"%s\" is not a valid integer.", {answer});
  if (value < kHL7MonitorLowestMaximum || value > kHL7MonitorHighestMaximum)
    return Format("Value must be between %d and %d.",
                  {kHL7MonitorLowestMaximum, kHL7MonitorHighestMaximum});
  FStore->SetMaximumMessageCount(value);
  return {};
}

void THL7MonitorPresenter::ResetMaximum() {
  FStore->SetMaximumMessageCount(kHL7MonitorDefaultMaximum);
}

int THL7MonitorPresenter::Maximum() const { return FStore->MaximumMessageCount(); }

// newValue is used as the index to show, so an event moves the view to that set even while the
// user reads an older one, and a negative value clears it.
void THL7MonitorPresenter::StatusEvent(int eventType, int newValue) {
  if (eventType == kHL7MonitorStatusEvent) ShowMessageSet(newValue);
}

TfrmHL7Monitor::TfrmHL7Monitor(TRef<IHL7Monitor> store, QWidget* parent)
    : QWidget(parent, Qt::Window), FPresenter(std::move(store)) {
  setWindowTitle(QStringLiteral("HL7 Monitor"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(760, 560);
  auto* layout = new QVBoxLayout(this);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  auto* top = new QWidget(splitter);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  ToolBar = new QToolBar(top);
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  topLayout->addWidget(ToolBar);
  memRequest = MonitorMemo(QStringLiteral("Consolas"), top);
  topLayout->addWidget(memRequest, 1);
  memResponse = MonitorMemo(QStringLiteral("Courier New"), splitter);
  layout->addWidget(splitter);

  auto addAction = [this](const char* caption, const char* hint) {
    auto* action = new QAction(QString::fromLatin1(caption), this);
    action->setToolTip(AsPlainText(QString::fromLatin1(hint)));
    ToolBar->addAction(action);
    return action;
  };
  actPrevious = addAction("Previous", "Previous Message Set");
  actNext = addAction("Next", "Next Message Set");
  actClear = addAction("Clear", "Clear stored Messages");
  // The empty hints of this action and the next depend on the current state, so Refresh fills them
  // in at the end of the constructor.
  actActive = addAction("Activate Monitor", "");
  actLockViewer = addAction("Always Visible", "");
  actClose = addAction("Close", "Exit Viewer");
  connect(actPrevious, &QAction::triggered, this, [this] {
    FPresenter.Previous();
    Refresh();
  });
  connect(actNext, &QAction::triggered, this, [this] {
    FPresenter.Next();
    Refresh();
  });
  connect(actClear, &QAction::triggered, this, [this] {
    FPresenter.Clear();
    Refresh();
  });
  connect(actActive, &QAction::triggered, this, [this] {
    FPresenter.ToggleActive();
    Refresh();
  });
  connect(actLockViewer, &QAction::triggered, this, [this] { SetStayOnTop(!FStayOnTop); });
  connect(actClose, &QAction::triggered, this, &QWidget::close);

  ToolBarMenu = new QMenu(this);
  actToggleButtonDisplay = ToolBarMenu->addAction(QStringLiteral("Toggle Button Display"));
  connect(actToggleButtonDisplay, &QAction::triggered, this, [this] {
    ToolBar->setToolButtonStyle(ToolBar->toolButtonStyle() == Qt::ToolButtonTextOnly
                                    ? Qt::ToolButtonTextBesideIcon
                                    : Qt::ToolButtonTextOnly);
  });
  ToolBarMenu->addSeparator();
  actChangeMaximum = ToolBarMenu->addAction(QString());
  connect(actChangeMaximum, &QAction::triggered, this, &TfrmHL7Monitor::AskMaximum);
  actResetMaximum = ToolBarMenu->addAction(QString());
  connect(actResetMaximum, &QAction::triggered, this, [this] {
    FPresenter.ResetMaximum();
    Refresh();
  });
  // This policy makes the toolbar emit customContextMenuRequested in place of a menu of its own.
  // The point arrives in toolbar coordinates, hence mapToGlobal.
  ToolBar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ToolBar, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ToolBarMenu->popup(ToolBar->mapToGlobal(at)); });

  // Left inactive here; following the store begins in showEvent.
  FStatusClient = std::make_unique<TStatusClient>();
  FStatusClient->SetOnStatusChange(
      [this](TObject*, int type, const std::string&, int value, TObject*) {
        FPresenter.StatusEvent(type, value);
        Refresh();
      });
  Refresh();
}

TfrmHL7Monitor::~TfrmHL7Monitor() {
  if (FStatusClient && FStatusClient->Active()) FStatusClient->SetActive(false);
}

// FStayOnTop holds the wish and the window flag the present state; the two differ while a modal
// window blocks this one.
void TfrmHL7Monitor::SetStayOnTop(bool stayOnTop) {
  FStayOnTop = stayOnTop;
  ApplyStayOnTop();
  Refresh();
}

bool TfrmHL7Monitor::StaysOnTopNow() const {
  return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TfrmHL7Monitor::ApplyStayOnTop() {
  // Kept on top only while no modal window of the program waits for an answer: a box it covered
  // could not be answered.
  const bool onTop = FStayOnTop && !FBlocked;
  if (StaysOnTopNow() == onTop) return;
  SetStaysOnTop(*this, onTop);
  if (!isVisible()) return;
  // Changing the flag of a visible window can restack it, so the modal window is raised again to
  // stay reachable.
  if (QWidget* modal = QApplication::activeModalWidget()) modal->raise();
}

bool TfrmHL7Monitor::event(QEvent* event) {
  if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked) {
    // FBlocked changes at once, the window flag later from the event loop. The queued call reads
    // FBlocked when it runs, so a block quickly followed by an unblock gives two calls that both
    // see false. With this window as context, a queued call is dropped if the window is destroyed
    // first.
    FBlocked = event->type() == QEvent::WindowBlocked;
    // Not while the modal window is being shown: the window's style changes once that is done.
    QMetaObject::invokeMethod(this, [this] { ApplyStayOnTop(); }, Qt::QueuedConnection);
  }
  return QWidget::event(event);
}

// Handlers that change the presenter end here to bring the widgets into line. They hang on
// triggered, which setChecked does not emit, so updating the check marks does not toggle the store
// again.
void TfrmHL7Monitor::Refresh() {
  memRequest->setPlainText(QString::fromStdString(FPresenter.Request()));
  memResponse->setPlainText(QString::fromStdString(FPresenter.Response()));
  actPrevious->setEnabled(FPresenter.PreviousEnabled());
  actNext->setEnabled(FPresenter.NextEnabled());
  actActive->setToolTip(AsPlainText(QString::fromStdString(FPresenter.ActiveHint())));
  actActive->setCheckable(true);
  actActive->setChecked(FPresenter.StoreActive());
  actLockViewer->setToolTip(
      AsPlainText(QString::fromStdString(THL7MonitorPresenter::LockHint(FStayOnTop))));
  actLockViewer->setCheckable(true);
  actLockViewer->setChecked(FStayOnTop);
  actChangeMaximum->setText(QString::fromStdString(FPresenter.ChangeMaximumCaption()));
  actResetMaximum->setText(QString::fromStdString(FPresenter.ResetMaximumCaption()));
}

// Runs at each show, not just the first, so the view then jumps to the newest set. ShowNewest
// comes before the activation, so the store's content is loaded even if that raises.
void TfrmHL7Monitor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FPresenter.ShowNewest();
  try {
    FStatusClient->SetActive(true);
  } catch (const Exception&) {
    // Without a status manager the window shows the store but does not follow it.
  }
  Refresh();
}

// setEnabled(true) sends a nested EnabledChange; by then isEnabled() is true, so the recursion
// ends there.
void TfrmHL7Monitor::changeEvent(QEvent* event) {
  // The traffic stays visible and scrollable while another window of the program is modal.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) setEnabled(true);
  QWidget::changeEvent(event);
}

// Cancel changes nothing. A refused answer is reported once without asking again, and the old
// maximum stays. Refresh then renews the menu caption that carries the number.
void TfrmHL7Monitor::AskMaximum() {
  bool ok = false;
  const QString answer = QInputDialog::getText(
      this, QStringLiteral("Maximum Message Count"), QStringLiteral("Maximum Message Count"),
      QLineEdit::Normal, QString::number(FPresenter.Maximum()), &ok);
  if (!ok) return;
  const std::string error = FPresenter.ChangeMaximum(answer.toStdString());
  if (!error.empty()) ShowMessageBox(TMsgDlgType::mtError, error);
  Refresh();
}

void THL7MonitorComponent::Execute(bool stayOnTop) {
  QPointer<TfrmHL7Monitor>& window = HL7MonitorWindow();
  if (!window) {
    window = new TfrmHL7Monitor(GetHL7Monitor());
    // Centred on the window it was opened from, whole on the screen.
    PlaceWindowOnScreen(*window, QApplication::activeWindow());
  }
  // Applied to an already open window too, so the argument replaces what the user last chose with
  // Always Visible.
  window->SetStayOnTop(stayOnTop);
  BringForward(*window);
}

// Asks the store and not the window, so it works with no monitor window open, as does SetActive.
bool THL7MonitorComponent::Active() { return GetHL7Monitor()->Active(); }

void THL7MonitorComponent::SetActive(bool value) { GetHL7Monitor()->SetActive(value); }

TfrmHL7Monitor* THL7MonitorComponent::Window() { return HL7MonitorWindow().data(); }

}  // namespace halyard
