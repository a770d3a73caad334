// Past-history entries held as SNOMED CT context objects: a plain entry filled from the editors'
// controls, the three kinds read from an archetyped message's nodes (past illness by child ID,
// surgical history, family history with ages and cause of death), and the list that keeps them;
// the archetype-bound history objects (CENHistorySections.h, CENFamilyHistory.h, CENPastHistory.h).
#pragma once

#include <cstdint>
#include <string>

#include "collections/LockedInterfaceList.h"
#include "core/ebInterfaceBase.h"
#include "history/model/ebClinicalTypes.h"

namespace halyard {

// The log source of a focus concept that could not be read.
inline constexpr const char* kContextObjectReadSource = "TCENSnomedContextObject.ReadFromNode";
inline constexpr const char* kContextObjectReadFailure = "SubID = %s, Value_Type = %s";

// A plain entry; ReadFromNode reads the family-history layout without its ages (E.1 subject
// relationship, E.2 temporal, E.3 specific context, E.4.1.1 focus concept, E.4.2 notes, E.4.3
// active problem). New: active, four present empty coded values, no dates.
class TCENSnomedContextObject : public TebInterfacedObject, public virtual ISnomedContextObject {
 public:
  TCENSnomedContextObject();

  TRef<IHL7CE> GetFocusConcept() override { return FFocusConcept; }
  std::string GetFocusConceptTS() override { return FFocusConceptTS; }
  std::string GetFocusConceptEndTS() override { return FFocusConceptEndTS; }
  bool GetisActiveProblem() override { return FisActiveProblem; }
  std::string GetNotes() override { return FNotes; }
  TRef<IHL7CE> GetSpecificContext() override { return FSpecificContext; }
  TRef<IHL7CE> GetSubjectRelationShipContext() override { return FSubjectRelationShipContext; }
  TRef<IHL7CE> GetTemporalContext() override { return FTemporalContext; }
  bool HasDates() override;
  // Raises EListError for a node without children; a focus concept whose value is not coded is
  // logged at level 2 and its EInvalidCast raised again.
  void ReadFromNode(TArchetypeNode* node) override;
  void ReadFromValues(const TRef<IHL7CE>& focusConcept, const std::string& focusConceptTS,
                      bool isActiveProblem, const TRef<IHL7CE>& specificContext,
                      const TRef<IHL7CE>& subjectRelationShipContext,
                      const TRef<IHL7CE>& temporalContext, const std::string& notes) override;
  void ReadFromValues(const TRef<IHL7CE>& focusConcept, const std::string& focusConceptTS,
                      const std::string& focusConceptEndTS, bool isActiveProblem,
                      const TRef<IHL7CE>& specificContext,
                      const TRef<IHL7CE>& subjectRelationShipContext,
                      const TRef<IHL7CE>& temporalContext, const std::string& notes) override;
  void SetNotes(const std::string& value) override { FNotes = value; }

 protected:
  TRef<IHL7CE> FFocusConcept;
  std::string FFocusConceptTS;
  std::string FFocusConceptEndTS;
  bool FisActiveProblem = true;
  std::string FNotes;
  TRef<IHL7CE> FSpecificContext;
  TRef<IHL7CE> FSubjectRelationShipContext;
  TRef<IHL7CE> FTemporalContext;
};

// An entry of the surgical-history list: E.1 focus concept (its OBX-14 the date), E.2 notes,
// E.3 active problem.
class TCENSnomedSurgicalHistoryContextObject : public TCENSnomedContextObject {
 public:
  void ReadFromNode(TArchetypeNode* node) override;
};

// An entry of the past-history list: E.1 focus concept, then the children by their own ID: "2"
// temporal context (the message's value itself), "3" the date range, "4" notes.
class TCENSnomedPastHistoryContextObject : public TCENSnomedContextObject {
 public:
  void ReadFromNode(TArchetypeNode* node) override;
};

// An entry of the family-history list: the plain layout, then E.4.1.2 age at onset (NM),
// E.4.1.3 cause of death (CE), E.4.1.4 age at death (NM).
class TCENSnomedFamilyHistoryContextObject : public TCENSnomedContextObject,
                                             public virtual ICENSnomedFamilyHistoryContextObject {
 public:
  void ReadFromNode(TArchetypeNode* node) override;

  int GetAgeAtDeath() override { return FAgeAtDeath; }
  int GetAgeAtOnset() override { return FAgeAtOnset; }
  bool GetCauseofDeath() override { return FCauseofDeath; }
  void SetAgeAtDeath(int value) override { FAgeAtDeath = value; }
  void SetAgeAtOnset(int value) override { FAgeAtOnset = value; }
  void SetCauseofDeath(bool value) override { FCauseofDeath = value; }

 private:
  int FAgeAtDeath = 0;
  int FAgeAtOnset = 0;
  bool FCauseofDeath = false;
};

class TCENSnomedContextList : public TebInterfacedObject, public virtual ICENSnomedContextList {
 public:
  TCENSnomedContextList();

  std::int32_t Add(const TRef<ISnomedContextObject>& contextObject) override;
  void Clear() override;
  void Delete(std::int32_t index) override;
  std::int32_t GetCount() override;
  TRef<ISnomedContextObject> GetItem(std::int32_t index) override;
  std::int32_t Count() { return GetCount(); }

 private:
  TRef<IInterfaceList> Flist;
};

}  // namespace halyard

// The history read from an archetyped message: the sections, the family history and the whole
// history object.
#include "history/archetyped/CENPastHistory.h"
