// Text of captured PDF pages: runs of words with their positions, the rectangle-of-interest rules
// over them, form-field values, and pages that cannot be read.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "capture/CaptureTestPDF.h"
#include "capture/CaptureTestPDFFields.h"
#include "capture/CaptureTestQtPDF.h"
#include "capture/UPDFPageText.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

const TRect kPDFTextWholePage{0, 0, 21000, 29700};

// A font whose characters are all half the size wide and whose space is a quarter of it, so
// that every position on the page can be worked out.
std::string PDFTextEvenFont() {
  std::string widths;
  for (int code = 33; code <= 126; ++code) widths += " 500";
  return "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 "
         "/Widths [250" +
         widths + "] >>";
}

std::string PDFTextEvenPage(const std::string& content, const std::string& pageEntries = "") {
  return CaptureTestPDFPage(content, PDFTextEvenFont(), pageEntries);
}

// Points (from the top-left corner) in the frame unit.
int PDFTextUnits(double points) {
  return static_cast<int>(std::lround(points * 2540.0 / 72.0));
}

std::vector<TCapturedTextPiece> PDFTextPieces(TPDFPageText& page, const TRect& rect) {
  std::vector<TCapturedTextPiece> pieces;
  page.Process(rect, [&](const TCapturedTextPiece& piece) { pieces.push_back(piece); });
  return pieces;
}

std::string PDFTextJoined(const std::vector<TCapturedTextPiece>& pieces) {
  std::string joined;
  for (const TCapturedTextPiece& piece : pieces) joined += "[" + piece.FullText + "]";
  return joined;
}

std::size_t PDFTextOccurrences(const std::vector<TCapturedTextPiece>& pieces,
                               const std::string& text) {
  std::size_t count = 0;
  for (const TCapturedTextPiece& piece : pieces)
    for (std::size_t at = piece.FullText.find(text); at != std::string::npos;
         at = piece.FullText.find(text, at + 1))
      ++count;
  return count;
}

void ExpectPDFTextRect(const TRect& actual, const TRect& expected) {
  EXPECT_EQ(actual.Left, expected.Left);
  EXPECT_EQ(actual.Top, expected.Top);
  EXPECT_EQ(actual.Right, expected.Right);
  EXPECT_EQ(actual.Bottom, expected.Bottom);
}

// Words joined by a space make one run in their font; a gap well beyond a space adds spaces as a
// metafile's advances do, a wider one or another font size parts the words.
TEST(PDFPageText, WordsOfOneBaselineAndFontMakeOneRun) {
  struct Case {
    const char* Content;
    std::vector<std::string> Texts;
    std::vector<int> FontHeights;
    int Right;
  } cases[] = {
      {"BT /F1 10 Tf 72 700 Td (Patient Name) Tj ET", {"Patient Name"}, {-353}, 4568},
      // A gap of 3.7 points is 131 units, not above one and a half spaces (88 units): no space
      // added; 3.75 points (133 units) adds one; 8 points (282 units) adds three.
      {"BT /F1 10 Tf 72 700 Td (Total:) Tj 33.7 0 Td (42) Tj ET", {"Total: 42"}, {-353}, 0},
      {"BT /F1 10 Tf 72 700 Td (Total:) Tj 33.75 0 Td (42) Tj ET", {"Total:  42"}, {-353}, 0},
      {"BT /F1 10 Tf 72 700 Td (Total:) Tj 38 0 Td (42) Tj ET",
       {"Total:    42"},
       {-353},
       PDFTextUnits(120)},
      {"BT /F1 10 Tf 72 700 Td (Total:) Tj 40 0 Td (42) Tj ET", {"Total:", "42"}, {-353, -353}, 0},
      {"BT /F1 10 Tf 72 700 Td (Dr) Tj /F1 12 Tf ( Smith) Tj ET", {"Dr", "Smith"}, {-353, -423}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Content);
    TPDFPageText page(PDFTextEvenPage(c.Content));
    EXPECT_EQ(page.LastFailure(), "");
    const std::vector<TCapturedTextPiece> pieces = PDFTextPieces(page, kPDFTextWholePage);
    ASSERT_EQ(pieces.size(), c.Texts.size()) << PDFTextJoined(pieces);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].FullText, c.Texts[i]);
      EXPECT_EQ(pieces[i].InterestText, c.Texts[i]);
      ExpectPDFTextRect(pieces[i].InterestRect, pieces[i].FullRect);
      EXPECT_EQ(pieces[i].FontHeight, c.FontHeights[i]);
      // The font states its space: a quarter of the size wide, 2.5 points at 10 points.
      EXPECT_EQ(pieces[i].SpaceWidth, PDFTextUnits(-c.FontHeights[i] * 72.0 / 2540.0 / 4));
      const int baseline = PDFTextUnits(842 - 700);
      EXPECT_LT(pieces[i].FullRect.Top, baseline);
      EXPECT_GT(pieces[i].FullRect.Bottom, baseline);
    }
    EXPECT_EQ(pieces.front().FullRect.Left, PDFTextUnits(72));
    if (c.Right != 0) {
      EXPECT_EQ(pieces.front().FullRect.Right, c.Right);
    }
  }
}

