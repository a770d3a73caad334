// Tests of the RTF view offscreen: the shown text and kept bytes, the plain-text fallback, and
// the editor with pasted RTF written back after "Enable Editing".
#include "rtf_ui/RTFView.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include "rtf/RTFGroupState.h"
#include "rtf/RTFWriter.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

constexpr std::string_view kRTFViewLetter =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear {\\b Doctor}\\par Results follow.\\par}";

TEST(RTFViewTest, ShowsTheDocumentAndKeepsItsBytesUntilEdited) {
  EnsureApplication();
  TRTFView view;
  view.SetRTF(kRTFViewLetter);
  EXPECT_EQ(view.toPlainText().toStdString(), "Dear Doctor\nResults follow.\n");
  EXPECT_FALSE(view.ShownAsPlainText());
  EXPECT_FALSE(view.Editing());
  EXPECT_EQ(view.RTF(), kRTFViewLetter);
}

TEST(RTFViewTest, ShowsARefusedDocumentAsPlainTextAndKeepsItsBytes) {
  EnsureApplication();
  const std::string rtf = "{\\rtf1 Deep " + std::string(kRTFMaxGroupDepth, '{') + "text\\'e9";
  TRTFView view;
  view.SetRTF(rtf);
  EXPECT_TRUE(view.ShownAsPlainText());
  EXPECT_EQ(view.toPlainText().toStdString(), "Deep text");
  EXPECT_EQ(view.RTF(), rtf);
}

TEST(RTFViewTest, EditorTakesPastedRTFAndWritesTheEditedDocument) {
  EnsureApplication();
  TRTFView view;
  view.SetRTF(kRTFViewLetter);
  view.EnableEditing();
  ASSERT_TRUE(view.Editing());
  view.moveCursor(QTextCursor::End);
  CopyRTFToClipboard(ConvertFTToRTF("\x02"
                                    "Pasted\x03 line"),
                     QStringLiteral("Pasted line"));
  ASSERT_EQ(RTFFromClipboard().substr(0, 6), "{\\rtf1");
  view.paste();
  view.insertPlainText(QStringLiteral(" typed"));
  EXPECT_EQ(view.toPlainText().toStdString(), "Dear Doctor\nResults follow.\nPasted line typed");

  const std::string written = view.RTF();
  EXPECT_NE(written, kRTFViewLetter);
  TRTFView reread;
  reread.SetRTF(written);
  EXPECT_EQ(reread.toPlainText(), view.toPlainText());
  EXPECT_NE(written.find("\\b Pasted}"), std::string::npos) << written;
}

}  // namespace
}  // namespace halyard
