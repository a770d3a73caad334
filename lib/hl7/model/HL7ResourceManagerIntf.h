// The resource groups of an appointment and the manager that reads them from a schedule query
// response, with the schedules the practice knows (implemented by the message intake subsystem).
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IAIG;
class IAIL;
class IAIP;
class IAIS;
class IAIX;
class IHL7CE;
class IMESSAGE_SQR;
class IRGS;
class THL7Translator;
class TStringList;

// The name under which the process's schedule catalogue is registered (mode "ANY").
inline constexpr const char* kAppointmentSchedulesInterface = "IAppointmentSchedules";

// What a schedule display must tell apart; the ordinal is the sum of the flags 1 (more than one
// schedule), 2 (session), 4 (location) and 8 (date).
enum class TDisplayStrategy : std::uint8_t {
  dsSimple,
  dsMultiDoctor,
  dsMultiSession,
  dsMultiDoctorSession,
  dsMultiLocation,
  dsMultiDoctorLocation,
  dsMultiSessionLocation,
  dsMultiDoctorSessionLocation,
  dsMultiDate,
  dsMultiDoctorDate,
  dsMultiSessionDate,
  dsMultiDoctorSessionDate,
  dsMultiLocationDate,
  dsMultiDoctorLocationDate,
  dsMultiSessionLocationDate,
  dsMultiAll
};

// One schedule (a doctor's book) and the resource segment that stands for it.
class IAppointmentSchedule : public virtual IInterface {
 public:
  virtual TRef<IHL7CE> GetScheduleID() = 0;
  virtual TAIXType AIXType() = 0;
  virtual TRef<IAIX> GetResource() = 0;
  // True when `aix` is the schedule's resource object itself or equal to it (IAIX::Equals).
  virtual bool SameResource(const TRef<IAIX>& aix) = 0;
  virtual void SetResource(const TRef<IAIX>& value) = 0;
  virtual void SetScheduleID(const TRef<IHL7CE>& value) = 0;
};

// The schedules the practice knows; the process-wide object is registered as
// "IAppointmentSchedules".
class IAppointmentSchedules : public virtual IInterface {
 public:
  virtual TRef<IAppointmentSchedule> GetSchedule(std::int32_t index) = 0;
  virtual std::int32_t Count() = 0;
  // The schedule whose key is the identifier of `scheduleID` upper-cased; null when none.
  virtual TRef<IAppointmentSchedule> GetSchedulebyID(const TRef<IHL7CE>& scheduleID) = 0;
  virtual void Load(bool activeOnly) = 0;
  virtual TRef<IAppointmentSchedule> ScheduleByIdentifier(const std::string& identifier) = 0;
};

// One RGS with the resources it heads, each kind kept once (in the sense of its list's AIXExists).
class IResourceGroup : public virtual IInterface {
 public:
  virtual TRef<IAIG> GetAIG(std::int32_t index) = 0;
  // Each answers the index of the resource in its list: the one already there, or the new one.
  virtual std::int32_t AddAIG(const TRef<IAIG>& aig) = 0;
  virtual std::int32_t AddAIL(const TRef<IAIL>& ail) = 0;
  virtual std::int32_t AddAIP(const TRef<IAIP>& aip) = 0;
  virtual std::int32_t AddAIS(const TRef<IAIS>& ais) = 0;
  // Any of the four kinds; EAssertionFailed "Not a resource" for anything else.
  virtual std::int32_t AddAIX(const TRef<IInterface>& aix) = 0;
  // A new empty free-standing segment, appended without the existence test.
  virtual TRef<IAIG> AddNewAIG() = 0;
  virtual TRef<IAIL> AddNewAIL() = 0;
  virtual TRef<IAIP> AddNewAIP() = 0;
  virtual TRef<IAIS> AddNewAIS() = 0;
  // Adds the other group's AIPs, AISs, AILs and AIGs in that order; keeps this group's RGS.
  virtual void AddResourceGroup(const TRef<IResourceGroup>& resourceGroup) = 0;
  // Writes the RGS (when `addRGS`), then every AIP, AIS, AIL and AIG, into the translator's
  // current message.
  virtual void AddResources(THL7Translator& translator, bool addRGS) = 0;
  virtual std::int32_t AIG_Count() = 0;
  virtual std::int32_t AIL_Count() = 0;
  virtual std::int32_t AIP_Count() = 0;
  virtual std::int32_t AIS_Count() = 0;
  virtual bool AIX_Exists(const TRef<IInterface>& aix) = 0;
  // Clear, AddResourceGroup, then the other group's RGS itself.
  virtual void Assign(const TRef<IResourceGroup>& resourceGroup) = 0;
  // Empties the four lists and takes a new empty RGS.
  virtual void Clear() = 0;
  virtual void ClearAIP() = 0;
  virtual void DeleteAIG(std::int32_t index) = 0;
  virtual void DeleteAIL(std::int32_t index) = 0;
  virtual void DeleteAIP(std::int32_t index) = 0;
  virtual void DeleteAIS(std::int32_t index) = 0;
  // The first resource (AIPs, AIGs, AILs, then AISs) the schedule says is its own.
  virtual bool FindMainResourceForSchedule(const TRef<IAppointmentSchedule>& schedule,
                                           TRef<IAIX>& aix) = 0;
  virtual TRef<IAIL> GetAIL(std::int32_t index) = 0;
  virtual TRef<IAIP> GetAIP(std::int32_t index) = 0;
  virtual TRef<IAIS> GetAIS(std::int32_t index) = 0;
  virtual TRef<IRGS> GetRGS() = 0;
  // The identifier of the RGS's resource group ID.
  virtual std::string IndexString() = 0;
  // Adds the resources of the message's current group: AISs, AIGs, AIPs, then AILs.
  virtual void ReadRGSGroup(IMESSAGE_SQR& message) = 0;
  // Shares `value` itself; null takes a new empty free-standing RGS.
  virtual void SetRGS(const TRef<IRGS>& value) = 0;
};

