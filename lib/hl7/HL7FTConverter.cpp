// Formatted-text escapes: the simple decode for short values, the full decode with layout
// commands and word wrap, and the encoder.
#include "hl7/HL7FTConverter.h"

#include <algorithm>
#include <climits>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"

namespace halyard {

namespace {

// Same order as the constructor reads them: field, component, repeat, escape, subcomponent.
constexpr std::string_view kDefaultDelimitors = "|^~\\&";
// The position of a code in this table is cast to TFormattedText, so the order must match that
// enumeration: moving an entry would make its code run another command.
constexpr std::string_view kCodes[] = {"SP", "BR", "FI", "NF", "IN", "TI", "SK", "CE", "H", "E",
                                       "S",  "T",  "R",  "F",  "N",  "X",  "Z",  "C",  "M"};
// Input at most this long without layout or hexadecimal codes takes the simple decode.
constexpr std::size_t kSimpleDecodeLimit = 79;
// The lowest column a wrapped line may break at.
constexpr int kLowestBreakColumn = 41;
constexpr int kMaximumContinuationIndent = 20;
// A hexadecimal character has at most this many digits (U+10FFFF).
constexpr int kMaximumHexDigits = 6;

std::string Located(const char* text, const std::string& errorMessage) {
  return std::string(text) + errorMessage;
}

// The characters that keep a web address going. Space, double quote, angle brackets, backslash,
// caret, backquote, braces, the vertical bar and everything beyond ASCII end it.
bool IsAddressChar(char32_t ch) {
  return ch == '!' || (ch >= '#' && ch <= ';') || ch == '=' || (ch >= '?' && ch <= '[') ||
         ch == ']' || ch == '_' || (ch >= 'a' && ch <= 'z') || ch == '~';
}

// `prefix` must be given in upper case, because only the text is folded before the comparison.
bool StartsWithNoCase(const std::u32string& text, std::size_t pos, std::string_view prefix) {
  if (pos > text.size() || text.size() - pos < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char32_t ch = text[pos + i];
    if (ch > 0x7F || AsciiToUpper(static_cast<char>(ch)) != prefix[i]) return false;
  }
  return true;
}

bool StartsWebAddress(const std::u32string& text, std::size_t pos) {
  // Asked at every character: most are not an "h".
  if (pos >= text.size() || (text[pos] != U'h' && text[pos] != U'H')) return false;
  return StartsWithNoCase(text, pos, "HTTP://") || StartsWithNoCase(text, pos, "HTTPS://");
}

// The full decode works on code points so that a column is one character: a two-byte letter counts
// once towards the line length.
std::u32string ToU32(std::string_view utf8) {
  std::u32string result;
  result.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) result.push_back(Utf8DecodeNext(utf8, pos));
  return result;
}

void AppendU32(std::string& out, const std::u32string& text) {
  for (char32_t ch : text) Utf8Append(out, ch);
}

}  // namespace

int FTWordWrapMaximumCharacters() {
  // The setting lives in the framework's storage, so the default stands in when the framework has
  // stopped, has no storage or shuts down during the read.
  if (IsFrameworkStopped()) return kFTWordWrapMaximumCharactersDefault;
  try {
    TRef<IebStorage> storage = Framework()->GlobalStorage();
    if (!storage) return kFTWordWrapMaximumCharactersDefault;
    int value = storage->ReadInteger(kCommonHL7SettingsSection, kFTWordWrapMaximumCharactersKey,
                                     kFTWordWrapMaximumCharactersDefault);
    // A line length below 1 would wrap every character onto a line of its own without end.
    return value < 1 ? kFTWordWrapMaximumCharactersDefault : value;
  } catch (const EFrameworkShutdown&) {
    return kFTWordWrapMaximumCharactersDefault;
  }
}

TFTConverter::TFTConverter(std::string_view delimitors, bool leaveBoldCode)
    : TFTConverter(delimitors, leaveBoldCode, FTWordWrapMaximumCharacters()) {}

TFTConverter::TFTConverter(std::string_view delimitors, bool leaveBoldCode, int lineLength)
    : FLineLength(lineLength < 1 ? kFTWordWrapMaximumCharactersDefault : lineLength),
      FLeaveBoldCodes(leaveBoldCode) {
  // A set that is too short is replaced as a whole, not filled up: "|^~" gives all five defaults.
  // After this line, indexes 0 to 4 exist.
  if (delimitors.size() < 5) delimitors = kDefaultDelimitors;
  FFieldChar = delimitors[0];
  FComponentChar = delimitors[1];
  FRepeatChar = delimitors[2];
  FEscChar = delimitors[3];
  FSubComponentChar = delimitors[4];
}

