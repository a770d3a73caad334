// The program's DPI scale: sizes designed for 96 pixels per inch turned into the pixels of the
// screen, through one shared instance, and the device pixel ratio of the screen a widget is on.
#pragma once

#include <QImage>
#include <memory>
#include <vector>

#include "core/Graphics.h"

class QWidget;

namespace halyard {

// Pictures of one cell size, as the controls take their glyphs from them.
struct TPngImageList {
  int Width = 16;
  int Height = 16;
  std::vector<QImage> Images;
};

// Converts 96-DPI design sizes. Rounding is half to even (112.5 gives 112).
class TDPIUtil {
 public:
  static constexpr int kDesignDPI = 96;
  static constexpr int kMaxParentDepth = 100;

  int DPI() const { return FDPI; }
  // Sets the scale to `value` / 96.
  void SetDPI(int value);
  double Scale() const { return FScale; }
  // Sets the DPI to `value` × 96, rounded.
  void SetScale(double value);

  int ScaleInt(int number) const;
  void ScaleRect(TRect& rect) const;
  // Width and height of the window scaled.
  void ScaleFormsBounds(QWidget& form) const;
  // Scales the frame's size by the shared instance's DPI over 96, whichever instance is asked.
  void ScaleFrame(QWidget& frame) const;

  // The logical DPI of the screen of the window the control sits in, climbing parents from
  // `depth`. Raises Exception "FindParentFormPixelsPerInch max depth exceeded" at depth 100. A null
  // control (no window to ask) gives 96 and false.
  static bool FindParentFormPixelsPerInch(int& pixelsPerInch, const QWidget* parentControl,
                                          int depth);

  // The list re-made for m/d: cells of the scaled size, each holding the source picture
  // unstretched and centred on the button-face colour. Null when m equals d (keep the source).
  static std::unique_ptr<TPngImageList> ScaleImageList(double m, double d,
                                                       const TPngImageList& imageList);

  // The widget's device pixel ratio; 1 without a widget.
  static double ScaleFactor(const QWidget* widget);
  // `pixels` times the device pixel ratio, to the nearest whole pixel.
  static int Scaled(int pixels, const QWidget* widget);

 private:
  int FDPI = kDesignDPI;
  double FScale = 1.0;
};

// The shared instance (96 DPI, scale 1 until written).
TDPIUtil& DPIUtil();

}  // namespace halyard
