// The HL7 side of the rule-language patient model: a model made for one PID that finds archetype
// observations, and an observation that knows its OBX and finds its components by position.
#pragma once

#include <string>

#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"

namespace halyard::HL7_v2_VMR_V1 {

// An observation read from an OBX tree or a form node.
class IHL7Observation : public virtual IInterface {
 public:
  virtual TRef<IOBX> GetOBX() = 0;
  // `Path` is a list of 1-based component numbers joined by "." ("2.1": the first component of
  // the second component). A part that is no number raises EGELLOException "bad path index."; a
  // number outside the components answers a new undefined observation; "" answers this one.
  virtual TRef<IObservation> FindObservationByPath(const std::string& Path) = 0;
  virtual std::string GetarchetypeID() = 0;
  virtual TRef<IObservation> GetParentObservation() = 0;
  virtual void SetarchetypeID(const std::string& value) = 0;
};

// A patient model that keeps the PID it was made for.
class IHL7Model : public virtual IInterface {
 public:
  // The ER7 text the record was built from, and further texts; the models here ignore both.
  virtual void LoadHL7Data(const std::string& HL7Data) = 0;
  virtual void AddHL7Data(const std::string& HL7Data) = 0;
  // An operation whose use is not settled; it does nothing.
  virtual void ReservedModelOperation3() = 0;
  // The observation at ArchetypePath (FindObservationByPath) below the archetype's root; none
  // without a root, the root itself when it is undefined.
  virtual TRef<IObservation> FindObservation(const std::string& ArchetypeID,
                                             const std::string& ArchetypePath) = 0;
  // The archetype's root observation in the record: the latest dated one; none without one.
  virtual TRef<IObservation> GetArchetypeObservation(const std::string& ArchetypeID) = 0;
  virtual TRef<IPID> GetPID() = 0;
  // An operation whose use is not settled; it does nothing.
  virtual void ReservedModelOperation7() = 0;
};

}  // namespace halyard::HL7_v2_VMR_V1
