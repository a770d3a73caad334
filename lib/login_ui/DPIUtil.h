// The program's DPI scale: design-time pixel sizes are multiplied by the scale factor of the
// screen a widget is shown on.
#pragma once

class QWidget;

namespace halyard {

class TDPIUtil {
 public:
  // The widget's device pixel ratio; 1 without a widget.
  static double ScaleFactor(const QWidget* widget);
  // `pixels` times the scale factor, to the nearest whole pixel.
  static int Scaled(int pixels, const QWidget* widget);
};

}  // namespace halyard