// The rectangle of interest takes the characters whose positions lie inside it: positions are
// 72 points for "P", 5 more per character, 2.5 for the space ("Patient Name").
TEST(PDFPageText, TheRectangleOfInterestTakesTheCharactersWhosePositionsLieInside) {
  TPDFPageText page(PDFTextEvenPage("BT /F1 10 Tf 72 700 Td (Patient Name) Tj ET"));
  const std::vector<TCapturedTextPiece> whole = PDFTextPieces(page, kPDFTextWholePage);
  ASSERT_EQ(whole.size(), 1u);
  const TRect bounds = whole.front().FullRect;
  struct Case {
    const char* Name;
    TRect Interest;
    const char* Text;  // null: nothing reported
    int Left;
    int Right;
  } cases[] = {
      {"the second word, to the end",
       {PDFTextUnits(108), 0, 21000, 29700},
       "Name",
       PDFTextUnits(109.5),
       PDFTextUnits(129.5)},
      {"the first four, up to the first position outside",
       {0, 0, PDFTextUnits(90), 29700},
       "Pati",
       PDFTextUnits(72),
       PDFTextUnits(92)},
      {"the first word and its space",
       {0, 0, PDFTextUnits(108), 29700},
       "Patient ",
       PDFTextUnits(72),
       PDFTextUnits(109.5)},
      {"inside the bounds between two positions",
       {PDFTextUnits(72) + 1, 0, PDFTextUnits(77), 29700},
       nullptr,
       0,
       0},
      {"below the run", {0, bounds.Bottom, 21000, 29700}, nullptr, 0, 0},
      {"the run's top is the rectangle's bottom", {0, 0, 21000, bounds.Top}, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TCapturedTextPiece> pieces = PDFTextPieces(page, c.Interest);
    if (!c.Text) {
      EXPECT_TRUE(pieces.empty()) << PDFTextJoined(pieces);
      continue;
    }
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces.front().FullText, "Patient Name");
    ExpectPDFTextRect(pieces.front().FullRect, bounds);
    EXPECT_EQ(pieces.front().InterestText, c.Text);
    ExpectPDFTextRect(pieces.front().InterestRect, {c.Left, bounds.Top, c.Right, bounds.Bottom});
  }
}

// A page drawn by Qt: its composite fonts state no space width, so a space is a quarter of the
// size; runs stand where the painter drew them.
TEST(PDFPageText, APageDrawnByQtGivesItsTextWhereItWasDrawn) {
  const std::vector<TCaptureTestText> texts = {{"Patient Smith", 2000, 3000, 12},
                                               {"Medicare 2123 45670 1", 2000, 5000, 10},
                                               {"Urgent", 12000, 3000, 12, true}};
  TPDFPageText page(CaptureQtPDF(texts));
  const std::vector<TCapturedTextPiece> pieces = PDFTextPieces(page, kPDFTextWholePage);
  ASSERT_EQ(pieces.size(), texts.size()) << PDFTextJoined(pieces);
  for (const TCaptureTestText& text : texts) {
    SCOPED_TRACE(text.Text);
    const auto piece = std::find_if(pieces.begin(), pieces.end(),
                                    [&](const auto& p) { return p.FullText == text.Text; });
    ASSERT_NE(piece, pieces.end()) << PDFTextJoined(pieces);
    EXPECT_NEAR(piece->FullRect.Left, text.X, 2);
    EXPECT_NEAR(piece->FullRect.Right, text.X + CaptureQtTextWidth(text), 3);
    EXPECT_LT(piece->FullRect.Top, text.Baseline);
    EXPECT_GT(piece->FullRect.Bottom, text.Baseline);
    EXPECT_EQ(piece->FontHeight, -PDFTextUnits(text.PointSize));
    EXPECT_EQ(piece->SpaceWidth, PDFTextUnits(text.PointSize / 4.0));
  }
}

