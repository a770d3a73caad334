// A tiny English main dictionary and a medical one, written by the test into its own folder, and
// the engine settings over them (the configuration and the user's files in the same folder).
#pragma once

#include <string>

#include "spelling/SpellEngine.h"
#include "support/ScopedFolder.h"

namespace halyard {

inline TSpellEngineSettings WriteSpellTestDictionaries(const ScopedFolder& folder) {
  folder.Write("en_AU.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz'\n");
  folder.Write("en_AU.dic", "10\nthe\ncat\nsat\non\nmat\nhello\na\ndog\nis\nhere\n");
  folder.Write("medical.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz'\n");
  folder.Write("medical.dic", "2\nfemur\ntibia\n");
  TSpellEngineSettings settings;
  settings.DictionaryFolders = {folder.Path()};
  settings.ThesaurusFolders = {folder.Path()};
  settings.DefaultMain = {"en_AU", "medical"};
  settings.ConfigFile = folder.File("Spell.cfg");
  settings.UserFolder = folder.Path();
  settings.UserName = "tester";
  return settings;
}

}  // namespace halyard
