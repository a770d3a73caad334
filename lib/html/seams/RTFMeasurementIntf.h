// The seam through which embedded RTF panels are sized: the user-interface layer installs the
// measurement (RegisterHTMLUI()), which lays the document out as the viewer will show it.
#pragma once

#include <cstdint>
#include <functional>

#include "core/ebInterface.h"

namespace halyard {

class TStream;

// The width an RTF panel is laid out at until a caller sets another.
inline constexpr std::int32_t kRTFMeasurementDefaultWidth = 700;

// Lays RTF documents out at a display width and gives their height.
class IRTFMeasurement : public virtual IInterface {
 public:
  virtual std::int32_t GetActualDisplayWidth() = 0;
  virtual void SetActualDisplayWidth(std::int32_t value) = 0;
  // The height in pixels of the RTF document in `rtfStream` (read from its start) laid out at
  // the display width. Raises when the document cannot be read: there is no estimate.
  virtual std::int32_t GetRTFHeightMeasurement(TStream& rtfStream) = 0;
};

using TRTFMeasurementFactory = std::function<TRef<IRTFMeasurement>()>;

// Installs the factory of the shared measurement (null removes it) and drops the object made by
// the one before.
void SetRTFMeasurementFactory(TRTFMeasurementFactory factory);
// The shared measurement, made by the installed factory on first use; null without a factory.
TRef<IRTFMeasurement> RTFMeasurement();

}  // namespace halyard
