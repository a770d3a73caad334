// The RTF of report templates written without a rich-text component: paragraphs with their
// alignment, indent and tab stops, bold, italic and sized runs, and merge fields whose name and
// caption the template tools find again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rtf/RTFWriter.h"

namespace halyard {

enum class TRTFParagraphAlign { Left, Right, Center };

// Builds one document from the top; the cursor is always at the end. Text is UTF-8: CR (or CR LF)
// ends the paragraph and starts one with the same properties, LF breaks the line, tab is a tab.
class TRTFTemplateWriter {
 public:
  explicit TRTFTemplateWriter(std::string fontName = "Times New Roman", int pointSize = 12);

  // Empties the document; the character style goes back to the font and size given at creation.
  void Clear();

  // Starts a paragraph (the first call starts the body's first one) with these properties;
  // indent and tab stops in twips.
  void NewParagraph(TRTFParagraphAlign align, int leftIndent = 0,
                    const std::vector<int>& leftTabStops = {});

  void SetBold(bool value);
  void SetItalic(bool value);
  void SetFontSize(int points);
  void SetFont(std::string_view name);

  void Text(std::string_view utf8);
  // "{\field{\*\fldinst MERGEFIELD <name> \* MERGEFORMAT}{\fldrslt «<caption>»}}".
  void Field(std::string_view name, std::string_view caption);

  std::string Document() const { return FWriter.Document(); }

 private:
  // Text without the line controls: ASCII as it is, the rest as "\uN?".
  void PlainText(std::string_view utf8);
  void ApplyCharacterStyle();

  std::string FDefaultFont;
  int FDefaultSize;
  TRTFWriter FWriter;
  bool FInParagraph = false;
  bool FBold = false;
  bool FItalic = false;
  int FPointSize;
  int FFont = 0;
};

}  // namespace halyard
