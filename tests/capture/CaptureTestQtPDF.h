// Test PDF pages drawn with QPdfWriter at 2540 dots per inch, so that one device pixel is one
// frame unit (1/100 mm).
#pragma once

#include <string>
#include <vector>

namespace halyard {

struct TCaptureTestText {
  std::string Text;
  // The left of the text and its baseline, in 1/100 mm from the page's top-left corner.
  int X = 0;
  int Baseline = 0;
  int PointSize = 12;
  bool Bold = false;
};

// An A4 page of `texts` in Liberation Sans.
std::string CaptureQtPDF(const std::vector<TCaptureTestText>& texts);
// The advance of `text` as the writer draws it, in 1/100 mm.
double CaptureQtTextWidth(const TCaptureTestText& text);

}  // namespace halyard
