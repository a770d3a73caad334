// Shortcut text in the target editor's font.
#include "repository_ui/ReportShortcutText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "rtf_ui/RTFToTextDocument.h"
#include "ui/PlainText.h"

namespace halyard {

void ReplaceSelectedStringAndKeepTargetFormat(const std::string& replaceRTFText,
                                              QTextCursor& target) {
  const QStringList families = target.charFormat().fontFamilies().toStringList();
  TEmbeddedOnlyTextDocument stored;
  RTFToTextDocument(replaceRTFText, stored);
  if (!families.isEmpty()) {
    QTextCharFormat family;
    family.setFontFamilies(families);
    for (QTextBlock block = stored.begin(); block.isValid(); block = block.next()) {
      QTextCursor paragraph(block);
      paragraph.select(QTextCursor::BlockUnderCursor);
      paragraph.mergeCharFormat(family);
    }
  }
  target.insertFragment(QTextDocumentFragment(&stored));
}

}  // namespace halyard
