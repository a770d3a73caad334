// Report template RTF over the RTF layer's writer, which keeps the escapes and the tables.
#include "hl7client/templates/RTFTemplateWriter.h"

#include <cstdint>

#include "core/Utf8.h"

namespace halyard {

namespace {

constexpr char kTemplateFieldOpenQuote[] = "\xC2\xAB";   // «
constexpr char kTemplateFieldCloseQuote[] = "\xC2\xBB";  // »

}  // namespace

// FWriter is built from FDefaultFont, not the moved-from parameter, so FDefaultFont must be
// declared before FWriter in the class.
TRTFTemplateWriter::TRTFTemplateWriter(std::string fontName, int pointSize)
    : FDefaultFont(std::move(fontName)),
      FDefaultSize(pointSize),
      FWriter(FDefaultFont),
      FPointSize(pointSize) {
  Clear();
}

void TRTFTemplateWriter::Clear() {
  FWriter = TRTFWriter(FDefaultFont);
  // The text colour, black, so that the document carries a colour table after the automatic one.
  FWriter.Color(0, 0, 0);
  FInParagraph = false;
  FBold = false;
  FItalic = false;
  FPointSize = FDefaultSize;
  FFont = 0;
}

void TRTFTemplateWriter::NewParagraph(TRTFParagraphAlign align, int leftIndent,
                                      const std::vector<int>& leftTabStops) {
  // The break is written only between paragraphs, so the first one gets no empty paragraph before
  // it.
  if (FInParagraph) FWriter.Paragraph();
  FInParagraph = true;
  // Resets the paragraph properties, so the previous paragraph's indent and tab stops do not carry
  // over.
  FWriter.Word("pard");
  switch (align) {
    case TRTFParagraphAlign::Left: FWriter.Word("ql"); break;
    case TRTFParagraphAlign::Right: FWriter.Word("qr"); break;
    case TRTFParagraphAlign::Center: FWriter.Word("qc"); break;
  }
  if (leftIndent != 0) FWriter.Word("li", leftIndent);
  for (int stop : leftTabStops) FWriter.Word("tx", stop);
  ApplyCharacterStyle();
}

void TRTFTemplateWriter::ApplyCharacterStyle() {
  FWriter.Word("f", FFont);
  // "\fs" counts half-points: 11 points gives "\fs22". Widening before the multiplication avoids
  // int overflow.
  FWriter.Word("fs", static_cast<std::int64_t>(FPointSize) * 2);
  FWriter.Word(FBold ? "b" : "b0");
  FWriter.Word(FItalic ? "i" : "i0");
}

void TRTFTemplateWriter::SetBold(bool value) {
  FBold = value;
  FWriter.Word(value ? "b" : "b0");
}

void TRTFTemplateWriter::SetItalic(bool value) {
  FItalic = value;
  FWriter.Word(value ? "i" : "i0");
}

void TRTFTemplateWriter::SetFontSize(int points) {
  FPointSize = points;
  FWriter.Word("fs", static_cast<std::int64_t>(points) * 2);
}

void TRTFTemplateWriter::SetFont(std::string_view name) {
  FFont = FWriter.Font(name);
  FWriter.Word("f", FFont);
}

void TRTFTemplateWriter::Text(std::string_view utf8) {
  if (!FInParagraph) NewParagraph(TRTFParagraphAlign::Left);
  std::size_t runStart = 0;
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const char byte = utf8[at];
    // Scanning bytes cannot split a character, as all bytes of a multi-byte UTF-8 sequence are
    // 0x80 or above.
    if (byte != '\r' && byte != '\n' && byte != '\t') continue;
    PlainText(utf8.substr(runStart, at - runStart));
    if (byte == '\t') {
      FWriter.Word("tab");
    } else if (byte == '\n') {
      FWriter.Word("line");
    } else {
      // The next paragraph keeps this one's properties, as "\par" alone does.
      FWriter.Paragraph();
      // CR LF counts as one break: in "a\r\nb" the LF at index 2 is skipped and the next run
      // starts at 3. A lone LF gives "\line" instead.
      if (at + 1 < utf8.size() && utf8[at + 1] == '\n') ++at;
    }
    runStart = at + 1;
  }
  PlainText(utf8.substr(runStart));
}

void TRTFTemplateWriter::PlainText(std::string_view utf8) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    std::size_t asciiEnd = at;
    while (asciiEnd < utf8.size() && static_cast<unsigned char>(utf8[asciiEnd]) < 0x80) ++asciiEnd;
    if (asciiEnd > at) FWriter.Text(utf8.substr(at, asciiEnd - at));
    at = asciiEnd;
    if (at >= utf8.size()) break;
    // Moves `at` past the decoded character, which is what advances the loop here.
    char32_t codePoint = Utf8DecodeNext(utf8, at);
    auto writeUnit = [this](std::uint32_t unit) {
      // RTF's "\uN" is a signed 16-bit number; "?" is the fallback of "\uc1".
      FWriter.Word("u", unit > 0x7FFF ? static_cast<std::int64_t>(unit) - 0x10000 : unit);
      FWriter.Text("?");
    };
    if (codePoint > 0xFFFF) {
      codePoint -= 0x10000;
      writeUnit(0xD800 + (codePoint >> 10));
      writeUnit(0xDC00 + (codePoint & 0x3FF));
    } else {
      writeUnit(codePoint);
    }
  }
}

void TRTFTemplateWriter::Field(std::string_view name, std::string_view caption) {
  if (!FInParagraph) NewParagraph(TRTFParagraphAlign::Left);
  FWriter.OpenDestination("field");
  FWriter.OpenDestination("fldinst", true);
  FWriter.Text("MERGEFIELD ");
  PlainText(name);
  FWriter.Text(" \\* MERGEFORMAT");
  FWriter.CloseGroup();
  FWriter.OpenDestination("fldrslt");
  // The quote marks are two-byte UTF-8, so they go through PlainText and not straight to the
  // writer.
  PlainText(kTemplateFieldOpenQuote);
  PlainText(caption);
  PlainText(kTemplateFieldCloseQuote);
  FWriter.CloseGroup();
  // Closes the outer field group; the close before it ended only the result.
  FWriter.CloseGroup();
}

}  // namespace halyard
