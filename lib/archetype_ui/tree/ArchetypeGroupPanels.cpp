/*
 * Builds the panels for archetype groups and writes the OBX segments that mark their place in a
 * result. Reading a group sets its caption and adds a child panel for each item through
 * AddItemPanel; since each child reads its own metadata in turn, nested groups unfold recursively.
 * Collapsing, visibility and size are settled after the children exist. On output a section writes
 * an archetype header or a cluster OBX, and a redundant panel a cluster OBX without showing a
 * caption. Both carry the panel's level as sub-ID, which ties the segment to its place in the
 * tree.
 */
#include "archetype_ui/tree/ArchetypeGroupPanels.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

#include "archetype/ArchetypeGroups.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/tree/CollapsedPanel.h"
#include "config/ConfigEnumsGen.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/IOBXGen.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilMessages.h"
#include "ui/DPIUtil.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr int kGroupCaptionLeft = 50;
constexpr int kGroupCaptionTop = 5;
constexpr int kGroupStripHeight = 21;
constexpr int kSectionCaptionFontSize = 8;
constexpr int kSectionBarWidth = 450;
constexpr int kSectionBarTextMargin = 10;

int GroupScaled(int value) { return DPIUtil().ScaleInt(value); }

// Changes the height of the header strip and keeps its width. Height 0 hides the strip while the
// children stay on view.
void SetControlPanelHeight(TArchetypePanel& panel, int height) {
  QWidget* strip = panel.ControlPanel();
  strip->resize(strip->width(), height);
}

// A new OBX of the builder's model carrying the panel's level as its sub-ID.
TRef<IOBX> NewGroupOBX(const TRef<IQDBuildResult>& engine, const std::string& level) {
  // The segment joins the model at once, so callers must finish all their tests before calling
  // this.
  TRef<IOBX> obx = engine->GetModel()->AddOBX();
  obx->SetObservation_SubID(level);
  return obx;
}

// OBX-3 of a cluster: "70949-3" in LOINC, with the panel's path and archetype as alternate code
// when the builder asks for full paths.
TRef<IHL7CE> WriteClusterIdentifier(const TRef<IOBX>& obx, TArchetypePanel& panel, TDataGroup& group,
                                    const TRef<IQDBuildResult>& engine, bool withTerm,
                                    const std::string& fallbackName) {
  TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
  identifier->SetIdentifier(kClusterCode);
  identifier->SetNameOfCodingSystem(kLoincCodingSystem);
  // The alternate code takes one of two forms. With full paths and an archetype ID it holds the
  // panel's path and the archetype's hash or ID; otherwise it holds the group's openEHR name, or
  // the caller's fallback, under the EN 13606 coding system.
  if (engine->GetUseFullPath() && !group.ArchetypeID().empty()) {
    identifier->SetAlternateIdentifier(panel.MyPath());
    if (withTerm) identifier->SetAlternateText(group.Term());
    identifier->SetNameOfAlternateCodingSystem(engine->GetUseArchetypeHash() ? group.ArchetypeHash()
                                                                            : group.ArchetypeID());
  } else {
    const std::string& name = group.OpenEHRName();
    identifier->SetAlternateIdentifier(name.empty() ? fallbackName : name);
    identifier->SetNameOfAlternateCodingSystem(kEN13606CodingSystem);
  }
  return identifier;
}

void WriteClusterValue(const TRef<IOBX>& obx, TDataGroup& group, const TRef<IQDBuildResult>& engine) {
  // The value type is set before the value is fetched, since the value is then asked for as a CE.
  // If it does not come back as one, the term is left out.
  obx->SetValue_Type("CE");
  TRef<IHL7CE> value = Supports<IHL7CE>(obx->GetObservation_Value(0));
  if (value) group.ExpandTermBinding(value, engine->GetPreferredTerminology());
}

bool OpenEHRStyle(const TRef<IQDBuildResult>& engine) { return engine->GetHL7Style() == THl7Style::hsOpenEHR; }

}  // namespace

