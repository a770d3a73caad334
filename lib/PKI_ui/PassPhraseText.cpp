/*
 * Trims, tests and counts pass-phrase text by UTF-16 unit and masks its edit field; the blank test
 * reuses the trimming, so both follow one rule.
 */
#include "PKI_ui/PassPhraseText.h"

#include <QLineEdit>

namespace halyard {

namespace {

bool Blank(QChar c) {
  return c.unicode() <= u' ';
}

}  // namespace

QString TrimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && Blank(text[first])) ++first;
  while (last > first && Blank(text[last - 1])) --last;
  return text.mid(first, last - first);
}

bool IsBlank(const QString& text) {
  return TrimBlanks(text).isEmpty();
}

qsizetype CharacterCount(const QString& text) {
  qsizetype count = 0;
  for (qsizetype index = 0; index < text.size(); ++index) {
    // A low surrogate straight after a high one adds nothing, so an emoji held in two units counts
    // once.
    if (!text[index].isLowSurrogate() || index == 0 || !text[index - 1].isHighSurrogate()) ++count;
  }
  return count;
}

void MaskPassPhraseEdit(QLineEdit& edit) {
  edit.setEchoMode(QLineEdit::Password);
  edit.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

}  // namespace halyard
