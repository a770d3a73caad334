// Colouring of the development environment's editors: GELLO by the compiler's own token rules
// (key words as the lexer spells them, strings in either quote, numbers, "--" and "/* */"
// comments) and Pascal (reserved words in any case, strings, numbers, "//", "{ }" and "(* *)"
// comments). Each is one scan per line; a comment left open carries over as the line's state.
#pragma once

#include <string>
#include <vector>

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace halyard {

enum class TGelloSyntax { Gello, Pascal };

// The lexer name the GELLO editors are registered with, and the file extensions it serves.
inline constexpr const char* kGelloLexerName = "GELLO";
inline constexpr const char* kGelloLexerExtensions = "gello ocl";

enum class TSyntaxClass { Keyword, String, Number, Comment };

struct TSyntaxSpan {
  int Start = 0;
  int Length = 0;
  TSyntaxClass Class = TSyntaxClass::Keyword;
  bool operator==(const TSyntaxSpan&) const = default;
};

// Line states: 0 plain; otherwise the comment kind still open at the end of the line.
inline constexpr int kSyntaxStatePlain = 0;
inline constexpr int kSyntaxStateGelloBlockComment = 1;
inline constexpr int kSyntaxStatePascalBraceComment = 2;
inline constexpr int kSyntaxStatePascalParenComment = 3;

// The coloured spans of `line` in order; `state` is the state before the line and becomes the
// state after it.
std::vector<TSyntaxSpan> GelloSyntaxSpans(const QString& line, int& state);
std::vector<TSyntaxSpan> PascalSyntaxSpans(const QString& line, int& state);

// Whether `word` is a GELLO key word (exact case) or a Pascal reserved word (any case).
bool IsGelloKeyword(const QString& word);
bool IsPascalKeyword(const QString& word);

// The text as an HTML page (UTF-8) coloured as the editor colours it, for the clipboard.
std::string SyntaxHtml(const QString& text, TGelloSyntax syntax);

// The format of each class, shared by both highlighters.
const QTextCharFormat& SyntaxClassFormat(TSyntaxClass syntaxClass);

class TGelloSyntaxHighlighter : public QSyntaxHighlighter {
 public:
  explicit TGelloSyntaxHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

 protected:
  void highlightBlock(const QString& text) override;
};

class TPascalSyntaxHighlighter : public QSyntaxHighlighter {
 public:
  explicit TPascalSyntaxHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

 protected:
  void highlightBlock(const QString& text) override;
};

}  // namespace halyard
