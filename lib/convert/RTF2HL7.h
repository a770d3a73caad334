// The RTF reader beneath the RTF to formatted-text converter: text, control words and groups
// handed to virtual operations, with the bold and italic state of every group and the ignored
// destinations (font table, pictures, headers, hidden text...) told apart from the document.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rtf/RTFTokenizer.h"

namespace halyard::rtf2hl7 {

// The character state of one group.
class TebRTFCharState {
 public:
  // All switches off and a skip count of 0: a document that never says "\uc" keeps the fallback
  // characters after its Unicode characters.
  TebRTFCharState() = default;

  bool Bold() const { return FBold; }
  void SetBold(bool value) { FBold = value; }
  bool Italic() const { return FItalic; }
  void SetItalic(bool value) { FItalic = value; }
  int AnsiCharsToSkipAfterUnicodeCharacter() const { return FAnsiCharsToSkip; }
  void SetAnsiCharsToSkipAfterUnicodeCharacter(int value) { FAnsiCharsToSkip = value; }

  // "\plain": bold and italic off, one character skipped after a Unicode character.
  void Reset();
  // Bold and italic alike; the skip count is not compared.
  bool IsEqual(const TebRTFCharState& compareTo) const;
  // "[", "Bold " when bold, "Italic" when italic, "]".
  std::string DebugString() const;

 private:
  bool FBold = false;
  bool FItalic = false;
  int FAnsiCharsToSkip = 0;
};

enum TOutputType { otText, otFormat, otNewLine };
enum TRTFDestination { rtfDocument, rtfOther };
enum TebBoldState { ftbsNone, ftbsBold, ftbsNormal };

// What the reader takes from the settings, once, when it is made.
struct TRTFReaderSettings {
  // Hexadecimal escapes and Unicode characters reduced to plain ASCII look-alikes.
  bool PerformCharSubstitutions = false;
  // Further words that open an ignored destination, separated by " ;,:|".
  std::string SkipGroups;

  // "RTF_To_FT_PerformCharacterSubstitutions" of the editing configuration and "SKIP" of section
  // "RTF" of the global settings.
  static TRTFReaderSettings FromFramework();
};

// The length of the text runs the reader delivers.
inline constexpr std::size_t kRTFReaderRunLength = 512;

// The lengths and first characters (letters without case) of a set of control words: most
// other words are told apart from all of them with one test, before the word itself is looked
// for. Words of 32 letters or more are not told apart.
class TRTFWordStarts {
 public:
  constexpr TRTFWordStarts() = default;
  constexpr TRTFWordStarts(std::initializer_list<std::string_view> words) {
    for (std::string_view word : words) Add(word);
  }
  constexpr void Add(std::string_view word) {
    if (word.size() >= FBits.size()) FLong = true;
    else FBits[word.size()] |= Bit(word);
  }
  // False when `word` is none of the words.
  bool MayHold(std::string_view word) const {
    if (word.size() >= FBits.size()) return FLong;
    return (FBits[word.size()] & Bit(word)) != 0;
  }

 private:
  // Bit 26 for any first character but a letter.
  static constexpr std::uint32_t Bit(std::string_view word) {
    const char c = word.empty() ? '\0' : word[0];
    if (c >= 'a' && c <= 'z') return 1u << (c - 'a');
    if (c >= 'A' && c <= 'Z') return 1u << (c - 'A');
    return 1u << 26;
  }
  std::array<std::uint32_t, 32> FBits{};
  bool FLong = false;
};

// Reads RTF and hands text, controls and groups to the virtual operations; builds nothing itself.
class TebRTFReader {
 public:
  // Reads its settings from the framework.
  TebRTFReader();
  explicit TebRTFReader(const TRTFReaderSettings& settings);
  virtual ~TebRTFReader();
  TebRTFReader(const TebRTFReader&) = delete;
  TebRTFReader& operator=(const TebRTFReader&) = delete;

  // Everything the document holds reaches the virtual operations during this call. Raises
  // EConvertError for a "\bin" length that is not an integer and ERTFError for groups nested
  // deeper than the RTF layer allows.
  void ParseRTF(std::string_view ARTF);

