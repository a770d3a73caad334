// Report scanning: one file per battery of a result under free names, each registered; the best
// content a battery carries chosen per target format (the sender's PDF byte for byte, an HTML or
// RTF display, a PIT display) before the rendered results; pictures acknowledged by the message
// their description names; a document rendered whole; and the three battery tests.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrannockBatchTest.h"
#include "BrannockScanningSupport.h"
#include "brannock/BrannockSupport.h"
#include "convert/RegisterConvert.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Drives report scanning with recording renderers and checks which content was chosen, how files
// are named and what is answered. The small builders below assemble HL7 messages from battery
// strings; the fixture wires the recording builders and a configurable target format into the
// process. Tests enter either through Run, which takes a whole batch, or through Scan1, which
// scans one message and returns the file name. Expectations then compare the scan folder, the
// recorded calls, the log notes and the MSA lines. Recorded calls, log and Ack build up within a
// test, so a test that scans repeatedly has to clear what it compares.
constexpr const char* kScanHeader = "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|";

// Each battery is a run of complete OBX segments ending in a carriage return, placed after its own
// OBR numbered from 1. MSH, PID and OBR take indexes 0 to 2, so the first battery's OBX segments
// start at index 3. The battery tests at the end depend on that layout.
std::string ScanResult(const std::string& controlID, const std::vector<std::string>& batteries) {
  std::string text = kScanHeader + controlID + "|P|2.3.1\rPID|1||123||Smith^John\r";
  int obr = 0;
  for (const std::string& battery : batteries)
    text += "OBR|" + std::to_string(++obr) + "||F-" + controlID + "|A^Test^L\r" + battery;
  return text;
}

// Puts the value in OBX-5 and the final status F in OBX-11; the empty fields between them must
// keep their count. ScanOBX(1, "FT", "C", "v") gives "OBX|1|FT|C||v||||||F".
std::string ScanOBX(int setID, const std::string& type, const std::string& code,
                    const std::string& value) {
  return "OBX|" + std::to_string(setID) + "|" + type + "|" + code + "||" + value + "||||||F\r";
}

// Builds an ED value whose first component is empty: type, subtype, encoding and data follow as
// components 2 to 5. The Base64 step lets arbitrary bytes travel inside a delimited segment.
std::string ScanED(const std::string& mainType, const std::string& subType,
                   const std::string& bytes) {
  return "^" + mainType + "^" + subType + "^Base64^" + Base64EncodeAnsi(bytes);
}

// The explicit length carries the string past its embedded zero; without it construction would
// stop after 17 characters. The zero and the non-ASCII byte show up any text conversion on the way
// to the file.
const std::string kScanPDFBytes = std::string("%PDF-1.4 sender's\0\xff\x01 bytes", 24);
const std::string kScanningRenderedNote =
    "Content saved depends on available segments. Should be ATOMIC if available.";
const std::string kScanAtomic = ScanOBX(1, "ST", "K^Potassium^LN", "4.1");

class BrannockScanningTest : public BrannockBatchTest {
 protected:
  void SetUp() override {
    BrannockBatchTest::SetUp();
    RegisterConvert();
    Set("SCAN_SECTION", "SCAN_SAVE_PATH", Scan.Path());
    Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtClinicalAndImage");
    Scanning = MakeRef<TBrannockScanningConfig>();
    Config->ScanReports = Scanning;
    // The fixture keeps its own references to both builders, so a test can read their calls and
    // set their hooks after handing them over.
    Process->SetImageBuilder(Images);
    Process->SetHtmlBuilder(HTML);
    Process->SetBrannockConfig(TRef<IBrannockProcessConfig>(Config));
  }
  // The message scanned directly; its answers in `Ack`.
  std::string Scan1(const std::string& text) {
    THL7ComboBase combo;
    Load(combo, text);
    return Process->SaveImageForScanning(combo, Ack, TRef<IBrannockProcessConfig>(Config));
  }
  // Keeps the MSA segments only, so headers and other segments of the acknowledgement don't
  // disturb the comparison.
  std::vector<std::string> AckAnswers() {
    std::vector<std::string> answers;
    for (const std::string& line : ER7SegmentLines(Ack.AsString()))
      if (line.rfind("MSA", 0) == 0) answers.push_back(line);
    return answers;
  }
  // Lists the image calls first and the HTML calls after them, whatever order they were made in.
  // Order is meaningful only within one builder.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls = Images->Calls;
    calls.insert(calls.end(), HTML->Calls.begin(), HTML->Calls.end());
    return calls;
  }

  ScopedFolder Scan{"brannock-scanning"};
  TRef<TBrannockScanningConfig> Scanning;
  TRef<TBrannockScanningImages> Images = MakeRef<TBrannockScanningImages>();
  TRef<TBrannockScanningHTML> HTML = MakeRef<TBrannockScanningHTML>();
  THL7ComboBase Ack;
};

}  // namespace

