// One token as the lexer found it: token number, line and byte offset (both from 1), and its
// bytes. The lexer's own lexeme views its buffer and is valid until the next token; a copy owns
// its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace halyard {

class SSLexLexeme {
 public:
  SSLexLexeme() = default;
  SSLexLexeme(const SSLexLexeme& other) { Assign(other); }
  SSLexLexeme& operator=(const SSLexLexeme& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  int Token() const { return FToken; }
  int Line() const { return FLine; }
  int Offset() const { return FOffset; }
  int Length() const { return static_cast<int>(FText.size()); }
  // The bytes as read.
  std::string_view Text() const { return FText; }
  // The text as UTF-8: the bytes when they are valid UTF-8, else read as Windows-1252.
  std::string GetValue() const { return ValueOf(FText); }
  // The same rule for any token bytes (a lexeme's text, or part of it cut at ASCII characters).
  static std::string ValueOf(std::string_view bytes);

  // Points at bytes the caller keeps alive.
  void SetView(int token, int line, int offset, std::string_view text) {
    FToken = token;
    FLine = line;
    FOffset = offset;
    FText = text;
  }
  // Copies the bytes, reusing this lexeme's storage: it only grows, and holds the text in its
  // first bytes.
  void SetOwned(int token, int line, int offset, std::string_view text) {
    FToken = token;
    FLine = line;
    FOffset = offset;
    if (text.size() > FOwned.size()) [[unlikely]]
      Grow(text.size());
    if (!text.empty()) std::memmove(FOwned.data(), text.data(), text.size());
    FText = std::string_view(FOwned.data(), text.size());
  }
  void Assign(const SSLexLexeme& other) { SetOwned(other.FToken, other.FLine, other.FOffset, other.FText); }

 private:
  // Room for `size` bytes; the text held before may be lost.
  void Grow(std::size_t size) { FOwned.resize(size < 15 ? 15 : size); }

  std::int32_t FToken = 0;
  std::int32_t FLine = 0;
  std::int32_t FOffset = 0;
  std::string_view FText;
  std::string FOwned;
};

}  // namespace halyard
