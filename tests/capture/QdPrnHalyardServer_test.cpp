// The print target server's page pipeline over a fake definitions table, a fake order mapper and
// a recording send: recognised, built, sent and stamped; and each way a page goes back unstamped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture/CaptureFormFixtures.h"
#include "capture/CaptureOrderFakes.h"
#include "capture/CaptureQtApplication.h"
#include "capture/CaptureTestPDF.h"
#include "capture/EMFPageText.h"
#include "capture/OrderStamp.h"
#include "capture/QdPrnHalyardServer.h"
#include "capture/RegisterCapture.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7client/handlers/ORMHandler.h"
#include "hl7client/orders/MessageKey.h"
#include "images/PDFReadBack.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// Each line is a field name followed by left, top, right and bottom. They are appended to a form
// definition as further lines, so each keeps its own line end.
constexpr const char* kTargetServerStampLines =
    "Quandrel Retrieval Code,1500,100,2400,160,0,0,,1\r\n"
    "Quandrel Placer Order Group Identifier Text,1500,200,2400,260,0,0,,1\r\n"
    "Quandrel Retrieval QR Code,1500,300,1800,600,0,0,,1\r\n"
    "Quandrel Placer Order Group Identifier Barcode,1500,650,2160,790,0,0,,1\r\n";

// Runs the real server with its surroundings replaced: a table the test fills, a mapper and a send
// whose results the test sets, and lists of what was sent and reported. A page is given to
// RunPage, which changes it in place.
class QdPrnTargetServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CaptureEnsureQtApplication();
    RegisterHL7();
    RegisterCapture();
    InstallMessageKeyHash();
    TTestServices services;
    services.GlobalStorage = FStorage;
    services.Log = FLog;
    // The storage and the log have to be in place before the server is made, as the tests read its
    // settings and entries through them.
    StartTestFramework(services);
    auto definitions = std::make_unique<TCaptureFakeDefinitions>();
    // The server takes ownership of the table, so this pointer is taken before the move and is
    // good only while the server lives.
    FDefinitions = definitions.get();
    // The mapper comes from a function, which reads the wanted result when it is called, so a test
    // can still change it after SetUp.
    FServer = MakeRef<TQdPrnTargetServer>(
        [this] { return std::make_unique<TCaptureFakeOrderMapper>(FMapperLog, FMapperResult); },
        std::move(definitions));
    TPrintTargetEvents events;
    events.OnSendOrderMessage = [this](THL7ComboBase& order) {
      // Recorded before the result is returned, so an order whose send fails is in the list too.
      FSent.push_back(order.AsString());
      return FSendResult;
    };
    events.OnLogProducedPDFToFile = [this](TStream&) { ++FPDFsLogged; };
    events.OnOrderNotTaken = [this](const std::string& reason) { FNotTaken.push_back(reason); };
    FServer->SetEvents(events);
  }
  void TearDown() override {
    // The server is let go before the framework it works with is stopped.
    FServer = nullptr;
    StopTestFramework();
  }

  static TOrderFormDefinitionRow Row(const std::string& name, const std::string& text) {
    return {name, Base64EncodeString(text)};
  }
  // The radiology form stands first and does not fit the test page, so the server has to choose by
  // content and not by position. Passing an empty text gives a form that is recognised but has no
  // place for a stamp.
  void UsePathologyForm(const std::string& extraLines = kTargetServerStampLines) {
    FDefinitions->TableRows = {Row("Radiology", CaptureFormRadiologyDefinition()),
                               Row("Pathology", CaptureFormPathologyDefinition() + extraLines)};
  }

  // Runs one job's first page and gives the texts of the page that goes back.
  std::vector<std::string> RunPage(TMetafile& page) {
    // The server works on the metafile it is given, so the texts read below are those of the page
    // as it goes back.
    FServer->ReceivedMetafileEvent(page);
    TEMFPageText text(page);
    std::vector<std::string> pieces;
    text.Process({0, 0, 100000, 100000},
                 [&](const TCapturedTextPiece& piece) { pieces.push_back(piece.FullText); });
    return pieces;
  }

  // Works the key out again from the text of the first message sent, so the stamp is compared with
  // what really left and not with a value the server reports. At least one order must have been
  // sent.
  std::string SentRetrievalKey() const {
    TRef<TdmORMHandler> handler = MakeRef<TdmORMHandler>();
    handler->ProcessMessage(FSent.front());
    return MessageKeyHash(handler->ORM());
  }

  TRef<TFakeStorage> FStorage = MakeRef<TFakeStorage>();
  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
  TCaptureFakeDefinitions* FDefinitions = nullptr;
  TRef<TQdPrnTargetServer> FServer;
  TCaptureFakeMapperLog FMapperLog;
  bool FMapperResult = true;
  bool FSendResult = true;
  std::vector<std::string> FSent;
  std::vector<std::string> FNotTaken;
  int FPDFsLogged = 0;
};

