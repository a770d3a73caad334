// Formatted text into rich text and back: highlighting, lines, runs, damaged input, selections.
#include "controls_ui/HL7FTtoUIParser.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ControlsUiTestSupport.h"
#include "config/EditingModelConfig.h"
#include "controls_ui/TextPieces.h"
#include "controls_ui/WPHL7RichEdit.h"
#include "convert/RTF2QD.h"
#include "core/Exception.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "rtf_ui/TextDocumentToRTF.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The document as text: bold runs in [], paragraphs joined by |.
std::string FTParserDescribe(const QTextDocument& document) {
  std::string out;
  // An empty block adds just its separator, so "one|two|" means three blocks with nothing in the
  // last.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin()) out += '|';
    // A fragment is a stretch of one character format. Bold runs in two different formats
    // therefore stay apart, as in "[b][c]".
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const bool bold = fragment.charFormat().fontWeight() >= QFont::Bold;
      const std::string text = fragment.text().toStdString();
      out += bold ? "[" + text + "]" : text;
    }
  }
  return out;
}

std::string FTParserWritten(const std::string& ft) {
  QTextDocument document;
  WriteHL7FTToDocument(ft, document);
  return FTParserDescribe(document);
}

class FTParserTest : public TControlsUiTest {};

// In formatted text \x02 opens a highlight, \x03 closes it and CR ends a line. The literals are
// cut after an escape because a hex escape takes in the hex digits that follow it: \x02 directly
// before B would be read as one number.
TEST_F(FTParserTest, HighlightsLinesAndDamagedInputBecomeTheDocument) {
  const struct {
    const char* name;
    std::string ft;
    std::string expected;
  } cases[] = {
      {"highlight in the middle",
       "A\x02"
       "B\x03"
       "C",
       "A[B]C"},
      {"CR starts a paragraph", "one\rtwo", "one|two"},
      {"LF alone is dropped", "one\ntwo", "onetwo"},
      {"CR LF is one break", "one\r\ntwo\r\n", "one|two|"},
      {"empty text", "", ""},
      {"highlight never closed runs to the end",
       "a\x02"
       "b\rc",
       "a[b]|[c]"},
      {"closing without opening is plain",
       "a\x03"
       "b",
       "ab"},
      {"other control characters stay as text",
       std::string("a\tb\x01"
                   "c",
                   5),
       "a\tb\x01"
       "c"},
      {"bytes that are not UTF-8",
       "a\xff\xfe"
       "b",
       "a\xEF\xBF\xBD\xEF\xBF\xBD"
       "b"},
      {"UTF-8 kept",
       "Z\xC3\xBC"
       "rich \xF0\x9F\x98\x80",
       "Z\xC3\xBC"
       "rich \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FTParserWritten(c.ft), c.expected);
  }
  // The description is the same for no block and for one empty block, so the count is checked
  // separately.
  QTextDocument empty;
  WriteHL7FTToDocument("", empty);
  EXPECT_EQ(empty.blockCount(), 1);
}

// The text is 1000 letters and 30 emoji, 1030 characters in all. The first piece takes the letters
// and 24 emoji, the second the remaining 6, and the highlighted y comes alone.
TEST_F(FTParserTest, LongRunsAreReportedInPiecesOf1024CharactersWithoutSplittingACharacter) {
  THL7FTtoUIParser parser;
  std::vector<int> runs;
  std::vector<std::string> events;
  parser.OnTextOutput = [&](THL7FTtoUIParser&, const QString& text) {
    // Counts code points. By UTF-16 units an emoji would count twice, and the first piece would
    // measure 1048 instead of 1024.
    runs.push_back(static_cast<int>(text.toUcs4().size()));
    events.push_back("text");
  };
  parser.OnStyleChange = [&](THL7FTtoUIParser&, TFontStyles style, bool&) {
    events.push_back(style & fsBold ? "bold" : "plain");
  };
  std::string ft(1000, 'x');
  for (int i = 0; i < 30; ++i) ft += "\xF0\x9F\x98\x80";  // four bytes, two UTF-16 units
  ft +=
      "\x02"
      "y\x03";
  parser.Convert(ft);
  // The six waiting characters are reported before the change to bold, so a handler can apply the
  // style it was last told to the text it receives.
  EXPECT_EQ(runs, (std::vector<int>{1024, 6, 1}));
  EXPECT_EQ(events, (std::vector<std::string>{"text", "text", "bold", "text", "plain"}));
}

TEST_F(FTParserTest, AStyleHandlerCanRefuseTheHighlight) {
  QTextEdit edit;
  THL7FTtoUIParser_ToRichEdit converter(&edit);
  // Clearing doDefault keeps the converter from applying the style itself. The text still arrives,
  // as "ab" with no bold run.
  converter.OnStyleChange = [](THL7FTtoUIParser&, TFontStyles, bool& doDefault) {
    doDefault = false;
  };
  converter.Convert(
      "a\x02"
      "b");
  EXPECT_EQ(FTParserDescribe(*edit.document()), "ab");
}

TEST_F(FTParserTest, RichEditConversionInsertsAtTheStartAndKeepsTheSelectionNumbers) {
  auto edit = std::make_unique<QTextEdit>();
  edit->setPlainText(QStringLiteral("tail"));
  QTextCursor cursor = edit->textCursor();
  // Selects "ai" of "tail", positions 1 to 3.
  cursor.setPosition(1);
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
  THL7FTtoUIParser_ToRichEdit converter(edit.get());
  converter.Convert(
      "\x02"
      "Hi\x03 ");
  EXPECT_EQ(FTParserDescribe(*edit->document()), "[Hi] tail");
  // Three characters went in before the selection, and Qt alone would have moved it to 4 and 6.
  // The converter puts the old numbers back, so they now cover "i " of "Hi ".
  EXPECT_EQ(edit->textCursor().selectionStart(), 1);
  EXPECT_EQ(edit->textCursor().selectionEnd(), 3);
  // The edit goes before the converter does, and the converter must notice: its pointer reads null
  // instead of dangling.
  edit.reset();
  EXPECT_EQ(converter.RichEditControl(), nullptr);
  converter.Convert("no control left");  // must not touch the destroyed edit
}

// Text as the way back gives it: CR LF between lines, a CR LF after the last.
std::string FTParserLines(const std::string& ft) {
  // Reduces both sides of a comparison to CR between lines: "a\r\nb\r\n" and "a\rb" both give
  // "a\rb". Trailing empty lines are lost in this, so a test that cares about them must compare
  // the raw text.
  std::string out;
  for (char c : ft)
    if (c != '\n') out += c;
  while (!out.empty() && out.back() == '\r') out.pop_back();
  return out;
}

TEST_F(FTParserTest, FormattedTextSurvivesTheWayThroughTheDocument) {
  const std::string reports[] = {
      "Potassium \x02"
      "6.1\x03 mmol/L\r\nRepeat tomorrow.",
      "\x02"
      "HEADING\x03\r\n\r\nline two\r\nline three",
      "plain",
  };
  for (const std::string& ft : reports) {
    SCOPED_TRACE(ft);
    TWPHL7RichEdit editor;
    editor.SetHL7FreeText(ft);
    // The editor's own property and the free function are two ways out of the same document, and
    // both must give back what was loaded.
    EXPECT_EQ(FTParserLines(editor.HL7FreeText()), FTParserLines(ft));
    EXPECT_EQ(FTParserLines(RichEditToHL7FT(editor)), FTParserLines(ft));
  }
}

TEST_F(FTParserTest, TextSavedAndLoadedAgainKeepsItsLines) {
  const char* typed[] = {"one line", "two\nlines", "a blank\n\nline between", ""};
  for (const char* text : typed) {
    SCOPED_TRACE(text);
    TWPHL7RichEdit editor;
    editor.setPlainText(QString::fromUtf8(text));
    // Taken raw, without FTParserLines, because the break after the last line is the point here:
    // if loading made an empty line of it, the text would grow with each save and load.
    const std::string saved = editor.HL7FreeText();
    for (int round = 0; round < 3; ++round) {
      TWPHL7RichEdit again;
      again.SetHL7FreeText(saved);
      EXPECT_EQ(again.toPlainText(), editor.toPlainText()) << round;
      EXPECT_EQ(again.HL7FreeText(), saved) << round;
    }
  }
}

TEST_F(FTParserTest, TheWayBackReadsTheSelectionOrTheWholeTextAndLeavesTheSelection) {
  TWPHL7RichEdit editor;
  editor.SetHL7FreeText(
      "first \x02"
      "bold\x03 last");
  // Nothing is selected yet, so the whole text is read.
  EXPECT_EQ(FTParserLines(RichEditToHL7FT(editor)),
            "first \x02"
            "bold\x03 last");
  QTextCursor cursor = editor.textCursor();
  // The highlight marks take no positions in the document: "first " fills 0 to 5, and "bold" lies
  // between 6 and 10.
  cursor.setPosition(6);
  cursor.setPosition(10, QTextCursor::KeepAnchor);
  editor.setTextCursor(cursor);
  EXPECT_EQ(FTParserLines(RichEditToHL7FT(editor)),
            "\x02"
            "bold\x03");
  // The conversion may not move the selection the user has made.
  EXPECT_EQ(editor.textCursor().selectionStart(), 6);
  EXPECT_EQ(editor.textCursor().selectionEnd(), 10);
}

// Paragraphs of runs, a run in [] bold and one in {} bold and italic (a format of its own), as
// the document's way back meets them.
void FTParserFillDocument(QTextDocument& document, const std::vector<std::u16string>& paragraphs) {
  QTextCursor cursor(&document);
  // The weight is stated, so that a plain run typed after a bold one does not take over its
  // weight.
  QTextCharFormat plain;
  plain.setFontWeight(QFont::Normal);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  QTextCharFormat boldItalic = bold;
  boldItalic.setFontItalic(true);
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    // A new document already has one block, so a break goes between paragraphs and not before the
    // first.
    if (i > 0) cursor.insertBlock();
    // Set back for each paragraph: a bracket left open does not carry bold into the next one.
    const QTextCharFormat* format = &plain;
    QString run;
    // Must run before the format changes, otherwise the characters gathered so far would be
    // inserted in the format of the run that follows them.
    const auto flush = [&] {
      if (!run.isEmpty()) cursor.insertText(run, *format);
      run.clear();
    };
    for (const char16_t unit : paragraphs[i]) {
      if (unit == u'[' || unit == u'{' || unit == u']' || unit == u'}') {
        flush();
        // Either closing bracket returns to plain, so runs do not nest: "a[b]{c}" is plain, bold
        // and bold italic side by side.
        format = unit == u'[' ? &bold : unit == u'{' ? &boldItalic : &plain;
        continue;
      }
      run += QChar(unit);
    }
    flush();
  }
}

