// A schedule query response for the appointment-model tests: a test view of the response
// (IMESSAGE_SQR) over a message container, and the practice's schedules as the message intake
// subsystem would install them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HL7RegistrarFake.h"
#include "core/StrCase.h"
#include "core/ebRegistrar.h"
#include "hl7/model/HL7AIXIntf.h"
#include "hl7/model/HL7Appointment.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7ResourceManager.h"
#include "hl7/segments/HL7SchedulingMessageObjects.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/RegisterHL7.h"
#include "hl7/THL7ERRGen.h"
#include "hl7/THL7MSAGen.h"
#include "hl7/THL7MSHGen.h"
#include "hl7/THL7NTEGen.h"
#include "hl7/THL7PIDGen.h"
#include "hl7/THL7QAKGen.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// The response

// The message header, acknowledgement and query acknowledgement every fixture starts with.
inline const char* const kSQRHead =
    "MSH|^~\\&|SCHED|CLINIC|QD|PRACTICE|20240301090000||SQR^S25|MSG0001|P|2.3.1\r"
    "MSA|AA|Q0001\r"
    "QAK|Q0001|OK\r";

// The response `segments` (one ER7 line each) after kSQRHead.
inline std::string SQRText(const std::vector<std::string>& segments) {
  // The head already ends in a carriage return and each segment brings its own, so an empty list
  // gives just the three head segments.
  std::string text = kSQRHead;
  for (const std::string& segment : segments) text += segment + "\r";
  return text;
}

// A view of a loaded response with current positions, as the response handler gives one: each
// SCH opens an appointment, the NTEs right after it are its notes, PIDs its patients, each RGS a
// group and the resource segments belong to the group before them.
class TTestSQR : public TebInterfacedObject, public virtual IMESSAGE_SQR {
 public:
  explicit TTestSQR(const std::string& text) {
    // The loop below walks the decoder's segments, so the text has to be set and read before it.
    FContainer.HL7Message().SetHL7MessageString(text);
    FContainer.HL7Decoder().ReadData(THL7ChangeType::hl7NewMessage);
    THL7MsgTranslator& tran = FContainer.HL7Decoder();
    // Files each segment's position by its name and by what came before it. With kSQRHead at 0 to
    // 2, the lines SCH, NTE, PID, RGS, AIS take 3 to 7 and give one appointment: SCH 3, Notes {4},
    // PIDs {5} and one group with RGS 6 and Resources["AIS"] = {7}.
    for (std::int32_t index = 0; index < tran.Count(); ++index) {
      const std::string name = tran.GetSegmentName(index);
      if (name == "SCH") {
        FAppointments.push_back({index, {}, {}, {}});
      } else if (FAppointments.empty()) {
        // Ahead of the first SCH only ERR positions are kept; MSH, MSA and QAK are found by name
        // when asked for. An ERR after an SCH is not counted here.
        if (name == "ERR") FErrors.push_back(index);
        continue;
      } else if (name == "NTE" && FAppointments.back().Groups.empty() &&
                 FAppointments.back().PIDs.empty()) {
        // Notes close at the first PID or RGS. An NTE between a PID and the first RGS is dropped,
        // and one after an RGS is filed with that group's resources.
        FAppointments.back().Notes.push_back(index);
      } else if (name == "PID") {
        // A PID goes to the appointment even when it follows an RGS.
        FAppointments.back().PIDs.push_back(index);
      } else if (name == "RGS") {
        FAppointments.back().Groups.push_back({index, {}});
      } else if (!FAppointments.back().Groups.empty()) {
        // Any other name is filed under the latest group, in message order; before the
        // appointment's first RGS it is dropped.
        FAppointments.back().Groups.back().Resources[name].push_back(index);
      }
    }
  }

