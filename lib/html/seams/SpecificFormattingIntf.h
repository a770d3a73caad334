// The seam through which the PIT conversion tells the result table how particular observations
// are laid out (name suppressed, blank line before, heading created); the table's own answer,
// when nothing is installed, is no for all three.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IHL7CE;

class ISpecificFormatting : public virtual IInterface {
 public:
  // The layout of the observation `observationID` (inside the archetype `archetypeID`, "" when
  // none).
  virtual void DisplayProperties(const TRef<IHL7CE>& observationID, const std::string& archetypeID,
                                 bool& suppressObservationID, bool& addBlankLineBefore,
                                 bool& createHeader) = 0;
  // Whether a blank line goes before the observation; no by default.
  virtual bool AddBlankLineBeforeThis(const TRef<IHL7CE>& observationID,
                                      const std::string& archetypeID) {
    (void)observationID;
    (void)archetypeID;
    return false;
  }
  // Whether the observation's name is left out; no by default.
  virtual bool SuppressObservationID(const TRef<IHL7CE>& observationID,
                                     const std::string& archetypeID) {
    (void)observationID;
    (void)archetypeID;
    return false;
  }
};

// Installs the process's layout rules (null goes back to the default); the previous ones are
// released.
void SetSpecificFormatting(TRef<ISpecificFormatting> formatting);
// The installed rules, else the default that answers false for all three; never null.
TRef<ISpecificFormatting> SpecificFormatting();

}  // namespace halyard
