// The image builder through the real engine: PDF read back with poppler's tools, JPEG with
// libjpeg, TIFF with libtiff, bitmaps by their header; the routes of the PDF form (RTF, HTML
// display, precedence, referral, order, document with attachments).
#include "images/HL7ORUImageBuilder.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/HTMLConfig.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7TXAMessageObjects.h"
#include "hl7/structures/HL7MessageAnalysisMDMAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7client/handlers/DREFHandler.h"
#include "hl7client/handlers/ORMHandler.h"
#include "html/CDATestSupport.h"
#include "html/cda/UCDAPackage.h"
#include "html/seams/HTMLPDFWriterIntf.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "images/ImageReadBack.h"
#include "images/ImagesQtApplication.h"
#include "images/PDFReadBack.h"
#include "images/ResultPDFOutput.h"
#include "images/ViewBuilderTestSupport.h"
#include "rtf_ui/RTFLayout.h"
#include "support/IoFaultLoop.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

using namespace halyard;
using namespace halyard::testing;

namespace {

// The two rows fill display indexes 0 and 1, so an OBX appended after them gets index 2.
// "Potassium" in a PDF's text is the mark that the drawn report, and not a converted display, was
// written.
constexpr const char* kOrubLabRows =
    "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r"
    "OBX|2|NM|K^Potassium||4.1|mmol/L|3.5-5.2||||F\r";

// The bytes are taken straight from memory with an explicit length, so zero bytes inside a PDF or
// image survive and the stream's position doesn't matter.
std::string OrubStreamBytes(TMemoryStream& stream) {
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

// A file that can't be opened gives an empty string and no error, so a missing file shows up as a
// failed comparison in the caller.
std::string OrubFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// An RTF report as a Base64 ED display OBX (set ID `setID`).
std::string OrubRTFOBX(int setID, const std::string& type, const std::string& text) {
  const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 " + text + "\\par}";
  // Only type ED carries the RTF, as the fifth component after an empty first one. For another
  // type `text` is ignored and the value is "plain words", an RTF display with nothing to convert.
  const std::string value =
      type == "ED" ? "^TEXT^RTF^Base64^" + Base64EncodeAnsi(rtf) : std::string("plain words");
  return "OBX|" + std::to_string(setID) + "|" + type + "|RTF^Report^AUSPDI||" + value + "||||||F\r";
}

// Two OBR groups, each with its own OBX numbered from 1. Sodium stands only in the first group and
// Potassium only in the second, so a PDF showing both must have drawn both groups.
constexpr const char* kOrubReferral =
    "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0009|P|2.3.1\r"
    "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1|20260101||20260102\r"
    "PRD|RP^Referrer|REFERRING^DOCTOR|||||2540617F\r"
    "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r"
    "OBR|1||F11^LAB^1.2.3^ISO|ELEC^Electrolytes^L|||20260101\r"
    "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r"
    "OBR|2||F12^LAB^1.2.3^ISO|K^Potassium group^L|||20260101\r"
    "OBX|1|NM|K^Potassium||4.1|mmol/L|3.5-5.2||||F\r";

// An HTML display OBX of value type `type` at set ID `setID`.
std::string OrubHTMLOBX(int setID, const std::string& type, const std::string& html) {
  // As with the RTF rows, a type other than ED drops `html` and sends the bare word "text", which
  // gives an HTML display without HTML.
  const std::string value =
      type == "ED" ? "^TEXT^HTML^Base64^" + Base64EncodeAnsi(html) : std::string("text");
  return "OBX|" + std::to_string(setID) + "|" + type + "|HTML^Report^AUSPDI||" + value +
         "||||||F\r";
}

// A report long enough for several pages.
std::string OrubManyRows(int rows) {
  std::string observations;
  // Rows count from 1 and each has its own name and value: row 3 becomes "OBX|3|NM|A3^Analyte
  // 3||3|mmol/L|1-2||||F".
  for (int row = 1; row <= rows; ++row)
    observations += "OBX|" + std::to_string(row) + "|NM|A" + std::to_string(row) + "^Analyte " +
                    std::to_string(row) + "||" + std::to_string(row) + "|mmol/L|1-2||||F\r";
  return observations;
}

class ORUImageBuilderTest : public ViewBuilderTest {
 protected:
  // The Qt application comes first because the page engine registered at the end draws with Qt.
  // The base directory is set before the base set-up runs, so that step already finds this test's
  // own folder.
  void SetUp() override {
    EnsureImagesQtApplication();
    BaseDirectory = Folder.Path();
    ViewBuilderTest::SetUp();
    RegisterHTMLView();
  }
  // The page engine and the RTF converter are registered outside the fixture, so they would stay
  // for the next test. Clearing the converter here covers both the real one and the test's fake.
  void TearDown() override {
    UnregisterHTMLView();
    SetRTFToPDF(nullptr);
    ViewBuilderTest::TearDown();
  }
  // The PDF written, saved to a file for poppler's tools.
  std::string SavedPDF(TMemoryStream& stream, const std::string& name = "out.pdf") {
    // The default name is overwritten by each call. A loop can reuse it because every case reads
    // its PDF before the next one is saved; PDFs that should stay side by side need names of their
    // own.
    const std::string path = Folder.File(name);
    WriteBytesTo(path, OrubStreamBytes(stream));
    return path;
  }

