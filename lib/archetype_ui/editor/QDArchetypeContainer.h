// The archetype editor box: the scroll area that result and record forms place on their window to
// show archetypes as editable panels, place a received archetyped message into them, load
// observation values and hand the panel tree to a result builder.
#pragma once

#include <QScrollArea>

#include <memory>
#include <string>
#include <vector>

#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "core/ebInterface.h"

class QResizeEvent;
class QWheelEvent;

namespace halyard::HL7_v2_VMR_V1 {
class IObservation;
}

namespace halyard {

class IQDADLManager;
class TArchetypeContainerPanel;
class TArchetypePanel;
class TArchetypeUIController;
class TDataElement;
class TebErrorHandler;
class TPRDHost;
class TRootArchetypePanel;

inline constexpr const char* kRequestedMessageTypeNotAvailable =
    "Requested message type is not available";
inline constexpr const char* kNoArchetypeWhenPromised = "No archetype when promised!";
// Shown after the name of a top-level segment no panel takes.
inline constexpr const char* kPanelRequired = " Panel required";
inline constexpr const char* kBuildingNotesTrace = "Building Notes";
inline constexpr const char* kUnmatchedTrace = "UNMATCHED";
inline constexpr const char* kEditorBoxClassName = "TQDArchetypeEditorBox";

// Shows archetypes as a tree of panels under one root panel and turns them into HL7. Every panel
// of one box shares the box's controller.
class TQDArchetypeEditorBox : public QScrollArea {
 public:
  explicit TQDArchetypeEditorBox(QWidget* parent = nullptr);
  ~TQDArchetypeEditorBox() override;

  // Clears the frames; a report type other than ORU, ORM and REF raises EHL7UnknownMessage
  // "Requested message type is not available" afterwards.
  void SetupForNewReport(TResultingMessage reportType);
  // Frees the root panel with its tree, releases the preserved collections, readers and
  // placeholder elements and forgets the PRD host and the containers. Without a root panel
  // nothing is released.
  void ClearFrames();

  // Made on first use.
  TRootArchetypePanel* RootFrame();
  // Made on first use and owned by the box (a child object); every read points it at the box.
  TArchetypeUIController* Controller();
  // Replaces the reference; the box owns only a controller it made itself.
  void SetController(TArchetypeUIController* controller);
  TArchetypeContainerPanel* CurrentContainer() const { return FCurrentContainer; }
  TArchetypeContainerPanel* ORUContainer() const { return FORUContainer; }
  TPRDHost* PRDHost() const { return FPRDHost; }
  const std::string& MessageType() const { return FMessageType; }
  const std::string& TriggerEvent() const { return FTriggerEvent; }

  // The archetype at `archetypeIndex` of the collection in a new container, then the after-change
  // broadcast with the configured level of detail.
  virtual void ReadMetadata(const TRef<IArchetypeCollection>& collection, int archetypeIndex);
  // A further archetype in the current container (no broadcast); ReadMetadata without one.
  void AddMetadata(const TRef<IArchetypeCollection>& collection, int archetypeIndex);
  // A received archetyped message placed into panels.
  void ReadHL7Data(const TRef<IArchetypedMessageReader>& reader);
  // The values of one archetype observation loaded into the first container showing its
  // archetype; false when none does.
  bool ReadGelloArchetypeValues(const TRef<HL7_v2_VMR_V1::IObservation>& archetypeRoot, bool asDefaults);
  virtual void BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level);
  // Validation goes through the validate broadcast to the root panel.
  virtual void Validate(TebErrorHandler* errorHandler);
  // The collection added last; null when none.
  TRef<IArchetypeCollection> Collection() const;

  // Whether the scroll bars follow the content; switched off while panels are built.
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool value);

  // Where archetype roots of a received message are looked up; empty: the process-wide store.
  void SetArchetypeStore(TRef<IQDADLManager> store);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  class TLoadGuard;
  TRef<IQDADLManager> Store();
  void PlaceNode(TArchetypeNode& node, TArchetypePanel& parent);
  void PlaceUnmatchedOBX(TArchetypeNode& node);
  void Preserve(const TRef<IArchetypeCollection>& collection);

  TArchetypeUIController* FController = nullptr;
  TArchetypeContainerPanel* FCurrentContainer = nullptr;
  std::string FMessageType;
  std::vector<TRef<IArchetypeCollection>> FPreservedArchetypes;
  std::vector<TRef<IArchetypedMessageReader>> FPreservedReaders;
  TRootArchetypePanel* FRootPanel = nullptr;
  TPRDHost* FPRDHost = nullptr;
  std::vector<std::unique_ptr<TDataElement>> FOwnedObjects;
  std::string FTriggerEvent;
  TArchetypeContainerPanel* FORUContainer = nullptr;
  bool FAutoScroll = true;
  TRef<IQDADLManager> FStore;
};

}  // namespace halyard
