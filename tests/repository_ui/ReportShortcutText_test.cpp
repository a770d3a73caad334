// Shortcut text put into an editor: the editor's font family, the stored size, weight and
// colour, and the selection replaced.
#include "repository_ui/ReportShortcutText.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TEST(ReportShortcutTextTest, TheTargetsFamilyTheStoredLook) {
  EnsureApplication();
  QTextDocument target;
  QTextCursor cursor(&target);
  QTextCharFormat targetFormat;
  targetFormat.setFontFamilies(QStringList{"DejaVu Serif"});
  targetFormat.setFontPointSize(10);
  cursor.insertText("Dear xxx,", targetFormat);
  // The typed shortcut is the selection.
  cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 1);
  cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
  ReplaceSelectedStringAndKeepTargetFormat(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}"
      "\\f0\\fs36\\b\\cf1 Hello\\par World}",
      cursor);
  EXPECT_EQ(target.toPlainText().toStdString(), "Dear Hello\nWorld,");
  QTextCursor probe(&target);
  probe.setPosition(6);  // inside "Hello"
  const QTextCharFormat inserted = probe.charFormat();
  EXPECT_EQ(inserted.fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
  EXPECT_EQ(inserted.fontPointSize(), 18);
  EXPECT_EQ(inserted.fontWeight(), QFont::Bold);
  EXPECT_EQ(inserted.foreground().color(), QColor(255, 0, 0));
  probe.setPosition(13);  // inside "World"
  EXPECT_EQ(probe.charFormat().fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
  probe.setPosition(2);  // the text before stays as it was
  EXPECT_EQ(probe.charFormat().fontPointSize(), 10);
}

}  // namespace
}  // namespace halyard
