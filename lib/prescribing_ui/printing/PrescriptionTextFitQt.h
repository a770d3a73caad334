// The printed prescription's text measurement on Qt's font metrics, with the faces the page
// viewer maps the page's font names to.
#pragma once

#include <string>
#include <string_view>

#include "core/ebInterfaceBase.h"
#include "prescribing/PrescriptionTextFit.h"

namespace halyard {

// The family the page viewer draws a CSS font name in: Arial, Helvetica, Times New Roman,
// Courier New and the generic names become the Liberation faces; other names stay.
std::string PrescriptionFontFamily(std::string_view fontFamily);

class TQtPrescriptionTextFit : public TebInterfacedObject, public virtual IPrescriptionTextFit {
 public:
  int WrappedTextHeight(std::string_view text, std::string_view fontFamily, int pointSize,
                        bool bold, int widthPixels, int heightPixels) override;
};

}  // namespace halyard
