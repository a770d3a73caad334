/*
 * Gives each configured archetype a page with an embedded data-entry form and turns the entries
 * back into OBX segments. CreateArchetypeTabs copies the archetype's part of the loaded message
 * into a scratch model, from which the tab's constructor tries to build a patient record and
 * prefill the form. When that gives no usable root observation, ReadRecordedValues fills the
 * panels straight from the message tree; FFilledFromRecord keeps the two routes from both running.
 * On writing, WriteArchetypeTabGroups walks the pages and passes one running set ID through them,
 * so the OBX numbers continue from tab to tab.
 */
#include "history_ui/editor/ArchetypeTab.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "archetype/ADLQDManager.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/editor/ArchetypeEditingParams.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/editor/QDArchetypeContainer.h"
#include "archetype_ui/tree/ArchetypeContainerPanels.h"
#include "config/ConfigObjects.h"
#include "config/EHRArchetypesConfig.h"
#include "core/StringList.h"
#include "editing/HL7EditingModel.h"
#include "editing/SinglePatientIntf.h"
#include "history_ui/editor/DEmbeddedArchetypes.h"
#include "history_ui/editor/FArchetypedEditor.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "ocl/IOCLCollectionGen.h"
#include "ocl/ebOCLAny.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/ebGelloHL7Intf.h"
#include "vmr/ebGelloVMR.h"

