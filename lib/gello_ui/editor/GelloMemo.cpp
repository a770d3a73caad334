// The GELLO editor: its gutter widget, the gutter objects, marked messages and searching.
#include "gello_ui/editor/GelloMemo.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>

#include "gello_ui/editor/GelloSyntax.h"

namespace halyard {

// The strip left of the text: line numbers, marks and the execution-line marker; a click on a
// line is passed on as gutterClicked.
class TGelloGutter final : public QWidget {
 public:
  explicit TGelloGutter(TGelloMemo* memo) : QWidget(memo), FMemo(memo) {}
  QSize sizeHint() const override { return {FMemo->GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { FMemo->PaintGutter(event); }
  void mousePressEvent(QMouseEvent* event) override {
    const int line = FMemo->LineAtY(static_cast<int>(event->position().y()));
    if (line >= 0) emit FMemo->gutterClicked(line);
  }

 private:
  TGelloMemo* FMemo;
};

namespace {

constexpr int kGelloGutterMarkWidth = 16;

}  // namespace

TGelloMemo::TGelloMemo(QWidget* parent) : QPlainTextEdit(parent) {
  FGutterObjects.push_back({0, kGutterLineMarkerImage});
  FGutter = new TGelloGutter(this);
  QFont font(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::TypeWriter);
  setFont(font);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
  FHighlighter = new TGelloSyntaxHighlighter(document());
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this](int) { UpdateGutterWidth(); });
  connect(this, &QPlainTextEdit::updateRequest, this, &TGelloMemo::UpdateGutter);
  UpdateGutterWidth();
}

TGelloMemo::~TGelloMemo() = default;

void TGelloMemo::SetSyntax(TGelloSyntax syntax) {
  if (syntax == FSyntax) return;
  FSyntax = syntax;
  delete FHighlighter;
  if (syntax == TGelloSyntax::Pascal)
    FHighlighter = new TPascalSyntaxHighlighter(document());
  else
    FHighlighter = new TGelloSyntaxHighlighter(document());
  FHighlighter->rehighlight();
}

const TGelloGutterObject& TGelloMemo::GutterObject(int index) const {
  return FGutterObjects.at(static_cast<std::size_t>(index));
}

int TGelloMemo::FindGutterObject(int line, int imageIndex) const {
  for (std::size_t i = 1; i < FGutterObjects.size(); ++i)
    if (FGutterObjects[i].Line == line && FGutterObjects[i].ImageIndex == imageIndex)
      return static_cast<int>(i);
  return -1;
}

void TGelloMemo::AddGutterObject(int line, int imageIndex) {
  FGutterObjects.push_back({line, imageIndex});
  FGutter->update();
}

void TGelloMemo::DeleteGutterObject(int index) {
  if (index < 1 || index >= GutterObjectCount()) return;
  FGutterObjects.erase(FGutterObjects.begin() + index);
  FGutter->update();
}

void TGelloMemo::ClearGutterObjects() {
  while (FGutterObjects.size() > 1) FGutterObjects.pop_back();
  FGutter->update();
}

void TGelloMemo::SetLineMarker(int line) {
  FLineMarkerVisible = line >= 0;
  FGutterObjects[0].Line = std::max(line, 0);
  FGutter->update();
}

void TGelloMemo::SetMessageMarks(const std::vector<TGelloMessageMark>& marks) {
  FMessageMarks.clear();
  const int lines = document()->blockCount();
  for (const TGelloMessageMark& mark : marks)
    if (mark.Line >= 0 && mark.Line < lines && mark.Offset >= 0) FMessageMarks.push_back(mark);
  ApplyExtraSelections();
}

void TGelloMemo::ClearMessageMarks() {
  FMessageMarks.clear();
  ApplyExtraSelections();
}

void TGelloMemo::ApplyExtraSelections() {
  QList<QTextEdit::ExtraSelection> selections;
  for (const TGelloMessageMark& mark : FMessageMarks) {
    const QTextBlock block = document()->findBlockByNumber(mark.Line);
    if (!block.isValid()) continue;
    const int lineLength = block.length() - 1;
    const int offset = std::min(mark.Offset, lineLength);
    int length = mark.Length > 0 ? std::min(mark.Length, lineLength - offset) : lineLength - offset;
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(block);
    if (length <= 0) {
      // Nothing to underline on the line: the whole line is tinted instead.
      selection.format.setProperty(QTextFormat::FullWidthSelection, true);
      selection.format.setBackground(mark.Kind == TGelloMessageKind::Error ? QColor(255, 220, 220)
                                                                           : QColor(255, 245, 200));
    } else {
      selection.cursor.setPosition(block.position() + offset);
      selection.cursor.setPosition(block.position() + offset + length, QTextCursor::KeepAnchor);
      selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
      selection.format.setUnderlineColor(mark.Kind == TGelloMessageKind::Error     ? QColor(Qt::red)
                                         : mark.Kind == TGelloMessageKind::Warning ? QColor(200, 140, 0)
                                                                                   : QColor(Qt::blue));
    }
    selections.append(selection);
  }
  setExtraSelections(selections);
}

void TGelloMemo::GotoLine(int line, int column) {
  const int lines = document()->blockCount();
  const QTextBlock block = document()->findBlockByNumber(std::clamp(line, 0, std::max(lines - 1, 0)));
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + std::clamp(column, 0, std::max(block.length() - 1, 0)));
  setTextCursor(cursor);
  ensureCursorVisible();
}

int TGelloMemo::CaretLine() const { return textCursor().blockNumber(); }