// A field's value is a piece at its widget's rectangle, once: not when the page already shows it,
// not when it is empty or hidden.
TEST(PDFPageText, FormFieldValuesArePiecesAtTheirWidgetsOnce) {
  const std::string pdf = CaptureAddPDFTextFields(
      PDFTextEvenPage("BT /F1 10 Tf 72 700 Td (Patient Name) Tj ET"),
      {{"Surname", "Smith", 300, 690, 400, 710, TCaptureTestFieldLook::DrawsNothing},
       {"Given", "Anna", 300, 650, 400, 670, TCaptureTestFieldLook::ShowsValue},
       {"Auto", "Sized", 300, 600, 400, 620, TCaptureTestFieldLook::DrawsNothing, 0, false, 0},
       {"Empty", "", 300, 550, 400, 570, TCaptureTestFieldLook::DrawsNothing},
       {"Hidden", "Secret", 300, 500, 400, 520, TCaptureTestFieldLook::DrawsNothing, 0, true}});
  TPDFPageText page(pdf);
  EXPECT_EQ(page.LastFailure(), "");
  const std::vector<TCapturedTextPiece> pieces = PDFTextPieces(page, kPDFTextWholePage);
  EXPECT_EQ(pieces.size(), 4u) << PDFTextJoined(pieces);
  for (const char* value : {"Patient Name", "Smith", "Anna", "Sized"})
    EXPECT_EQ(PDFTextOccurrences(pieces, value), 1u) << value << PDFTextJoined(pieces);
  EXPECT_EQ(PDFTextOccurrences(pieces, "Secret"), 0u);

  struct Case {
    const char* Value;
    TRect Rect;
    int FontHeight;
  } cases[] = {
      {"Smith",
       {PDFTextUnits(300), PDFTextUnits(842 - 710), PDFTextUnits(400), PDFTextUnits(842 - 690)},
       -PDFTextUnits(12)},
      // A field sizing its text to itself: the rectangle's height.
      {"Sized",
       {PDFTextUnits(300), PDFTextUnits(842 - 620), PDFTextUnits(400), PDFTextUnits(842 - 600)},
       -PDFTextUnits(20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    const auto piece = std::find_if(pieces.begin(), pieces.end(),
                                    [&](const auto& p) { return p.FullText == c.Value; });
    ASSERT_NE(piece, pieces.end());
    ExpectPDFTextRect(piece->FullRect, c.Rect);
    ExpectPDFTextRect(piece->InterestRect, c.Rect);
    EXPECT_EQ(piece->InterestText, c.Value);
    EXPECT_EQ(piece->FontHeight, c.FontHeight);
    EXPECT_EQ(piece->SpaceWidth, PDFTextUnits(-c.FontHeight * 72.0 / 2540.0 / 4));
    // A value is placed only by its rectangle: reported whole when the rectangle of interest
    // holds its top-left corner, else not at all.
    const TRect corner{c.Rect.Left, c.Rect.Top, c.Rect.Left + 1, c.Rect.Top + 1};
    EXPECT_EQ(PDFTextPieces(page, corner).size(), 1u);
    const TRect past{c.Rect.Left + 1, c.Rect.Top, 21000, 29700};
    EXPECT_EQ(PDFTextOccurrences(PDFTextPieces(page, past), c.Value), 0u);
  }
}

// A check box that is on shows its state's name; one that is off, and fields of later pages,
// show nothing.
TEST(PDFPageText, ACheckBoxOnShowsItsStateAndLaterPagesShowNoFields) {
  TCaptureTestField on{"Urgent", "Yes", 300, 690, 320, 710, TCaptureTestFieldLook::DrawsNothing};
  on.CheckBox = true;
  TCaptureTestField off{"Fasting", "Off", 300, 650, 320, 670, TCaptureTestFieldLook::DrawsNothing};
  off.CheckBox = true;
  TCaptureTestField later{
      "Later", "Second page", 300, 600, 400, 620, TCaptureTestFieldLook::DrawsNothing, 1};
  TPDFPageText page(CaptureAddPDFTextFields(CaptureTestPDF(2), {on, off, later}));
  const std::vector<TCapturedTextPiece> pieces = PDFTextPieces(page, kPDFTextWholePage);
  ASSERT_EQ(pieces.size(), 2u) << PDFTextJoined(pieces);
  EXPECT_EQ(pieces[0].FullText, "Page 1");
  EXPECT_EQ(pieces[1].FullText, "Yes");
  ExpectPDFTextRect(pieces[1].FullRect, {PDFTextUnits(300), PDFTextUnits(842 - 710),
                                         PDFTextUnits(320), PDFTextUnits(842 - 690)});
}

// On a turned page the widget's rectangle turns with the page, as the page's own text does.
TEST(PDFPageText, AFieldOnATurnedPageStandsWhereItsAppearanceDoes) {
  for (int rotate : {90, 180, 270}) {
    SCOPED_TRACE(rotate);
    const std::string entries = "/Rotate " + std::to_string(rotate) + " ";
    const std::string shown = CaptureAddPDFTextFields(
        PDFTextEvenPage("", entries),
        {{"Shown", "Shown", 300, 690, 400, 710, TCaptureTestFieldLook::ShowsValue}});
    const std::string hidden = CaptureAddPDFTextFields(
        PDFTextEvenPage("", entries),
        {{"Value", "Value", 300, 690, 400, 710, TCaptureTestFieldLook::DrawsNothing}});
    TPDFPageText shownPage(shown);
    TPDFPageText valuePage(hidden);
    const std::vector<TCapturedTextPiece> text =
        PDFTextPieces(shownPage, {-1000000, -1000000, 1000000, 1000000});
    const std::vector<TCapturedTextPiece> value =
        PDFTextPieces(valuePage, {-1000000, -1000000, 1000000, 1000000});
    ASSERT_EQ(text.size(), 1u);
    ASSERT_EQ(value.size(), 1u);
    const TRect& drawn = text.front().FullRect;
    const TRect& widget = value.front().FullRect;
    EXPECT_GE(drawn.Left, widget.Left);
    EXPECT_LE(drawn.Right, widget.Right);
    EXPECT_GE(drawn.Top, widget.Top);
    EXPECT_LE(drawn.Bottom, widget.Bottom);
  }
}

// A document that cannot be read gives no pieces and logs why.
TEST(PDFPageText, ADamagedDocumentGivesNoPiecesAndALoggedReason) {
  const std::string good = PDFTextEvenPage("BT /F1 10 Tf 72 700 Td (Patient Name) Tj ET");
  const std::string cases[] = {"", "%PDF-1.4\n", "not a PDF at all", good.substr(0, 40),
                               std::string(good.size(), '\0')};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 16));
    TScopedLogFramework framework;
    TPDFPageText page(bytes);
    EXPECT_TRUE(PDFTextPieces(page, kPDFTextWholePage).empty());
    EXPECT_EQ(page.LastFailure().rfind("The PDF cannot be read", 0), 0u) << page.LastFailure();
    const std::vector<TLoggedCall> logged = framework.Log().CallsWith(3, "Print capture: PDF");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged.front().Value, page.LastFailure());
  }
}

