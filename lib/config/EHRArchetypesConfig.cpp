// The EHR archetype list.
#include "config/EHRArchetypesConfig.h"

#include <string_view>

#include "config/ConfigExclusiveLock.h"
#include "core/StrCase.h"
#include "core/StringList.h"

namespace halyard {

namespace {

void SplitArchetypes(const std::string& text, TStringList& list) {
  list.Clear();
  if (text.empty()) return;
  const std::string_view separator = kArchetypeSeparator;
  std::size_t start = 0;
  for (;;) {
    const std::size_t found = text.find(separator, start);
    if (found == std::string::npos) {
      list.Add(std::string_view(text).substr(start));
      return;
    }
    list.Add(std::string_view(text).substr(start, found - start));
    start = found + separator.size();
  }
}

std::string JoinArchetypes(const TStringList& list) {
  std::string text;
  for (int index = 0; index < list.Count(); ++index) {
    if (index > 0) text += kArchetypeSeparator;
    text += list[index];
  }
  return text;
}

}  // namespace

bool TEHRArchetypesConfig::InList(const std::string& archetypeID, const TStringList* list) {
  if (!list) return false;
  for (const std::string& entry : *list)
    if (SameText(entry, archetypeID)) return true;
  return false;
}

bool TEHRArchetypesConfig::InList(const std::string& archetypeID) {
  TStringList list;
  LoadList(&list);
  return InList(archetypeID, &list);
}

void TEHRArchetypesConfig::Change(const std::string& archetypeID, bool checked) {
  TRef<IInterface> exclusive = ConfigExclusiveLock(*ConfigStorage(TConfigStore::csGlobal));
  TStringList list;
  LoadList(&list);
  if (checked) {
    if (!InList(archetypeID, &list)) list.Add(archetypeID);
  } else {
    TStringList kept;
    for (const std::string& entry : list)
      if (!SameText(entry, archetypeID)) kept.Add(entry);
    list = kept;
  }
  SaveList(&list);
}

bool TEHRArchetypesConfig::HaveEntries() {
  return !GetList().empty();
}

void TEHRArchetypesConfig::LoadList(TStringList* list) {
  if (list) SplitArchetypes(GetList(), *list);
}

void TEHRArchetypesConfig::SaveList(const TStringList* list) {
  if (list) SetList(JoinArchetypes(*list));
}

}  // namespace halyard