// The value of one line of pdfinfo's report.
std::string TargetServerPDFInfo(const std::string& info, const std::string& key) {
  // The colon keeps a key from matching inside a longer word. Spaces up to the value are skipped,
  // so "Pages:   1" gives "1"; a key that is not found gives an empty text.
  const std::size_t at = info.find(key + ":");
  if (at == std::string::npos) return "";
  const std::size_t start = info.find_first_not_of(' ', at + key.size() + 1);
  return info.substr(start, info.find('\n', start) - start);
}

// In the order the page reader reports them; texts of a stamp follow after the last of these.
const std::vector<std::string> kTargetServerPageTexts = {
    "PATHOLOGY REQUEST", "SMITH, John", "12 Smith St", "Brisbane QLD 4000",
    "FBE, UEC; Chlamydia PCR, Urine", "Dr Jones", "Dr Brown"};

TEST_F(QdPrnTargetServerTest, RecognisedPageIsBuiltSentAndStamped) {
  UsePathologyForm();
  TMetafile page(CaptureFormPathologyPage());
  const std::vector<std::string> texts = RunPage(page);
  EXPECT_EQ(FDefinitions->Subscribed, 1);
  // Both definitions are loaded, yet one order is built, so just one of them claimed the page.
  EXPECT_EQ(FServer->Classifier().FormProcessors().size(), 2u);
  EXPECT_EQ(FMapperLog.Built, 1);
  EXPECT_EQ(FMapperLog.Patient, "SMITH, John");
  // The mapper is given a finished PDF of the page, so that is made before the order is built.
  EXPECT_EQ(FMapperLog.PDFHead, "%PDF-");
  EXPECT_EQ(FMapperLog.Nonce.size(), 40u);
  EXPECT_EQ(FMapperLog.ProviderNo, "0123456A");
  EXPECT_EQ(FPDFsLogged, 1);
  ASSERT_EQ(FSent.size(), 1u);
  const std::string key = SentRetrievalKey();
  ASSERT_EQ(key.size(), 40u);
  std::vector<std::string> expected = kTargetServerPageTexts;
  // Of the four special fields only the code and the group add text, in this order. The QR code
  // and the bar code are drawn and leave nothing for the text reader.
  expected.push_back(key);
  expected.push_back("G-777");
  EXPECT_EQ(texts, expected);
}

