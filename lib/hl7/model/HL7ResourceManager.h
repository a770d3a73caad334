// Resource groups (one RGS with its AIS, AIG, AIL and AIP) and the resource manager that reads
// them from a schedule query response and collects what a schedule display needs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/model/HL7AIXLists.h"
#include "hl7/model/HL7ResourceManagerIntf.h"

namespace halyard {

// The core group code of locations and resources: identifier "CORE" in coding system "10.5.3",
// both exact.
inline constexpr const char* kCoreGroupIdentifier = "CORE";
inline constexpr const char* kCoreGroupCodingSystem = "10.5.3";
// The coding system of the AIG resources that are sessions.
inline constexpr const char* kSessionCodingSystem = "QD_Session";
// The key of the group of resources outside the core group (ReformatResources).
inline constexpr const char* kOtherGroupKey = "OTHER";

// One RGS and its resources, each kind in a list of its own. A group counts its own references:
// the manager that made it holds one, and a caller's reference keeps it alive after the manager
// drops it. The RGS and the resources are the segments given (no copies).
class TResourceGroup : public TebInterfacedObject, public virtual IResourceGroup {
 public:
  // Shares `rgs`; null takes a new empty free-standing RGS.
  explicit TResourceGroup(const TRef<IRGS>& rgs = nullptr);
  ~TResourceGroup() override;

  using TPersistent::Assign;

  TRef<IAIG> GetAIG(std::int32_t index) override;
  std::int32_t AddAIG(const TRef<IAIG>& aig) override;
  std::int32_t AddAIL(const TRef<IAIL>& ail) override;
  std::int32_t AddAIP(const TRef<IAIP>& aip) override;
  std::int32_t AddAIS(const TRef<IAIS>& ais) override;
  std::int32_t AddAIX(const TRef<IInterface>& aix) override;
  TRef<IAIG> AddNewAIG() override;
  TRef<IAIL> AddNewAIL() override;
  TRef<IAIP> AddNewAIP() override;
  TRef<IAIS> AddNewAIS() override;
  void AddResourceGroup(const TRef<IResourceGroup>& resourceGroup) override;
  void AddResources(THL7Translator& translator, bool addRGS) override;
  std::int32_t AIG_Count() override { return FAIGList->Count(); }
  std::int32_t AIL_Count() override { return FAILList->Count(); }
  std::int32_t AIP_Count() override { return FAIPList->Count(); }
  std::int32_t AIS_Count() override { return FAISList->Count(); }
  bool AIX_Exists(const TRef<IInterface>& aix) override;
  void Assign(const TRef<IResourceGroup>& resourceGroup) override;
  void Clear() override;
  void ClearAIP() override { FAIPList->Clear(); }
  void DeleteAIG(std::int32_t index) override { FAIGList->Delete(index); }
  void DeleteAIL(std::int32_t index) override { FAILList->Delete(index); }
  void DeleteAIP(std::int32_t index) override { FAIPList->Delete(index); }
  void DeleteAIS(std::int32_t index) override { FAISList->Delete(index); }
  bool FindMainResourceForSchedule(const TRef<IAppointmentSchedule>& schedule,
                                   TRef<IAIX>& aix) override;
  TRef<IAIL> GetAIL(std::int32_t index) override;
  TRef<IAIP> GetAIP(std::int32_t index) override;
  TRef<IAIS> GetAIS(std::int32_t index) override;
  TRef<IRGS> GetRGS() override { return FRGS; }
  std::string IndexString() override;
  void ReadRGSGroup(IMESSAGE_SQR& message) override;
  void SetRGS(const TRef<IRGS>& value) override;

 private:
  // The index of an equivalent item already in `list`, else of `item` appended.
  template <class List, class Item>
  static std::int32_t AddOnce(List& list, const TRef<Item>& item);

