// The radio group of the archetype editor's choice panels: one button per answer in a given
// number of columns, at most one chosen, none allowed.
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QGridLayout;

namespace halyard {

class TArchetypeRadioGroup : public QWidget {
 public:
  explicit TArchetypeRadioGroup(QWidget* parent = nullptr);

  // Replaces the buttons; none is chosen afterwards.
  void SetItems(const std::vector<std::string>& captions, int columns);
  int Count() const;
  int Columns() const { return FColumns; }
  std::string Caption(int index) const;
  // -1 when none is chosen.
  int ItemIndex() const;
  // An index outside the buttons chooses none. No OnClick.
  void SetItemIndex(int index);
  // Chooses the button as a click does, OnClick included.
  void ClickItem(int index);

  // The button frame and highlight colours; hot tracking colours the button under the mouse.
  void SetItemColours(QColor frame, QColor highlight, bool hotTrack);

  std::function<void()> OnClick;

 private:
  QGridLayout* FLayout;
  QButtonGroup* FButtons;
  int FColumns = 1;
  QColor FFrameColour;
  QColor FHighlightColour;
  bool FHotTrack = false;
};

}  // namespace halyard