TEST_F(QdPrnTargetServerTest, PageGoesBackUnstampedWhenNoOrderIsSent) {
  struct Case {
    const char* name;
    bool tableExists;
    bool mapperResult;
    bool sendResult;
    std::string extraLines;
    int built;
    std::size_t sent;
    // Why the recognised request gave no order, as the person is told; a failed send is the
    // sender's to tell.
    std::vector<std::string> notTaken;
  };
  // The case without a table has to come first: definitions once loaded stay in use when the table
  // goes, so after another case the page would be recognised and an order built. In the last case
  // the order is sent as usual and the page stays as it was because the form has no place for a
  // stamp.
  const Case cases[] = {
      {"no definitions table", false, true, true, kTargetServerStampLines, 0, 0, {}},
      {"the mapper builds no order", true, false, true, kTargetServerStampLines, 1, 0,
       {kCapturedRequestNotBuilt}},
      {"the send fails", true, true, false, kTargetServerStampLines, 1, 1, {}},
      {"no special fields", true, true, true, "", 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UsePathologyForm(c.extraLines);
    FDefinitions->Exists = c.tableExists;
    FMapperResult = c.mapperResult;
    FSendResult = c.sendResult;
    // All cases share one fixture, so counts and lists are emptied to keep one case from adding to
    // the next.
    FMapperLog = {};
    FSent.clear();
    FNotTaken.clear();
    const std::string original = CaptureFormPathologyPage();
    TMetafile page(original);
    RunPage(page);
    // Compared byte for byte, so a merge with an empty stamp that only rewrote the header would be
    // noticed as well.
    EXPECT_EQ(page.Bytes(), original);
    EXPECT_EQ(FMapperLog.Built, c.built);
    EXPECT_EQ(FSent.size(), c.sent);
    EXPECT_EQ(FNotTaken, c.notTaken);
  }
}

TEST_F(QdPrnTargetServerTest, BadDefinitionRowsAreLoggedAndSkipped) {
  // The first row fails when its text is decoded, the second when its lines are read, as its title
  // has two numbers only. The good row comes last, so loading has to go on past both.
  FDefinitions->TableRows = {{"Broken Base64", "@@not base64@@"},
                             Row("Short line", "FFD=1\r\nTitle,50,50\r\n"),
                             Row("Pathology", CaptureFormPathologyDefinition())};
  TMetafile page(CaptureFormPathologyPage());
  RunPage(page);
  EXPECT_EQ(FServer->Classifier().FormProcessors().size(), 1u);
  EXPECT_EQ(FMapperLog.Built, 1);
  // One entry for each bad row (the loader's own reason follows as its inner exception).
  for (const char* name : {"Broken Base64", "Short line"}) {
    const auto lines = FLog->LinesWith(
        "at ReLoadOrderFormDefinitionFromDataRepositoryIfChanged - FormName: \"" +
        std::string(name) + "\"");
    // Counts just the lines that begin with "Exception", so that an inner exception logged with
    // the entry is not taken for a second entry.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Exception", 0) == 0; }),
              1)
        << name;
  }

  // Once the table is gone the definitions already loaded stay in use.
  FDefinitions->Exists = false;
  FDefinitions->TableRows.clear();
  // The page can be used again: its form has no special fields, so the first run left it
  // unstamped.
  RunPage(page);
  EXPECT_EQ(FServer->Classifier().FormProcessors().size(), 1u);
}

TEST_F(QdPrnTargetServerTest, PageMatchingNothingPassesUnchanged) {
  FDefinitions->TableRows = {Row("Radiology", CaptureFormRadiologyDefinition())};
  const std::string original = CaptureFormPathologyPage();
  TMetafile page(original);
  RunPage(page);
  EXPECT_EQ(page.Bytes(), original);
  // With no form recognised the work stops early: no PDF is made and no mapper is asked.
  EXPECT_EQ(FMapperLog.Built, 0);
  EXPECT_EQ(FPDFsLogged, 0);
}