TEST_F(BrannockScanningTest, TwoBatteriesBecomeTwoRegisteredFilesUnderFreeNames) {
  Scanning->Format = TScanReportTargetFormat::tfPDF;
  // The second battery holds two results, which makes its display position differ from that of the
  // first.
  ASSERT_TRUE(Run(ScanResult("S1", {kScanAtomic, kScanAtomic + kScanAtomic})));
  EXPECT_EQ(Files(Scan), (std::vector<std::string>{"Smith_John.pdf", "Smith_John_1.pdf"}));
  // Both positions count from 0, and the display position restarts in each battery: the second
  // battery's last OBX is 1, not 2 as it would be if counted through the message.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"pdf a=0 g=0", "pdf a=1 g=1"}));
  EXPECT_EQ(Bytes(Scan.File("Smith_John_1.pdf")), "pdf a=1 g=1");
  EXPECT_EQ(Answers(), std::vector<std::string>{"MSA|AA|S1"});
  EXPECT_TRUE(Files(Save).empty()) << "scanned, not written as a result";
  const TStringList& written = Config->WrittenFiles();
  // Looks at the last two entries only, so files registered earlier would not upset the check.
  ASSERT_GE(written.Count(), 2);
  EXPECT_EQ(written[written.Count() - 2], Scan.File("Smith_John.pdf"));
  EXPECT_EQ(written[written.Count() - 1], Scan.File("Smith_John_1.pdf"));
  // Each message of a batch is scanned on its own.
  Images->Calls.clear();
  ASSERT_TRUE(Run(ScanResult("S3", {kScanAtomic}) + ScanResult("S4", {kScanAtomic})));
  EXPECT_EQ(Answers(), (std::vector<std::string>{"MSA|AA|S3", "MSA|AA|S4"}));
  // The battery position starts again at 0 for the second message, which shows that it is not
  // counted through the batch.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"pdf a=0 g=0", "pdf a=0 g=0"}));
  EXPECT_EQ(Files(Scan).size(), 4u);
  // The output is the last file.
  Images->Calls.clear();
  // Four files exist by now, Smith_John to Smith_John_3, so these two batteries take _4 and _5 and
  // the second name is returned.
  EXPECT_EQ(Scan1(ScanResult("S2", {kScanAtomic, kScanAtomic})), Scan.File("Smith_John_5.pdf"));
}

// No report has its name before it is whole: a drawing that fails (or a process killed while it
// draws) leaves no file the practice system could take for a report.
TEST_F(BrannockScanningTest, AReportHasItsNameOnlyOnceWrittenWhole) {
  Scanning->Format = TScanReportTargetFormat::tfPDF;
  std::vector<std::vector<std::string>> seenWhileDrawing;
  // Lists the folder at the moment of drawing, when a name reserved too early would already be
  // visible.
  Images->WhileDrawing = [&] { seenWhileDrawing.push_back(Files(Scan)); };
  ASSERT_TRUE(Run(ScanResult("S1", {kScanAtomic, kScanAtomic})));
  // The first drawing sees an empty folder; the second sees the first report, finished, and
  // nothing of its own.
  EXPECT_EQ(seenWhileDrawing,
            (std::vector<std::vector<std::string>>{{}, {"Smith_John.pdf"}}));
  Images->WhileDrawing = [] { throw Exception("the page cannot be drawn"); };
  EXPECT_THROW(Scan1(ScanResult("S2", {kScanAtomic})), Exception);
  // The failed scan added nothing: the two files of the earlier run are still the whole folder.
  EXPECT_EQ(Files(Scan), (std::vector<std::string>{"Smith_John.pdf", "Smith_John_1.pdf"}));
}

