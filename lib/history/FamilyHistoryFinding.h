// A family-history finding as a clinical record holds it: a SNOMED CT finding observed in a
// relative, whether it is present, notes, the ages at onset and at death, and whether it caused
// the relative's death. Readers of records fill one; the finding rows of the editor load from it.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

class ICENSnomedFamilyHistoryContextObject : public virtual IInterface {
 public:
  virtual TRef<IHL7CE> GetFocusConcept() = 0;
  // HL7 formatted text.
  virtual std::string GetNotes() = 0;
  // The relative in whom the finding was observed.
  virtual TRef<IHL7CE> GetSubjectRelationShipContext() = 0;
  // Presence or absence of the finding.
  virtual TRef<IHL7CE> GetSpecificContext() = 0;
  virtual int GetAgeAtOnset() = 0;
  virtual int GetAgeAtDeath() = 0;
  virtual bool GetCauseofDeath() = 0;
};

// A finding held as plain values; every coded element is made empty on the first read.
class TCENSnomedFamilyHistoryContextObject : public TebInterfacedObject,
                                             public virtual ICENSnomedFamilyHistoryContextObject {
 public:
  TRef<IHL7CE> GetFocusConcept() override { return Made(FFocusConcept); }
  std::string GetNotes() override { return FNotes; }
  TRef<IHL7CE> GetSubjectRelationShipContext() override { return Made(FSubjectRelationShipContext); }
  TRef<IHL7CE> GetSpecificContext() override { return Made(FSpecificContext); }
  int GetAgeAtOnset() override { return FAgeAtOnset; }
  int GetAgeAtDeath() override { return FAgeAtDeath; }
  bool GetCauseofDeath() override { return FCauseofDeath; }

  void SetNotes(const std::string& value) { FNotes = value; }
  void SetAgeAtOnset(int value) { FAgeAtOnset = value; }
  void SetAgeAtDeath(int value) { FAgeAtDeath = value; }
  void SetCauseofDeath(bool value) { FCauseofDeath = value; }

 private:
  static TRef<IHL7CE> Made(TRef<IHL7CE>& ce) {
    if (!ce) ce = MakeRef<TDefaultCE>();
    return ce;
  }

  TRef<IHL7CE> FFocusConcept;
  std::string FNotes;
  TRef<IHL7CE> FSubjectRelationShipContext;
  TRef<IHL7CE> FSpecificContext;
  int FAgeAtOnset = 0;
  int FAgeAtDeath = 0;
  bool FCauseofDeath = false;
};

}  // namespace halyard
