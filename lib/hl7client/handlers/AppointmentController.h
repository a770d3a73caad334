// The practice's schedules: the process-wide catalogue fetched from the messaging server by a
// master-file query, each schedule with its resource segment and its key in the server's tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ContainedObjects.h"
#include "core/ebInterfaceBase.h"
#include "hl7/model/HL7AIXIntf.h"
#include "hl7/model/HL7ResourceManagerIntf.h"

namespace halyard {

class TDefaultCE;

class TAppointmentSchedule : public TebInterfacedObject, public virtual IAppointmentSchedule {
 public:
  // A schedule counted on `container` (its catalogue) for `aix`, with an empty schedule ID.
  static TAppointmentSchedule* CreateForAIX(IInterface* container, const TRef<IAIX>& aix);
  TAppointmentSchedule();
  ~TAppointmentSchedule() override;

  TRef<IHL7CE> GetScheduleID() override;
  TAIXType AIXType() override { return FAIXType; }
  TRef<IAIX> GetResource() override { return FResource; }
  bool SameResource(const TRef<IAIX>& aix) override;
  // Keeps the resource; its kind is the first of AIP, AIS, AIL and AIG that it offers.
  void SetResource(const TRef<IAIX>& value) override;
  // Copies the identifier in; the key is looked up again.
  void SetScheduleID(const TRef<IHL7CE>& value) override;
  // The schedule's key in the server's tables, asked once per schedule ID; EHL7ResponseException
  // "Could not find Schedule Key for "%s"" unless exactly one record answers.
  std::int32_t GetDBKey();

 private:
  TAIXType FAIXType = TAIXType::rNone;
  TRef<IAIX> FResource;
  TRef<TDefaultCE> FScheduleID;
  std::int32_t FDBKey = 0;
};

class TAppointmentSchedules : public TebInterfacedObject, public virtual IAppointmentSchedules {
 public:
  TAppointmentSchedules();
  ~TAppointmentSchedules() override;

  TRef<IAppointmentSchedule> GetSchedule(std::int32_t index) override;
  std::int32_t Count() override { return static_cast<std::int32_t>(FSchedules.size()); }
  TRef<IAppointmentSchedule> GetSchedulebyID(const TRef<IHL7CE>& scheduleID) override;
  // Replaces the schedules by those of the server ("active" ones only when asked). The schedules
  // of earlier loads stay valid as long as the catalogue: a caller may still hold one.
  void Load(bool activeOnly) override;
  TRef<IAppointmentSchedule> ScheduleByIdentifier(const std::string& identifier) override;

 private:
  TContainedObjects<TAppointmentSchedule> FSchedules;
  std::vector<std::string> FKeys;  // each schedule's identifier in upper case, in load order
};

// The process-wide catalogue, made and loaded with the active schedules at first use.
TRef<IAppointmentSchedules> AppointmentSchedules();
// Installs the catalogue as "IAppointmentSchedules" and its release at shut-down.
void RegisterAppointmentSchedules();
void UnregisterAppointmentSchedules();
// Drops the process-wide catalogue; the next use fetches it again.
void ReleaseAppointmentSchedules();

}  // namespace halyard
