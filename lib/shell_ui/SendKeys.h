// The keystroke sender: types a string of keys into whatever window has the keyboard focus.
// The key language: plain characters; "+", "^" and "%" hold Shift, Ctrl and Alt down for the next
// key, or, inside "(" ... ")", for every key of the group; "~" is Enter; "{NAME}" or
// "{NAME count}" names a key ("{END}", "{LEFT 3}", "{a}"), "{{}" and "{}}" type the braces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace halyard {

inline constexpr const char* kSendKeysCaption = "SendKeys";
inline constexpr const char* kSendKeysInvalidKeyChar = "Invalid KeyName";
inline constexpr const char* kSendKeysInvalidKeyName = "Invalid Key Name";
inline constexpr const char* kSendKeysNoClose = "No Close";
inline constexpr const char* kSendKeysNotAvailable = "Key sending not available in this session";
// A key value that names no key.
inline constexpr std::uint16_t kNoKeyValue = 0xFFFF;
// Virtual-key codes the sender itself uses.
inline constexpr std::uint8_t kVkShift = 16;
inline constexpr std::uint8_t kVkControl = 17;
inline constexpr std::uint8_t kVkMenu = 18;
inline constexpr std::uint8_t kVkReturn = 13;
inline constexpr std::uint8_t kVkNumLock = 144;

// Where the key events go.
class IKeyEventSink {
 public:
  virtual ~IKeyEventSink() = default;
  // One key going down or up: its virtual-key code and whether it is an extended key.
  virtual void KeyEvent(std::uint8_t code, bool down, bool extended) = 0;
  // Flips the Num Lock state without a key event.
  virtual void ToggleNumLock() = 0;
  // After each event when the caller waits: the events are handled before the next one.
  virtual void Drain() = 0;
  virtual void ShowError(const std::string& text) = 0;
};

// The key value of a character on the US layout: the virtual-key code in the low byte, the
// modifiers it needs in the high byte (1 Shift, 2 Ctrl, 4 Alt); kNoKeyValue when none types it.
std::uint16_t KeyScan(char32_t character);
// The virtual-key code of a key name of the table (upper case), or kNoKeyValue.
std::uint16_t KeyNameCode(const std::string& upperName);
bool IsExtendedKey(std::uint8_t code);

// Types `keys` into `sink`; true when the whole string was processed. An unknown character or
// name is shown and skipped; a "{" without its "}" is shown ("No Close") and ends the call with
// false. A repeat count that is no number raises EConvertError. No modifier is left down,
// whatever the outcome.
bool SendKeys(const std::string& keys, bool wait, IKeyEventSink& sink);

// Types into the focused window of the X display through XTest, errors in message boxes.
// Without XTest (Wayland, offscreen) false, with "Key sending not available in this session"
// logged once.
bool SendKeys(const std::string& keys, bool wait);

// The XTest sink of the program's X display; null where there is none or XTest is missing.
std::unique_ptr<IKeyEventSink> MakeXTestKeyEventSink();

}  // namespace halyard
