// The order page: print styles, the barcodes it draws itself, the image shown first, the page
// created from text or from a holder, and the finder's message.
#include "html/pages/UORMHTMLPage.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Exception.h"
#include "hl7/HL7Exceptions.h"
#include "hl7/IMSHGen.h"
#include "hl7client/handlers/ORMHandler.h"
#include "html/RequestFormTestSupport.h"
#include "html/pages/UHTMLPageEvent.h"
#include "html/style/ebBarcode.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

class ORMPageTest : public RequestFormTest {
 protected:
  void SetUp() override {
    RequestFormTest::SetUp();
    RegisterORMAccess();
    SetMessageKeyHashFunction([](const TRef<IMESSAGE_ORM>&) { return std::string("KEY42"); });
  }
  void TearDown() override {
    UnregisterORMAccess();
    RequestFormTest::TearDown();
  }
  // A holder loaded with the text, its first message selected.
  static TRef<IORMAccess> Holder(const std::string& text) { return CreateORMAccess(text); }
};

std::vector<TFormGroup> ManyTests(int count) {
  std::vector<TFormGroup> groups;
  for (int index = 0; index < count; ++index)
    groups.push_back(FormTest("T" + std::to_string(index)));
  groups[0].ORC.push_back({4, "G77"});
  return groups;
}

TEST_F(ORMPageTest, ThePrintingParametersChooseTheStyleAndBarcodesAreEmbedded) {
  // On screen the bar is drawn and the barcodes are named; a print style is told by its sheet
  // and its paging; every print form embeds the barcodes.
  struct Case {
    const char* printing;
    int barTables;
    bool embedded;
    bool severalPages;
  } cases[] = {
      {nullptr, 1, false, false},      {"PRE_PRINTED", 0, true, true},
      {"QDPRINT", 0, true, false},     {"QDPRINTFULLPAGE", 0, true, false},
      {"pre_printed", 0, true, false}, {"", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printing ? c.printing : "screen");
    TORMHTMLPage page(OrderText(ManyTests(19)), 12);
    const std::string html = c.printing ? page.GetPrintHTML(c.printing) : page.GetHTML(800, 600);
    const std::vector<std::string> pages = Pages(html);
    EXPECT_EQ(pages.size() > 1, c.severalPages);
    TReadPage first(pages[0]);
    EXPECT_EQ(first.Count("/h:html/h:body/h:div[not(@id)]/h:table"), c.barTables);
    const std::string source = first.Text("//h:img[@id='id_QRCode']/@src");
    EXPECT_EQ(source.rfind("data:image/png;base64, ", 0) == 0, c.embedded) << source;
    if (c.printing) {
      EXPECT_EQ(page.PrintingParams(), c.printing);
    }
  }
}

TEST_F(ORMPageTest, TheScreenAlwaysUsesTheStretchedScreenForm) {
  TORMHTMLPage page(OrderText({FormTest("FBC")}), 12);
  page.GetPrintHTML("QDPRINTFULLPAGE");
  TReadPage screen(page.GetHTML(100, 100));
  EXPECT_EQ(screen.Count("/h:html/h:body/h:div[not(@id)]/h:table"), 1);
  EXPECT_EQ(screen.Text("//h:img[@id='id_QRCode']/@src"), kRetrievalKeyQRName);
}