// The reference for the comparisons below: the document is written as RTF, and that RTF is read
// back as formatted text.
std::string FTParserThroughRTF(const QTextDocument& document, bool wordWrap) {
  return rtf2hl7::RTFToHL7FT(TextDocumentToRTF(document), wordWrap);
}

// The document's FT is what its RTF converts to, however it is made, wrapped and unwrapped.
void ExpectFTAsThroughRTF(const QTextDocument& document) {
  for (const bool wrap : {true, false}) {
    SCOPED_TRACE(wrap ? "wrapped" : "unwrapped");
    EXPECT_EQ(TextDocumentToHL7FT(document, wrap), FTParserThroughRTF(document, wrap));
  }
}

TEST_F(FTParserTest, TheDocumentsFTIsWhatItsRTFConvertsTo) {
  const std::u16string longLine =
      u"Line 12: Serum potassium [6.1] mmol/L (3.5 - 5.2), collected 08:30, reported by the lab.";
  const std::u16string spaced =
      u"Result    of  the   test   is   [normal]   and   needs   no   further   action   at   all.";
  // The rows go where a direct conversion could part from the RTF reader: breaks in long lines,
  // blank paragraphs, characters outside Windows-1252, halves of surrogate pairs and text the
  // reader itself changes.
  const struct {
    const char* name;
    std::vector<std::u16string> paragraphs;
  } cases[] = {
      {"empty document", {u""}},
      {"plain and bold", {u"first [bold] last", u"[all bold]", u"x"}},
      {"adjacent bold runs of two formats", {u"a[b]{c}[d]e"}},
      {"bold run at the edges", {u"[start] mid [end]"}},
      {"empty paragraphs between, before and after",
       {u"", u"", u"one", u"", u"two", u"", u"", u"", u"", u"", u"three", u"", u""}},
      {"blank paragraphs", {u"one", u"   ", u"____", std::u16string(120, u' '), u"two"}},
      {"long lines: single blanks, surplus blanks, underscores",
       {longLine, spaced, std::u16string(90, u'x'), u"__" + std::u16string(100, u'_') + u"a"}},
      {"leading blanks with markers",
       {u"[  ]" + longLine, u"  [x]" + spaced, u"[ ] " + std::u16string(90, u'y'),
        u"[   " + spaced + u"]"}},
      {"line separators",
       {u"one\u2028two", u"[bold\u2028still bold]", u"\u2028", longLine + u"\u2028"}},
      {"Windows-1252 characters", {u"caf\u00E9 \u20AC5 \u2013 \u201Cq\u201D \u00A0nbsp \u0081"}},
      {"characters past Windows-1252",
       {u"\u2011 \u2002 \u200B \u2032 \u4E2D\u6587 \u03A9 \uFFFD \u2029"}},
      {"surrogates",
       {u"emoji \U0001F600 ok", u"lone \xD800 high", u"lone \xDC00 low", u"end \xD83D"}},
      {"control characters and the object replacement", {u"a\x01" u"b\x7F c\uFFFCd\x1B"}},
      {"text before the header end is dropped", {u"header //endheader body", u"rest"}},
      {"the bullet text the reader rewrites", {u"item u8226 ? and U8226 ?"}},
      {"tabs", {u"a\tb [c\td]", std::u16string(40, u'z') + u"\t" + std::u16string(60, u'w')}},
      {"RTF specials", {u"back\\slash and braces"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument document;
    FTParserFillDocument(document, c.paragraphs);
    ExpectFTAsThroughRTF(document);
  }
}

TEST_F(FTParserTest, DocumentsTheDirectWayDoesNotTakeGiveTheirRTFsFT) {
  QTextDocument centred;
  FTParserFillDocument(centred, {u"left", u"centred", u"left again"});
  QTextBlockFormat centre;
  centre.setAlignment(Qt::AlignHCenter);
  // The alignment is set on the middle paragraph alone, so it stands between two ordinary ones.
  QTextCursor(centred.findBlockByNumber(1)).setBlockFormat(centre);
  ExpectFTAsThroughRTF(centred);

  QTextDocument table;
  FTParserFillDocument(table, {u"before"});
  QTextCursor cursor(&table);
  cursor.movePosition(QTextCursor::End);
  QTextTable* cells = cursor.insertTable(2, 2);
  // One of the four cells gets text; the others stay empty and must come out as the RTF way gives
  // them.
  cells->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("cell"));
  ExpectFTAsThroughRTF(table);

  QTextDocument oddFont;
  FTParserFillDocument(oddFont, {u"text"});
  QTextCharFormat font;
  // The family name contains the bullet text the reader rewrites, so here the rewriting can touch
  // the font's name as well as the words.
  font.setFontFamilies({QStringLiteral("u8226 ?")});
  // A new cursor stands at position 0, so this run goes in front of "text".
  QTextCursor(&oddFont).insertText(QStringLiteral("u8226 x"), font);
  ExpectFTAsThroughRTF(oddFont);
}

// Paragraphs of runs, each in a format named by a letter: 'd' the document's own, 'p' plain,
// 'i' italic, 'u' underlined in red, 'f' another font and size, 'b' bold, 'e' bold italic,
// 'o' a font whose name the reader rewrites, 'l' a field's result.
using FTParserRuns = std::vector<std::pair<char, std::u16string>>;

// Starts from an empty format and sets just the properties named. 'i' and 'p' are therefore
// different formats although neither is bold, which gives neighbouring runs that the formatted
// text must not tell apart.
QTextCharFormat FTParserRunFormat(char name) {
  QTextCharFormat format;
  switch (name) {
    case 'p': format.setFontWeight(QFont::Normal); break;
    case 'i': format.setFontItalic(true); break;
    case 'u':
      format.setFontUnderline(true);
      format.setForeground(QColor(Qt::red));
      break;
    case 'f':
      format.setFontFamilies({QStringLiteral("Courier New")});
      format.setFontPointSize(14);
      break;
    case 'b': format.setFontWeight(QFont::Bold); break;
    case 'e':
      format.setFontWeight(QFont::Bold);
      format.setFontItalic(true);
      break;
    case 'o': format.setFontFamilies({QStringLiteral("u8226 ?")}); break;
    // Marks the run as the result of a PAGE field; the text inserted with it is what the field
    // shows.
    case 'l': format.setProperty(kRTFFieldInstructionProperty, QStringLiteral("PAGE")); break;
    default: break;
  }
  return format;
}

void FTParserFillRuns(QTextDocument& document, const std::vector<FTParserRuns>& paragraphs) {
  QTextCursor cursor(&document);
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    // Both formats are passed, because a block inserted without them would take over those at the
    // cursor. An entry without runs leaves an empty paragraph.
    if (i > 0) cursor.insertBlock(QTextBlockFormat(), FTParserRunFormat('d'));
    for (const auto& [name, text] : paragraphs[i])
      cursor.insertText(QString::fromStdU16String(text), FTParserRunFormat(name));
  }
}

