// The writer window reports the item fields' input as the presenter's bindings expect it.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "WriterBindingsTestSupport.h"
#include "prescribing_ui/FPrescriptionWriter.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

using TWriterFieldsWindowTest = TWriterBindingsTest;

TEST_F(TWriterFieldsWindowTest, ATypedTreatmentTypeCountsOnceTheTypingEnds) {
  EnsureApplication();
  TfrmPrescriptionWriter form(nullptr, nullptr, nullptr, FRx);
  TWriterControls& c = form.Presenter().Controls();
  c.sbElectronic.SetChecked(true);
  c.actPrescriptionSelectionElectronic.Click();
  auto* combo = qobject_cast<QComboBox*>(form.Widget("edtTreatmentType"));
  ASSERT_TRUE(combo && combo->lineEdit());
  ASSERT_TRUE(combo->isEnabled());

  QTest::keyClicks(combo->lineEdit(), "for sport only");
  EXPECT_EQ(c.memoAnnotation.Text(), "") << "nothing while typing";
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(c.memoAnnotation.Text(), "for sport only");
  EXPECT_EQ(FRx->GetAnnotation(), "for sport only");
}

}  // namespace
}  // namespace halyard
