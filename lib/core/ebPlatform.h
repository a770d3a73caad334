// Small helpers that give the rest of the framework the user's locale profile.
#pragma once

#include "core/FormatSettings.h"

namespace halyard {

// The number, date and time format settings in force: the program's fixed profile.
const TFormatSettings& LocaleFormatSettings();

}  // namespace halyard
