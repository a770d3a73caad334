// The layouts of known result kinds (archetypes): a blank line before some observations, a
// header row before others, an observation name left out; installed as the process's
// ISpecificFormatting.
#pragma once

#include <map>
#include <set>
#include <string>

#include "core/StrCase.h"
#include "html/seams/SpecificFormattingIntf.h"

namespace halyard {

class IHL7CE;

// The layout choices of one archetype; observation codes compared without case.
class TFormater {
 public:
  using TCodeSet = std::set<std::string, TextLess>;
  TCodeSet& AddBlankLineBefore() { return FAddBlankLineBefore; }
  TCodeSet& CreateHeader() { return FCreateHeader; }
  TCodeSet& SupressedObservationIDs() { return FSupressedObservationIDs; }
  const TCodeSet& AddBlankLineBefore() const { return FAddBlankLineBefore; }
  const TCodeSet& CreateHeader() const { return FCreateHeader; }
  const TCodeSet& SupressedObservationIDs() const { return FSupressedObservationIDs; }

 private:
  TCodeSet FAddBlankLineBefore;
  TCodeSet FCreateHeader;
  TCodeSet FSupressedObservationIDs;
};

class TSpecificFormating : public TebInterfacedObject, public virtual ISpecificFormatting {
 public:
  // Loads the built-in table.
  TSpecificFormating();

  bool AddBlankLineBeforeThis(const TRef<IHL7CE>& observationID,
                              const std::string& archetypeID) override;
  void DisplayProperties(const TRef<IHL7CE>& observationID, const std::string& archetypeID,
                         bool& suppressObservationID, bool& addBlankLineBefore,
                         bool& createHeader) override;
  bool SuppressObservationID(const TRef<IHL7CE>& observationID,
                             const std::string& archetypeID) override;

  // Null for an archetype not in the table.
  const TFormater* Formater(const std::string& archetypeID) const;

 private:
  void LoadKnownArchetypes();

  std::map<std::string, TFormater, TextLess> FKnownArchetypes;
};

// The shut-down procedure that releases the process's instance.
inline constexpr const char* kSpecificFormattingUnit = "HL7SpecificFormatting";
inline constexpr int kSpecificFormattingShutdownPriority = 360;

// The process's one instance, made on first use from any thread (again after a release).
TRef<ISpecificFormatting> GetSpecificFormatting();
// Drops the process's instance, and the result pages' hold on it when it is the one installed.
void ReleaseSpecificFormatting();

}  // namespace halyard