  TRef<IMESSAGE_REF> Referral(const std::string& text) {
    TRef<IREFAccess> access = CreateREFAccess(text);
    Referrals.push_back(access);
    return access->GetREF();
  }
  // Stores the precedence order and turns its use on.
  void UsePrecedence(const std::string& commaText) {
    const TRef<IHTMLConfig> config = FrameworkConfig()->HTMLConfig();
    TStringList order;
    // The comma text is split into entries whose order counts: "PDF,RTF" puts PDF ahead of RTF.
    // Saving the list alone isn't enough, as its use is a separate switch.
    order.SetCommaText(commaText);
    config->SaveDisplaySegmentTypePrecedence(order);
    config->SetUseDisplaySegmentTypePrecedence(true);
  }

  TRef<TORUImageBuilder> Builder = MakeRef<TORUImageBuilder>();
  ScopedFolder Folder;
  std::vector<TRef<IREFAccess>> Referrals;
};

TEST_F(ORUImageBuilderTest, ResultPDFCarriesTheReportWithItsDocumentInformation) {
  TMemoryStream stream;
  Builder->BuildPDFStream(Result(kOrubLabRows), stream, TPDFConformanceProfile::pcpNone, -1, -1);
  const std::string path = SavedPDF(stream);
  EXPECT_EQ(PDFInfoField(path, "Pages"), "1");
  // The tool prints the measurements before the paper name, so only the "(A4)" part is looked for.
  EXPECT_NE(PDFInfoField(path, "Page size").find("(A4)"), std::string::npos);
  // Title and creator are fixed texts; nothing from the patient or the message goes into them.
  EXPECT_EQ(PDFInfoField(path, "Title"), "Generated document");
  EXPECT_EQ(PDFInfoField(path, "Creator"), "Quandrel");
  const std::string text = PDFText(path);
  EXPECT_NE(text.find("Potassium"), std::string::npos);
  EXPECT_NE(text.find("CITIZEN"), std::string::npos);
}

// The RTF route and when the report is drawn instead: one RTF display OBX of type ED is
// converted whatever the active display; of type TX the scan stops and the report is drawn.
TEST_F(ORUImageBuilderTest, RTFRouteTakenOnlyForAnRTFThatCarriesItsRTF) {
  // This test needs the real converter, since the text of the converted letter is read back out of
  // the PDF.
  RegisterRTFUI();
  struct TCase {
    std::string Observations;
    std::int32_t ActiveDisplay;
    // Both marks are checked for each case: `Shown` alone would also pass if the letter and the
    // report were both written into one PDF.
    std::string Shown;
    std::string Absent;
  };
  const std::string letter = OrubRTFOBX(1, "ED", "Converted letter");
  const std::vector<TCase> cases = {
      {letter, -1, "Converted letter", "CITIZEN"},
      {letter, 0, "Converted letter", "CITIZEN"},
      {letter, 3, "Converted letter", "CITIZEN"},
      // The report shows the text value; there is no RTF to convert.
      {OrubRTFOBX(1, "TX", ""), -1, "plain words", "Converted letter"},
      // Beside other OBX only the active display chooses the RTF.
      {kOrubLabRows + OrubRTFOBX(3, "ED", "Converted letter"), 2, "Converted letter", "Potassium"},
      {kOrubLabRows + OrubRTFOBX(3, "ED", "Converted letter"), -1, "Potassium", "Converted letter"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Observations + " active " + std::to_string(c.ActiveDisplay));
    TMemoryStream stream;
    Builder->BuildPDFStream(Result(c.Observations), stream, TPDFConformanceProfile::pcpNone,
                            c.ActiveDisplay, -1);
    const std::string text = PDFText(SavedPDF(stream));
    EXPECT_NE(text.find(c.Shown), std::string::npos) << text;
    EXPECT_EQ(text.find(c.Absent), std::string::npos) << text;
  }
}

// A converter that keeps the RTF it was given and writes a fixed document, or fails.
class TOrubRTFConverter : public TebInterfacedObject, public virtual IRTFToPDF {
 public:
  void RenderPDF(std::string_view rtf, TStream& stream) override {
    // The RTF is kept before the failure check, so a test can see what was handed over even when
    // the conversion fails. The throw comes before any byte reaches the stream.
    Given = std::string(rtf);
    if (Fail) throw Exception("conversion failed");
    // Six bytes that only look like the start of a PDF. Tests using this converter compare the
    // bytes and must not pass the result to the PDF tools.
    stream.WriteBuffer("%PDF-x", 6);
  }
  std::string Given;
  bool Fail = false;
};

TEST_F(ORUImageBuilderTest, RTFToAPDFFileGoesAsWindows1252AndIsWrittenOnlyOnceConverted) {
  const TRef<TOrubRTFConverter> converter = MakeRef<TOrubRTFConverter>();
  SetRTFToPDF(converter);
  const std::string path = Folder.File("letter.pdf");
  // The text overload takes UTF-8 and hands the converter Windows-1252: the two bytes C3 A9 of the
  // accented letter arrive as the single byte E9.
  Builder->RTF2PDF("{\\rtf1 Caf\xC3\xA9}", path, TPDFConformanceProfile::pcpNone);
  EXPECT_EQ(converter->Given, "{\\rtf1 Caf\xE9}");
  EXPECT_EQ(OrubFileBytes(path), "%PDF-x");

  converter->Fail = true;
  // A name not used before, so that its mere existence would show that the file had been opened
  // ahead of the conversion.
  const std::string failed = Folder.File("failed.pdf");
  ExpectRaises<Exception>(
      [&] {
        // This overload takes the RTF as raw bytes. The converter's own error must reach the
        // caller unchanged.
        Builder->RTF2PDF(std::vector<std::uint8_t>{'{', '}'}, failed,
                         TPDFConformanceProfile::pcpNone);
      },
      "conversion failed");
  EXPECT_FALSE(std::filesystem::exists(failed));
}

TEST_F(ORUImageBuilderTest, APDFThatCannotBeWrittenLeavesTheEarlierFileWhole) {
  SetRTFToPDF(MakeRef<TOrubRTFConverter>());
  const std::string path = Folder.File("letter.pdf");
  // The earlier content is longer than the new six bytes on purpose. Writing over it in place
  // would leave "%PDF-x" followed by the old tail "arlier and longer than the new one", which the
  // checks below would catch.
  const std::string earlier = "%PDF-earlier and longer than the new one";
  ForEachIoFault(
      [&] {
        // The earlier file is put back at the start of each run, so every fault is met with the
        // same old content on disk.
        Folder.Write("letter.pdf", earlier);
        Builder->RTF2PDF("{\\rtf1 x}", path, TPDFConformanceProfile::pcpNone);
      },
      [&](int) {
        const std::string now = OrubFileBytes(path);
        // Either whole file is accepted, because a fault may strike before or after the new one
        // takes its place. An empty, cut or mixed file is not.
        EXPECT_TRUE(now == earlier || now == "%PDF-x") << now;
      });
  // The last run of the loop has to get through, leaving the new document in place.
  EXPECT_EQ(OrubFileBytes(path), "%PDF-x");

  // A disk that takes only part of the new file (here a file size limit of 4 bytes).
  Folder.Write("letter.pdf", earlier);
  {
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with an error instead, and that error is what the builder
    // must turn into an exception.
    struct TFileSizeLimit {
      rlimit Before{};
      // A member initializer runs before the constructor body, so the signal is already ignored
      // when the limit drops.
      void (*Signal)(int) = std::signal(SIGXFSZ, SIG_IGN);
      TFileSizeLimit() {
        ::getrlimit(RLIMIT_FSIZE, &Before);
        rlimit limited = Before;
        // Only the soft limit is lowered, which lets the destructor raise it again without
        // privileges. Four bytes is less than the six of the new document, so at most "%PDF" fits.
        limited.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &limited);
      }
      // Undone in reverse: the limit goes up first, then the old signal handler returns. The limit
      // holds for the whole process, so the block around it contains nothing but the one call.
      ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &Before);
        std::signal(SIGXFSZ, Signal);
      }
    } limit;
    EXPECT_THROW(Builder->RTF2PDF("{\\rtf1 x}", path, TPDFConformanceProfile::pcpNone),
                 Exception);
  }
  EXPECT_EQ(OrubFileBytes(path), earlier);
}