// The document written straight from its blocks, where it is, is what its RTF converts to;
// `direct` tells the documents it must take.
void ExpectDirectFTAsThroughRTF(const QTextDocument& document, bool direct) {
  for (const bool wrap : {true, false}) {
    SCOPED_TRACE(wrap ? "wrapped" : "unwrapped");
    // The result is empty when the direct way declines a document. The width is passed as a number
    // here: the configured one when wrapping, the unwrapped length otherwise.
    const std::optional<std::string> ft = PlainDocumentToHL7FT(
        document, rtf2hl7::TRTFReaderSettings::FromFramework(),
        wrap ? rtf2hl7::RTFLineWidthSetting() : rtf2hl7::kRTFUnwrappedLineLength);
    // Checked both ways: a declined document would otherwise pass unnoticed, since the comparison
    // below it is then skipped.
    EXPECT_EQ(ft.has_value(), direct);
    if (ft) { EXPECT_EQ(*ft, FTParserThroughRTF(document, wrap)); }
    // This has to match the RTF way whether or not the direct way took the document.
    EXPECT_EQ(TextDocumentToHL7FT(document, wrap), FTParserThroughRTF(document, wrap));
  }
}

TEST_F(FTParserTest, DocumentsOfManyFormatsGiveTheirRTFsFT) {
  const std::u16string spaced = u"Result    of  the   test   is   normal   and   needs   no   "
                                u"further   action   at   all,   none.";
  // The rows part things that belong together across formats: a line to be wrapped, a surrogate
  // pair, the header's end mark. The long line is cut at 20 and at 53 (20 + 33), so its three
  // pieces join without a gap.
  const struct {
    const char* name;
    std::vector<FTParserRuns> paragraphs;
    // False for the last three rows: the rewritten font name, the field and the tab.
    bool direct;
  } cases[] = {
      {"plain formats side by side",
       {{{'p', u"one "}, {'i', u"two"}, {'u', u" three "}, {'f', u"four"}}, {{'d', u"five"}}},
       true},
      {"empty paragraphs among formats",
       {{}, {{'i', u"x"}}, {}, {}, {{'f', u"y"}, {'p', u"z"}}, {}, {}, {}, {}, {{'u', u"w"}}, {}},
       true},
      {"a long line cut into formats",
       {{{'p', spaced.substr(0, 20)}, {'i', spaced.substr(20, 33)}, {'u', spaced.substr(53)}},
        {{'f', std::u16string(50, u'x')}, {'p', std::u16string(50, u'y')}}},
       true},
      {"characters past ASCII at the edges of formats",
       {{{'p', u"caf\u00E9"}, {'i', u"\u20AC5 \u2013"}, {'u', u"\u4E2D\u2028\u6587"}},
        {{'f', u"\uFFFCobject\u00A0"}, {'p', u"\x01 \x7F"}}},
       true},
      {"a surrogate pair parted between two formats",
       {{{'p', u"emoji \xD83D"}, {'i', u"\xDE00 parted"}}, {{'u', u"\U0001F600 whole"}}},
       true},
      {"a surrogate pair parted between plain and bold",
       {{{'p', u"emoji \xD83D"}, {'b', u"\xDE00 parted"}}, {{'b', u"\xD83D"}, {'p', u"\xDE00"}}},
       true},
      {"surrogates in one format", {{{'p', u"\U0001F600 and \xD800 lone"}}, {{'i', u"x"}}}, true},
      {"bold across paragraphs, a paragraph of bold alone, empty ones between",
       {{{'p', u"start "}, {'b', u"bold"}},
        {{'b', u"still bold"}},
        {},
        {{'b', u"and"}, {'p', u" end"}},
        {},
        {{'e', u"x"}},
        {}},
       true},
      {"the header end parted between formats",
       {{{'p', u"head //end"}, {'i', u"header body"}}, {{'u', u"rest"}}},
       true},
      {"bold among plain formats", {{{'p', u"a "}, {'b', u"B"}, {'i', u" c"}, {'e', u"D"}}}, true},
      {"bold in one paragraph of many",
       {{{'i', u"one"}}, {{'p', u"two "}, {'b', u"three"}}, {{'f', u"four"}}},
       true},
      {"a font the reader rewrites", {{{'p', u"text "}, {'o', u"u8226 x"}}}, false},
      {"a field", {{{'p', u"page "}, {'l', u"7"}}}, false},
      {"a tab in a plain format", {{{'p', u"a"}, {'i', u"b\tc"}}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument document;
    FTParserFillRuns(document, c.paragraphs);
    ExpectDirectFTAsThroughRTF(document, c.direct);
  }
}

// Text units as they are, those past ASCII in hex.
void FTParserAppendUnits(std::string& out, std::u16string_view units) {
  for (const char16_t unit : units) {
    if (unit >= 0x20 && unit < 0x7F)
      out += static_cast<char>(unit);
    else
      out += "<" + QString::number(unit, 16).toStdString() + ">";
  }
}

// The document's blocks and runs as QTextBlock and its iterator give them: per block its format
// number, then each run's format number and text.
std::string FTParserBlocksDescribed(const QTextDocument& document) {
  std::string out;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // The numbers index the document's own collection of formats, so two walks over one document
    // can be compared by them.
    out += "|" + std::to_string(block.blockFormatIndex()) + ":";
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      out += "(" + std::to_string(fragment.charFormatIndex()) + ")";
      FTParserAppendUnits(out, fragment.text().toStdU16String());
    }
  }
  return out;
}

