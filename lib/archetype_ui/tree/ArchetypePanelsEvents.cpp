/*
 * Lets the user record events by choosing a kind from a list and adding a panel for it. Binding
 * the group fills FEvents and the drop-down in step, so one index serves both, and AddEvent turns
 * such an index into a bound child panel. Clicks, received nodes and the automatic single event
 * all go through AddEvent. On build, each panel's data item is looked up in FEvents again to find
 * its level, so the list must keep its order and its pointers once panels exist.
 */
#include "archetype_ui/tree/ArchetypePanelsEvents.h"

#include <QComboBox>

#include <algorithm>
#include <QLabel>
#include <QToolButton>

#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/editor/ebinstanceCounter.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebErrorKinds.h"
#include "ui/DPIUtil.h"

namespace halyard {

namespace {

constexpr int kEventsStripHeight = 30;
constexpr int kEventsListLeft = 375;
constexpr int kEventsListTop = 5;
constexpr int kEventsListWidth = 125;
constexpr int kEventsButtonGap = 10;
constexpr const char* kEventsEnglish = "en";
constexpr const char* kEventsSnomed = "SNOMED-CT";
constexpr const char* kNotAnEventGroup = "The event is not a data group";

int EventsScaled(int value) { return DPIUtil().ScaleInt(value); }

}  // namespace

TEventsArchetypePanel::TEventsArchetypePanel(const TArchetypePanelArgs& args) : TDataGroupPanel(args) {
  SetRepeatControlHeight(*this, kEventsStripHeight);
  FcbxEvents = new QComboBox(ControlPanel());
  FcbxEvents->setObjectName(QString::fromStdString("cbxEvents" + UniqueControlName()));
  FcbxEvents->setFrame(true);
  FcbxEvents->setGeometry(EventsScaled(kEventsListLeft), EventsScaled(kEventsListTop), EventsScaled(kEventsListWidth),
                          FcbxEvents->sizeHint().height());
  FcbxEvents->show();
  QLabel* label = DisplayLabel();
  QFont font = label->font();
  font.setBold(false);
  label->setFont(font);
  SetDisplayCaption(kChooseDataToAdd);
  // The buttons start at 375 + 125 + 10 = 510, just right of the list.
  FButtons.Create(*this, kEventsListLeft + kEventsListWidth + kEventsButtonGap, [this] { AddClick(); },
                  [this] { DeleteClick(); });
  SetPanelHeight(EventsScaled(kEventsStripHeight));
}

// The range test comes before the cast to size_t, where a negative index would turn into a huge
// one. With three entries, -1 and 3 both raise EListError. A null entry is returned as null, and
// AddEvent asserts on it.
TDataGroup* TEventsArchetypePanel::GetEvent(int index) const {
  if (index < 0 || index >= EventCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  auto* group = dynamic_cast<TDataGroup*>(FEvents[static_cast<std::size_t>(index)]);
  if (!group && FEvents[static_cast<std::size_t>(index)]) throw EInvalidCast(kNotAnEventGroup);
  return group;
}

void TEventsArchetypePanel::ReadDataGroup(TDataGroup* groupMetadata) {
  TDataGroupBasePanel::ReadDataGroup(groupMetadata);
  const std::string text = DataIdentifier()->GetText();
  if (!text.empty()) SetDisplayCaption(text);
  for (int i = 0; i < groupMetadata->Count(); ++i) {
    // The resolved member is stored, not the reference to it. BuildResult compares these pointers
    // with the panels' data items, so both must come from the same list.
    TDataItem* member = groupMetadata->DataItem(i)->DeReference();
    FEvents.push_back(member);
    FcbxEvents->addItem(QString::fromStdString(member->TermDisplayString()));
  }
  if (!FEvents.empty()) FcbxEvents->setCurrentIndex(0);
  if (FEvents.size() == 1) {
    AddEvent(0);
    // The single event is always there: no chooser.
    SetRepeatControlHeight(*this, 0);
    UpdateSizeFromChild();
  }
}

TArchetypePanel* TEventsArchetypePanel::AddEvent(int index) {
  TPanelUpdateGuard lock(*this);
  // The event is fetched and checked before AddPanel, so a bad index or a missing member leaves no
  // half-made panel behind. CardinalityHigh is not tested here; AddClick and DeleteClick apply it
  // through the add button.
  TDataGroup* event = GetEvent(index);
  HALYARD_ASSERT(event, kDatagroupIsUndefined);
  TArchetypePanel* panel = AddPanel(PanelClassForGroup(event, false));
  panel->ReadDataGroup(event);
  SetChildFocusedPanel(panel);
  // The first event panel keeps the visibility its group starts with.
  if (PanelList().Count() > 1) panel->SetVisible(true);
  StartAddedPanel(*panel, ConfiguredLevelOfDetail());
  return panel;
}

void TEventsArchetypePanel::AddClick() {
  const int selected = FcbxEvents->currentIndex();
  if (selected < 0) return;
  TArchetypePanel* panel = AddEvent(selected);
  panel->setFocus();
  Controller()->SetDataChanged(true);
  // With CardinalityHigh 2, the second panel makes the count 2 and disables the button; deleting
  // one brings it to 1, and DeleteClick enables it again.
  if (PanelList().Count() >= DataGroup()->CardinalityHigh()) AddButton()->setEnabled(false);
}

void TEventsArchetypePanel::DeleteClick() {
  DeleteFocusedOccurrence(*this);
  Controller()->SetDataChanged(true);
  if (PanelList().Count() < DataGroup()->CardinalityHigh()) AddButton()->setEnabled(true);
  // A single-kind group has had its chooser strip reduced to height 0 in ReadDataGroup, so its
  // event is put back here and the panel is not left empty.
  if (EventCount() == 1 && PanelList().Count() == 0) AddEvent(0);
}

void TEventsArchetypePanel::SetChildFocusedPanel(TArchetypePanel* value) {
  TDataGroupPanel::SetChildFocusedPanel(value);
  FButtons.FocusMoved(*this, value, [this] { AddClick(); }, [this] { DeleteClick(); });
}

void TEventsArchetypePanel::BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  TDataGroup* group = DataGroup();
  const std::string terminology = engine->GetPreferredTerminology();
  // The binding is expanded unless the language is "en" and the terminology is "SNOMED-CT" at
  // once; another language with SNOMED-CT still expands it. This happens before the visibility
  // test, so it applies to a hidden panel too.
  if (group && !(engine->GetPreferredLanguage() == kEventsEnglish && terminology == kEventsSnomed))
    group->ExpandTermBinding(DataIdentifier(), terminology);
  if (!Visible()) return;
  // Local to the call, so instance numbers start afresh at every build.
  TStringInstanceCounter counter;
  BuildOwnResult(engine, level);
  if (TStringList* notes = engine->GetNotes()) notes->Add(level + ": " + PanelClassName());
  for (TArchetypePanel* panel : PanelList()) {
    // Empty panels are skipped before the counter is touched, so they leave no gap in the instance
    // numbers.
    if (!panel->HaveData()) continue;
    const auto found = std::find(FEvents.begin(), FEvents.end(), panel->DataItem());
    HALYARD_ASSERT(found != FEvents.end(), kEventNotInList);
    const int position = static_cast<int>(found - FEvents.begin());
    const std::string kindLevel = ChildLevel(level, position);
    if (panel->DataItem()->OccurrencesHigh() < 2) {
      panel->BuildResult(engine, kindLevel);
    } else {
      // Instances are counted per local code, and the count is lowered by one because ChildLevel
      // takes zero-based positions. Two filled panels of a repeating third entry go to
      // ChildLevel(level, 2), then to positions 0 and 1 below it.
      const int instance = counter.AddInstance(panel->DataItem()->LocalCode());
      panel->BuildResult(engine, ChildLevel(kindLevel, instance - 1));
    }
  }
}

void TEventsArchetypePanel::ReadHL7data(TArchetypeNode* node) { ReadArchetypeNode(node); }

void TEventsArchetypePanel::ReadArchetypeNode(TArchetypeNode* node) {
  TDataGroupPanel::ReadArchetypeNode(node);
  if (!node) return;
  for (int i = 0; i < node->Count(); ++i) {
    // Child i of the node belongs to entry i of the choice list, so a node with more children than
    // the list has entries ends in EListError from GetEvent.
    TArchetypeNode* kindNode = node->GetChild(i);
    TDataGroup* event = GetEvent(i);
    if (!event || event->OccurrencesHigh() < 2) {
      AddEvent(i)->ReadHL7data(kindNode);
    } else {
      // A repeating kind has one more layer, with a panel for each instance node: one plain kind
      // and one repeating kind with three instances add 1 + 3 = 4 panels. Without instance nodes
      // nothing is added.
      for (int k = 0; k < kindNode->Count(); ++k) AddEvent(i)->ReadHL7data(kindNode->GetChild(k));
    }
  }
  // The panel made when the group was read, or the reader's filler for a kind the message left
  // out, stands first; it goes only when it holds nothing received or entered.
  if (PanelList().Count() >= 2) {
    TArchetypePanel* first = PanelList().GetArchetypePanel(0);
    if (!first->HaveData() && !first->HaveExistingData()) {
      // Detached first, so the parent no longer lists the panel as a child while its destructor
      // runs.
      first->setParent(nullptr);
      delete first;
    }
  }
  UpdateSizeFromChild();
}

}  // namespace halyard