TEST_F(ORUImageBuilderTest, PrecedenceChoosesTheRouteWhenNoDisplayIsActive) {
  RegisterRTFUI();
  // Display kinds by index: 0 and 1 are the lab rows, 2 the RTF and 3 the PDF. Both orders are
  // tried on the same message, so only the stored order can change the outcome.
  const std::string rtfAndPDF = std::string(kOrubLabRows) +
                                OrubRTFOBX(3, "ED", "Converted letter") +
                                "OBX|4|ED|PDF^Report^AUSPDI||^application^pdf^Base64^" +
                                Base64EncodeAnsi(HandMadePDF("Scan", 1)) + "||||||F\r";
  struct TCase {
    std::string Order;
    std::string Observations;
    bool Converted;
  };
  const std::vector<TCase> cases = {
      // Kinds ATOMIC, ATOMIC, RTF, PDF: PDF is met first, so the report is drawn.
      {"PDF,RTF", rtfAndPDF, false},
      {"RTF,PDF", rtfAndPDF, true},
      // An RTF display of a type that carries no RTF is never converted, whatever the order.
      {"RTF", std::string(kOrubLabRows) + OrubRTFOBX(3, "TX", ""), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Order);
    // Each case replaces the order stored by the one before it.
    UsePrecedence(c.Order);
    TMemoryStream stream;
    Builder->BuildPDFStream(Result(c.Observations), stream, TPDFConformanceProfile::pcpNone, -1,
                            -1);
    const std::string text = PDFText(SavedPDF(stream));
    // One comparison checks both directions: the letter must be there when converted and must be
    // missing when the report is drawn.
    EXPECT_EQ(text.find("Converted letter") != std::string::npos, c.Converted) << text;
    // Whichever route was taken, the tools must be able to read a page count from the result.
    EXPECT_EQ(PDFInfoField(SavedPDF(stream), "Pages").empty(), false);
  }
}

