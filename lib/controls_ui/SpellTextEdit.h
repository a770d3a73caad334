// A rich-text editor as the spell checker's text: UTF-8 byte offsets of the checker mapped onto
// the editor's character positions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "spelling/SpellCheckSession.h"

class QString;
class QTextEdit;

namespace halyard {

// The UTF-16 index of the character at `byteOffset` of `utf8` (the same text as UTF-8).
int SpellUtf16Index(std::string_view utf8, std::size_t byteOffset);
// The UTF-8 byte offset of the character at `index` of `text`.
std::size_t SpellUtf8Offset(const QString& text, int index);

class TSpellTextEdit : public ISpellText {
 public:
  explicit TSpellTextEdit(QTextEdit* editor) : FEditor(editor) {}

  std::string Text() override;
  void Replace(std::size_t offset, std::size_t length, const std::string& with) override;
  void Select(std::size_t offset, std::size_t length) override;

  // The editor's selection and cursor as byte offsets of Text().
  std::size_t SelectionStart() const;
  std::size_t SelectionEnd() const;
  std::size_t Cursor() const;
  void SetCursor(std::size_t offset);

 private:
  QTextEdit* FEditor;
};

}  // namespace halyard
