// The spelling dialogs' texts and commands: one English string table under the dialogs' string
// numbers, and the commands (by number) a dialog shows and enables.
#pragma once

#include <cstdint>
#include <string>

#include "hl7/types/HL7EnumSet.h"
#include "spelling/SpellWords.h"

namespace halyard {

// The text under `number`; empty for a number the table does not hold.
std::string SpellDialogString(int number);
// The text of an option's box in "Spelling Options".
std::string SpellOptionText(TSpellOption option);

enum class TSpellCommand : std::uint8_t {
  scIgnore = 0,
  scIgnoreAll = 1,
  scChange = 2,
  scChangeAll = 3,
  scAdd = 4,
  scAutoCorrect = 5,
  scUndo = 6,
  scHelp = 7,
  scCancel = 8,
  scOptions = 9,
  scCustomDictionary = 10,
  scCustomDictionaries = 11,
  scConfigOK = 12,
  scBrowseMainFolder = 17,
  scResetDefaults = 18,
};

template <>
inline constexpr int kEnumCount<TSpellCommand> = 19;
using TSpellCommands = TEnumSet<TSpellCommand>;

// Every command but the two that would reach outside the checker's own files: a custom
// dictionary set-up (each user has the one word file) and adding a dictionary folder (only the
// program's listed folders are opened).
TSpellCommands ProgramSpellCommands();

}  // namespace halyard