TEST_F(QdPrnTargetServerTest, OverrideStarProviderNumberReplacesTheMappersNumber) {
  struct Case {
    const char* setting;
    const char* expected;
  };
  // An empty setting leaves the mapper's number alone; any other text takes its place whole.
  const Case cases[] = {{"", "0123456A"}, {"9999999Z", "9999999Z"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    FStorage->WriteString("ORDER_PRINT_CAPTURE", "OverrideStarProviderNumber", c.setting);
    std::string number = "0123456A";
    TQdPrnTargetServer::PatchOrderProviderNoCallback(number);
    EXPECT_EQ(number, c.expected);
  }
  // The setting written by the last case is still in the storage, so this page shows the same
  // replacement taking place on the way through the server.
  UsePathologyForm();
  TMetafile page(CaptureFormPathologyPage());
  RunPage(page);
  EXPECT_EQ(FMapperLog.ProviderNo, "9999999Z");
}

TEST_F(QdPrnTargetServerTest, PageOfTheOrderIsOnePDFPageWithItsTextAndInformation) {
  ScopedFolder folder("target-server-pdf");
  TMetafile metafile(CaptureFormPathologyPage());
  // Two pages, of which only the first may reach the order; the search for "Page 2" below checks
  // that.
  std::string pdfPage = CaptureTestPDF(2);
  struct Case {
    const char* name;
    // A captured page is either a metafile or a PDF; the pointer of the other kind is null.
    TCapturedPage page;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"metafile", {&metafile, nullptr}, {"PATHOLOGY REQUEST", "SMITH, John", "Dr Brown"}},
      {"PDF", {nullptr, &pdfPage}, {"Page 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream stream;
    FServer->DoPDF(c.page, stream);
    // The stream is handed back at its start, so a caller can read it without seeking first.
    EXPECT_EQ(stream.Position(), 0);
    const std::string path = folder.Write(std::string(c.name) + ".pdf",
                                          std::string(stream.Memory(), stream.Size()));
    const std::string info = testing::ToolOutput("pdfinfo '" + path + "'");
    EXPECT_EQ(TargetServerPDFInfo(info, "Title"), "Referral") << info;
    EXPECT_EQ(TargetServerPDFInfo(info, "Creator"), "Quandrel Halyard") << info;
    EXPECT_EQ(TargetServerPDFInfo(info, "Pages"), "1") << info;
    const std::string text = testing::ToolOutput("pdftotext '" + path + "' -");
    for (const std::string& expected : c.texts)
      EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
    EXPECT_EQ(text.find("Page 2"), std::string::npos);
  }
  // One call for each page made, metafile and PDF alike.
  EXPECT_EQ(FPDFsLogged, 2);
}

TEST(QdPrnTargetServer, MetafilePageWithExtremeRecordsStillGivesItsPDF) {
  CaptureEnsureQtApplication();
  // A font ten thousand times the page's height, a picture header with no bits behind it.
  TEMFPageWriter page;
  page.CreateFont(1, -2000000000, u"Arial");
  page.SelectObject(1);
  page.ExtTextOutW({0, 0, 100, 100}, 10, 10, u"Huge");
  // The picture header states a size of 40 bytes and only 12 are there, so a reader that went by
  // the stated size would run past the end of the record.
  page.Raw(81, std::string(72, '\0') + EMFTestU32(40) + std::string(8, '\0'));
  // Ordinary records follow the extreme ones, so drawing has to carry on after them.
  page.CreateFont(2, -40, u"Arial");
  page.SelectObject(2);
  page.ExtTextOutW({0, 200, 100, 300}, 10, 200, u"After");
  // A face that is not installed is drawn in Liberation Sans.
  page.CreateFont(3, -40, u"No Such Face 0xE9");
  page.SelectObject(3);
  page.ExtTextOutW({0, 400, 100, 500}, 10, 400, u"Fallback");
  // Kept as a string because the header is changed further down for the second conversion.
  std::string bytes = page.Finish();
  const std::string pdf = MetafileToPDF(TMetafile(bytes), "Referral", "Quandrel Halyard");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  ScopedFolder folder("target-server-fonts");
  const std::string fonts =
      testing::ToolOutput("pdffonts '" + folder.Write("extreme.pdf", pdf) + "'");
  EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
  // The missing face must not be named in the PDF, not even beside the one used for it.
  EXPECT_EQ(fonts.find("No Such"), std::string::npos) << fonts;
  // A frame from the far end of the coordinates to the other is no page.
  bytes.replace(24, 4, EMFTestU32(0x80000200));
  EXPECT_THROW(MetafileToPDF(TMetafile(bytes), "Referral", "Quandrel Halyard"), Exception);
}

// The name of a special field decides which text goes into its rectangle: the key for the
// retrieval fields, the group identifier for the others. The code is listed twice, and 10 and 40
// below show that the first line counts.
TEST(QdPrnTargetServer, FirstSpecialFieldOfANameGivesTheRectangle) {
  TFormFieldsDefinition defs;
  for (const char* line : {"Patient,250,250,1000,350,0,0,,1",
                           "Quandrel Retrieval Code,10,20,30,40,0,0,,1",
                           "Quandrel Retrieval Code,50,60,70,80,0,0,,1",
                           "Quandrel Placer Order Group Identifier Barcode,1,2,3,4,0,0,,1"})
    defs.FieldSelectionList.emplace_back(line);
  const TOrderStamp stamp = OrderStampFor(defs, "KEY", "G-1");
  EXPECT_EQ(stamp.Code.Text, "KEY");
  EXPECT_EQ(stamp.Code.Rect.Left, 10);
  EXPECT_EQ(stamp.Code.Rect.Bottom, 40);
  EXPECT_EQ(stamp.Barcode.Text, "G-1");
  EXPECT_EQ(stamp.Barcode.Rect.Right, 3);
  // Texts without their field are not drawn.
  EXPECT_TRUE(stamp.QRCode.Text.empty());
  EXPECT_TRUE(stamp.Group.Text.empty());
  // A form with no special field gives a stamp that reports itself empty, although both texts were
  // supplied.
  EXPECT_TRUE(OrderStampFor(TFormFieldsDefinition{}, "KEY", "G-1").Empty());
}

}  // namespace
}  // namespace halyard
