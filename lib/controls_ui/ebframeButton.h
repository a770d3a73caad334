// A hot-tracking push button whose caption and hint can come from the program's numbered texts.
#pragma once

#include <QPushButton>

namespace halyard {

class TebButton : public QPushButton {
  Q_OBJECT
 public:
  // Face and highlight colours of the program's buttons (red, green, blue).
  static constexpr unsigned kFaceColour = 0xF4F4F0;
  static constexpr unsigned kHighlightColour = 0x6A8DF4;

  explicit TebButton(QWidget* parent = nullptr);

  int ebResourceID() const { return FResourceID; }
  // A non-zero number sets the caption from that numbered text.
  void SetebResourceID(int value);
  int ebHintID() const { return FHintID; }
  // A non-zero number sets the hint from that numbered text and turns hints on.
  void SetebHintID(int value);
  int ebSecurityLevel() const { return FSecurityLevel; }
  void SetebSecurityLevel(int value) { FSecurityLevel = value; }

  // Caption and hint from their numbers; raises Exception "Could not find Resource component"
  // when the framework has no resource service.
  void LoadNewString();
  // LoadNewString on a later turn of the event loop, as the program's reload notice asks.
  void PostLoadNewString();

 private:
  int FResourceID = 0;
  int FHintID = 0;
  int FSecurityLevel = 0;
};

}  // namespace halyard
