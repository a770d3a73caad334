// RTF lexing: control words with their parameters and delimiters, symbols, hexadecimal bytes,
// binary data, text runs and raw line breaks, each with its span in the source.
#include "rtf/RTFTokenizer.h"

#include <limits>

#include "core/CharClass.h"

namespace halyard {

namespace {

bool IsRTFTextByte(char c) {
  return c != '\\' && c != '{' && c != '}' && c != '\r' && c != '\n';
}

}  // namespace

bool TRTFTokenizer::Next(TRTFToken& token) {
  if (FPosition >= FSource.size()) return false;
  token = TRTFToken{};
  token.Offset = FPosition;
  const char c = FSource[FPosition];
  switch (c) {
    case '{':
    case '}':
      token.Kind = c == '{' ? TRTFTokenKind::GroupOpen : TRTFTokenKind::GroupClose;
      ++FPosition;
      break;
    case '\r':
    case '\n':
      token.Kind = TRTFTokenKind::LineBreak;
      ++FPosition;
      if (c == '\r' && FPosition < FSource.size() && FSource[FPosition] == '\n') ++FPosition;
      break;
    case '\\':
      ReadControl(token);
      break;
    default:
      ReadText(token);
      break;
  }
  token.Length = FPosition - token.Offset;
  return true;
}

void TRTFTokenizer::ReadText(TRTFToken& token) {
  token.Kind = TRTFTokenKind::Text;
  const std::size_t start = FPosition;
  while (FPosition < FSource.size() && IsRTFTextByte(FSource[FPosition])) ++FPosition;
  token.Text = FSource.substr(start, FPosition - start);
}

void TRTFTokenizer::ReadControl(TRTFToken& token) {
  ++FPosition;  // the backslash
  if (FPosition >= FSource.size()) {
    token.Kind = TRTFTokenKind::ControlSymbol;
    return;
  }
  const char c = FSource[FPosition];
  if (IsAsciiLetter(c)) {
    ReadControlWord(token);
    return;
  }
  if (c == '\'') {
    token.Kind = TRTFTokenKind::HexByte;
    ++FPosition;
    std::size_t digits = 0;
    while (digits < 2 && FPosition < FSource.size() && IsHexDigit(FSource[FPosition])) {
      ++FPosition;
      ++digits;
    }
    if (digits == 2) {
      token.HexValue =
          HexDigitValue(FSource[FPosition - 2]) * 16 + HexDigitValue(FSource[FPosition - 1]);
    }
    return;
  }
  token.Kind = TRTFTokenKind::ControlSymbol;
  token.Text = FSource.substr(FPosition, 1);
  ++FPosition;
}

void TRTFTokenizer::ReadControlWord(TRTFToken& token) {
  token.Kind = TRTFTokenKind::ControlWord;
  const std::size_t start = FPosition;
  while (FPosition < FSource.size() && FPosition - start < kRTFMaxControlWordLetters &&
         IsAsciiLetter(FSource[FPosition])) {
    ++FPosition;
  }
  token.Text = FSource.substr(start, FPosition - start);
  const auto at = [this](std::size_t offset) {
    return FPosition + offset < FSource.size() ? FSource[FPosition + offset] : '\0';
  };
  const bool negative = at(0) == '-' && IsAsciiDigit(at(1));
  if (IsAsciiDigit(at(0)) || negative) {
    if (negative) ++FPosition;
    token.HasParameter = true;
    // Digits past the 32-bit range still belong to the token; the value stops at the limit.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    while (FPosition < FSource.size() && IsAsciiDigit(FSource[FPosition])) {
      if (!token.Overflow) {
        value = value * 10 + DigitValue(FSource[FPosition]);
        if (value > limit) {
          token.Overflow = true;
          value = limit;
        }
      }
      ++FPosition;
    }
    token.Parameter = static_cast<std::int32_t>(negative ? -value : value);
  }
  token.Delimiter = at(0);
  if (token.Delimiter == ' ') ++FPosition;
  if (token.Text == "bin") {
    token.Kind = TRTFTokenKind::Binary;
    const std::size_t wanted = token.Parameter > 0 ? static_cast<std::size_t>(token.Parameter) : 0;
    const std::size_t left = FSource.size() - FPosition;
    token.Truncated = wanted > left;
    token.Text = FSource.substr(FPosition, token.Truncated ? left : wanted);
    FPosition += token.Text.size();
  }
}

}  // namespace halyard
