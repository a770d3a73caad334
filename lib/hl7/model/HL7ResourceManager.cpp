// Resource groups and the resource manager.
#include "hl7/model/HL7ResourceManager.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/ebRegistrar.h"
#include "hl7/model/HL7AppointmentIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/segments/HL7SchedulingMessageObjects.h"
#include "hl7/types/HL7TypesBase.h"

namespace halyard {

namespace {

[[noreturn]] void RaiseListIndex(std::int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// The process-wide schedules of the message intake subsystem, or null when none is installed (every
// schedule is then unknown).
TRef<IAppointmentSchedules> InstalledAppointmentSchedules() {
  if (!Registrar().HaveObject(kAppointmentSchedulesInterface, "ANY")) return nullptr;
  return Supports<IAppointmentSchedules>(
      Registrar().CreateObject(kAppointmentSchedulesInterface, "ANY", true));
}

// Both parts must match exactly, with case: the core identifier under another coding system is not
// core. `code` is used unchecked, so it must not be null.
bool IsCoreGroup(const TRef<IHL7CE>& code) {
  return code->GetIdentifier() == kCoreGroupIdentifier &&
         code->GetNameOfCodingSystem() == kCoreGroupCodingSystem;
}

// Turns a list into a set: a text already there, even in another case, is dropped on Add, so the
// list's count is the number of different values.
void MakeTextSet(TStringList& list) {
  list.SetSorted(true);
  list.SetCaseSensitive(false);
  list.SetDuplicates(dupIgnore);
}

template <class I>
TRef<I> NewSegment(const char* name) {
  return Supports<I>(THL7ComboBase::SegmentHolder(name));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TResourceGroup

TResourceGroup::TResourceGroup(const TRef<IRGS>& rgs)
    : FAIGList(MakeRef<TAIGList>()),
      FAILList(MakeRef<TAILList>()),
      FAIPList(MakeRef<TAIPList>()),
      FAISList(MakeRef<TAISList>()) {
  // Goes through SetRGS, so that a group made without an RGS gets a new one instead of null.
  SetRGS(rgs);
}

TResourceGroup::~TResourceGroup() = default;

// The index returned is the item's place in this list, whether found or added. Adding an equal
// resource twice gives the same index and leaves the count as it was.
template <class List, class Item>
std::int32_t TResourceGroup::AddOnce(List& list, const TRef<Item>& item) {
  std::int32_t index = -1;
  if (list.AIXExists(TRef<IInterface>(item), index)) return index;
  return list.Add(TRef<IInterface>(item));
}

TRef<IAIG> TResourceGroup::GetAIG(std::int32_t index) { return FAIGList->GetAIG(index); }
TRef<IAIL> TResourceGroup::GetAIL(std::int32_t index) { return FAILList->GetAIL(index); }
TRef<IAIP> TResourceGroup::GetAIP(std::int32_t index) { return FAIPList->GetAIP(index); }
TRef<IAIS> TResourceGroup::GetAIS(std::int32_t index) { return FAISList->GetAIS(index); }

std::int32_t TResourceGroup::AddAIG(const TRef<IAIG>& aig) { return AddOnce(*FAIGList, aig); }
std::int32_t TResourceGroup::AddAIL(const TRef<IAIL>& ail) { return AddOnce(*FAILList, ail); }
std::int32_t TResourceGroup::AddAIP(const TRef<IAIP>& aip) { return AddOnce(*FAIPList, aip); }
std::int32_t TResourceGroup::AddAIS(const TRef<IAIS>& ais) { return AddOnce(*FAISList, ais); }

// The first interface that fits decides, in the order AIP, AIS, AIL, AIG. The index belongs to
// that kind's own list, so a result of 0 does not tell which kind was added.
std::int32_t TResourceGroup::AddAIX(const TRef<IInterface>& aix) {
  if (TRef<IAIP> aip = Supports<IAIP>(aix)) return AddAIP(aip);
  if (TRef<IAIS> ais = Supports<IAIS>(aix)) return AddAIS(ais);
  if (TRef<IAIL> ail = Supports<IAIL>(aix)) return AddAIL(ail);
  if (TRef<IAIG> aig = Supports<IAIG>(aix)) return AddAIG(aig);
  HALYARD_ASSERT(false, "Not a resource");
  return -1;
}

// Tests the kinds in the same order as AddAIX, so a resource is looked for in the list it would
// have been added to.
bool TResourceGroup::AIX_Exists(const TRef<IInterface>& aix) {
  std::int32_t index = -1;
  if (Supports<IAIP>(aix)) return FAIPList->AIXExists(aix, index);
  if (Supports<IAIS>(aix)) return FAISList->AIXExists(aix, index);
  if (Supports<IAIL>(aix)) return FAILList->AIXExists(aix, index);
  if (Supports<IAIG>(aix)) return FAIGList->AIXExists(aix, index);
  HALYARD_ASSERT(false, "Not a resource");
  return false;
}

// Adds without the equality check of AddOnce, as each call is meant to give a segment of its own
// to fill in. Add returns the index by which the typed segment is then fetched; the next three
// methods work alike.
TRef<IAIG> TResourceGroup::AddNewAIG() {
  return FAIGList->GetAIG(FAIGList->Add(NewSegment<IInterface>("AIG")));
}

TRef<IAIL> TResourceGroup::AddNewAIL() {
  return FAILList->GetAIL(FAILList->Add(NewSegment<IInterface>("AIL")));
}

TRef<IAIP> TResourceGroup::AddNewAIP() {
  return FAIPList->GetAIP(FAIPList->Add(NewSegment<IInterface>("AIP")));
}

TRef<IAIS> TResourceGroup::AddNewAIS() {
  return FAISList->GetAIS(FAISList->Add(NewSegment<IInterface>("AIS")));
}

// Merges the resources only; the other group's RGS is left out, and Assign sets it separately.
// Resources already here are skipped, so merging a group with itself changes nothing.
void TResourceGroup::AddResourceGroup(const TRef<IResourceGroup>& resourceGroup) {
  HALYARD_ASSERT(resourceGroup, "Assertion failure");
  // Counts are read once: the other group may be this one.
  const std::int32_t aips = resourceGroup->AIP_Count();
  for (std::int32_t index = 0; index < aips; ++index) AddAIP(resourceGroup->GetAIP(index));
  const std::int32_t aiss = resourceGroup->AIS_Count();
  for (std::int32_t index = 0; index < aiss; ++index) AddAIS(resourceGroup->GetAIS(index));
  const std::int32_t ails = resourceGroup->AIL_Count();
  for (std::int32_t index = 0; index < ails; ++index) AddAIL(resourceGroup->GetAIL(index));
  const std::int32_t aigs = resourceGroup->AIG_Count();
  for (std::int32_t index = 0; index < aigs; ++index) AddAIG(resourceGroup->GetAIG(index));
}

// Writes kind by kind, AIP, AIS, AIL, then AIG, so a different order in a message that was read is
// not kept. With `addRGS` false only the resources are written.
void TResourceGroup::AddResources(THL7Translator& translator, bool addRGS) {
  constexpr THL7Version kVersion = THL7Version::hl7v2_3_1;
  if (addRGS) translator.WriteSegment("RGS", TRef<IInterface>(FRGS), false, kVersion);
  for (std::int32_t index = 0; index < AIP_Count(); ++index)
    translator.WriteSegment("AIP", TRef<IInterface>(GetAIP(index)), false, kVersion);
  for (std::int32_t index = 0; index < AIS_Count(); ++index)
    translator.WriteSegment("AIS", TRef<IInterface>(GetAIS(index)), false, kVersion);
  for (std::int32_t index = 0; index < AIL_Count(); ++index)
    translator.WriteSegment("AIL", TRef<IInterface>(GetAIL(index)), false, kVersion);
  for (std::int32_t index = 0; index < AIG_Count(); ++index)
    translator.WriteSegment("AIG", TRef<IInterface>(GetAIG(index)), false, kVersion);
}

void TResourceGroup::Assign(const TRef<IResourceGroup>& resourceGroup) {
  // Held for the call: the group given may be this one, which Clear empties first.
  TRef<IResourceGroup> source = resourceGroup;
  Clear();
  AddResourceGroup(source);
  // Comes last because Clear has put a new RGS in place and AddResourceGroup does not touch it.
  SetRGS(source->GetRGS());
}

void TResourceGroup::Clear() {
  FAIGList->Clear();
  FAILList->Clear();
  FAISList->Clear();
  FAIPList->Clear();
  // Null makes SetRGS create a new segment, so IndexString still has an RGS to read after a Clear.
  SetRGS(nullptr);
}

// Searches AIP, AIG, AIL, then AIS and stops at the first match: if an AIP and an AIL both match,
// the AIP is returned. `aix` is null when nothing matches. `schedule` is used unchecked and must
// not be null.
bool TResourceGroup::FindMainResourceForSchedule(const TRef<IAppointmentSchedule>& schedule,
                                                 TRef<IAIX>& aix) {
  aix = nullptr;
  auto found = [&](const TRef<IAIX>& candidate) {
    if (!schedule->SameResource(candidate)) return false;
    aix = candidate;
    return true;
  };
  for (std::int32_t index = 0; index < AIP_Count(); ++index)
    if (found(GetAIP(index)->AIX())) return true;
  for (std::int32_t index = 0; index < AIG_Count(); ++index)
    if (found(GetAIG(index)->AIX())) return true;
  for (std::int32_t index = 0; index < AIL_Count(); ++index)
    if (found(GetAIL(index)->AIX())) return true;
  for (std::int32_t index = 0; index < AIS_Count(); ++index)
    if (found(GetAIS(index)->AIX())) return true;
  return false;
}

std::string TResourceGroup::IndexString() {
  HALYARD_ASSERT(FRGS, "Assertion failure");
  return FRGS->GetResource_Group_ID()->GetIdentifier();
}

// Reads the resources of the RGS the message stands on, so SetRGS_Index must come first. Equal
// resources are added once, so the group may hold fewer than the message. The message's index for
// each kind is left on the last one read.
void TResourceGroup::ReadRGSGroup(IMESSAGE_SQR& message) {
  for (std::int32_t index = 0; index < message.AIS_Count(); ++index) {
    message.SetAIS_Index(index);
    AddAIS(message.AIS());
  }
  for (std::int32_t index = 0; index < message.AIG_Count(); ++index) {
    message.SetAIG_Index(index);
    AddAIG(message.AIG());
  }
  for (std::int32_t index = 0; index < message.AIP_Count(); ++index) {
    message.SetAIP_Index(index);
    AddAIP(message.AIP());
  }
  for (std::int32_t index = 0; index < message.AIL_Count(); ++index) {
    message.SetAIL_Index(index);
    AddAIL(message.AIL());
  }
}

void TResourceGroup::SetRGS(const TRef<IRGS>& value) {
  FRGS = value ? value : NewSegment<IRGS>("RGS");
}

// ---------------------------------------------------------------------------------------------
// TResourceManager

TResourceManager::TResourceManager(IInterface* container) {
  SetContainer(container);
  MakeTextSet(FScheduleList);
  MakeTextSet(FLocationList);
  MakeTextSet(FDateList);
  MakeTextSet(FSessionList);
}

TResourceManager::~TResourceManager() = default;

// Raises for a negative index or one past the end: with 2 groups, 0 and 1 are valid and 2 gives
// "List index out of bounds (2)".
TResourceGroup& TResourceManager::GroupAt(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(FGroupList.size())) RaiseListIndex(index);
  return *FGroupList[static_cast<std::size_t>(index)].second;
}

// The key is passed apart from the RGS, so ReformatResources can use fixed keys for groups whose
// RGS is new. Duplicate keys are not refused.
TRef<TResourceGroup> TResourceManager::AppendGroup(const std::string& key,
                                                   const TRef<IRGS>& rgs) {
  TRef<TResourceGroup> group = MakeRef<TResourceGroup>(rgs);
  FGroupList.emplace_back(key, group);
  return group;
}

TRef<IAIG> TResourceManager::GetAIG() { return CurrentGroup().GetAIG(FAIG_Index); }
TRef<IAIL> TResourceManager::GetAIL() { return CurrentGroup().GetAIL(FAIL_Index); }
TRef<IAIP> TResourceManager::GetAIP() { return CurrentGroup().GetAIP(FAIP_Index); }
TRef<IAIS> TResourceManager::GetAIS() { return CurrentGroup().GetAIS(FAIS_Index); }
TRef<IRGS> TResourceManager::GetRGS() { return CurrentGroup().GetRGS(); }
std::int32_t TResourceManager::AIG_Count() { return CurrentGroup().AIG_Count(); }
std::int32_t TResourceManager::AIL_Count() { return CurrentGroup().AIL_Count(); }
std::int32_t TResourceManager::AIP_Count() { return CurrentGroup().AIP_Count(); }
std::int32_t TResourceManager::AIS_Count() { return CurrentGroup().AIS_Count(); }

// Returns the first match, or null. When two groups share a key, the later one can be reached only
// by index, through GetResources.
TRef<IResourceGroup> TResourceManager::GetResourceGroup(const std::string& rgsID) {
  for (const auto& [key, group] : FGroupList)
    if (SameText(key, rgsID)) return TRef<IResourceGroup>(group);
  return nullptr;
}

void TResourceManager::Clear() {
  FGroupList.clear();
  // The indexes go back to 0 together with the groups they pointed into.
  FAIG_Index = FAIL_Index = FAIP_Index = FAIS_Index = FRGS_Index = 0;
  FDateList.Clear();
  FLocationList.Clear();
  FSessionList.Clear();
  FScheduleList.Clear();
  FSchedule = nullptr;
}

// The key is the new RGS's identifier at this moment. Setting the ID later does not change it, so
// GetResourceGroup goes on matching the old key.
TRef<IResourceGroup> TResourceManager::AddNewResourceGroup() {
  TRef<TResourceGroup> group = MakeRef<TResourceGroup>();
  FGroupList.emplace_back(group->IndexString(), group);
  return TRef<IResourceGroup>(group);
}

void TResourceManager::DeleteResourceGroup(std::int32_t index) {
  // Called for its range check alone, so that a bad index raises before erase gets an invalid
  // iterator.
  GroupAt(index);
  FGroupList.erase(FGroupList.begin() + index);
}

// One bit for each kind with more than one value: two sessions on two dates, in one schedule and
// one location, give 2 + 8 = 10. The values of TDisplayStrategy must follow these bits, since the
// sum is cast unchecked.
TDisplayStrategy TResourceManager::DisplayStrategy() {
  int flags = 0;
  if (ScheduleCount() > 1) flags |= 1;
  if (SessionCount() > 1) flags |= 2;
  if (LocationCount() > 1) flags |= 4;
  if (DateCount() > 1) flags |= 8;
  return static_cast<TDisplayStrategy>(flags);
}

TRef<IResourceGroup> TResourceManager::GetResources(std::int32_t index) {
  return TRef<IResourceGroup>(&GroupAt(index));
}

// Works on the SCH that ReadMessage has selected. The date is recorded before any group is read,
// so it counts even when the schedule is unknown.
void TResourceManager::ReadAppointment(IMESSAGE_SQR& message) {
  TRef<ISCH> sch = message.SCH();
  // The date of the first timing repeat's start (TQ-4); a start with a time keeps its date only.
  FDateList.Add(sch->getAppointment_Timing_Quantity(0)->GetStartDate().substr(0, 8));
  const std::int32_t groups = message.RGS_Count();
  for (std::int32_t groupIndex = 0; groupIndex < groups; ++groupIndex) {
    message.SetRGS_Index(groupIndex);
    // In single-schedule mode the first schedule found is kept for all later groups and
    // appointments. Until one is found, and for every group in the other mode, it is looked up by
    // the SCH's schedule ID.
    if (!FSchedule || !FSingleSchedule) {
      TRef<IAppointmentSchedules> schedules = InstalledAppointmentSchedules();
      FSchedule = schedules ? schedules->GetSchedulebyID(message.SCH()->GetSchedule_ID()) : nullptr;
    }
    TRef<IRGS> rgs = message.RGS();
    TRef<TResourceGroup> group = MakeRef<TResourceGroup>(rgs);
    FGroupList.emplace_back(group->IndexString(), group);
    group->ReadRGSGroup(message);
    // Only the appointment's first group tells its schedule, sessions and core locations.
    if (groupIndex != 0 || !FSchedule) continue;
    // An appointment whose first group has no resources adds no schedule, session or location to
    // the sets.
    if (group->AIS_Count() + group->AIG_Count() + group->AIL_Count() + group->AIP_Count() == 0)
      continue;
    TRef<IAIX> mainAIX;
    // The result needs no test: without a match mainAIX stays null, and the location loop below
    // then skips its comparison.
    group->FindMainResourceForSchedule(FSchedule, mainAIX);
    FScheduleList.Add(FSchedule->GetScheduleID()->GetIdentifier());
    for (std::int32_t index = 0; index < message.AIG_Count(); ++index) {
      message.SetAIG_Index(index);
      TRef<IHL7CE> resource = message.AIG()->GetResource_ID();
      if (resource->GetNameOfCodingSystem() == kSessionCodingSystem)
        FSessionList.Add(resource->GetIdentifier());
    }
    for (std::int32_t index = 0; index < message.AIL_Count(); ++index) {
      message.SetAIL_Index(index);
      TRef<IAIL> ail = message.AIL();
      if (!IsCoreGroup(ail->GetLocation_Group())) continue;
      // The location that stands for the schedule itself is no choice to show.
      if (mainAIX && mainAIX->Equals(TRef<IInterface>(ail))) continue;
      FLocationList.Add(ail->GetLocation_Resource_ID()->GetPointOfCare());
    }
  }
  message.SetRGS_Index(0);
}

// Groups of all appointments go into one list in message order: two appointments with 3 groups
// each give indexes 0 to 5. A message without an SCH leaves the manager empty.
void TResourceManager::ReadMessage(IMESSAGE_SQR& message, bool singleSchedule) {
  FSingleSchedule = singleSchedule;
  Clear();
  for (std::int32_t index = 0; index < message.SCH_Count(); ++index) {
    message.SetSCH_Index(index);
    ReadAppointment(message);
  }
}

// Sorts the resources of every RGS into a core and an other group, appended behind the groups
// already there, as nothing is cleared. A resource found under several RGS segments ends up once
// in its group.
void TResourceManager::ReformatResources(IRGSResources& resources) {
  TRef<TResourceGroup> core = AppendGroup(kCoreGroupIdentifier, nullptr);
  TRef<TResourceGroup> other = AppendGroup(kOtherGroupKey, nullptr);
  const std::int32_t groups = resources.RGS_Count();
  for (std::int32_t groupIndex = 0; groupIndex < groups; ++groupIndex) {
    resources.SetRGS_Index(groupIndex);
    for (std::int32_t index = 0; index < resources.AIG_Count(); ++index) {
      resources.SetAIG_Index(index);
      // An AIG's resource group can repeat; the first repeat alone decides.
      TRef<IAIG> aig = resources.GetAIG();
      (IsCoreGroup(aig->getResource_Group(0)) ? core : other)->AddAIG(aig);
    }
    for (std::int32_t index = 0; index < resources.AIL_Count(); ++index) {
      resources.SetAIL_Index(index);
      TRef<IAIL> ail = resources.GetAIL();
      (IsCoreGroup(ail->GetLocation_Group()) ? core : other)->AddAIL(ail);
    }
    for (std::int32_t index = 0; index < resources.AIP_Count(); ++index) {
      resources.SetAIP_Index(index);
      TRef<IAIP> aip = resources.GetAIP();
      (IsCoreGroup(aip->GetResource_Group()) ? core : other)->AddAIP(aip);
    }
    for (std::int32_t index = 0; index < resources.AIS_Count(); ++index) {
      resources.SetAIS_Index(index);
      // Each AIS goes to the core group untested, which is why the check below does not count them
      // for the other group.
      core->AddAIS(resources.GetAIS());
    }
  }
  // The other group is dropped when nothing fell into it; the core group stays even when empty.
  if (other->AIG_Count() == 0 && other->AIL_Count() == 0 && other->AIP_Count() == 0) {
    for (auto entry = FGroupList.begin(); entry != FGroupList.end(); ++entry) {
      // Compared by identity, because an earlier group may carry the same key. The erase
      // invalidates the iterator, so the loop must end at once.
      if (entry->second.get() == other.get()) {
        FGroupList.erase(entry);
        break;
      }
    }
  }
}

}  // namespace halyard
