// The uploader's widgets bound to its presenter, offscreen: the OK button follows the fields, Edit
// makes the text editable, a written type joins the type list, the code is coloured as the
// compiler reads it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "gello_ui/editor/GelloSyntax.h"
#include "gello_ui/repository/FGelloUploader.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TEST(GelloUploadForm, TheButtonsFollowTheFieldsAndTheEditState) {
  EnsureApplication();
  TfrmGELLOUpload form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Upload Gello"));
  EXPECT_EQ(form.cbGelloType->count(), 3);
  EXPECT_FALSE(form.btnOK->isEnabled());
  EXPECT_TRUE(form.memoGelloCode->isReadOnly()) << "read-only from the start";

  TGelloUploadPresenter& presenter = form.Presenter();
  presenter.Version = "1";
  presenter.Revision = "2";
  presenter.Title = "t";
  presenter.SetGelloType("OWN_TYPE");
  form.Refresh();
  EXPECT_TRUE(form.btnOK->isEnabled());
  EXPECT_EQ(form.cbGelloType->count(), 4);
  EXPECT_EQ(form.cbGelloType->currentText(), QStringLiteral("OWN_TYPE"));

  form.edRevision->selectAll();
  QTest::keyClick(form.edRevision, Qt::Key_Delete);
  EXPECT_EQ(presenter.Revision, "");
  EXPECT_FALSE(form.btnOK->isEnabled());
  QTest::keyClicks(form.edRevision, "3");
  EXPECT_EQ(presenter.Revision, "3");
  EXPECT_TRUE(form.btnOK->isEnabled());

  form.memKeywords->setPlainText(QStringLiteral("ONE\nTWO\n"));
  EXPECT_EQ(presenter.Keywords, (std::vector<std::string>{"ONE", "TWO"}));

  QTest::mouseClick(form.btnEditUpdate, Qt::LeftButton);
  EXPECT_FALSE(form.memoGelloCode->isReadOnly());
  EXPECT_EQ(form.btnEditUpdate->text(), QStringLiteral("&Update"));
}

// The code editor colours by the compiler's own words: "If" is a key word, "sequence" and "ENDIF"
// are names, and a "/* */" comment runs on over lines.
TEST(GelloUploadForm, TheCodeIsColouredAsTheCompilerReadsIt) {
  EnsureApplication();
  TfrmGELLOUpload form;
  form.memoGelloCode->setPlainText(QStringLiteral("If sequence ENDIF\n/* open\nstill */ 'text'"));
  QTextDocument* document = form.memoGelloCode->document();
  const auto first = document->firstBlock().layout()->formats();
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first[0].start, 0);
  EXPECT_EQ(first[0].length, 2);
  EXPECT_EQ(first[0].format.fontWeight(), QFont::Bold);
  EXPECT_EQ(document->findBlockByNumber(1).userState(), kSyntaxStateGelloBlockComment);
  const auto third = document->findBlockByNumber(2).layout()->formats();
  ASSERT_EQ(third.size(), 2);
  EXPECT_EQ(third[0].format, SyntaxClassFormat(TSyntaxClass::Comment));
  EXPECT_EQ(third[1].format, SyntaxClassFormat(TSyntaxClass::String));
}

}  // namespace
}  // namespace halyard
