// What the pass-phrase dialogs count as blank and as a character.
#pragma once

#include <QString>

class QLineEdit;

namespace halyard {

// `text` without the blanks (spaces and control characters) at its start and end.
QString TrimBlanks(const QString& text);
// Whether `text` holds nothing but blanks.
bool IsBlank(const QString& text);
// The number of characters (code points) of `text`.
qsizetype CharacterCount(const QString& text);
// Masks the edit's characters with "*".
void MaskPassPhraseEdit(QLineEdit& edit);

}  // namespace halyard
