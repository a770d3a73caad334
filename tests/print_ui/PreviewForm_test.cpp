// The report print preview offscreen: navigation by page count, the two-page view, the zoom
// limits, the bigger/smaller control laying the pages out again, and the go-to-page dialog.
#include "print_ui/PreviewForm.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "print_ui/Gopage.h"
#include "print_ui/ReportPrintTestSupport.h"

namespace halyard::testing {
namespace {

// Print is a fixture member, so it outlives the forms that the tests hold as locals, and its page
// layout carries over from one preview to the next.
class PreviewFormTest : public ReportPrintTest {
 protected:
  // A preview of a result with `rows` observations, rendered.
  std::unique_ptr<TPreviewForm> Preview(int rows) {
    Print.SetORX(Result(ReportPrintResult(rows)));
    auto form = std::make_unique<TPreviewForm>(nullptr, Print);
    // A failed render is recorded without stopping, since the ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(form->Render());
    form->resize(900, 700);
    return form;
  }
  TdmProfessionalPrint Print;
};

TEST_F(PreviewFormTest, OnePageDisablesNavigation) {
  const auto form = Preview(2);
  ASSERT_EQ(form->PageCount(), 1);
  for (QPushButton* button : {form->FirstPageSpeed(), form->PrevPageSpeed(), form->NextPageSpeed(),
                              form->LastPageSpeed(), form->PageNumSpeed()})
    EXPECT_FALSE(button->isEnabled()) << button->toolTip().toStdString();
  EXPECT_EQ(form->CurPageLabel()->text(), "Page 1 of 1");
}

TEST_F(PreviewFormTest, NavigationAndTheTwoPageView) {
  const auto form = Preview(150);
  const int pages = form->PageCount();
  // Three pages are the least that let page 2 be shown with another beside it.
  ASSERT_GE(pages, 3);
  EXPECT_FALSE(form->PrevPageSpeed()->isEnabled());
  EXPECT_TRUE(form->NextPageSpeed()->isEnabled());
  form->NextPageSpeed()->click();
  // CurrentPage and SecondPage count from 0 and the label from 1, so index 1 reads "Page 2".
  EXPECT_EQ(form->CurrentPage(), 1);
  EXPECT_EQ(form->CurPageLabel()->text(), QString("Page 2 of %1").arg(pages));
  form->TwoPageBut()->click();
  EXPECT_TRUE(form->TwoPages());
  EXPECT_EQ(form->SecondPage(), 2);
  form->LastPageSpeed()->click();
  EXPECT_EQ(form->CurrentPage(), pages - 1);
  EXPECT_EQ(form->SecondPage(), -1);  // nothing beside the last page
  EXPECT_FALSE(form->NextPageSpeed()->isEnabled());
  // "100%" ends the two-page view.
  form->SetZoomIndex(form->ZoomBox()->findText("100%"));
  EXPECT_FALSE(form->TwoPages());
  EXPECT_TRUE(form->OnePageBut()->isChecked());
  EXPECT_EQ(form->ZoomLabel()->text(), "100%");
}

TEST_F(PreviewFormTest, ZoomToolStopsAtItsLimits) {
  const auto form = Preview(2);
  // The repeats are more than enough to reach the limit. The final value may pass 20 by less than
  // one factor of 1.5, so a step is still taken just below the limit and none at or above it;
  // zooming out mirrors this around 0.1.
  for (int i = 0; i < 40; ++i) form->ZoomIn();
  EXPECT_GE(form->Zoom(), 20);
  EXPECT_LT(form->Zoom(), 20 * 1.5);
  EXPECT_EQ(form->ZoomBox()->currentText(), "Custom");
  for (int i = 0; i < 80; ++i) form->ZoomOut();
  EXPECT_LE(form->Zoom(), 0.1);
  EXPECT_GT(form->Zoom(), 0.1 / 1.5);
}

TEST_F(PreviewFormTest, SmallerFourTimesAndBiggerSixteenTimesFromTheProfessionalScale) {
  const auto form = Preview(60);
  // The print size runs against the scale, as 200 - 100 * scale: 1.25 gives 75, 1.45 gives 55 and
  // 0.45 gives 155. Each click moves the size by 5 and the scale by 0.05, hence 4 clicks down and
  // 16 up.
  EXPECT_EQ(form->PrintSize(), 75);
  const int pagesAt125 = form->PageCount();
  int smaller = 0;
  // The loop relies on the button disabling itself at the limit.
  while (form->SmallerBut()->isEnabled()) {
    form->SmallerBut()->click();
    ++smaller;
  }
  EXPECT_EQ(smaller, 4);
  EXPECT_EQ(form->PrintSize(), 55);
  EXPECT_DOUBLE_EQ(Print.PageLayout.PrintScale, 1.45);
  EXPECT_LE(form->PageCount(), pagesAt125);
  // The clicks wrote 1.45 into the shared layout, so it is put back before the second preview is
  // laid out.
  Print.PageLayout.PrintScale = kProfessionalPrintScale;
  const auto again = Preview(60);
  EXPECT_EQ(again->PrintSize(), 75);
  int bigger = 0;
  while (again->BiggerBut()->isEnabled()) {
    again->BiggerBut()->click();
    ++bigger;
  }
  EXPECT_EQ(bigger, 16);
  EXPECT_EQ(again->PrintSize(), 155);
  // Compared with a tolerance because 0.05 has no exact binary form and the error can add up over
  // 16 steps.
  EXPECT_NEAR(Print.PageLayout.PrintScale, 0.45, 1e-9);
  EXPECT_GT(again->PageCount(), pagesAt125);  // bigger print takes more pages
}

TEST_F(PreviewFormTest, GoToPageIsBoundByThePageCount) {
  const auto form = Preview(150);
  const int pages = form->PageCount();
  int maximum = 0;
  int value = 0;
  // GoToPage blocks while its dialog is open, so the answer is queued first and runs from the
  // dialog's own event loop.
  QTimer::singleShot(50, [&] {
    auto* dialog = qobject_cast<TGoPageForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    maximum = dialog->PageNum()->maximum();
    value = dialog->PageNum()->value();
    dialog->PageNum()->setValue(pages + 5);  // held at the last page
    dialog->OKBtn()->click();
  });
  form->GoToPage();
  EXPECT_EQ(maximum, pages);
  EXPECT_EQ(value, 1);
  // The dialog counts from 1 and CurrentPage from 0, so the last page is pages - 1.
  EXPECT_EQ(form->CurrentPage(), pages - 1);
}

TEST_F(PreviewFormTest, PrintsTheRangeAsked) {
  const auto form = Preview(150);
  ASSERT_GE(form->PageCount(), 3);
  // Cancelled at its second page: nothing goes to the printer.
  EXPECT_FALSE(form->PrintRange(2, 3, [](std::int32_t page) { return page == 3; }));
  // Page 2 had already been let through when page 3 was refused, so a job must be handed over only
  // once its whole range is done.
  EXPECT_TRUE(Copies.empty());
  std::vector<std::int32_t> asked;
  EXPECT_TRUE(form->PrintRange(2, 3, [&](std::int32_t page) {
    asked.push_back(page);
    return false;
  }));
  // The callback is asked with 0 before the first page, then once for each page of the range,
  // which counts from 1 and includes both ends.
  EXPECT_EQ(asked, (std::vector<std::int32_t>{0, 2, 3}));
  ASSERT_EQ(Copies.size(), 1u);
  ASSERT_EQ(Copies[0].Pages.size(), 2u);
  // A page printed from a range keeps its number within the whole document.
  EXPECT_NE(Copies[0].Pages[0].find("Page 2 of"), std::string::npos);
}

}  // namespace
}  // namespace halyard::testing
