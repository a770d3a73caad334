// Real-window test (Xvfb, CTest label gui): "Report Details" over a result whose laboratory
// number has 36 characters shows the number whole in "Full Lab No" (full_lab_no.png).
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>

#include "controls_ui/HL7EditControls.h"
#include "dialogs_ui/EditingModelDialogsUI.h"
#include "dialogs_ui/OBRSetupFormTestSupport.h"
#include "dialogs_ui/orders/FOBRSetup.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPIDGen.h"

namespace halyard {

class FullLabNoGui : public TOBRSetupFormTest<> {
 protected:
  void TearDown() override {
    SetEditingModelDialogs(nullptr);
    EditingModelDialogEntries() = {};
    TOBRSetupFormTest::TearDown();
  }
};

TEST_F(FullLabNoGui, ALongLaboratoryNumberIsShownWhole) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  SetEditingModelDialogs(CreateEditingModelDialogsUI());
  TfrmOBRSetup::RegisterEntries();

  const QString number = QStringLiteral("LAB-2026-12-31-000123456789-ABCDEFGH");
  ASSERT_EQ(number.size(), 36);
  THL7EditingModel model;
  TRef<IPID> pid = model.PID();
  pid->GetPatient_Name(0)->SetFamilyName("CITIZEN");
  pid->GetPatient_Name(0)->SetGivenName("Jane");
  model.OBR()->GetFiller_Order_No()->SetEntityIdentifier(number.toStdString());
  model.SetSimpleOBXString("The chest is clear.");

  bool shown = false;
  QString text;
  int width = 0;
  int needed = 0;
  AnswerNextModal([&](QWidget& window) {
    auto& form = dynamic_cast<TfrmOBRSetup&>(window);
    shown = QTest::qWaitForWindowExposed(&form);
    // Whether it came is checked below, where a miss shows the text the field held.
    static_cast<void>(QTest::qWaitFor([&] { return form.edLabNo->text() == number; }, 5000));
    text = form.edLabNo->text();
    width = form.edLabNo->contentsRect().width();
    needed = form.edLabNo->fontMetrics().horizontalAdvance(number);
    QTest::qWait(0);  // the pending layout and paint events, then the picture
    EXPECT_TRUE(form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/full_lab_no.png")));
    form.reject();
  });
  bool forApproval = false;
  bool abnormal = false;
  model.ORUSetupVantry(true, forApproval, abnormal, false);
  ASSERT_TRUE(shown);
  EXPECT_EQ(text, number);
  EXPECT_GT(width, needed) << "the number is not clipped";
}

}  // namespace halyard