  TRef<IMSH> MSH() override { return First<IMSH>("MSH"); }
  TRef<IMSA> MSA() override { return First<IMSA>("MSA"); }
  std::int32_t ERR_Count() override { return Size(FErrors); }
  TRef<IERR> ERR(std::int32_t index) override { return At<IERR>(FErrors.at(index)); }
  TRef<IQAK> QAK() override { return First<IQAK>("QAK"); }
  std::int32_t SCH_Count() override { return Size(FAppointments); }
  std::int32_t GetSCH_Index() override { return FSCH; }
  // Stores the position only. The PID, group and resource positions keep their values, so a caller
  // moving to another appointment sets those as well; a position out of range shows up as
  // std::out_of_range on the next access.
  void SetSCH_Index(std::int32_t value) override { FSCH = value; }
  TRef<ISCH> SCH() override { return At<ISCH>(Appointment().SCH); }
  // Needs a current appointment: in a response without an SCH this throws instead of returning 0,
  // so SCH_Count() is the count to test first.
  std::int32_t PID_Count() override { return Size(Appointment().PIDs); }
  std::int32_t GetPID_Index() override { return FPID; }
  void SetPID_Index(std::int32_t value) override { FPID = value; }
  TRef<IPID> PID() override { return At<IPID>(Appointment().PIDs.at(FPID)); }
  // Fixed at zero even when the text holds such segments.
  std::int32_t PV1_Count() override { return 0; }
  std::int32_t PV2_Count() override { return 0; }
  std::int32_t DG1_Count() override { return 0; }
  std::int32_t RGS_Count() override { return Size(Appointment().Groups); }
  std::int32_t GetRGS_Index() override { return FRGS; }
  void SetRGS_Index(std::int32_t value) override { FRGS = value; }
  TRef<IRGS> RGS() override { return At<IRGS>(Group().RGS); }
  // Counts within the current group. It gives 0 when the group has no AIS, but throws when the
  // appointment has no group, so check RGS_Count() first; the other resource counts work the same
  // way.
  std::int32_t AIS_Count() override { return Size(Resources("AIS")); }
  std::int32_t GetAIS_Index() override { return FAIS; }
  void SetAIS_Index(std::int32_t value) override { FAIS = value; }
  TRef<IAIS> AIS() override { return At<IAIS>(Resources("AIS").at(FAIS)); }
  std::int32_t AIG_Count() override { return Size(Resources("AIG")); }
  std::int32_t GetAIG_Index() override { return FAIG; }
  void SetAIG_Index(std::int32_t value) override { FAIG = value; }
  TRef<IAIG> AIG() override { return At<IAIG>(Resources("AIG").at(FAIG)); }
  std::int32_t AIP_Count() override { return Size(Resources("AIP")); }
  std::int32_t GetAIP_Index() override { return FAIP; }
  void SetAIP_Index(std::int32_t value) override { FAIP = value; }
  TRef<IAIP> AIP() override { return At<IAIP>(Resources("AIP").at(FAIP)); }
  std::int32_t AIL_Count() override { return Size(Resources("AIL")); }
  TRef<IAppointment> CurrentAppointment() override {
    // Every call builds a separate appointment from this view; nothing is cached.
    TRef<TAppointment> appointment = MakeRef<TAppointment>();
    appointment->ReadAppointment(TRef<IMESSAGE_SQR>(this));
    return TRef<IAppointment>(appointment);
  }
  std::int32_t GetAIL_Index() override { return FAIL; }
  void SetAIL_Index(std::int32_t value) override { FAIL = value; }
  TRef<IAIL> AIL() override { return At<IAIL>(Resources("AIL").at(FAIL)); }
  TRef<IResourceManager> ResourceManager() override {
    // Created on first request and then kept, so all callers of one view share the same manager.
    if (!FManager) FManager = MakeRef<TResourceManager>();
    return TRef<IResourceManager>(FManager);
  }
  TRef<INTE> SCH_NTE(std::int32_t index) override {
    // Takes the index as an argument, counted from 0 within the appointment's notes; there is no
    // current note position.
    return At<INTE>(Appointment().Notes.at(index));
  }
  std::int32_t SCH_NTE_Count() override { return Size(Appointment().Notes); }

  // The text of the response as it stands.
  std::string Text() { return FContainer.HL7Message().HL7MessageString(); }

 private:
  // The numbers are positions in the decoder's segment list, not copies of segments. They are
  // collected once, in the constructor, so inserting or removing segments afterwards would leave
  // them pointing at the wrong ones.
  struct TGroup {
    std::int32_t RGS;
    std::map<std::string, std::vector<std::int32_t>> Resources;
  };
  struct TAppointmentPlaces {
    std::int32_t SCH;
    std::vector<std::int32_t> Notes;
    std::vector<std::int32_t> PIDs;
    std::vector<TGroup> Groups;
  };

  template <class T>
  static std::int32_t Size(const T& items) {
    return static_cast<std::int32_t>(items.size());
  }
  template <class I>
  TRef<I> At(std::int32_t index) {
    return Supports<I>(FContainer.HL7Decoder().GetSegment(index));
  }
  template <class I>
  TRef<I> First(const std::string& name) {
    return At<I>(FContainer.HL7Decoder().IndexOfFirst(name));
  }
  TAppointmentPlaces& Appointment() { return FAppointments.at(FSCH); }
  TGroup& Group() { return Appointment().Groups.at(FRGS); }
  const std::vector<std::int32_t>& Resources(const std::string& name) {
    // A shared empty list lets a missing name return a valid reference without adding an entry to
    // the map: its size is 0 and at() on it throws.
    static const std::vector<std::int32_t> kNone;
    auto found = Group().Resources.find(name);
    return found == Group().Resources.end() ? kNone : found->second;
  }

  THL7ComboBase FContainer;
  std::vector<std::int32_t> FErrors;
  std::vector<TAppointmentPlaces> FAppointments;
  // Zero selects the first appointment, patient, group and resource until a setter is called.
  std::int32_t FSCH = 0, FPID = 0, FRGS = 0, FAIS = 0, FAIG = 0, FAIP = 0, FAIL = 0;
  TRef<TResourceManager> FManager;
};

// ---------------------------------------------------------------------------------------------
// The practice's schedules

