// The panel that holds the archetype instances of one result (one OBR with its patient, visit
// and order segments, kept in an editing model of its own), and the invisible root of the panel
// tree that builds the whole result.
#pragma once

#include <memory>
#include <string>

#include "archetype_ui/tree/ArchetypeGroupPanels.h"

class QPushButton;

namespace halyard {

class IOCLAny;
class TArchetype;
class TConstraint;
class THL7CEComboBox;
class THL7EditingModel;
class THL7XPNComboBox;

inline constexpr const char* kContainerCaption = "OBR Editor here";
inline constexpr const char* kContainerEditCaption = "Edit";
inline constexpr const char* kFailedToFindRootNode = "Failed to find a root node";
inline constexpr const char* kCumulativeLocation = "TArchetypeContainerPanel.ProcessBroadcast - Cumulative";
inline constexpr const char* kCollapseGLIF = "GLIF";
inline constexpr const char* kRootBuildTrace = "This is the panel we build the result from";
inline constexpr const char* kRootArchetypePanelClass = "TRootArchetypePanel";

// The archetype instances of one result and the OBR, PV1, ORC and PID they go with.
class TArchetypeContainerPanel : public TDataGroupPanel {
 public:
  explicit TArchetypeContainerPanel(const TArchetypePanelArgs& args);
  ~TArchetypeContainerPanel() override;

  // The panels of one archetype after those already held; the first becomes its title panel.
  // `dataModel` is accepted and not used.
  void ReadArchetype(TArchetype* archetype, const TRef<IInterface>& dataModel = nullptr);
  // Fills the instance of the observation's archetype from the observation; with `asDefaults`
  // the values count as defaults, not as received data. An archetype the container does not
  // hold changes nothing; an observation without its HL7 view raises EInvalidCast.
  virtual void ReadDataFromObservation(const TRef<IObservation>& observation, bool asDefaults);
  // The last title panel; null when none.
  TDataGroupPanel* FindLastArchetypeRoot();
  // The last title panel of that archetype (letter case ignored); null when none.
  TDataGroupPanel* FindArchetypeRootPanel(const std::string& archetypeID);
  // The Cumulative rule's value over the container's observation; null without the rule or when
  // it raised (logged).
  virtual TRef<IOCLAny> CalculateCumulativeCodes();

  const std::string& MessageType() const { return FMessageType; }
  void SetMessageType(const std::string& value) { FMessageType = value; }
  THL7EditingModel& ContainerModel() const { return *FModel; }
  THL7CEComboBox* UniversalServiceID() const { return FUniversalServiceID; }
  THL7XPNComboBox* PatientName() const { return FPatientName; }
  QPushButton* EditButton() const { return FEditButton; }
  TConstraint* Cumulative() const { return FCumulative; }
  // The "Edit" button's action: log in, then the OBR set-up dialog on the container's model.
  void EditClick();

  // The builder's model takes the container's OBR, PV1, ORC and PID; no OBX of its own.
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  // The base reading; an OBR node's universal service text becomes the caption.
  void ReadArchetypeNode(TArchetypeNode* node) override;
  // The base action; a "GLIF" collapse takes the header strip away.
  void ProcessBroadcast(TBroadcastType id, const std::string& stringData, const TBroadcastData& data,
                        const std::string& level) override;
  // The node goes to the last title panel; "Failed to find a root node" without one.
  void ReadHL7data(TArchetypeNode* node) override;
  // "OBR", "PV1", "ORC" and "PID" replace the model's segment of that name; the bound controls
  // load again in every case.
  void ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data) override;

 private:
  std::string FMessageType;
  std::unique_ptr<THL7EditingModel> FModel;
  THL7CEComboBox* FUniversalServiceID = nullptr;
  THL7XPNComboBox* FPatientName = nullptr;
  QPushButton* FEditButton = nullptr;
  TConstraint* FCumulative = nullptr;
};

// The invisible top of the panel tree; the editor box makes it directly.
class TRootArchetypePanel : public TArchetypePanel {
 public:
  explicit TRootArchetypePanel(const TArchetypePanelArgs& args);

  // Writes nothing itself and ignores its own visibility; every child builds from an empty
  // level, and a container's cumulative codes go into the builder's cumulative specification.
  void BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
};

}  // namespace halyard
