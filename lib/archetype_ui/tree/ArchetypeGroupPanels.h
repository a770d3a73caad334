// The panels that lay out an archetype's groups: captions, section bars and invisible wrappers,
// and the structural OBX segments they write into the result (the archetype header "60572-5"
// and the cluster code "70949-3").
#pragma once

#include <string>

#include "archetype/ArchetypeTerms.h"
#include "archetype_ui/tree/DataGroupBasePanel.h"

class QLabel;

namespace halyard {

class IOBX;

inline constexpr const char* kGroupCaptionPlaceholder = "testing";
inline constexpr const char* kGroupLabelPrefix = "lb";
inline constexpr const char* kArchetypeHeaderCode = "60572-5";
inline constexpr const char* kClusterCode = "70949-3";
inline constexpr const char* kLoincCodingSystem = "LN";
inline constexpr const char* kEN13606CodingSystem = "EN 13606";
inline constexpr const char* kArchetypeAlternateCode = "ARCHETYPE";
inline constexpr const char* kOpenEHRCodingSystem = "OpenEHR";
inline constexpr const char* kEntryGroupName = "ENTRY";
inline constexpr const char* kClusterGroupName = "CLUSTER";
inline constexpr const char* kItemTreeGroupName = "ITEM_TREE";

// A group panel with a caption label.
class TDataGroupPanel : public TDataGroupBasePanel {
 public:
  explicit TDataGroupPanel(const TArchetypePanelArgs& args);

  // Set on the top panel of one archetype instance inside a container.
  bool ArchetypeTitlePanel() const { return FArchetypeTitlePanel; }
  void SetArchetypeTitlePanel(bool value) { FArchetypeTitlePanel = value; }
  // The caption; every read moves it to 2 × Level + 50.
  QLabel* DisplayLabel();
  std::string DisplayCaption() const;
  void SetDisplayCaption(const std::string& text);

 protected:
  // One child for `item` (resolved to the item it refers to): an element gets the class
  // PanelClassForElement names for this class, a group the one PanelClassForGroup names.
  TArchetypePanel* AddItemPanel(TDataItem* item);

 private:
  bool FArchetypeTitlePanel = false;
  QLabel* FDisplayLabel = nullptr;
};

// Registered by name only; nothing in the editor chooses it.
class TChoiceArchetypePanel : public TDataGroupPanel {
 public:
  using TDataGroupPanel::TDataGroupPanel;
};

// A group with a "Caption:" label and one child per item; it may start collapsed.
class TGenericGroupArchetypePanel : public TDataGroupPanel {
 public:
  using TDataGroupPanel::TDataGroupPanel;

  void ReadDataGroup(TDataGroup* groupMetadata) override;
  // The base action; a collapse broadcast shows the default picture again on a group that
  // starts collapsed.
  void ProcessBroadcast(TBroadcastType id, const std::string& stringData, const TBroadcastData& data,
                        const std::string& level) override;
};

// A generic group whose caption is the identifier's text unchanged.
class TReportHeaderArchetypePanel : public TGenericGroupArchetypePanel {
 public:
  using TGenericGroupArchetypePanel::TGenericGroupArchetypePanel;

  void ReadDataGroup(TDataGroup* groupMetadata) override;
};

// A section with a gradient caption bar; it writes the archetype header or a cluster OBX.
class TSectionHeaderArchetypePanel : public TGenericGroupArchetypePanel {
 public:
  explicit TSectionHeaderArchetypePanel(const TArchetypePanelArgs& args);

  void ReadDataGroup(TDataGroup* groupMetadata) override;
  // With data (or WriteHL7EvenIfEmpty): the archetype header for an instance's top panel or an
  // "ENTRY" group, else a cluster OBX when the code is worth showing or the style is openEHR.
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;

  // The caption bar, null until the group's caption needs one.
  QLabel* DisplayPanel() const { return FDisplayPanel; }

 private:
  QLabel* FDisplayPanel = nullptr;
};

// An invisible wrapper: its children appear as members of the enclosing group. It writes a
// cluster OBX when its code is worth showing or the style is openEHR.
class TRedundantPanel : public TGenericGroupArchetypePanel {
 public:
  explicit TRedundantPanel(const TArchetypePanelArgs& args);

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
};

// The header OBX of one archetype instance: RP (pointer to the archetype) with `useRP`, else CE
// with alternate identifier "ARCHETYPE".
void WriteArchetypeHeaderOBX(const TRef<IOBX>& obx, TDataGroup& group, bool useRP,
                             bool useArchetypeHash);

}  // namespace halyard
