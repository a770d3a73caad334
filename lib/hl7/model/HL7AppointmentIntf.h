// One appointment taken out of a schedule query response, and the view of such a response with
// its current positions (implemented by the message intake subsystem's response handler).
#pragma once

#include <cstdint>

#include "core/ebInterface.h"

namespace halyard {

class IAIG;
class IAIL;
class IAIP;
class IAIS;
class IERR;
class IMSA;
class IMSH;
class INTE;
class INTEList;
class IPID;
class IPIDList;
class IQAK;
class IResourceManager;
class IRGS;
class ISCH;
class IAppointment;

// What happened to an appointment's patients; stored for callers only.
enum class TPIDChangeType : std::uint8_t { pcUnchanged, pcAdded, pcRemoved, pcModified };

// A schedule query response with a current appointment (SCH), patient, group (RGS) and resource
// of each kind. Counts below the appointment count within the current appointment, counts of
// resources within the current group. Indexes are 0-based.
class IMESSAGE_SQR : public virtual IInterface {
 public:
  virtual TRef<IMSH> MSH() = 0;
  virtual TRef<IMSA> MSA() = 0;
  virtual std::int32_t ERR_Count() = 0;
  virtual TRef<IERR> ERR(std::int32_t index) = 0;
  virtual TRef<IQAK> QAK() = 0;
  virtual std::int32_t SCH_Count() = 0;
  virtual std::int32_t GetSCH_Index() = 0;
  virtual void SetSCH_Index(std::int32_t value) = 0;
  virtual TRef<ISCH> SCH() = 0;
  virtual std::int32_t PID_Count() = 0;
  virtual std::int32_t GetPID_Index() = 0;
  virtual void SetPID_Index(std::int32_t value) = 0;
  virtual TRef<IPID> PID() = 0;
  virtual std::int32_t PV1_Count() = 0;
  virtual std::int32_t PV2_Count() = 0;
  virtual std::int32_t DG1_Count() = 0;
  virtual std::int32_t RGS_Count() = 0;
  virtual std::int32_t GetRGS_Index() = 0;
  virtual void SetRGS_Index(std::int32_t value) = 0;
  virtual TRef<IRGS> RGS() = 0;
  virtual std::int32_t AIS_Count() = 0;
  virtual std::int32_t GetAIS_Index() = 0;
  virtual void SetAIS_Index(std::int32_t value) = 0;
  virtual TRef<IAIS> AIS() = 0;
  virtual std::int32_t AIG_Count() = 0;
  virtual std::int32_t GetAIG_Index() = 0;
  virtual void SetAIG_Index(std::int32_t value) = 0;
  virtual TRef<IAIG> AIG() = 0;
  virtual std::int32_t AIP_Count() = 0;
  virtual std::int32_t GetAIP_Index() = 0;
  virtual void SetAIP_Index(std::int32_t value) = 0;
  virtual TRef<IAIP> AIP() = 0;
  virtual std::int32_t AIL_Count() = 0;
  virtual TRef<IAppointment> CurrentAppointment() = 0;
  virtual std::int32_t GetAIL_Index() = 0;
  virtual void SetAIL_Index(std::int32_t value) = 0;
  virtual TRef<IAIL> AIL() = 0;
  virtual TRef<IResourceManager> ResourceManager() = 0;
  virtual TRef<INTE> SCH_NTE(std::int32_t index) = 0;
  virtual std::int32_t SCH_NTE_Count() = 0;
};

// One appointment: a free-standing copy of its SCH, its patients and notes (the response's own
// segments) and a resource manager for its groups.
class IAppointment : public virtual IInterface {
 public:
  virtual TRef<IPIDList> GetPID_List() = 0;
  virtual TRef<INTEList> GetNTE_List() = 0;
  virtual TPIDChangeType GetPIDChangeType() = 0;
  virtual void SetPIDChangeType(TPIDChangeType value) = 0;
  virtual bool GetStartOrEndDateChanged() = 0;
  virtual void SetStartOrEndDateChanged(bool value) = 0;
  // Empties the manager and both lists, forgets the SCH and resets both markers.
  virtual void Clear() = 0;
  virtual TRef<IResourceManager> GetResourceManager() = 0;
  // The SCH; a new empty one when there is none yet.
  virtual TRef<ISCH> GetSCH() = 0;
  // Keeps a free-standing copy of `value` (an empty SCH for null) in a rewritable message.
  virtual void SetSCH(const TRef<ISCH>& value) = 0;
  // Replaces the content with the response's current appointment; null leaves it cleared.
  virtual void ReadAppointment(const TRef<IMESSAGE_SQR>& appointment) = 0;
  virtual TRef<IPID> AddNewPID() = 0;
  virtual TRef<INTE> AddNewNTE() = 0;
};

}  // namespace halyard
