// The pop-up's widgets: the completer, its placement, and the insertion with its adjustments.
#include "gello_ui/editor/GelloCompletionPopup.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QStyle>
#include <QCompleter>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTimer>

namespace halyard {
namespace {

bool GelloPopupWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

TGelloCompletionPopup::TGelloCompletionPopup(QPlainTextEdit* editor, TListSource source)
    : QObject(editor), FEditor(editor), FSource(std::move(source)) {
  setObjectName("AutoCompletePopup1");
  FModel = new QStringListModel(this);
  FCompleter = new QCompleter(FModel, this);
  FCompleter->setWidget(FEditor);
  FCompleter->setCompletionMode(QCompleter::PopupCompletion);
  FCompleter->setCaseSensitivity(Qt::CaseInsensitive);
  FCompleter->setMaxVisibleItems(12);
  connect(FCompleter, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          [this](const QModelIndex& index) { Complete(SourceRow(index)); });
  // Installed after the completer's own filter, so it sees the pop-up's keys first: the choosing
  // keys complete here and go no further (the completer would pass them on to the editor).
  FCompleter->popup()->installEventFilter(this);
  FEditor->installEventFilter(this);
}

int TGelloCompletionPopup::SourceRow(const QModelIndex& index) const {
  if (!index.isValid()) return -1;
  if (index.model() == FModel) return index.row();
  // The filtered model's rows do not map back reliably while a prefix filters them; the shown
  // text does (entries shown alike insert alike).
  return static_cast<int>(FModel->stringList().indexOf(index.data(Qt::DisplayRole).toString()));
}

bool TGelloCompletionPopup::Visible() const { return FCompleter->popup()->isVisible(); }

bool TGelloCompletionPopup::Open() {
  FLists = FSource ? FSource() : TGelloCompletionLists{};
  QStringList shown;
  for (const std::string& display : FLists.Display)
    shown << QString::fromStdString(GelloCompletionShownText(display));
  FModel->setStringList(shown);
  if (shown.isEmpty()) {
    FCompleter->popup()->hide();
    return false;
  }
  FCompleter->setCompletionPrefix(WordBeforeCaret());
  // As wide as the longest entry (the view measures only the rows it has laid out), within the
  // editor.
  QAbstractItemView* popup = FCompleter->popup();
  const QFontMetrics metrics(popup->font());
  int widest = 0;
  for (const QString& text : shown) widest = std::max(widest, metrics.horizontalAdvance(text));
  const int margins = 4 * popup->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 2 * popup->frameWidth();
  QRect caret = FEditor->cursorRect();
  caret.setWidth(std::min(widest + margins + popup->verticalScrollBar()->sizeHint().width(),
                          std::max(FEditor->viewport()->width() - caret.left(), 200)));
  FCompleter->complete(caret);
  return true;
}

QString TGelloCompletionPopup::WordBeforeCaret() const {
  QTextCursor cursor = FEditor->textCursor();
  const QString line = cursor.block().text();
  int start = cursor.positionInBlock();
  while (start > 0 && GelloPopupWordChar(line[start - 1])) --start;
  return line.mid(start, cursor.positionInBlock() - start);
}

void TGelloCompletionPopup::Complete(int index) {
  if (index < 0 || index >= static_cast<int>(FLists.Insert.size())) return;
  QTextCursor cursor = FEditor->textCursor();
  const int typed = static_cast<int>(WordBeforeCaret().size());
  const std::string line = cursor.block().text().toStdString();
  const std::string item =
      GelloCompletionBeforeInsert(FLists.Insert[static_cast<std::size_t>(index)], line, cursor.positionInBlock());
  cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, typed);
  cursor.insertText(QString::fromStdString(item));
  const int back = GelloCompletionCaretBack(item);
  if (back > 0) cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, back);
  FEditor->setTextCursor(cursor);
  FCompleter->popup()->hide();
}

bool TGelloCompletionPopup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == FCompleter->popup()) {
    switch (key->key()) {
      case Qt::Key_Enter:
      case Qt::Key_Return:
      case Qt::Key_Tab: {
        const int row = SourceRow(FCompleter->popup()->currentIndex());
        FCompleter->popup()->hide();
        Complete(row);
        return true;
      }
      default:
        // The completer hands typed keys to the editor past its filters: the filter follows them
        // from here.
        if (!key->text().isEmpty()) QTimer::singleShot(0, this, [this] { AfterKey(); });
        return QObject::eventFilter(watched, event);
    }
  }
  if (watched != FEditor) return QObject::eventFilter(watched, event);
  if (Visible()) {
    switch (key->key()) {
      case Qt::Key_Enter:
      case Qt::Key_Return:
      case Qt::Key_Escape:
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        // The completer's own handling chooses or closes.
        return true;
      default:
        break;
    }
  }
  if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
    Open();
    return true;
  }
  if (!key->text().isEmpty()) QTimer::singleShot(0, this, [this] { AfterKey(); });
  return QObject::eventFilter(watched, event);
}

void TGelloCompletionPopup::AfterKey() {
  QTextCursor cursor = FEditor->textCursor();
  const std::string before = cursor.block().text().left(cursor.positionInBlock()).toStdString();
  if (GelloCompletionOpensAfter(before)) {
    Open();
  } else if (Visible()) {
    FCompleter->setCompletionPrefix(WordBeforeCaret());
    if (FCompleter->completionCount() == 0) FCompleter->popup()->hide();
  }
}

}  // namespace halyard
