// The global hot key on X11: a key grabbed on the root window, whose press reaches the program
// whatever window has the focus, and the key strokes the hot key sends to that window.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>

#include <string>

namespace halyard {

inline constexpr const char* kHotKeyNotAvailableText = "Hot key not available in this session";

// One grabbed key. Where there is no X11 display (Wayland, offscreen) or the grab fails,
// Register answers false and "Hot key not available in this session" is logged once per process.
class TGlobalHotKey : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  explicit TGlobalHotKey(QObject* parent = nullptr);
  ~TGlobalHotKey() override;

  // `keyText` as the capture settings write it ("F11", "Ctrl+F9"); replaces an earlier grab.
  bool Register(const std::string& keyText);
  void Unregister();
  bool Registered() const { return FKeyCode != 0; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  // "^a", "^c)" and "{END}" through SendKeys to the window with the keyboard focus, each
  // handled before the next; false where keys cannot be sent.
  static bool SendSelectAllCopyEnd();

 signals:
  void activated();

 private:
  unsigned FKeyCode = 0;
  unsigned FModifiers = 0;
};

// The X key name and modifier mask of a key text ("Ctrl+F11" gives "F11" and the control mask);
// false when the text names no single key.
bool HotKeyFromText(const std::string& keyText, std::string& keyName, unsigned& modifiers);

}  // namespace halyard
