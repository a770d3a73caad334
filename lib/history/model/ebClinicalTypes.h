// The interfaces of a past-history entry held as a SNOMED CT focus concept with its contexts
// (past illnesses, procedures, family-history findings) and of a list of such entries; the
// history read from an archetyped message is in CENHistoryIntf.h, part of this unit.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class TArchetypeNode;

// One entry: the focus concept (illness, procedure or finding) with its subject-relationship,
// temporal and specific contexts, its dates as HL7 TS texts, notes and the active-problem flag.
// The getters hand out the stored coded values themselves, never copies.
class ISnomedContextObject : public virtual IInterface {
 public:
  virtual TRef<IHL7CE> GetFocusConcept() = 0;
  virtual std::string GetFocusConceptTS() = 0;
  virtual std::string GetFocusConceptEndTS() = 0;
  virtual bool GetisActiveProblem() = 0;
  virtual std::string GetNotes() = 0;
  virtual TRef<IHL7CE> GetSpecificContext() = 0;
  virtual TRef<IHL7CE> GetSubjectRelationShipContext() = 0;
  virtual TRef<IHL7CE> GetTemporalContext() = 0;
  // The start or the end date, trimmed, is not empty.
  virtual bool HasDates() = 0;
  // Fills the entry from its archetype node, by the layout of the entry's kind.
  virtual void ReadFromNode(TArchetypeNode* node) = 0;
  // The coded arguments are copied into the entry's own values (null empties them); the end date
  // stays as it is.
  virtual void ReadFromValues(const TRef<IHL7CE>& focusConcept, const std::string& focusConceptTS,
                              bool isActiveProblem, const TRef<IHL7CE>& specificContext,
                              const TRef<IHL7CE>& subjectRelationShipContext,
                              const TRef<IHL7CE>& temporalContext, const std::string& notes) = 0;
  virtual void ReadFromValues(const TRef<IHL7CE>& focusConcept, const std::string& focusConceptTS,
                              const std::string& focusConceptEndTS, bool isActiveProblem,
                              const TRef<IHL7CE>& specificContext,
                              const TRef<IHL7CE>& subjectRelationShipContext,
                              const TRef<IHL7CE>& temporalContext, const std::string& notes) = 0;
  virtual void SetNotes(const std::string& value) = 0;
};

// A finding observed in a relative: the subject relationship is the relative, the specific
// context the presence or absence of the finding; with the ages at onset and at death and whether
// it caused the relative's death.
class ICENSnomedFamilyHistoryContextObject : public virtual ISnomedContextObject {
 public:
  virtual int GetAgeAtDeath() = 0;
  virtual int GetAgeAtOnset() = 0;
  virtual bool GetCauseofDeath() = 0;
  virtual void SetAgeAtDeath(int value) = 0;
  virtual void SetAgeAtOnset(int value) = 0;
  virtual void SetCauseofDeath(bool value) = 0;
};

// Entries in insertion order; an index outside the list raises EListError.
class ICENSnomedContextList : public virtual IInterface {
 public:
  // The new entry's index.
  virtual std::int32_t Add(const TRef<ISnomedContextObject>& contextObject) = 0;
  virtual void Clear() = 0;
  virtual void Delete(std::int32_t index) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual TRef<ISnomedContextObject> GetItem(std::int32_t index) = 0;
};

}  // namespace halyard

#include "history/archetyped/CENHistoryIntf.h"