// Writes the segment that opens an archetype, in one of two forms. The RP form carries the ID as
// pointer and the hash as universal ID, so useArchetypeHash has no effect there; in the CE form
// that flag picks which of the two becomes the identifier.
void WriteArchetypeHeaderOBX(const TRef<IOBX>& obx, TDataGroup& group, bool useRP, bool useArchetypeHash) {
  TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
  if (useRP) {
    PopulateArchetypeHeaderCodes(identifier);
    obx->SetValue_Type("RP");
    TRef<IHL7RP> pointer = Supports<IHL7RP>(obx->GetObservation_Value(0));
    pointer->SetPointer(group.ArchetypeID());
    TRef<IHL7HD> application = pointer->GetApplicationID();
    application->SetNameSpaceID(group.TermDisplayString());
    application->SetUniversalID(group.ArchetypeHash());
    application->SetUniversalIDType(kLocalCodingSystem);
    pointer->SetData_Type(THL7ED_Type::edMachineReadableText);
    pointer->SetData_SubType(THL7ED_SubType::stOctetStream);
    return;
  }
  identifier->SetIdentifier(kArchetypeHeaderCode);
  identifier->SetNameOfCodingSystem(kLoincCodingSystem);
  identifier->SetAlternateIdentifier(kArchetypeAlternateCode);
  identifier->SetNameOfAlternateCodingSystem(kLocalCodingSystem);
  obx->SetValue_Type("CE");
  TRef<IHL7CE> value = Supports<IHL7CE>(obx->GetObservation_Value(0));
  value->SetIdentifier(useArchetypeHash ? group.ArchetypeHash() : group.ArchetypeID());
  value->SetText(group.TermDisplayString());
  value->SetNameOfCodingSystem(group.NameSpaceID());
  value->SetAlternateIdentifier(group.OpenEHRName());
  value->SetNameOfAlternateCodingSystem(kOpenEHRCodingSystem);
}

// ---------------------------------------------------------------------------------------------
// Group panel

TDataGroupPanel::TDataGroupPanel(const TArchetypePanelArgs& args) : TDataGroupBasePanel(args) {
  FDisplayLabel = NewTextLabel(ControlPanel());
  // The object name is built from the panel's unique control name, so labels of different groups
  // can be told apart.
  FDisplayLabel->setObjectName(QString::fromStdString(kGroupLabelPrefix + UniqueControlName()));
  QFont font = FDisplayLabel->font();
  font.setBold(true);
  FDisplayLabel->setFont(font);
  FDisplayLabel->move(GroupScaled(kGroupCaptionLeft), GroupScaled(kGroupCaptionTop));
  FDisplayLabel->setText(kGroupCaptionPlaceholder);
  FDisplayLabel->adjustSize();
  FDisplayLabel->show();
  SetControlPanelHeight(*this, GroupScaled(kGroupStripHeight));
  SetPanelHeight(GroupScaled(kGroupStripHeight));
}

QLabel* TDataGroupPanel::DisplayLabel() {
  // Moves the caption to the current indent whenever it is fetched: level 2 gives 2 × 2 + 50 = 54
  // before DPI scaling. SetDisplayCaption goes through here and so refreshes the indent as well.
  FDisplayLabel->move(GroupScaled(2 * Level() + kGroupCaptionLeft), FDisplayLabel->y());
  return FDisplayLabel;
}

std::string TDataGroupPanel::DisplayCaption() const { return FDisplayLabel->text().toStdString(); }

void TDataGroupPanel::SetDisplayCaption(const std::string& text) {
  QLabel* label = DisplayLabel();
  label->setText(QString::fromStdString(text));
  label->adjustSize();
}

