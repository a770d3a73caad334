// The uploader's widgets bound to its presenter, offscreen: the OK button follows the fields, Edit
// makes the text editable, a written type joins the type list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "gello_ui/FGelloUploader.h"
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

}  // namespace
}  // namespace halyard