TEST_F(ORUImageBuilderTest, ActiveHTMLDisplayIsDrawnFromItsOwnHTML) {
  // Index 2 is the HTML of type ED and index 3 the one of type ST, which has no HTML to draw. Four
  // OBX in all, so 3 is the last valid index.
  const std::string observations =
      std::string(kOrubLabRows) +
      OrubHTMLOBX(3, "ED", "<html><body><p>Letter from the clinic</p></body></html>") +
      OrubHTMLOBX(4, "ST", "");
  TMemoryStream html;
  Builder->BuildPDFStream(Result(observations), html, TPDFConformanceProfile::pcpNone, 2, -1);
  const std::string text = PDFText(SavedPDF(html, "html.pdf"));
  EXPECT_NE(text.find("Letter from the clinic"), std::string::npos) << text;
  EXPECT_EQ(text.find("Potassium"), std::string::npos) << text;

  // An HTML display of another value type has no HTML: one empty page.
  TMemoryStream empty;
  Builder->BuildPDFStream(Result(observations), empty, TPDFConformanceProfile::pcpNone, 3, -1);
  const std::string emptyPath = SavedPDF(empty, "empty.pdf");
  EXPECT_EQ(PDFInfoField(emptyPath, "Pages"), "1");
  // The text tool ends each page with a form feed, so an empty page still gives some output;
  // anything beyond blanks, line ends and form feeds would be drawn content.
  EXPECT_EQ(PDFText(emptyPath).find_first_not_of(" \n\f"), std::string::npos);

  // A display past the OBX is a list-index error; nothing is written.
  TMemoryStream beyond;
  ExpectRaises<EListError>(
      [&] {
        Builder->BuildPDFStream(Result(observations), beyond, TPDFConformanceProfile::pcpNone, 9,
                                -1);
      },
      "List index out of bounds (9)");
  // The index has to be checked before output starts, or the caller would be left with part of a
  // PDF.
  EXPECT_EQ(beyond.Size(), 0);
}

