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

void THL7FTtoUIParser::Convert(std::string_view ft) {
  const QString text = QString::fromUtf8(ft.data(), static_cast<qsizetype>(ft.size()));
  FBuffer.clear();
  FBuffered = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    switch (c.unicode()) {
      case 2:
      case 3:
      case 13:
        Flush();
        ControlCharacter(QString(c));
        break;
      case 10:
        Flush();
        break;
      default:
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
          Append(text.mid(i, 2));
          ++i;
        } else {
          Append(QString(c));
        }
    }
  }
  Flush();
}

void THL7FTtoUIParser::Append(const QString& text) {
  if (FBuffered >= kBufferSize) Flush();
  FBuffer += text;
  ++FBuffered;
}

void THL7FTtoUIParser::Flush() {
  if (FBuffer.isEmpty()) return;
  const QString run = FBuffer;
  FBuffer.clear();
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

void TFTDocumentWriter::TextOutput(const QString& text) {
  THL7FTtoUIParser::TextOutput(text);
  FCursor.insertText(text, *FCurrent);
}

bool TFTDocumentWriter::StyleChange(TFontStyles style) {
  const bool doDefault = THL7FTtoUIParser::StyleChange(style);
  if (doDefault) FCurrent = (style & fsBold) ? &FHighlighted : &FPlain;
  return doDefault;
}

void TFTDocumentWriter::NewParagraph() {
  THL7FTtoUIParser::NewParagraph();
  FCursor.insertBlock();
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

std::string RichEditContentToHL7FT(const QTextEdit& richEdit) {
  QMimeData data;
  data.setData(QStringLiteral("text/rtf"),
               QByteArray::fromStdString(TextDocumentToRTF(*richEdit.document())));
  return MimeDataToHL7FT(data);
}

std::string RichEditToHL7FT(const QTextEdit& richEdit) {
  const QTextCursor cursor = richEdit.textCursor();
  if (cursor.selectionEnd() - cursor.selectionStart() < 1) return RichEditContentToHL7FT(richEdit);
  QTextDocument range;
  range.setDefaultFont(richEdit.document()->defaultFont());
  QTextCursor(&range).insertFragment(cursor.selection());
  QMimeData data;
  data.setData(QStringLiteral("text/rtf"), QByteArray::fromStdString(TextDocumentToRTF(range)));
  return MimeDataToHL7FT(data);
}

}  // namespace halyard
