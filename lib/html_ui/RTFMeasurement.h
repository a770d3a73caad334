// The RTF measurement the pages' "wptools" panels are sized with: the document read into a Qt
// text document by the RTF layer and laid out as the viewer shows it.
#pragma once

#include <cstdint>

#include "html/seams/RTFMeasurementIntf.h"

namespace halyard {

// The viewer shows RTF on a page with left and right margins of 900 twips each (60 pixels at
// 96 dots per inch): the text is laid out at the display width less both.
inline constexpr std::int32_t kRTFPanelPageMargin = 60;

class TRTFMeasurement : public TebInterfacedObject, public virtual IRTFMeasurement {
 public:
  std::int32_t GetActualDisplayWidth() override { return FActualDisplayWidth; }
  void SetActualDisplayWidth(std::int32_t value) override { FActualDisplayWidth = value; }
  // Raises ERTFError for text that is no RTF document ("{\rtf" after leading blanks) and for a
  // document the RTF layer refuses (nesting too deep).
  std::int32_t GetRTFHeightMeasurement(TStream& rtfStream) override;

 private:
  std::int32_t FActualDisplayWidth = kRTFMeasurementDefaultWidth;
};

}  // namespace halyard
