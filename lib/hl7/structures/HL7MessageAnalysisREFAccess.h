// Read access to received referrals: the referral with its providers, patient, diagnoses,
// allergies, clinical history, medications and care plan, each repeated part with a current
// index (0-based). The message intake subsystem supplies it.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IAL1;
class IDG1;
class IGOL;
class IMSH;
class IOBR;
class IOBX;
class IORC;
class IPID;
class IPRB;
class IPRD;
class IPTH;
class IPV1;
class IPV2;
class IRF1;
class IROL;
class IRXC;
class IRXO;
class IRXR;
class IVAR;
class THL7Translator;

// One care-plan section (problems, goals or pathways): its groups, each a PRB, GOL or PTH with
// its variances, its roles with theirs, and observations. The three differ only by names.
class IMESSAGE_Problems : public virtual IInterface {
 public:
  virtual std::int32_t ProblemCount() = 0;
  // Null when the group has no OBX at `index`.
  virtual TRef<IOBX> GetOBX(std::int32_t index) = 0;
  virtual TRef<IPRB> GetPRB() = 0;
  virtual TRef<IVAR> GetPRB_VAR() = 0;
  virtual std::int32_t GetProblemIndex() = 0;
  virtual TRef<IROL> GetROL() = 0;
  virtual std::int32_t GetRoleIndex() = 0;
  virtual TRef<IVAR> GetROL_VAR() = 0;
  virtual std::int32_t OBXCount() = 0;
  virtual std::int32_t RoleCount() = 0;
  virtual void SetProblemIndex(std::int32_t value) = 0;
  virtual void SetRoleIndex(std::int32_t value) = 0;
};

class IMESSAGE_Goal : public virtual IInterface {
 public:
  virtual std::int32_t GoalCount() = 0;
  virtual TRef<IOBX> GetOBX(std::int32_t index) = 0;
  virtual TRef<IGOL> GetGOL() = 0;
  virtual TRef<IVAR> GetGOL_VAR() = 0;
  virtual std::int32_t GetGoalIndex() = 0;
  virtual TRef<IROL> GetROL() = 0;
  virtual std::int32_t GetRoleIndex() = 0;
  virtual TRef<IVAR> GetROL_VAR() = 0;
  virtual std::int32_t OBXCount() = 0;
  virtual std::int32_t RoleCount() = 0;
  virtual void SetGoalIndex(std::int32_t value) = 0;
  virtual void SetRoleIndex(std::int32_t value) = 0;
};

class IMESSAGE_Pathway : public virtual IInterface {
 public:
  virtual std::int32_t PathwayCount() = 0;
  virtual TRef<IOBX> GetOBX(std::int32_t index) = 0;
  virtual TRef<IPTH> GetPTH() = 0;
  virtual TRef<IVAR> GetPTH_VAR() = 0;
  virtual std::int32_t GetPathwayIndex() = 0;
  virtual TRef<IROL> GetROL() = 0;
  virtual std::int32_t GetRoleIndex() = 0;
  virtual TRef<IVAR> GetROL_VAR() = 0;
  virtual std::int32_t OBXCount() = 0;
  virtual std::int32_t RoleCount() = 0;
  virtual void SetPathwayIndex(std::int32_t value) = 0;
  virtual void SetRoleIndex(std::int32_t value) = 0;
};

// One referral. The clinical history is a run of groups (an optional ORC and an OBR with its
// OBX); the medications a run of drug groups (ORC, RXO, RXR, RXC and OBX).
class IMESSAGE_REF : public virtual IInterface {
 public:
  virtual TRef<IMSH> GetMSH() = 0;
  virtual std::int32_t AL1Count() = 0;
  virtual std::int32_t DG1Count() = 0;
  virtual TRef<IAL1> GetAL1(std::int32_t index) = 0;
  virtual TRef<IDG1> GetDG1(std::int32_t index) = 0;
  virtual TRef<IMESSAGE_Goal> GetGoals() = 0;
  virtual std::int32_t GetHistoryIndex() = 0;
  virtual std::int32_t GetMedicationCount() = 0;
  virtual std::int32_t GetMedicationIndex() = 0;
  virtual TRef<IOBR> GetOBR() = 0;
  virtual TRef<IOBX> GetOBX() = 0;
  virtual std::int32_t GetOBXIndex() = 0;
  virtual TRef<IORC> GetORC() = 0;
  virtual std::int32_t GetORCCount() = 0;
  virtual TRef<IMESSAGE_Pathway> GetPathways() = 0;
  virtual TRef<IPID> GetPID() = 0;
  virtual TRef<IPRD> GetPRD(std::int32_t index) = 0;
  virtual TRef<IMESSAGE_Problems> GetProblems() = 0;
  virtual TRef<IPV1> GetPV1() = 0;
  virtual std::int32_t GetPV1Count() = 0;
  virtual TRef<IPV2> GetPV2() = 0;
  virtual std::int32_t GetPV2Count() = 0;
  virtual TRef<IRF1> GetRF1() = 0;
  virtual TRef<IRXC> GetRXC() = 0;
  virtual std::int32_t GetRXCCount() = 0;
  virtual std::int32_t GetRXCIndex() = 0;
  virtual TRef<IRXO> GetRXO() = 0;
  virtual TRef<IORC> GetRXO_ORC() = 0;
  virtual TRef<IOBX> GetRXO_OBX() = 0;
  virtual std::int32_t GetRXO_OBXCount() = 0;
  virtual std::int32_t GetRXO_OBXIndex() = 0;
  virtual TRef<IRXR> GetRXR() = 0;
  virtual std::int32_t GetRXRCount() = 0;
  virtual std::int32_t GetRXRIndex() = 0;
  virtual std::int32_t HistoryCount() = 0;
  virtual std::int32_t OBXCount() = 0;
  virtual std::int32_t PRDCount() = 0;
  virtual void SetHistoryIndex(std::int32_t value) = 0;
  virtual void SetMedicationIndex(std::int32_t value) = 0;
  virtual void SetOBXIndex(std::int32_t value) = 0;
  // Kept for callers that write it; the referral's PV1 is not replaced.
  virtual void SetPV1(const TRef<IPV1>& value) = 0;
  virtual void SetRXCIndex(std::int32_t value) = 0;
  virtual void SetRXO_OBXIndex(std::int32_t value) = 0;
  virtual void SetRXRIndex(std::int32_t value) = 0;
};

// A loaded referral text.
class IREFAccess : public virtual IInterface {
 public:
  virtual THL7Translator& GetHL7Decoder() = 0;
  virtual std::int32_t GetMessageIndex() = 0;
  virtual TRef<IMESSAGE_REF> GetREF() = 0;
  virtual std::int32_t MessageCount() = 0;
  virtual void ProcessMessage(const std::string& hl7Message) = 0;
  virtual void SetMessageIndex(std::int32_t value) = 0;
};

}  // namespace halyard
