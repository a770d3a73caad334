// The panels the archetype editor gives whole segments of a received or template message: the
// patient (PID) with its look-up and details dialog, the visit (PV1), and a host of provider
// (PRD) panels. They stand for no archetype item; each hands its segment to the message built.
#pragma once

#include <string>

#include "archetype_ui/segments/ArchetypeSegmentModels.h"
#include "archetype_ui/tree/ArchetypePanel.h"

class QLabel;
class QPushButton;

namespace halyard {

class TebPRDSegmentPanel;

inline constexpr const char* kPIDPanelClass = "TPIDPanel";
inline constexpr const char* kPV1PanelClass = "TPV1Panel";
inline constexpr const char* kPRDHostClass = "TPRDHost";
inline constexpr const char* kPRDPanelClass = "TPRDPanel";
inline constexpr const char* kLookupCaption = "Lookup";
inline constexpr const char* kEditCaption = "Edit";
// The collapse broadcast's text that shrinks the patient panel.
inline constexpr const char* kCollapsePID = "PID";

// The base of the segment panels; it adds nothing to the archetype panel.
class THL7SegmentPanel : public TArchetypePanel {
 public:
  explicit THL7SegmentPanel(const TArchetypePanelArgs& args);
};

// The patient: the name with "Lookup" and "Edit"; writes its own PID whether shown or not.
class TPIDPanel : public THL7SegmentPanel {
 public:
  explicit TPIDPanel(const TArchetypePanelArgs& args);

  // No visibility test: the message always gets the panel's PID.
  void BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  // The base action; then btCollapse with "PID" shrinks the panel to nothing.
  void ProcessBroadcast(TBroadcastType id, const std::string& stringData,
                        const TBroadcastData& data, const std::string& level) override;
  void ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data) override;

  // The buttons' actions.
  void LookupClick();
  void EditClick();
  // The dialogs the buttons run; the defaults are the patient look-up ("Partial") and the
  // patient-details dialog.
  void SetLookupRun(TPatientLookupRun run) { FLookupRun = std::move(run); }
  void SetEditRun(TPatientEditRun run) { FEditRun = std::move(run); }

  const TPIDPanelModel& PanelModel() const { return FModel; }
  QLabel* PatientNameLabel() const { return FPatientName; }
  QPushButton* LookupButton() const { return FLookupButton; }
  QPushButton* EditButton() const { return FEditButton; }

 private:
  void ShowName();

  QLabel* FPatientName = nullptr;
  TPIDPanelModel FModel;
  QPushButton* FEditButton = nullptr;
  QPushButton* FLookupButton = nullptr;
  TPatientLookupRun FLookupRun;
  TPatientEditRun FEditRun;
};

// The visit: a caption; writes the received PV1, or removes the message's when none was read.
class TPV1Panel : public THL7SegmentPanel {
 public:
  explicit TPV1Panel(const TArchetypePanelArgs& args);

  void BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  void ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data) override;

  const TPV1PanelModel& PanelModel() const { return FModel; }
  QLabel* CaptionLabel() const { return FPatientName; }

 private:
  QLabel* FPatientName = nullptr;
  TPV1PanelModel FModel;
};

// The strip the editor box puts its provider panels in, one per PRD segment.
class TPRDHost : public THL7SegmentPanel {
 public:
  explicit TPRDHost(const TArchetypePanelArgs& args);
};

// One provider segment shown in the provider editor and written whole, with the provider, roles
// and dates as the editor holds them.
class TPRDPanel : public THL7SegmentPanel {
 public:
  explicit TPRDPanel(const TArchetypePanelArgs& args);

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  void ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data) override;

  const TPRDPanelModel& PanelModel() const { return FModel; }
  TebPRDSegmentPanel* SegmentEditor() const { return FEditor; }

 private:
  TebPRDSegmentPanel* FEditor = nullptr;
  TPRDPanelModel FModel;
};

}  // namespace halyard
