// Patients and clinical content.
#include "config/PatientMatchingConfig.h"

#include "core/ebFrame.h"

namespace halyard {

namespace {
constexpr const char* kPIDSection = "PID_CONFIG";
constexpr const char* kStrategyKey = "SEARCH_VALIDATION_STRATEGY";
constexpr const char* kStrategyTexts[] = {"NONE", "LOW", "HIGH"};
constexpr const char* kEPITSection = "EPIT_IMPORTED_SETTINGS";
}  // namespace

TSearchValStrategy TPIDConfig::GetSearchValidationStrategy() {
  std::string text;
  {
    TConfigBracket bracket(false);
    text = ConfigStorage(TConfigStore::csGlobal)->ReadString(kPIDSection, kStrategyKey, "LOW");
  }
  for (int ordinal = 0; ordinal < 3; ++ordinal)
    if (text == kStrategyTexts[ordinal]) return static_cast<TSearchValStrategy>(ordinal);
  return TSearchValStrategy::vsLowValdidationStrategy;
}

void TPIDConfig::SetSearchValidationStrategy(TSearchValStrategy value) {
  const int ordinal = static_cast<int>(value);
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kPIDSection, kStrategyKey,
                    kStrategyTexts[(ordinal >= 0 && ordinal < 3) ? ordinal : 1]);
}

std::string TePITConfig::ReadConfigParam(const std::string& key) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadString(kEPITSection, key, "");
}

void TePITConfig::SetConfigString(const std::string& key, const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kEPITSection, key, value);
}

void TePITConfig::SetConfigBool(const std::string& key, bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteBool(kEPITSection, key, value);
}

void TePITConfig::SetConfigDate(const std::string& key, TDateTime value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteDateTime(kEPITSection, key, value);
}

void TePITConfig::SetConfigFloat(const std::string& key, double value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteFloat(kEPITSection, key, value);
}

std::string TSnomedLite::DefaultTablePath() {
  return GetFramework()->Base_Directory() + "SMLOCAL/";
}

}  // namespace halyard
