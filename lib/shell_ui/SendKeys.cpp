// The key language walked character by character into key events.
#include "shell_ui/SendKeys.h"

#include <atomic>
#include <cctype>
#include <vector>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"

namespace halyard {
namespace {

constexpr std::uint16_t kShiftBit = 0x100;

struct TKeyNameRow {
  const char* Name;
  std::uint8_t Code;
};

constexpr TKeyNameRow kKeyNames[] = {
    {"BREAK", 3},       {"BKSP", 8},       {"BS", 8},        {"BACKSPACE", 8}, {"TAB", 9},
    {"CLEAR", 12},      {"ENTER", 13},     {"CAPSLOCK", 20}, {"ESC", 27},      {"ESCAPE", 27},
    {"PGUP", 33},       {"PGDN", 34},      {"END", 35},      {"HOME", 36},     {"LEFT", 37},
    {"UP", 38},         {"RIGHT", 39},     {"DOWN", 40},     {"PRTSC", 42},    {"INS", 45},
    {"DEL", 46},        {"DELETE", 46},    {"HELP", 47},     {"F1", 112},      {"F2", 113},
    {"F3", 114},        {"F4", 115},       {"F5", 116},      {"F6", 117},      {"F7", 118},
    {"F8", 119},        {"F9", 120},       {"F10", 121},     {"F11", 122},     {"F12", 123},
    {"F13", 124},       {"F14", 125},      {"F15", 126},     {"F16", 127},     {"NUMLOCK", 144},
    {"SCROLLLOCK", 145},
};

// The US layout's punctuation: the unshifted and the shifted character of each key.
struct TPunctuationKey {
  char Plain;
  char Shifted;
  std::uint8_t Code;
};

constexpr TPunctuationKey kPunctuationKeys[] = {
    {';', ':', 0xBA}, {'=', '+', 0xBB}, {',', '<', 0xBC}, {'-', '_', 0xBD},
    {'.', '>', 0xBE}, {'/', '?', 0xBF}, {'`', '~', 0xC0}, {'[', '{', 0xDB},
    {'\\', '|', 0xDC}, {']', '}', 0xDD}, {'\'', '"', 0xDE},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
    if (i + static_cast<std::size_t>(length) > text.size()) length = 1;
    char32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k)
      value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(value);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

class TKeySender {
 public:
  TKeySender(IKeyEventSink& sink, bool wait) : FSink(sink), FWait(wait) {}

  bool Run(const std::vector<char32_t>& keys) {
    if (keys.empty()) return false;
    std::size_t i = 0;
    while (i < keys.size()) {
      const char32_t c = keys[i];
      switch (c) {
        case U'+': Hold(kVkShift, FShift); ++i; break;
        case U'^': Hold(kVkControl, FControl); ++i; break;
        case U'%': Hold(kVkMenu, FAlt); ++i; break;
        case U'(': FGroup = true; ++i; break;
        case U')':
          FGroup = false;
          ReleasePendingModifiers();
          ++i;
          break;
        case U'~':
          PressKey(kVkReturn, 1, true);
          ReleasePendingModifiers();
          ++i;
          break;
        case U'{':
          if (!Braces(keys, i)) return false;
          break;
        default: {
          const std::uint16_t value = KeyScan(c);
          if (value == kNoKeyValue) {
            FSink.ShowError(kSendKeysInvalidKeyChar);
          } else {
            PressKeyWithModifiers(value, 1, true);
            ReleasePendingModifiers();
          }
          ++i;
          break;
        }
      }
    }
    FGroup = false;
    ReleasePendingModifiers();
    return true;
  }

  // Whatever ends the walk, no modifier stays down.
  void ReleaseAll() {
    FGroup = false;
    ReleasePendingModifiers();
  }

 private:
  bool Braces(const std::vector<char32_t>& keys, std::size_t& i) {
    if (i + 1 < keys.size() && keys[i + 1] == U'{') {
      // "{{}": the opening brace itself.
      PressKeyWithModifiers(kShiftBit | 219, 1, true);
      ReleasePendingModifiers();
      i += 3;
      return true;
    }
    std::size_t close = i + 1;
    while (close < keys.size() && keys[close] != U'}') ++close;
    if (close >= keys.size()) {
      FSink.ShowError(kSendKeysNoClose);
      ReleaseAll();
      return false;
    }
    if (close == i + 1 && close + 1 < keys.size() && keys[close + 1] == U'}') {
      // "{}}": the closing brace itself.
      PressKeyWithModifiers(kShiftBit | 221, 1, true);
      ReleasePendingModifiers();
      i = close + 2;
      return true;
    }
    std::vector<char32_t> name(keys.begin() + static_cast<std::ptrdiff_t>(i + 1),
                               keys.begin() + static_cast<std::ptrdiff_t>(close));
    i = close + 1;
    int count = 1;
    for (std::size_t b = 0; b < name.size(); ++b) {
      if (name[b] != U' ') continue;
      std::string digits;
      for (std::size_t k = b + 1; k < name.size(); ++k)
        digits.push_back(name[k] < 0x80 ? static_cast<char>(name[k]) : '?');
      name.resize(b);
      try {
        count = StrToInt(digits);
      } catch (...) {
        ReleaseAll();
        throw;
      }
      break;
    }
    for (char32_t& c : name)
      if (c < 0x80) c = static_cast<char32_t>(std::toupper(static_cast<int>(c)));
    std::uint16_t value = kNoKeyValue;
    if (name.size() == 1) {
      value = KeyScan(name[0]);
      if (value == kNoKeyValue) FSink.ShowError(kSendKeysInvalidKeyChar);
    } else {
      std::string ascii;
      for (char32_t c : name) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      value = KeyNameCode(ascii);
      if (value == kNoKeyValue) FSink.ShowError(kSendKeysInvalidKeyName);
    }
    if (value != kNoKeyValue) {
      PressKeyWithModifiers(value, count, true);
      ReleasePendingModifiers();
    }
    return true;
  }

