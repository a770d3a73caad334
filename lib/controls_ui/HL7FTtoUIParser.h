// HL7 formatted text (as decoded: character 2 starts highlighting, 3 ends it, 13 starts a line)
// walked into runs and style changes, written into a rich edit, and read back from one.
#pragma once

#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// kNoCompatibleFormats, the text of a paste that offers nothing readable, is the editing
// model's import's.
#include "editing/DataSourceIntf.h"

class QMimeData;
class QTextCursor;
class QTextDocument;
class QTextEdit;

namespace halyard::rtf2hl7 {
struct TRTFReaderSettings;
}

namespace halyard {

// The font styles a style change carries; highlighting is bold.
using TFontStyles = unsigned;
inline constexpr TFontStyles fsBold = 1;

// Walks FT text and reports runs of text and style changes. Runs are cut at 1024 characters (a
// character and its surrogate stay together); character 10 ends a run and is dropped; bytes
// that are not UTF-8 arrive as U+FFFD; other control characters are kept as text.
class THL7FTtoUIParser {
 public:
  static constexpr int kBufferSize = 1024;
  using TTextOutputEvent = std::function<void(THL7FTtoUIParser& sender, const QString& text)>;
  using TStyleChangeEvent =
      std::function<void(THL7FTtoUIParser& sender, TFontStyles style, bool& doDefault)>;

  virtual ~THL7FTtoUIParser() = default;

  TTextOutputEvent OnTextOutput;
  TStyleChangeEvent OnStyleChange;
  // Called at each character 13.
  std::function<void(THL7FTtoUIParser& sender)> OnNewParagraph;

  virtual void Convert(std::string_view ft);

 protected:
  virtual void TextOutput(const QString& text);
  // True when the default action should run.
  virtual bool StyleChange(TFontStyles style);
  // "\002", "\003" or "\r"; anything else is ignored.
  virtual void ControlCharacter(const QString& character);
  virtual void NewParagraph();

 private:
  void Flush();

  QString FBuffer;
  int FBuffered = 0;  // characters in FBuffer (surrogate pairs count once)
};

// Writes FT at a cursor: highlighted runs bold, character 13 a new paragraph. The one writer
// behind the rich edit's conversion and the word-processor control's HL7FreeText.
class TFTDocumentWriter : public THL7FTtoUIParser {
 public:
  explicit TFTDocumentWriter(QTextCursor& cursor);

  void Convert(std::string_view ft) override;

 protected:
  void TextOutput(const QString& text) override;
  bool StyleChange(TFontStyles style) override;
  void NewParagraph() override;

 private:
  void Flush();

  QTextCursor& FCursor;
  QString FPending;  // text of the current format not yet inserted
  QTextCharFormat FPlain;
  QTextCharFormat FHighlighted;
  QTextCharFormat* FCurrent;
};

// Inserts converted FT at the start of a rich edit and keeps the edit's selection numbers.
class THL7FTtoUIParser_ToRichEdit : public THL7FTtoUIParser {
 public:
  explicit THL7FTtoUIParser_ToRichEdit(QTextEdit* richEdit = nullptr);

  // Cleared when the control is destroyed.
  QTextEdit* RichEditControl() const { return FRichEdit.data(); }
  void SetRichEditControl(QTextEdit* richEdit) { FRichEdit = richEdit; }

  void Convert(std::string_view ft) override;

 protected:
  void TextOutput(const QString& text) override;
  bool StyleChange(TFontStyles style) override;
  void NewParagraph() override;

 private:
  QPointer<QTextEdit> FRichEdit;
  QTextCursor* FCursor = nullptr;
  QTextCharFormat FFormat;
};

// The FT of the edit's selection, or of its whole content when nothing is selected: the range
// as RTF through the RTF-to-FT conversion with paragraphs wrapped.
std::string RichEditToHL7FT(const QTextEdit& richEdit);
// The FT of the edit's whole content, whatever is selected.
std::string RichEditContentToHL7FT(const QTextEdit& richEdit);
// FT of clipboard or drag data: "text/rtf" through the conversion with paragraphs wrapped, plain
// text as it is; raises EQDException "IDataObject contains no compatible formats" otherwise.
std::string MimeDataToHL7FT(const QMimeData& data);
// The document's content as FT, as its RTF converts (paragraphs wrapped with `wordWrap`).
std::string TextDocumentToHL7FT(const QTextDocument& document, bool wordWrap);
// The document's FT written straight from its blocks, with the reader's settings and the line
// width (kRTFUnwrappedLineLength without wrapping) given: the text its RTF converts to. Nothing
// when it is more than left-aligned paragraphs of plain and bold text: tables, centred or
// right-aligned paragraphs, pictures, fields, tabs.
std::optional<std::string> PlainDocumentToHL7FT(const QTextDocument& document,
                                                const rtf2hl7::TRTFReaderSettings& settings,
                                                int lineLength);
// `ft` written at the end of `document`.
void WriteHL7FTToDocument(std::string_view ft, QTextDocument& document);

}  // namespace halyard
