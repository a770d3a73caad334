// The group rules of our own RTF readers: the stack of groups, ignorable and known destinations,
// Unicode characters with their fallbacks, and the code pages that decode the text bytes.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rtf/RTFTokenizer.h"

namespace halyard {

// Deeper nesting refuses the document with ERTFError "RTF groups nested too deeply".
inline constexpr int kRTFMaxGroupDepth = 1000;
inline constexpr const char* kRTFNestedTooDeeply = "RTF groups nested too deeply";

// What the group state made of a token.
enum class TRTFTokenUse {
  Handled,  // taken by the state: braces, text, "\'hh", "\u", "\uc", "\*", character words
  Control,  // a control word, symbol or "\bin" for the reader, in the current destination
  Skipped   // inside a skipped destination, or a Unicode character's fallback
};

// Feed it every token in order; it collects the text of the current destination as UTF-8 until
// the reader takes it (before acting on a control that changes formatting). Not thread-safe.
class TRTFGroupState {
 public:
  TRTFGroupState();

  // Raises ERTFError when a group opens beyond kRTFMaxGroupDepth.
  TRTFTokenUse Feed(const TRTFToken& token);

  // The text collected since the last call, decoded.
  std::string TakeText();
  bool HasText() const { return !FText.empty() || !FPendingBytes.empty(); }

  // Open groups; the document's own group is depth 1.
  int Depth() const { return static_cast<int>(FGroups.size()) - 1; }
  // "}" that closed no group.
  int SurplusCloses() const { return FSurplusCloses; }
  // The control word naming the current destination; empty in the document's body.
  std::string_view Destination() const { return FGroups.back().Destination; }
  bool Skipping() const { return FGroups.back().Skip; }
  // The reader skips the rest of the current group, its inner groups included.
  void SkipGroup() { FGroups.back().Skip = true; }
  // Characters a "\u" of this group skips ("\ucN"; 1 by default).
  int UnicodeSkip() const { return FGroups.back().UnicodeSkip; }
  // The code page the text bytes of this group are decoded in.
  unsigned CodePage() const;

  // True for the destinations the state recognises without "\*".
  static bool IsKnownDestination(std::string_view word);

 private:
  struct TGroup {
    std::string Destination;
    bool Skip = false;
    int UnicodeSkip = 1;
    int Font = -1;  // -1: the document's default font
  };

  void OpenGroup();
  void CloseGroup();
  TRTFTokenUse FeedWord(const TRTFToken& token);
  TRTFTokenUse FeedSymbol(const TRTFToken& token);
  void AppendBytes(std::string_view bytes);
  void AppendCodePoint(char32_t codePoint);
  void AppendUnicode(std::int32_t value);
  void FlushBytes();
  void FlushSurrogate();
  bool SkipFallback();

  std::vector<TGroup> FGroups;
  int FSurplusCloses = 0;
  bool FIgnorableNext = false;
  int FFallbackLeft = 0;
  char16_t FHighSurrogate = 0;
  unsigned FDocumentCodePage = 1252;
  int FDefaultFont = 0;
  int FTableFont = -1;  // the font being defined in the font table
  std::map<int, unsigned> FFontCodePages;
  std::string FText;
  std::string FPendingBytes;
  unsigned FPendingCodePage = 1252;
  bool FUnknownCodePageLogged = false;
};

// Bytes of Windows code page `codePage` as UTF-8: 1252 and 28591 (ISO 8859-1) through the
// program's own tables, 65001 as UTF-8, others through iconv; a code page iconv does not know
// reads as 1252 and `known` is set false.
std::string DecodeRTFCodePage(std::string_view bytes, unsigned codePage, bool* known = nullptr);

// The Windows code page of an RTF "\fcharset" value; 0 for the document's own ("\fcharset1").
unsigned RTFCharsetCodePage(int charset);

}  // namespace halyard
