// Panels with fixed defaults that stack label and field rows from the top and place gaps and
// columns from the left, one column taking the rest.
#pragma once

#include <QFrame>

namespace halyard {

// Where a panel goes in its parent's stacking: the parent's layout reads it.
enum TPanelAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A borderless panel with a stacking side; a form may change any default after making it.
class TSpacerPanelBase : public QFrame {
  Q_OBJECT
 public:
  TPanelAlign Align() const { return FAlign; }
  void SetAlign(TPanelAlign value);
  // A fixed width (left or right) or height (top or bottom) the panel keeps.
  void SetPanelWidth(int value);
  void SetPanelHeight(int value);

 protected:
  TSpacerPanelBase(QWidget* parent, TPanelAlign align);

 private:
  TPanelAlign FAlign;
};

class TSpacer : public TSpacerPanelBase {
  Q_OBJECT
 public:
  explicit TSpacer(QWidget* parent = nullptr);
};

class TLeftAlignedPanel : public TSpacerPanelBase {
  Q_OBJECT
 public:
  explicit TLeftAlignedPanel(QWidget* parent = nullptr);
};

class TFillerPanel : public TSpacerPanelBase {
  Q_OBJECT
 public:
  explicit TFillerPanel(QWidget* parent = nullptr);
};

class TLabelPanel : public TSpacerPanelBase {
  Q_OBJECT
 public:
  explicit TLabelPanel(QWidget* parent = nullptr);
};

class TFieldPanel : public TSpacerPanelBase {
  Q_OBJECT
 public:
  explicit TFieldPanel(QWidget* parent = nullptr);
};

}  // namespace halyard