TEST_F(ORUImageBuilderTest, LinkAreasFollowTheEngineSetting) {
  // Four targets that tell the link rules apart: a full https address, a word that merely begins
  // with "https", the scheme in capitals, and plain http, which gets no link area with any of the
  // settings tried.
  const std::string links =
      "<html><body><p><a href='https://lab.example/a'>full</a></p>"
      "<p><a href='httpsish.example/b'>prefixonly</a></p>"
      "<p><a href='HTTPS://LAB.EXAMPLE/C'>capitals</a></p>"
      "<p><a href='http://lab.example/d'>plain</a></p></body></html>";
  const std::string observations = OrubHTMLOBX(1, "ED", links);
  struct TCase {
    std::string Engine;
    std::vector<std::string> Links;
  };
  // Each entry is a page number, a tab and the target with its case kept. An empty setting gives
  // the same links as WPdf, where the prefix "https" is enough; LlPdf also wants the "://", so
  // "httpsish.example/b" drops out. Both ignore case.
  const std::vector<TCase> cases = {
      {"", {"1\thttps://lab.example/a", "1\thttpsish.example/b", "1\tHTTPS://LAB.EXAMPLE/C"}},
      {"WPdf", {"1\thttps://lab.example/a", "1\thttpsish.example/b", "1\tHTTPS://LAB.EXAMPLE/C"}},
      {"LlPdf", {"1\thttps://lab.example/a", "1\tHTTPS://LAB.EXAMPLE/C"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Engine);
    // One builder serves all the cases, so the engine setting must be read at each build and not
    // kept from the first.
    Settings->WriteString("PDFGeneration", "Engine", c.Engine);
    TMemoryStream stream;
    Builder->BuildPDFStream(Result(observations), stream, TPDFConformanceProfile::pcpNone, 0, -1);
    EXPECT_EQ(PDFLinks(SavedPDF(stream)), c.Links);
  }
}

TEST_F(ORUImageBuilderTest, LoggedPagesGoIntoTheLogFolderBesideThePDF) {
  Settings->WriteBool("PDFGeneration", "LogEMF", true);
  TMemoryStream stream;
  // 120 rows are more than one page holds. The assertion below makes sure of it, since a single
  // page would say nothing about the numbering of the logged files.
  Builder->BuildPDFStream(Result(OrubManyRows(120)), stream, TPDFConformanceProfile::pcpNone, -1,
                          -1);
  const std::string pages = PDFInfoField(SavedPDF(stream), "Pages");
  ASSERT_NE(pages, "1");
  // Logged files are numbered from 0: a PDF of three pages leaves 0.jpg, 1.jpg and 2.jpg.
  for (int page = 0; page < std::stoi(pages); ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(ReadJPEG(OrubFileBytes(Folder.File("LOG/" + std::to_string(page) + ".jpg"))).Width,
              872);
  }
  // The page count itself is the first number that must not be there, so no extra page was logged.
  EXPECT_FALSE(std::filesystem::exists(Folder.File("LOG/" + pages + ".jpg")));
}

// A builder whose server images come from the test, the names asked kept.
class TOrubServerImageBuilder : public TORUImageBuilder {
 public:
  using TORUImageBuilder::DrawingImages;
  TStream* LoadServerImage(const std::string& src) override {
    Asked.push_back(src);
    // The stream is a member of this class, so the caller only borrows it and must not free it.
    return &Served;
  }
  std::vector<std::string> Asked;
  TStringStream Served{"server bytes"};
};

TEST_F(ORUImageBuilderTest, DrawingFindsListImagesIgnoringCaseAndServerImagesInTheCache) {
  const TRef<TOrubServerImageBuilder> builder = MakeRef<TOrubServerImageBuilder>();
  TStringList images;
  // The string list holds plain pointers. The guard frees the streams on leaving the test, also
  // when an assertion returns early.
  TImageListGuard freeImages(images);
  images.AddObject("Logo.PNG", new TStringStream("logo bytes"));
  // A list entry without a stream counts as not found while drawing, whereas ImageRequest of the
  // base builder raises an assertion for the same entry.
  images.AddObject("empty.png", nullptr);
  const THTMLImageSource source = builder->DrawingImages(images);
  struct TCase {
    std::string Name;
    bool Found;
    std::string Bytes;
  };
  const std::vector<TCase> cases = {
      {"logo.png", true, "logo bytes"},
      {"missing.png", false, ""},  // no button image stands in while drawing
      {"empty.png", false, ""},
      {"hl7://a b.png", true, "server bytes"},
      {"HL7://a b.png", false, ""},  // not a server link: looked up in the list
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Fresh for each case, so bytes found for an earlier name can't pass as the result of a later
    // one.
    std::string bytes;
    EXPECT_EQ(source(c.Name, bytes), c.Found);
    EXPECT_EQ(bytes, c.Bytes);
  }
  EXPECT_EQ(builder->Asked, std::vector<std::string>{"hl7://a b.png"});

  // Through the engine: the page's escaped name reaches the cache decoded.
  builder->Asked.clear();
  TMemoryStream stream;
  builder->BuildPDFStream(
      Result(OrubHTMLOBX(1, "ED", "<html><body><img src='hl7://a%20b.png'/></body></html>")),
      stream, TPDFConformanceProfile::pcpNone, 0, -1);
  EXPECT_EQ(builder->Asked, std::vector<std::string>{"hl7://a b.png"});
}

TEST_F(ORUImageBuilderTest, LevelAProfileGivesPDFA1bAndSaysSo) {
  TMemoryStream stream;
  Builder->BuildPDFStream(Result(kOrubLabRows), stream, TPDFConformanceProfile::pcpPDFALevelA, -1,
                          -1);
  const std::string path = SavedPDF(stream);
  // A level A request isn't refused and isn't silently lowered: the keywords name both the level
  // written and the one asked for.
  EXPECT_EQ(PDFInfoField(path, "Keywords"), "PDF/A-1b; level A asked, tagged PDF not written");
  EXPECT_NE(PDFText(path).find("Potassium"), std::string::npos);
}

TEST_F(ORUImageBuilderTest, ReferralPDFDrawsEveryHistoryGroup) {
  THL7ComboBase combo;
  combo.LoadFromString(kOrubReferral);
  TMemoryStream stream;
  Builder->BuildPDFStream(combo, stream, TPDFConformanceProfile::pcpNone,
                          TScanReportCDAStyleSheet::ssHL7Org, -1, 1);
  const std::string text = PDFText(SavedPDF(stream));
  // Each analyte belongs to a different OBR group, so both must be found.
  EXPECT_NE(text.find("Sodium"), std::string::npos) << text;
  EXPECT_NE(text.find("Potassium"), std::string::npos) << text;
  EXPECT_NE(text.find("CITIZEN"), std::string::npos) << text;
}

TEST_F(ORUImageBuilderTest, DocumentPDFHasTheReportThenEachAttachmentInOrder) {
  // Only the names ending in .pdf are appended, in any case of letters. Page count: 1 for the
  // report, 2 for Alpha, none for the picture, 1 for Beta and none for the damaged file, which
  // makes 4.
  THL7ComboBase combo;
  combo.LoadFromString(DocumentMessageWithFiles({{"first.pdf", HandMadePDF("Alpha", 2)},
                                                 {"pic.png", "not a picture"},
                                                 {"SECOND.PDF", HandMadePDF("Beta", 1)},
                                                 {"broken.pdf", "%PDF-1.4 damaged"}}));
  TMemoryStream stream;
  Builder->BuildPDFStream(combo, stream, TPDFConformanceProfile::pcpNone,
                          TScanReportCDAStyleSheet::ssHL7Org, -1, -1);
  const std::string path = SavedPDF(stream);
  EXPECT_EQ(PDFInfoField(path, "Pages"), "4");
  const std::string text = PDFText(path);
  const std::size_t report = text.find("Report");
  const std::size_t alpha1 = text.find("Alpha 1");
  const std::size_t alpha2 = text.find("Alpha 2");
  const std::size_t beta = text.find("Beta 1");
  ASSERT_NE(report, std::string::npos) << text;
  // A missing text gives npos, the greatest value, so an absent Beta would pass the last order
  // check. Its presence is therefore asserted first.
  ASSERT_NE(beta, std::string::npos) << text;
  EXPECT_LT(report, alpha1);
  EXPECT_LT(alpha1, alpha2);
  EXPECT_LT(alpha2, beta);
  // One error is logged, for the damaged PDF; it is left out and the build goes on. Skipping the
  // picture is no error.
  EXPECT_EQ(Log->CallsWith(llError, "TORUImageBuilder.BuildPDFStreamMDM").size(), 1u);

  // The same document as a TIFF is refused before anything is drawn.
  TMemoryStream tiff;
  ExpectRaises<Exception>(
      [&] { Builder->BuildTiffStream(combo, tiff, 0, TScanReportCDAStyleSheet::ssHL7Org, -1); },
      kMDMWithPDFsToTiff);
  EXPECT_EQ(tiff.Size(), 0);
}

// A document message as its access shows it: only the document OBX is read.
class TOrubDocumentMDM : public TebInterfacedObject, public virtual IMESSAGE_MDM {
 public:
  explicit TOrubDocumentMDM(THL7ComboBase& combo) {
    THL7MsgTranslator& decoder = combo.HL7Decoder();
    // The loop ends at the first OBX because the condition also tests FOBX. If the message has
    // none, FOBX stays null and OBXCount gives 0.
    for (std::int32_t index = 0; index < decoder.GetCount() && !FOBX; ++index)
      if (decoder.GetSegmentName(index) == "OBX") decoder.RetrieveSegment<IOBX>(index, FOBX);
  }
  // Everything but the OBX is null here, so a build through this access works only as long as it
  // needs no other segment.
  TRef<IEVN> EVN() override { return nullptr; }
  TRef<ITXA> TXA() override { return nullptr; }
  TRef<IMSH> MSH() override { return nullptr; }
  TRef<IOBX> OBX() override { return FOBX; }
  std::int32_t OBXIndex() override { return 0; }
  TRef<IPID> PID() override { return nullptr; }
  TRef<IPV1> PV1() override { return nullptr; }
  std::int32_t PV1Count() override { return 0; }
  std::int32_t OBXCount() override { return FOBX ? 1 : 0; }
  void SetOBXIndex(std::int32_t) override {}

 private:
  TRef<IOBX> FOBX;
};

TEST_F(ORUImageBuilderTest, DocumentThroughItsAccessIsDrawnAsFromItsContainer) {
  THL7ComboBase combo;
  combo.LoadFromString(DocumentMessageWithFiles({{"first.pdf", HandMadePDF("Alpha", 2)}}));
  const TRef<IMESSAGE_MDM> document = MakeRef<TOrubDocumentMDM>(combo);
  // Makes sure the access really found the document, or the builds below would be tried on an
  // empty one.
  ASSERT_NE(document->OBX(), nullptr);

  TMemoryStream pdf;
  Builder->BuildPDFStreamMDM(document, pdf, TPDFConformanceProfile::pcpNone,
                             TScanReportCDAStyleSheet::ssHL7Org);
  const std::string path = SavedPDF(pdf);
  // One page of report and the two pages of Alpha.
  EXPECT_EQ(PDFInfoField(path, "Pages"), "3");
  const std::string text = PDFText(path);
  ASSERT_NE(text.find("Alpha 2"), std::string::npos) << text;
  EXPECT_LT(text.find("Report"), text.find("Alpha 1"));

  // A document holding PDFs is no TIFF, whichever way it comes.
  TMemoryStream tiff;
  ExpectRaises<Exception>(
      [&] { Builder->BuildTiffStreamMDM(document, tiff, TScanReportCDAStyleSheet::ssHL7Org); },
      kMDMWithPDFsToTiff);
  EXPECT_EQ(tiff.Size(), 0);

  // Without attachments the same calls go through, which shows that the refusal above comes from
  // the PDFs and not from the access.
  THL7ComboBase plain;
  plain.LoadFromString(DocumentMessageWithFiles({}));
  const TRef<IMESSAGE_MDM> plainDocument = MakeRef<TOrubDocumentMDM>(plain);
  TMemoryStream frames;
  Builder->BuildTiffStreamMDM(plainDocument, frames, TScanReportCDAStyleSheet::ssHL7Org);
  EXPECT_GT(frames.Size(), 0);
  const THTMLBitmap bitmap =
      Builder->BuildBitMapImageMDM(plainDocument, TScanReportCDAStyleSheet::ssHL7Org);
  EXPECT_EQ(bitmap.Width, 600);
  // A null document is reported by an error with the same text as an empty message given to the
  // bitmap build.
  ExpectRaises<Exception>(
      [&] {
        Builder->BuildPDFStreamMDM(nullptr, pdf, TPDFConformanceProfile::pcpNone,
                                   TScanReportCDAStyleSheet::ssHL7Org);
      },
      kNullMessageToDisplay);
}

TEST_F(ORUImageBuilderTest, OrderPDFIsTheRequestForm) {
  // The fixture registers no access for orders, so this test does it before the order is built.
  RegisterORMAccess();
  THL7ComboBase combo;
  combo.LoadFromString(
      "MSH|^~\\&|GP|CLINIC|LAB|HOMEAF|20260101120000||ORM^O01|CTL1|P|2.3.1\r"
      "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r"
      "ORC|NW|ORD1\rOBR|1|ORD1||FBC^Full blood count^L\r");
  // The order has an OBR but no OBX, so there are no results to show and the test name must come
  // from the request itself.
  TMemoryStream stream;
  Builder->BuildPDFStream(combo, stream, TPDFConformanceProfile::pcpNone,
                          TScanReportCDAStyleSheet::ssHL7Org, -1, -1);
  const std::string text = PDFText(SavedPDF(stream));
  EXPECT_NE(text.find("Full blood count"), std::string::npos) << text;
}

TEST_F(ORUImageBuilderTest, BitmapIsTheReportSixHundredWideAtMostFourThousandTall) {
  THL7ComboBase combo;
  const std::string text = std::string(kViewBuilderMSH) + kOrubLabRows;
  TMemoryStream stream;
  Builder->BuildBitMapStream(text, stream);
  const std::string bmp = OrubStreamBytes(stream);
  // Asserted, not expected, because `field` below reads at fixed offsets without checking the
  // length. 54 is the 14-byte file header plus the 40-byte information header.
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // Reads a little-endian 32-bit number: the width 600 is stored as 58 02 00 00. Each byte goes
  // through unsigned char first, since a negative char would fill the higher bits with ones.
  // Offset 2 holds the file size, 18 the width and 22 the height.
  auto field = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 3])) << 24;
  };
  EXPECT_EQ(field(2), bmp.size());
  EXPECT_EQ(field(18), 600u);
  const std::uint32_t height = field(22);
  EXPECT_GT(height, 50u);
  EXPECT_LE(height, 4000u);
  // Rows of three bytes a pixel are padded to a multiple of four. 600 pixels give 1800 bytes,
  // which needs no padding, so a height of 100 would make 54 + 180000 = 180054 bytes.
  EXPECT_EQ(bmp.size(), 54u + ((600u * 3 + 3) / 4 * 4) * height);

  // 400 rows need more height than is allowed, so the picture is cut at exactly 4000.
  const THTMLBitmap tall = Builder->BuildBitMapImage(Result(OrubManyRows(400)), -1);
  EXPECT_EQ(tall.Width, 600);
  EXPECT_EQ(tall.Height, 4000);

  TMemoryStream none;
  // An empty text and a null message are both refused with the same assertion before anything is
  // written.
  ExpectRaises<EAssertionFailed>([&] { Builder->BuildBitMapStream(std::string(), none); },
                                 kNullMessageToDisplay);
  ExpectRaises<EAssertionFailed>([&] { Builder->BuildBitMapStream(TRef<IMESSAGE_ORX>(), none); },
                                 kNullMessageToDisplay);
  EXPECT_EQ(none.Size(), 0);
}

