// The RTF event reader and its converters.
#include "rtf/ebRTFParser.h"

#include <algorithm>
#include <array>

#include "core/Exception.h"
#include "rtf/RTFExceptions.h"
#include "rtf/RTFGroupState.h"

namespace halyard::rtfevents {

namespace {

using State = TebRTFReaderParseState;

// A parameter as a number: -1 when it is empty or not a number.
std::int32_t ParamAsInteger(std::string_view param) {
  if (param.empty()) return -1;
  std::int64_t value = 0;
  bool negative = false;
  std::size_t at = 0;
  if (param[0] == '-') {
    negative = true;
    at = 1;
  }
  if (at == param.size()) return -1;
  for (; at < param.size(); ++at) {
    const char c = param[at];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > 2147483647) return -1;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

bool IsSkippedDestination(std::string_view control) {
  return control == "fonttbl" || control == "stylesheet" || control == "info" ||
         control == "nonshppict" || control == "pict";
}

// The symbol characters RTF gives a meaning after a backslash.
bool IsSymbolCharacter(char c) {
  return c == '\n' || c == '\r' || c == '-' || c == '\\' || c == '_' || c == '{' || c == '}' ||
         c == '~';
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Character state and form fields

void TebRTFCharState::Assign(const TebRTFCharState* source) {
  if (source == nullptr) return;
  Bold = source->Bold;
  Italic = source->Italic;
}

bool TebRTFCharState::IsEqual(const TebRTFCharState* compareTo) const {
  return compareTo != nullptr && compareTo->Bold == Bold && compareTo->Italic == Italic;
}

void TebRTFFormField::init() {
  FItems.clear();
  FTypeIndex = -1;
  FItemIndex = -1;
  FInitialized = true;
}

void TebRTFFormField::AddItem(const std::string& item) {
  FItems.push_back(item);
  FExpecting = false;
}

std::string TebRTFFormField::GetAsString() {
  FInitialized = false;
  if (FItemIndex >= 0 && static_cast<std::size_t>(FItemIndex) < FItems.size())
    return FItems[static_cast<std::size_t>(FItemIndex)];
  return {};
}

bool TebRTFFormField::GetIsItem() const {
  return static_cast<std::int64_t>(FItems.size()) == static_cast<std::int64_t>(FItemIndex) + 1;
}

// ---------------------------------------------------------------------------------------------
// The reader

void TebRTFReader::ParseRTF(std::string_view rtf) {
  FRTFString = rtf;
  FParseState = State::sNormal;
  FGroupCount = 0;
  const std::size_t lastOpen = rtf.rfind('{');
  FLastGroupOpen = lastOpen == std::string_view::npos ? 0 : lastOpen + 1;
  TRTFTokenizer tokenizer(rtf);
  TRTFToken token;
  while (tokenizer.Next(token)) {
    FNextPosition = tokenizer.Position();
    HandleToken(token);
    if (FParseState == State::sEnd) return;
  }
  FlushBuffer();
}

TebRTFReaderParseState TebRTFReader::TextState() const {
  return InSpecialDestination() ? State::sSpecialDestinationNormal : State::sNormal;
}

void TebRTFReader::HandleToken(const TRTFToken& token) {
  const std::string_view span = FRTFString.substr(token.Offset, token.Length);
  if (FParseState == State::sSkipUntilExitGroup) {
    // Only braces count while a destination is skipped; binary data is one token, so braces
    // inside it cannot end the skip.
    if (token.Kind == TRTFTokenKind::GroupOpen) GroupStart();
    if (token.Kind == TRTFTokenKind::GroupClose) GroupEnd();
    return;
  }
  // A backslash ends the text before it, as a brace or a line break does.
  if (token.Kind != TRTFTokenKind::Text) FlushBuffer();
  switch (token.Kind) {
    case TRTFTokenKind::Text:
      HandleText(span);
      return;
    case TRTFTokenKind::LineBreak:
      for (char c : span) HandleCharacter(c);
      return;
    case TRTFTokenKind::GroupOpen:
      FSpecialDestinationBuffer.clear();
      GroupStart();
      return;
    case TRTFTokenKind::GroupClose:
      if (FRTFFormField.FExpecting) {
        FRTFFormField.AddItem(FSpecialDestinationBuffer);
        if (FRTFFormField.GetIsItem()) OutputText(FRTFFormField.GetAsString());
        FSpecialDestinationBuffer.clear();
      }
      GroupEnd();
      return;
    case TRTFTokenKind::ControlWord: {
      const bool tookSpace = token.Delimiter == ' ';
      FCurrentControlSource = span.substr(0, span.size() - (tookSpace ? 1 : 0));
      const std::string_view param = FCurrentControlSource.substr(1 + token.Text.size());
      HandleControl(token.Text, param, token.HasParameter, {});
      if (tookSpace && FParseState != State::sEnd && FParseState != State::sSkipUntilExitGroup)
        HandleCharacter(' ');
      return;
    }
    case TRTFTokenKind::Binary: {
      const bool tookSpace = token.Delimiter == ' ';
      const std::size_t dataStart = static_cast<std::size_t>(token.Text.data() - FRTFString.data());
      FCurrentControlSource =
          FRTFString.substr(token.Offset, dataStart - token.Offset - (tookSpace ? 1 : 0));
      const std::string_view param = FCurrentControlSource.substr(4);
      HandleControl("bin", param, token.HasParameter, token.Text);
      if (tookSpace && FParseState != State::sEnd && FParseState != State::sSkipUntilExitGroup)
        HandleCharacter(' ');
      return;
    }
    case TRTFTokenKind::HexByte:
      // Not decoded: the apostrophe ends an empty control word and the digits read as text.
      FCurrentControlSource = span.substr(0, 1);
      HandleControl("", "", false, {});
      if (FParseState == State::sEnd || FParseState == State::sSkipUntilExitGroup) return;
      HandleCharacter('\'');
      HandleText(span.substr(2));
      return;
    case TRTFTokenKind::ControlSymbol: {
      FCurrentControlSource = span;
      // A backslash at the very end has no symbol; any byte, NUL included, may follow one.
      const bool hasSymbol = !token.Text.empty();
      const char symbol = hasSymbol ? token.Text[0] : '\0';
      if (hasSymbol && (symbol == '*' || IsSymbolCharacter(symbol))) {
        HandleControl(token.Text, "", false, {});
        return;
      }
      // Any other character after a backslash ends an empty control word and is handed on.
      FCurrentControlSource = span.substr(0, 1);
      HandleControl("", "", false, {});
      if (hasSymbol && FParseState != State::sEnd && FParseState != State::sSkipUntilExitGroup)
        HandleCharacter(symbol);
      return;
    }
  }
}

void TebRTFReader::HandleText(std::string_view text) {
  if (text.empty()) return;
  if (FRTFFormField.FExpecting) {
    if (FSpecialDestinationBuffer.size() + text.size() <= kRTFEventBufferSize)
      FSpecialDestinationBuffer.append(text);
    else
      FSpecialDestinationBuffer.clear();  // an item this long is dropped, as the buffer overflows
    return;
  }
  if (FParseState == State::sNormal) AppendText(text);
}

void TebRTFReader::AppendText(std::string_view text) {
  while (!text.empty()) {
    if (FBuffer.size() == kRTFEventBufferSize) FlushBuffer();
    const std::size_t room = kRTFEventBufferSize - FBuffer.size();
    const std::size_t take = text.size() < room ? text.size() : room;
    FBuffer.append(text.substr(0, take));
    text.remove_prefix(take);
  }
}

void TebRTFReader::FlushBuffer() {
  if (FBuffer.empty()) return;
  std::string text;
  text.swap(FBuffer);
  DoBufferOutput(text);
}

void TebRTFReader::HandleControl(std::string_view control, std::string_view param,
                                 bool hasParameter, std::string_view data) {
  const bool special = InSpecialDestination();
  if (hasParameter)
    FParseState = special ? State::sSpecialDestinationControlParam : State::sRTFControlParam;
  else
    FParseState = special ? State::sSpecialDestinationControl : State::sRTFControl;
  if (!HandleControlOverride(control, param)) DefaultControl(control, param, hasParameter, data);
  if (FParseState != State::sEnd && FParseState != State::sSkipUntilExitGroup)
    FParseState = TextState();
}

void TebRTFReader::DefaultControl(std::string_view control, std::string_view param, bool,
                                  std::string_view data) {
  const bool special = InSpecialDestination();
  const auto output = [&](std::string_view text) {
    // Text inside a special destination is never the document's.
    if (!special) OutputText(text);
  };
  if (control.size() == 1 && IsSymbolCharacter(control[0])) {
    const char symbol = control[0];
    if (symbol == '\n' || symbol == '\r') {
      output("\n\r\n\r");
      return;
    }
    const char shown = symbol == '_' ? '-' : symbol == '~' ? ' ' : symbol;
    if (FRTFFormField.FExpecting)
      FSpecialDestinationBuffer.push_back(shown);
    else if (!special)
      AppendText(std::string_view(&shown, 1));
    return;
  }
  if (control == "par") {
    output("\n\r\n\r");
  } else if (control == "tab") {
    output("        ");
  } else if (control == "line") {
    output("\n\r");
  } else if (control == "emdash" || control == "endash") {
    output("-");
  } else if (control == "lquote" || control == "rquote") {
    output("'");
  } else if (control == "ldblquote" || control == "rdblquote") {
    output("\"");
  } else if (control == "page") {
    output("\r\n\r\n");
  } else if (control == "formfield") {
    FRTFFormField.init();
  } else if (control == "fftype") {
    FRTFFormField.FTypeIndex = ParamAsInteger(param);
  } else if (control == "ffres") {
    FRTFFormField.FItemIndex = ParamAsInteger(param);
  } else if (control == "ffl") {
    FRTFFormField.FExpecting = true;
  } else if (IsSkippedDestination(control)) {
    if (!special) {
      FBuffer.clear();
      FParseState = State::sSkipUntilExitGroup;
      FSkipGroup = FGroupCount;
    }
  } else if (control == "*") {
    FBuffer.clear();
    FSpecialDestinationGroups.push_back(FGroupCount);
  } else if (control == "b") {
    ChangeCharState(param != "0", FCharState.Italic);
  } else if (control == "i") {
    ChangeCharState(FCharState.Bold, param != "0");
  } else if (control == "plain") {
    ChangeCharState(false, false);
  } else if (control == "bin") {
    HandleBinaryData(data);
  }
}

void TebRTFReader::ChangeCharState(bool bold, bool italic) {
  const TebRTFCharState before(&FCharState);
  FCharState.Bold = bold;
  FCharState.Italic = italic;
  if (!FCharState.IsEqual(&before)) CharStateChanged(before, FCharState);
}

void TebRTFReader::PopCharState(bool report) {
  if (FCharStateStack.empty()) return;
  const TebRTFCharState replaced(&FCharState);
  FCharState = FCharStateStack.back();
  FCharStateStack.pop_back();
  if (report && !FCharState.IsEqual(&replaced)) CharStateChanged(replaced, FCharState);
}

void TebRTFReader::GroupStart() {
  if (FGroupCount >= kRTFMaxGroupDepth) throw ERTFError(kRTFNestedTooDeeply);
  ++FGroupCount;
  FSpecialDestinationBuffer.clear();
  if (FParseState != State::sSkipUntilExitGroup) {
    FBuffer.clear();
    FCharStateStack.push_back(FCharState);
  }
}

void TebRTFReader::GroupEnd() {
  HALYARD_ASSERT(FGroupCount >= 1, kRTFUnbalancedGroupEnd);
  if (InSpecialDestination() && FSpecialDestinationGroups.back() == FGroupCount) {
    FSpecialDestinationGroups.pop_back();
    PopCharState(true);
    FParseState = TextState();
  } else if (FParseState != State::sSkipUntilExitGroup) {
    PopCharState(true);
  } else if (FGroupCount == FSkipGroup) {
    // The skipped group's own entry: nothing inside it changed the character state.
    PopCharState(false);
    FParseState = TextState();
  }
  --FGroupCount;
  if (FGroupCount == 0 && FLastGroupOpen <= FNextPosition) FParseState = State::sEnd;
}

// ---------------------------------------------------------------------------------------------
// Converters

std::string TebRTFConverter::Convert(std::string_view rtf) {
  FOutputBuffer.clear();
  FOutputBuffer.reserve(rtf.size());
  ParseRTF(rtf);
  std::string result;
  result.swap(FOutputBuffer);
  return result;
}

void TebRTF_Bin2Ascii::HandleBinaryData(std::string_view data) {
  // Two digits per byte from one table, written straight into the output: pictures are most of
  // the bytes of a letter that has them.
  static constexpr char kDigits[] = "0123456789abcdef";
  static const auto kPairs = [] {
    std::array<char, 512> pairs{};
    for (int byte = 0; byte < 256; ++byte) {
      pairs[static_cast<std::size_t>(byte) * 2] = kDigits[byte >> 4];
      pairs[static_cast<std::size_t>(byte) * 2 + 1] = kDigits[byte & 0x0F];
    }
    return pairs;
  }();
  constexpr std::size_t kBytesPerLine = kRTFHexLineLength / 2;
  if (data.empty()) return;
  std::string& output = Output();
  // Room once for everything still to come, as if all of it were pictures: no copying as the
  // output grows.
  const std::size_t needed = output.size() + data.size() * 3 + RemainingSourceBytes() * 3;
  if (output.capacity() < needed) output.reserve(needed);
  // Lines are made in a small buffer and appended, so the output is written once.
  char line[kRTFHexLineLength + 2];
  for (std::size_t start = 0; start < data.size(); start += kBytesPerLine) {
    char* out = line;
    if (start != 0) {
      *out++ = '\r';
      *out++ = '\n';
    }
    const std::size_t end = std::min(data.size(), start + kBytesPerLine);
    for (std::size_t index = start; index < end; ++index) {
      const char* pair = &kPairs[static_cast<unsigned char>(data[index]) * 2u];
      *out++ = pair[0];
      *out++ = pair[1];
    }
    output.append(line, static_cast<std::size_t>(out - line));
  }
}

void TebRTF_Bin2Ascii::HandleCharacter(char ch) {
  Append(std::string_view(&ch, 1));
}

bool TebRTF_Bin2Ascii::HandleControlOverride(std::string_view control, std::string_view) {
  if (control == "bin") return false;
  Append(CurrentControlSource());
  return true;
}

void TebRTF_Bin2Ascii::GroupStart() {
  TebRTFReader::GroupStart();
  Append("{");
}

void TebRTF_Bin2Ascii::GroupEnd() {
  const bool outermost = GroupCount() == 1;
  TebRTFReader::GroupEnd();
  if (outermost) Append(ClosingLine());
  Append("}");
}

bool TRemoveNonDisplayingImagesFromRTF::HandleControlOverride(std::string_view control,
                                                              std::string_view param) {
  if (control == "nonshppict") return false;
  return TebRTF_Bin2Ascii::HandleControlOverride(control, param);
}

}  // namespace halyard::rtfevents
