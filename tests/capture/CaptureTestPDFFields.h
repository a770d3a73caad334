// Form fields added to a test PDF with qpdf, and test PDFs encrypted with it. This support unit
// sees only the standard library (qpdf's headers build as C++17 only with the clang in use).
#pragma once

#include <string>
#include <vector>

namespace halyard {

enum class TCaptureTestFieldLook { ShowsValue, DrawsNothing };

struct TCaptureTestField {
  std::string Name;
  // ASCII, so that an appearance can draw it with a standard font.
  std::string Value;
  // The widget's rectangle in the page's user space (points from the bottom-left corner).
  double Llx = 0;
  double Lly = 0;
  double Urx = 0;
  double Ury = 0;
  TCaptureTestFieldLook Look = TCaptureTestFieldLook::ShowsValue;
  int Page = 0;
  bool Hidden = false;
  // The default appearance's font size; 0 sizes the text to the field.
  int FontSize = 12;
  // A check box instead of a text field: on in the state named by Value, off when Value is "Off".
  bool CheckBox = false;
};

// `pdf` with an interactive form of `fields` (text fields, one widget each).
std::string CaptureAddPDFTextFields(const std::string& pdf,
                                    const std::vector<TCaptureTestField>& fields);

// `pdf` encrypted (AES-256); an empty user password opens it without asking.
std::string CaptureEncryptTestPDF(const std::string& pdf, const std::string& userPassword,
                                  const std::string& ownerPassword);

}  // namespace halyard
