// The GELLO and Pascal line scanners behind the highlighters.
#include "gello_ui/editor/GelloSyntax.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QStringList>

#include "gello_ui/EditorSyntaxGen.h"

namespace halyard {
namespace {

const QSet<QString>& GelloKeywordSet() {
  static const QSet<QString> words = [] {
    QSet<QString> set;
    for (const TGelloKeywordSpelling& spelling : kGelloKeywordSpellings)
      set.insert(QString::fromLatin1(spelling.Text));
    return set;
  }();
  return words;
}

const QSet<QString>& PascalKeywordSet() {
  static const QSet<QString> words = [] {
    QSet<QString> set;
    for (const char* word : kPascalKeywords) set.insert(QString::fromLatin1(word));
    return set;
  }();
  return words;
}

bool SyntaxAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool SyntaxAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool SyntaxAsciiAlnum(QChar c) { return SyntaxAsciiLetter(c) || SyntaxAsciiDigit(c); }

// Where `closing` ends from `from` on, past its last character; -1 when the line has none.
int SyntaxCloseAt(const QString& line, int from, QLatin1StringView closing) {
  const int at = static_cast<int>(line.indexOf(closing, from));
  return at < 0 ? -1 : at + static_cast<int>(closing.size());
}

// A comment continued from the line before: its span to its end (or the line's), state updated.
int SyntaxContinueComment(const QString& line, int& state, QLatin1StringView closing,
                          std::vector<TSyntaxSpan>& spans) {
  const int length = static_cast<int>(line.size());
  const int end = SyntaxCloseAt(line, 0, closing);
  const int stop = end < 0 ? length : end;
  if (stop > 0) spans.push_back({0, stop, TSyntaxClass::Comment});
  if (end >= 0) state = kSyntaxStatePlain;
  return stop;
}

// A number from `position`: digits, a fraction and an exponent (not "1..2"'s dots).
int SyntaxNumberEnd(const QString& line, int position) {
  const int length = static_cast<int>(line.size());
  int end = position;
  while (end < length && SyntaxAsciiDigit(line[end])) ++end;
  if (end < length && line[end] == QLatin1Char('.') && !(end + 1 < length && line[end + 1] == QLatin1Char('.'))) {
    ++end;
    while (end < length && SyntaxAsciiDigit(line[end])) ++end;
  }
  if (end < length && (line[end] == QLatin1Char('e') || line[end] == QLatin1Char('E'))) {
    int exponent = end + 1;
    if (exponent < length && (line[exponent] == QLatin1Char('+') || line[exponent] == QLatin1Char('-'))) ++exponent;
    if (exponent < length && SyntaxAsciiDigit(line[exponent])) {
      end = exponent;
      while (end < length && SyntaxAsciiDigit(line[end])) ++end;
    }
  }
  return end;
}

}  // namespace

bool IsGelloKeyword(const QString& word) { return GelloKeywordSet().contains(word); }

bool IsPascalKeyword(const QString& word) { return PascalKeywordSet().contains(word.toLower()); }

std::vector<TSyntaxSpan> GelloSyntaxSpans(const QString& line, int& state) {
  std::vector<TSyntaxSpan> spans;
  const int length = static_cast<int>(line.size());
  int position = 0;
  if (state == kSyntaxStateGelloBlockComment)
    position = SyntaxContinueComment(line, state, QLatin1StringView("*/"), spans);
  else
    state = kSyntaxStatePlain;
  while (position < length) {
    const QChar c = line[position];
    const QChar next = position + 1 < length ? line[position + 1] : QChar();
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
      spans.push_back({position, length - position, TSyntaxClass::Comment});
      break;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      const int end = SyntaxCloseAt(line, position + 2, QLatin1StringView("*/"));
      const int stop = end < 0 ? length : end;
      spans.push_back({position, stop - position, TSyntaxClass::Comment});
      if (end < 0) state = kSyntaxStateGelloBlockComment;
      position = stop;
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const int close = static_cast<int>(line.indexOf(c, position + 1));
      const int stop = close < 0 ? length : close + 1;
      spans.push_back({position, stop - position, TSyntaxClass::String});
      position = stop;
      continue;
    }
    if (SyntaxAsciiDigit(c) || (c == QLatin1Char('.') && SyntaxAsciiDigit(next) &&
                                !(position > 0 && line[position - 1] == QLatin1Char('.')))) {
      const int stop = c == QLatin1Char('.') ? SyntaxNumberEnd(line, position + 1) : SyntaxNumberEnd(line, position);
      spans.push_back({position, stop - position, TSyntaxClass::Number});
      position = stop;
      continue;
    }
    if (SyntaxAsciiLetter(c)) {
      // An identifier as the lexer reads it: letters and digits, single underscores between.
      int end = position + 1;
      for (;;) {
        while (end < length && SyntaxAsciiAlnum(line[end])) ++end;
        if (end + 1 < length && line[end] == QLatin1Char('_') && SyntaxAsciiAlnum(line[end + 1])) {
          ++end;
          continue;
        }
        break;
      }
      if (GelloKeywordSet().contains(QStringView(line).mid(position, end - position).toString()))
        spans.push_back({position, end - position, TSyntaxClass::Keyword});
      position = end;
      continue;
    }
    ++position;
  }
  return spans;
}

