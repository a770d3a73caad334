// The HTML user-interface library's one registration call.
#include "html_ui/RegisterHTMLUI.h"

#include "core/LibraryRegistration.h"
#include "html/seams/RTFMeasurementIntf.h"
#include "html_ui/RTFMeasurement.h"
#include "rtf_ui/RTFLayout.h"

namespace halyard {

namespace {

TLibraryRegistration gHTMLUIRegistration;

}  // namespace

void RegisterHTMLUI() {
  gHTMLUIRegistration.Register([] {
    RegisterRTFUI();
    SetRTFMeasurementFactory([] { return TRef<IRTFMeasurement>(MakeRef<TRTFMeasurement>()); });
  });
}

}  // namespace halyard
