/*
 * Builds two panels whose child panels are made at run time: one repeats a single cluster group,
 * the other embeds archetypes that the user picks from a store. In the repeater, binding a group,
 * a click on the add button and a received node all lead to AddRepeat, which binds one more child
 * to the same group. In the slot, binding an element fills the choice box, and a click fetches the
 * chosen collection and binds a section panel to a group inside it. Sections work on items the
 * collection holds, so a collection must stay referenced until its sections are gone.
 */
#include "archetype_ui/tree/ArchetypePanelsCluster.h"

#include <QToolButton>

#include "archetype/ADLQDManager.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeDefinition.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebErrorKinds.h"
#include "hl7/types/HL7Contrns.h"
#include "ocl/ebOCLAny.h"
#include "ui/DPIUtil.h"
#include "ui/VCLUtilUI.h"

namespace halyard {

namespace {

constexpr int kClusterButtonLeft = 375;
constexpr int kAllowStripHeight = 30;
constexpr int kChoiceBoxLeft = 375;
constexpr int kChoiceBoxWidth = 265;
constexpr int kAllowButtonGap = 10;
constexpr const char* kRootItemNotAGroup = "The archetype's root item is not a data group";

TArchetypeStoreSource& AllowArchetypeStoreSource() {
  static TArchetypeStoreSource source;
  return source;
}

// The source is consulted at every call, so a replaced one takes effect at the next lookup. An
// empty std::function tests false and leads to the process-wide store.
TRef<IQDADLManager> AllowArchetypeStore() {
  const TArchetypeStoreSource& source = AllowArchetypeStoreSource();
  return source ? source() : GetArchetypeStore();
}

}  // namespace

void SetAllowArchetypeStoreSource(TArchetypeStoreSource source) { AllowArchetypeStoreSource() = std::move(source); }

// ---------------------------------------------------------------------------------------------
// Repeating cluster

TRepeatingClusterPanel::TRepeatingClusterPanel(const TArchetypePanelArgs& args) : TDataGroupPanel(args) {
  SetRepeatControlHeight(*this, 0);
  FButtons.Create(*this, kClusterButtonLeft, [this] { AddClick(); }, [this] { DeleteClick(); });
  SetBubbleEventUp(true);
  SetPanelHeight(0);
}

// Calls TDataGroupBasePanel directly, so an override in TDataGroupPanel would not run. The first
// occurrence is added here, after the binding, because AddRepeat reads the group back through
// DataGroup().
void TRepeatingClusterPanel::ReadDataGroup(TDataGroup* groupMetadata) {
  TDataGroupBasePanel::ReadDataGroup(groupMetadata);
  SetBubbleEventUp(true);
  AddRepeat();
}

TArchetypePanel* TRepeatingClusterPanel::AddRepeat() {
  TPanelUpdateGuard lock(*this);
  TDataGroup* group = DataGroup();
  // The class returned here must not be this repeater's own. The child is bound to the same group,
  // and a repeater adds a child as soon as it is bound, so the calls would never end.
  TArchetypePanel* occurrence = AddPanel(PanelClassForGroup(group, true));
  occurrence->ReadDataGroup(group);
  SetChildFocusedPanel(occurrence);
  // The count already includes the new panel, so 1 means the first occurrence: it is not shown
  // explicitly and only announces the change. The second and later ones are made visible outright.
  if (PanelList().Count() == 1) {
    occurrence->NotifyChange();
  } else {
    occurrence->SetVisible(true);
  }
  StartAddedPanel(*occurrence, ConfiguredLevelOfDetail());
  return occurrence;
}

// The limit goes to the button helper and is not tested in AddRepeat, which is why a rebuild from
// a received node can go beyond it.
void TRepeatingClusterPanel::AddClick() {
  FButtons.AddClicked(*this, [this] { return AddRepeat(); }, DataGroup()->OccurrencesHigh());
}

void TRepeatingClusterPanel::DeleteClick() { FButtons.DeleteClicked(*this, DataGroup()->OccurrencesHigh()); }

// AddRepeat also comes through here, so the buttons follow a newly added occurrence as well as a
// move of the focus.
void TRepeatingClusterPanel::SetChildFocusedPanel(TArchetypePanel* value) {
  TDataGroupPanel::SetChildFocusedPanel(value);
  FButtons.FocusMoved(*this, value, [this] { AddClick(); }, [this] { DeleteClick(); });
}

void TRepeatingClusterPanel::ReadHL7data(TArchetypeNode* node) { ReadArchetypeNode(node); }

void TRepeatingClusterPanel::ReadArchetypeNode(TArchetypeNode* node) {
  TDataGroupPanel::ReadArchetypeNode(node);
  RebuildOccurrences(*this, node, [this] { return AddRepeat(); });
}

// ---------------------------------------------------------------------------------------------
// Allow-archetype

TAllowArchetypePanel::TAllowArchetypePanel(const TArchetypePanelArgs& args) : TDataElementPanel(args) {
  SetRepeatControlHeight(*this, kAllowStripHeight);
  FChoiceBox = new THL7CEComboBox(ControlPanel());
  FChoiceBox->setObjectName(QString::fromStdString(kAllowArchetypeBoxPrefix + UniqueControlName()));
  FChoiceBox->setGeometry(DPIUtil().ScaleInt(kChoiceBoxLeft), 0, DPIUtil().ScaleInt(kChoiceBoxWidth),
                          FChoiceBox->sizeHint().height());
  FChoiceBox->show();
  // The left edge is 375 + 265 + 10 = 650, just right of the choice box. Errors are caught in this
  // lambda, not in AddArchetypeClick, so code that calls that method directly gets the exception
  // itself.
  FButtons.Create(
      *this, kChoiceBoxLeft + kChoiceBoxWidth + kAllowButtonGap,
      [this] {
        try {
          AddArchetypeClick();
        } catch (const std::exception& e) {
          PassOnOutOfMemory(e);
          ShowMessageBox(TMsgDlgType::mtError, e.what());
        }
      },
      [] {});
  SetPanelHeight(DPIUtil().ScaleInt(kAllowStripHeight));
}

// The body is needed for the order. Members are destroyed before the base class part, so without
// it FArchetypes would release the collections while child panels still held by the base pointed
// into them.
TAllowArchetypePanel::~TAllowArchetypePanel() {
  // The sections use the collections' items: they go first.
  DeleteAllOccurrences(*this);
  FArchetypes.clear();
}

void TAllowArchetypePanel::ReadDataElement(TDataElement* elementMetadata) {
  TDataElementPanel::ReadDataElement(elementMetadata);
  TStringList names;
  // Without a store the list stays empty, no entry is selected, and AddArchetypeClick returns at
  // its first test.
  if (TRef<IQDADLManager> store = AllowArchetypeStore()) store->ArchetypeList(names, std::string());
  names.Sort();
  for (int i = 0; i < names.Count(); ++i) {
    TRef<IHL7CE> entry(MakeRef<TDefaultCE>().get());
    entry->SetIdentifier(names[i]);
    entry->SetText(names[i]);
    FChoiceBox->AddCE(entry);
  }
  if (names.Count() > 0) FChoiceBox->setCurrentIndex(0);
}

void TAllowArchetypePanel::AddArchetypeClick() {
  if (FChoiceBox->currentIndex() < 0) return;
  TRef<IHL7CE> chosen = FChoiceBox->CE();
  const std::string name = chosen ? chosen->GetIdentifier() : std::string();
  if (name.empty()) return;
  // Declared outside the block because it is used after it. The wait cursor's reference ends with
  // the block, before the warning below can open.
  TRef<IArchetypeCollection> collection;
  {
    // The store may have to ask the template server.
    TRef<IInterface> waiting = AutoWaitCursor();
    TRef<IQDADLManager> store = AllowArchetypeStore();
    if (store && !store->ArchetypebyID(name, collection)) collection = nullptr;
  }
  TArchetype* archetype = collection ? collection->ArchetypeByName(name) : nullptr;
  if (!archetype) {
    ShowMessageBox(TMsgDlgType::mtWarning, Format(kArchetypeNotAvailable, {name}));
    return;
  }
  // The reference is taken before a panel is bound, since the section keeps pointers to items of
  // this collection. Adding the same archetype twice stores two entries, one for each section.
  FArchetypes.push_back(collection);
  TDataGroup* root = archetype->Definition().RootNode();
  if (!root || root->Count() != 1) throw EQDException(kArchetypeMustHaveOneRootNode);
  auto* rootGroup = dynamic_cast<TDataGroup*>(root->DataItem(0));
  if (!rootGroup) throw EInvalidCast(kRootItemNotAGroup);
  TDataGroupPanel* section = nullptr;
  {
    TPanelUpdateGuard lock(*this);
    section = dynamic_cast<TDataGroupPanel*>(AddPanel(kSectionHeaderPanelClass));
    HALYARD_ASSERT(section, "A section header panel is a group panel");
    section->SetArchetypeTitlePanel(true);
    section->ReadDataGroup(rootGroup);
    section->SetVisible(true);
    section->NotifyChange();
  }
  SetChildFocusedPanel(section);
  UpdateSizeFromChild();
}

void TAllowArchetypePanel::BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  if (TStringList* notes = engine->GetNotes()) notes->Add(level + ": " + PanelClassName());
  // Sections are numbered by their place among the children, with or without data: the third one
  // gets ChildLevel(level, 2) even if the first two are empty.
  for (int i = 0; i < PanelList().Count(); ++i) PanelList().GetArchetypePanel(i)->BuildResult(engine, ChildLevel(level, i));
}

void TAllowArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>&, const std::string&) {}

TRef<IOCLAny> TAllowArchetypePanel::GetOCLValue() { return TRef<IOCLAny>(OCLNewString(kAllowArchetypeValue).get()); }

// False even when a section has been filled in; the sections' data is reached through BuildResult.
bool TAllowArchetypePanel::HaveData() { return false; }

void TAllowArchetypePanel::SetCalculatedValue(const TRef<IOCLAny>&) {}

void TAllowArchetypePanel::SetFromOBX(const TRef<IOBX>&) {}

void TAllowArchetypePanel::WriteOBX(const TRef<IOBX>&) {}

}  // namespace halyard
