// Lexing of RTF text into tokens that keep their place in the source; no group state, so every
// reader keeps its own rules for braces, destinations and Unicode fallbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halyard {

enum class TRTFTokenKind {
  GroupOpen,      // "{"
  GroupClose,     // "}"
  ControlWord,    // "\word", "\word-12"
  ControlSymbol,  // "\*", "\~", "\{", "\" at the very end (no symbol)
  HexByte,        // "\'hh"
  Binary,         // "\binN" and the N bytes that follow it
  Text,           // a run of bytes that are none of the above nor CR or LF
  LineBreak       // CR, LF or CR LF in the source (not text in RTF)
};

// Control words have at most this many letters; a longer run of letters continues as text.
inline constexpr std::size_t kRTFMaxControlWordLetters = 32;

// One token: its kind and its bytes in the source (`Offset`, `Length`), so that the spans of all
// tokens laid end to end are the source exactly.
struct TRTFToken {
  TRTFTokenKind Kind = TRTFTokenKind::Text;
  std::size_t Offset = 0;
  std::size_t Length = 0;
  // The letters of a control word, the character of a control symbol (empty for a backslash at
  // the end), the bytes of a text run or the data of "\bin".
  std::string_view Text;
  // A control word's parameter; clamped to the 32-bit range when `Overflow` is set.
  bool HasParameter = false;
  bool Overflow = false;
  std::int32_t Parameter = 0;
  // The character that ended a control word: ' ' when a space was taken as part of the token,
  // else the next byte of the source (not taken), or 0 at the end.
  char Delimiter = 0;
  // "\'hh": the byte's value, or -1 when fewer than two hexadecimal digits follow.
  int HexValue = -1;
  // "\binN": fewer than N bytes were left in the source.
  bool Truncated = false;

  bool IsWord(std::string_view word) const {
    return Kind == TRTFTokenKind::ControlWord && Text == word;
  }
  bool IsSymbol(char symbol) const {
    return Kind == TRTFTokenKind::ControlSymbol && Text.size() == 1 && Text[0] == symbol;
  }
};

// Hands out the tokens of `source` one at a time. The source must outlive the tokenizer and its
// tokens, whose texts point into it.
class TRTFTokenizer {
 public:
  explicit TRTFTokenizer(std::string_view source) : FSource(source) {}

  // The next token; false at the end of the source.
  bool Next(TRTFToken& token);
  std::size_t Position() const { return FPosition; }
  std::string_view Source() const { return FSource; }

 private:
  void ReadControl(TRTFToken& token);
  void ReadControlWord(TRTFToken& token);
  void ReadText(TRTFToken& token);

  std::string_view FSource;
  std::size_t FPosition = 0;
};

}  // namespace halyard