// A document that asks for a password to open gives no pieces; one that only restricts what may
// be done with it is read.
TEST(PDFPageText, AnEncryptedDocumentIsReadOnlyWhenItOpensWithoutAPassword) {
  const std::string plain = PDFTextEvenPage("BT /F1 10 Tf 72 700 Td (Patient Name) Tj ET");
  {
    TScopedLogFramework framework;
    TPDFPageText page(CaptureEncryptTestPDF(plain, "user", "owner"));
    EXPECT_TRUE(PDFTextPieces(page, kPDFTextWholePage).empty());
    EXPECT_EQ(page.LastFailure(), "The PDF is encrypted");
    EXPECT_EQ(framework.Log().CallsWith(3, "Print capture: PDF").size(), 1u);
  }
  TPDFPageText page(CaptureEncryptTestPDF(plain, "", "owner"));
  EXPECT_EQ(page.LastFailure(), "");
  const std::vector<TCapturedTextPiece> pieces = PDFTextPieces(page, kPDFTextWholePage);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces.front().FullText, "Patient Name");
  // The font's widths are read through the encryption too.
  EXPECT_EQ(pieces.front().SpaceWidth, PDFTextUnits(2.5));
}

// A handler that fails ends the pass; the pieces before it stay with the caller.
TEST(PDFPageText, AFailingHandlerEndsThePass) {
  TPDFPageText page(
      PDFTextEvenPage("BT /F1 10 Tf 72 700 Td (First) Tj ET "
                      "BT /F1 10 Tf 72 600 Td (Second) Tj ET"));
  std::vector<std::string> seen;
  page.Process(kPDFTextWholePage, [&](const TCapturedTextPiece& piece) {
    seen.push_back(piece.FullText);
    throw std::runtime_error("handler failed");
  });
  EXPECT_EQ(seen, std::vector<std::string>{"First"});
  EXPECT_EQ(page.LastFailure(), "handler failed");
  EXPECT_EQ(PDFTextPieces(page, kPDFTextWholePage).size(), 2u);
}

}  // namespace
}  // namespace halyard
