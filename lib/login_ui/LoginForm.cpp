#include "login_ui/LoginForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "core/Exception.h"
#include "core/UserMessages.h"
#include "ui/CapsLockState.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

constexpr const char* kNotLoggedIn = "Not logged in!";
constexpr int kCapsLockPollMs = 100;

bool OnMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
}

}  // namespace

TfrmLogin::TfrmLogin(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      FLabel1(NewPlainLabel(QStringLiteral("&Username"), this)),
      FLabel2(NewPlainLabel(QStringLiteral("&Password"), this)),
      FEdit1(new QLineEdit(this)),
      FEdit2(new QLineEdit(this)),
      FlblCapsWarning(NewPlainLabel(QString::fromUtf8(kCapsLockWarning), this)),
      FebButton1(new QPushButton(QStringLiteral("OK"), this)),
      FebButton2(new QPushButton(QStringLiteral("Cancel"), this)),
      FTimer1(new QTimer(this)) {
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(QString::fromUtf8(kLoginCaption));
  FEdit1->setObjectName(QStringLiteral("Edit1"));
  FEdit2->setObjectName(QStringLiteral("Edit2"));
  FEdit2->setEchoMode(QLineEdit::Password);
  FLabel1->setBuddy(FEdit1);
  FLabel2->setBuddy(FEdit2);
  FlblCapsWarning->setStyleSheet(QStringLiteral("color: red"));
  FlblCapsWarning->setVisible(false);
  FebButton1->setDefault(true);

  auto* icon = NewPlainLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  auto* grid = new QGridLayout(this);
  grid->addWidget(icon, 0, 0, 2, 1);
  grid->addWidget(FLabel1, 0, 1);
  grid->addWidget(FEdit1, 0, 2);
  grid->addWidget(FLabel2, 1, 1);
  grid->addWidget(FEdit2, 1, 2);
  grid->addWidget(FlblCapsWarning, 2, 1, 1, 2);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(FebButton1);
  buttons->addWidget(FebButton2);
  grid->addLayout(buttons, 3, 0, 1, 3);

  connect(FEdit1, &QLineEdit::textEdited, this,
          [this](const QString& text) { ApplyCharCase(text); });
  connect(FebButton1, &QPushButton::clicked, this, [this] { ebButton1Click(); });
  connect(FebButton2, &QPushButton::clicked, this, [this] { reject(); });
  connect(FTimer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  FTimer1->start(kCapsLockPollMs);
}

void TfrmLogin::SetUsernameCharCase(TEditCharCase value) {
  FCharCase = value;
  ApplyCharCase(FEdit1->text());
}

void TfrmLogin::ApplyCharCase(const QString& text) {
  QString cased = text;
  if (FCharCase == TEditCharCase::ecUpperCase) cased = text.toUpper();
  if (FCharCase == TEditCharCase::ecLowerCase) cased = text.toLower();
  if (cased == text) return;
  const int cursor = FEdit1->cursorPosition();
  FEdit1->setText(cased);
  FEdit1->setCursorPosition(cursor);
}

void TfrmLogin::ebButton1Click() {
  --Retries;
  bool accepted = false;
  try {
    accepted =
        !Validation || Validation(FEdit1->text().toStdString(), FEdit2->text().toStdString());
  } catch (const Exception& e) {
    // The service said why; the user may try again however often it says so.
    ShowBelowOnTop(TMsgDlgType::mtError, e.Message());
    return;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowBelowOnTop(TMsgDlgType::mtError, e.what());
    return;
  }
  if (accepted) {
    accept();
    return;
  }
  ShowBelowOnTop(TMsgDlgType::mtWarning, kInvalidLogin);
  FEdit2->selectAll();
  FEdit2->setFocus();
  if (Retries < 1) reject();
}

void TfrmLogin::ShowBelowOnTop(TMsgDlgType kind, const std::string& text) {
  QApplication::beep();
  // The box is a window of its own: while the form stays on top it could open hidden behind it.
  // The platform window's flags change without hiding the form, which would end its modal loop.
  QWindow* window = windowHandle();
  const Qt::WindowFlags flags = window ? window->flags() : Qt::WindowFlags();
  if (window) window->setFlags(flags & ~Qt::WindowStaysOnTopHint);
  try {
    ShowMessageBox(kind, text);
  } catch (...) {
    if (window) window->setFlags(flags);
    throw;
  }
  if (window) window->setFlags(flags);
}

void TfrmLogin::Timer1Timer() {
  FlblCapsWarning->setVisible(CapsLockIsOn());
}

bool ExecuteQtLoginDialog(const TValidationProc& validation, int attempts, std::string& username,
                          std::string& password) {
  if (!OnMainThread()) throw Exception(kNotLoggedIn);
  HALYARD_ASSERT(static_cast<bool>(validation), "Passed nil validation procedure to login dialog");
  TfrmLogin form;
  form.Edit1()->setText(QString::fromStdString(username));
  form.Retries = attempts;
  form.Validation = validation;
  BelongToWindow(form, DialogOwnerWindow());
  if (form.exec() != QDialog::Accepted) return false;
  username = form.Edit1()->text().toStdString();
  password = form.Edit2()->text().toStdString();
  return true;
}

}  // namespace halyard
