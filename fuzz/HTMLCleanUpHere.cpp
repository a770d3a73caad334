// Fuzz targets clean HTML in their own process: a crash, a hang or a sanitizer report inside
// Tidy is then the target's finding, where in a helper process it would only be a failed page.
#include "html/xhtml/UHTMLToXHTML.h"

namespace {

// Before main: nothing cleans a page before the target's first input.
[[maybe_unused]] const bool gCleanUpHere = (halyard::SetHTMLCleanUpInThisProcess(true), true);

}  // namespace
