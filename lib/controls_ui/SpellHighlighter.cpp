/*
 * Underlines words block by block as Qt asks for each changed block to be highlighted. With a
 * spell engine the issues and the live-spelling option come from it; with a plain checker the
 * block is split into words and each is checked alone.
 */
#include "controls_ui/SpellHighlighter.h"

#include <string>

#include "controls_ui/SpellTextEdit.h"
#include "spelling/RegisterSpelling.h"

namespace halyard {

TSpellHighlighter::TSpellHighlighter(QTextDocument* document, TRef<ISpellChecker> checker)
    : QSyntaxHighlighter(document), FChecker(std::move(checker)) {
  if (FChecker) FEngine = SpellEngineOf(FChecker);
}

QTextCharFormat TSpellHighlighter::MisspeltFormat() {
  QTextCharFormat format;
  format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
  format.setUnderlineColor(Qt::red);
  return format;
}

QTextCharFormat TSpellHighlighter::RepeatedFormat() {
  QTextCharFormat format;
  format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
  format.setUnderlineColor(Qt::darkGreen);
  return format;
}

void TSpellHighlighter::highlightBlock(const QString& text) {
  if (!FChecker || !FChecker->IsAvailable()) return;
  const std::string utf8 = text.toUtf8().toStdString();
  // Offsets arrive in UTF-8 bytes while setFormat counts UTF-16 units. In "né teh" the last word
  // is at byte 4, length 3, and is marked from index 3 for 3 units.
  auto mark = [&](std::size_t offset, std::size_t length, const QTextCharFormat& format) {
    const int start = SpellUtf16Index(utf8, offset);
    setFormat(start, SpellUtf16Index(utf8, offset + length) - start, format);
  };
  if (FEngine) {
    // Read per block, so a change of the option shows only once blocks are highlighted again.
    if (!FEngine->Options().Has(TSpellOption::soLiveSpelling)) return;
    for (const TSpellIssue& issue : FEngine->FindIssues(utf8))
      mark(issue.Offset, issue.Length, issue.Repeated ? RepeatedFormat() : MisspeltFormat());
    return;
  }
  // Without an engine no word is marked as repeated.
  for (const TSpellWord& word : SplitSpellWords(utf8, true))
    if (!FChecker->CheckWord(utf8.substr(word.Offset, word.Length)))
      mark(word.Offset, word.Length, MisspeltFormat());
}

}  // namespace halyard
