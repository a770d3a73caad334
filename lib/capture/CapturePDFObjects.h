// What qpdf reads of a captured PDF's first page for its text: the width of a space in each simple
// font the page draws with, and the form fields shown on the page with their values. This unit
// sees only the standard library (qpdf's headers build as C++17 only with the clang in use) and
// raises std::runtime_error.
#pragma once

#include <string>
#include <vector>

namespace halyard {

struct TCapturePDFFontSpace {
  // The font's /BaseFont without its slash, subset prefix kept (as page text names fonts).
  std::string BaseFont;
  // The width of the space glyph in thousandths of the font size.
  double SpaceWidth = 0;
};

struct TCapturePDFField {
  // UTF-8.
  std::string Value;
  // The widget's rectangle in points from the top-left corner of the page as shown (crop box,
  // page rotation applied); Left <= Right, Top <= Bottom.
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  // The size of the field's default appearance, 0 when it sizes itself or names none.
  double FontSize = 0;
};

struct TCapturePDFPageObjects {
  std::vector<TCapturePDFFontSpace> Fonts;
  std::vector<TCapturePDFField> Fields;
};

// Raises when the document cannot be read or has no pages.
TCapturePDFPageObjects ReadCapturePDFPageObjects(const std::string& pdf);

}  // namespace halyard