TArchetypePanel* TDataGroupPanel::AddItemPanel(TDataItem* item) {
  // A reference is resolved first, so the panel class is chosen by the target and the panel is
  // bound to the target, not to the reference.
  TDataItem* resolved = item->DeReference();
  if (resolved->isLeaf()) {
    auto* element = dynamic_cast<TDataElement*>(resolved);
    // The element's panel class may depend on the enclosing group's class, which is why that name
    // is passed along.
    TArchetypePanel* panel = AddPanel(PanelClassForElement(element, PanelClassName()));
    panel->ReadDataElement(element);
    return panel;
  }
  auto* group = dynamic_cast<TDataGroup*>(resolved);
  TArchetypePanel* panel = AddPanel(PanelClassForGroup(group, false));
  panel->ReadDataGroup(group);
  return panel;
}

// ---------------------------------------------------------------------------------------------
// Generic group and report header

void TGenericGroupArchetypePanel::ReadDataGroup(TDataGroup* groupMetadata) {
  // The base reading comes first because the title is taken from DataIdentifier().
  TDataGroupBasePanel::ReadDataGroup(groupMetadata);
  const std::string title = ProperCase(CEToDisplayText(DataIdentifier(), false, false));
  SetDisplayCaption(title + ":");
  for (int i = 0; i < groupMetadata->Count(); ++i) AddItemPanel(groupMetadata->DataItem(i));
  if (groupMetadata->CollapsedAtStart()) {
    // The collapsed message takes the title without the colon that the caption carries.
    SetCollapsedMessage(title);
    SetCollapsed(true);
    // The strip shrinks to the collapse picture plus one pixel, or to a single pixel when there is
    // no collapser.
    const int pictureHeight = Collapser() ? Collapser()->PictureHeight() : 0;
    SetControlPanelHeight(*this, pictureHeight + 1);
  }
  SetVisible(groupMetadata->VisibleAtStart());
  // Runs last, when the children, the strip height and the visibility are settled, as the panel's
  // size follows from them.
  UpdateSizeFromChild();
}

void TGenericGroupArchetypePanel::ProcessBroadcast(TBroadcastType id, const std::string& stringData,
                                                   const TBroadcastData& data, const std::string& level) {
  TDataGroupPanel::ProcessBroadcast(id, stringData, data, level);
  if (id != TBroadcastType::btCollapse) return;
  TDataGroup* group = DataGroup();
  // Groups that started collapsed get their default picture back after a collapse, once the base
  // class has handled the broadcast.
  if (group && group->CollapsedAtStart()) CollapsedPanel()->LoadDefaultImage();
}

void TReportHeaderArchetypePanel::ReadDataGroup(TDataGroup* groupMetadata) {
  TGenericGroupArchetypePanel::ReadDataGroup(groupMetadata);
  // Replaces the caption set by the generic reading with the plain code text, without the case
  // change and the colon. A collapsed message set there stays as it was.
  SetDisplayCaption(CEToDisplayText(DataIdentifier(), false, false));
}

// ---------------------------------------------------------------------------------------------
// Section header

TSectionHeaderArchetypePanel::TSectionHeaderArchetypePanel(const TArchetypePanelArgs& args)
    : TGenericGroupArchetypePanel(args) {
  QLabel* label = DisplayLabel();
  QFont font = label->font();
  font.setPointSize(kSectionCaptionFontSize);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
  label->setPalette(palette);
  label->adjustSize();
  // The margin above the caption is repeated below it: a label 13 pixels high at y = 5 gives a
  // strip of 23.
  const int height = 2 * label->y() + label->height();
  SetControlPanelHeight(*this, height);
  SetPanelHeight(height);
}