  void Post(std::uint8_t code, bool down) {
    FSink.KeyEvent(code, down, IsExtendedKey(code));
    if (FWait) FSink.Drain();
  }

  void Hold(std::uint8_t code, bool& pending) {
    Post(code, true);
    pending = true;
  }

  void PressKey(std::uint8_t code, int count, bool release) {
    if (code == kVkNumLock) {
      FSink.ToggleNumLock();
      return;
    }
    for (int n = 0; n < count; ++n) {
      Post(code, true);
      if (release) Post(code, false);
    }
  }

  void PressKeyWithModifiers(std::uint16_t value, int count, bool release) {
    const unsigned modifiers = value >> 8;
    if (modifiers & 1) PressKey(kVkShift, 1, false);
    if (modifiers & 2) PressKey(kVkControl, 1, false);
    if (modifiers & 4) PressKey(kVkMenu, 1, false);
    PressKey(static_cast<std::uint8_t>(value & 0xFF), count, release);
    if (modifiers & 1) Post(kVkShift, false);
    if (modifiers & 2) Post(kVkControl, false);
    if (modifiers & 4) Post(kVkMenu, false);
  }

  void ReleasePendingModifiers() {
    if (FGroup) return;
    if (FShift) Post(kVkShift, false);
    if (FControl) Post(kVkControl, false);
    if (FAlt) Post(kVkMenu, false);
    FShift = FControl = FAlt = false;
  }

  IKeyEventSink& FSink;
  bool FWait;
  bool FShift = false;
  bool FControl = false;
  bool FAlt = false;
  bool FGroup = false;
};

void ReportKeySendingUnavailable() {
  static std::atomic<bool> reported{false};
  if (reported.exchange(true)) return;
  if (TRef<IebLog> log = Framework()->Log()) log->SendString(llInfo, kSendKeysNotAvailable, "");
}

}  // namespace

std::uint16_t KeyScan(char32_t c) {
  if (c >= U'a' && c <= U'z') return static_cast<std::uint16_t>(c - U'a' + 'A');
  if (c >= U'A' && c <= U'Z') return static_cast<std::uint16_t>(kShiftBit | c);
  if (c >= U'0' && c <= U'9') return static_cast<std::uint16_t>(c);
  if (c == U' ') return 32;
  if (c == U'\t') return 9;
  if (c == U'\r') return 13;
  if (c == U'\n') return 0x200 | 13;
  if (c == 8) return 8;
  if (c == 27) return 27;
  for (int digit = 0; digit < 10; ++digit)
    if (c == static_cast<char32_t>(kShiftedDigits[digit]))
      return static_cast<std::uint16_t>(kShiftBit | ('0' + digit));
  for (const TPunctuationKey& key : kPunctuationKeys) {
    if (c == static_cast<char32_t>(key.Plain)) return key.Code;
    if (c == static_cast<char32_t>(key.Shifted)) return kShiftBit | key.Code;
  }
  return kNoKeyValue;
}

std::uint16_t KeyNameCode(const std::string& upperName) {
  for (const TKeyNameRow& row : kKeyNames)
    if (upperName == row.Name) return row.Code;
  return kNoKeyValue;
}

bool IsExtendedKey(std::uint8_t code) {
  return (code >= 33 && code <= 40) || code == 45 || code == 46;
}

bool SendKeys(const std::string& keys, bool wait, IKeyEventSink& sink) {
  TKeySender sender(sink, wait);
  return sender.Run(CodePoints(keys));
}

bool SendKeys(const std::string& keys, bool wait) {
  std::unique_ptr<IKeyEventSink> sink = MakeXTestKeyEventSink();
  if (!sink) {
    ReportKeySendingUnavailable();
    return false;
  }
  return SendKeys(keys, wait, *sink);
}

}  // namespace halyard
