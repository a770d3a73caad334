// A program run from the build tree (a test, a benchmark) finds the program's helpers where the
// build puts them, in the program's folder, as the program finds them beside itself.
#include "platform/Paths.h"

namespace {

// Before main, and before anything asks: the folder is read only when a page is cleaned, never by
// another static object, and SetHelperProgramFolder keeps it in a function-local static.
[[maybe_unused]] const bool gHelpersInBuildTree =
    (halyard::SetHelperProgramFolder(HALYARD_PROGRAM_FOLDER), true);

}  // namespace
