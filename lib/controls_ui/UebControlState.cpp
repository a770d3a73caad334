#include "controls_ui/UebControlState.h"

namespace halyard {

void TebControlState::SetState(TControlStateTypes value) {
  FState = value;
  // An end written while no fetch runs must not count below zero: the next fetch would then
  // leave the controls enabled and its end disable them for good.
  if (value == istFetching)
    ++FCnt;
  else if (FCnt > 0)
    --FCnt;
  for (const QPointer<QWidget>& control : FControls)
    if (control) control->setEnabled(FCnt == 0);
}

}  // namespace halyard
