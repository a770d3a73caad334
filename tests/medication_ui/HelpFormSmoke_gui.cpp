// Smoke test in a real window (Xvfb, CTest label gui): the help window shows a monograph page
// whose table image comes from the fake drug server after the page is up, and a screenshot is
// saved in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "HelpFormTestSupport.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "htmlview_ui/HTMLView.h"
#include "medication/MimsReplyRows.h"
#include "medication/dmMimsIntf.h"
#include "medication/ebHTMLMIMSReport.h"
#include "medication_ui/ebHelpForm.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class HelpFormSmokeTest : public TDrugServerTest {};

TEST_F(HelpFormSmokeTest, AMonographsImageArrivesInTheOpenWindow) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  auto report = MakeRef<TebHTMLForMIMSReport>(MakeRef<TMedicationHTMLAdapterCorrish>());
  report->SetMIMSMessage(CreateMimsAccess(
      kMimsReplyHead +
      MimsRow("MANXXDAT",
              {{"co", "Each tablet contains testoprofen 200 mg."},
               {"boxed_warn", "<B>Not for use in children under 12 years.<D>"},
               {"ind", "Relief of mild to moderate pain. <TB>X0100<ETB>Dose table above."},
               {"da", "<HD3>Adults<T3><P>One tablet every 4 to 6 hours; at most 6 a day."}})));
  auto requests = MakeRef<TLateRequests>();
  THelpForm form(nullptr, requests);
  form.Presenter().ImageCache().Clear();
  form.setWindowTitle(QStringLiteral("Testoprofen"));
  form.LoadHTML(report->RenderHTML(nullptr));
  form.resize(760, 620);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_EQ(requests->Started.size(), 1u) << "the table image is fetched";
  const QString before = QStringLiteral(HALYARD_SCREENSHOT_DIR "/help_form_waiting.png");
  EXPECT_TRUE(form.grab().save(before));

  requests->Deliver();
  QApplication::processEvents();
  EXPECT_TRUE(form.Presenter().Image("mims_X0100.gif")) << "the arrived image is kept";
  const QString shot = QStringLiteral(HALYARD_SCREENSHOT_DIR "/help_form_smoke.png");
  EXPECT_TRUE(form.grab().save(shot));
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace halyard
