// Plain paragraphs of a rich-text document turned into formatted text without the RTF between
// them: the text the RTF conversion gives for the RTF the document writer makes of them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "convert/RTF2HL7.h"

namespace halyard::rtf2hl7 {

// Takes left-aligned paragraphs of runs, each bold or not, and writes what TRTF2QD makes of their
// RTF as TextDocumentToRTF writes it: a run as a group ("\b" when bold), paragraphs ended by
// "\par", a line separator as "\line", characters past ASCII as Windows-1252 escapes or "\u".
// It refuses what it does not reproduce: tabs, whose columns come from the paragraph's stops, and
// the text "u8226 ?", which the reader rewrites wherever it is.
class TParagraphFTWriter {
 public:
  // `settings` as the converter reads them; `lineLength` the formatted-text line width, or
  // kRTFUnwrappedLineLength without word wrapping.
  TParagraphFTWriter(const TRTFReaderSettings& settings, int lineLength);

  // False when the settings' words to skip hold a word of the RTF, which could take a run's
  // group away.
  bool Usable() const { return FUsable; }
  void Reserve(std::size_t bytes) { FOut.reserve(bytes); }

  // A run of text as the document holds it (UTF-16); false for a tab, after which the writer
  // takes nothing more.
  bool Run(std::u16string_view text, bool bold);
  // The paragraph ends ("\par").
  void EndParagraph() { EndSection(false); }
  // The formatted text; nothing when the reader would have rewritten the text.
  std::optional<std::string> Finish();

 private:
  const char16_t* AppendPlain(const char16_t* begin, const char16_t* end);
  void AppendCharacter(char32_t character);
  void EndSection(bool lineFollows);

  bool Rewritten() const;

  bool FUsable;
  bool FSubstitutions;
  int FLineLength;
  // The formatted text so far, the paragraph being read at its end (from FStart, with the bold
  // markers): a paragraph is finished where it stands.
  std::string FOut;
  std::size_t FStart = 0;
  std::size_t FCodePoints = 0;  // of the paragraph being read
  // Empty paragraphs count only between paragraphs with output, at most three in a row: those
  // since the last paragraph with output start at FEmptyStart and go if none follows.
  std::size_t FEmptyStart = 0;
  int FEmptyCount = 0;
  bool FHadOutput = false;
};

}  // namespace halyard::rtf2hl7
