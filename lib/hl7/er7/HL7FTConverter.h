// Formatted text (FT) escapes of HL7 values: decoding escaped text into display text (layout
// commands, highlight markers, hexadecimal characters, word wrap that keeps web addresses whole)
// and encoding plain text into escaped text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hl7/HL7Exceptions.h"

namespace halyard {

// The escape codes, in the order of the converter's code table (a code's position is its value).
enum class TFormattedText {
  ftSkipLine,
  ftBreak,
  ftFillWrap,
  ftNoFillWrap,
  ftIndent,
  ftTempIndent,
  ftSkipRight,
  ftCentreNextLine,
  ftHighlight,
  ftEscape,
  ftComponent,
  ftSubComponent,
  ftRepeat,
  ftField,
  ftNormal,
  ftHexadecimal,
  ftLocal,
  ftSingleByte,
  ftMultiByte
};

// Highlight markers in decoded text.
inline constexpr char kFTHighlightOn = '\x02';
inline constexpr char kFTHighlightOff = '\x03';

inline constexpr const char* kCommonHL7SettingsSection = "COMMON_HL7_SETTINGS_SECTION";
inline constexpr const char* kFTWordWrapMaximumCharactersKey = "FT_WORD_WRAP_MAXIMUM_CHARACTERS";
inline constexpr int kFTWordWrapMaximumCharactersDefault = 85;
// Repeat counts taken from message text are bounded so that one value cannot make a decode
// allocate without limit: a line skip makes at most this many lines; indents and spaces are
// bounded by the line length.
inline constexpr int kFTMaximumLineSkip = 100;
// Each command is bounded, but many of them together are not: a decode also has an output budget
// of this many characters per input byte plus one line. Once the decoded text reaches it, the
// rest of the input is kept as it was received, without expanding further commands.
inline constexpr std::size_t kFTDecodeOutputPerInputByte = 32;

// The output budget of decoding `inputSize` bytes with lines of `lineLength` characters.
constexpr std::size_t FTDecodeOutputBudget(std::size_t inputSize, int lineLength) {
  return inputSize * kFTDecodeOutputPerInputByte + static_cast<std::size_t>(lineLength) + 2;
}

// The configured line length of decoded text ("FT_WORD_WRAP_MAXIMUM_CHARACTERS" of
// "COMMON_HL7_SETTINGS_SECTION" in the global settings); the default when the framework is not
// running or the value is below 1.
int FTWordWrapMaximumCharacters();

// Whether TFTConverter::EncodeWrappedPlainText may read 32 bytes at a time where the processor
// has the instructions (allowed unless set otherwise; tests take both roads). Returns the
// setting before.
bool SetFTWrapWideBlocks(bool allowed);

// Whether the segment line `line` reads and writes back whole: its name (its first three bytes,
// as the reader takes them) holds no separator, and every value decodes, split at each separator of
// `delimitors` (as above) the way the field readers split it, wrapped and unwrapped. False, with
// the reason, at the first fault. A store checks the records it reads with it, so that no later
// reader or save meets what it cannot handle. The first two fields of a header line (its
// separators) are no values.
bool SegmentReadsWhole(std::string_view line, std::string_view delimitors, std::string& reason);

// Decodes and encodes the escapes of one set of separators. Not thread-safe: a decode keeps its
// state in the converter.
class TFTConverter {
 public:
  // `delimitors`: field, component, repetition, escape and sub-component separator, in that
  // order (MSH-1 followed by MSH-2); shorter text stands for "|^~\&". Reads the line length once.
  TFTConverter(std::string_view delimitors, bool leaveBoldCode);
  // As above with the line length given (tests and callers that have it already).
  TFTConverter(std::string_view delimitors, bool leaveBoldCode, int lineLength);

  // Display text of escaped text: CR LF between lines, #2/#3 around highlighted text. With
  // `wordWrap` false lines are not wrapped or centred. `errorLocation` is appended in
  // parentheses to the texts of the located errors.
  std::string decodeFT(std::string_view input, bool wordWrap, std::string_view errorLocation = {});
  // The same into `output`, which keeps its room from call to call.
  void decodeFTInto(std::string_view input, bool wordWrap, std::string& output,
                    std::string_view errorLocation = {});
  // The decode of layout commands and word wrap for any text, without the shortcuts decodeFT
  // takes for short and plain text (checks compare the two).
  std::string decodeFTGeneral(std::string_view input, bool wordWrap,
                              std::string_view errorLocation = {});
  // Escaped text of plain text: separators, the escape character and the highlight markers
  // escaped, line breaks as "\.br\", tabs expanded to the next multiple of 8.
  std::string encodeFT(std::string_view input) const;
  // Whether encodeFT would change the text: false when it holds none of the bytes it escapes or
  // expands.
  bool NeedsEncoding(std::string_view input) const;
  // The escaped text of the word-wrapped decode of `input` (encodeFT of decodeFT with word wrap)
  // in one pass, for input that decodes to itself unwrapped: well-formed UTF-8 without the
  // escape character, a separator, a control character or a web address. Its wrap only breaks
  // lines, each break becoming "\.br\". False, `output` unspecified, for any other input.
  bool EncodeWrappedPlainText(std::string_view input, std::string& output) const;
  // The same appended to `output`, which is left as it was (its size too) when false: `input`
  // must not lie in it. Its room grows by WrappedPlainTextRoom(input.size()) for the pass.
  bool AppendWrappedPlainText(std::string_view input, std::string& output) const;
  // The room a pass over `inputSize` bytes writes in: more than its output can take.
  std::size_t WrappedPlainTextRoom(std::size_t inputSize) const;
  // Decodes with "|^~\&", highlight kept, word wrap on, no error location.
  static std::string SingleDecode(std::string_view input);

  // Unwrapped well-formed UTF-8 text whose escapes are highlights, separators, the escape
  // character and line breaks, decoded in one pass exactly as the general decode reads it; false
  // (the output unspecified) for any other text.
  bool QuickDecode(std::string_view input, std::string& output) const;

  int LineLength() const { return FLineLength; }
  char EscChar() const { return FEscChar; }
  void SetEscChar(char value) { FEscChar = value; }
  bool LeaveBoldCodes() const { return FLeaveBoldCodes; }
  void SetLeaveBoldCodes(bool value) { FLeaveBoldCodes = value; }

 private:
  template <class TChar>
  struct TDecodeState;
  struct TPlainScanner;
  struct TPlainWrap;
  void SimpleDecode(std::string_view input, const std::string& errorMessage,
                    std::string& result) const;

  std::string FullDecode(std::string_view input, bool wordWrap, const std::string& errorMessage);

  int FLineLength;
  char FEscChar;
  char FFieldChar;
  char FRepeatChar;
  char FComponentChar;
  char FSubComponentChar;
  bool FLeaveBoldCodes;
};

// The text without the marker characters #2, #3 and #14 to #18.
std::string RemoveFTMarkerChars(std::string_view text);
// The text with unbalanced highlight markers removed and an open highlight closed at the end.
std::string BalanceBoldCodes(std::string_view text);

}  // namespace halyard
