/*
 * Turns a stacking side into a Qt size policy and a default size into DPI-scaled pixels. Each
 * derived panel passes its side to the base constructor and, the filler apart, fixes one dimension
 * through the base's setters.
 */
#include "controls_ui/SpacerPanels.h"

#include "ui/DPIUtil.h"

namespace halyard {

TSpacerPanelBase::TSpacerPanelBase(QWidget* parent, TPanelAlign align)
    : QFrame(parent), FAlign(alNone) {
  setFrameShape(QFrame::NoFrame);
  SetAlign(align);
}

// Sets the policy along both axes: a side panel holds its width and grows in height, a top or
// bottom one the reverse. A size fixed earlier stays fixed after a change of side.
void TSpacerPanelBase::SetAlign(TPanelAlign value) {
  FAlign = value;
  switch (value) {
    case alLeft:
    case alRight:
      setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
      break;
    case alTop:
    case alBottom:
      setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      break;
    case alClient:
      setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      break;
    case alNone:
      setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
      break;
  }
}

// Takes the unscaled size; a caller that scales first would scale twice.
void TSpacerPanelBase::SetPanelWidth(int value) {
  const int scaled = DPIUtil().ScaleInt(value);
  setFixedWidth(scaled);
}

void TSpacerPanelBase::SetPanelHeight(int value) {
  const int scaled = DPIUtil().ScaleInt(value);
  setFixedHeight(scaled);
}

TSpacer::TSpacer(QWidget* parent) : TSpacerPanelBase(parent, alLeft) {
  SetPanelWidth(6);
}

TLeftAlignedPanel::TLeftAlignedPanel(QWidget* parent) : TSpacerPanelBase(parent, alLeft) {
  SetPanelWidth(100);
}

TFillerPanel::TFillerPanel(QWidget* parent) : TSpacerPanelBase(parent, alClient) {}

TLabelPanel::TLabelPanel(QWidget* parent) : TSpacerPanelBase(parent, alTop) {
  SetPanelHeight(19);
}

TFieldPanel::TFieldPanel(QWidget* parent) : TSpacerPanelBase(parent, alTop) {
  SetPanelHeight(21);
}

}  // namespace halyard
