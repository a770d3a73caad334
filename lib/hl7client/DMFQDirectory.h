// The remaining master-file queries: directory entries (ZDL) by HD, provider identifier and SMD
// target URI, HD values and the HDs of active or inactive entries, scheduling resources,
// observation master files and archetype observations, schedules, value sets, administrator
// alerts, SMS reminder texts and postcodes in range. Each builds one query from a row of
// hl7client/DMFQDirectoryForms.def and its arguments, sends it and reads the reply the
// component then holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hl7/HL7EnumsGen.h"
#include "hl7client/DMFQCreate.h"

namespace halyard {

class IAIGList;
class IAILList;
class IAIPList;
class IAISList;
class IHL7HDList;
class IebAdminAlert;
class IebValueSet;

inline constexpr const char* kAIXListLocation = "TMFQCreate.AIXList";
inline constexpr const char* kArchetypeListsDiffer =
    "TMFQCreate.RetrieveOBXAsRDTForArchetype ObservationSubIDs.Count must equal "
    "RDTColumnNames.Count";

enum class TMFQDirectoryFormID : std::uint8_t {
#define HALYARD_MFQ_FORM(Id, Event, QueryName, QueryID, MFQMarker, Tail) Id,
#include "hl7client/DMFQDirectoryForms.def"
#undef HALYARD_MFQ_FORM
};

const TMFQForm& MFQForm(TMFQDirectoryFormID id);

using TebValueSetItems = std::vector<TRef<IebValueSet>>;
using TebAdminAlertItems = std::vector<TRef<IebAdminAlert>>;

class TMFQDirectory : public TMFQCreate {
 public:
  explicit TMFQDirectory(TComponent* owner = nullptr);

  // Empties the message and builds the form's MSH, QRD and writings; returns the QRD.
  TRef<IQRD> BuildQuery(TMFQDirectoryFormID form);
  using TMFQCreate::BuildQuery;

  // ---- Directory entries and HD values. `serverHD`/`hd` are required.
  // The first ZDL of the reply, null without one.
  TRef<IZDL> GetZDLByHD(const TRef<IHL7HD>& serverHD, const std::string& serverName);
  std::string GetZDLByHDHL7(const TRef<IHL7HD>& serverHD);
  // The same query sent with mtORU_R; `zdl` is null after a failure too.
  bool GetZDLByHDEx(const TRef<IHL7HD>& hd, TRef<IZDL>& zdl, const std::string& serverName);
  bool GetZDLForXCNID(const std::string& xcnID, TRef<IZDL>& zdl, const std::string& serverName);
  std::string GetZDLForXCNIDHL7(const std::string& xcnID);
  bool GetZDLByXCNID(const std::string& xcnID, TRef<IZDL>& zdl, const std::string& serverName);
  TRef<IZDL> GetZDLBySMDTargetURI(const std::string& targetURI, THL7MessageType messageType,
                                  const std::string& serverName);
  TRef<IZDL> GetHDKeyBySMDTargetURI(const std::string& targetURI, THL7MessageType messageType,
                                    const std::string& serverName);
  // The first RDT's index (also Segment_Index) or -1; the rows stay for the caller.
  std::int32_t GetHDValues(THL7HDLookupField searchField, const std::string& searchString,
                           std::int32_t maxMatches, bool routableOnly,
                           const std::string& serverName, bool activeOnly);
  // Appends one HD per RDT (columns namespace ID, universal ID, type) to `hdList`, which is not
  // emptied first; the number appended.
  std::int32_t GetActiveZDLHDList(const TRef<IHL7HDList>& hdList, const std::string& serverName);
  std::int32_t GetInactiveZDLHDList(const TRef<IHL7HDList>& hdList,
                                    const std::string& serverName);
  void InactiveZDLs(const std::string& serverName);

  // ---- Scheduling resources. A failed exchange is logged ("TMFQCreate.AIXList") and gives an
  // empty list.
  TRef<IAIPList> AIPList();
  TRef<IAIGList> AIGList();
  TRef<IAILList> AILList();
  TRef<IAISList> AISList();
  std::string BuildAIXQuery(const std::string& resourceType);

  // ---- Observation master files
  std::vector<TRef<IInterface>> OMX_AllBatteries(const std::string& serverName);
  std::vector<TRef<IInterface>> OMX_AllOM1(const std::string& serverName);
  // Every OM1, each carrying in OM1-7 the members of the OM5 segments that follow it; an OM5
  // before any OM1 fails an assertion.
  std::vector<TRef<IInterface>> OMX_BatteriesForCodes(const TRef<IHL7CEList>& codeList,
                                                      const std::string& serverName);
  // Every OM1 and OM5, in reply order.
  std::vector<TRef<IInterface>> OMX_OMX_ForArchetype(const std::string& archetypeID,
                                                     const std::string& serverName);
  // Appends column 0 of every RDT to `list`; the number of rows.
  std::int32_t OMX_ArchetypeIDs(TStringList& list, const std::string& serverName);
  // Lists of different lengths fail an assertion before anything is sent.
  void RetrieveOBXAsRDTForArchetype(const std::string& archetypeID,
                                    const std::string& fromObservationDate,
                                    const std::string& toObservationDate,
                                    const TStringList& observationSubIDs,
                                    const TStringList& rdtColumnNames, bool simpleDisplay);

  // ---- Schedules, value sets, alerts, reminders and postcodes
  void SchedulesQuery(bool onlyActive, std::int32_t& scheduleCount);
  // Appends "set name=provider" per RDT.
  void ValueSetNames(const std::string& filter, TStringList& list);
  // One value per RDT over the reply's own row.
  TebValueSetItems ValueSet(const std::string& valueSetName, const std::string& xcnID);
  // One alert per RDT; a row with an unreadable date stops the query with the conversion error.
  TebAdminAlertItems AdminAlerts(std::int32_t pidKey, std::int32_t xpnKey);
  // Empties `list`, then sets the value of name column 0 to column 1 per RDT (an empty column 1
  // removes the name).
  void SMSReminderTexts(TStringList& list);
  // Nothing is built or sent for an empty `inRange` (result 0); else appends column 0 of every
  // RDT to `outList` and returns the number of rows.
  std::int32_t GetPostcodesInRange(const TStringList& inRange, std::int32_t distance,
                                   TStringList& outList, const std::string& serverName);

 private:
  TRef<IZDL> FirstZDL();
  void BuildZDLByHD(const TRef<IHL7HD>& serverHD);
  void BuildZDLForXCNID(const std::string& xcnID);
  std::int32_t ZDLHDList(const char* status, const TRef<IHL7HDList>& hdList,
                         const std::string& serverName);
  // Sends the resource query; the first segment of that name (also Segment_Index) or -1.
  std::int32_t AIXList(const std::string& segmentName);
  template <class L>
  TRef<L> ResourceList(TRef<L> list, const std::string& segmentName);
  // Every segment named `names` (any of them) in reply order.
  std::vector<TRef<IInterface>> SegmentsNamed(std::initializer_list<const char*> names);
  // Column 0 of every RDT appended to `list`; the number of rows.
  std::int32_t FirstColumns(TStringList& list);
};

}  // namespace halyard