// One schedule: its identifier and the resource segment (given as ER7 text) that stands for it.
struct TTestScheduleEntry {
  std::string Identifier;
  // Has to begin with the three-letter segment name, which picks the object that holds it.
  std::string ResourceSegment;
};

// The schedules the installed object answers with; each test sets its own.
inline std::vector<TTestScheduleEntry>& TestSchedules() {
  // One list for the whole process, because the registrar creates the schedules object by class
  // name and a test has no instance to hand its entries to.
  static std::vector<TTestScheduleEntry> schedules;
  return schedules;
}

class TTestAppointmentSchedule : public TebInterfacedObject, public virtual IAppointmentSchedule {
 public:
  TTestAppointmentSchedule(const std::string& identifier, const TRef<IAIX>& resource)
      : FScheduleID(MakeRef<TDefaultCE>(identifier, "", "L", "", "", "")), FResource(resource) {}
  TRef<IHL7CE> GetScheduleID() override { return TRef<IHL7CE>(FScheduleID); }
  TAIXType AIXType() override { return FResource ? FResource->AIXType() : TAIXType::rNone; }
  TRef<IAIX> GetResource() override { return FResource; }
  bool SameResource(const TRef<IAIX>& aix) override {
    // The same object matches at once, otherwise the contents decide. A schedule without a
    // resource matches nothing.
    return FResource && (aix.get() == FResource.get() || FResource->Equals(TRef<IInterface>(aix)));
  }
  void SetResource(const TRef<IAIX>& value) override { FResource = value; }
  // Copies into the existing identifier object, so a reference obtained earlier from GetScheduleID
  // sees the new value; SetResource replaces its reference instead.
  void SetScheduleID(const TRef<IHL7CE>& value) override { AssignCE(value, TRef<IHL7CE>(FScheduleID), THL7Version::hl7v_unknown); }

 private:
  TRef<TDefaultCE> FScheduleID;
  TRef<IAIX> FResource;
};

class TTestAppointmentSchedules : public TebInterfacedObject,
                                  public virtual IAppointmentSchedules {
 public:
  // Builds a new schedule and resource from the entry on each call, so changes made to a returned
  // schedule do not reach TestSchedules() or a later call.
  TRef<IAppointmentSchedule> GetSchedule(std::int32_t index) override {
    const TTestScheduleEntry& entry = TestSchedules().at(index);
    // For a text starting "AIP|1" the first three characters, "AIP", choose the holder, which then
    // reads the full text.
    TRef<IInterface> resource = THL7ComboBase::SegmentHolder(entry.ResourceSegment.substr(0, 3));
    Supports<IHL7Segment>(resource)->SetSegmentString(entry.ResourceSegment);
    return TRef<IAppointmentSchedule>(
        MakeRef<TTestAppointmentSchedule>(entry.Identifier, Supports<IAIX>(resource)));
  }
  std::int32_t Count() override { return static_cast<std::int32_t>(TestSchedules().size()); }
  TRef<IAppointmentSchedule> GetSchedulebyID(const TRef<IHL7CE>& scheduleID) override {
    // Only the identifier component is compared; the text and coding system play no part.
    return ScheduleByIdentifier(scheduleID->GetIdentifier());
  }
  // Nothing to load: entries are read from TestSchedules() at each call.
  void Load(bool) override {}
  TRef<IAppointmentSchedule> ScheduleByIdentifier(const std::string& identifier) override {
    // Case is ignored, so "room1" finds "ROOM1". With duplicate identifiers the first entry wins,
    // and no match gives null.
    for (std::int32_t index = 0; index < Count(); ++index)
      if (UpperCase(TestSchedules()[index].Identifier) == UpperCase(identifier))
        return GetSchedule(index);
    return nullptr;
  }
};

// Installs the test schedules as the process's "IAppointmentSchedules" for the test's run.
class TAppointmentModelTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    // The base starts the test framework with the fake registrar, so it runs before anything is
    // registered.
    THL7RegistrarTest::SetUp();
    RegisterHL7();
    TestSchedules().clear();
    // Makes the class creatable by name; the registration after it ties the interface name to that
    // class name.
    RegisterCreatableObject<TTestAppointmentSchedules>("TTestAppointmentSchedules");
    ::halyard::Registrar().RegisterObject("IAppointmentSchedules", "TTestAppointmentSchedules",
                                          "ANY", TBaseClass::bcebObject);
    FSchedulesInstalled = true;
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the schedules are unregistered while the framework is still
    // running.
    UninstallSchedules();
    TestSchedules().clear();
    THL7RegistrarTest::TearDown();
  }
  // Leaves the process without schedules, as when the message intake subsystem is absent.
  void UninstallSchedules() {
    // A test may call this itself; the flag then turns the call from TearDown into a no-op instead
    // of a second unregistration.
    if (!FSchedulesInstalled) return;
    ::halyard::Registrar().UnRegisterObject("IAppointmentSchedules", "TTestAppointmentSchedules",
                                            "ANY", TBaseClass::bcebObject);
    FSchedulesInstalled = false;
  }

 private:
  bool FSchedulesInstalled = false;
};

}  // namespace halyard
