// The request form page: the order's flags, the button bar, the PDF and image views, paging on
// pre-printed stationery and the hand-over to a document adapter.
#include "html/generators/ebhtmlORM.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/types/HL7TypesCodes.h"
#include "html/DocumentAdapterTestSupport.h"
#include "html/RequestFormTestSupport.h"
#include "html/seams/PDFDocumentStoreIntf.h"

namespace halyard {
namespace {

// A PDF document carried in an order, and a pointer to a scanned image.
constexpr const char* kFormPDFOBX = "OBX|1|ED|PDF^Report^AUSPDI||app^AP^PDF^Base64^JVBERi0=\r";
constexpr const char* kFormImageOBX = "OBX|1|RP|IMG^Image^L||scan1&ref^app^IM^JPEG\r";

// Adds ORC fields behind the existing ones and replaces the OBX text; without the last argument
// the group ends up with none. The caller's group is not changed, as it is passed by value.
TFormGroup FormGroupWith(TFormGroup group, std::vector<std::pair<int, std::string>> orc,
                         const std::string& obx = "") {
  for (auto& field : orc) group.ORC.push_back(std::move(field));
  group.OBX = obx;
  return group;
}

// The actions of the bar's icon row, in order, and of its caption row.
std::vector<std::string> BarActions(TReadPage& page, int row) {
  std::vector<std::string> actions;
  const std::string cells =
      "/h:html/h:body/h:div[1]/h:table/h:tr[" + std::to_string(row) + "]/h:td/h:a";
  const int count = page.Count(cells);
  for (int index = 1; index <= count; ++index) {
    const std::string href = page.Text("(" + cells + ")[" + std::to_string(index) + "]/@href");
    // Skips the 7 characters of "action=" and stops before "&hint=", so parameters in between are
    // kept, as in CHANGE_DISPLAY_TYPE&display_type=PDF. Each link must contain both marks for the
    // cut to be right.
    const std::size_t start = href.find("action=") + 7;
    actions.push_back(href.substr(start, href.find("&hint=") - start));
  }
  return actions;
}

using RequestFormPageTest = RequestFormTest;

TEST_F(RequestFormPageTest, OrderStatusesSetTheCompletedAndEditableFlags) {
  struct Case {
    const char* name;
    // One status per order, written to ORC field 5. A single CM sets the completed flag and a
    // single other status sets the editable one, so {"CM", "IP"} sets both. The comparison is by
    // exact letters: "cm" counts as editable.
    std::vector<std::string> statuses;
    bool completed;
    bool editable;
  } cases[] = {
      {"one completed, one in progress", {"CM", "IP"}, true, true},
      {"all completed", {"CM", "CM"}, true, false},
      {"none completed", {"IP", ""}, false, true},
      {"completed in small letters is not completed", {"cm"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TFormGroup> groups;
    for (const std::string& status : c.statuses)
      groups.push_back(FormGroupWith(FormTest("T" + std::to_string(groups.size())), {{5, status}}));
    // The generator is held here because the flags are read from it after rendering.
    TRef<TebHTMLGenerationForORM> generator = MakeRef<TebHTMLGenerationForORM>();
    Render(*generator, Order(groups), Params(QDPrint));
    EXPECT_EQ(generator->ContainsCompletedResults(), c.completed);
    EXPECT_EQ(generator->ContainsEditableResults(), c.editable);
  }
}

TEST_F(RequestFormPageTest, TheButtonBarIsDrawnOnlyOnScreen) {
  struct Case {
    TPathStylesheetType printType;
    bool showButtons;
    // Asking for buttons gives a division before the outline on every kind of page, but only the
    // stretched screen puts the table into it. Without buttons the division is missing too.
    int divisionsBeforeOutline;
    int tables;
  } cases[] = {
      {QDStretchScreen, true, 1, 1}, {QDPrint, true, 1, 0},          {PrePrinted, true, 1, 0},
      {QDPrintFullPage, true, 1, 0}, {QDStretchScreen, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.printType) + (c.showButtons ? " buttons" : ""));
    TReadPage page(Render(Order({FormTest("FBC")}), Params(c.printType, c.showButtons)));
    EXPECT_EQ(page.Count("/h:html/h:body/h:div[following-sibling::h:div[@id='id_PageOutline']]"),
              c.divisionsBeforeOutline);
    EXPECT_EQ(page.Count("/h:html/h:body/h:div[not(@id)]/h:table"), c.tables);
    // Counts children of any kind, so together with the line above it shows that the division
    // holds the table and nothing else.
    EXPECT_EQ(page.Count("/h:html/h:body/h:div[not(@id)]/*"), c.tables);
  }
}

TEST_F(RequestFormPageTest, ButtonsFollowTheRightsTheOrderAndTheDisplayType) {
  const TFormGroup plain = FormTest("FBC");
  const TFormGroup numbered = FormGroupWith(FormTest("FBC"), {{3, "L55"}});
  const TFormGroup completed = FormGroupWith(FormTest("FBC"), {{5, "CM"}});
  const TFormGroup image = FormGroupWith(FormTest("FBC"), {}, kFormImageOBX);
  const TFormGroup pdf = FormGroupWith(FormTest("FBC"), {}, kFormPDFOBX);
  // Most of the expected lists start with these two actions; the image order is the exception, as
  // it offers no printing of the form.
  const std::string print = "ORDER_PRINT,ORDER_PREPRINTED,";
  struct Case {
    // A lab number in ORC field 3 removes ASSIGN_LABNO. A completed order loses DELETE_ORDER and
    // ASSIGN_LABNO, and also CREATE_RESPONSE, but keeps ORDER_EDIT. The display button offers the
    // view that is not showing: PDF while the form is shown, ATOMIC while the PDF is.
    const char* name;
    std::vector<int> rights;
    TFormGroup group;
    std::string display;
    std::string actions;
  } cases[] = {
      {"no rights", {}, plain, "", print + "ORDER_HISTORY"},
      {"managing orders without a lab number",
       {kManageOrdersBit},
       plain,
       "",
       print + "ORDER_EDIT,ORDER_HISTORY,DELETE_ORDER,ASSIGN_LABNO"},
      {"managing orders with a lab number",
       {kManageOrdersBit},
       numbered,
       "",
       print + "ORDER_EDIT,ORDER_HISTORY,DELETE_ORDER"},
      {"managing a completed order",
       {kManageOrdersBit},
       completed,
       "",
       print + "ORDER_EDIT,ORDER_HISTORY"},
      {"creating reports",
       {kCreateProvisionalReportsBit},
       plain,
       "",
       print + "CREATE_RESPONSE,ORDER_HISTORY"},
      {"creating reports on a completed order",
       {kCreateProvisionalReportsBit},
       completed,
       "",
       print + "ORDER_HISTORY"},
      {"an image order", {}, image, "", "ORDER_HISTORY,CHANGE_DISPLAY_TYPE&display_type=IMAGE"},
      {"an image order showing its image",
       {},
       image,
       "IMAGE",
       "ORDER_HISTORY,CHANGE_DISPLAY_TYPE&display_type=ATOMIC"},
      {"a PDF order", {}, pdf, "", print + "ORDER_HISTORY,CHANGE_DISPLAY_TYPE&display_type=PDF"},
      {"a PDF order showing its PDF",
       {},
       pdf,
       "PDF",
       print + "ORDER_HISTORY,CHANGE_DISPLAY_TYPE&display_type=ATOMIC"},
      {"a PDF order showing the form",
       {},
       pdf,
       "ATOMIC",
       print + "ORDER_HISTORY,CHANGE_DISPLAY_TYPE&display_type=PDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Logging in for every case, also with no rights, keeps the rights of the case before from
    // deciding the buttons.
    LogIn(c.rights);
    TReadPage page(Render(Order({c.group}), Params(QDStretchScreen, true, c.display)));
    std::string actions;
    for (const std::string& action : BarActions(page, 1))
      actions += (actions.empty() ? "" : ",") + action;
    EXPECT_EQ(actions, c.actions);
    // Icons and captions are two table rows, so an action added to or removed from one row must be
    // changed in the other as well.
    EXPECT_EQ(BarActions(page, 2), BarActions(page, 1));
  }
}

TEST_F(RequestFormPageTest, AButtonCarriesItsHintItsIconAndItsCaption) {
  LogIn({kManageOrdersBit});
  TReadPage page(Render(Order({FormTest("FBC")}), Params(QDStretchScreen, true)));
  const std::string bar = "/h:html/h:body/h:div[1]/h:table";
  EXPECT_EQ(page.Text(bar + "/@style"), "border: 0; cellpadding: 0");
  // The edit button is in the third cell because the two print actions come first. Icon and
  // caption lead to the same action but carry different hints, and a space in a hint is written as
  // "+".
  EXPECT_EQ(page.Text(bar + "/h:tr[1]/h:td[3]/h:a/@href"), "action=ORDER_EDIT&hint=Edit+order");
  EXPECT_EQ(page.Text(bar + "/h:tr[1]/h:td[3]/h:a/h:img/@src"), "EDIT_5.gif");
  EXPECT_EQ(page.Text(bar + "/h:tr[2]/h:td[3]/h:a/@href"), "action=ORDER_EDIT&hint=Modify+Order");
  EXPECT_EQ(page.Text(bar + "/h:tr[2]/h:td[3]/h:a"), "Edit Order");
  EXPECT_EQ(page.Text(bar + "/h:tr[2]/h:td[3]/h:a/@class"), "Action");
}

TEST_F(RequestFormPageTest, ThePDFViewShowsThePanelOrANoticeWhenTheOrderHasNoPDF) {
  TReadPage withPDF(Render(Order({FormGroupWith(FormTest("FBC"), {}, kFormPDFOBX)}),
                           Params(QDStretchScreen, false, "PDF")));
  const std::string outline = "//h:div[@id='id_PageOutline']";
  EXPECT_EQ(withPDF.Count(outline + "/*"), 1);
  EXPECT_EQ(withPDF.Count(outline + "/h:tr/h:td/h:panel[@name='pdfview']"), 1);
  // The panel's source is the name under which the document was stored, so the test follows it
  // into the store and compares the bytes. Without that entry the panel would have nothing to
  // show.
  const std::string source = withPDF.Text(outline + "//h:panel/@src");
  std::vector<std::uint8_t> document;
  ASSERT_TRUE(PDFDocumentStore()->FindDocument(source, document)) << source;
  EXPECT_EQ(std::string(document.begin(), document.end()), "%PDF-");
  EXPECT_EQ(withPDF.Text(outline + "//h:panel/@alt"), "This is a PDF display Panel");

  TReadPage withoutPDF(Render(Order({FormTest("FBC")}), Params(QDStretchScreen, false, "PDF")));
  // Without a PDF the notice replaces the panel; the view does not fall back to the request form.
  EXPECT_EQ(withoutPDF.Text(outline), kNoPDFDocumentNotice);
  EXPECT_EQ(withoutPDF.Count(outline + "//h:panel"), 0);
}

TEST_F(RequestFormPageTest, TheImageViewShowsTheScannedImageUnderItsOwnTitle) {
  // Only the second order has an image pointer, so the view must look further than the first order
  // to find it.
  TReadPage page(Render(Order({FormTest("FBC"), FormGroupWith(FormTest("ESR"), {}, kFormImageOBX)}),
                        Params(QDPrint, false, "IMAGE")));
  EXPECT_EQ(page.Text("//h:title"), "Scanned image order");
  const std::string source = page.Text("//h:div[@id='id_OrderImage']/h:img/@src");
  // Searching backwards from position 0 tests the start of the address only; the name of the scan
  // is then looked for anywhere in it.
  EXPECT_EQ(source.rfind("hl7://", 0), 0u) << source;
  EXPECT_NE(source.find("scan1"), std::string::npos) << source;
  EXPECT_EQ(page.Text("//h:div[@id='id_OrderImage']/h:img/@width"), "100%");
  EXPECT_EQ(page.Count("//h:div[@id='id_RowTestsRequested']"), 0);

  // With no pointer in the order the img element is still written, but without any attribute, so
  // it has neither a source nor a width.
  TReadPage noPointer(Render(Order({FormTest("FBC")}), Params(QDPrint, false, "IMAGE")));
  EXPECT_EQ(noPointer.Count("//h:div[@id='id_OrderImage']/h:img[not(@*)]"), 1);
}

TEST_F(RequestFormPageTest, TheFormTitleIsTheFirstTestAndItsPlacerNumber) {
  TFormGroup group = FormTest("FBC", "Full blood count");
  // Only the first component, P100, belongs in the title; the rest of OBR field 2 does not follow
  // directly. The comparison covers the start of the title, so later text is left open.
  group.OBR.push_back({2, "P100^GP^1.2.3^ISO"});
  TReadPage page(Render(Order({group, FormTest("ESR")}), Params(QDPrint)));
  EXPECT_EQ(page.Text("//h:title").rfind("Full blood count P100", 0), 0u) << page.Text("//h:title");
}

TEST_F(RequestFormPageTest, LongOrdersContinueOnFurtherPrePrintedPages) {
  struct Case {
    const char* name;
    int tests;
    TPathStylesheetType printType;
    bool multiple;
    // A page holds 18 tests, so 37 are split into 18, 18 and 1. With continuation off the
    // nineteenth test is not shown at all, and on plain paper all 19 stay on one page.
    std::vector<int> testsPerPage;
  } cases[] = {
      {"18 tests fit one page", 18, PrePrinted, true, {18}},
      {"19 tests take two pages", 19, PrePrinted, true, {18, 1}},
      {"37 tests take three pages", 37, PrePrinted, true, {18, 18, 1}},
      {"without continuation the first page only", 19, PrePrinted, false, {18}},
      {"plain paper is one page", 19, QDPrint, true, {19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TFormGroup> groups;
    for (int index = 0; index < c.tests; ++index)
      groups.push_back(FormTest("T" + std::to_string(index)));
    const std::vector<std::string> pages =
        Pages(Render(Order(groups), Params(c.printType, false, "", c.multiple)));
    // Stops here when the number of pages differs, because the loop below uses the page index to
    // read testsPerPage.
    ASSERT_EQ(pages.size(), c.testsPerPage.size());
    const std::string total = std::to_string(pages.size());
    for (std::size_t index = 0; index < pages.size(); ++index) {
      SCOPED_TRACE("page " + std::to_string(index + 1));
      TReadPage page(pages[index]);
      const std::string table = "//h:p[@id='id_TestsRequestedText']/h:table";
      // Cells with a colspan hold the page banner, so leaving them out counts the tests alone.
      EXPECT_EQ(page.Count(table + "/h:tr/h:td[not(@colspan)]"), c.testsPerPage[index]);
      if (!c.multiple) continue;
      if (pages.size() == 1) {
        EXPECT_EQ(page.Count(table + "//h:td[@colspan]"), 0);
        continue;
      }
      // The banner spans the three columns and appears on every page once there is more than one,
      // for example "Page 1 of 2"; a single page has none.
      EXPECT_EQ(page.Text(table + "//h:td[@colspan='3']"),
                "->>>>>>>>>> Page " + std::to_string(index + 1) + " of " + total + " <<<<<<<<<<-");
    }
  }
}

TEST_F(RequestFormPageTest, OneGeneratorRendersOnceAndReleasesTheOrder) {
  std::vector<TFormGroup> groups;
  for (int index = 0; index < 19; ++index) groups.push_back(FormTest("T" + std::to_string(index)));
  TRef<TebHTMLGenerationForORM> generator = MakeRef<TebHTMLGenerationForORM>();
  const TRef<IORMDisplayParams> params = Params(PrePrinted, false, "", true);
  EXPECT_EQ(Pages(Render(*generator, Order(groups), params)).size(), 2u);
  // The generator lets go of the order after rendering, so callers cannot read it back from there.
  EXPECT_FALSE(generator->GetORM());
  EXPECT_TRUE(generator->FinishedTestRequested());
  // The finished state stays set after the first run, so the same 19 tests now give one page in
  // place of two. A generator therefore serves one rendering, and each order needs a new one.
  EXPECT_EQ(Pages(Render(*generator, Order(groups), params)).size(), 1u);
}

// Keeps the display data handed to it beside the segments.
class TFormDataAdapter : public TRecordingAdapter {
 public:
  // Packs kind, subtype number and bytes into one string such as "PDF/n/data", so a test can
  // compare all three at once. The inherited recording of segments is left as it is.
  void AddDisplaySegmentData(const TRef<IDisplaySegmentType>& kind, THL7ED_SubType subType,
                             const std::vector<std::uint8_t>& data) override {
    Data.push_back(kind->GetName() + "/" + std::to_string(static_cast<int>(subType)) + "/" +
                   std::string(data.begin(), data.end()));
  }
  std::vector<std::string> Data;
};

TEST_F(RequestFormPageTest, ADocumentAdapterReceivesThePageAndTheDisplayDocuments) {
  TRef<TFormDataAdapter> adapter = MakeRef<TFormDataAdapter>();
  TRef<IORMDisplayParams> params = Params(QDPrintFullPageToPDF);
  // The adapter travels in the display parameters and so has to be set before rendering starts.
  params->SetDocumentAdapter(adapter);
  const std::string html =
      Render(Order({FormGroupWith(
                 FormTest("FBC"), {},
                 std::string(kFormPDFOBX) + "OBX|2|ED|XYZ^Other^L||app^AP^PDF^Base64^AA==\r")}),
             params);
  // The adapter gets the finished page as a single segment, with the same text that rendering
  // returns to the caller.
  ASSERT_EQ(adapter->Segments.size(), 1u);
  EXPECT_EQ(adapter->Segments[0].Name, "HTML");
  EXPECT_EQ(adapter->Segments[0].Flag, 0);
  EXPECT_EQ(adapter->Segments[0].HTML, html);
  // The order carries two encapsulated documents, but only the one marked PDF is handed over; the
  // one marked XYZ is left out.
  ASSERT_EQ(adapter->Data.size(), 1u);
  // The subtype number is computed from its name, so the test does not depend on the numeric value
  // of the enumeration.
  EXPECT_EQ(adapter->Data[0],
            "PDF/" + std::to_string(static_cast<int>(StrToEDSubType("PDF"))) + "/%PDF-");
}

}  // namespace
}  // namespace halyard
