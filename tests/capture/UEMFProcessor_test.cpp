// Text of captured pages: which pieces of which records are reported for a rectangle, the spaces
// put into widely spaced text, glyph indices read back with the page's face, the object table's
// rules, and a page whose records fail halfway.
#include "capture/UEMFProcessor.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include "capture/EMFFontFaces.h"
#include "capture/EMFMetafile.h"
#include "support/EMFPageWriter.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

struct TTextTestPiece {
  std::string Full;
  TRect FullRect;
  std::string Interest;
  TRect InsideRect;
  int FontHeight;
  int SpaceWidth;
};

std::string TextTestRect(const TRect& rect) {
  return "{" + std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "," +
         std::to_string(rect.Right) + "," + std::to_string(rect.Bottom) + "}";
}

// Runs one pass over the page and keeps what it reports.
struct TTextTestPass {
  TTextTestPass(const std::string& page, const TRect& interest) {
    processor.OnStringFound = [this](TEMFProcessor&, const std::string& full, const TRect& fullRect,
                                     const std::string& inside, const TRect& insideRect,
                                     int height, int space) {
      Pieces.push_back({full, fullRect, inside, insideRect, height, space});
    };
    processor.DebugLogging = true;
    processor.OnLogEvent = [this](TEMFProcessor&, const std::string& line) { Log += line; };
    processor.Process(TMetafile(page), dc, interest);
  }
  TMeasuringDC dc;
  TEMFProcessor processor;
  std::vector<TTextTestPiece> Pieces;
  std::string Log;
};

// A page with one font selected: `face` at `height`.
TEMFPageWriter TextTestPage(const std::u16string& face = u"Arial", std::int32_t height = -40) {
  TEMFPageWriter page;
  page.CreateFont(1, height, face);
  page.SelectObject(1);
  return page;
}

