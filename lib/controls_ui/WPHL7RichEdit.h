// The word-processor control over HL7 formatted text: content written from FT, read back as FT
// through RTF, and FT turned into RTF without a window.
#pragma once

#include <QFont>
#include <QTextEdit>
#include <QTextFormat>
#include <string>
#include <string_view>

namespace halyard {

class TWPHL7RichEdit : public QTextEdit {
  Q_OBJECT
 public:
  // Page width of A4 in twips and the default side margins, as stored documents expect them.
  static constexpr int kA4WidthTwips = 11906;
  static constexpr int kDefaultMarginTwips = 900;
  // Characters whose format carries this property (true) are not changed by typing, deleting,
  // cutting or pasting: merged values of a letter.
  static constexpr int kProtectedTextProperty = QTextFormat::UserProperty + 0x4D50;

  explicit TWPHL7RichEdit(QWidget* parent = nullptr);

  // The content as FT (RTF through the conversion, paragraphs not wrapped).
  std::string HL7FreeText() const;
  // Clears, then writes `ft`: highlighted runs bold, character 13 a new paragraph, 10 dropped.
  void SetHL7FreeText(std::string_view ft);
  // `ft` as an RTF document, made in a document without a window.
  static std::string ConvertFTToRTF(std::string_view ft);
  // Nothing to check: Qt documents keep no font table to repair.
  void CheckFontTable() {}
  // Empties the content; a default font that is then empty or "Wingdings" gives way to the
  // writing font the control had before.
  virtual void Clear();

  // Whether an edit at `cursor` would change protected text: a selection holding any, or a
  // position inside a protected run; `before`/`after` count the character a deletion removes.
  static bool TouchesProtectedText(const QTextCursor& cursor, bool before, bool after);

  // Puts clipboard or drag data in place of the selection, as a paste does.
  void PasteFrom(const QMimeData& source);

  // The font the control writes in, kept through Clear.
  QFont WritingFont() const { return FWritingFont; }
  void SetWritingFont(const QFont& font);

 protected:
  // Pasted "text/rtf" comes in as FT (paragraphs wrapped), plain text as it is.
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  // Edits that would change protected text are dropped.
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  QFont FWritingFont;
};

// Sets up a document as the control does: side margins of 900 twips.
void SetupFTDocument(class QTextDocument& document);

}  // namespace halyard