namespace halyard {

namespace {

constexpr THL7Version kArchetypeTabCopyVersion = THL7Version::hl7v2_3_1;

// The node and each child below it, in order: every node with an OBX becomes an OBX of `model`.
void CopyArchetypeTabNode(const TArchetypeNode& node, THL7EditingModel& model) {
  if (TRef<IOBX> source = Supports<IOBX>(node.GetSegment()))
    AssignOBX(source, model.AddOBX(), false, kArchetypeTabCopyVersion);
  // The recursion stands outside the OBX test, so a node without an OBX still hands on its
  // children. A parent's OBX comes before those of its children.
  for (std::int32_t index = 0; index < node.Count(); ++index)
    CopyArchetypeTabNode(*node.GetChild(index), model);
}

// The archetype's root observation in the record of `model`; null when it has none.
TRef<HL7_v2_VMR_V1::IObservation> ArchetypeTabRoot(THL7EditingModel& model,
                                                   const std::string& archetypeID) {
  // The model is empty when the reader found no root for the archetype, and then no message is
  // built at all.
  if (model.OBX_Count() == 0) return nullptr;
  // The record of the model's result, as the model's own patient model is made.
  THL7ComboBase message;
  THL7MsgTranslator& out = message.HL7Decoder();
  // The segments are written in HL7 result order: header, patient, request, then the observations
  // below it.
  out.WriteSegment("MSH", model.MSH(), false, kArchetypeTabCopyVersion);
  out.WriteSegment("PID", model.PID(), false, kArchetypeTabCopyVersion);
  out.WriteSegment("OBR", model.OBR(), false, kArchetypeTabCopyVersion);
  for (std::int32_t index = 0; index < model.OBX_Count(); ++index)
    out.WriteSegment("OBX", model.OBX(index), false, kArchetypeTabCopyVersion);
  TRef<HL7_v2_VMR_V1::ISinglePatient> record =
      HL7_v2_VMR_V1::ebGelloVMR::TOCLModel::CreateFromHL7Data(message.AsString());
  if (!record) return nullptr;
  TRef<HL7_v2_VMR_V1::IObservation> root;
  // A record that is an HL7 model is asked with the plain identifier; another kind of record takes
  // it as an OCL string.
  if (auto hl7 = Supports<HL7_v2_VMR_V1::IHL7Model>(record))
    root = hl7->GetArchetypeObservation(archetypeID);
  else
    root = record->archetypeByID(OCLNewString(archetypeID));
  // Only a root that knows its OBX tree can be read into the panels; a record without one
  // leaves the tab empty.
  if (!root || root->unDefined() || !Supports<HL7_v2_VMR_V1::IHL7Observation>(root)) return nullptr;
  return root;
}

}  // namespace

std::string ArchetypeGroupSubID(const std::string& subID, int group) {
  // With group 3, "1" becomes "3" and "1.2.1" becomes "3" plus ".2.1", that is "3.2.1". The prefix
  // test includes the dot, so "10.1" or "12" is not taken for group 1 and comes back unchanged.
  if (subID == "1") return std::to_string(group);
  if (subID.rfind("1.", 0) == 0) return std::to_string(group) + subID.substr(1);
  return subID;
}

TArchetypeTab::TArchetypeTab(QTabWidget* owner, const std::string& archetypeID,
                             THL7EditingModel* hl7Model, const TRef<ISinglePatient>& gelloModel,
                             const TRef<IQDADLManager>& store)
    : QWidget(owner), FArchetypeID(archetypeID), FGelloModel(gelloModel) {
  setObjectName(QString::fromStdString("ArchetypeTab_" + archetypeID));
  FIndex = store->Indexof(archetypeID);
  // The report name starts out as the bare identifier, so it is usable even when the store has no
  // document for it; the archetype's own identifier, text and coding system replace it when the
  // lookup succeeds.
  TRef<IHL7CE> reportName = TextToCE(archetypeID);
  reportName->SetIdentifier(archetypeID);
  if (TRef<IQDCachedArchetype> info = FIndex >= 0 ? store->GetInfo(FIndex) : nullptr) {
    if (TRef<IArchetypeCollection> document = info->GetValue()) {
      if (TArchetype* archetype = document->ArchetypeByName(archetypeID)) {
        reportName->SetIdentifier(archetype->ArchetypeID());
        reportName->SetText(archetype->Text());
        reportName->SetNameOfCodingSystem(archetype->NameOfCodingSystem());
      }
    }
  }
  FTitle = reportName->GetText().empty() ? archetypeID : reportName->GetText();
  // Qt hands ownership of the page to the tab widget here, so the page is deleted with it.
  if (owner) owner->addTab(this, QString::fromStdString(FTitle));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FPanel = new QWidget(this);
  FPanel->setObjectName("FPanel");
  layout->addWidget(FPanel, 1);

  TRef<TArchetypedEditingParams> params = MakeRef<TArchetypedEditingParams>();
  TRef<IArchetypeCollection> collection;
  store->ArchetypebyID(archetypeID, collection);
  params->SetArchetypes(collection);
  params->GetIncludedArchetypes()->Add(archetypeID);
  params->SetReportName(reportName);
  params->SetShowPIDEditor(false);
  params->SetModel(FGelloModel);
  // The existing data has to be in the parameters before the form is created from them below. The
  // flag records that this route succeeded, which makes a later ReadRecordedValues do nothing.
  if (hl7Model)
    if (TRef<HL7_v2_VMR_V1::IObservation> root = ArchetypeTabRoot(*hl7Model, archetypeID)) {
      params->GetExistingData()->Add(TRef<IOCLAny>(root.get()));
      FFilledFromRecord = true;
    }
  FfrmArchetypedEditor = TfrmArchetypedEditor::NewDocumentForEmbedding(
      TRef<IArchetypeEditingParams>(params.get()), FPanel);
}

TArchetypeTab::~TArchetypeTab() = default;

void TArchetypeTab::ReadRecordedValues(TArchetypeNode& root) {
  if (FFilledFromRecord || !FfrmArchetypedEditor) return;
  TQDArchetypeEditorBox* box = FfrmArchetypedEditor->QDArchetypeEditorBox;
  // Only container panels can hold an archetype root. The first one with a root panel for this
  // archetype is filled, and the loop ends there.
  for (TArchetypePanel* child : box->RootFrame()->PanelList()) {
    auto* container = dynamic_cast<TArchetypeContainerPanel*>(child);
    TDataGroupPanel* panel = container ? container->FindArchetypeRootPanel(FArchetypeID) : nullptr;
    if (!panel) continue;
    panel->ReadHL7data(&root);
    // Cleared after the read, so that a change mark set while the panels fill does not count as
    // the user's edit.
    box->Controller()->SetDataChanged(false);
    return;
  }
}

// The form's panels write into a result builder, the builder yields a message, and that message's
// OBX segments are renumbered and copied into the model.
void TArchetypeTab::WriteGroup(THL7EditingModel& model, int group, std::int32_t& setID,
                               TArchetypeTabWrite write) {
  TRef<THL7ResultBuilder> builder = THL7ResultBuilder::CreateForEngine(
      FfrmArchetypedEditor->GetArchetypeCollection(0), TMetadataType::mdQDXML,
      TResultingMessage::rmORU);
  builder->SetUseFullPath(false);
  // Must be set before BuildResult, since it decides how the panels are read during that call.
  builder->SetReading(write == TArchetypeTabWrite::Reading);
  FfrmArchetypedEditor->QDArchetypeEditorBox->BuildResult(TRef<IQDBuildResult>(builder.get()),
                                                          std::string());
  // A message of this write's own: the builder appends to what it is given, so the parameters'
  // container would carry every earlier write's segments into this one.
  THL7ComboBase combo;
  builder->RetrieveEditedMessage(combo);
  THL7MsgTranslator& message = combo.HL7Decoder();
  for (std::int32_t index = 0; index < message.GetCount(); ++index) {
    // Only the observations are passed on; other segments of the builder's message are left out of
    // the model.
    if (message.GetSegmentName(index) != "OBX") continue;
    TRef<IOBX> obx = Supports<IOBX>(message.GetSegment(index));
    if (!obx) continue;
    // The set ID and sub-ID are changed on the segment in the local message, before AssignOBX
    // copies it. Starting from 5, three OBX segments get 5, 6 and 7, and the caller's setID is
    // left at 8.
    obx->SetSet_ID(std::to_string(setID));
    obx->SetObservation_SubID(ArchetypeGroupSubID(obx->GetObservation_SubID(), group));
    ++setID;
    AssignOBX(obx, model.AddOBX(), false, kArchetypeTabCopyVersion);
  }
}

std::vector<TArchetypeTab*> CreateArchetypeTabs(QTabWidget& pages,
                                                const TRef<IArchetypedMessageReader>& reader,
                                                const TRef<ISinglePatient>& oclModel,
                                                TRef<IQDADLManager> store) {
  std::vector<TArchetypeTab*> made;
  if (!store) store = EHRArchetypeStore();
  TRef<IFrameworkConfig> config = FrameworkConfig();
  TRef<IEHRArchetypesConfig> setting = config ? config->EHRArchetypesConfig() : nullptr;
  // Without a store or the setting there are no tabs, and the empty list is returned.
  if (!store || !setting) return made;
  TStringList identifiers;
  setting->LoadList(&identifiers);
  for (int index = 0; index < identifiers.Count(); ++index) {
    const std::string archetypeID = identifiers[index];
    // An identifier the store does not know is skipped without an error, so there can be fewer
    // tabs than identifiers.
    if (archetypeID.empty() || !store->HaveArchetype(archetypeID)) continue;
    // A fresh model for each identifier keeps one archetype's observations out of the next tab. It
    // lives only for this pass, which is enough because the constructor does not keep it.
    THL7EditingModel existing;
    TArchetypeNode* root = nullptr;
    if (reader && reader->FindArchetypeRoot(archetypeID, root) && root)
      CopyArchetypeTabNode(*root, existing);
    // The returned pointers do not own the tabs; the tab widget does.
    made.push_back(new TArchetypeTab(&pages, archetypeID, &existing, oclModel, store));
    // The fallback has to follow the constructor, which creates the panels and decides whether the
    // record filled them.
    if (root) made.back()->ReadRecordedValues(*root);
  }
  return made;
}

void WriteArchetypeTabGroups(QTabWidget& pages, THL7EditingModel& model, std::int32_t& setID,
                             TArchetypeTabWrite write) {
  int group = 1;
  for (int page = 0; page < pages.count(); ++page)
    if (auto* tab = dynamic_cast<TArchetypeTab*>(pages.widget(page)))
      tab->WriteGroup(model, ++group, setID, write);
}

}  // namespace halyard
