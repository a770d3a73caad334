/*
 * Keeps the last text a person typed into a concept control, apart from changes the control makes
 * itself. textEdited records the typing; textChanged notices when the control empties the edit and
 * queues Restore; Refresh sets the note to match. The event filters follow focus moves and a
 * replaced line edit, with the work put off to the event loop so that the control finishes first.
 */
#include "history_ui/grid/TypedTermGuard.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

#include "terminology_ui/SnomedControl.h"
#include "ui/PlainText.h"

namespace halyard {

TTypedTermGuard::TTypedTermGuard(TSnomedControl* control, QLabel* note, bool whileEditing)
    : QObject(control), FControl(control), FNote(note), FWhileEditing(whileEditing) {
  if (FNote) {
    FNote->setTextFormat(Qt::PlainText);
    FNote->setStyleSheet(QStringLiteral("color: #a00000; margin-right: 6px;"));
    FNote->hide();
  }
  FControlFilter.Install(FControl, this);
  Attach();
}

bool TTypedTermGuard::TermChosen() const {
  return !FControl->ConceptAsShown()->GetIdentifier().empty();
}

std::string TTypedTermGuard::UnchosenText() const {
  if (TermChosen()) return std::string();
  QString text = FEdit ? FEdit->text().trimmed() : QString();
  // The edit can be empty while a restore is still queued, so the recorded text stands in for it.
  if (text.isEmpty()) text = FTyped.trimmed();
  return text.toStdString();
}

void TTypedTermGuard::Refresh() {
  if (!FNote) return;
  const std::string unchosen = UnchosenText();
  const bool editing = !FWhileEditing && FEdit && FEdit->hasFocus();
  if (!unchosen.empty()) {
    FNote->setText(QString::fromUtf8(kNoTermChosen));
    // The tool tip shows the typed text, never markup.
    const QString tip = QString::fromUtf8(kNoTermChosenFormat).arg(QString::fromStdString(unchosen)) +
                        QStringLiteral(": ") + QString::fromUtf8(kChooseTermHint).toLower();
    FNote->setToolTip(AsPlainText(tip));
  }
  FNote->setVisible(!unchosen.empty() && !editing);
}

void TTypedTermGuard::Forget() {
  FTyped.clear();
  Refresh();
}

void TTypedTermGuard::Attach() {
  auto* edit = qobject_cast<QLineEdit*>(FControl->InnerWidget());
  if (edit == FEdit) return;
  // The control can replace its inner line edit, so the old one is let go before the new one is
  // watched.
  if (FEdit) disconnect(FEdit, nullptr, this, nullptr);
  FEditFilter.Remove();
  FEdit = edit;
  if (!FEdit) return;
  FEditFilter.Install(FEdit, this);
  // Qt sends textEdited for a person's edits, not for setText, and before textChanged. Text the
  // person erases therefore empties FTyped first and is not put back.
  connect(FEdit, &QLineEdit::textEdited, this, [this](const QString& text) { FTyped = text; });
  connect(FEdit, &QLineEdit::textChanged, this, [this](const QString& text) { TextChanged(text); });
}

void TTypedTermGuard::TextChanged(const QString& text) {
  if (FRestoring) return;
  if (TermChosen()) {
    FTyped.clear();
  } else if (text.isEmpty() && !FTyped.isEmpty()) {
    // Cleared by the control, not by the person (whose own edits set what was typed first):
    // put the text back once the control has finished.
    QTimer::singleShot(0, this, [this] { Restore(); });
  }
  Refresh();
}

void TTypedTermGuard::Restore() {
  // Tested again because a term may have been chosen, or new text typed, since the call was
  // queued.
  if (!FEdit || !FEdit->text().isEmpty() || FTyped.isEmpty() || TermChosen()) return;
  FRestoring = true;
  {
    // Keeps listeners on the edit from taking the restored text for a change.
    const QSignalBlocker quiet(FEdit);
    FEdit->setText(FTyped);
  }
  FRestoring = false;
  Refresh();
}

bool TTypedTermGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded && FControlFilter.Watches(watched)) {
    // ChildAdded can arrive while the child is still being constructed, too early for a cast to
    // QLineEdit to succeed.
    QTimer::singleShot(0, this, [this] { Attach(); });
  } else if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
             FEditFilter.Watches(watched)) {
    QTimer::singleShot(0, this, [this] { Refresh(); });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace halyard
