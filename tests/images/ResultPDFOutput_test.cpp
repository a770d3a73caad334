// PDF finishing, merging and the RTF route, read back with pdfinfo and pdftotext.
#include "images/ResultPDFOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Streams.h"
#include "core/ebInterface.h"
#include "images/PDFReadBack.h"
#include "rtf/RTFLayoutEngine.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

using namespace halyard;
using namespace halyard::testing;

namespace {

std::string PDFStreamBytes(TMemoryStream& stream) {
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

// The PDF tools read from a path, so a test first puts the finished bytes into the fixture's
// folder.
class ResultPDFTest : public ::testing::Test {
 protected:
  ScopedFolder Folder;
  // Calls that leave out the name share one path, so a loop over cases has to read its file back
  // before the next case saves over it.
  std::string Saved(const std::string& bytes, const std::string& name = "out.pdf") {
    const std::string path = Folder.File(name);
    WriteBytesTo(path, bytes);
    return path;
  }
};

// Stands in for an installed converter: it keeps the RTF it was handed and answers with a real
// one-page PDF, so both the input and the appended output can be checked.
class TRecordingRTFToPDF : public TebInterfacedObject, public virtual IRTFToPDF {
 public:
  std::string Seen;
  void RenderPDF(std::string_view rtf, TStream& stream) override {
    // Copied because the view need not be valid once the call has returned.
    Seen = std::string(rtf);
    const std::string pdf = HandMadePDF("Converted", 1);
    stream.WriteBuffer(pdf.data(), static_cast<std::int64_t>(pdf.size()));
  }
};

// Fails halfway, after writing four bytes, so a caller that passes its own target stream straight
// to the engine would be left with "%PDF" in it.
class TFailingRTFLayoutEngine : public TebInterfacedObject, public virtual IRTFLayoutEngine {
 public:
  int HeightForWidth(std::string_view, int) override { return 0; }
  void RenderPDF(std::string_view, TStream& stream) override {
    stream.WriteBuffer("%PDF", 4);
    throw Exception("layout failed");
  }
  std::string RenderImage(std::string_view, int) override { return {}; }
};

}  // namespace

TEST_F(ResultPDFTest, HttpsLinksBecomeLinkAreasOnTheirPages) {
  // Page numbers count from zero here and from one in what is read back. The test for a link is
  // only that the text begins with "https" in any case, so "httpsish-without-slashes" gets an area
  // while the http and mailto targets do not. Page 5 does not exist in a document of two pages,
  // and its link is dropped without an error.
  const std::vector<TPDFLinkArea> links = {
      {0, 72, 100, 200, 120, "https://lab.example/report?id=1"},
      {1, 72, 100, 200, 120, "HTTPS://LAB.EXAMPLE/UPPER"},
      {1, 72, 200, 200, 220, "httpsish-without-slashes"},
      {0, 72, 300, 200, 320, "http://plain.example/"},
      {0, 72, 400, 200, 420, "mailto:someone@example"},
      {5, 72, 100, 200, 120, "https://no.such.page/"},
  };
  TPDFDocumentInfo info;
  info.CreationDate = "D:20260102030405Z";
  const std::string path = Saved(FinishResultPDF(HandMadePDF("Report", 2), links, info));
  EXPECT_EQ(PDFLinks(path), (std::vector<std::string>{"1\thttps://lab.example/report?id=1",
                                                      "2\tHTTPS://LAB.EXAMPLE/UPPER",
                                                      "2\thttpsish-without-slashes"}));
  EXPECT_EQ(PDFInfoField(path, "Pages"), "2");
  // Title and creator were not set above, so these are the values a caller gets who gives only a
  // creation date.
  EXPECT_EQ(PDFInfoField(path, "Title"), "Generated document");
  EXPECT_EQ(PDFInfoField(path, "Creator"), "Quandrel");
  // Only the year is looked for, because the way a date is printed depends on the reading tool and
  // the time zone.
  EXPECT_NE(PDFInfoField(path, "CreationDate").find("2026"), std::string::npos);
  EXPECT_NE(PDFText(path).find("Report 2"), std::string::npos);
}

TEST_F(ResultPDFTest, AttachmentsFollowTheReportInOrderAndDamagedOnesAreSkipped) {
  // Forty bytes keep the beginning of the PDF but lose the cross-reference table and trailer at
  // its end, which a reader needs to find the pages.
  const std::string cut = HandMadePDF("Cut", 1).substr(0, 40);
  struct Case {
    const char* Name;
    std::vector<TPDFAttachment> Attachments;
    std::vector<std::string> Order;  // page texts in order
    std::vector<std::string> Skipped;
  };
  // HandMadePDF writes its label and the page number on each page, so First with two pages reads
  // "First 1" and "First 2". In the second row the damaged and the empty attachment are reported
  // in the order given, and the good one after them is still merged.
  const Case cases[] = {
      {"two attachments",
       {{"first.pdf", HandMadePDF("First", 2)}, {"second.pdf", HandMadePDF("Second", 1)}},
       {"Report 1", "First 1", "First 2", "Second 1"},
       {}},
      {"a damaged one between",
       {{"first.pdf", HandMadePDF("First", 1)},
        {"broken.pdf", cut},
        {"empty.pdf", ""},
        {"second.pdf", HandMadePDF("Second", 1)}},
       {"Report 1", "First 1", "Second 1"},
       {"broken.pdf", "empty.pdf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto log = MakeRef<TLinesLog>();
    TMemoryStream stream;
    const auto skipped =
        MergePDFAttachments(HandMadePDF("Report", 1), c.Attachments, stream, log.get());
    EXPECT_EQ(skipped, c.Skipped);
    const std::string path = Saved(PDFStreamBytes(stream));
    EXPECT_EQ(PDFInfoField(path, "Pages"), std::to_string(c.Order.size()));
    const std::string text = PDFText(path);
    // Each label is searched from where the one before was found, which turns a search for text
    // into a check of the order. The labels of a row have to differ, since a repeated one would be
    // found again at the same place. After a miss the position stays, so the remaining labels are
    // still checked.
    std::size_t at = 0;
    for (const std::string& page : c.Order) {
      const std::size_t found = text.find(page, at);
      EXPECT_NE(found, std::string::npos) << page;
      if (found != std::string::npos) at = found;
    }
    // Counts the error lines that give a skipped file's name in quotes, as in "broken.pdf"
    // skipped; with no skipped files the count has to be zero.
    std::size_t named = 0;
    for (const TLoggedCall& call : log->Calls())
      for (const std::string& name : c.Skipped)
        if (call.Level == llError &&
            call.Value.find("\"" + name + "\" skipped") != std::string::npos)
          ++named;
    EXPECT_EQ(named, c.Skipped.size());
  }
}

TEST(PDFDocumentInfoFor, LevelAGivesPDFA1bSaidInTheKeywordsAndTheLog) {
  struct Case {
    TPDFConformanceProfile Profile;
    bool PDFA1b;
    const char* Keywords;
    std::size_t Logged;
  };
  // A request for level A is met with the lesser level 1b, and this is not done silently: the
  // keywords travel with the document and one error line goes to the log. Without a profile both
  // stay empty.
  const Case cases[] = {
      {TPDFConformanceProfile::pcpNone, false, "", 0},
      {TPDFConformanceProfile::pcpPDFALevelA, true,
       "PDF/A-1b; level A asked, tagged PDF not written", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.PDFA1b);
    auto log = MakeRef<TLinesLog>();
    const TPDFDocumentInfo info = PDFDocumentInfoFor(c.Profile, log.get());
    EXPECT_EQ(info.PDFA1b, c.PDFA1b);
    EXPECT_EQ(info.Keywords, c.Keywords);
    EXPECT_EQ(info.Title, "Generated document");
    EXPECT_EQ(log->CallsWith(llError, "PDFGeneration").size(), c.Logged);
  }
}

TEST(PDFEngineSetting, LLPDFInAnyCaseElseTheDefaultEachTextLoggedOnce) {
  auto storage = MakeRef<TFakeStorage>();
  TTestServices services;
  services.GlobalStorage = storage;
  StartTestFramework(services);
  struct Case {
    const char* Stored;
    const char* Engine;
  };
  // Only the whole word selects llPDF, so "llPDFLib" falls back to wPDF. The result has one fixed
  // spelling however the setting was typed.
  const Case cases[] = {
      {"LLPDF", "llPDF"}, {"llpdf", "llPDF"}, {"wPDF", "wPDF"}, {"llPDFLib", "wPDF"}, {"", "wPDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored);
    // The stored text changes while the framework keeps running, so the setting has to be read
    // from the storage at each call; an engine remembered from the first row would fail the third.
    storage->WriteString("PDFGeneration", "Engine", c.Stored);
    // The log is new for each row, so it cannot be what remembers that a text was reported.
    // "LLPDF" and "llpdf" each get their own line, which means the texts already reported are told
    // apart by case although the engine choice is not.
    auto log = MakeRef<TLinesLog>();
    EXPECT_EQ(PDFEngineSetting(log.get()), c.Engine);
    EXPECT_EQ(PDFEngineSetting(log.get()), c.Engine);
    std::size_t lines = 0;
    for (const TLoggedCall& call : log->Calls())
      if (call.Value.find("PDF engine \"" + std::string(c.Stored) + "\"") == 0) ++lines;
    // On the first read of the text, not on the second; the empty text (the default) is read
    // by every PDF other tests of the process write, so its line may have come before.
    if (*c.Stored == '\0')
      EXPECT_LE(lines, 1u);
    else
      EXPECT_EQ(lines, 1u);
  }
  StopTestFramework();
}

TEST(ArePDFsPresent, AnyNameEndingInPdfWhateverItsCase) {
  struct Case {
    std::vector<std::string> Names;
    bool Present;
  };
  // The dot is part of the ending: a file named just "pdf" does not count, nor does a name with
  // .pdf in the middle. An empty list gives false.
  const Case cases[] = {
      {{"logo.png", "REPORT.PDF"}, true},
      {{"a.Pdf"}, true},
      {{"pdf", "report.pdf.txt", "x.pd"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Names.empty() ? "none" : c.Names[0]);
    EXPECT_EQ(ArePDFsPresent(c.Names), c.Present);
  }
}

TEST(ChooseDisplayByPrecedence, FirstPrecedenceEntryMatchingAKindDecides) {
  struct Case {
    const char* Name;
    std::vector<std::string> Precedence;
    std::vector<std::string> Kinds;
    bool Before;
    bool After;
  };
  // The order of the precedence list decides, not that of the kinds: in the first row RTF stands
  // before PDF among the kinds, yet PDF is first in the precedence and turns useRTF off. Kinds
  // that the precedence does not mention, such as ATOMIC, have no effect.
  const Case cases[] = {
      {"PDF first although an RTF exists", {"PDF", "RTF"}, {"ATOMIC", "RTF", "PDF"}, true, false},
      {"RTF first, any case", {"rtf", "PDF"}, {"ATOMIC", "PDF", "Rtf"}, false, true},
      {"no match keeps the choice", {"HTML"}, {"ATOMIC", "RTF"}, true, true},
      {"no match keeps it off", {"HTML"}, {"ATOMIC"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Passed in and out: the caller's earlier choice is the starting value and survives when
    // nothing matches.
    bool useRTF = c.Before;
    ChooseDisplayByPrecedence(c.Precedence, c.Kinds, useRTF);
    EXPECT_EQ(useRTF, c.After);
  }
}

TEST(RTF2PDF, ThroughTheInstalledConverterOrTheRTFLayerOrNotAtAll) {
  // Converter and layout engine are process-wide, so both are cleared first, or one installed
  // elsewhere would answer the call that has to fail.
  SetRTFToPDF(nullptr);
  SetRTFLayoutEngine(nullptr);
  TMemoryStream none;
  ExpectRaises<Exception>([&] { RTF2PDF("{\\rtf1 x}", none); },
                          "RTF to PDF conversion not available");
  EXPECT_EQ(none.Size(), 0);

  // The RTF layer's engine once installed; its failure leaves the stream untouched.
  SetRTFLayoutEngine(MakeRef<TFailingRTFLayoutEngine>());
  TMemoryStream failed;
  ExpectRaises<Exception>([&] { RTF2PDF("{\\rtf1 x}", failed); }, "layout failed");
  // The engine had already written four bytes when it threw, so its output must be collected apart
  // and copied to the target only on success.
  EXPECT_EQ(failed.Size(), 0);

  // The failing engine is still installed at this point, so success here also shows that a
  // converter is preferred to the layout engine.
  auto converter = MakeRef<TRecordingRTFToPDF>();
  SetRTFToPDF(converter);
  TMemoryStream stream;
  stream.WriteBuffer("ab", 2);
  RTF2PDF("{\\rtf1 report}", stream);
  EXPECT_EQ(converter->Seen, "{\\rtf1 report}");
  EXPECT_EQ(PDFStreamBytes(stream).substr(0, 7), "ab%PDF-");
  // Both are taken out again, as they would otherwise stay in place for the tests that run after
  // this one in the same process.
  SetRTFToPDF(nullptr);
  SetRTFLayoutEngine(nullptr);
}