std::vector<TSyntaxSpan> PascalSyntaxSpans(const QString& line, int& state) {
  std::vector<TSyntaxSpan> spans;
  const int length = static_cast<int>(line.size());
  int position = 0;
  if (state == kSyntaxStatePascalBraceComment)
    position = SyntaxContinueComment(line, state, QLatin1StringView("}"), spans);
  else if (state == kSyntaxStatePascalParenComment)
    position = SyntaxContinueComment(line, state, QLatin1StringView("*)"), spans);
  else
    state = kSyntaxStatePlain;
  while (position < length) {
    const QChar c = line[position];
    const QChar next = position + 1 < length ? line[position + 1] : QChar();
    if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
      spans.push_back({position, length - position, TSyntaxClass::Comment});
      break;
    }
    if (c == QLatin1Char('{') || (c == QLatin1Char('(') && next == QLatin1Char('*'))) {
      const bool brace = c == QLatin1Char('{');
      const int end = SyntaxCloseAt(line, position + (brace ? 1 : 2),
                                    brace ? QLatin1StringView("}") : QLatin1StringView("*)"));
      const int stop = end < 0 ? length : end;
      spans.push_back({position, stop - position, TSyntaxClass::Comment});
      if (end < 0) state = brace ? kSyntaxStatePascalBraceComment : kSyntaxStatePascalParenComment;
      position = stop;
      continue;
    }
    if (c == QLatin1Char('\'')) {
      // '' inside a string is a quote.
      int end = position + 1;
      for (;;) {
        while (end < length && line[end] != QLatin1Char('\'')) ++end;
        if (end + 1 < length && line[end + 1] == QLatin1Char('\'')) {
          end += 2;
          continue;
        }
        break;
      }
      const int stop = end < length ? end + 1 : length;
      spans.push_back({position, stop - position, TSyntaxClass::String});
      position = stop;
      continue;
    }
    if (SyntaxAsciiDigit(c) || (c == QLatin1Char('$') && next.isLetterOrNumber())) {
      int end = position + 1;
      if (c == QLatin1Char('$'))
        while (end < length && line[end].isLetterOrNumber()) ++end;
      else
        end = SyntaxNumberEnd(line, position);
      spans.push_back({position, end - position, TSyntaxClass::Number});
      position = end;
      continue;
    }
    if (SyntaxAsciiLetter(c) || c == QLatin1Char('_')) {
      int end = position + 1;
      while (end < length && (SyntaxAsciiAlnum(line[end]) || line[end] == QLatin1Char('_'))) ++end;
      if (IsPascalKeyword(line.mid(position, end - position)))
        spans.push_back({position, end - position, TSyntaxClass::Keyword});
      position = end;
      continue;
    }
    ++position;
  }
  return spans;
}

std::string SyntaxHtml(const QString& text, TGelloSyntax syntax) {
  QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><pre style=\"font-family: monospace\">");
  int state = kSyntaxStatePlain;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    const std::vector<TSyntaxSpan> spans =
        syntax == TGelloSyntax::Pascal ? PascalSyntaxSpans(line, state) : GelloSyntaxSpans(line, state);
    int at = 0;
    for (const TSyntaxSpan& span : spans) {
      html += line.mid(at, span.Start - at).toHtmlEscaped();
      const QTextCharFormat& format = SyntaxClassFormat(span.Class);
      QString style = QStringLiteral("color: ") + format.foreground().color().name();
      if (format.fontWeight() == QFont::Bold) style += QStringLiteral("; font-weight: bold");
      if (format.fontItalic()) style += QStringLiteral("; font-style: italic");
      html += QStringLiteral("<span style=\"") + style + QStringLiteral("\">") +
              line.mid(span.Start, span.Length).toHtmlEscaped() + QStringLiteral("</span>");
      at = span.Start + span.Length;
    }
    html += line.mid(at).toHtmlEscaped();
    if (i + 1 < lines.size()) html += QLatin1Char('\n');
  }
  html += QStringLiteral("</pre></body></html>");
  return html.toStdString();
}

const QTextCharFormat& SyntaxClassFormat(TSyntaxClass syntaxClass) {
  static const QHash<int, QTextCharFormat> formats = [] {
    QHash<int, QTextCharFormat> map;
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
    map.insert(static_cast<int>(TSyntaxClass::Keyword), keyword);
    map.insert(static_cast<int>(TSyntaxClass::String), string);
    map.insert(static_cast<int>(TSyntaxClass::Number), number);
    map.insert(static_cast<int>(TSyntaxClass::Comment), comment);
    return map;
  }();
  return *formats.find(static_cast<int>(syntaxClass));
}

void TGelloSyntaxHighlighter::highlightBlock(const QString& text) {
  int state = previousBlockState() < 0 ? kSyntaxStatePlain : previousBlockState();
  for (const TSyntaxSpan& span : GelloSyntaxSpans(text, state))
    setFormat(span.Start, span.Length, SyntaxClassFormat(span.Class));
  setCurrentBlockState(state);
}

void TPascalSyntaxHighlighter::highlightBlock(const QString& text) {
  int state = previousBlockState() < 0 ? kSyntaxStatePlain : previousBlockState();
  for (const TSyntaxSpan& span : PascalSyntaxSpans(text, state))
    setFormat(span.Start, span.Length, SyntaxClassFormat(span.Class));
  setCurrentBlockState(state);
}

}  // namespace halyard