namespace {

QTextDocument::FindFlags GelloFindFlags(const TGelloSearchOptions& options) {
  QTextDocument::FindFlags flags;
  if (options.CaseSensitive) flags |= QTextDocument::FindCaseSensitively;
  if (options.WholeWord) flags |= QTextDocument::FindWholeWords;
  if (options.Backward) flags |= QTextDocument::FindBackward;
  return flags;
}

}  // namespace

bool TGelloMemo::FindNext(const QString& text, const TGelloSearchOptions& options) {
  if (text.isEmpty()) return false;
  const QTextCursor found = document()->find(text, textCursor(), GelloFindFlags(options));
  if (found.isNull()) return false;
  setTextCursor(found);
  return true;
}

int TGelloMemo::Replace(const QString& text, const QString& with, const TGelloSearchOptions& options,
                        bool all, const std::function<TGelloReplaceAnswer(const QString&)>& confirm) {
  if (text.isEmpty()) return 0;
  int replaced = 0;
  bool askEach = static_cast<bool>(confirm);
  QTextCursor from = textCursor();
  // A selection that is the searched text is the first occurrence (the find that showed it).
  if (from.hasSelection()) {
    const Qt::CaseSensitivity cs = options.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (from.selectedText().compare(text, cs) == 0)
      from.setPosition(options.Backward ? from.selectionEnd() : from.selectionStart());
  }
  QTextCursor edit(document());
  edit.beginEditBlock();
  for (;;) {
    const QTextCursor found = document()->find(text, from, GelloFindFlags(options));
    if (found.isNull()) break;
    setTextCursor(found);
    TGelloReplaceAnswer answer = askEach ? confirm(text) : TGelloReplaceAnswer::Yes;
    if (answer == TGelloReplaceAnswer::Cancel) break;
    if (answer == TGelloReplaceAnswer::All) askEach = false;
    QTextCursor place = found;
    if (answer != TGelloReplaceAnswer::No) {
      place.insertText(with);
      ++replaced;
    }
    from = place;
    if (options.Backward) from.setPosition(found.selectionStart());
    else if (answer == TGelloReplaceAnswer::No) from.setPosition(found.selectionEnd());
    if (!all && answer != TGelloReplaceAnswer::No) break;
  }
  edit.endEditBlock();
  return replaced;
}

std::string TGelloMemo::Text() const { return toPlainText().toStdString(); }

void TGelloMemo::SetText(const std::string& text) { setPlainText(QString::fromStdString(text)); }

int TGelloMemo::GutterWidth() const {
  int digits = 1;
  for (int max = std::max(1, blockCount()); max >= 10; max /= 10) ++digits;
  return 6 + kGelloGutterMarkWidth + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
}

int TGelloMemo::LineAtY(int y) const {
  QTextBlock block = firstVisibleBlock();
  int top = static_cast<int>(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid()) {
    const int bottom = top + static_cast<int>(blockBoundingRect(block).height());
    if (y >= top && y < bottom) return block.blockNumber();
    top = bottom;
    block = block.next();
  }
  return -1;
}

void TGelloMemo::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect area = contentsRect();
  FGutter->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void TGelloMemo::UpdateGutterWidth() { setViewportMargins(GutterWidth(), 0, 0, 0); }

void TGelloMemo::UpdateGutter(const QRect& rect, int dy) {
  if (dy)
    FGutter->scroll(0, dy);
  else
    FGutter->update(0, rect.y(), FGutter->width(), rect.height());
  if (rect.contains(viewport()->rect())) UpdateGutterWidth();
}

void TGelloMemo::PaintGutter(QPaintEvent* event) {
  QPainter painter(FGutter);
  painter.fillRect(event->rect(), QColor(240, 240, 240));
  painter.setRenderHint(QPainter::Antialiasing);
  const int numberRight = FGutter->width() - kGelloGutterMarkWidth - 4;
  QTextBlock block = firstVisibleBlock();
  int top = static_cast<int>(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = static_cast<int>(blockBoundingRect(block).height());
    const int line = block.blockNumber();
    if (block.isVisible() && top + height >= event->rect().top()) {
      painter.setPen(QColor(120, 120, 120));
      painter.drawText(0, top, numberRight, fontMetrics().height(), Qt::AlignRight,
                       QString::number(line + 1));
      const QRect markRect(numberRight + 4, top + (height - 10) / 2, 10, 10);
      for (std::size_t i = 1; i < FGutterObjects.size(); ++i) {
        if (FGutterObjects[i].Line != line) continue;
        if (FGutterObjects[i].ImageIndex == kGutterBreakPointImage) {
          painter.setPen(Qt::NoPen);
          painter.setBrush(QColor(200, 30, 30));
          painter.drawEllipse(markRect);
        } else if (FGutterObjects[i].ImageIndex == kGutterExecutableImage) {
          painter.setPen(Qt::NoPen);
          painter.setBrush(QColor(30, 150, 30));
          painter.drawEllipse(markRect.center(), 2, 2);
        }
      }
      if (FLineMarkerVisible && FGutterObjects[0].Line == line) {
        QPainterPath arrow;
        arrow.moveTo(markRect.left(), markRect.top() + 1);
        arrow.lineTo(markRect.right() + 2, markRect.center().y());
        arrow.lineTo(markRect.left(), markRect.bottom() - 1);
        arrow.closeSubpath();
        painter.setPen(QColor(60, 60, 0));
        painter.setBrush(QColor(250, 220, 0));
        painter.drawPath(arrow);
      }
    }
    top += height;
    block = block.next();
  }
}

}  // namespace halyard
