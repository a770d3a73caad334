// The value-set picker over the built-in Courses set: OK waits for a row, the element comes back
// coded "SCT", Cancel gives nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>

#include "TerminologyUiTestSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "terminology/ebCETreeStore.h"
#include "terminology_ui/FCETreeFragment.h"

namespace halyard {
namespace {

class CEFragmentTest : public TTerminologyUiTest {};

TEST_F(CEFragmentTest, OKWaitsForARowAndTheElementIsCodedSCT) {
  const std::string courses = ReadSnomedBinaryResource("Courses");
  // The handler is set up before SelectCode is called, because that call does not return until the
  // dialog closes.
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmCEFragment&>(modal);
    EXPECT_EQ(form.windowTitle(), kSelectValueCaption);
    EXPECT_EQ(form.VST->topLevelItemCount(), 12);
    EXPECT_FALSE(form.actOK->isEnabled());
    // OK is still disabled here, so triggering it must leave the dialog open. Only the second
    // trigger, after a row is current, may close it.
    form.actOK->trigger();
    EXPECT_TRUE(form.isVisible()) << "OK without a row";
    form.VST->setCurrentItem(form.VST->topLevelItem(0));
    EXPECT_TRUE(form.actOK->isEnabled());
    form.actOK->trigger();
  });
  TRef<IHL7CE> ce;
  ASSERT_TRUE(TfrmCEFragment::SelectCode(courses, "", kSelectValueCaption, ce));
  // A true result alone is not enough: the lines below dereference ce, so a null element has to
  // stop the test here.
  ASSERT_TRUE(ce);
  EXPECT_FALSE(ce->GetIdentifier().empty());
  EXPECT_FALSE(ce->GetText().empty());
  EXPECT_EQ(ce->GetNameOfCodingSystem(), "SCT");
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmCEFragment&>(modal);
    form.VST->setCurrentItem(form.VST->topLevelItem(1));
    form.actcancel->trigger();
  });
  // On entry ce still holds the element chosen above. The empty reference afterwards therefore
  // shows that Cancel clears the caller's variable instead of leaving the earlier choice.
  EXPECT_FALSE(TfrmCEFragment::SelectCode(courses, "", kSelectValueCaption, ce));
  EXPECT_FALSE(ce);
}

}  // namespace
}  // namespace halyard
