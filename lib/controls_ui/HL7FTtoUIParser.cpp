/*
 * Converts HL7 formatted text (FT) to Qt documents and back. Going in, the base parser cuts the
 * text into runs and control characters and passes them to virtual hooks, which the two writers
 * override: one gathers runs and appends them at a cursor, the other inserts each run at the start
 * of a rich edit. Going back, a document of plain left-aligned paragraphs is written directly, and
 * anything else takes the detour through RTF. Clipboard data and a rich edit's selection end in
 * the same conversions.
 */
#include "controls_ui/HL7FTtoUIParser.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFormat>
#include <QTextFrame>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls_ui/TextPieces.h"
#include "convert/ParagraphFT.h"
#include "convert/RTF2QD.h"
#include "core/Exception.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "rtf_ui/TextDocumentToRTF.h"
#include "ui/PlainText.h"

namespace halyard {

// ----------------------------------------------------------------------------
// The walker

namespace {

// The units that end a run: 2 turns bold on, 3 turns it off, 13 starts a paragraph, and 10 is
// dropped.
bool IsFTControl(char16_t unit) {
  return unit == 2 || unit == 3 || unit == 10 || unit == 13;
}

}  // namespace

// Hands out text and controls in their original order, because the buffer is flushed before each
// control. "A\r\nB" gives TextOutput("A"), NewParagraph, TextOutput("B"): the line feed adds no
// second paragraph, and a line feed on its own adds none at all.
void THL7FTtoUIParser::Convert(std::string_view ft) {
  const QString text = QString::fromUtf8(ft.data(), static_cast<qsizetype>(ft.size()));
  const QChar* data = text.constData();
  const qsizetype size = text.size();
  FBuffer.clear();
  FBuffered = 0;
  qsizetype i = 0;
  while (i < size) {
    const char16_t unit = data[i].unicode();
    if (IsFTControl(unit)) {
      Flush();
      if (unit != 10) ControlCharacter(QString(data[i]));
      ++i;
      continue;
    }
    // A run of ordinary characters goes into the buffer at once, up to the buffer's size.
    if (FBuffered >= kBufferSize) Flush();
    const qsizetype start = i;
    while (i < size && FBuffered < kBufferSize && !IsFTControl(data[i].unicode())) {
      // A surrogate pair counts as one character and is stepped over whole, so a full buffer never
      // cuts it in two. FBuffer can therefore hold more UTF-16 units than kBufferSize.
      const bool pair = data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate();
      i += pair ? 2 : 1;
      ++FBuffered;
    }
    FBuffer.append(data + start, i - start);
  }
  Flush();
}

void THL7FTtoUIParser::Flush() {
  if (FBuffer.isEmpty()) return;
  // The text is taken out before the hook runs, so FBuffer is already empty if TextOutput throws.
  // The swap also gives away the allocation, hence the new reserve.
  QString run;
  run.swap(FBuffer);
  FBuffer.reserve(kBufferSize);
  FBuffered = 0;
  TextOutput(run);
}

void THL7FTtoUIParser::TextOutput(const QString& text) {
  if (OnTextOutput) OnTextOutput(*this, text);
}

// The result is true unless the handler clears doDefault. Overrides call this first and change
// their own format only on true.
bool THL7FTtoUIParser::StyleChange(TFontStyles style) {
  bool doDefault = true;
  if (OnStyleChange) OnStyleChange(*this, style, doDefault);
  return doDefault;
}

void THL7FTtoUIParser::ControlCharacter(const QString& character) {
  if (character == QStringLiteral("\002"))
    StyleChange(fsBold);
  else if (character == QStringLiteral("\003"))
    StyleChange(0);
  else if (character == QStringLiteral("\r"))
    NewParagraph();
}

void THL7FTtoUIParser::NewParagraph() {
  if (OnNewParagraph) OnNewParagraph(*this);
}

// ----------------------------------------------------------------------------
// Writing into a document

namespace {

QTextCharFormat FTFormat(const QTextCharFormat& base, TFontStyles style) {
  QTextCharFormat format = base;
  format.setFontWeight((style & fsBold) ? QFont::Bold : QFont::Normal);
  return format;
}

}  // namespace

// Both formats come from the cursor's format at this moment, so the cursor must be in place before
// the writer is built, and it must outlive the writer. Writing starts plain even where the text at
// the cursor is bold.
TFTDocumentWriter::TFTDocumentWriter(QTextCursor& cursor)
    : FCursor(cursor),
      FPlain(FTFormat(cursor.charFormat(), 0)),
      FHighlighted(FTFormat(cursor.charFormat(), fsBold)),
      FCurrent(&FPlain) {}

// The walk only fills FPending, so the last run needs the Flush here. FCurrent is not reset: a
// second call on the same writer goes on in bold if the first text ended without a 3.
void TFTDocumentWriter::Convert(std::string_view ft) {
  THL7FTtoUIParser::Convert(ft);
  Flush();
}

void TFTDocumentWriter::Flush() {
  if (FPending.isEmpty()) return;
  FCursor.insertText(FPending, *FCurrent);
  FPending.clear();
}

void TFTDocumentWriter::TextOutput(const QString& text) {
  THL7FTtoUIParser::TextOutput(text);
  FPending += text;
}

bool TFTDocumentWriter::StyleChange(TFontStyles style) {
  const bool doDefault = THL7FTtoUIParser::StyleChange(style);
  QTextCharFormat* next = (style & fsBold) ? &FHighlighted : &FPlain;
  if (doDefault && next != FCurrent) {
    // The pending text belongs to the old format and has to be inserted before the switch. A
    // repeated marker causes no split: bold on, "A", bold on, "B" is still one insertion of "AB".
    Flush();
    FCurrent = next;
  }
  return doDefault;
}

void TFTDocumentWriter::NewParagraph() {
  THL7FTtoUIParser::NewParagraph();
  // The cursor makes a paragraph of each separator: one insertion per run of one format,
  // however many lines it spans.
  FPending += QChar::ParagraphSeparator;
}

void WriteHL7FTToDocument(std::string_view ft, QTextDocument& document) {
  QTextCursor cursor(&document);
  // Existing content stays, and the first FT paragraph continues the document's last one. The edit
  // block makes the whole text one undo step.
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  TFTDocumentWriter writer(cursor);
  writer.Convert(ft);
  cursor.endEditBlock();
}

// ----------------------------------------------------------------------------
// Into a rich edit

THL7FTtoUIParser_ToRichEdit::THL7FTtoUIParser_ToRichEdit(QTextEdit* richEdit)
    : FRichEdit(richEdit) {}

// Inserts in front of the edit's existing content and replaces nothing. Without an edit the text
// is still walked, so the handlers run but nothing is written.
void THL7FTtoUIParser_ToRichEdit::Convert(std::string_view ft) {
  QTextEdit* edit = FRichEdit.data();
  if (!edit) {
    THL7FTtoUIParser::Convert(ft);
    return;
  }
  const QTextCursor old = edit->textCursor();
  // Kept as plain numbers because a cursor would move along with the inserted text. A selection of
  // 2 to 5 is 2 to 5 again afterwards, now over the new text if that is long enough.
  const int selStart = old.selectionStart();
  const int selLength = old.selectionEnd() - old.selectionStart();
  QTextCursor cursor(edit->document());
  cursor.movePosition(QTextCursor::Start);
  FFormat = FTFormat(cursor.charFormat(), 0);
  FCursor = &cursor;
  cursor.beginEditBlock();
  // FCursor points at a local and must be null again on every way out, and the edit block must be
  // closed, or the document would stay in the middle of an edit.
  try {
    THL7FTtoUIParser::Convert(ft);
  } catch (...) {
    cursor.endEditBlock();
    FCursor = nullptr;
    throw;
  }
  cursor.endEditBlock();
  FCursor = nullptr;
  // The numbers stay as they were, not shifted by the inserted text.
  QTextCursor restored(edit->document());
  // The count includes the final paragraph separator, so an empty document has count 1 and last
  // position 0. The anchor is set at the lower end, so a selection made backwards comes back as a
  // forward one.
  const int last = edit->document()->characterCount() - 1;
  restored.setPosition(std::min(selStart, last));
  restored.setPosition(std::min(selStart + selLength, last), QTextCursor::KeepAnchor);
  edit->setTextCursor(restored);
}

void THL7FTtoUIParser_ToRichEdit::TextOutput(const QString& text) {
  THL7FTtoUIParser::TextOutput(text);
  if (FCursor) FCursor->insertText(text, FFormat);
}

bool THL7FTtoUIParser_ToRichEdit::StyleChange(TFontStyles style) {
  const bool doDefault = THL7FTtoUIParser::StyleChange(style);
  // Only later insertions are affected. Nothing is pending here, since the walker has already
  // flushed the run before the marker.
  if (doDefault) FFormat = FTFormat(FFormat, style);
  return doDefault;
}

void THL7FTtoUIParser_ToRichEdit::NewParagraph() {
  THL7FTtoUIParser::NewParagraph();
  if (FCursor) FCursor->insertBlock();
}

// ----------------------------------------------------------------------------
// Back to FT

namespace {

// What a character format means to the formatted text.
enum class TFTRunKind : signed char { Unknown, Plain, Bold, Other };

// The reader rewrites "u8226 ?" anywhere in the RTF, the font table included.
bool IsFTRewrittenFont(const QString& family) {
  return family.contains(QLatin1String("8226"));
}

// Other means the run can't be written directly and sends the whole document through RTF. A weight
// below QFont::Bold, such as DemiBold, counts as plain.
TFTRunKind FTRunKind(const QTextCharFormat& format) {
  if (format.isImageFormat()) return TFTRunKind::Other;
  if (!format.property(kRTFFieldInstructionProperty).toString().isEmpty()) return TFTRunKind::Other;
  const QStringList families = format.fontFamilies().toStringList();
  if (!families.isEmpty() && IsFTRewrittenFont(families.first())) return TFTRunKind::Other;
  return format.fontWeight() >= QFont::Bold ? TFTRunKind::Bold : TFTRunKind::Plain;
}

template <class T>
T& FTFormatSlot(std::vector<T>& cache, int formatIndex) {
  // A negative index uses slot 0. New slots hold T{}, which is 0 or Unknown, both meaning not yet
  // looked at. The returned reference holds only until the cache next grows.
  const auto index = static_cast<std::size_t>(std::max(formatIndex, 0));
  if (index >= cache.size()) cache.resize(index + 1, T{});
  return cache[index];
}

// What each character format of the document means, by the number its fragments carry. The
// formats are those the document ever held, in use or not.
void FTRunKindsOfDocument(const QList<QTextFormat>& formats, std::vector<TFTRunKind>& kinds) {
  kinds.assign(static_cast<std::size_t>(formats.size()), TFTRunKind::Unknown);
  for (qsizetype i = 0; i < formats.size(); ++i) {
    if (formats[i].isCharFormat())
      kinds[static_cast<std::size_t>(i)] = FTRunKind(formats[i].toCharFormat());
  }
}

// The format of a number as the document reads it: none past its formats.
QTextFormat FTFormatAt(const QList<QTextFormat>& formats, int index) {
  return index >= 0 && index < formats.size() ? formats[index] : QTextFormat();
}

}  // namespace

// An empty result is not an error: it tells the caller to take the RTF way. Giving up halfway is
// harmless, because the document is only read and the partial text goes with the writer.
std::optional<std::string> PlainDocumentToHL7FT(const QTextDocument& document,
                                                const rtf2hl7::TRTFReaderSettings& settings,
                                                int lineLength) {
  if (!document.rootFrame()->childFrames().isEmpty()) return std::nullopt;
  // Checked apart from the runs, whose formats name only the fonts set on them.
  if (IsFTRewrittenFont(document.defaultFont().family())) return std::nullopt;
  rtf2hl7::TParagraphFTWriter writer(settings, lineLength);
  if (!writer.Usable()) return std::nullopt;
  // The text, and per paragraph its line ends (doubled after a line that does not fit) and a
  // pair of bold markers.
  writer.Reserve(static_cast<std::size_t>(document.characterCount()) +
                 static_cast<std::size_t>(document.blockCount()) * 6);
  const QList<QTextFormat> formats = document.allFormats();
  std::vector<TFTRunKind> runKinds;
  FTRunKindsOfDocument(formats, runKinds);
  std::vector<signed char> alignedBlocks;  // 1 left-aligned, -1 not, 0 not yet looked at
  TTextBlockRuns blocks(document);
  TTextPieces::TBlock block;
  TTextBlockRuns::TRun run;
  bool first = true;
  while (blocks.NextBlock(block)) {
    // Written between paragraphs, not after each: three blocks make two calls.
    if (!first) writer.EndParagraph();
    first = false;
    signed char& left = FTFormatSlot(alignedBlocks, block.Format);
    if (left == 0) {
      const Qt::Alignment alignment =
          FTFormatAt(formats, block.Format).toBlockFormat().alignment() & Qt::AlignHorizontal_Mask;
      // Only centred and right-aligned paragraphs are turned away; justified ones pass as
      // left-aligned.
      left = alignment & (Qt::AlignHCenter | Qt::AlignRight) ? -1 : 1;
    }
    if (left < 0) return std::nullopt;
    while (blocks.NextRun(run)) {
      TFTRunKind& kind = FTFormatSlot(runKinds, run.Format);
      if (kind == TFTRunKind::Unknown)
        kind = FTRunKind(FTFormatAt(formats, run.Format).toCharFormat());
      if (kind == TFTRunKind::Other || !writer.Run(run.Text, kind == TFTRunKind::Bold))
        return std::nullopt;
    }
  }
  // The loop also ends when the walk fails, so the text counts only after this check.
  if (blocks.Failed()) return std::nullopt;
  return writer.Finish();
}

// Most documents are plain paragraphs, written without the RTF between; the rest go through RTF.
std::string TextDocumentToHL7FT(const QTextDocument& document, bool wordWrap) {
  // Serves the direct way only; the RTF conversion gets wordWrap itself.
  const int lineLength =
      wordWrap ? rtf2hl7::RTFLineWidthSetting() : rtf2hl7::kRTFUnwrappedLineLength;
  if (std::optional<std::string> ft = PlainDocumentToHL7FT(
          document, rtf2hl7::TRTFReaderSettings::FromFramework(), lineLength)) {
    return std::move(*ft);
  }
  return rtf2hl7::RTFToHL7FT(TextDocumentToRTF(document), wordWrap);
}

// RTF wins when both forms are offered, and is converted with word wrap. Plain text is returned as
// it is, line feeds included. With neither, it throws.
std::string MimeDataToHL7FT(const QMimeData& data) {
  if (data.hasFormat(QStringLiteral("text/rtf"))) {
    const QByteArray rtf = data.data(QStringLiteral("text/rtf"));
    return rtf2hl7::RTFToHL7FT(std::string_view(rtf.constData(), rtf.size()), true);
  }
  if (data.hasText()) return data.text().toStdString();
  throw EQDException(kNoCompatibleFormats);
}

// The edit's RTF goes straight to the conversion, as pasted RTF would, without the copies a
// clipboard object makes.
std::string RichEditContentToHL7FT(const QTextEdit& richEdit) {
  // The selection plays no part here.
  return TextDocumentToHL7FT(*richEdit.document(), true);
}

// Converts the selection, or the whole content when nothing is selected.
std::string RichEditToHL7FT(const QTextEdit& richEdit) {
  const QTextCursor cursor = richEdit.textCursor();
  if (cursor.selectionEnd() - cursor.selectionStart() < 1) return RichEditContentToHL7FT(richEdit);
  TEmbeddedOnlyTextDocument range;
  // A fragment doesn't bring the default font along, so the scratch document is given the edit's
  // own before the text goes in.
  range.setDefaultFont(richEdit.document()->defaultFont());
  QTextCursor(&range).insertFragment(cursor.selection());
  return TextDocumentToHL7FT(range, true);
}

}  // namespace halyard