TEST_F(BrannockScanningTest, EachBatteryGivesTheBestContentItCarries) {
  using F = TScanReportTargetFormat;
  const std::string image = ScanOBX(2, "ED", "IMG^Picture^L", ScanED("IM", "JPEG", "jpeg"));
  const std::string html =
      ScanOBX(1, "ED", "HTML^Display^AUSPDI", ScanED("TEXT", "HTML", "<p>Hi</p>"));
  const std::string ftHTML = ScanOBX(1, "FT", "HTML^Display^AUSPDI", "<p>Hi</p>");
  const std::string ftRTF = ScanOBX(1, "FT", "RTF^Display^AUSPDI", "Plain \\H\\bold\\N\\ text");
  const std::string edRTF = ScanOBX(1, "ED", "RTF^Display^AUSPDI",
                                    ScanED("TEXT", "RTF", "{\\rtf1 x}"));
  const std::string pdf =
      ScanOBX(1, "ED", "PDF^Report^AUSPDI", ScanED("AP", "PDF", kScanPDFBytes));
  // Differs from the plain PDF only in the fourth component of the code. That text decides whether
  // the battery counts as PDF-only.
  const std::string attachment =
      ScanOBX(1, "ED", "PDF^Report^AUSPDI^PDF Attachment", ScanED("AP", "PDF", kScanPDFBytes));
  const std::string pit = ScanOBX(1, "FT", "PIT^Report^AUSPDI", "report");
  // One battery with the outcome expected for a format. The calls are in the order Calls() gives,
  // and an empty list means that no recording renderer took part, as when the sender's bytes are
  // saved directly.
  struct Case {
    const char* name;
    F format;
    std::string battery;
    std::string file;
    std::vector<std::string> calls;
    std::string content;  // "" when the file's content is not checked
    std::string note;
  };
  // The same content can lead to different results by format and by its neighbours. An RTF display
  // alone is used, but next to an image it is passed over: for PDF the whole report is drawn with
  // both positions at -1, and for HTML likewise. With two plain results the display position is
  // that of the last one, so "html a=1 g=0".
  const Case cases[] = {
      {"PDF only", F::tfPDF, pdf, "Smith_John.pdf", {}, kScanPDFBytes, "ED PDF Used"},
      {"a PDF attachment is no PDF-only battery but still the PDF", F::tfPDF,
       attachment + kScanAtomic, "Smith_John.pdf", {}, kScanPDFBytes, "ED PDF Used"},
      {"HTML printed to PDF", F::tfPDF, ftHTML, "Smith_John.pdf",
       {"pages <p>Hi</p>", "pdf of pages"}, "pdf of pages", "FT HTML Used"},
      {"ED RTF to PDF", F::tfPDF, edRTF, "Smith_John.pdf", {"rtf bytes {\\rtf1 x}"}, "",
       "ED RTF Used"},
      {"a PIT display", F::tfPDF, kScanAtomic + pit, "Smith_John.pdf", {"pdf a=1 g=0"},
       "pdf a=1 g=0", "PIT Used"},
      {"images: the whole report", F::tfPDF, kScanAtomic + image + edRTF, "Smith_John.pdf",
       {"pdf a=-1 g=-1"}, "", kScanningRenderedNote},
      {"ED HTML as it is", F::tfHTML, html, "Smith_John.html", {}, "<p>Hi</p>", "ED HTML Used"},
      {"FT RTF as an RTF file", F::tfHTML, ftRTF, "Smith_John.rtf", {}, "", "FT RTF Used"},
      {"ED PDF in an HTML run", F::tfHTML, kScanAtomic + pdf, "Smith_John.pdf", {},
       kScanPDFBytes, "ED PDF Used"},
      {"an image and an RTF: the RTF is skipped", F::tfHTML, image + ftRTF, "Smith_John.html",
       {"html a=-1 g=-1"}, "html a=-1 g=-1", kScanningRenderedNote},
      {"atomic results rendered", F::tfHTML, kScanAtomic + kScanAtomic, "Smith_John.html",
       {"html a=1 g=0"}, "html a=1 g=0", kScanningRenderedNote},
      {"MHTML", F::tfMHTML, kScanAtomic, "Smith_John.mht", {"mhtml g=0"}, "mhtml g=0",
       kScanningRenderedNote},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Frees the name Smith_John for the next case; a leftover with the same extension would push
    // the new file to Smith_John_1.
    for (const std::string& name : Files(Scan)) fs::remove(Scan.File(name));
    Images->Calls.clear();
    HTML->Calls.clear();
    Log->Clear();
    Ack.Clear();
    Scanning->Format = c.format;
    // A fresh control ID per case, B1, B2 and so on, ties the answer checked below to this very
    // scan.
    const std::string id = "B" + std::to_string(++run);
    EXPECT_EQ(Scan1(ScanResult(id, {c.battery})), Scan.File(c.file));
    EXPECT_EQ(Files(Scan), std::vector<std::string>{c.file}) << "no reservation left behind";
    EXPECT_EQ(Calls(), c.calls);
    if (!c.content.empty()) {
      EXPECT_EQ(Bytes(Scan.File(c.file)), c.content);
    }
    // One battery must log exactly one choice; a second entry would mean that two kinds of content
    // were reported as used.
    EXPECT_EQ(Log->CallsWith(2, "Segment used for Report Scanning").size(), 1u);
    bool noted = false;
    for (const TLoggedCall& call : Log->CallsWith(2, "Segment used for Report Scanning"))
      noted = noted || call.Value == c.note;
    EXPECT_TRUE(noted) << c.note;
    EXPECT_EQ(AckAnswers(), std::vector<std::string>{"MSA|AA|" + id});
  }
  // The FT RTF file holds the text as RTF.
  Scanning->Format = F::tfHTML;
  for (const std::string& name : Files(Scan)) fs::remove(Scan.File(name));
  // Scanned again on its own because the table compares whole contents, while here only the RTF
  // opening and a word of the text are fixed.
  Scan1(ScanResult("R1", {ftRTF}));
  const std::string rtf = Bytes(Scan.File("Smith_John.rtf"));
  EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u) << rtf;
  EXPECT_NE(rtf.find("bold"), std::string::npos) << rtf;
}