TEST_F(ORUImageBuilderTest, JPEGOfAResultIsDescribedAndKeptWithinItsSize) {
  THL7ComboBase combo;
  combo.LoadFromString(std::string(kViewBuilderMSH) + kOrubLabRows);
  TMemoryStream stream;
  Builder->BuildJPEGStream(combo, stream, 60, TScanReportCDAStyleSheet::ssHL7Org, -1);
  const std::string jpeg = OrubStreamBytes(stream);
  // The size argument counts thousands of bytes: 60 allows at most 60000.
  EXPECT_LE(jpeg.size(), 60000u);
  const TJPEGFacts facts = ReadJPEG(jpeg);
  EXPECT_EQ(facts.Width, 600);
  // The comment is built from the control ID, the patient's name and birth date, and the name of
  // the requested test.
  EXPECT_EQ(facts.Comment, "CTL0001=CITIZEN, JANE 1/1/1980 - Electrolytes");

  TMemoryStream referral;
  THL7ComboBase referralCombo;
  referralCombo.LoadFromString(kOrubReferral);
  Builder->BuildJPEGStream(referralCombo, referral, 200, TScanReportCDAStyleSheet::ssHL7Org, -1);
  // `rfind` with position 0 matches only at the start, so this checks the beginning of the comment
  // and leaves the rest open.
  EXPECT_EQ(ReadJPEG(OrubStreamBytes(referral)).Comment.rfind("REF0009=CITIZEN, JANE ", 0), 0u);

  TMemoryStream document;
  THL7ComboBase documentCombo;
  documentCombo.LoadFromString(DocumentMessageWithFiles({}));
  Builder->BuildJPEGStream(documentCombo, document, 200, TScanReportCDAStyleSheet::ssHL7Org, -1);
  // With no name and no birth date their separators remain: the comma and the blanks still stand
  // between the equals sign and the dash.
  EXPECT_EQ(ReadJPEG(OrubStreamBytes(document)).Comment, "7=,   - Document");
}

