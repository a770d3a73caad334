// The archetype identifiers chosen for the EHR editing forms, kept as one text joined by "|||".
#pragma once

#include <string>

#include "config/EHRArchetypesConfigGen.h"

namespace halyard {

class TStringList;

// The separator of the stored identifiers; no escaping, none before the first or after the last.
inline constexpr const char* kArchetypeSeparator = "|||";

class IEHRArchetypesConfig : public virtual IEHRArchetypesConfigGen {
 public:
  // True when an entry of `list` equals the identifier, ignoring case; false for null.
  virtual bool InList(const std::string& archetypeID, const TStringList* list) = 0;
  virtual bool InList(const std::string& archetypeID) = 0;
  // Adds the identifier unless listed (ignoring case), or removes every entry equal to it
  // (ignoring case). The stored list is re-read and written under the settings' exclusive lock,
  // so that two writers do not lose each other's change.
  virtual void Change(const std::string& archetypeID, bool checked) = 0;
  // True when the stored text is not empty.
  virtual bool HaveEntries() = 0;
  // Replaces the list's items by the stored identifiers; null does nothing.
  virtual void LoadList(TStringList* list) = 0;
  // Stores the items joined by the separator; null does nothing.
  virtual void SaveList(const TStringList* list) = 0;
};

class TEHRArchetypesConfig : public TEHRArchetypesConfigGen, public virtual IEHRArchetypesConfig {
 public:
  using TEHRArchetypesConfigGen::TEHRArchetypesConfigGen;

  bool InList(const std::string& archetypeID, const TStringList* list) override;
  bool InList(const std::string& archetypeID) override;
  void Change(const std::string& archetypeID, bool checked) override;
  bool HaveEntries() override;
  void LoadList(TStringList* list) override;
  void SaveList(const TStringList* list) override;
};

}  // namespace halyard