TEST_F(BrannockScanningTest, AtomicResultsWinWhenPreferredForPDF) {
  Set("GENERAL", "REPORT_SCANNING_ATOMIC_PDF", "1");
  Scanning->Format = TScanReportTargetFormat::tfPDF;
  const std::string pdf = ScanOBX(2, "ED", "PDF^Report^AUSPDI", ScanED("AP", "PDF", "x"));
  Scan1(ScanResult("A1", {kScanAtomic + pdf}));
  // With the preference set, the PDF in the battery is passed over and the report is drawn whole,
  // hence -1 for both positions instead of a single battery.
  EXPECT_EQ(Calls(), std::vector<std::string>{"pdf a=-1 g=-1"});
  // Without atomic results the sender's PDF is still taken.
  Images->Calls.clear();
  Scan1(ScanResult("A2", {pdf}));
  // No renderer was called, because the sender's PDF needs no drawing.
  EXPECT_TRUE(Calls().empty());
}

TEST_F(BrannockScanningTest, APictureIsAcknowledgedByTheMessageItsDescriptionNames) {
  using F = TScanReportTargetFormat;
  for (F format : {F::tfJPG, F::tfScannedImage, F::tfTiff}) {
    SCOPED_TRACE(static_cast<int>(format));
    Scanning->Format = format;
    Ack.Clear();
    // The part before the equals sign is the message ID to be acknowledged, here M77; the rest is
    // free text.
    Images->PictureComment = "M77=Smith, John 1/2/1970 - Test";
    const std::string file = Scan1(ScanResult("J1", {kScanAtomic}));
    // Calls is not cleared between formats, so only the newest entry is compared.
    EXPECT_EQ(Images->Calls.back(), "tiff max=100 g=0");
    // The answer names M77 from the picture, not J1 from the message that was scanned.
    EXPECT_EQ(AckAnswers(), std::vector<std::string>{"MSA|AA|M77"});
    // No description: the file's path without its extension names the message.
    Ack.Clear();
    Images->PictureComment.clear();
    const std::string second = Scan1(ScanResult("J2", {kScanAtomic}));
    // Drops the four characters of ".pdf". The folder is part of what remains, so the answer
    // carries a full path.
    const std::string withoutExtension = second.substr(0, second.size() - 4);
    EXPECT_EQ(AckAnswers(), std::vector<std::string>{"MSA|AA|" + withoutExtension});
    // The picture formats too are saved under a name ending in .pdf.
    EXPECT_EQ(file.substr(file.size() - 4), ".pdf");
  }
}

