/*
 * Checks how one display segment of a report, be it report text, RTF, HTML or a CDA document, is
 * turned into table rows. The tests build an OBX from text, set Params for screen, web or PDF
 * output and call Segment, which renders and returns the normalised rows. Params also carries
 * results back: saved streams, temporary files and, through a document adapter, the content shown.
 * Much of the checking is about which part of a received page is kept and whether scripts and
 * event attributes are gone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "hl7/types/HL7TypesCodes.h"
#include "html/CDATestSupport.h"
#include "html/DocumentAdapterTestSupport.h"
#include "html/OBXRowsTestSupport.h"
#include "html/UUserMessages.h"
#include "html/cda/HL7CDAToHTML.h"
#include "html/obx/ebhtmlOBXSection.h"
#include "html/seams/RTFToFTIntf.h"
#include "platform/TempFiles.h"
#include "support/ScopedFolder.h"
#include "util/ebBase64.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Text as an HL7 field: the encoding characters escaped.
std::string FieldText(const std::string& text) {
  std::string field;
  // Goes through the source one character at a time, so the backslashes it adds are not escaped
  // again: a&b becomes a\T\b, and a single backslash becomes \E\.
  for (char ch : text) {
    switch (ch) {
      case '\\':
        field += "\\E\\";
        break;
      case '|':
        field += "\\F\\";
        break;
      case '^':
        field += "\\S\\";
        break;
      case '&':
        field += "\\T\\";
        break;
      case '~':
        field += "\\R\\";
        break;
      // A carriage return ends an HL7 segment, so left as it is it would cut the OBX in two.
      case '\r':
        field += "\\.br\\";
        break;
      default:
        field += ch;
    }
  }
  return field;
}

// Puts a whole page into a single FT value. The page has to be escaped because its markup may hold
// characters that HL7 uses as separators, such as the ampersand.
std::string HTMLOBX(const std::string& html) {
  return "OBX|1|FT|HTML^^AUSPDI||" + FieldText(html) + "\r";
}

// The data needs no FieldText, as the Base64 alphabet holds none of the HL7 separators. It goes in
// the fifth component, after the type, the subtype and the encoding name.
std::string EDOBX(const std::string& subtype, const std::string& bytes) {
  return "OBX|1|ED|HTML^^AUSPDI||^text^" + subtype + "^Base64^" + Base64EncodeAnsi(bytes) + "\r";
}

// Gives a result that makes three things visible in the rows: \x02 opens bold, the line end
// becomes a break, and the first six characters of the input in capitals prove that the unescaped
// {\rtf1 arrived.
class TUpperCaseRTF : public TebInterfacedObject, public virtual IRTFToFT {
 public:
  std::string ConvertRTFToFT(std::string_view rtf) override {
    return "converted \x02" + UpperCase(std::string(rtf.substr(0, 6))) + "\r\nsecond";
  }
};

class DisplaySegmentTest : public OBXRowsTest {
 protected:
  void SetUp() override {
    OBXRowsTest::SetUp();
    FrameworkConfig()->HTMLConfig()->SetHighLightSUBID(false);
    // Temporary files go below the test's own folder, where a test can look at them. Base is a
    // member, so it still exists while TearDown runs.
    RegisterTempBaseDirectoryFunction([this] { return Base.Path(); });
  }
  void TearDown() override {
    // The converter is held outside the fixture, so one left set would serve the tests that
    // follow.
    SetRTFToFT(nullptr);
    FinalizeTempFiles();
    OBXRowsTest::TearDown();
  }
  // The rows of the segment of kind `kind` showing OBX `index` of `observations`.
  std::string Segment(const std::string& observations,
                      TDisplaySegmentType kind = TDisplaySegmentType::dstHTML,
                      std::int32_t index = 0) {
    // The index given to the segment counts from 0 within these observations; -1 leaves the
    // segment without display data.
    TRef<IOBXSequence> sequence = Group(observations);
    TRef<IDisplaySegmentType> segment = MakeRef<TDisplaySegmentTypeData>(
        DisplaySegmentTypeToStr(kind), DisplaySegmentTypeToCaption(kind), index, true);
    TXMLNode table("table");
    // Params is taken from the fixture as it stands, so a test changes or replaces it before this
    // call and reads saved streams and files from it afterwards.
    MakeRef<TebOBXhtmlGeneration>()->RenderDisplaySegment(&table, segment, sequence, Params);
    // Normalising also removes the space between the word Result and the bold tag after it. Row
    // expectations are therefore written without that space, while a saved file read directly
    // still has it.
    return NormaliseMarkup(table.innerHTML());
  }
  std::string TempFolder() const { return Base.Path() + "/Temp"; }

  ScopedFolder Base{"segments"};
};

// One page with a piece of each kind that matters: a header and a footer that some displays drop,
// text to keep, an event attribute and a script. The last two both call steal, so one search finds
// either.
const char* const kCarriedPage =
    "<html><head><title>Report</title></head><body>"
    "<div class=\"sendingAuthorityHeader\">Lab</div>"
    "<p onclick=\"steal()\">Result <b>normal</b></p><script>steal()</script>"
    "<div class=\"sendingAuthorityFooter\">End</div></body></html>";

TEST_F(DisplaySegmentTest, RowsByKindOfSegment) {
  struct Case {
    const char* name;
    std::string observations;
    std::int32_t index;
    bool boldIsRed;
    std::string rows;
  };
  const Case cases[] = {
      {"no display data", "OBX|1|FT|PIT^^AUSPDI||301 x\r", -1, false,
       "<tr class=\"odd\"><td colspan=\"6\">No display data to show</td></tr>"},
      {"report text", "OBX|1|FT|PIT^^AUSPDI||301 a \\H\\bold\\N\\ line\\.br\\309\\.br\\311 b\r", 0,
       false,
       "<tr class=\"odd\"><td colspan=\"6\" class=\"freeText\">a&nbsp;<b>bold</b>&nbsp;line"
       "<br /><br />b<br /></td></tr>"},
      {"report text, bold as red", "OBX|1|FT|PIT^^AUSPDI||301 a \\H\\bold\\N\\\r", 0, true,
       "<tr class=\"odd\"><td colspan=\"6\" class=\"freeText\">a&nbsp;<FONT COLOR=\"RED\">bold"
       "</FONT><br /></td></tr>"},
      {"HTML of a type that carries none", "OBX|1|ST|HTML^^AUSPDI||<p>x</p>\r", 0, false,
       "<tr class=\"odd\"><td colspan=\"6\">Unable to load html from OBX of value type ST</td>"
       "</tr>"},
      {"a single value", "OBX|1|NM|NA^Sodium||140|mmol/L\r", 0, false,
       "<tr class=\"odd\"><td><a href=\"hint=CODE:NA\" class=\"hint\">"
       "&nbsp;</a></td><td align=\"left\">140</td><td>mmol/L</td><td>&nbsp;</td><td>&nbsp;</td>"
       "<td style=\"font-weight:normal;\">&nbsp;</td></tr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New parameters for each case, so that no setting of the previous one is left.
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetPITBoldisRed(c.boldIsRed);
    EXPECT_EQ(Segment(c.observations, TDisplaySegmentType::dstOther, c.index), c.rows);
  }
}

TEST_F(DisplaySegmentTest, RTFShowsAsFormattedTextOrNotAtAll) {
  const std::string rtf = "OBX|1|FT|RTF^^AUSPDI||{\\E\\rtf1 Dear Doctor}\r";
  Params->SetPatient_Filename("Smith John");
  // No converter is set yet, so the rows offer the RTF for saving. The stream is named by the OBX
  // index, 0, and the file by the patient's file name.
  const std::string unconverted = Segment(rtf, TDisplaySegmentType::dstRTF);
  EXPECT_EQ(unconverted,
            "<tr class=\"odd\"><td colspan=\"6\" class=\"freeText\">RTF display not available"
            "&nbsp; &nbsp;<a href=\"action=SAVE_STREAM-OBX-0.rtf|Smith John_1.rtf\" "
            "class=\"action\">Save &nbsp; As<img height=\"24\" width=\"24\" border=\"0\" "
            "src=\"Save_as.gif\" /></a></td></tr>");
  TStringList* images = Params->GetImages();
  ASSERT_EQ(images->Count(), 1);
  EXPECT_EQ(images->Get(0), "OBX-0.rtf");
  // The escaped backslash of the field is a plain one again, so the saved bytes are the RTF
  // itself.
  EXPECT_EQ(StreamText(*static_cast<TMemoryStream*>(images->Objects(0))), "{\\rtf1 Dear Doctor}");

  SetRTFToFT(MakeRef<TUpperCaseRTF>());
  TRef<TRecordingAdapter> adapter = MakeRef<TRecordingAdapter>();
  // The earlier parameters still hold the stream saved above; the converted display starts with
  // new ones.
  Params = MakeRef<THtmlDisplayParams>();
  Params->SetDocumentAdapter(adapter);
  EXPECT_EQ(Segment(rtf, TDisplaySegmentType::dstRTF),
            "<tr class=\"odd\"><td colspan=\"6\" class=\"freeText\">converted&nbsp;<b>{\\RTF1"
            "<br />second</b></td></tr>");
  ASSERT_EQ(adapter->Segments.size(), 1u);
  EXPECT_EQ(adapter->Segments[0].Flag, 1);
  // The adapter gets the converter's text before it becomes markup, with \x02 and the line end
  // still in it.
  EXPECT_EQ(adapter->Segments[0].HTML, "converted \x02{\\RTF1\r\nsecond");
}

TEST_F(DisplaySegmentTest, WebPagesShowTheCarriedReportDisplayOrBody) {
  struct Case {
    const char* name;
    std::string page;
    std::string cell;
  };
  // A reportDisplay block wins over the rest of the body, so the paragraph outside it is not
  // shown. Without such a block the body is shown less its header and footer divisions.
  const Case cases[] = {
      {"the report display block",
       "<html><body><div class=\"sendingAuthorityHeader\">Lab</div>"
       "<div class=\"reportDisplay\"><p>Inner</p></div><p>outside</p></body></html>",
       "<p>Inner</p>"},
      {"the body less header and footer", kCarriedPage, "<p>Result<b>normal</b></p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetForWeb(true);
    EXPECT_EQ(Segment(HTMLOBX(c.page)),
              "<tr class=\"odd\"><td colspan=\"6\">" + c.cell + "</td></tr>");
  }
}

TEST_F(DisplaySegmentTest, ReceivedHTMLIsSanitisedOnEveryRoad) {
  struct Case {
    const char* name;
    bool forWeb;
    bool forPDF;
    TDisplaySegmentType kind;
    std::string observation;
    bool wholePage;
  };
  // wholePage tells whether the header division stays. It does for the full document on the web,
  // which is written into the cell, and for encapsulated HTML meant for a PDF; the other three
  // show the body's content without it.
  const Case cases[] = {
      {"screen", false, false, TDisplaySegmentType::dstHTML, HTMLOBX(kCarriedPage), false},
      {"web", true, false, TDisplaySegmentType::dstHTML, HTMLOBX(kCarriedPage), false},
      {"web, full document", true, false, TDisplaySegmentType::dstHTMLFull, HTMLOBX(kCarriedPage),
       true},
      {"encapsulated, screen", false, false, TDisplaySegmentType::dstHTML,
       EDOBX("html", kCarriedPage), false},
      {"encapsulated, for a PDF", false, true, TDisplaySegmentType::dstHTML,
       EDOBX("html", kCarriedPage), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TRecordingAdapter> adapter = MakeRef<TRecordingAdapter>();
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetForWeb(c.forWeb);
    Params->SetForPDFOutput(c.forPDF);
    Params->SetDocumentAdapter(adapter);
    const std::string rows = Segment(c.observation, c.kind);
    EXPECT_NE(rows.find("Result<b>normal</b>"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("sendingAuthorityHeader\">Lab") != std::string::npos, c.wholePage) << rows;
    for (const char* banned : {"<script", "steal", "onclick"}) {
      EXPECT_EQ(rows.find(banned), std::string::npos) << banned << "\n" << rows;
    }
    // The adapter is given the content once, and by then the script has been taken out.
    ASSERT_EQ(adapter->Segments.size(), 1u);
    EXPECT_EQ(adapter->Segments[0].HTML.find("<script"), std::string::npos);
  }
}

TEST_F(DisplaySegmentTest, HTMLThatCannotBePreparedShowsAsEscapedText) {
  std::string deep;
  // Divisions nested this deep and left open cannot be prepared as HTML. The fallback shows the
  // source as text: the script can still be read in the rows, but with its brackets escaped it is
  // no element.
  for (int level = 0; level < 3000; ++level) deep += "<div>";
  deep += "<script>steal()</script>";
  const std::string rows = Segment(HTMLOBX(deep));
  EXPECT_EQ(rows.find("<script"), std::string::npos);
  EXPECT_NE(rows.find("&lt;div&gt;&lt;div&gt;"), std::string::npos);
  EXPECT_NE(rows.find("&lt;script&gt;steal()&lt;/script&gt;"), std::string::npos);
}

TEST_F(DisplaySegmentTest, FullDocumentsForTheScreenAreSavedAndRemovedWithTheParameters) {
  // The panel is 28 lower than the viewer, so 600 gives the height of 572 expected below.
  UserMessages()->SetViewerHeight(600);
  const std::string rows = Segment(HTMLOBX(kCarriedPage), TDisplaySegmentType::dstHTMLFull);
  EXPECT_NE(rows.find("<title>Full HTML</title>"), std::string::npos) << rows;
  const std::string marker = "<panel width=\"100%\" height=\"572\" name=\"htmlfull\" src=\"";
  const std::size_t panel = rows.find(marker);
  ASSERT_NE(panel, std::string::npos) << rows;
  const std::size_t nameStart = panel + marker.size();
  // Cuts the source out between the marker and the next quote. It is a bare file name, while
  // GetTemporaryFiles lists the full path.
  const std::string name = rows.substr(nameStart, rows.find('"', nameStart) - nameStart);
  EXPECT_EQ(name.size(), 36u) << name;
  EXPECT_EQ(rows.find("<?xml"), std::string::npos) << "no prolog inside the cell";

  const std::string path = TempFolder() + "/" + name;
  EXPECT_EQ(Params->GetTemporaryDirectory(), TempFolder() + "/");
  EXPECT_EQ(Params->GetTemporaryFiles(), std::vector<std::string>{path});
  // The word struct is needed because stat is also the name of a function.
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // The mask keeps the permission bits; 0600 lets the owner read and write and gives others
  // nothing.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const std::string saved = LoadFileToString(path);
  EXPECT_NE(saved.find("Result <b>normal</b>"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("<script"), std::string::npos);
  EXPECT_EQ(saved.find("onclick"), std::string::npos);

  // Drops the fixture's reference to the parameters, whose end deletes the files they list.
  // Another holder of Params would keep the file in place and fail the next check.
  Params = nullptr;
  EXPECT_FALSE(std::filesystem::exists(path)) << "removed with the parameters";
  // The viewer height lives outside the fixture, so it must not stay at 600 for later tests.
  UserMessages()->SetViewerHeight(450);
}

TEST_F(DisplaySegmentTest, CDAPackagesShowTheirContentOrTheWholePage) {
  // The style sheet is the data folder's: one whose page holds more than its content division.
  ReleaseFrameworkConfig();
  // The base directory is handed over when the framework starts, so the running one is stopped and
  // a new one started with Base as its directory. The fixture's Settings are passed on to it.
  StopTestFramework();
  TTestServices services;
  services.GlobalStorage = Settings;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.BaseDirectory = Base.Path() + "/";
  StartTestFramework(services);
  std::filesystem::create_directories(Base.File(kCDAStyleSheetFolder));
  // The template matches the root and writes fixed text whatever the document holds, so the cases
  // differ just by the part of this page that is shown.
  Base.Write(std::string(kCDAStyleSheetFolder) + "/" + kAgencyCDAStyleSheetFile,
             "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
             "xmlns=\"http://www.w3.org/1999/xhtml\"><xsl:output method=\"xml\"/>"
             "<xsl:template match=\"/\"><html><head><title>t</title></head><body>"
             "<div class=\"CONTENT\"><p>Report</p></div><div class=\"outside\">outside</div>"
             "<script>steal()</script></body></html></xsl:template></xsl:stylesheet>");
  // The bytes are the bare document and not a packed archive, although the subtype names a zip; it
  // is displayed all the same.
  const std::string observation = EDOBX("x-hl7-cda-xdm-zip", SmallCDADocument());
  struct Case {
    const char* name;
    bool forWeb;
    TDisplaySegmentType kind;
    bool wholePage;
  };
  // On the screen just the content division is taken. The web and the full document keep the
  // division beside it, and the script is gone from all three.
  const Case cases[] = {
      {"screen", false, TDisplaySegmentType::dstHTML, false},
      {"web", true, TDisplaySegmentType::dstHTML, true},
      {"full document", false, TDisplaySegmentType::dstHTMLFull, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetForWeb(c.forWeb);
    std::string content = Segment(observation, c.kind);
    // Here the rows hold a panel that names a file, so the content has to be read from that file.
    if (c.kind == TDisplaySegmentType::dstHTMLFull) {
      ASSERT_EQ(Params->GetTemporaryFiles().size(), 1u);
      content = LoadFileToString(Params->GetTemporaryFiles()[0]);
    }
    EXPECT_NE(content.find("<p>Report</p>"), std::string::npos) << content;
    EXPECT_EQ(content.find("outside</div>") != std::string::npos, c.wholePage) << content;
    EXPECT_EQ(content.find("steal"), std::string::npos) << content;
  }
}

}  // namespace
}  // namespace halyard
