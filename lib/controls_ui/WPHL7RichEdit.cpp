/*
 * Moves HL7 formatted text in and out of a rich-text editor. Loading empties the editor and writes
 * the text into its document, and reading converts the document back; pasted data is turned into
 * the same format first and goes through the same kind of writer. Key presses, input methods and
 * pastes are checked for protected characters before they change anything, while loading and
 * clearing by code are not. Margins belong to the document and are set up again after each clear.
 */
#include "controls_ui/WPHL7RichEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

#include "controls_ui/HL7FTtoUIParser.h"
#include "core/StrCase.h"
#include "rtf_ui/TextDocumentToRTF.h"
#include "ui/PlainText.h"

namespace halyard {

void SetupFTDocument(QTextDocument& document) {
  QTextFrameFormat root = document.rootFrame()->frameFormat();
  // A twip is 1/1440 inch and a pixel here 1/96 inch, so 300 twips give 20 pixels.
  const double marginPixels = TWPHL7RichEdit::kDefaultMarginTwips * 96.0 / 1440.0;
  root.setLeftMargin(marginPixels);
  root.setRightMargin(marginPixels);
  document.rootFrame()->setFrameFormat(root);
}

TWPHL7RichEdit::TWPHL7RichEdit(QWidget* parent) : QTextEdit(parent) {
  // Pasted or loaded markup may name pictures in files or on the network: none is read.
  setDocument(new TEmbeddedOnlyTextDocument(this));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setAcceptRichText(true);
  // Must follow setDocument, as margins set on the earlier document would be lost with it.
  SetupFTDocument(*document());
  FWritingFont = document()->defaultFont();
}

void TWPHL7RichEdit::SetWritingFont(const QFont& font) {
  FWritingFont = font;
  // The default font serves text that names no font of its own; the character format below serves
  // what is typed next.
  document()->setDefaultFont(font);
  QTextCharFormat format;
  format.setFont(font);
  setCurrentCharFormat(format);
}

std::string TWPHL7RichEdit::HL7FreeText() const {
  return TextDocumentToHL7FT(*document(), false);
}

void TWPHL7RichEdit::SetHL7FreeText(std::string_view ft) {
  Clear();
  WriteHL7FTToDocument(ft, *document());
  // The way back ends the last line with a break too; read in, that break starts no new line, so
  // that text saved and loaded again does not grow by an empty line each time.
  if (!ft.empty() && (ft.back() == '\r' || ft.back() == '\n') && document()->blockCount() > 1 &&
      document()->lastBlock().text().isEmpty()) {
    // Deleting back from the end removes the block separator: "A\r", read as a line and an empty
    // block, is left as one block.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.deletePreviousChar();
  }
}

std::string TWPHL7RichEdit::ConvertFTToRTF(std::string_view ft) {
  // A scratch document does the conversion, so no editor's content is touched.
  TEmbeddedOnlyTextDocument document;
  SetupFTDocument(document);
  WriteHL7FTToDocument(ft, document);
  return TextDocumentToRTF(document);
}

void TWPHL7RichEdit::Clear() {
  const QFont remembered = FWritingFont;
  clear();
  // clear() builds a new root frame, which loses the margins.
  SetupFTDocument(*document());
  const QString family = document()->defaultFont().family();
  // Ordinary text would appear as symbols if Wingdings stayed the default.
  if (family.isEmpty() || SameText(family.toStdString(), "Wingdings"))
    document()->setDefaultFont(remembered);
  QTextCharFormat format;
  format.setFontFamilies({remembered.family()});
  // pointSizeF is negative for a font sized in pixels; 10 points stand in then.
  format.setFontPointSize(remembered.pointSizeF() > 0 ? remembered.pointSizeF() : 10);
  setCurrentCharFormat(format);
}

bool TWPHL7RichEdit::canInsertFromMimeData(const QMimeData* source) const {
  return source && (source->hasFormat(QStringLiteral("text/rtf")) || source->hasText());
}

void TWPHL7RichEdit::insertFromMimeData(const QMimeData* source) {
  // QTextEdit brings drops here as well as pastes, and those do not pass through keyPressEvent.
  if (TouchesProtectedText(textCursor(), false, false)) return;
  if (source && canInsertFromMimeData(source)) PasteFrom(*source);
}

// With a selection, one protected character in it is enough. Without one, an insertion is refused
// only between two protected characters. If 5 to 7 are protected, typing at 6 or 7 is refused but
// at 5 or 8 allowed; Backspace (`before`) is also refused at 8, and Delete (`after`) at 5.
bool TWPHL7RichEdit::TouchesProtectedText(const QTextCursor& cursor, bool before, bool after) {
  QTextDocument* document = cursor.document();
  if (!document) return false;
  const auto isProtected = [document](int position) {
    // The last character is the document's final separator; selecting it would need a position
    // past the end.
    if (position < 0 || position >= document->characterCount() - 1) return false;
    QTextCursor probe(document);
    probe.setPosition(position);
    probe.setPosition(position + 1, QTextCursor::KeepAnchor);
    // The format of a one-character selection is that of its character.
    return probe.charFormat().property(kProtectedTextProperty).toBool();
  };
  if (cursor.hasSelection()) {
    for (int p = cursor.selectionStart(); p < cursor.selectionEnd(); ++p)
      if (isProtected(p)) return true;
    return false;
  }
  const int position = cursor.position();
  if (before && isProtected(position - 1)) return true;
  if (after && isProtected(position)) return true;
  return isProtected(position - 1) && isProtected(position);
}

void TWPHL7RichEdit::keyPressEvent(QKeyEvent* event) {
  const bool backspace = event->key() == Qt::Key_Backspace;
  const bool del = event->key() == Qt::Key_Delete;
  // Arrow keys and copying are not edits, so the cursor can still move through protected text and
  // select it.
  const bool edits = backspace || del || event->matches(QKeySequence::Cut) ||
                     event->matches(QKeySequence::Paste) ||
                     event->matches(QKeySequence::DeleteEndOfWord) ||
                     event->matches(QKeySequence::DeleteStartOfWord) ||
                     event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                     (!event->text().isEmpty() && event->text().at(0).isPrint()) ||
                     event->key() == Qt::Key_Tab;
  if (edits && !isReadOnly() && TouchesProtectedText(textCursor(), backspace, del)) {
    // Accepted although nothing is done, so that the key does not travel on to the parent widget.
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

void TWPHL7RichEdit::inputMethodEvent(QInputMethodEvent* event) {
  // Composed text arrives without a key press. Only a commit is checked; a composition still in
  // progress passes.
  if (!event->commitString().isEmpty() && TouchesProtectedText(textCursor(), false, false)) {
    event->accept();
    return;
  }
  QTextEdit::inputMethodEvent(event);
}

void TWPHL7RichEdit::PasteFrom(const QMimeData& data) {
  const QMimeData* source = &data;
  std::string ft = MimeDataToHL7FT(*source);
  // Plain text ends its lines with LF alone, which FT drops: each line break becomes a CR.
  if (!source->hasFormat(QStringLiteral("text/rtf"))) {
    std::string lines;
    for (std::size_t i = 0; i < ft.size(); ++i) {
      // The CR of a CR LF pair is skipped and its LF becomes the CR, so "a\r\nb" gives "a\rb" and
      // not an extra empty line.
      if (ft[i] == '\r' && i + 1 < ft.size() && ft[i + 1] == '\n') continue;
      lines += ft[i] == '\n' ? '\r' : ft[i];
    }
    ft = std::move(lines);
  }
  QTextCursor cursor = textCursor();
  // The edit block makes removing the selection and writing the new text a single undo step.
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  TFTDocumentWriter writer(cursor);
  writer.Convert(ft);
  cursor.endEditBlock();
  // textCursor() returned a copy, so the editor's own cursor has to be set from it.
  setTextCursor(cursor);
}

}  // namespace halyard