TEST_F(BrannockScanningTest, ATIFFsDescriptionNamesItsMessage) {
  const std::string path = Scan.File("page.tif");
  {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    // The tags describe a single 8-bit grey pixel and have to be set before the scanline is
    // written, as libtiff lays out the image from them.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 1u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, "T42=Smith, John");
    std::uint8_t pixel = 0x80;
    ASSERT_EQ(TIFFWriteScanline(tiff, &pixel, 0, 0), 1);
    // Closing writes out the TIFF directory with the description, so it must happen before the
    // file is read back.
    TIFFClose(tiff);
  }
  Process->ReadImageAndAddAck(Ack, path, "R01", nullptr);
  // A file that is no picture: its name without extension.
  const std::string other = Scan.File("other.bin");
  BrannockWriteFile(other, "not a picture");
  Process->ReadImageAndAddAck(Ack, other, "R01", nullptr);
  // Both answers are in Ack in call order. T42 comes from the text before the equals sign; the
  // unreadable file falls back to its path without ".bin".
  EXPECT_EQ(AckAnswers(),
            (std::vector<std::string>{"MSA|AA|T42", "MSA|AA|" + Scan.File("other")}));
}

TEST_F(BrannockScanningTest, ADocumentIsRenderedWholeWhenAllReportsAreScanned) {
  // Replaces the report type chosen in SetUp, which is what brings a document message into
  // scanning here.
  Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtAllReports");
  Scanning->Format = TScanReportTargetFormat::tfPDF;
  Factory->Application = TpmsApplication::pmsMD;  // reads MDM, but every report is scanned
  ASSERT_TRUE(Run("MSH|^~\\&|CDAAPP|LAB||GP|20240102||MDM^T02|D1|P|2.3.1\r"
                  "EVN|T02|20240101\rPID|1||123||SMITH^JOHN\rPV1|1|O\r"
                  "TXA|1|CN|TX\rOBX|1|ED|18842-5^Summary^LN||^AP^ZIP^Base64^UEsD||||||F\r"));
  // The file name keeps the upper case of the patient name in PID-5.
  EXPECT_EQ(Files(Scan), std::vector<std::string>{"SMITH_JOHN.pdf"});
  // A single call with both positions at -1: the document is drawn as one report, not battery by
  // battery.
  EXPECT_EQ(Calls(), std::vector<std::string>{"pdf a=-1 g=-1"});
  EXPECT_EQ(Answers(), std::vector<std::string>{"MSA|AA|D1"});
  EXPECT_TRUE(Files(Save).empty());
  EXPECT_EQ(Log->CallsWith(2, "Segment used for Report Scanning").back().Value,
            "MDM converted to PDF");
}

// Checks the three battery questions against the same messages, each asked from the first OBX of
// the first battery.
TEST_F(BrannockScanningTest, TheBatteryTestsReadOnlyTheirBattery) {
  const std::string pdf = ScanOBX(1, "ED", "PDF^Report^AUSPDI", ScanED("AP", "PDF", "x"));
  const std::string attachment =
      ScanOBX(1, "ED", "PDF^Report^AUSPDI^PDF Attachment", ScanED("AP", "PDF", "x"));
  const std::string image = ScanOBX(1, "ED", "IMG^Picture^L", "^image^PNG^Base64^eA==");
  const std::string display = ScanOBX(1, "FT", "HTML^Display^AUSPDI", "<p/>");
  struct Case {
    const char* name;
    std::vector<std::string> batteries;
    bool pdfOnly;
    bool images;
    bool atomic;
  };
  // A PDF counts neither as an image nor as an atomic result, and a display counts as neither too,
  // but an image OBX makes both answers true. In the fourth case the result and the image sit
  // behind the second OBR, so the first battery remains PDF-only.
  const Case cases[] = {
      {"one PDF", {pdf}, true, false, false},
      {"a PDF attachment", {attachment}, false, false, false},
      {"a PDF and a result", {pdf + kScanAtomic}, false, false, true},
      {"the next battery does not count", {pdf, kScanAtomic + image}, true, false, false},
      {"an image", {display + image}, false, true, true},
      {"a display only", {display}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7ComboBase combo;
    Load(combo, ScanResult("T1", c.batteries));
    // Segments: MSH, PID, OBR: the battery starts at 3.
    EXPECT_EQ(Process->OBRBatteryIsPDFOnly(combo, 3), c.pdfOnly);
    EXPECT_EQ(Process->OBRBatteryContainsImages(combo, 3), c.images);
    EXPECT_EQ(Process->OBRBatteryHasAtomicResults(combo, 3), c.atomic);
  }
}

}  // namespace halyard