  TebRTFCharState& CharacterState() { return FCharState; }
  bool PerformCharSubstitutions() const { return FPerformCharSubstitutions; }
  void SetPerformCharSubstitutions(bool value) { FPerformCharSubstitutions = value; }

 protected:
  // Runs of text arrive here, at most kRTFReaderRunLength characters each and split anywhere;
  // the text lasts for the call only.
  virtual void BufferOutput(std::string_view AText);
  virtual void BeforeOutput(const std::string& AText, TOutputType AOutputType) {}
  // True when the derived reader handled the control itself.
  virtual bool HandleControl(std::string_view AControl, std::string_view AControlParam) {
    return false;
  }
  virtual void CharStateChanged(const TebRTFCharState& AOldState,
                                const TebRTFCharState& ANewState) {}
  virtual void DocumentOutput(const std::string& AText, TOutputType AOutputType) {}
  virtual void GroupStart();
  virtual void GroupEnd();
  virtual void DestinationOutput(const std::string& AText) {}
  virtual void DestinationControl(std::string_view AControl, std::string_view AControlParam) {}
  virtual void DestinationChanged(bool AEntered) {}
  virtual void GroupLevelChanged(int ALevel) {}
  // True when the group of a skipped word (the font table, a picture...) may be passed by whole:
  // when the destination operations would do nothing with its content, as it holds no word
  // that names a document property. Its braces and nesting are read as the tokens would be;
  // binary data and hexadecimal escapes in it have it read token by token.
  virtual bool SkipsIgnoredGroups() const { return false; }
  // The words whose presence has a skipped group read token by token all the same: those the
  // destination operations act on.
  virtual std::span<const std::string_view> DestinationWords() const { return {}; }

  // BeforeOutput, then DestinationOutput inside an ignored destination or DocumentOutput.
  void OutputText(const std::string& AText, TOutputType AOutputType);
  // After a Unicode character: the next N units (characters, controls, escapes) are dropped.
  void SkipCharsAfterUnicode(int N);

  int GroupCount() const { return FGroupCount; }
  TRTFDestination Destination() const { return FRTFDestination; }
  TebBoldState FBoldState = ftbsNone;

 private:
  // Inlined into the loop over the tokens, as are the steps of the dispatch of a control: most
  // of a letter's tokens take no more than them.
  [[gnu::always_inline]] inline void HandleToken(const TRTFToken& token);
  void HandleTextRun(std::string_view text) {
    // The common run: nothing buffered or to be skipped, no NUL, no longer than a run; kept
    // where it stands until the next flush.
    if (FPending.empty() && FBuffer.empty() && FSkipCharsOrRTFControls == 0 &&
        text.size() <= kRTFReaderRunLength && !HasNulByte(text)) {
      FPending = text;
      return;
    }
    BufferTextRun(text);
  }
  void BufferTextRun(std::string_view text);
  // Runs between controls are mostly short (at most kShortScan bytes), for which eight bytes at
  // a time beat the call (the last eight overlap those before them).
  static constexpr std::size_t kShortScan = 32;
  static bool HasNulByte(std::string_view text) {
    const std::size_t size = text.size();
    if (size > kShortScan) return std::memchr(text.data(), '\0', size) != nullptr;
    const char* const data = text.data();
    if (size < 8) {
      for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') return true;
      }
      return false;
    }
    const auto hasZero = [data](std::size_t at) {
      std::uint64_t word;
      std::memcpy(&word, data + at, sizeof word);
      return ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
    };
    for (std::size_t at = 0; at + 8 < size; at += 8) {
      if (hasZero(at)) return true;
    }
    return hasZero(size - 8);
  }
  std::string_view RawParameter(const TRTFToken& token) const {
    // A word's digits end its token (or the blank after them does); only a "-" right after
    // them carries the parameter on.
    if (token.Kind == TRTFTokenKind::ControlWord && token.Delimiter != '-') {
      const std::size_t start = token.Offset + 1 + token.Text.size();
      const std::size_t end = token.Offset + token.Length - (token.Delimiter == ' ' ? 1 : 0);
      return FRTFString.substr(start, end - start);
    }
    return RawParameterCarriedOn(token);
  }
  std::string_view RawParameterCarriedOn(const TRTFToken& token) const;
  void AppendToBuffer(std::string_view character);
  // The pending run copied into the buffer, before anything is added to it.
  void TakePending();
  void FlushBuffer() {
    if (!FPending.empty() || !FBuffer.empty()) DeliverBuffer();
  }
  void DeliverBuffer();
  [[gnu::always_inline]] inline void DispatchControl(std::string_view AControl,
                                                    std::string_view AControlParam);
  [[gnu::always_inline]] inline void DispatchOpeningControl(std::string_view AControl,
                                                           std::string_view AControlParam,
                                                           bool endedByBackslash);
  // These three inlined into the dispatch, their searches not.
  [[gnu::always_inline]] inline void BuiltInControl(std::string_view AControl,
                                                    std::string_view AControlParam);
  void DispatchLineBreakPar();
  // True when the word was one that stands for text and was written.
  [[gnu::always_inline]] inline bool BuiltInTextControl(std::string_view AControl,
                                                        std::string_view AControlParam);
  bool BuiltInTextWord(std::string_view AControl, std::string_view AControlParam);
  [[gnu::always_inline]] inline bool IsSkippedGroup(std::string_view word) const;
  bool IsSkippedGroupWord(std::string_view word) const;
  void EnterIgnoredDestination();
  // After `token`, the word that opened a skipped group: the group passed by when it may be.
  void PassSkippedGroup(const TRTFToken& token);
  void ChangeCharState(std::string_view AControl, std::string_view AControlParam);

