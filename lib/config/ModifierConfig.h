// Custom message modifiers by name, and the routing options that alter messages on their way.
#pragma once

#include <string>

#include "config/ModifierConfigGen.h"

namespace halyard {

class TStringList;

class IModifierConfig : public virtual IModifierConfigGen {
 public:
  // The names of the custom modifiers (the list is filled by the store).
  virtual void Modifiers(TStringList& names) = 0;
  virtual void DeleteModifier(const std::string& name) = 0;
  // A modifier's definition as comma text; "" when there is none.
  virtual std::string GetModifierCommaText(const std::string& name) = 0;
  virtual void SetModifierCommaText(const std::string& name, const std::string& text) = 0;
};

class TModifierConfig : public TModifierConfigGen, public virtual IModifierConfig {
 public:
  using TModifierConfigGen::TModifierConfigGen;
  void Modifiers(TStringList& names) override;
  void DeleteModifier(const std::string& name) override;
  std::string GetModifierCommaText(const std::string& name) override;
  void SetModifierCommaText(const std::string& name, const std::string& text) override;
};

}  // namespace halyard
