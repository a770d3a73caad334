// The registration of lib/spelling: the editing model's spell checker becomes the program's
// Hunspell checker, made at its first use.
#pragma once

#include "spelling/SpellEngine.h"

namespace halyard {

// The program's settings: dictionaries in the program's folder, the data folder's "FILES" and
// the system's Hunspell folder; the thesaurus in the data folder's "FILES" and the system's
// MyThes folder; "Spell.cfg" and the user's word files in the data folder; the user's
// configuration under the system user name.
TSpellEngineSettings ProgramSpellSettings();

// The engine behind `checker`: the checker itself when it is one, the program's engine (made
// now if need be) when it is the program's checker; null for any other checker.
TRef<TSpellEngine> SpellEngineOf(const TRef<ISpellChecker>& checker);

void RegisterSpelling();
void UnregisterSpelling();

}  // namespace halyard