// A cursor over resource groups: the current group and the current resource of each kind in it.
class IRGSResources : public virtual IInterface {
 public:
  virtual TRef<IAIG> GetAIG() = 0;
  virtual std::int32_t AIG_Count() = 0;
  virtual std::int32_t AIL_Count() = 0;
  virtual std::int32_t AIP_Count() = 0;
  virtual std::int32_t AIS_Count() = 0;
  virtual std::int32_t GetAIG_Index() = 0;
  virtual TRef<IAIL> GetAIL() = 0;
  virtual std::int32_t GetAIL_Index() = 0;
  virtual TRef<IAIP> GetAIP() = 0;
  virtual std::int32_t GetAIP_Index() = 0;
  virtual TRef<IAIS> GetAIS() = 0;
  virtual std::int32_t GetAIS_Index() = 0;
  virtual TRef<IRGS> GetRGS() = 0;
  virtual std::int32_t GetRGS_Index() = 0;
  virtual std::int32_t RGS_Count() = 0;
  virtual void SetAIG_Index(std::int32_t value) = 0;
  virtual void SetAIL_Index(std::int32_t value) = 0;
  virtual void SetAIP_Index(std::int32_t value) = 0;
  virtual void SetAIS_Index(std::int32_t value) = 0;
  virtual void SetRGS_Index(std::int32_t value) = 0;
};

// The resource groups of one or all appointments of a response, and what a schedule display needs
// of them: dates, schedules, sessions and core locations (sorted, case ignored, each once).
class IResourceManager : public virtual IInterface {
 public:
  // The first group whose key is `rgsID` (case ignored); null when none.
  virtual TRef<IResourceGroup> GetResourceGroup(const std::string& rgsID) = 0;
  virtual void Clear() = 0;
  virtual std::int32_t Count() = 0;
  virtual std::int32_t DateCount() = 0;
  virtual TRef<IResourceGroup> AddNewResourceGroup() = 0;
  virtual void DeleteResourceGroup(std::int32_t index) = 0;
  virtual TDisplayStrategy DisplayStrategy() = 0;
  virtual const TStringList& GetDateList() = 0;
  virtual const TStringList& GetLocationList() = 0;
  virtual TRef<IResourceGroup> GetResources(std::int32_t index) = 0;
  virtual const TStringList& GetScheduleList() = 0;
  virtual const TStringList& GetSessionList() = 0;
  virtual std::int32_t LocationCount() = 0;
  virtual bool GetResourcesHaveBeenChanged() = 0;
  virtual void SetResourcesHaveBeenChanged(bool value) = 0;
  // Adds the message's current appointment: its date and groups (nothing is cleared first).
  virtual void ReadAppointment(IMESSAGE_SQR& message) = 0;
  // Clears, then reads every appointment of the message.
  virtual void ReadMessage(IMESSAGE_SQR& message, bool singleSchedule) = 0;
  virtual std::int32_t ScheduleCount() = 0;
  virtual std::int32_t SessionCount() = 0;
};

}  // namespace halyard
