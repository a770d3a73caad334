// The changeover dialog, laid out by Qt's layouts top to bottom as its captions read.
#include "upgrade_ui/UpgradeOnStartup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"
#include "upgrade/UpgradeOnStartupLogic.h"

namespace halyard {

namespace {
// Height at 96 dpi. The constructor scales it with whole-number division, so at 144 dpi 73 * 144 /
// 96 gives 109 pixels.
constexpr int kMemoHeight = 73;
constexpr int kTickMs = 1000;
}  // namespace

TfrmUpgradeOnStartup::TfrmUpgradeOnStartup(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(kUpgradeOnStartupCaption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  Label1 = NewPlainLabel(QString::fromUtf8(kUpgradeOnStartupIssues), this);
  Label1->setWordWrap(true);
  MemoProblems = new QPlainTextEdit(this);
  MemoProblems->setReadOnly(true);
  MemoProblems->setFixedHeight(kMemoHeight * logicalDpiY() / 96);
  Label2 = NewPlainLabel(
      QString::fromUtf8(kUpgradeOnStartupAdvice) + QString::fromUtf8(kHelpDeskTelephone), this);
  Label2->setWordWrap(true);
  // Stays hidden until OnNotifyRetrySoon first brings a number of seconds, so no countdown text
  // with an unfilled "%d" is shown.
  lblUpdateInSecs = NewPlainLabel(this);
  lblUpdateInSecs->hide();
  btnTryAgain = new QPushButton(QString::fromUtf8(kTryAgainCaption), this);
  btnTryAgain->setDefault(true);
  connect(btnTryAgain, &QPushButton::clicked, this, [this] { actTryAgainExecute(); });
  Timer1 = new QTimer(this);
  Timer1->setInterval(kTickMs);
  // Each tick reports the nominal interval of 1000 ms, not measured time. Before Bind there is no
  // logic, and a tick then only refreshes the button.
  connect(Timer1, &QTimer::timeout, this, [this] {
    if (FLogic) FLogic->HandleElapsedTime(Timer1->interval());
    actTryAgainUpdate();
  });

  auto* panel2 = new QHBoxLayout;
  panel2->addWidget(lblUpdateInSecs, 1);
  panel2->addWidget(btnTryAgain);
  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(5, 5, 5, 5);
  whole->addWidget(Label1);
  whole->addWidget(MemoProblems);
  whole->addWidget(Label2);
  whole->addStretch(1);
  whole->addLayout(panel2);
  Label1->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

// The form is built first but appears only if the logic calls back with itself. The callback holds
// the form by reference, so it may run only during this call.
bool TfrmUpgradeOnStartup::CheckUpgradeNow() {
  TfrmUpgradeOnStartup form;
  return TUpgradeOnStartupLogic::CheckUpgradeNow(
      [&form](TUpgradeOnStartupLogic& logic) { form.ShowModalEvent(logic); },
      TUpgradeOnStartupEnvironment::Process());
}

// Bind has to come before exec, which blocks until done() lets the dialog close; the handlers and
// the first list of problems must be in place by then.
void TfrmUpgradeOnStartup::ShowModalEvent(TUpgradeOnStartupLogic& logic) {
  Bind(logic);
  BelongToWindow(*this, ShownOwnerWindow(parentWidget()));
  exec();
}

// The handlers stored in `logic` capture this dialog, and FLogic points back at `logic`. Neither
// may be used through the other once one of them is destroyed.
void TfrmUpgradeOnStartup::Bind(TUpgradeOnStartupLogic& logic) {
  FLogic = &logic;
  logic.OnTryAgainEvent = [this](TUpgradeOnStartupLogic&) { actTryAgainExecute(); };
  logic.OnNotifyRetrySoon = [this](TUpgradeOnStartupLogic&, int seconds) {
    lblUpdateInSecs->setText(QString::fromUtf8(kUpdateInSecs).replace("%d", QString::number(seconds)));
    lblUpdateInSecs->show();
  };
  logic.OnClearLogEvent = [this](TUpgradeOnStartupLogic&) { MemoProblems->clear(); };
  logic.OnLogMessageEvent = [this](TUpgradeOnStartupLogic&, const std::string& line) {
    MemoProblems->appendPlainText(QString::fromStdString(line));
  };
  logic.OnBeforeUpgradeAttempt = [](TUpgradeOnStartupLogic&) {
    // Qt stacks override cursors, so each call here needs exactly one matching restore in
    // OnAfterUpgradeAttempt.
    QApplication::setOverrideCursor(Qt::WaitCursor);
  };
  logic.OnAfterUpgradeAttempt = [](TUpgradeOnStartupLogic&) {
    QApplication::restoreOverrideCursor();
  };
  // setResult only records the code and leaves the dialog open. The closing comes from
  // actTryAgainExecute, once TryAgain has returned and the state is ssFinished.
  logic.OnUpgradeAttemptSuccessful = [this](TUpgradeOnStartupLogic&) { setResult(Accepted); };
  // Keeps the window painting during an attempt. It can also deliver clicks and timer ticks while
  // the logic is still inside that attempt.
  logic.OnProcessMessages = [](TUpgradeOnStartupLogic&) { QApplication::processEvents(); };
  MemoProblems->clear();
  for (int index = 0; index < logic.Problems().Count(); ++index)
    MemoProblems->appendPlainText(QString::fromStdString(logic.Problems()[index]));
  actTryAgainUpdate();
}

// The countdown runs only while the dialog is on screen, so a dialog that is bound but not shown
// makes no attempts by timer.
void TfrmUpgradeOnStartup::showEvent(QShowEvent* event) {
  Timer1->start();
  QDialog::showEvent(event);
}

void TfrmUpgradeOnStartup::closeEvent(QCloseEvent* event) {
  // A refused close leaves the timer running, and with it the countdown.
  if (FLogic && !FLogic->CloseQuery()) {
    event->ignore();
    return;
  }
  Timer1->stop();
  QDialog::closeEvent(event);
}

// Escape reaches QDialog::reject and then this method without a close event, so the close check is
// needed here as well as in closeEvent.
void TfrmUpgradeOnStartup::done(int result) {
  // A finished attempt closes with OK; anything else goes through the close check first.
  if (FLogic && FLogic->State() != ssFinished && !FLogic->CloseQuery()) return;
  Timer1->stop();
  // Once the state is ssFinished the passed result is ignored: even a reject returns Accepted.
  QDialog::done(FLogic && FLogic->State() == ssFinished ? Accepted : result);
}

// Both the button and the logic's OnTryAgainEvent end here. The state is read after TryAgain
// returns, because the attempt may have changed it.
void TfrmUpgradeOnStartup::actTryAgainExecute() {
  if (!FLogic) return;
  FLogic->TryAgain();
  actTryAgainUpdate();
  if (FLogic->State() == ssFinished) done(Accepted);
}

void TfrmUpgradeOnStartup::actTryAgainUpdate() {
  btnTryAgain->setEnabled(FLogic != nullptr && FLogic->CanTryAgain());
}

}  // namespace halyard
