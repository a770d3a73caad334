// Tests of the RTF import into Qt text documents and of the export back: fixtures to a normalised
// dump, the round trip, the nesting limit, pictures, fields and formatted text.
#include "rtf_ui/RTFToTextDocument.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <fstream>
#include <sstream>

#include "RTFDocumentDump.h"
#include "rtf/RTFExceptions.h"
#include "rtf/RTFGroupState.h"
#include "rtf/RTFWriter.h"
#include "rtf_ui/TextDocumentToRTF.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Checks import and export mainly by comparing dumps: ReadRTFFixture loads a file's bytes,
// DumpOfRTF reads RTF into a new document and dumps it, and the tests compare the result with a
// string written out by hand. One table of fixtures serves both the reading test and the round
// trip, so an entry added there must also survive export. The other tests build small RTF strings
// for damage, extreme numbers, pictures and fields. Sizes in the expected dumps are pixels, at 15
// twips to the pixel.
std::string ReadRTFFixture(const std::string& name) {
  std::ifstream file(std::string(HALYARD_RTF_DATA) + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// Each call starts from an empty document, which matters because a document that already holds
// text keeps its own default font.
std::string DumpOfRTF(std::string_view rtf) {
  QTextDocument document;
  RTFToTextDocument(rtf, document);
  return DumpRTFDocument(document);
}

class RTFImportTest : public ::testing::Test {
 protected:
  // Qt needs its application object before fonts and text documents are used, so it is ensured
  // ahead of each test body.
  void SetUp() override { EnsureApplication(); }
};

struct RTFFixtureCase {
  const char* name;
  const char* dump;
};

// What each fixture reads as. The damaged one keeps what it read and closes what was open.
const RTFFixtureCase kRTFFixtureCases[] = {
    {"formats.rtf",
     "Pc: \"Title\"{pt14,Arial} \" bold\"{b,pt14,Arial}\n"
     "Pr li48 ri24 fi-24 sb8 sa16 tx96: \"italic\"{i,pt14,Arial} \"<tab>\"{pt14,Arial} "
     "\"under\"{u,pt14,Arial} \"gone\"{s,pt14,Arial} \"x\"{pt14,Arial} \"2\"{sup,pt14,Arial} "
     "\"y\"{pt14,Arial} \"3\"{sub,pt14,Arial}\n"
     "Pj: \"red\"{pt14,Arial,fg#ff0000} \"blue\"{pt14,Arial,fg#0000ff,bg#ff0000} "
     "\"<br>next\"{pt14,Arial} \"А\"{pt14,Arial Cyr}\n"
     "Pj page: \"last\"{pt14,Arial}\n"},
    {"unicode.rtf",
     "P: \"a€béc–d😀eé€\xC2\xA0"
     "—\"\n"},
    {"tables.rtf",
     "P: \"Before\"\n"
     "P:\n"
     "T2x2 w100 w200\n"
     " (0,0)\n"
     "  P: \"A1\"\n"
     " (0,1)\n"
     "  P:\n"
     "  T2x2 w50 w50\n"
     "   (0,0)\n"
     "    P: \"N1\"\n"
     "   (0,1)\n"
     "    P: \"N2\"\n"
     "   (1,0)\n"
     "    P: \"N3\"\n"
     "   (1,1)\n"
     "    P:\n"
     "  P: \"after\"\n"
     " (1,0)\n"
     "  P: \"B1\"\n"
     " (1,1)\n"
     "  P: \"B2\"\n"
     "  P: \"B2b\"\n"
     "P: \"After\"\n"
     "P:\n"},
    // A nested row defined after its cells, as word processors write them.
    {"nested.rtf",
     "P:\n"
     "T1x3 w100 w100 w100\n"
     " (0,0)\n"
     "  P: \"A1\"\n"
     " (0,1)\n"
     "  P:\n"
     "  T1x2 w40 w40\n"
     "   (0,0)\n"
     "    P: \"N1\"\n"
     "   (0,1)\n"
     "    P: \"N2\"\n"
     "  P:\n"
     " (0,2)\n"
     "  P: \"C1\"\n"
     "P:\n"},
    // Written by LibreOffice from lo_letter_source.html (soffice --convert-to rtf).
    {"lo_letter.rtf",
     "Pr sa19: \"Northside Pathology<br>12 Harbour Street<br>Newtown 2042\"\n"
     "P sa19: \"Dear Dr Chen,\"\n"
     "P sa19: \"Please find below the results for your patient \" \"Ms Anna Example\"{b} \" (born "
     "03/04/1961), collected on 27/12/2026. Values outside the reference range are shown in \" "
     "\"red\"{b,fg#c00000} \".\"\n"
     "P sa19:\n"
     "T3x3 w91 w109 w100\n"
     " (0,0)\n"
     "  P sa19: \"Test\"{b}\n"
     " (0,1)\n"
     "  P sa19: \"Result\"{b}\n"
     " (0,2)\n"
     "  P sa19: \"Reference\"{b}\n"
     " (1,0)\n"
     "  P sa19: \"Potassium\"\n"
     " (1,1)\n"
     "  P sa19: \"6.1 mmol/L\"{b,fg#c00000}\n"
     " (1,2)\n"
     "  P sa19: \"3.5\xE2\x80\x93"
     "5.2\"\n"
     " (2,0)\n"
     "  P sa19: \"Sodium\"\n"
     " (2,1)\n"
     "  P sa19: \"139 mmol/L\"\n"
     " (2,2)\n"
     "  P sa19: \"135\xE2\x80\x93"
     "145\"\n"
     "P sa19: \"Comment: \" \"repeat potassium within 24 hours.\"{i} \" Caf\xC3\xA9 \xE2\x82\xAC "
     "\xCE\xA9\"\n"
     "P sa19: \"Yours sincerely,\"\n"
     "P sa19: \"Dr M. Rossi\"{u} \", pathologist\"\n"
     "P sa19:\n"},
    {"fields.rtf",
     "P: \"Go \" \"link\"{u,href=http://example.org/a,field=HYPERLINK} \" now.\"\n"
     "P: \"Dear \" \"«PatientName»\"{field=MERGEFIELD} \",\"\n"
     "P: \"shown\"{field=INCLUDEPICTURE} \"dde\"{field=DDEAUTO} \"1.<tab>item\"\n"},
    {"pictures.rtf",
     "P: \"A\" [img 40x20]\n"
     "P: \"B\" [img 4x2]\n"
     "P: \"C\" [img 30x10 box]\n"
     "P: \"Dshape text\"\n"
     "P: \"E\" [img 10x10] \"F\"\n"},
    {"damaged.rtf",
     "P: \"one\"{b}\n"
     "P: \"two big\"{b} \"three \"{b,i}\n"},
};

TEST_F(RTFImportTest, ReadsEachFixtureToItsDump) {
  for (const RTFFixtureCase& test : kRTFFixtureCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(DumpOfRTF(ReadRTFFixture(test.name)), test.dump);
  }
}

TEST_F(RTFImportTest, ExportedDocumentsReadBackToTheSameDump) {
  for (const RTFFixtureCase& test : kRTFFixtureCases) {
    SCOPED_TRACE(test.name);
    QTextDocument document;
    RTFToTextDocument(ReadRTFFixture(test.name), document);
    const std::string rtf = TextDocumentToRTF(document);
    // The export is compared with the hand-written dump and not with a dump of the first document,
    // so an error common to both reads cannot hide.
    EXPECT_EQ(DumpOfRTF(rtf), test.dump) << rtf;
    // A second round changes nothing more.
    QTextDocument again;
    RTFToTextDocument(rtf, again);
    // Here the bytes must match, not just the dump: export has to be stable after one round.
    EXPECT_EQ(TextDocumentToRTF(again), rtf);
  }
}

TEST_F(RTFImportTest, LogsDamageOnceAtLevel3) {
  struct Case {
    std::string rtf;
    const char* what;  // null: nothing is logged
  };
  // The second case has two surplus closing braces and the third leaves two groups open, yet each
  // expects a single entry. In the fourth, \bin9 announces nine bytes where only three follow.
  const Case cases[] = {
      {ReadRTFFixture("damaged.rtf"), "a parameter past 32 bits"},
      {"{\\rtf1 a}}}", "unbalanced braces"},
      {"{\\rtf1{\\b a", "groups left open"},
      {"{\\rtf1\\bin9 ab}", "binary data past the end"},
      {"{\\rtf1 fine}", nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.rtf);
    // A framework for each case, made before the read, keeps the count below to the entries of
    // this one document.
    TUiFramework framework;
    QTextDocument document;
    RTFToTextDocument(test.rtf, document);
    const std::vector<TLoggedCall> calls = framework.Log().CallsWith(3, "RTF document damaged");
    if (!test.what) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Value, test.what);
  }
}

TEST_F(RTFImportTest, GivesAnEmptyDocumentTheDefaultFontAndWritesItAsFontZero) {
  QTextDocument document;
  RTFToTextDocument(ReadRTFFixture("lo_letter.rtf"), document);
  EXPECT_EQ(document.defaultFont().family().toStdString(), "DejaVu Serif");
  EXPECT_EQ(document.defaultFont().pointSize(), 12);
  EXPECT_NE(TextDocumentToRTF(document).find("{\\fonttbl{\\f0\\fnil\\fcharset0 DejaVu Serif;}"),
            std::string::npos);
  // A document that already holds text keeps its own.
  QTextDocument holding;
  // The text has to be there before the import, since it is what makes the document count as not
  // empty.
  holding.setPlainText(QStringLiteral("kept"));
  const QFont before = holding.defaultFont();
  RTFToTextDocument(ReadRTFFixture("lo_letter.rtf"), holding);
  EXPECT_EQ(holding.defaultFont(), before);
}

TEST_F(RTFImportTest, DropsControlCharactersOtherThanTabAndObjectMarksFromText) {
  const std::string rtf(
      "{\\rtf1 a\x01"
      "b\0c\x7F\td\\'07\\u-4?\\u65532?e}",
      34);
  EXPECT_EQ(DumpOfRTF(rtf), "P: \"abc<tab>de\"\n");
}

TEST_F(RTFImportTest, KeepsOneWidthPerColumnWhenRowsDefineFewerCells) {
  // The first row is closed by \nestrow with two cells, the second by \row with three, so the
  // table gets three columns and an empty cell at (0,2). The definition that counts is the later
  // one, with a single edge: 750 / 15 gives 50, and the columns without an edge get 0.
  const std::string rtf =
      "{\\rtf1\\trowd\\cellx1500\\pard\\intbl a\\cell b\\cell"
      "{\\*\\nesttableprops\\trowd\\cellx750\\nestrow}c\\cell d\\cell e\\cell\\row}";
  EXPECT_EQ(DumpOfRTF(rtf),
            "P:\n"
            "T2x3 w50 w0 w0\n"
            " (0,0)\n  P: \"a\"\n (0,1)\n  P: \"b\"\n (0,2)\n  P:\n"
            " (1,0)\n  P: \"c\"\n (1,1)\n  P: \"d\"\n (1,2)\n  P: \"e\"\n"
            "P:\n");
}

TEST_F(RTFImportTest, KeepsColumnWidthsInRangeForExtremeCellEdges) {
  // The edges are the lowest and highest 32-bit values, so their distance does not fit in 32 bits.
  // The widths come out held between 1 and 100000.
  const std::string rtf =
      "{\\rtf1\\trowd\\cellx-2147483648\\cellx2147483647\\pard\\intbl a\\cell b\\cell\\row}";
  const std::string dump = "P:\nT1x2 w1 w100000\n (0,0)\n  P: \"a\"\n (0,1)\n  P: \"b\"\nP:\n";
  EXPECT_EQ(DumpOfRTF(rtf), dump);
  QTextDocument document;
  RTFToTextDocument(rtf, document);
  const std::string written = TextDocumentToRTF(document);
  // Edges add up from the left: 1 * 15 = 15, then (1 + 100000) * 15 = 1500015. Reading them again
  // gives the same widths.
  EXPECT_NE(written.find("\\cellx15\\cellx1500015"), std::string::npos) << written;
  EXPECT_EQ(DumpOfRTF(written), dump);
}

TEST_F(RTFImportTest, RefusesGroupsNestedTooDeeplyKeepingWhatCameBefore) {
  QTextDocument document;
  // With the \rtf1 group already open, these braces make one more open group than the constant.
  const std::string rtf = "{\\rtf1 kept" + std::string(kRTFMaxGroupDepth, '{') + "lost";
  ExpectRaises<ERTFError>([&] { RTFToTextDocument(rtf, document); },
                          "RTF groups nested too deeply");
  // The document lives outside the lambda, so what was read before the exception can still be
  // looked at.
  EXPECT_EQ(document.toPlainText().toStdString(), "kept");
}

// A PNG whose header claims `width` x `height`; its data is cut off after the header.
std::string PNGHeaderClaiming(std::uint32_t width, std::uint32_t height) {
  // Starts from a real 1x1 picture and overwrites only the size and its checksum; the bytes after
  // them stay as they were.
  QByteArray png = RTFTestPNG(1, 1);
  const auto put = [&png](int offset, std::uint32_t value) {
    for (int shift = 0; shift < 4; ++shift) {
      // PNG numbers are stored with the highest byte first, so the lowest goes to offset + 3: 5001
      // is written as 00 00 13 89.
      png[offset + 3 - shift] = static_cast<char>((value >> (8 * shift)) & 0xFF);
    }
  };
  // Width follows 8 bytes of signature, 4 of chunk length and 4 of chunk type, hence offset 16;
  // height comes 4 bytes later.
  put(16, width);
  put(20, height);
  // The header chunk's CRC-32 (type and data, bytes 12 to 28) must match, or no size is read.
  std::uint32_t crc = 0xFFFFFFFF;
  for (int index = 12; index < 29; ++index) {
    crc ^= static_cast<std::uint8_t>(png[index]);
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only for a set bit.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  // The checksum is stored inverted, right after the 17 bytes it covers.
  put(29, ~crc);
  return png.toHex().toStdString();
}

TEST_F(RTFImportTest, ShowsAnEmptyBoxForPicturesTooLargeOrUnreadable) {
  struct Case {
    std::string pict;
    std::string dump;
  };
  // A goal size is in twips: 1500 by 750 gives 100 by 50. Without one, \picw and \pich count as
  // pixels, as in 4x2. The space before the picture data is needed, or digits of the data would be
  // read as part of the number before them.
  const Case cases[] = {
      {"\\pngblip\\picwgoal1500\\pichgoal750 " + PNGHeaderClaiming(8000, 5001),
       "P: [img 100x50 box]\n"},
      {"\\jpegblip\\picwgoal300\\pichgoal300 ffd8ff00", "P: [img 20x20 box]\n"},
      {"\\dibitmap0\\picw4\\pich2 0000", "P: [img 4x2 box]\n"},
      // Sizes of any 32 bits, without a goal size: the largest box, and the default for none.
      {"\\pngblip\\picw200000000\\pich2147483647 00", "P: [img 2000x2000 box]\n"},
      {"\\pngblip\\picw-2147483648\\pich-5 00", "P: [img 100x100 box]\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.pict);
    EXPECT_EQ(DumpOfRTF("{\\rtf1{\\pict" + test.pict + "}}"), test.dump);
  }
}

TEST_F(RTFImportTest, FormattedTextReadsBackWithItsLinesAndBoldRuns) {
  // \x02 and \x03 switch bold on and off, so the space after HIGH belongs to the plain run. The
  // empty line gives a block without runs, and therefore no font in the dump.
  EXPECT_EQ(DumpOfRTF(ConvertFTToRTF("Result:\r\n\x02HIGH\x03 potassium\r\n\r\nend")),
            "P: \"Result:\"{pt10,Courier New}\n"
            "P: \"HIGH\"{b,pt10,Courier New} \" potassium\"{pt10,Courier New}\n"
            "P:\n"
            "P: \"end\"{pt10,Courier New}\n");
}

TEST_F(RTFImportTest, TemplateFieldsKeepTheirInstructionsAndCaptions) {
  struct Marker {
    const char* instruction;
    const char* caption;
  };
  // The captions differ from the field names, so neither can stand in for the other unnoticed. The
  // backslashes, quotes and braces also have to survive escaping in RTF.
  const Marker markers[] = {{"MERGEFIELD PatientName", "\xC2\xABPatientName\xC2\xBB"},
                            {"MERGEFIELD DateOfBirth \\@ \"dd/MM/yyyy\"", "<<DOB>>"},
                            {"MERGEFIELD Result \\* MERGEFORMAT", "{Result}"}};
  TRTFWriter writer("Arial");
  for (const Marker& marker : markers) {
    writer.Text("Field: ");
    writer.OpenDestination("field");
    writer.OpenDestination("fldinst", true);
    writer.Text(marker.instruction);
    writer.CloseGroup();
    writer.OpenDestination("fldrslt");
    writer.Text(marker.caption);
    writer.CloseGroup();
    // The first close ends the result group, this one the field around it; the paragraph must come
    // after both to stay outside the field.
    writer.CloseGroup();
    writer.Paragraph();
  }
  QTextDocument first;
  RTFToTextDocument(writer.Document(), first);
  QTextDocument document;
  // The checks run on a document read from our own export, so a loss in either direction shows.
  RTFToTextDocument(TextDocumentToRTF(first), document);
  QTextBlock block = document.begin();
  for (const Marker& marker : markers) {
    SCOPED_TRACE(marker.instruction);
    ASSERT_TRUE(block.isValid());
    auto fragment = block.begin();
    // Steps over the "Field: " run; the caption is the second fragment of its block.
    ++fragment;
    ASSERT_FALSE(fragment.atEnd());
    EXPECT_EQ(fragment.fragment().text().toStdString(), marker.caption);
    // The whole instruction is compared here, switches included, where a dump would show only its
    // first word.
    EXPECT_EQ(fragment.fragment()
                  .charFormat()
                  .property(kRTFFieldInstructionProperty)
                  .toString()
                  .toStdString(),
              marker.instruction);
    block = block.next();
  }
}

}  // namespace
}  // namespace halyard
