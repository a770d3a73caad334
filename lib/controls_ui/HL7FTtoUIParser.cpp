#include "controls_ui/HL7FTtoUIParser.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include "convert/RTF2QD.h"
#include "core/Exception.h"
#include "rtf_ui/TextDocumentToRTF.h"

namespace halyard {

// ----------------------------------------------------------------------------
// The walker

namespace {

bool IsFTControl(char16_t unit) {
  return unit == 2 || unit == 3 || unit == 10 || unit == 13;
}

}  // namespace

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
  QString run;
  run.swap(FBuffer);
  FBuffer.reserve(kBufferSize);
  FBuffered = 0;
  TextOutput(run);
}

void THL7FTtoUIParser::TextOutput(const QString& text) {
  if (OnTextOutput) OnTextOutput(*this, text);
}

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

TFTDocumentWriter::TFTDocumentWriter(QTextCursor& cursor)
    : FCursor(cursor),
      FPlain(FTFormat(cursor.charFormat(), 0)),
      FHighlighted(FTFormat(cursor.charFormat(), fsBold)),
      FCurrent(&FPlain) {}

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

void THL7FTtoUIParser_ToRichEdit::Convert(std::string_view ft) {
  QTextEdit* edit = FRichEdit.data();
  if (!edit) {
    THL7FTtoUIParser::Convert(ft);
    return;
  }
  const QTextCursor old = edit->textCursor();
  const int selStart = old.selectionStart();
  const int selLength = old.selectionEnd() - old.selectionStart();
  QTextCursor cursor(edit->document());
  cursor.movePosition(QTextCursor::Start);
  FFormat = FTFormat(cursor.charFormat(), 0);
  FCursor = &cursor;
  cursor.beginEditBlock();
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
  if (doDefault) FFormat = FTFormat(FFormat, style);
  return doDefault;
}

void THL7FTtoUIParser_ToRichEdit::NewParagraph() {
  THL7FTtoUIParser::NewParagraph();
  if (FCursor) FCursor->insertBlock();
}

// ----------------------------------------------------------------------------
// Back to FT

std::string TextDocumentToHL7FT(const QTextDocument& document, bool wordWrap) {
  return rtf2hl7::RTFToHL7FT(TextDocumentToRTF(document), wordWrap);
}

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
  return TextDocumentToHL7FT(*richEdit.document(), true);
}

std::string RichEditToHL7FT(const QTextEdit& richEdit) {
  const QTextCursor cursor = richEdit.textCursor();
  if (cursor.selectionEnd() - cursor.selectionStart() < 1) return RichEditContentToHL7FT(richEdit);
  QTextDocument range;
  range.setDefaultFont(richEdit.document()->defaultFont());
  QTextCursor(&range).insertFragment(cursor.selection());
  return TextDocumentToHL7FT(range, true);
}

}  // namespace halyard
