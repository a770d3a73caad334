// Live spelling: the misspelt and repeated words of a rich-text document underlined as they are
// typed, through the program's spell checker and its verdict cache.
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include "editing/SpellCheckerIntf.h"
#include "spelling/SpellEngine.h"

namespace halyard {

class TSpellHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  // Marks nothing while `checker` is not available.
  explicit TSpellHighlighter(QTextDocument* document, TRef<ISpellChecker> checker = SpellChecker());

  // The marks of a misspelt and of a repeated word.
  static QTextCharFormat MisspeltFormat();
  static QTextCharFormat RepeatedFormat();

 protected:
  void highlightBlock(const QString& text) override;

 private:
  TRef<ISpellChecker> FChecker;
  // The checker's engine when it has one: repeated words and the options come from it.
  TRef<TSpellEngine> FEngine;
};

}  // namespace halyard
