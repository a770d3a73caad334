/*
 * Locks the painting of an editor box by counting nested updates, and keeps a drawn frame lined up
 * with a text editor. The frame watches the editor through an event filter: a move or resize leads
 * to new bounds and to the frame being lowered again. The box and the editor are held by guarded
 * pointers, so either may be destroyed first.
 */
#include "archetype_ui/editor/ArchetypeUIController.h"

#include <QEvent>
#include <QPainter>
#include <QTextEdit>

#include "editing/SinglePatientIntf.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Controller

TArchetypeUIController::TArchetypeUIController(QObject* owner) : QObject(owner) {}

TArchetypeUIController::~TArchetypeUIController() = default;

void TArchetypeUIController::SetArchetypeContainer(QWidget* value) { FArchetypeContainer = value; }

void TArchetypeUIController::SetModel(const TRef<ISinglePatient>& value) { FModel = value; }

void TArchetypeUIController::BeginUpdate() {
  if (FUpdateCount++ == 0 && FArchetypeContainer) FArchetypeContainer->setUpdatesEnabled(false);
}

void TArchetypeUIController::EndUpdate() {
  // A surplus call stops here, so the count cannot fall below zero. At -1 the next BeginUpdate
  // would not see 0 and would leave painting on.
  if (FUpdateCount <= 0) return;
  if (FUpdateCount-- == 1 && FArchetypeContainer) FArchetypeContainer->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Boxed editor frame

TBoxedEditorMediator::TBoxedEditorMediator(QTextEdit* edit)
    : QWidget(edit ? edit->parentWidget() : nullptr), FEdit(edit) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (FEdit) {
    FEdit->installEventFilter(this);
    PlaceBehindEdit();
    show();
  }
}

TBoxedEditorMediator::~TBoxedEditorMediator() {
  if (FEdit) FEdit->removeEventFilter(this);
}

QRect TBoxedEditorMediator::FrameBounds() const {
  if (!FEdit) return geometry();
  const QRect edit = FEdit->geometry();
  // An editor at (10, 10) sized 100 x 50 gives a frame at (8, 8) sized 103 x 53: columns 8 to 110
  // around the editor's 10 to 109.
  return QRect(edit.left() - 2, edit.top() - 2, edit.width() + 3, edit.height() + 3);
}

void TBoxedEditorMediator::PlaceBehindEdit() {
  setGeometry(FrameBounds());
  lower();
}

bool TBoxedEditorMediator::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FEdit && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    PlaceBehindEdit();
  }
  // The event is passed on, so the editor still handles its own move or resize.
  return QWidget::eventFilter(watched, event);
}

void TBoxedEditorMediator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  painter.setPen(palette().color(QPalette::Shadow));
  painter.drawLine(w - 1, 0, w - 1, h - 1);
  painter.setPen(palette().color(QPalette::Button));
  painter.drawLine(w - 1, h - 1, 0, h - 1);
  painter.drawLine(0, h - 1, 0, 0);
}

}  // namespace halyard
