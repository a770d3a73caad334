// The preset and class tables expanded from ModifierPresets.def and OfferedModifierClasses.def.
#include "modifiers/ModifierPresets.h"

namespace halyard {

namespace {

// Expands the two .def tables into lists that live as long as the program and builds the built-in
// presets from them. A preset row keeps its members in table order, some marked as applying only
// while there is no referral folder. Building the presets filters the rows into fresh copies that
// the caller may change, while the offered class names are returned as one shared list.
struct TPresetMember {
  // Implicit, so that a row lists its members as plain string literals.
  constexpr TPresetMember(const char* name, bool onlyWithoutRefMsgDir = false)
      : Name(name), OnlyWithoutRefMsgDir(onlyWithoutRefMsgDir) {}
  const char* Name;
  bool OnlyWithoutRefMsgDir;
};

struct TPresetRow {
  int Number;
  const char* Name;
  TpmsApplication Application;
  std::vector<TPresetMember> Members;
};

const std::vector<TPresetRow>& PresetRows() {
#define WITHOUT_REF_MSG_DIR(name) TPresetMember(name, true)
#define HALYARD_MODIFIER_PRESET(number, name, application, ...) \
  {number, name, TpmsApplication::application, {__VA_ARGS__}},
  static const std::vector<TPresetRow> rows = {
#include "modifiers/ModifierPresets.def"
  };
#undef HALYARD_MODIFIER_PRESET
#undef WITHOUT_REF_MSG_DIR
  return rows;
}

}  // namespace

std::vector<TBuiltInPreset> BuiltInPresets(bool refMsgDirEmpty) {
  std::vector<TBuiltInPreset> presets;
  presets.reserve(PresetRows().size());
  for (const TPresetRow& row : PresetRows()) {
    TBuiltInPreset preset{row.Number, row.Name, row.Application, {}};
    // One spare place, so that a class appended later needs no reallocation.
    preset.Decorators.reserve(row.Members.size() + 1);
    // With the folder set, a row of A, marked B and C yields A, C; order is kept.
    for (const TPresetMember& member : row.Members)
      if (refMsgDirEmpty || !member.OnlyWithoutRefMsgDir)
        preset.Decorators.emplace_back(member.Name);
    presets.push_back(std::move(preset));
  }
  return presets;
}

const std::vector<std::string>& OfferedModifierClasses() {
  static const std::vector<std::string> classes = {
#define HALYARD_OFFERED_MODIFIER_CLASS(name) #name,
#include "modifiers/OfferedModifierClasses.def"
#undef HALYARD_OFFERED_MODIFIER_CLASS
  };
  return classes;
}

}  // namespace halyard
