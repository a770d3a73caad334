// The RTF event reader: one pass over the layer's tokens with an eight-state machine that reports
// text, control words, groups, binary data and form-field items through virtual operations. The
// base converter gives plain text; the rewriting converters reproduce the RTF byte for byte with
// one change each (binary pictures as hexadecimal, nonshppict emptied, a closing line added).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtf/RTFTokenizer.h"

namespace halyard::rtfevents {

enum class TebRTFReaderParseState {
  sNormal,
  sSpecialDestinationNormal,
  sRTFControl,
  sRTFControlParam,
  sSkipUntilExitGroup,
  sSpecialDestinationControl,
  sSpecialDestinationControlParam,
  sEnd
};

// Bold and italic of a group.
class TebRTFCharState {
 public:
  TebRTFCharState() = default;
  explicit TebRTFCharState(const TebRTFCharState* source) { Assign(source); }
  void Assign(const TebRTFCharState* source);
  bool IsEqual(const TebRTFCharState* compareTo) const;
  void Reset() { Bold = Italic = false; }

  bool Bold = false;
  bool Italic = false;
};

// The items of a form-field list ("\ffl") and the selected one ("\ffres").
class TebRTFFormField {
 public:
  void init();
  void AddItem(const std::string& item);
  // The selected item, or "" when the index lies outside the list; ends the field.
  std::string GetAsString();
  // True when the item just added is the selected one.
  bool GetIsItem() const;

  bool FExpecting = false;
  bool FInitialized = false;
  std::int32_t FItemIndex = 0;
  std::vector<std::string> FItems;
  std::int32_t FTypeIndex = 0;
};

// Text reaches OutputText in pieces of at most this many bytes.
inline constexpr std::size_t kRTFEventBufferSize = 512;
// Bytes that make up one line of picture data written as hexadecimal.
inline constexpr std::size_t kRTFHexLineLength = 128;
// The assertion text of a "}" that closes no group.
inline constexpr const char* kRTFUnbalancedGroupEnd = "RTF group closed that was never opened";

// Reads RTF as bytes; nothing is converted between code pages. Groups nest at most
// kRTFMaxGroupDepth deep (ERTFError "RTF groups nested too deeply"); a surplus "}" fails the
// assertion kRTFUnbalancedGroupEnd.
class TebRTFReader {
 public:
  TebRTFReader() = default;
  virtual ~TebRTFReader() = default;
  TebRTFReader(const TebRTFReader&) = delete;
  TebRTFReader& operator=(const TebRTFReader&) = delete;

  // One text per reader.
  void ParseRTF(std::string_view rtf);

  TebRTFReaderParseState ParseState() const { return FParseState; }
  std::int32_t GroupCount() const { return FGroupCount; }
  const TebRTFCharState& CharState() const { return FCharState; }

 protected:
  virtual void DoBufferOutput(std::string_view text) { OutputText(text); }
  virtual void HandleBinaryData(std::string_view) {}
  // Line breaks of the source and the space that ended a control word.
  virtual void HandleCharacter(char) {}
  // True when the control needs no default handling. `control` is the word's letters or the
  // symbol's character ("" for "\'" and other symbols outside RTF's set); `param` the parameter
  // as written.
  virtual bool HandleControlOverride(std::string_view, std::string_view) { return false; }
  virtual void CharStateChanged(const TebRTFCharState&, const TebRTFCharState&) {}
  virtual void OutputText(std::string_view) {}
  virtual void GroupStart();
  virtual void GroupEnd();

  // The bytes of the control being handled as they stand in the source, without the space
  // that ended it.
  std::string_view CurrentControlSource() const { return FCurrentControlSource; }
  // The bytes of the source after the token being handled.
  std::size_t RemainingSourceBytes() const { return FRTFString.size() - FNextPosition; }

 private:
  void HandleToken(const TRTFToken& token);
  void HandleText(std::string_view text);
  void HandleControl(std::string_view control, std::string_view param, bool hasParameter,
                     std::string_view data);
  void DefaultControl(std::string_view control, std::string_view param, bool hasParameter,
                      std::string_view data);
  void ChangeCharState(bool bold, bool italic);
  void AppendText(std::string_view text);
  void FlushBuffer();
  bool InSpecialDestination() const { return !FSpecialDestinationGroups.empty(); }
  // The state text returns to after a control.
  TebRTFReaderParseState TextState() const;
  void PopCharState(bool report);

  std::string FBuffer;
  std::string FSpecialDestinationBuffer;
  std::string_view FRTFString;
  std::size_t FNextPosition = 0;   // where the token after the current one starts
  std::size_t FLastGroupOpen = 0;  // one past the last "{" of the text, 0 for none
  std::int32_t FGroupCount = 0;
  TebRTFReaderParseState FParseState = TebRTFReaderParseState::sNormal;
  TebRTFFormField FRTFFormField;
  TebRTFCharState FCharState;
  std::vector<TebRTFCharState> FCharStateStack;
  std::int32_t FSkipGroup = 0;
  std::vector<std::int32_t> FSpecialDestinationGroups;
  std::string_view FCurrentControlSource;
};

// The reader's text collected as bytes.
class TebRTFConverter : public TebRTFReader {
 public:
  std::string Convert(std::string_view rtf);

 protected:
  void OutputText(std::string_view text) override { FOutputBuffer.append(text); }
  void Append(std::string_view bytes) { FOutputBuffer.append(bytes); }
  std::string& Output() { return FOutputBuffer; }

 private:
  std::string FOutputBuffer;
};

// The RTF reproduced with binary data as lower-case hexadecimal, kRTFHexLineLength digits a
// line; every other control word is copied and not interpreted.
class TebRTF_Bin2Ascii : public TebRTFConverter {
 protected:
  void HandleBinaryData(std::string_view data) override;
  void HandleCharacter(char ch) override;
  bool HandleControlOverride(std::string_view control, std::string_view param) override;
  void GroupStart() override;
  void GroupEnd() override;
  // Written before the closing brace of each top-level group.
  virtual std::string_view ClosingLine() const { return {}; }
};

// As TebRTF_Bin2Ascii, with the content of each nonshppict group left out (its braces stay).
class TRemoveNonDisplayingImagesFromRTF : public TebRTF_Bin2Ascii {
 protected:
  bool HandleControlOverride(std::string_view control, std::string_view param) override;
};

inline constexpr const char* kRTFBrandingLine =
    "\\line\\line\\pard\\plain\\ql\\i\\fs18 Powered by Quandrel";
inline constexpr const char* kRTFReferralAcceptLine =
    "\\line\\line\\pard\\plain\\ql\\i\\fs18 Please respond with your acceptance of this referral";

class TAddMessageBrandingToRTF : public TebRTF_Bin2Ascii {
 protected:
  std::string_view ClosingLine() const override { return kRTFBrandingLine; }
};

class TAddMessageReferralAcceptToRTF : public TebRTF_Bin2Ascii {
 protected:
  std::string_view ClosingLine() const override { return kRTFReferralAcceptLine; }
};

}  // namespace halyard::rtfevents