TEST_F(ORUImageBuilderTest, TiffHasOnePageFramePerA4Page) {
  THL7ComboBase combo;
  combo.LoadFromString(std::string(kViewBuilderMSH) + OrubManyRows(120));
  TMemoryStream stream;
  Builder->BuildTiffStream(combo, stream, 0, TScanReportCDAStyleSheet::ssHL7Org, -1);
  const std::vector<TTiffFrame> frames = ReadTiff(OrubStreamBytes(stream));
  ASSERT_GE(frames.size(), 2u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Frame descriptions count from 1, unlike the logged page files, which count from 0.
    EXPECT_EQ(frames[i].Description, "Page " + std::to_string(i + 1));
    EXPECT_EQ(frames[i].Compression, COMPRESSION_JPEG);
    EXPECT_EQ(frames[i].Width, 872u);
    // The height follows from the width by whole-number division: 872 * 3412 / 2384 gives 1248,
    // with the remainder dropped.
    EXPECT_EQ(frames[i].Height, 872u * 3412 / 2384);
    EXPECT_TRUE(frames[i].Readable);
  }

  TMemoryStream fax;
  Builder->BuildFaxTIFFStream(Result(OrubManyRows(120)), fax);
  const std::vector<TTiffFrame> faxFrames = ReadTiff(OrubStreamBytes(fax));
  // The fax has the same pages as the colour TIFF, only drawn in another form. The count is
  // asserted before the first frame is read.
  ASSERT_EQ(faxFrames.size(), frames.size());
  EXPECT_EQ(faxFrames[0].Compression, COMPRESSION_CCITTFAX4);
  // 1654 pixels at 200 to the inch are 8.27 inches, the width of A4.
  EXPECT_EQ(faxFrames[0].Width, 1654u);
  EXPECT_FLOAT_EQ(faxFrames[0].XResolution, 200);
  EXPECT_TRUE(faxFrames[0].Readable);
}

