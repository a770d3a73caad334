// Custom message modifiers.
#include "config/ModifierConfig.h"

namespace halyard {

namespace {
constexpr const char* kSection = "CUSTOM_MODIFIERS";
}  // namespace

void TModifierConfig::Modifiers(TStringList& names) {
  TConfigBracket bracket(false);
  ConfigStorage(TConfigStore::csGlobal)->ReadSection(kSection, names);
}

void TModifierConfig::DeleteModifier(const std::string& name) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->DeleteKey(kSection, name);
}

std::string TModifierConfig::GetModifierCommaText(const std::string& name) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadString(kSection, name, "");
}

void TModifierConfig::SetModifierCommaText(const std::string& name, const std::string& text) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kSection, name, text);
}

}  // namespace halyard
