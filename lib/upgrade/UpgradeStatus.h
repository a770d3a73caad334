// How the upgrade speaks: its status texts (panel 10), the upgrade status event, its log lines,
// and the "%s" texts it fills in.
#pragma once

#include <string>
#include <vector>

namespace halyard {

class Exception;

// The status panel of every upgrade text, and its glyphs.
inline constexpr int kUpgradeStatusTarget = 10;
inline constexpr int kUpgradeProgressGlyph = 0;
inline constexpr int kUpgradeErrorGlyph = 1;
// The upgrade status event and its values.
inline constexpr int kUpgradeStatusEvent = 4;
inline constexpr int kUpgradeNone = 0;
inline constexpr int kUpgradeAvailable = 1;
inline constexpr int kUpgradeFailed = 2;

// `format` with its directives filled by `values` (core Format); a text asking for more values
// than it is given comes back as it is.
std::string FormatUpgradeText(std::string format, const std::vector<std::string>& values);

// Through the process framework; each does nothing where the framework has no such service, and
// a failing log never reaches the caller.
void UpgradeStatusText(const std::string& text, int glyph);
void UpgradeStatusEvent(const std::string& text, int value);
void UpgradeLogText(int level, const std::string& message, const std::string& value);
void UpgradeLogError(const Exception& error, const std::string& location);

}  // namespace halyard
