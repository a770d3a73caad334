// Formatted text into rich text and back: highlighting, lines, runs, damaged input, selections.
#include "controls_ui/HL7FTtoUIParser.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "ControlsUiTestSupport.h"
#include "controls_ui/WPHL7RichEdit.h"
#include "core/Exception.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The document as text: bold runs in [], paragraphs joined by |.
std::string FTParserDescribe(const QTextDocument& document) {
  std::string out;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin()) out += '|';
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
  QTextDocument empty;
  WriteHL7FTToDocument("", empty);
  EXPECT_EQ(empty.blockCount(), 1);
}

TEST_F(FTParserTest, LongRunsAreReportedInPiecesOf1024CharactersWithoutSplittingACharacter) {
  THL7FTtoUIParser parser;
  std::vector<int> runs;
  std::vector<std::string> events;
  parser.OnTextOutput = [&](THL7FTtoUIParser&, const QString& text) {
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
  EXPECT_EQ(runs, (std::vector<int>{1024, 6, 1}));
  EXPECT_EQ(events, (std::vector<std::string>{"text", "text", "bold", "text", "plain"}));
}

TEST_F(FTParserTest, AStyleHandlerCanRefuseTheHighlight) {
  QTextEdit edit;
  THL7FTtoUIParser_ToRichEdit converter(&edit);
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
  cursor.setPosition(1);
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
  THL7FTtoUIParser_ToRichEdit converter(edit.get());
  converter.Convert(
      "\x02"
      "Hi\x03 ");
  EXPECT_EQ(FTParserDescribe(*edit->document()), "[Hi] tail");
  EXPECT_EQ(edit->textCursor().selectionStart(), 1);
  EXPECT_EQ(edit->textCursor().selectionEnd(), 3);
  edit.reset();
  EXPECT_EQ(converter.RichEditControl(), nullptr);
  converter.Convert("no control left");  // must not touch the destroyed edit
}

// Text as the way back gives it: CR LF between lines, a CR LF after the last.
std::string FTParserLines(const std::string& ft) {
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
    EXPECT_EQ(FTParserLines(editor.HL7FreeText()), FTParserLines(ft));
    EXPECT_EQ(FTParserLines(RichEditToHL7FT(editor)), FTParserLines(ft));
  }
}

TEST_F(FTParserTest, TheWayBackReadsTheSelectionOrTheWholeTextAndLeavesTheSelection) {
  TWPHL7RichEdit editor;
  editor.SetHL7FreeText(
      "first \x02"
      "bold\x03 last");
  EXPECT_EQ(FTParserLines(RichEditToHL7FT(editor)),
            "first \x02"
            "bold\x03 last");
  QTextCursor cursor = editor.textCursor();
  cursor.setPosition(6);
  cursor.setPosition(10, QTextCursor::KeepAnchor);
  editor.setTextCursor(cursor);
  EXPECT_EQ(FTParserLines(RichEditToHL7FT(editor)),
            "\x02"
            "bold\x03");
  EXPECT_EQ(editor.textCursor().selectionStart(), 6);
  EXPECT_EQ(editor.textCursor().selectionEnd(), 10);
}

TEST_F(FTParserTest, ClipboardDataIsReadAsRTFThenAsTextElseRefused) {
  QMimeData rtf;
  rtf.setData(QStringLiteral("text/rtf"),
              QByteArray::fromStdString(TWPHL7RichEdit::ConvertFTToRTF("a \x02"
                                                                       "b\x03")));
  rtf.setText(QStringLiteral("ignored"));
  EXPECT_EQ(FTParserLines(MimeDataToHL7FT(rtf)),
            "a \x02"
            "b\x03");
  QMimeData text;
  text.setText(QStringLiteral("as it is\r\n"));
  EXPECT_EQ(MimeDataToHL7FT(text), "as it is\r\n");
  QMimeData picture;
  picture.setData(QStringLiteral("image/png"), QByteArray("x"));
  ExpectRaises<EQDException>([&] { MimeDataToHL7FT(picture); },
                             "IDataObject contains no compatible formats");
}

TEST_F(FTParserTest, PastedPlainTextKeepsItsLines) {
  TWPHL7RichEdit editor;
  QMimeData text;
  text.setText(QStringLiteral("one\ntwo\r\nthree"));
  editor.PasteFrom(text);
  EXPECT_EQ(FTParserDescribe(*editor.document()), "one|two|three");
}

TEST_F(FTParserTest, ClearingBringsTheWritingFontBackWhenTheDefaultIsWingdings) {
  TWPHL7RichEdit editor;
  editor.SetWritingFont(QFont(QStringLiteral("Lucinda Console"), 13));
  editor.document()->setDefaultFont(QFont(QStringLiteral("Wingdings"), 9));
  editor.Clear();
  EXPECT_EQ(editor.document()->defaultFont().family(), QStringLiteral("Lucinda Console"));
  EXPECT_EQ(editor.document()->defaultFont().pointSize(), 13);
  editor.document()->setDefaultFont(QFont(QStringLiteral("Arial"), 9));
  editor.Clear();
  EXPECT_EQ(editor.document()->defaultFont().family(), QStringLiteral("Arial"));
}

}  // namespace
}  // namespace halyard