// The same as the piece table's walk gives them.
std::string FTParserPiecesDescribed(const QTextDocument& document) {
  std::string out;
  TTextBlockRuns blocks(document);
  TTextPieces::TBlock block;
  TTextBlockRuns::TRun run;
  // NextRun gives the runs of the block that NextBlock gave last, so the inner loop has to finish
  // before the next block is asked for.
  while (blocks.NextBlock(block)) {
    out += "|" + std::to_string(block.Format) + ":";
    while (blocks.NextRun(run)) {
      out += "(" + std::to_string(run.Format) + ")";
      FTParserAppendUnits(out, run.Text);
    }
  }
  // A walk that gave up would otherwise look like a shorter document; the mark makes the
  // descriptions differ and names the cause.
  if (blocks.Failed()) out += "|failed";
  return out;
}

// True when two fragments next to each other in the document, in one format and neither a
// separator, hold text apart in the buffer: a run of the walk gathered from pieces.
bool FTParserPiecesGathered(const QTextDocument& document) {
  TTextPieces pieces(document);
  TTextPieces::TFragment fragment;
  TTextPieces::TFragment last;
  // A paragraph separator is a fragment of one character, U+2029. It ends a run, so a gap in the
  // buffer beside it does not count.
  const auto separator = [](const TTextPieces::TFragment& f) {
    return f.Length == 1 && *f.Text == u'\u2029';
  };
  bool first = true;
  while (pieces.NextFragment(fragment)) {
    // Compares addresses: text that continues in the buffer starts where the last fragment ended.
    // After "typed " is inserted into "first plain ", the document goes from "first " to "typed ",
    // but the new text lies at the buffer's end, so the addresses do not meet.
    if (!first && fragment.Format == last.Format && !separator(fragment) && !separator(last) &&
        fragment.Text != last.Text + last.Length)
      return true;
    first = false;
    last = fragment;
  }
  return false;
}

