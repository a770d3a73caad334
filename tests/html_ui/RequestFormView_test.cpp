// The request form in the program's HTML engine and viewer: the pre-printed form laid out at A4
// puts the data where the stationery's boxes are, and the screen form's button bar reports each
// button's action when clicked.
#include <gtest/gtest.h>

#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "html/RequestFormTestSupport.h"
#include "html/pages/UORMHTMLPage.h"
#include "html_ui/HTMLUITestSupport.h"
#include "htmlview_ui/HTMLEngine.h"
#include "htmlview_ui/HTMLPagination.h"
#include "htmlview_ui/HTMLView.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// True centimetres in pixels at 96 to the inch.
double Pixels(double centimetres) {
  return centimetres / 2.54 * 96;
}

// A4 is 21 cm wide; the document's margin is 8 pixels.
constexpr int kA4Width = 794;
constexpr int kFormMargin = 8;
// Half a millimetre.
constexpr double kFormTolerance = 0.05 / 2.54 * 96;

class RequestFormViewTest : public RequestFormTest {
 protected:
  void SetUp() override {
    RequestFormTest::SetUp();
    EnsureApplication();
    RegisterORMAccess();
  }
  void TearDown() override {
    UnregisterORMAccess();
    RequestFormTest::TearDown();
  }
};

TEST_F(RequestFormViewTest, ThePrePrintedFormPutsTheDataIntoTheStationerysBoxes) {
  THTMLEngineDocument document(THTMLMedia::Print);
  document.Load(Render(Order({FormTest("FBC")}), Params(PrePrinted)));
  document.Layout(kA4Width);
  // The form's outline stands 0.7 cm in and 0.3 cm down; each data division 0.2 cm in and
  // 0.3 cm down in its box.
  struct Case {
    const char* word;
    double boxLeft;
    double boxTop;
    bool centred;
  } cases[] = {
      {"2123456701", 10.0, 0.2, true},
      {"CITIZEN", 0.1, 1.8, false},
      {"JANE", 5.7, 1.8, false},
      {"F123", 16.7, 1.8, false},
      {"jane@example.org", 6.5, 2.9, false},
      {"2000", 11.2, 2.9, false},
      {"0411222333", 13.1, 2.9, false},
      {"0299998888", 16.7, 2.9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const THTMLWordBox* found = nullptr;
    for (const THTMLWordBox& word : document.Words())
      if (word.Text == c.word) found = &word;
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->Box.top(), kFormMargin + Pixels(0.3 + c.boxTop + 0.3), kFormTolerance);
    if (c.centred) continue;
    EXPECT_NEAR(found->Box.left(), kFormMargin + Pixels(0.7 + c.boxLeft + 0.2), kFormTolerance);
  }
  // Only the data is printed: no caption, and no barcode caption of the row left off.
  for (const THTMLWordBox& word : document.Words())
    for (const char* caption : {"PATIENT", "MEDICARE", "REQUEST", "TESTS", "lab", "QR"})
      EXPECT_NE(word.Text, caption);
}

TEST_F(RequestFormViewTest, APrePrintedOrderOfThreeFormsGoesOnThreeA4Pages) {
  std::vector<TFormGroup> groups;
  for (int index = 0; index < 37; ++index) groups.push_back(FormTest("T" + std::to_string(index)));
  THTMLPagedDocument document(Render(Order(groups), Params(PrePrinted, false, "", true)), {},
                              false);
  ASSERT_EQ(document.PageCount(), 3);
  // Each form's data on its own page, behind the form's page break.
  std::vector<int> surnames(3, 0);
  for (const THTMLWordBox& word : document.Document().Words()) {
    if (word.Text != "CITIZEN") continue;
    for (int page = 0; page < 3; ++page) {
      const THTMLPageRect slice = document.PageSlice(page);
      if (word.Box.top() >= slice.Top && word.Box.bottom() <= slice.Top + slice.Height)
        ++surnames[static_cast<std::size_t>(page)];
    }
  }
  EXPECT_EQ(surnames, std::vector<int>({1, 1, 1}));
}

TEST_F(RequestFormViewTest, EachButtonOfTheBarReportsItsActionWhenClicked) {
  LogIn({kManageOrdersBit, kCreateProvisionalReportsBit});
  TORMHTMLPage page(OrderText({FormTest("FBC")}), 12);
  THTMLView view;
  view.SetImageProvider([&page](const std::string& name) { return PageImageBytes(page, name); });
  std::vector<std::string> clicked;
  view.SetLinkHandler([&clicked](const std::string& link) { clicked.push_back(link); });
  view.resize(1000, 700);
  view.show();
  view.SetHTML(page.GetHTML(1000, 700));
  std::vector<std::string> expected;
  for (const THTMLLinkBox& link : view.Document().Links()) {
    expected.push_back(link.Href);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, link.Box.center());
  }
  EXPECT_EQ(clicked, expected);
  const std::vector<std::string> icons = {
      "action=ORDER_PRINT&hint=Print+on+plain+paper",
      "action=ORDER_PREPRINTED&hint=Print+on+Pre-Printed+paper",
      "action=ORDER_EDIT&hint=Edit+order",
      "action=CREATE_RESPONSE&hint=Create+a+report+based+on+order",
      "action=ORDER_HISTORY&hint=Order+History",
      "action=DELETE_ORDER&hint=Delete+Order",
      "action=ASSIGN_LABNO&hint=Assign+an+order+number+to+this+Order",
  };
  ASSERT_GE(clicked.size(), icons.size());
  // Each icon and its caption are links; the captions follow in the second row.
  for (std::size_t index = 0; index < icons.size(); ++index) {
    SCOPED_TRACE(icons[index]);
    EXPECT_NE(std::find(clicked.begin(), clicked.end(), icons[index]), clicked.end());
  }
  EXPECT_NE(std::find(clicked.begin(), clicked.end(), "action=ORDER_EDIT&hint=Modify+Order"),
            clicked.end());
  // Every picture of the screen form is served: the bar's icons and the barcodes it names.
  for (const std::string& name : view.Document().RequestedImages())
    EXPECT_TRUE(PageImageBytes(page, name)) << name;
  // The viewer asked the page for the barcodes, which it keeps.
  for (const char* name : {kOrderNumberBarcodeName, kRetrievalKeyCode128Name, kRetrievalKeyQRName})
    EXPECT_GE(page.GetImages().IndexOf(name), 0) << name;
}

}  // namespace
}  // namespace halyard