std::string TFTConverter::SingleDecode(std::string_view input) {
  TFTConverter converter(kDefaultDelimitors, true);
  return converter.decodeFT(input, true);
}

// ---------------------------------------------------------------------------------------------
// Encoding

std::string TFTConverter::encodeFT(std::string_view input) const {
  std::string result;
  result.reserve(input.size() + input.size() / 4);
  // Column in the encoded text since the last break, needed for tab stops. The characters of an
  // escape count too, its two delimiters included.
  int linePosition = 0;
  auto escaped = [&](const char* code) {
    result += FEscChar;
    result += code;
    result += FEscChar;
    linePosition += static_cast<int>(std::char_traits<char>::length(code)) + 2;
  };
  for (std::size_t i = 0; i < input.size(); ++i) {
    char ch = input[i];
    // A carriage return writes the break, and a line feed does so unless it directly follows one.
    // CR LF therefore gives one break, and CR LF LF gives two.
    if (ch == '\r' || (ch == '\n' && (i == 0 || input[i - 1] != '\r'))) {
      escaped(".br");
      linePosition = 0;
    } else if (ch == '\n') {
      // the line feed of a CR LF pair
    } else if (ch == kFTHighlightOn) {
      escaped("H");
    } else if (ch == kFTHighlightOff) {
      escaped("N");
    } else if (ch == FEscChar) {
      escaped("E");
    } else if (ch == FComponentChar) {
      escaped("S");
    } else if (ch == FSubComponentChar) {
      escaped("T");
    } else if (ch == FFieldChar) {
      escaped("F");
    } else if (ch == FRepeatChar) {
      escaped("R");
    } else if (ch == '\t') {
      // Fills up to the next multiple of eight: at position 3 a tab becomes 5 spaces, at position
      // 8 it becomes 8.
      int spaces = 8 - linePosition % 8;
      result.append(static_cast<std::size_t>(spaces), ' ');
      linePosition += spaces;
    } else {
      result += ch;
      if (!Utf8IsContinuationByte(ch)) ++linePosition;
    }
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Decoding

std::string TFTConverter::decodeFT(std::string_view input, bool wordWrap,
                                   std::string_view errorLocation) {
  if (input.empty() || (input.size() == 1 && input[0] == FEscChar)) return {};
  bool hasEscape = input.find(FEscChar) != std::string_view::npos;
  if (!hasEscape) {
    // The byte length is never below the character count, so the cheap test comes first and
    // characters are counted only for longer input. Text returned here is unchanged, control
    // characters included, while the full decode drops those below 32.
    if (!wordWrap || input.size() < static_cast<std::size_t>(FLineLength) ||
        Utf8Length(input) < static_cast<std::size_t>(FLineLength))
      return std::string(input);
  }
  std::string errorMessage;
  if (!errorLocation.empty()) errorMessage = " (" + std::string(errorLocation) + ")";
  if (hasEscape && input.size() <= kSimpleDecodeLimit) {
    // Any of these pairs sends the text to the full decode. The search does not tell an opening
    // escape from a closing one, so a closing escape followed by a full stop counts as well.
    const char layout[] = {FEscChar, '.'};
    const char hex[] = {FEscChar, 'X'};
    const char local[] = {FEscChar, 'Z'};
    if (input.find(std::string_view(layout, 2)) == std::string_view::npos &&
        input.find(std::string_view(hex, 2)) == std::string_view::npos &&
        input.find(std::string_view(local, 2)) == std::string_view::npos &&
        Utf8Length(input) <= kSimpleDecodeLimit)
      return SimpleDecode(input, errorMessage);
  }
  return FullDecode(input, wordWrap, errorMessage);
}

std::string TFTConverter::SimpleDecode(std::string_view input,
                                       const std::string& errorMessage) const {
  std::string result;
  result.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] != FEscChar) {
      result += input[i];
      continue;
    }
    // Each escape here is exactly three characters: delimiter, letter, delimiter. With the default
    // delimiters, "A\T\B" passes this test at index 1 and becomes "A&B".
    if (i + 2 >= input.size() || input[i + 2] != FEscChar)
      throw EFTInvalidTerminalEscapeCodes(Located("Invalid terminal escape codes", errorMessage));
    switch (AsciiToUpper(input[i + 1])) {
      case 'H':
        result += kFTHighlightOn;
        break;
      case 'E':
        result += FEscChar;
        break;
      case 'S':
        result += FComponentChar;
        break;
      case 'T':
        result += FSubComponentChar;
        break;
      case 'R':
        result += FRepeatChar;
        break;
      case 'F':
        result += FFieldChar;
        break;
      case 'N':
        result += kFTHighlightOff;
        break;
      default:
        throw EFTInvalidSimpleEscapeCode(Located("Invalid simple escape code", errorMessage));
    }
    // Steps over the letter and the closing delimiter; the loop's own increment takes the opening
    // one.
    i += 2;
  }
  return result;
}