TEST_F(ORMPageTest, ThePageDrawsItsThreeBarcodesOnceByTheirExactNames) {
  TORMHTMLPage page(OrderText(ManyTests(2)), 12);
  struct Case {
    const char* name;
    std::function<void(TStream&)> draw;
  } cases[] = {
      {"OrderNumberBarcode.png",
       [](TStream& stream) { Code128ToPNGStream("G77", stream, false, 250, 70); }},
      {"VAZ-QR.png",
       [](TStream& stream) {
         RenderBarcodePNG(stream, "KEY42", 70, 70, kBarcodeTypeQRCode, 5, 5);
       }},
      {"VAZ-CODE128.png",
       [](TStream& stream) {
         RenderBarcodePNG(stream, "KEY42", 500, 70, kBarcodeTypeCode128, 1, 5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStream* stream = page.GetImageStream(c.name);
    ASSERT_NE(stream, nullptr);
    TMemoryStream expected;
    c.draw(expected);
    std::string drawn(static_cast<std::size_t>(stream->Size()), '\0');
    stream->Seek(0, soBeginning);
    stream->Read(drawn.data(), stream->Size());
    EXPECT_EQ(drawn, std::string(static_cast<const char*>(expected.Memory()),
                                 static_cast<std::size_t>(expected.Size())));
    EXPECT_EQ(page.GetImageStream(c.name), stream);
  }
  // In small letters the names are the base page's, which draws no barcode.
  TORMHTMLPage fresh(OrderText(ManyTests(2)), 12);
  for (const char* name : {"vaz-qr.png", "ordernumberbarcode.png", "VAZ-code128.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fresh.GetImageStream(name), nullptr);
    EXPECT_EQ(fresh.GetImages().Count(), 0);
  }
}

TEST_F(ORMPageTest, ABarcodeThatCannotBeDrawnGivesNoImage) {
  SetMessageKeyHashFunction([](const TRef<IMESSAGE_ORM>&) { return std::string("K\xC3\x89Y"); });
  TORMHTMLPage page(OrderText({FormTest("FBC")}), 12);
  EXPECT_EQ(page.GetImageStream("VAZ-CODE128.png"), nullptr);
  EXPECT_EQ(page.GetImages().IndexOf("VAZ-CODE128.png"), -1);
  EXPECT_NE(page.GetImageStream("VAZ-QR.png"), nullptr);
}

TEST_F(ORMPageTest, TheImageIsShownFirstOnlyForAStoredOrderWhenSet) {
  const std::string text = OrderText({FormTest("FBC")});
  struct Case {
    bool setting;
    bool fromHolder;
    std::string display;
  } cases[] = {{true, true, "IMAGE"}, {true, false, ""}, {false, true, ""}, {false, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting ? "set" : "not set") +
                 (c.fromHolder ? ", from a holder" : ", from text"));
    FrameworkConfig()->OrderConfig()->SetShowOrderImageFirst(c.setting);
    std::unique_ptr<TORMHTMLPage> page =
        c.fromHolder ? std::make_unique<TORMHTMLPage>(Supports<IDisplayData>(Holder(text)), 12)
                     : std::make_unique<TORMHTMLPage>(text, 12);
    EXPECT_EQ(page->GetActiveDisplayTypes(), c.display);
  }
}

TEST_F(ORMPageTest, CreationChecksTheOrderAndTheHolder) {
  // The handler's own refusals pass through: a result has no order template, an empty text no
  // message.
  ExpectRaises<EHL7MapException>([] { TORMHTMLPage page(std::string(kReportPageMSH), 12); },
                                 "No Message map defined for \"ORU_R01\"");
  ExpectRaises<EHL7ResponseException>([] { TORMHTMLPage page(std::string(), 12); },
                                      "Empty Message");
  TRef<IDisplayData> notAHolder = TDisplayData::CreateForPage(nullptr, nullptr);
  ExpectRaises<EInvalidCast>([&] { TORMHTMLPage page(notAHolder, 12); }, "Invalid class typecast");
  TORMHTMLPage page(OrderText({FormTest("FBC")}), -25);
  EXPECT_EQ(page.GetORXKey(), 25);
}

// A page whose holder gives no orders.
class TORMPageTestWithoutOrder : public TORMHTMLPage {
 public:
  using TORMHTMLPage::TORMHTMLPage;
  TRef<IMESSAGE_ORM> GetORM() override { return nullptr; }
};

TEST_F(ORMPageTest, WithoutAnOrderThePageSaysSo) {
  TORMPageTestWithoutOrder page(Supports<IDisplayData>(Holder(OrderText({FormTest("FBC")}))), 12);
  EXPECT_EQ(page.GetHTML(0, 0), THTMLPage::SimpleHTML("Error", "No order to display."));
  EXPECT_EQ(page.GetPrintHTML(kPrintQDPrint),
            THTMLPage::SimpleHTML("Error", "No order to display."));
  EXPECT_EQ(page.GetImageStream("VAZ-QR.png"), nullptr);
  EXPECT_EQ(page.GetImageStream("OrderNumberBarcode.png"), nullptr);
}

TEST_F(ORMPageTest, EveryReadSelectsThePagesMessageFirst) {
  // Two orders in one text; the page is made while the second is selected.
  const std::string first = OrderText({FormTest("FBC")});
  std::string second = OrderText({FormTest("TSH")});
  second.replace(second.find("|CTL1|"), 6, "|CTL2|");
  TRef<IORMAccess> holder = Holder(first + second);
  ASSERT_EQ(holder->MessageCount(), 2);
  holder->SetMessageIndex(1);
  TORMHTMLPage page(Supports<IDisplayData>(holder), 12);
  holder->SetMessageIndex(0);
  const TRef<IMESSAGE_ORM> orm = page.GetORM();
  EXPECT_EQ(holder->GetMessageIndex(), 1);
  EXPECT_EQ(orm->MSH()->GetMessage_Control_ID(), "CTL2");
  holder->SetMessageIndex(0);
  const TRef<IDisplayData> data = page.GetDisplayData();
  EXPECT_EQ(holder->GetMessageIndex(), 1);
  EXPECT_EQ(data->DisplayType(), THL7DisplayType::dtORM);
  EXPECT_EQ(Supports<IORMAccess>(data), holder);
  holder->SetMessageIndex(0);
  const std::string html = page.GetHTML(0, 0);
  EXPECT_NE(html.find("TSH test"), std::string::npos);
  EXPECT_EQ(html.find("FBC test"), std::string::npos);
  EXPECT_EQ(holder->GetMessageIndex(), 1);
}

TEST_F(ORMPageTest, TheFormsDisplayLinksChangeWhatThePageShows) {
  TFormGroup group = FormTest("FBC");
  group.OBX = "OBX|1|ED|PDF^Report^AUSPDI||app^AP^PDF^Base64^JVBERi0=\r";
  TORMHTMLPage page(OrderText({group}), 12);
  TReadPage form(page.GetHTML(0, 0));
  const std::string link = form.Text("//h:a[h:img/@src='pdf_24x24.png']/@href");
  ASSERT_EQ(link, "action=CHANGE_DISPLAY_TYPE&display_type=PDF&hint=Show+PDF");
  bool handled = false;
  page.HandleLink(MakeRef<THTMLPageEvent>(nullptr, nullptr, link), handled);
  EXPECT_TRUE(handled);
  TReadPage pdf(page.GetHTML(0, 0));
  EXPECT_EQ(pdf.Count("//h:div[@id='id_PageOutline']/h:tr/h:td/h:panel[@name='pdfview']"), 1);
  // The form's own actions are the host's.
  for (const char* action :
       {"action=ORDER_PRINT&hint=Print+on+plain+paper", "action=ASSIGN_LABNO&hint=Assign"}) {
    SCOPED_TRACE(action);
    handled = false;
    page.HandleLink(MakeRef<THTMLPageEvent>(nullptr, nullptr, action), handled);
    EXPECT_FALSE(handled);
  }
}

}  // namespace
}  // namespace halyard
