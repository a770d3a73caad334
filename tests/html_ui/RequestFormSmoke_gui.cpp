// Smoke test in a real window (Xvfb, CTest label gui): the screen form of a pathology order with
// three tests, clinical notes and a copy-to doctor in the viewer, its first button clicked and the
// action reported; a screenshot saved in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "html/RequestFormTestSupport.h"
#include "html/pages/UORMHTMLPage.h"
#include "html_ui/HTMLUITestSupport.h"
#include "htmlview_ui/HTMLView.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class RequestFormSmokeTest : public RequestFormTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    RequestFormTest::SetUp();
    RegisterORMAccess();
    SetMessageKeyHashFunction([](const TRef<IMESSAGE_ORM>&) { return std::string("QD7K4M2P"); });
  }
  void TearDown() override {
    UnregisterORMAccess();
    RequestFormTest::TearDown();
  }
};

TEST_F(RequestFormSmokeTest, ShowsTheScreenFormAndReportsItsFirstButton) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  LogIn({kManageOrdersBit});
  TFormGroup blood = FormTest("FBC", "Full blood count");
  blood.ORC.push_back({4, "G5501"});
  blood.ORC.push_back({9, "202612280915"});
  blood.OBR.push_back({13, "Tired for three weeks"});
  blood.OBX = "OBX|1|FT|11492-6^History^LN||Fatigue, pallor; on iron since June.\r";
  TFormGroup iron = FormTest("FE", "Iron studies");
  iron.ORC.push_back({4, "G5501"});
  TFormGroup thyroid = FormTest("TSH", "Thyroid function");
  thyroid.ORC.push_back({4, "G5501"});
  // The boxes below the tests read the last test's doctors.
  thyroid.OBR.push_back({16, "0123456A^SMITH^ANNE^B"});
  thyroid.OBR.push_back({28, "0456789B^JONES^PETER"});
  thyroid.ORC.push_back({21, "Harbour Medical"});
  TORMHTMLPage page(OrderText({blood, iron, thyroid}), 12);

  THTMLView view;
  view.setWindowTitle(QStringLiteral("Pathology request"));
  view.SetImageProvider([&page](const std::string& name) { return PageImageBytes(page, name); });
  std::vector<std::string> clicked;
  view.SetLinkHandler([&clicked](const std::string& link) { clicked.push_back(link); });
  view.resize(900, 760);
  view.SetHTML(page.GetHTML(900, 760));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.viewport()->width() > 0; }));

  ASSERT_FALSE(view.Document().Links().empty());
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    view.Document().Links().front().Box.center());
  QApplication::processEvents();
  EXPECT_EQ(clicked, std::vector<std::string>{"action=ORDER_PRINT&hint=Print+on+plain+paper"});

  const QString shot = QStringLiteral(HALYARD_SCREENSHOT_DIR "/request-form.png");
  EXPECT_TRUE(view.grab().save(shot));
}

}  // namespace
}  // namespace halyard