void TSectionHeaderArchetypePanel::ReadDataGroup(TDataGroup* groupMetadata) {
  TGenericGroupArchetypePanel::ReadDataGroup(groupMetadata);
  // Structural groups keep the caption from the generic reading, but it is not seen because their
  // strip is set to height 0 below.
  if (!groupMetadata->Structural()) {
    if (!DataIdentifier()->GetText().empty()) {
      SetDisplayCaption(CEToDisplayText(DataIdentifier(), false, false));
    } else {
      // A section without a coded name starts collapsed.
      const std::string caption = ProperCase(groupMetadata->OpenEHRName());
      SetDisplayCaption(caption);
      SetCollapsedMessage(caption);
      // The panel is made collapsable before it is collapsed, since the archetype itself need not
      // have asked for collapsing.
      SetCollapsable(true);
      SetCollapsed(true);
    }
  }
  if (IsObservationRoot() || groupMetadata->Structural()) {
    SetControlPanelHeight(*this, 0);
  } else if (!DisplayCaption().empty()) {
    // The shaded bar takes the label's place on screen. The hidden label keeps the text, because
    // DisplayCaption still reads it from there.
    QLabel* label = DisplayLabel();
    label->hide();
    // Reading a second group reuses the bar, so bars do not pile up in the strip.
    if (!FDisplayPanel) FDisplayPanel = NewTextLabel(ControlPanel());
    const QColor window = QApplication::palette().color(QPalette::Window);
    FDisplayPanel->setStyleSheet(
        QString("QLabel { font-weight: bold; padding-left: %1px; border: none; "
                "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(166, 202, 240), "
                "stop:1 %2); }")
            .arg(GroupScaled(kSectionBarTextMargin))
            .arg(window.name()));
    FDisplayPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FDisplayPanel->setText(label->text());
    // The bar starts at the label's indented x position, so nested sections stay visibly stepped.
    FDisplayPanel->setGeometry(label->x(), 0, GroupScaled(kSectionBarWidth), GroupScaled(kGroupStripHeight));
    FDisplayPanel->show();
  }
  // Repeats the closing steps of the generic reading, because the strip height and the collapsed
  // state may have changed since.
  SetVisible(groupMetadata->VisibleAtStart());
  UpdateSizeFromChild();
}

void TSectionHeaderArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  // WriteHL7EvenIfEmpty stands in for missing data here but not for a missing code: an ordinary
  // section with neither a displayable code nor openEHR style still writes nothing.
  if (!HaveData() && !WriteHL7EvenIfEmpty()) return;
  TDataGroup* group = DataGroup();
  if (!group) return;
  // The title panel and entry groups open an archetype and get its header; other sections are at
  // most clusters. The header needs no displayable code, so this case is tested first.
  if (ArchetypeTitlePanel() || group->OpenEHRName() == kEntryGroupName) {
    WriteArchetypeHeaderOBX(NewGroupOBX(engine, level), *group, engine->GetUseRPForHeader(),
                            engine->GetUseArchetypeHash());
  } else if (HaveDisplayableCode() || OpenEHRStyle(engine)) {
    TRef<IOBX> obx = NewGroupOBX(engine, level);
    WriteClusterIdentifier(obx, *this, *group, engine, false, kClusterGroupName);
    WriteClusterValue(obx, *group, engine);
  }
}

// ---------------------------------------------------------------------------------------------
// Redundant panel

TRedundantPanel::TRedundantPanel(const TArchetypePanelArgs& args) : TGenericGroupArchetypePanel(args) {
  DisplayLabel()->hide();
  // The strip disappears and the panel starts one pixel high; the group serves as a holder for its
  // children.
  SetControlPanelHeight(*this, 0);
  SetPanelHeight(1);
}

void TRedundantPanel::BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) {
  TDataGroup* group = DataGroup();
  if (!group) return;
  // Data alone is not enough: the group also needs a displayable code or the openEHR style. Unlike
  // in the section header, WriteHL7EvenIfEmpty overrides both conditions, so a group without a
  // code is written too.
  const bool worthWriting = HaveData() && (HaveDisplayableCode() || OpenEHRStyle(engine));
  if (!worthWriting && !WriteHL7EvenIfEmpty()) return;
  TRef<IOBX> obx = NewGroupOBX(engine, level);
  WriteClusterIdentifier(obx, *this, *group, engine, true, std::string());
  // Without a local code there is no term to expand, so the segment is typed ST and gets no value
  // here.
  if (group->LocalCode().empty()) {
    obx->SetValue_Type("ST");
  } else {
    WriteClusterValue(obx, *group, engine);
  }
}

}  // namespace halyard
