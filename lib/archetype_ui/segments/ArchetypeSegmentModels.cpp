// The segment panels' models: copies in, whole segments out.
#include "archetype_ui/segments/ArchetypeSegmentModels.h"

#include "archetype_ui/editor/HL7FromArchetype.h"
#include "core/Exception.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/util/HL7UtilDisplay.h"

namespace halyard {

namespace {

// Each Assign call in the panel models gets this one version, so a segment is copied in and
// written out under the same setting.
constexpr THL7Version kSegmentPanelVersion = THL7Version::hl7v2_3_1;

}  // namespace

void AddSegmentPanelNote(IQDBuildResult& engine, const std::string& level,
                         const std::string& className) {
  // A builder without a notes list is accepted: the line is dropped and the build goes on.
  if (TStringList* notes = engine.GetNotes()) notes->Add(level + ": " + className);
}

// ---------------------------------------------------------------------------------------------
// PID

TPIDPanelModel::TPIDPanelModel() : FPID(Supports<IPID>(THL7ComboBase::SegmentHolder("PID"))) {}

// Read from the held PID at each call and not cached, so a caller showing it must ask again after
// a read, look-up or edit.
std::string TPIDPanelModel::PatientNameText() const {
  const std::string name = XPNToDisplayText(FPID->GetPatient_Name(0));
  return name.empty() ? kSelectPatientCaption : name;
}

void TPIDPanelModel::ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data) {
  // Both checks come before the copy, so the held patient is written over only by data that really
  // offers a PID.
  HALYARD_ASSERT(segmentName == "PID", kExpectingPID);
  TRef<IPID> pid = Supports<IPID>(data);
  HALYARD_ASSERT(pid, kExpectingPID);
  // The contents of FPID are overwritten, not the reference, so a caller that kept PID() from
  // earlier sees the new patient.
  AssignPID(pid, FPID, false, kSegmentPanelVersion);
}

bool TPIDPanelModel::Lookup(const TPatientLookupRun& run) {
  // An empty function counts as a cancelled look-up: nothing is copied and the result is false.
  TRef<IPID> chosen = run ? run() : nullptr;
  if (!chosen) return false;
  AssignPID(chosen, FPID, false, kSegmentPanelVersion);
  return true;
}

// The dialog works on the held object itself, not on a copy, so a cancelled edit is harmless only
// because the function leaves `pid` unchanged unless it returns true.
bool TPIDPanelModel::Edit(const TPatientEditRun& run) { return run && run(FPID); }

void TPIDPanelModel::BuildResult(IQDBuildResult& engine, const std::string& level,
                                 const std::string& className) const {
  engine.GetModel()->SetPID(FPID);
  AddSegmentPanelNote(engine, level, className);
}

// ---------------------------------------------------------------------------------------------
// PV1

void TPV1PanelModel::ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data) {
  HALYARD_ASSERT(segmentName == "PV1", kExpectingPV1);
  // Data that offers no IPV1 leaves FPV1 null and so also drops a visit read before; the caption
  // then falls back to the "details" text.
  FPV1 = Supports<IPV1>(data);
}

void TPV1PanelModel::BuildResult(IQDBuildResult& engine, const std::string& level,
                                 const std::string& className) const {
  engine.GetModel()->SetPV1(FPV1);
  AddSegmentPanelNote(engine, level, className);
}

// ---------------------------------------------------------------------------------------------
// PRD

void TPRDPanelModel::ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data) {
  HALYARD_ASSERT(segmentName == "PRD", kExpectingPRD);
  TRef<IPRD> prd = Supports<IPRD>(data);
  HALYARD_ASSERT(prd, kExpectingPRD);
  // Each read makes a new holder filled from the received segment, so a reference taken from PRD()
  // before this read keeps showing the earlier provider.
  FPRD = Supports<IPRD>(THL7ComboBase::SegmentHolder("PRD", prd));
}

namespace {

// What the provider editor shows of a PRD, from `edited` into `held`.
void TakePRDEdits(const TRef<IPRD>& edited, const TRef<IPRD>& held) {
  AssignXCN(Supports<IHL7XCN>(edited), Supports<IHL7XCN>(held), kSegmentPanelVersion);
  const TRef<IHL7CEList> roles = held->GetRole_List();
  // Deletes from the end so that the remaining indexes do not shift: three roles go as 2, 1, 0.
  // Clearing first keeps old roles from surviving when the edited list is shorter.
  for (std::int32_t index = roles->GetCount() - 1; index >= 0; --index) roles->Delete(index);
  // The held list is empty by now, so this relies on getRole giving an element to assign into at
  // each rising index.
  for (std::int32_t index = 0; index < edited->Role_count(); ++index)
    AssignCE(edited->getRole(index), held->getRole(index), kSegmentPanelVersion);
  held->setEffective_Start_Date_of_Role(edited->getEffective_Start_Date_of_Role());
  held->setEffective_End_Date_of_Role(edited->getEffective_End_Date_of_Role());
}

}  // namespace

void TPRDPanelModel::TakeEdits(const TRef<IPRD>& edited) {
  if (!edited) return;
  // With no segment read, an empty PRD is made to receive the edits, and from then on
  // BuildOwnResult appends a provider.
  if (!FPRD) FPRD = Supports<IPRD>(THL7ComboBase::SegmentHolder("PRD"));
  TakePRDEdits(edited, FPRD);
}

void TPRDPanelModel::BuildOwnResult(IQDBuildResult& engine) const {
  if (!FPRD) return;
  // The fields are copied into the PRD the model has just appended, so the message does not share
  // the held object.
  AssignPRD(FPRD, engine.GetModel()->AddPRD(), false, kSegmentPanelVersion);
}

void TPRDPanelModel::BuildOwnResultWith(IQDBuildResult& engine, const TRef<IPRD>& edited) const {
  if (!FPRD) return;
  // The const on this method protects only the reference, not the PRD behind it, so the edits must
  // go into a separate copy.
  const TRef<IPRD> copy = Supports<IPRD>(THL7ComboBase::SegmentHolder("PRD", FPRD));
  if (edited) TakePRDEdits(edited, copy);
  AssignPRD(copy, engine.GetModel()->AddPRD(), false, kSegmentPanelVersion);
}

}  // namespace halyard
