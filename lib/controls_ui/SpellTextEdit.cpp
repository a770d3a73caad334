/*
 * Lets code that counts UTF-8 bytes read, select and change text in an editor that counts UTF-16
 * units. Each call converts against the editor's current text, so offsets taken before a change
 * must be adjusted by the caller.
 */
#include "controls_ui/SpellTextEdit.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace halyard {

int SpellUtf16Index(std::string_view utf8, std::size_t byteOffset) {
  byteOffset = std::min(byteOffset, utf8.size());
  int index = 0;
  for (std::size_t at = 0; at < byteOffset; ++at) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    // Continuation bytes add nothing, as their lead byte has already counted the character. An
    // offset inside a character therefore gives the index after it: offset 1 in "é" gives 1.
    if ((byte & 0xC0u) == 0x80u) continue;
    // Four-byte sequences are the characters outside the basic plane: two UTF-16 units.
    index += (byte & 0xF8u) == 0xF0u ? 2 : 1;
  }
  return index;
}

// A negative index must become 0, because QString::left returns the whole string for one.
std::size_t SpellUtf8Offset(const QString& text, int index) {
  return static_cast<std::size_t>(text.left(std::max(index, 0)).toUtf8().size());
}

std::string TSpellTextEdit::Text() {
  return FEditor->toPlainText().toUtf8().toStdString();
}

void TSpellTextEdit::Replace(std::size_t offset, std::size_t length, const std::string& with) {
  const std::string content = Text();
  // This cursor is separate from the editor's own, which is not set here; inserting over its
  // selection makes the replacement one undo step.
  QTextCursor cursor(FEditor->document());
  cursor.setPosition(SpellUtf16Index(content, offset));
  cursor.setPosition(SpellUtf16Index(content, offset + length), QTextCursor::KeepAnchor);
  cursor.insertText(QString::fromStdString(with));
}

void TSpellTextEdit::Select(std::size_t offset, std::size_t length) {
  const std::string content = Text();
  QTextCursor cursor(FEditor->document());
  cursor.setPosition(SpellUtf16Index(content, offset));
  cursor.setPosition(SpellUtf16Index(content, offset + length), QTextCursor::KeepAnchor);
  FEditor->setTextCursor(cursor);
  FEditor->ensureCursorVisible();
}

std::size_t TSpellTextEdit::SelectionStart() const {
  return SpellUtf8Offset(FEditor->toPlainText(), FEditor->textCursor().selectionStart());
}

std::size_t TSpellTextEdit::SelectionEnd() const {
  return SpellUtf8Offset(FEditor->toPlainText(), FEditor->textCursor().selectionEnd());
}

std::size_t TSpellTextEdit::Cursor() const {
  return SpellUtf8Offset(FEditor->toPlainText(), FEditor->textCursor().position());
}

void TSpellTextEdit::SetCursor(std::size_t offset) {
  QTextCursor cursor(FEditor->document());
  cursor.setPosition(SpellUtf16Index(Text(), offset));
  FEditor->setTextCursor(cursor);
}

}  // namespace halyard
