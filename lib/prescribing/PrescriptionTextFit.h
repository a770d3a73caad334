// The seam through which the printed prescription measures the text of its medication box: the
// user-interface layer installs the measurement on the same fonts the page viewer uses.
#pragma once

#include <string_view>

#include "core/ebInterface.h"

namespace halyard {

// Lays plain text out the way the page viewer does and gives its height.
class IPrescriptionTextFit : public virtual IInterface {
 public:
  // The height in pixels (96 to the inch) of `text` in `fontFamily` at `pointSize`, bold or
  // regular, word-wrapped inside a rectangle `widthPixels` wide and `heightPixels` high; CR LF
  // breaks the line. The height may exceed `heightPixels` when the text does not fit.
  virtual int WrappedTextHeight(std::string_view text, std::string_view fontFamily, int pointSize,
                                bool bold, int widthPixels, int heightPixels) = 0;
};

// Installs the shared measurement (null removes it).
void SetPrescriptionTextFit(TRef<IPrescriptionTextFit> textFit);
// The installed measurement; null when none is installed, in which case the medication box keeps
// the start size.
TRef<IPrescriptionTextFit> PrescriptionTextFit();

}  // namespace halyard
