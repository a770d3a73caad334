#include "login_ui/DPIUtil.h"

#include <QWidget>
#include <cmath>

namespace halyard {

double TDPIUtil::ScaleFactor(const QWidget* widget) {
  return widget ? widget->devicePixelRatioF() : 1.0;
}

int TDPIUtil::Scaled(int pixels, const QWidget* widget) {
  return static_cast<int>(std::lround(pixels * ScaleFactor(widget)));
}

}  // namespace halyard