TEST(EMFTextExtraction, AdvancedTextReportsTheCharactersInsideAndWhereTheyStand) {
  struct Case {
    const char* Name;
    TRect Interest;
    std::string Inside;
    TRect InsideRect;
  };
  // Eight characters from x = 100 with advances of 20: positions 100, 120, ..., 260.
  const std::vector<Case> cases = {
      {"middle", {130, 0, 190, 1000}, "CDE", {140, 100, 200, 140}},
      {"to the last position", {150, 0, 1000, 1000}, "DEFGH", {160, 100, 260, 140}},
      {"first character only", {100, 0, 101, 1000}, "A", {100, 100, 120, 140}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    TEMFPageWriter page = TextTestPage();
    page.ExtTextOutW({100, 100, 260, 140}, 100, 130, u"ABCDEFGH", 0,
                     std::vector<std::int32_t>(8, 20));
    TTextTestPass pass(page.Finish(), test.Interest);
    ASSERT_EQ(pass.Pieces.size(), 1u);
    EXPECT_EQ(pass.Pieces[0].Full, "ABCDEFGH");
    EXPECT_EQ(TextTestRect(pass.Pieces[0].FullRect), TextTestRect(TRect{100, 100, 260, 140}));
    EXPECT_EQ(pass.Pieces[0].Interest, test.Inside);
    EXPECT_EQ(TextTestRect(pass.Pieces[0].InsideRect), TextTestRect(test.InsideRect));
    EXPECT_EQ(pass.Pieces[0].FontHeight, -40);
    EXPECT_GT(pass.Pieces[0].SpaceWidth, 0);
  }
}

TEST(EMFTextExtraction, VerticalAdvancesMoveCharactersOutOfTheRectangle) {
  TEMFPageWriter page = TextTestPage();
  // The third character and those after it stand 100 units lower.
  page.ExtTextOutW({100, 100, 200, 140}, 100, 130, u"abcd", ETO_PDY, {20, 20, 20, 20},
                   {0, 100, 0, 0});
  TTextTestPass pass(page.Finish(), {0, 0, 1000, 150});
  ASSERT_EQ(pass.Pieces.size(), 1u);
  EXPECT_EQ(pass.Pieces[0].Interest, "ab");
  EXPECT_EQ(TextTestRect(pass.Pieces[0].InsideRect), TextTestRect(TRect{100, 100, 140, 140}));
}

TEST(EMFTextExtraction, WideGapsBecomeSpacesAfterTheCharacter) {
  // Liberation Mono (for Courier New) advances 1229/2048 em: 19.8 units at 33, so the natural
  // advances of the first two characters are 20 and 20.
  struct Case {
    std::vector<std::int32_t> Advances;
    std::string Text;
  };
  const std::vector<Case> cases = {
      {{100, 30, 20}, "a     bc"},  // 100 > trunc(1.5 * 20): 100 div 20 spaces; 30 is not above 30
      {{20, 31, 5000}, "ab c"},       // 31 div 20 = 1; nothing after the last character
      {{20, 20, 20}, "abc"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Text);
    TEMFPageWriter page = TextTestPage(u"Courier New", -33);
    page.ExtTextOutW({100, 100, 400, 140}, 100, 130, u"abc", 0, test.Advances);
    TTextTestPass pass(page.Finish(), {0, 0, 2000, 2000});
    ASSERT_EQ(pass.Pieces.size(), 1u);
    EXPECT_EQ(pass.Pieces[0].Full, test.Text);
    EXPECT_EQ(pass.Pieces[0].Interest, test.Text);
    EXPECT_EQ(pass.Pieces[0].SpaceWidth, 20);
  }
}

TEST(EMFTextExtraction, WholeRecordsAreReportedByTheirBoundsCorner) {
  struct Case {
    const char* Name;
    TRect Bounds;
    bool WithAdvances;
    bool Reported;
  };
  const TRect interest{100, 100, 300, 300};
  const std::vector<Case> cases = {
      {"corner inside", {150, 150, 400, 200}, false, true},
      {"corner on the left and top edges", {100, 100, 120, 120}, false, true},
      {"corner on the right edge", {300, 150, 350, 200}, false, false},
      {"overlapping, corner outside", {50, 150, 400, 200}, false, false},
      {"advances all outside, bounds overlapping", {20, 150, 400, 200}, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    TEMFPageWriter page = TextTestPage();
    page.ExtTextOutW(TEMFTestRect{test.Bounds.Left, test.Bounds.Top, test.Bounds.Right,
                                  test.Bounds.Bottom},
                     test.Bounds.Left, test.Bounds.Bottom, u"Text", 0,
                     test.WithAdvances ? std::vector<std::int32_t>{10, 10, 10, 10}
                                       : std::vector<std::int32_t>{});
    TTextTestPass pass(page.Finish(), interest);
    ASSERT_EQ(pass.Pieces.size(), test.Reported ? 1u : 0u);
    if (test.Reported) {
      EXPECT_EQ(pass.Pieces[0].Interest, "Text");
      EXPECT_EQ(TextTestRect(pass.Pieces[0].InsideRect), TextTestRect(test.Bounds));
    }
  }
}

std::uint16_t TextTestGlyph(const std::string& file, char32_t character) {
  FT_Library library;
  FT_Face face;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
  const auto glyph = static_cast<std::uint16_t>(FT_Get_Char_Index(face, character));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return glyph;
}

TEST(EMFTextExtraction, GlyphIndicesReadBackAsTheirCharactersOrAWhiteSquare) {
  const TFontFaceChoice liberation = ChooseFontFace("Arial", false, false);
  ASSERT_EQ(liberation.Family, "Liberation Sans");
  const std::vector<std::uint16_t> glyphs = {
      TextTestGlyph(liberation.File, 'H'), TextTestGlyph(liberation.File, 'i'),
      TextTestGlyph(liberation.File, ' '), TextTestGlyph(liberation.File, U'\u00E9'), 0xFFF0};
  TEMFPageWriter page = TextTestPage();
  page.ExtTextOutWValues({10, 10, 300, 50}, 10, 40, glyphs, ETO_GLYPH_INDEX);
  page.SmallTextOut(10, 100, ETO_GLYPH_INDEX | ETO_SMALL_CHARS | ETO_NO_RECT,
                    {glyphs[0], glyphs[1]});
  TTextTestPass pass(page.Finish(), {0, 0, 1000, 1000});
  ASSERT_EQ(pass.Pieces.size(), 2u);
  EXPECT_EQ(pass.Pieces[0].Full, "Hi \u25A1\u25A1");
  EXPECT_EQ(pass.Pieces[1].Full, "Hi");
}

TEST(EMFTextExtraction, SmallTextStandsByItsAlignment) {
  struct Case {
    std::uint32_t Align;
    const char* Name;
  };
  for (const Case& test : {Case{0, "top"}, Case{8, "bottom"}, Case{24, "baseline"}}) {
    SCOPED_TRACE(test.Name);
    TEMFPageWriter page = TextTestPage();
    page.SetTextAlign(test.Align);
    page.SmallTextOut(200, 500, ETO_NO_RECT, {'T', 'o', 'p'});
    page.SmallTextOut(200, 600, ETO_SMALL_CHARS, {'B', 'o', 'x'}, {190, 580, 260, 620});
    TTextTestPass pass(page.Finish(), {0, 0, 1000, 1000});
    ASSERT_EQ(pass.Pieces.size(), 2u);
    const TRect& rect = pass.Pieces[0].FullRect;
    EXPECT_EQ(pass.Pieces[0].Full, "Top");
    EXPECT_EQ(rect.Left, 200);
    EXPECT_GT(rect.Right, 200);
    EXPECT_GT(rect.Bottom - rect.Top, 30) << "the extent of 40-unit text";
    if (test.Align == 0) {
      EXPECT_EQ(rect.Top, 500);
    }
    if (test.Align == 8) {
      EXPECT_EQ(rect.Bottom, 500);
    }
    if (test.Align == 24) {
      EXPECT_LT(rect.Top, 500);
      EXPECT_GT(rect.Bottom, 500) << "the descent stands below the baseline";
    }
    EXPECT_EQ(pass.Pieces[1].Full, "Box");
    EXPECT_EQ(TextTestRect(pass.Pieces[1].FullRect), TextTestRect(TRect{190, 580, 260, 620}));
  }
}

TEST(EMFTextExtraction, AnsiTextIsReadInTheAnsiCodePageAndPolyTextIsOnlyCounted) {
  TEMFPageWriter page = TextTestPage();
  page.ExtTextOutA({10, 10, 200, 50}, 10, 40, "caf\xE9");
  page.PolyTextOutW();
  TTextTestPass pass(page.Finish(), {0, 0, 1000, 1000});
  ASSERT_EQ(pass.Pieces.size(), 1u);
  EXPECT_EQ(pass.Pieces[0].Full, "caf\u00E9");
  EXPECT_NE(pass.Log.find("EMF Enumeration Success. 6 records, EMRFTEXTOUTA = 1, "
                          "FEMRFTEXTOUTW = 0, FEMR_POLYTEXTOUTA = 0, FEMR_POLYTEXTOUTW = 1"),
            std::string::npos)
      << pass.Log;
}

TEST(EMFTextExtraction, FailingRecordEndsThePassKeepingEarlierPieces) {
  struct Case {
    const char* Name;
    std::function<void(TEMFPageWriter&)> Bad;
    std::string Failure;
  };
  const std::vector<Case> cases = {
      {"index taken", [](TEMFPageWriter& p) { p.CreateFont(1, -20, u"Arial"); },
       "Object table index 1 is assigned"},
      {"delete index 0", [](TEMFPageWriter& p) { p.DeleteObject(0); },
       "ProcessDeleteObject 0 not allowed"},
      {"delete a stock object", [](TEMFPageWriter& p) { p.DeleteObject(0x8000000D); },
       "Stock object cannot be deleted"},
      {"select index 0", [](TEMFPageWriter& p) { p.SelectObject(0); },
       "object index cannot be zero"},
      {"spool comment of another identifier",
       [](TEMFPageWriter& p) { p.GdiComment(EMFTestU32(0) + "XXXX"); },
       "Unexpected EMFSpoolRecordIdentifier"},
      {"spool comment of 7 bytes",
       // The identifier is there, but the comment's size says 7 bytes.
       [](TEMFPageWriter& p) { p.Raw(70, EMFTestU32(7) + EMFTestU32(0) + "FNOT"); },
       "cbData too small"},
      {"text past its record",
       [](TEMFPageWriter& p) {
         std::string body = EMFTestU32(10) + EMFTestU32(10) + EMFTestU32(50) + EMFTestU32(50) +
                            std::string(12, '\0') + EMFTestU32(10) + EMFTestU32(40) +
                            EMFTestU32(1000000) + EMFTestU32(76) + std::string(20, '\0') +
                            EMFTestU32(0);
         p.Raw(84, body);
       },
       "Record too short"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    TEMFPageWriter page = TextTestPage();
    page.ExtTextOutW({10, 10, 100, 50}, 10, 40, u"before");
    test.Bad(page);
    page.ExtTextOutW({10, 60, 100, 90}, 10, 80, u"after");
    TTextTestPass pass(page.Finish(), {0, 0, 1000, 1000});
    ASSERT_EQ(pass.Pieces.size(), 1u);
    EXPECT_EQ(pass.Pieces[0].Full, "before");
    EXPECT_EQ(pass.processor.LastFailure(), test.Failure);
    EXPECT_NE(pass.Log.find("EMF Enumeration Failure. 5 records"), std::string::npos) << pass.Log;
  }
}

TEST(EMFTextExtraction, RaisingPageHandlerEndsThePassQuietly) {
  TEMFPageWriter page = TextTestPage();
  page.ExtTextOutW({10, 10, 100, 50}, 10, 40, u"first");
  page.ExtTextOutW({10, 60, 100, 90}, 10, 80, u"second");
  page.ExtTextOutW({10, 100, 100, 130}, 10, 120, u"third");
  TMeasuringDC dc;
  TEMFProcessor processor;
  std::vector<std::string> seen;
  processor.OnStringFound = [&](TEMFProcessor&, const std::string& text, const TRect&,
                                const std::string&, const TRect&, int, int) {
    seen.push_back(text);
    if (text == "second") throw std::runtime_error("form field failed");
  };
  EXPECT_NO_THROW(processor.Process(TMetafile(page.Finish()), dc, {0, 0, 1000, 1000}));
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(processor.LastFailure(), "form field failed");
}

TEST(EMFTextExtraction, ObjectTableAndSelection) {
  TEMFProcessor processor;
  EXPECT_EQ(processor.CurrentFontHeight(), 0);
  EXPECT_EQ(processor.CurrentFontTypeface(), "");
  TEMFPageWriter page;
  page.CreateFont(1000, -30, u"Times New Roman");
  page.CreateBrush(2);
  page.SelectObject(1000);
  page.SelectObject(2);
  page.SelectObject(0x80000000);
  page.DeleteObject(5000);
  // A comment of another kind (an EMF+ one) is passed by.
  page.GdiComment(EMFTestU32(0x2B464D45) + "EMF+data");
  page.ExtTextOutW({10, 10, 100, 50}, 10, 40, u"kept font");
  TMeasuringDC dc;
  int height = 0;
  std::string face;
  processor.OnStringFound = [&](TEMFProcessor& sender, const std::string&, const TRect&,
                                const std::string&, const TRect&, int fontHeight, int) {
    height = fontHeight;
    face = sender.CurrentFontTypeface();
  };
  processor.Process(TMetafile(page.Finish()), dc, {0, 0, 1000, 1000});
  EXPECT_EQ(processor.LastFailure(), "");
  EXPECT_EQ(processor.EMFObjectTable().Count(), 1001u);
  EXPECT_EQ(height, -30) << "a brush or stock selection keeps the font";
  EXPECT_EQ(face, "Times New Roman");
  EXPECT_EQ(processor.SelectedObject(), nullptr) << "a stock object is no table entry";

  TEMFOBjectTable table;
  ExpectRaises<EQDException>(
      [&] { table.SetObject(70000, std::make_unique<TEMFObject>(otTPen)); },
      "Object table index 70000 is out of range");
}

TEST(EMFTextExtraction, DeletedSelectedFontFallsBackToTheStockFont) {
  TEMFPageWriter page = TextTestPage();
  page.DeleteObject(1);
  page.ExtTextOutW({10, 10, 100, 50}, 10, 40, u"stock");
  TTextTestPass pass(page.Finish(), {0, 0, 1000, 1000});
  ASSERT_EQ(pass.Pieces.size(), 1u);
  EXPECT_EQ(pass.Pieces[0].FontHeight, 0);
  EXPECT_EQ(pass.processor.LastFailure(), "");
}

// Heights and advances at the edges of their 32 bits are measured without overflow: the font is
// taken at the largest size a page prints, and coordinates stay in their range.
TEST(EMFTextExtraction, ExtremeHeightsAndAdvancesStayInRange) {
  for (std::int32_t height : {-2000000000, 2000000000}) {
    SCOPED_TRACE(height);
    TEMFPageWriter page = TextTestPage(u"Arial", height);
    page.ExtTextOutW({0, 0, 100, 50}, 0, 40, u"abc", 0, {2000000000, 2000000000, 5});
    page.SetTextAlign(24);
    page.SmallTextOut(2147483000, 10, ETO_NO_RECT, {'W', 'W'});
    TTextTestPass pass(page.Finish(), {-2147483647, -2147483647, 2147483647, 2147483647});
    EXPECT_EQ(pass.processor.LastFailure(), "");
    ASSERT_EQ(pass.Pieces.size(), 2u);
    // The third position lies past the range: "ab" is inside, with the gap after "a" held to
    // 4096 spaces however far the advance reaches.
    EXPECT_EQ(pass.Pieces[0].Interest, "a" + std::string(4096, ' ') + "b");
    EXPECT_EQ(pass.Pieces[0].InsideRect.Right, 2147483647);
    EXPECT_EQ(pass.Pieces[1].FullRect.Right, 2147483647);
  }
}

TEST(EMFTextExtraction, PageWithoutSoundHeaderRaises) {
  TMeasuringDC dc;
  TEMFProcessor processor;
  ExpectRaises<Exception>([&] { processor.Process(TMetafile("not a page"), dc, {0, 0, 1, 1}); },
                          "Unable to get enhance metafile header");
}

}  // namespace
}  // namespace halyard