// Edits put text at the buffer's end, wherever it goes in the document, and undo leaves the
// buffer as it was: the walk reads the document's order, runs of one format gathered across
// pieces of the buffer, and gives what the blocks give, as FT what the RTF converts to.
TEST_F(FTParserTest, EditedDocumentsAreWalkedInTheirOrderAndGiveTheirRTFsFT) {
  // Returns an edit to be run later. The arguments are captured by value because the returned
  // function outlives this call.
  const auto insert = [](int position, const char16_t* text, char format) {
    return [=](QTextDocument& document) {
      QTextCursor cursor(&document);
      cursor.setPosition(position);
      // Format 0 types in the format the cursor finds at that position, as a user would; a letter
      // gives the text a format of its own.
      if (format == 0)
        cursor.insertText(QString::fromStdU16String(text));
      else
        cursor.insertText(QString::fromStdU16String(text), FTParserRunFormat(format));
    };
  };
  const auto remove = [](int from, int to) {
    return [=](QTextDocument& document) {
      QTextCursor cursor(&document);
      // Positions count the separator between two paragraphs as one character, so a range across
      // it joins them.
      cursor.setPosition(from);
      cursor.setPosition(to, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    };
  };
  const auto embolden = [](int from, int to) {
    return [=](QTextDocument& document) {
      QTextCursor cursor(&document);
      cursor.setPosition(from);
      cursor.setPosition(to, QTextCursor::KeepAnchor);
      // Merging sets the weight and leaves the other properties of the runs as they are.
      cursor.mergeCharFormat(FTParserRunFormat('b'));
    };
  };
  const auto breakAt = [](int position) {
    return [=](QTextDocument& document) {
      QTextCursor cursor(&document);
      cursor.setPosition(position);
      cursor.insertBlock();
    };
  };
  const auto undo = [](QTextDocument& document) { document.undo(); };
  const auto redo = [](QTextDocument& document) { document.redo(); };
  // Typed at many places, in turn plain and bold, each word where the one before it went.
  const auto typedAbout = [](QTextDocument& document) {
    QTextCursor cursor(&document);
    for (int i = 0; i < 24; ++i) {
      // The last character counted is the final paragraph's end, so the remainder stays within the
      // document as it grows. With four paragraphs of 85 characters, "w0 " goes to 0 and makes 88,
      // and the next word goes to 37 % 87 = 37.
      cursor.setPosition((i * 37) % (document.characterCount() - 1));
      // Words 0, 3, 6 and so on are bold, the two after each of them plain.
      cursor.insertText(QStringLiteral("w%1 ").arg(i), FTParserRunFormat(i % 3 ? 'p' : 'b'));
      // Breaks the paragraph after words 4, 9, 14 and 19.
      if (i % 5 == 4) cursor.insertBlock();
    }
  };
  using TEdit = std::function<void(QTextDocument&)>;
  // The positions in the edits count on this text: plain from 0, bold from 12, plain again from
  // 16, 27 characters in all. A second such paragraph starts at 28, so its bold word is at 40 to
  // 44 and position 42 is inside it.
  const FTParserRuns line = {{'p', u"first plain "}, {'b', u"bold"}, {'p', u" last plain"}};
  const struct {
    const char* name;
    std::vector<FTParserRuns> paragraphs;
    // Applied in this order to the filled document; a later position counts on what the earlier
    // edits left.
    std::vector<TEdit> edits;
    bool gathered;  // a run is gathered from pieces of the buffer
  } cases[] = {
      {"typed into the middle of a run", {line, line}, {insert(6, u"typed ", 0)}, true},
      {"bold typed into the middle of plain", {line}, {insert(3, u"B", 'b')}, false},
      {"bold typed into the middle of bold", {line, line}, {insert(42, u"B", 'b')}, true},
      {"plain typed into the middle of bold", {line}, {insert(14, u"p", 'p')}, false},
      {"typed at the start and the end",
       {line, {}},
       {insert(0, u"start ", 0), insert(24, u" end", 'b')},
       true},
      {"a paragraph broken in a bold run", {line}, {breakAt(14)}, false},
      {"a bold run typed across a new paragraph",
       {line, line},
       {insert(30, u"x", 'b'), breakAt(31), insert(31, u"y", 'b')},
       true},
      {"two paragraphs joined", {line, {{'b', u"second"}}}, {remove(20, 30)}, false},
      {"a bold range set and undone", {line}, {embolden(2, 20), undo}, false},
      {"a bold range set over an edit",
       {line, line},
       {insert(5, u"new ", 'i'), embolden(2, 40)},
       false},
      {"an insertion undone", {line}, {insert(6, u"gone ", 'b'), undo}, false},
      {"an insertion undone and done again", {line}, {insert(6, u"back ", 'b'), undo, redo}, false},
      {"a removal undone", {line, line}, {remove(3, 30), undo}, false},
      {"a surrogate pair typed apart",
       {{{'p', u"pair: , done"}}},
       {insert(6, u"\xDE00", 'b'), insert(6, u"\xD83D", 'p')},
       true},
      {"empty paragraphs made and removed",
       {line, {}, line},
       {breakAt(5), breakAt(5), remove(28, 29), undo},
       false},
      {"typed about", {line, line, {}, line}, {typedAbout}, true},
      {"typed about, then half of it undone",
       {line, line, {}, line},
       {typedAbout, undo, undo, undo},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument document;
    FTParserFillRuns(document, c.paragraphs);
    for (const TEdit& edit : c.edits) edit(document);
    // Confirms that the edits gave the buffer the shape the row is meant for. Without it, a row
    // could pass without a gathered run ever being walked.
    EXPECT_EQ(FTParserPiecesGathered(document), c.gathered);
    // Block by block and run by run, the two walks must agree on format numbers and text.
    EXPECT_EQ(FTParserPiecesDescribed(document), FTParserBlocksDescribed(document));
    ExpectDirectFTAsThroughRTF(document, true);
  }
}

// The document keeps the formats it once held: bold typed and taken away again leaves plain
// text only, bold typed over leaves one bold character.
TEST_F(FTParserTest, FormatsTheDocumentNoLongerUsesChangeNothing) {
  // "before " is seven characters and the bold word four. With 0 the range 7 to 11 removes the
  // whole word; with 1 it ends at 10 and leaves the bold "d".
  for (const int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    QTextDocument document;
    FTParserFillRuns(document, {{{'p', u"before "}, {'b', u"bold"}, {'i', u" after"}}, {}});
    QTextCursor cursor(&document);
    cursor.setPosition(7);
    cursor.setPosition(11 - keep, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    ExpectDirectFTAsThroughRTF(document, true);
    // Without the word, the blank before it and the blank after it meet, which gives the two
    // blanks in the second text.
    const std::string expected = keep ? "before \x02"
                                        "d\x03 after"
                                      : "before  after";
    EXPECT_EQ(FTParserLines(TextDocumentToHL7FT(document, true)), expected);
  }
}

TEST_F(FTParserTest, TheDocumentsFTFollowsTheReadersSettings) {
  QTextDocument document;
  // Holds characters that a substitution might replace, such as dashes and curly quotes, beside a
  // bold run for the skip list.
  FTParserFillDocument(document, {u"plain [bold] \u2013 \u2011 \u00A9 \u2018q\u2019", u"two"});
  FrameworkConfig()->EditingConfig()->SetRTF_To_FT_PerformCharacterSubstitutions(true);
  ExpectFTAsThroughRTF(document);
  FrameworkConfig()->EditingConfig()->SetRTF_To_FT_PerformCharacterSubstitutions(false);
  // A word to skip could take a run's group away.
  Framework()->GlobalStorage()->WriteString("RTF", "SKIP", "pntext");
  ExpectFTAsThroughRTF(document);
  // With B in the list, the group of the bold run is left out. The expected text below therefore
  // has no "bold", just the two blanks that stood around it.
  Framework()->GlobalStorage()->WriteString("RTF", "SKIP", "pntext; B");
  ExpectFTAsThroughRTF(document);
  EXPECT_EQ(FTParserLines(TextDocumentToHL7FT(document, true)),
            "plain  \xE2\x80\x93 "
            "\xE2\x80\x91 \xC2\xA9 \xE2\x80\x98q\xE2\x80\x99\rtwo");
  // Takes the words out again, so that whoever reads this storage next does not skip bold runs.
  Framework()->GlobalStorage()->WriteString("RTF", "SKIP", "");
}

TEST_F(FTParserTest, ClipboardDataIsReadAsRTFThenAsTextElseRefused) {
  QMimeData rtf;
  rtf.setData(QStringLiteral("text/rtf"),
              QByteArray::fromStdString(TWPHL7RichEdit::ConvertFTToRTF("a \x02"
                                                                       "b\x03")));
  // Text is offered beside the RTF, so the result shows which of the two is preferred.
  rtf.setText(QStringLiteral("ignored"));
  EXPECT_EQ(FTParserLines(MimeDataToHL7FT(rtf)),
            "a \x02"
            "b\x03");
  QMimeData text;
  text.setText(QStringLiteral("as it is\r\n"));
  // Plain text is handed on unchanged, with its closing CR LF.
  EXPECT_EQ(MimeDataToHL7FT(text), "as it is\r\n");
  QMimeData picture;
  picture.setData(QStringLiteral("image/png"), QByteArray("x"));
  // A type that is neither RTF nor text raises; an empty result could be mistaken for an empty
  // clipboard text.
  ExpectRaises<EQDException>([&] { MimeDataToHL7FT(picture); },
                             "IDataObject contains no compatible formats");
}

TEST_F(FTParserTest, PastedPlainTextKeepsItsLines) {
  TWPHL7RichEdit editor;
  QMimeData text;
  // A lone LF is dropped when formatted text is read, so pasting this unchanged as formatted text
  // would run "one" and "two" together. Pasting has to take both kinds of break as a new
  // paragraph.
  text.setText(QStringLiteral("one\ntwo\r\nthree"));
  editor.PasteFrom(text);
  EXPECT_EQ(FTParserDescribe(*editor.document()), "one|two|three");
}

TEST_F(FTParserTest, ClearingBringsTheWritingFontBackWhenTheDefaultIsWingdings) {
  TWPHL7RichEdit editor;
  editor.SetWritingFont(QFont(QStringLiteral("Lucinda Console"), 13));
  editor.document()->setDefaultFont(QFont(QStringLiteral("Wingdings"), 9));
  // Clearing exchanges the default font here because it is Wingdings, in which newly typed words
  // would appear as symbols.
  editor.Clear();
  EXPECT_EQ(editor.document()->defaultFont().family(), QStringLiteral("Lucinda Console"));
  EXPECT_EQ(editor.document()->defaultFont().pointSize(), 13);
  // The writing font is still Lucinda Console, yet a default of Arial stays: clearing does not
  // impose the writing font on a document whose font can be read.
  editor.document()->setDefaultFont(QFont(QStringLiteral("Arial"), 9));
  editor.Clear();
  EXPECT_EQ(editor.document()->defaultFont().family(), QStringLiteral("Arial"));
}

}  // namespace
}  // namespace halyard
