// The collapse strip a panel folds to ("Click to Open" and what is hidden) and the arrow button
// that folds it; a click on the strip unfolds the panel to its former height.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>

namespace halyard {

class TOpenedImage;

inline constexpr const char* kClickToOpenCaption = "Click to Open";
inline constexpr const char* kClickToOpenMessage = "Click to open";
// The arrow pictures among the program's resources.
inline constexpr const char* kArrowDownResource = "DARROWDOWN";
inline constexpr const char* kArrowUpResource = "DARROWUP";

// One of the arrow pictures; an empty pixmap for another name.
QPixmap LoadArrowPicture(const std::string& resourceName);

// A strip at the top of a panel. While folded (2 high or more) the panel shows only the strip.
class TCollapsedPanel : public QWidget {
 public:
  explicit TCollapsedPanel(QWidget* parent);

  bool Netscape() const { return FNetscape; }
  // Height 16 and the arrow pictures reloaded ("DARROWUP" as the focused one in flat style).
  void SetNetscape(bool value);
  // The parent's height to restore on unfolding; 0 while unfolded.
  int RestoreHeight() const { return FOldHeight; }
  void SetRestoreHeight(int value) { FOldHeight = value; }
  std::string UserMessage() const;
  void SetUserMessage(const std::string& value);
  // Folds the parent to the strip's height; the label reads `userMessage` + "...".
  void Collapse(bool isNetScape, const std::string& userMessage);
  // Restores the parent's height once; a second call does nothing.
  void Unfold();
  void LoadDefaultImage();
  // The strip's height in device pixels; 0 and 1 mean unfolded.
  int StripHeight() const { return height(); }
  void SetStripHeight(int value);
  QLabel* IdentifierLabel() const { return FIdentifierLabel; }
  // Tells a button that the strip is going.
  void SetCollapser(TOpenedImage* button) { FCollapser = button; }
  // How the parent's height is changed on folding and unfolding; by default a resize. A panel
  // sets its own, so that its parent follows even while nothing is on screen.
  void SetParentHeightSetter(std::function<void(int)> setter) { FParentHeightSetter = std::move(setter); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetParentHeight(int value);

  QLabel* FImage = nullptr;
  bool FNetscape = false;
  int FOldHeight = 0;
  QPixmap FUsual;
  QPixmap FFocused;
  std::string FUsualName;
  std::string FFocusedname;
  QLabel* FIdentifierLabel = nullptr;
  QPointer<TOpenedImage> FCollapser;
  std::function<void(int)> FParentHeightSetter;
};

// The arrow button that folds its strip; Collapsed is true while the strip is folded.
class TOpenedImage : public QLabel {
 public:
  explicit TOpenedImage(QWidget* parent);
  ~TOpenedImage() override;

  TCollapsedPanel* CollapsedPanel() const { return FCollapsedPanel; }
  void SetCollapsedPanel(TCollapsedPanel* value);
  bool Netscape() const { return FNetscape; }
  // 16 high; 16 wide in flat style, else 35.
  void SetNetscape(bool value);
  // True while the strip is shown (2 high or more); false without a strip.
  bool Collapsed() const;
  // True folds (as a click does), false unfolds.
  void SetCollapsed(bool value);
  const std::string& UserMessage() const { return FUserMessage; }
  // Also the strip's label text.
  void SetUserMessage(const std::string& value);
  // The click: the strip folds with the button's style and message.
  void Click();
  int PictureHeight() const { return FUsual.height(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QPointer<TCollapsedPanel> FCollapsedPanel;
  std::string FFocusedName;
  bool FNetscape = false;
  std::string FUserMessage = kClickToOpenMessage;
  QPixmap FUsual;
  QPixmap FFocused;
};

}  // namespace halyard
