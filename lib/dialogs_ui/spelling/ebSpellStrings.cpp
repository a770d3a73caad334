#include "dialogs_ui/spelling/ebSpellStrings.h"

namespace halyard {

std::string SpellDialogString(int number) {
  switch (number) {
#define SPELL_STRING(id, text) \
  case id:                     \
    return text;
#include "dialogs_ui/spelling/ebSpellStrings.def"
#undef SPELL_STRING
    default:
      return {};
  }
}

std::string SpellOptionText(TSpellOption option) {
  switch (option) {
#define SPELL_OPTION_TEXT(id, text) \
  case TSpellOption::id:            \
    return text;
#include "dialogs_ui/spelling/ebSpellStrings.def"
#undef SPELL_OPTION_TEXT
  }
  return {};
}

TSpellCommands ProgramSpellCommands() {
  TSpellCommands commands;
  for (int number = 0; number < kEnumCount<TSpellCommand>; ++number)
    commands.Include(static_cast<TSpellCommand>(number));
  commands.Exclude(TSpellCommand::scCustomDictionaries);
  commands.Exclude(TSpellCommand::scBrowseMainFolder);
  return commands;
}

}  // namespace halyard
