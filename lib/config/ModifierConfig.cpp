// Custom message modifiers.
#include "config/ModifierConfig.h"

namespace halyard {

namespace {
constexpr const char* kModifierSection = "CUSTOM_MODIFIERS";
}  // namespace

void TModifierConfig::Modifiers(TStringList& names) {
  TConfigBracket bracket(false);
  ConfigStorage(TConfigStore::csGlobal)->ReadSection(kModifierSection, names);
}

void TModifierConfig::DeleteModifier(const std::string& name) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->DeleteKey(kModifierSection, name);
}

std::string TModifierConfig::GetModifierCommaText(const std::string& name) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadString(kModifierSection, name, "");
}

void TModifierConfig::SetModifierCommaText(const std::string& name, const std::string& text) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kModifierSection, name, text);
}

}  // namespace halyard
