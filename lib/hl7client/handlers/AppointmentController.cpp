// The practice's schedules.
#include "hl7client/handlers/AppointmentController.h"

#include <mutex>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebRegistrar.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IAIGGen.h"
#include "hl7/IAILGen.h"
#include "hl7/IAIPGen.h"
#include "hl7/IAISGen.h"
#include "hl7/ISCHGen.h"
#include "hl7/model/HL7AIXIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/datasets/HL7ClientDataSet.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kSchedulesClass = "TAppointmentSchedules";
constexpr const char* kUnitName = "AppointmentController";
constexpr std::int32_t kShutdownPriority = 5;
constexpr const char* kScheduleKeyTable = "HL7ScheduleKeyViaCE";
constexpr const char* kNoScheduleKey = "Could not find Schedule Key for \"%s\"";
constexpr const char* kSCHWithoutResource = "A schedule (SCH) must be followed by its resource";

std::mutex& CatalogueLock() {
  static std::mutex lock;
  return lock;
}

TRef<IAppointmentSchedules>& Catalogue() {
  static TRef<IAppointmentSchedules> catalogue;
  return catalogue;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// One schedule

TAppointmentSchedule::TAppointmentSchedule() : FScheduleID(MakeRef<TDefaultCE>()) {}

TAppointmentSchedule::~TAppointmentSchedule() = default;

TAppointmentSchedule* TAppointmentSchedule::CreateForAIX(IInterface* container,
                                                         const TRef<IAIX>& aix) {
  TAppointmentSchedule* schedule = CreateContained<TAppointmentSchedule>(container);
  schedule->SetResource(aix);
  return schedule;
}

TRef<IHL7CE> TAppointmentSchedule::GetScheduleID() {
  return TRef<IHL7CE>(FScheduleID);
}

bool TAppointmentSchedule::SameResource(const TRef<IAIX>& aix) {
  if (!FResource) return false;
  if (aix.get() == FResource.get()) return true;
  return FResource->Equals(TRef<IInterface>(aix));
}

void TAppointmentSchedule::SetResource(const TRef<IAIX>& value) {
  FResource = value;
  if (Supports<IAIP>(value))
    FAIXType = TAIXType::rAIP;
  else if (Supports<IAIS>(value))
    FAIXType = TAIXType::rAIS;
  else if (Supports<IAIL>(value))
    FAIXType = TAIXType::rAIL;
  else if (Supports<IAIG>(value))
    FAIXType = TAIXType::rAIG;
  else
    FAIXType = TAIXType::rNone;
}

void TAppointmentSchedule::SetScheduleID(const TRef<IHL7CE>& value) {
  if (value.get() == static_cast<IHL7CE*>(FScheduleID.get())) return;
  AssignCE(value, TRef<IHL7CE>(FScheduleID), THL7Version::hl7v_unknown);
  FDBKey = 0;
}

std::int32_t TAppointmentSchedule::GetDBKey() {
  if (FDBKey != 0) return FDBKey;
  const std::string identifier = FScheduleID->GetIdentifier();
  THL7ClientDataSet keys;
  keys.SetTableName(kScheduleKeyTable);
  keys.AddSelectionCriteria("Identifier", "EQ", identifier, "");
  keys.Open();
  if (keys.RecordCount() != 1) throw EHL7ResponseException(kNoScheduleKey, {identifier});
  keys.SetRecNo(0);
  FDBKey = StrToInt(keys.AsString(0));
  return FDBKey;
}

// ---------------------------------------------------------------------------------------------
// The catalogue

TAppointmentSchedules::TAppointmentSchedules() = default;

TAppointmentSchedules::~TAppointmentSchedules() = default;

TRef<IAppointmentSchedule> TAppointmentSchedules::GetSchedule(std::int32_t index) {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return TRef<IAppointmentSchedule>(&FSchedules[static_cast<std::size_t>(index)]);
}

TRef<IAppointmentSchedule> TAppointmentSchedules::GetSchedulebyID(
    const TRef<IHL7CE>& scheduleID) {
  return ScheduleByIdentifier(scheduleID->GetIdentifier());
}

TRef<IAppointmentSchedule> TAppointmentSchedules::ScheduleByIdentifier(
    const std::string& identifier) {
  const std::string key = UpperCase(identifier);
  for (std::size_t index = 0; index < FKeys.size(); ++index)
    if (FKeys[index] == key) return TRef<IAppointmentSchedule>(&FSchedules[index]);
  return nullptr;
}

void TAppointmentSchedules::Load(bool activeOnly) {
  FSchedules.Clear();
  FKeys.clear();
  TMFQCreate query;
  std::int32_t scheduleCount = 0;
  query.SchedulesQuery(activeOnly, scheduleCount);
  THL7MsgTranslator& reply = query.HL7Decoder();
  IInterface* container = static_cast<IAppointmentSchedules*>(this);
  const std::int32_t count = reply.GetCount();
  std::vector<std::unique_ptr<TAppointmentSchedule>> loaded;
  std::vector<std::string> keys;
  for (std::int32_t index = 0; index < count; ++index) {
    if (reply.GetSegmentName(index) != "SCH") continue;
    HALYARD_ASSERT(index + 1 < count, kSCHWithoutResource);
    // The schedule keeps a copy of its resource, free of the reply.
    TRef<IAIX> resource = Supports<IAIX>(
        THL7ComboBase::SegmentHolder(reply.GetSegmentName(index + 1), reply.GetSegment(index + 1)));
    std::unique_ptr<TAppointmentSchedule> schedule(
        TAppointmentSchedule::CreateForAIX(container, resource));
    TRef<ISCH> sch = Supports<ISCH>(reply.GetSegment(index));
    schedule->SetScheduleID(sch->GetSchedule_ID());
    keys.push_back(UpperCase(sch->GetSchedule_ID()->GetIdentifier()));
    loaded.push_back(std::move(schedule));
  }
  FSchedules.Append(std::move(loaded));
  FKeys = std::move(keys);
}

TRef<IAppointmentSchedules> AppointmentSchedules() {
  std::lock_guard<std::mutex> guard(CatalogueLock());
  TRef<IAppointmentSchedules>& catalogue = Catalogue();
  if (!catalogue) {
    TRef<IAppointmentSchedules> loaded = MakeRef<TAppointmentSchedules>();
    loaded->Load(true);
    catalogue = loaded;
  }
  return catalogue;
}

void ReleaseAppointmentSchedules() {
  TRef<IAppointmentSchedules> released;
  {
    std::lock_guard<std::mutex> guard(CatalogueLock());
    released = std::move(Catalogue());
    Catalogue() = nullptr;
  }
}

void RegisterAppointmentSchedules() {
  RegisterCreatableClass(kSchedulesClass,
                         [] { return TRef<IInterface>(AppointmentSchedules()); });
  Registrar().RegisterObject(kAppointmentSchedulesInterface, kSchedulesClass, "ANY",
                             TBaseClass::bcebObject);
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kUnitName) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(kShutdownPriority, kUnitName, nullptr,
                                                    ReleaseAppointmentSchedules);
  } catch (const EFrameworkAlreadyRunning&) {
    // Registered after start-up: the catalogue is released by UnregisterAppointmentSchedules.
  }
}

void UnregisterAppointmentSchedules() {
  Registrar().UnRegisterObject(kAppointmentSchedulesInterface, kSchedulesClass, "ANY",
                               TBaseClass::bcebObject);
  UnregisterCreatableClass(kSchedulesClass);
  ReleaseAppointmentSchedules();
}

}  // namespace halyard