  // Keeps its capacity from run to run.
  std::string FBuffer;
  // A run taken as it stands in the source while nothing else is buffered (FBuffer is empty
  // then): most runs reach BufferOutput without being copied.
  std::string_view FPending;
  std::string_view FRTFString;
  std::string FPrepared;
  int FGroupCount = 0;
  TebRTFCharState FCharState;
  std::vector<TebRTFCharState> FCharStateStack;
  TRTFDestination FRTFDestination = rtfDocument;
  int FDestinationGroupCount = 0;
  bool FPerformCharSubstitutions = false;
  int FSkipCharsOrRTFControls = 0;
  std::vector<std::string> FSkippedGroups;  // sorted, lower case
  // Most control words are answered without a search.
  TRTFWordStarts FSkippedGroupStarts;
  // Source offset before which tokens are not read again ("\'" takes its two characters even
  // when they are not hexadecimal digits).
  std::size_t FResumeAt = 0;
  // The control just dispatched opened an ignored destination and was ended by "\": the next
  // control is read as text.
  bool FNextControlAsText = false;
  bool FOpenedDestination = false;
  // The control just dispatched was a skipped word.
  bool FEnteredSkippedGroup = false;
  // Where reading goes on after a skipped group's content (its closing brace); 0 for none.
  std::size_t FSkipTo = 0;
};

// Where the group that `from` lies in closes (the offset of its "}"), found as the tokens would
// find it, or npos when the group holds a "\bin", a hexadecimal escape or one of `stopWords`,
// nests more than `depthLeft` groups deep or does not close.
std::size_t FindRTFGroupEnd(std::string_view rtf, std::size_t from, int depthLeft,
                            std::span<const std::string_view> stopWords);

// `word` is exactly `expected`, compared inline: the handlers test every control word against
// their whole list.
template <std::size_t N>
inline bool IsRTFWord(std::string_view word, const char (&expected)[N]) {
  return word.size() == N - 1 &&
         std::char_traits<char>::compare(word.data(), expected, N - 1) == 0;
}

// The two ways word processors write a bullet after a tab, which the reader rewrites as a dot.
inline constexpr std::string_view kRTFBulletText = "u8226 ?";
inline constexpr std::string_view kRTFTabBulletText = "\\tab\\bullet";

struct TRTFBullets {
  bool Bullet = false;     // kRTFBulletText
  bool TabBullet = false;  // kRTFTabBulletText
};
// Which of the two the text holds (exactly as written), in one pass.
TRTFBullets FindRTFBullets(std::string_view rtf);

}  // namespace halyard::rtf2hl7
