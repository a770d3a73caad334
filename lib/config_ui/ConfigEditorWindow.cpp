/*
 * Provides the common frame of a configuration dialog: the button row, the handling of OK, Apply,
 * Cancel and F1, and the reporting of errors. The buttons are shared with a controller object,
 * while saving and cancelling the pages goes through SavePages and CancelPages. Exceptions from
 * these steps are caught in the handlers and shown as a message, so that a failed save leaves the
 * window open.
 */
#include "config_ui/ConfigEditorWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "config_ui/ebconf.h"
#include "core/Exception.h"
#include "core/UserMessages.h"

namespace halyard {

TConfigEditorWindow::TConfigEditorWindow(QWidget* parent)
    : QDialog(parent), ConfigController(std::make_unique<TConfigController>()) {
  setWindowTitle(kConfigEditorCaption);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  btnHelp = new QPushButton("Help", this);
  btnApply = new QPushButton("Apply", this);
  btnOK = new QPushButton("OK", this);
  btnCancel = new QPushButton("Cancel", this);
  // Push buttons in a dialog are auto-default in Qt, so Enter in an edit field could otherwise
  // press one of them.
  for (QPushButton* button : {btnHelp, btnApply, btnOK, btnCancel}) button->setAutoDefault(false);
  FButtonRow = new QHBoxLayout;
  FButtonRow->addWidget(btnHelp);
  FButtonRow->addStretch(1);
  FButtonRow->addWidget(btnApply);
  FButtonRow->addWidget(btnOK);
  FButtonRow->addWidget(btnCancel);
  // The controller gets plain pointers; the buttons remain children of the window, which deletes
  // them.
  ConfigController->OKButton = btnOK;
  ConfigController->CancelButton = btnCancel;
  ConfigController->HelpButton = btnHelp;
  ConfigController->ApplyButton = btnApply;
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  // The window sees the events of its controls first: F1, and the search box's focus and
  // double clicks in the main editor.
  qApp->installEventFilter(this);
}

TConfigEditorWindow::~TConfigEditorWindow() = default;

void TConfigEditorWindow::ReportError(const std::exception& error) {
  // A page that refused its save has shown its own errors already.
  if (dynamic_cast<const EAbort*>(&error)) return;
  ShowMessageBox(TMsgDlgType::mtError, error.what());
}

void TConfigEditorWindow::btnOKClick() {
  try {
    SavePages(true);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    ReportError(error);
    // Leaving before accept() keeps the window open with the user's input after a failed save.
    return;
  }
  accept();
}

void TConfigEditorWindow::btnApplyClick() {
  try {
    SavePages(false);
    // Reached only when the save did not throw; after a failure neither the edits are cleared nor
    // the follow-up step run.
    ConfigController->ClearEdits();
    AfterApplyPages();
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    ReportError(error);
  }
}

void TConfigEditorWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FShown) return;
  // Caught here because Qt does not support exceptions leaving an event handler.
  try {
    FormShow();
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    ReportError(error);
  }
}

bool TConfigEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (HelpKey && event->type() == QEvent::KeyRelease &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sits on the application and so sees every window's events; this test leaves F1 in
    // other windows alone. The cast above gives null for receivers that are no widgets. Returning
    // true stops the key from travelling on to parent widgets, which would bring it here again.
    if (widget && widget->window() == this) {
      btnHelpClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TConfigEditorWindow::CancelItem(TConfigItem& item) {
  // A page that was never opened has nothing to cancel.
  if (!item.FrameCreated()) return;
  try {
    item.ConfigIntf()->Cancel();
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    ReportError(error);
  }
}

void TConfigEditorWindow::reject() {
  if (!FCancelled) {
    // Set before the pages are cancelled, so a second reject() arriving meanwhile does not cancel
    // them again. Qt also comes here for Esc and the title bar's close button.
    FCancelled = true;
    CancelPages();
  }
  QDialog::reject();
}

}  // namespace halyard