  TRef<TAIGList> FAIGList;
  TRef<TAILList> FAILList;
  TRef<TAIPList> FAIPList;
  TRef<TAISList> FAISList;
  TRef<IRGS> FRGS;
};

// The groups of one or all appointments of a response, one group per RGS, and the dates,
// schedules, sessions and core locations of the appointments read. Also a cursor over its groups
// (IRGSResources). Made with an optional container, to which its counting is then passed.
class TResourceManager : public TebInterfacedObject,
                         public virtual IRGSResources,
                         public virtual IResourceManager {
 public:
  explicit TResourceManager(IInterface* container = nullptr);
  ~TResourceManager() override;

  // IRGSResources: the group at RGS_Index and its resource at the index of each kind.
  TRef<IAIG> GetAIG() override;
  std::int32_t AIG_Count() override;
  std::int32_t AIL_Count() override;
  std::int32_t AIP_Count() override;
  std::int32_t AIS_Count() override;
  std::int32_t GetAIG_Index() override { return FAIG_Index; }
  TRef<IAIL> GetAIL() override;
  std::int32_t GetAIL_Index() override { return FAIL_Index; }
  TRef<IAIP> GetAIP() override;
  std::int32_t GetAIP_Index() override { return FAIP_Index; }
  TRef<IAIS> GetAIS() override;
  std::int32_t GetAIS_Index() override { return FAIS_Index; }
  TRef<IRGS> GetRGS() override;
  std::int32_t GetRGS_Index() override { return FRGS_Index; }
  std::int32_t RGS_Count() override { return Count(); }
  void SetAIG_Index(std::int32_t value) override { FAIG_Index = value; }
  void SetAIL_Index(std::int32_t value) override { FAIL_Index = value; }
  void SetAIP_Index(std::int32_t value) override { FAIP_Index = value; }
  void SetAIS_Index(std::int32_t value) override { FAIS_Index = value; }
  void SetRGS_Index(std::int32_t value) override { FRGS_Index = value; }

  // IResourceManager
  TRef<IResourceGroup> GetResourceGroup(const std::string& rgsID) override;
  // Drops every group, resets the cursor and empties the four text lists; the single-schedule
  // switch and ResourcesHaveBeenChanged stay.
  void Clear() override;
  std::int32_t Count() override { return static_cast<std::int32_t>(FGroupList.size()); }
  std::int32_t DateCount() override { return FDateList.Count(); }
  TRef<IResourceGroup> AddNewResourceGroup() override;
  void DeleteResourceGroup(std::int32_t index) override;
  TDisplayStrategy DisplayStrategy() override;
  const TStringList& GetDateList() override { return FDateList; }
  const TStringList& GetLocationList() override { return FLocationList; }
  TRef<IResourceGroup> GetResources(std::int32_t index) override;
  const TStringList& GetScheduleList() override { return FScheduleList; }
  const TStringList& GetSessionList() override { return FSessionList; }
  std::int32_t LocationCount() override { return FLocationList.Count(); }
  bool GetResourcesHaveBeenChanged() override { return FResourcesHaveBeenChanged; }
  void SetResourcesHaveBeenChanged(bool value) override { FResourcesHaveBeenChanged = value; }
  void ReadAppointment(IMESSAGE_SQR& message) override;
  void ReadMessage(IMESSAGE_SQR& message, bool singleSchedule) override;
  std::int32_t ScheduleCount() override { return FScheduleList.Count(); }
  std::int32_t SessionCount() override { return FSessionList.Count(); }

  // Regroups the resources of every group of `resources` into two new groups appended here,
  // "CORE" (resources of the core group, and every AIS) and "OTHER" (the rest), dropping OTHER
  // when it got no AIG, AIL or AIP.
  void ReformatResources(IRGSResources& resources);

 private:
  TResourceGroup& GroupAt(std::int32_t index) const;
  TResourceGroup& CurrentGroup() const { return GroupAt(FRGS_Index); }
  TRef<TResourceGroup> AppendGroup(const std::string& key, const TRef<IRGS>& rgs);

  std::int32_t FAIG_Index = 0;
  std::int32_t FAIL_Index = 0;
  std::int32_t FAIP_Index = 0;
  std::int32_t FAIS_Index = 0;
  TStringList FDateList;
  // One entry per group, keys as read (several groups may share one).
  std::vector<std::pair<std::string, TRef<TResourceGroup>>> FGroupList;
  TStringList FLocationList;
  std::int32_t FRGS_Index = 0;
  TRef<IAppointmentSchedule> FSchedule;
  TStringList FSessionList;
  TStringList FScheduleList;
  bool FSingleSchedule = false;
  bool FResourcesHaveBeenChanged = false;
};

}  // namespace halyard