// The state of one full decode.
struct TFTConverter::TDecodeState {
  // Owner and ErrorMessage are references, so a state must not outlive the call that supplies
  // them; FullDecode keeps it as a local.
  const TFTConverter& Owner;
  const std::u32string Input;
  const std::string& ErrorMessage;
  const bool WordWrap;
  const int LineLength;  // INT_MAX without word wrap
  std::string Output;
  // The open line. It reaches Output at a break or at the end of Run, so until then it can still
  // be cut, indented or centred.
  std::u32string Line;
  std::size_t Cursor = 0;  // 0-based position in Input
  // Spaces that start each new line. It may fall below zero after negative indents; LineBreak then
  // uses zero.
  int Indent = 0;
  // Characters passed to AddChar since the last break. Spaces that an indent puts into Line
  // directly are not counted, so 0 means that no text has come yet even when Line is not empty.
  int LineCursor = 0;
  int WordwrapIndent = 0;
  bool FillWrap = true;
  bool CentreNextLine = false;
  bool IsCentred = false;
  // Both -1: no address on this line. Start set and end -1: the address is still running.
  int URLStart = -1;  // columns, 1-based
  int URLEnd = -1;
  // Remembers a positive answer of OnlySpacesLeft until the next break, so a long run of trailing
  // spaces is not scanned again for each space.
  bool OnlySpacesKnown = false;

  TDecodeState(const TFTConverter& owner, std::string_view input, const std::string& errorMessage,
               bool wordWrap)
      : Owner(owner),
        Input(ToU32(input)),
        ErrorMessage(errorMessage),
        WordWrap(wordWrap),
        LineLength(wordWrap ? owner.FLineLength : INT_MAX) {
    Output.reserve(input.size() + 16);
    Line.reserve(std::min<std::size_t>(input.size(), static_cast<std::size_t>(owner.FLineLength)) +
                 16);
  }

  int LineLen() const { return static_cast<int>(Line.size()); }
  bool URLStarted() const { return URLStart != -1; }
  bool BusyProcessingURL() const { return URLStart != -1 && URLEnd == -1; }
  bool IsPositionInURL(int column) const {
    return URLStart != -1 && column >= URLStart && (URLEnd == -1 || column <= URLEnd);
  }
  void CheckForURLStart(const std::u32string& text, std::size_t index) {
    if (!URLStarted() && StartsWebAddress(text, index)) {
      // The character at `index` is not in Line yet, so its column is one past the current length.
      // The first address of a line is kept until LineBreak clears it; later ones on that line are
      // not tracked.
      URLStart = LineLen() + 1;
      URLEnd = -1;
    }
  }
  void CheckForURLEnd(char32_t ch) {
    if (BusyProcessingURL() && !IsAddressChar(ch)) URLEnd = LineLen();
  }
  // Bounded by the configured line length, whatever this call's wrapping.
  int Clamped(int count) const { return std::min(count, Owner.FLineLength); }

  void AddSpaces(int count) {
    for (int i = 0; i < count; ++i) AddChar(U' ');
  }

  void Run() {
    while (Cursor < Input.size()) {
      CheckForURLStart(Input, Cursor);
      char32_t ch = Input[Cursor];
      if (ch == static_cast<unsigned char>(Owner.FEscChar)) {
        EscapeSequence();
      } else {
        ++Cursor;
        // Raw control characters, such as line ends and tabs in the input, are dropped; breaks
        // come from escape commands or wrapping.
        if (ch > 31) AddChar(ch);
      }
    }
    // A last line that holds nothing but the standing indent is left out, so text ending in a
    // break does not gain trailing spaces.
    bool onlyIndent = Indent != 0 && LineLen() == std::max(Indent, 0) &&
                      std::all_of(Line.begin(), Line.end(), [](char32_t c) { return c == U' '; });
    if (!onlyIndent) AppendU32(Output, Line);
  }

