// The factory's data: the built-in presets (named lists of decorator class names, each with the
// practice system it serves) and the decorator classes the factory offers.
#pragma once

#include <string>
#include <vector>

#include "config/PmsApplications.h"

namespace halyard {

// Appended to every built-in general preset when the presets load: last in each list, so its
// change is made first.
inline constexpr const char* kAppendedPresetClass = "TReplaceInsecureOBXRPLinks";
inline constexpr const char* kV21PresetName = "VIP.net NZ";
inline constexpr const char* kV21PresetClass = "TUpperCaseMSH4";
inline constexpr int kBuiltInPresetCount = 82;
// The first presets that are never offered for choosing, and the first for the messaging server.
inline constexpr int kPresetsNotOffered = 3;
inline constexpr int kPresetsNotOfferedToMessagingServer = 6;

struct TBuiltInPreset {
  int Number;
  std::string Name;
  TpmsApplication Application;
  std::vector<std::string> Decorators;
};

// The built-in general presets in registration order, as the table lists them (without the
// appended class); `refMsgDirEmpty` keeps the members that only apply while the server has no
// referral folder.
std::vector<TBuiltInPreset> BuiltInPresets(bool refMsgDirEmpty);
// The offered decorator class names, in the order they are offered.
const std::vector<std::string>& OfferedModifierClasses();

}  // namespace halyard
