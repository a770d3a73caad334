// Stand-ins the result-row tests and the row fuzz target share: an RTF measurement that needs no
// window system and (from DocumentAdapterTestSupport.h) a document adapter that records what it is
// handed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "core/ebInterface.h"
#include "html/seams/RTFMeasurementIntf.h"
#include "html/style/UHTMLDisplayParams.h"
#include "DocumentAdapterTestSupport.h"

namespace halyard {

// Measures every RTF document as its length in bytes, and refuses text that does not open as RTF.
class TLengthRTFMeasurement : public TebInterfacedObject, public virtual IRTFMeasurement {
 public:
  std::int32_t GetActualDisplayWidth() override { return FWidth; }
  void SetActualDisplayWidth(std::int32_t value) override { FWidth = value; }
  std::int32_t GetRTFHeightMeasurement(TStream& rtfStream) override {
    rtfStream.SetPosition(0);
    std::string text(static_cast<std::size_t>(rtfStream.Size()), '\0');
    if (!text.empty()) rtfStream.ReadBuffer(text.data(), rtfStream.Size());
    if (text.rfind("{\\rtf", 0) != 0) throw EQDException("Not RTF");
    return static_cast<std::int32_t>(text.size());
  }
  static void Install() {
    SetRTFMeasurementFactory(
        [] { return TRef<IRTFMeasurement>(MakeRef<TLengthRTFMeasurement>()); });
  }

 private:
  std::int32_t FWidth = kRTFMeasurementDefaultWidth;
};

}  // namespace halyard
