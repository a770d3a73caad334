// Colours for GELLO text in the editors of these windows: key words, strings in single quotes,
// numbers and "--" comments.
#pragma once

#include <QSyntaxHighlighter>

namespace halyard {

// The lexer name the GELLO editors are registered with, and the file extensions it serves.
inline constexpr const char* kGelloLexerName = "GELLO";
inline constexpr const char* kGelloLexerExtensions = "gello ocl";

class TGelloHighlighter : public QSyntaxHighlighter {
 public:
  explicit TGelloHighlighter(QTextDocument* document);

 protected:
  void highlightBlock(const QString& text) override;
};

}  // namespace halyard