  void EscapeSequence() {
    std::size_t close = Input.find(static_cast<unsigned char>(Owner.FEscChar), Cursor + 1);
    if (close == std::u32string::npos) {
      // An escape that is never closed is kept as text: dropping the rest would lose the value.
      for (; Cursor < Input.size(); ++Cursor)
        if (Input[Cursor] > 31) AddChar(Input[Cursor]);
      return;
    }
    std::u32string raw = Input.substr(Cursor + 1, close - Cursor - 1);
    Cursor = close + 1;
    // Two delimiters in a row enclose no code and produce nothing.
    if (raw.empty()) return;
    std::string code;
    int number = 0;
    char32_t first = raw[0];
    char firstUpper = first <= 0x7F ? AsciiToUpper(static_cast<char>(first)) : '\0';
    if (firstUpper == 'C' || firstUpper == 'M' || firstUpper == 'X' || firstUpper == 'Z') {
      code = std::string(1, firstUpper);
      bool character = firstUpper == 'X';
      // A character is at most six digits and a Unicode scalar value; the numbers of the
      // ignored codes are checked for their digits only.
      if (character && raw.size() - 1 > static_cast<std::size_t>(kMaximumHexDigits))
        throw EFTInvalidDataInHexField(Located("Invalid data in Hex Field", ErrorMessage));
      for (std::size_t i = 1; i < raw.size(); ++i) {
        int digit = raw[i] <= 0x7F ? HexDigitValue(static_cast<char>(raw[i])) : -1;
        if (digit < 0)
          throw EFTInvalidDataInHexField(Located("Invalid data in Hex Field", ErrorMessage));
        // All digits together make one character: X41 gives 4 * 16 + 1 = 65, an "A". Six digits at
        // most cannot overflow, and for the ignored codes the number stays 0.
        if (character) number = number * 16 + digit;
      }
      if (character && (number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF)))
        throw EFTInvalidDataInHexField(Located("Invalid data in Hex Field", ErrorMessage));
    } else {
      // Letters and number are gathered separately and full stops skipped, so ".sp3" becomes code
      // "SP" with number 3.
      std::string numberText;
      for (char32_t ch : raw) {
        char c = ch <= 0x7F ? static_cast<char>(ch) : '\0';
        if (ch <= 0x7F && IsAsciiLetter(c)) {
          code += AsciiToUpper(c);
        } else if (c == '+' || c == '-' || (ch <= 0x7F && IsAsciiDigit(c))) {
          numberText += c;
        } else if (c == '.') {
        } else {
          std::string shown;
          Utf8Append(shown, ch);
          throw EFTInvalidEscapeSequence("Invalid escape sequence found \"\\" + shown + "\"");
        }
      }
      // A command without a readable number runs with 1, so a plain ".sp" skips one line.
      if (!TryStrToInt(numberText, number)) number = 1;
    }
    auto found = std::find_if(std::begin(kCodes), std::end(kCodes),
                              [&](std::string_view known) { return code == known; });
    if (found == std::end(kCodes))
      throw EFTInvalidFormatCode("Invalid escape sequence format code \"." + code + "\"");
    Execute(static_cast<TFormattedText>(found - std::begin(kCodes)), number);
  }

  void Execute(TFormattedText code, int number) {
    switch (code) {
      case TFormattedText::ftSkipLine: {
        if (number <= 0)
          throw EFTOnlyForwardLineSkipsAllowed(
              Located("Only forward line skips are allowed", ErrorMessage));
        // A line skip returns to the column it left: with 5 characters on the line, a skip of 2
        // makes two breaks and then adds 5 spaces.
        int column = LineCursor;
        for (int i = 0, lines = std::min(number, kFTMaximumLineSkip); i < lines; ++i) LineBreak();
        while (LineCursor < column) AddChar(U' ');
        break;
      }
      case TFormattedText::ftBreak:
        LineBreak();
        break;
      case TFormattedText::ftFillWrap:
        FillWrap = true;
        break;
      case TFormattedText::ftNoFillWrap:
        FillWrap = false;
        break;
      case TFormattedText::ftIndent:
        if (number > 0) {
          number = Clamped(number);
          // Never as deep as a whole line: every character would then wrap onto a line of its own.
          Indent = std::min(Indent + number, Owner.FLineLength - 1);
          // At the start of a line the indent applies at once; after text has come, it shows from
          // the next break on.
          if (LineCursor == 0) Line.append(static_cast<std::size_t>(number), U' ');
        } else {
          // Widened before the negation, since the lowest int has no positive counterpart. An
          // indent to the left may not exceed the length of the open line.
          if (-static_cast<long long>(number) > LineLen())
            throw EFTCannotIndentToNegativeNumber(
                Located("You cannot indent to a negative number", ErrorMessage));
          Indent += number;
        }
        break;
      case TFormattedText::ftTempIndent:
        // Changes the open line alone and leaves Indent as it is. With a standing indent of 10,
        // ".ti-4" before any text leaves 6 spaces, and the next line starts with 10 again. After
        // text it does nothing.
        if (LineCursor == 0) {
          if (number > 0) {
            Line.append(static_cast<std::size_t>(Clamped(number)), U' ');
          } else {
            std::size_t cut = std::min<std::size_t>(Line.size(), -static_cast<long long>(number));
            Line.resize(Line.size() - cut);
          }
        }
        break;
      case TFormattedText::ftSkipRight:
        HALYARD_ASSERT(number >= 0, "Can only add positive spaces");
        AddSpaces(Clamped(number));
        break;
      case TFormattedText::ftCentreNextLine:
        // Must be set before the break, because LineBreak hands the flag over to the line it
        // opens.
        CentreNextLine = true;
        LineBreak();
        break;
      case TFormattedText::ftHighlight:
        if (Owner.FLeaveBoldCodes) AddChar(static_cast<char32_t>(kFTHighlightOn));
        break;
      case TFormattedText::ftNormal:
        if (Owner.FLeaveBoldCodes) AddChar(static_cast<char32_t>(kFTHighlightOff));
        break;
      case TFormattedText::ftEscape:
        AddChar(static_cast<unsigned char>(Owner.FEscChar));
        break;
      case TFormattedText::ftComponent:
        AddChar(static_cast<unsigned char>(Owner.FComponentChar));
        break;
      case TFormattedText::ftSubComponent:
        AddChar(static_cast<unsigned char>(Owner.FSubComponentChar));
        break;
      case TFormattedText::ftRepeat:
        AddChar(static_cast<unsigned char>(Owner.FRepeatChar));
        break;
      case TFormattedText::ftField:
        AddChar(static_cast<unsigned char>(Owner.FFieldChar));
        break;
      case TFormattedText::ftHexadecimal:
        // Zero adds nothing, which also covers an X without digits.
        if (number > 0) AddChar(static_cast<char32_t>(number));
        break;
      case TFormattedText::ftLocal:
      case TFormattedText::ftSingleByte:
      case TFormattedText::ftMultiByte:
        break;
    }
  }

  // Ends the line. A break made by a command takes the spaces that follow it in the input as the
  // indent of wrapped continuation lines.
  void LineBreak(bool fromCommand = true) {
    if (fromCommand) {
      int spaces = 0;
      // Looks ahead without moving Cursor, so these spaces are also added to the new line as text.
      for (std::size_t i = Cursor; i < Input.size() && Input[i] == U' '; ++i) ++spaces;
      WordwrapIndent = std::min(spaces, kMaximumContinuationIndent);
    }
    // Without word wrap LineLength is INT_MAX and there is no width to centre in. With a length of
    // 80, a line of 20 characters gets (80 - 20) / 2 = 30 spaces in front.
    if (IsCentred && WordWrap && LineLen() <= LineLength - 2)
      Line.insert(0, static_cast<std::size_t>((LineLength - LineLen()) / 2), U' ');
    AppendU32(Output, Line);
    Output += "\r\n";
    OnlySpacesKnown = false;
    Line.assign(static_cast<std::size_t>(std::max(Indent, 0)), U' ');
    // The finished line was centred by the old flag above; only now may the flag for the new line
    // replace it.
    IsCentred = CentreNextLine;
    CentreNextLine = false;
    LineCursor = 0;
    URLStart = -1;
    URLEnd = -1;
  }

  // Only spaces stand between the input cursor and a line skip or break command.
  bool OnlySpacesLeft() {
    // Still true for later spaces of the same run, as the cursor has only moved closer to the
    // command.
    if (OnlySpacesKnown) return true;
    std::size_t pos = Cursor;
    while (pos < Input.size() && Input[pos] == U' ') ++pos;
    char32_t esc = static_cast<unsigned char>(Owner.FEscChar);
    if (pos >= Input.size() || Input[pos] != esc) return false;
    std::size_t close = Input.find(esc, pos + 1);
    if (close == std::u32string::npos || close == pos + 1) return false;
    std::string code;
    for (std::size_t i = pos + 1; i < close; ++i) {
      if (Input[i] > 0x7F) return false;
      code += AsciiToUpper(static_cast<char>(Input[i]));
    }
    if (!code.empty() && code[0] == '.') code.erase(0, 1);
    OnlySpacesKnown = code == "SP" || code == "BR";
    return OnlySpacesKnown;
  }

  void AddChar(char32_t ch) {
    // Comes before the length test: the character that ends an address must close it first, or the
    // line would count as busy and not wrap here.
    CheckForURLEnd(ch);
    // A line may grow past its length while an address runs, so that the address is not split.
    if (FillWrap && !BusyProcessingURL() && LineLen() >= LineLength) {
      if (ch != U' ') {
        WrapLine();
      } else if (OnlySpacesLeft()) {
        // A space at the full edge before a break is not stored but still counted, so a following
        // line skip returns to the right column.
        ++LineCursor;
        return;
      }
    }
    Line.push_back(ch);
    ++LineCursor;
  }

  void WrapLine() {
    int leadingSpaces = 0;
    while (leadingSpaces < LineLen() && Line[static_cast<std::size_t>(leadingSpaces)] == U' ')
      ++leadingSpaces;
    // A break inside the leading indent would leave the line as long as it was.
    int lowest = std::max(kLowestBreakColumn, leadingSpaces + 1);
    int breakColumn = 0;
    // Searches backwards for the last break character, which stays at the end of the upper line.
    // With length 80 and a space at column 75, columns 76 onwards move down. With a length of 40
    // or less the loop never runs and the line is cut at its full length.
    for (int column = std::min(LineLength, LineLen()); column >= lowest; --column) {
      char32_t ch = Line[static_cast<std::size_t>(column - 1)];
      if ((ch == U' ' || ch == U',' || ch == U'-' || ch == U'.') && !IsPositionInURL(column)) {
        breakColumn = column;
        break;
      }
    }
    if (breakColumn == 0) {
      if (!URLStarted()) {
        if (LineLength <= leadingSpaces) return;
        breakColumn = LineLength;
      } else {
        // AddChar does not wrap while an address runs, so URLEnd is set here. The cut falls after
        // the character behind the address, or at the end of the line if none is there yet.
        breakColumn = URLEnd + 1;
      }
    }
    breakColumn = std::min(breakColumn, LineLen());
    // Has to be copied before LineBreak, which overwrites Line.
    std::u32string rest = Line.substr(static_cast<std::size_t>(breakColumn));
    Line.resize(static_cast<std::size_t>(breakColumn));
    LineBreak(false);
    // The continuation indent is left out where it would fill the line. With length 80 and no
    // standing indent, a rest of 5 and an indent of 20 give 25, so it is added.
    if (LineLen() + static_cast<int>(rest.size()) + WordwrapIndent < LineLength)
      Line.append(static_cast<std::size_t>(WordwrapIndent), U' ');
    // The rest goes through AddChar and may wrap again. LineBreak has forgotten the address
    // columns, so an address that moved down is looked for anew.
    for (std::size_t i = 0; i < rest.size(); ++i) {
      CheckForURLStart(rest, i);
      AddChar(rest[i]);
    }
  }
};

std::string TFTConverter::FullDecode(std::string_view input, bool wordWrap,
                                     const std::string& errorMessage) {
  TDecodeState state(*this, input, errorMessage, wordWrap);
  state.Run();
  return std::move(state.Output);
}

// ---------------------------------------------------------------------------------------------
// Marker routines

std::string RemoveFTMarkerChars(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  // Besides the two highlight markers, the control characters 0x0E to 0x12 go; other text stays in
  // order.
  for (char ch : text)
    if (ch != kFTHighlightOn && ch != kFTHighlightOff && !(ch >= '\x0E' && ch <= '\x12'))
      result += ch;
  return result;
}

std::string BalanceBoldCodes(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 1);
  // Repeated markers of the same kind are dropped: on, "a", on, "b" becomes on, "ab", off, with
  // the closing marker added after the loop.
  bool highlighted = false;
  for (char ch : text) {
    if (ch == kFTHighlightOn) {
      if (highlighted) continue;
      highlighted = true;
    } else if (ch == kFTHighlightOff) {
      if (!highlighted) continue;
      highlighted = false;
    }
    result += ch;
  }
  if (highlighted) result += kFTHighlightOff;
  return result;
}

}  // namespace halyard
