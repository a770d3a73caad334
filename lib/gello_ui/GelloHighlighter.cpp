// The GELLO highlighter: one pass over each line.
#include "gello_ui/GelloHighlighter.h"

#include <QColor>
#include <QFont>
#include <QSet>
#include <QTextCharFormat>

namespace halyard {
namespace {

const QSet<QString>& GelloKeywords() {
  static const QSet<QString> words = {
      "and",      "context",   "else",    "endif",   "endpackage", "false",    "if",
      "implies",  "import",    "in",      "let",     "not",        "null",     "or",
      "package",  "self",      "then",    "true",    "tuple",      "sequence", "set",
      "bag",      "xor",       "def",     "inv",     "pre",        "post",     "class"};
  return words;
}

bool GelloWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

TGelloHighlighter::TGelloHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void TGelloHighlighter::highlightBlock(const QString& text) {
  QTextCharFormat keyword;
  keyword.setForeground(QColor(0, 0, 160));
  keyword.setFontWeight(QFont::Bold);
  QTextCharFormat string;
  string.setForeground(QColor(160, 0, 0));
  QTextCharFormat number;
  number.setForeground(QColor(0, 110, 110));
  QTextCharFormat comment;
  comment.setForeground(QColor(0, 128, 0));
  comment.setFontItalic(true);

  const int length = static_cast<int>(text.size());
  int position = 0;
  while (position < length) {
    const QChar c = text[position];
    if (c == QLatin1Char('-') && position + 1 < length && text[position + 1] == QLatin1Char('-')) {
      setFormat(position, length - position, comment);
      return;
    }
    if (c == QLatin1Char('\'')) {
      int end = position + 1;
      while (end < length && text[end] != QLatin1Char('\'')) ++end;
      const int stop = end < length ? end + 1 : length;
      setFormat(position, stop - position, string);
      position = stop;
      continue;
    }
    if (GelloWordChar(c)) {
      int end = position;
      while (end < length && GelloWordChar(text[end])) ++end;
      const QString word = text.mid(position, end - position);
      if (c.isDigit())
        setFormat(position, end - position, number);
      else if (GelloKeywords().contains(word.toLower()))
        setFormat(position, end - position, keyword);
      position = end;
      continue;
    }
    ++position;
  }
}

}  // namespace halyard