TEST_F(ORUImageBuilderTest, PagesOfAReportCarryTheirLinksAndHeadersReachThePDF) {
  // Pages made through the seams, with a header and a footer on each, then written as PDF.
  std::string html = "<html><body>";
  for (int row = 0; row < 150; ++row) html += "<p>Row " + std::to_string(row) + "</p>";
  html += "<p><a href='https://lab.example/last'>last</a></p></body></html>";
  THTMLPageOptions options;
  // The header needs the total as well as its own number, so the count must be settled before the
  // first page's header is made.
  options.Header = [](std::int32_t page, std::int32_t count) {
    return "<p>Header " + std::to_string(page) + " of " + std::to_string(count) + "</p>";
  };
  options.Footer = [](std::int32_t page, std::int32_t) {
    return "<p>Footer " + std::to_string(page) + "</p>";
  };
  TMetafilePrinterA4 printer;
  printer.SetPages(HTMLPageRenderer()->Paginate(html, options));
  ASSERT_GE(printer.PageCount(), 2);
  EXPECT_TRUE(printer.Portrait());
  // The only link stands after the 150 rows, so it must belong to the last page and to that page's
  // list.
  const std::vector<THTMLPageLink> links = printer.Links(printer.LastAvailablePage());
  ASSERT_EQ(links.size(), 1u);
  TMemoryStream stream;
  Builder->PDFGeneration(printer, stream, TPDFConformanceProfile::pcpNone);
  const std::string path = SavedPDF(stream);
  const std::string count = std::to_string(printer.PageCount());
  EXPECT_EQ(PDFInfoField(path, "Pages"), count);
  const std::string text = PDFText(path);
  std::size_t at = 0;
  for (int page = 1; page <= printer.PageCount(); ++page) {
    const std::string header = "Header " + std::to_string(page) + " of " + count;
    // The search starts at the footer of the page before, so the headers must also come in page
    // order.
    const std::size_t headerAt = text.find(header, at);
    ASSERT_NE(headerAt, std::string::npos) << header << "\n" << text;
    // Starting at this page's header keeps "Footer 1" from being looked for anywhere earlier; the
    // nearest match is the one on the page itself.
    const std::size_t footerAt = text.find("Footer " + std::to_string(page), headerAt);
    ASSERT_NE(footerAt, std::string::npos) << text;
    // Each page's header and footer stand on that page, before the next form feed.
    EXPECT_EQ(text.find('\f', headerAt) > footerAt, true);
    at = footerAt;
  }
  // The link area keeps its page on the way into the PDF: its page number equals the page count.
  EXPECT_EQ(PDFLinks(path), std::vector<std::string>{count + "\thttps://lab.example/last"});

  // A printer that was given no pages raises an error, so no PDF without pages is written.
  TMetafilePrinterA4 empty;
  TMemoryStream none;
  ExpectRaises<Exception>(
      [&] { Builder->PDFGeneration(empty, none, TPDFConformanceProfile::pcpNone); },
      kNoPagesToWrite);
  EXPECT_EQ(none.Size(), 0);
}

TEST_F(ORUImageBuilderTest, WithoutTheEngineNothingIsDrawn) {
  // TearDown unregisters once more, so taking the engine away twice must do no harm.
  UnregisterHTMLView();
  TMemoryStream stream;
  ExpectRaises<Exception>(
      [&] {
        Builder->BuildPDFStream(Result(kOrubLabRows), stream, TPDFConformanceProfile::pcpNone, -1,
                                -1);
      },
      kNoPageRenderer);
  EXPECT_EQ(stream.Size(), 0);
}

}  // namespace
