// XML Schema import and export are TRTTIPackage's LoadFromXSD and SaveToXSD; this header holds
// the loader's one process-wide switch.
#pragma once

namespace halyard {

// Whether "include" and "import" nodes read the files they name (on unless switched off, as a
// fuzzing run does); off, they are reported as ignored nodes.
void SetXSDIncludesFollowed(bool value);
bool XSDIncludesFollowed();

}  // namespace halyard
