// What the panel tests of the archetype editor share: a running framework with the archetype
// libraries and the GELLO class registry, a box with its controller and root panel, a
// blood-pressure-like archetype, a small text value panel standing in for the string panel, and
// a builder whose OBX lines the tests read.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/RegisterArchetype.h"
#include "archetype_ui/ArchetypeUIRegistration.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/tree/ArchetypeContainerPanels.h"
#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/tree/ArchetypePanel.h"
#include "config/ConfigObjects.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/IOBXGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7TypesAssign.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLImpl.h"
#include "ui/ClientErrHnd.h"
#include "ui/UiTestSupport.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/ebGelloVMR.h"

namespace halyard {
namespace paneltest {

inline constexpr const char* kBPArchetypeID = "openEHR-EHR-OBSERVATION.bptest.v1";

// Root OBSERVATION at0000; a cluster at0001 (exactly one value; bound to LOINC and SNOMED CT) of
// systolic at0002 (mandatory, bound to LOINC and SNOMED CT) and diastolic at0003; an uncoded
// "items" wrapper (at most one value) of comment at0004 and position at0005. `extraRootItems`
// goes after the wrapper; the terms at0006 to at0009 are there for it.
inline std::string BPArchetypeXML(const std::string& archetypeID = kBPArchetypeID,
                                  const std::string& extraRootItems = "",
                                  const std::string& presentation = "") {
  return "<archetype useage=\"openEHR\" published=\"true\">"
         "<concept><identifier>" + archetypeID + "</identifier><text>Blood pressure</text>"
         "<nameOfCodingSystem>" + archetypeID + "</nameOfCodingSystem></concept>"
         "<description><submission><organisation><namespaceID>QDLAB</namespaceID></organisation>"
         "</submission><version>1</version></description>"
         "<definition>"
         "<DataGroup openEHR=\"OBSERVATION\" id=\"at0000\" cardinalityLow=\"0\">"
         "<DataGroup openEHR=\"CLUSTER\" id=\"at0001\" cardinalityLow=\"1\" cardinalityHigh=\"1\">"
         "<DataElement openEHR=\"ELEMENT\" id=\"at0002\" elementType=\"mtString\" minOccur=\"1\"/>"
         "<DataElement openEHR=\"ELEMENT\" id=\"at0003\" elementType=\"mtString\" minOccur=\"0\"/>"
         "</DataGroup>"
         "<DataGroup openEHR=\"items\" cardinalityLow=\"0\" cardinalityHigh=\"1\">"
         "<DataElement openEHR=\"ELEMENT\" id=\"at0004\" elementType=\"mtString\" minOccur=\"0\"/>"
         "<DataElement openEHR=\"ELEMENT\" id=\"at0005\" elementType=\"mtString\" minOccur=\"0\"/>"
         "</DataGroup>" +
         extraRootItems +
         "</DataGroup>"
         "</definition>"
         "<ontology><termDefinitions><termDefinition language=\"en\">"
         "<item localCode=\"at0000\"><text>Blood pressure</text></item>"
         "<item localCode=\"at0001\"><text>Pressures</text></item>"
         "<item localCode=\"at0002\"><text> systolic </text></item>"
         "<item localCode=\"at0003\"><text>Diastolic</text></item>"
         "<item localCode=\"at0004\"><text>Comment</text></item>"
         "<item localCode=\"at0005\"><text>Position</text></item>"
         "<item localCode=\"at0006\"><text>Tree structure</text></item>"
         "<item localCode=\"at0007\"><text>@ internal @</text></item>"
         "<item localCode=\"at0008\"><text>Cuff</text></item>"
         "<item localCode=\"at0009\"><text>Cuff size</text></item>"
         "</termDefinition></termDefinitions>"
         "<termBindings>"
         "<termBinding terminology=\"LN\"><binding localCode=\"at0002\" targetCode=\"8480-6\"/>"
         "<binding localCode=\"at0001\" targetCode=\"55284-4\"/></termBinding>"
         "<termBinding terminology=\"SNOMED-CT\"><binding localCode=\"at0002\" targetCode=\"271649006\"/>"
         "<binding localCode=\"at0001\" targetCode=\"75367002\"/>"
         "</termBinding></termBindings></ontology>" +
         presentation + "</archetype>";
}

inline TRef<IArchetypeCollection> ArchetypesFromXML(const std::string& archetypes) {
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  doc->LoadFromString("<qda:qdArchetypes>" + archetypes + "</qda:qdArchetypes>", "");
  return doc;
}

// A text value: an edit box attached to DelayedChange, written as ST.
class TTextTestPanel : public TDataElementPanel {
 public:
  explicit TTextTestPanel(const TArchetypePanelArgs& args) : TDataElementPanel(args) {
    FEdit = new QLineEdit(ControlPanel());
    FEdit->setGeometry(375, 0, 125, 21);
    QObject::connect(FEdit, &QLineEdit::textChanged, this, [this] { DelayedChange(FEdit); });
    ControlPanel()->resize(ControlPanel()->width(), 23);
    resize(width(), 23);
  }

  QLineEdit* Edit() const { return FEdit; }
  std::string Text() const { return FEdit->text().toStdString(); }
  void SetText(const std::string& text) { FEdit->setText(QString::fromStdString(text)); }
  int Changes = 0;

  bool HaveData() override { return !FEdit->text().isEmpty(); }
  TRef<IOCLAny> GetOCLValue() override { return TRef<IOCLAny>(OCLNewString(Text()).get()); }
  void ValueChanged(QObject* sender) override {
    ++Changes;
    TDataElementPanel::ValueChanged(sender);
  }
  void SetCalculatedValue(const TRef<IOCLAny>& value) override {
    if (value && !value->unDefined()) SetText(value->Display());
  }
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override {
    ElementWriteStep(engine, level, HaveData());
  }
  void WriteOBX(const TRef<IOBX>& obx) override {
    SetResultStatus(obx);
    AssignCE(DataIdentifier(), obx->GetObservation_Identifier(), THL7Version::hl7v2_3_1);
    obx->SetValue_Type("ST");
    if (auto value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))) value->SetSimpleTypeValue(Text());
  }
  void SetFromOBX(const TRef<IOBX>& obx) override {
    auto value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
    SetText(value ? value->GetSimpleTypeValue(false) : std::string());
  }

 private:
  QLineEdit* FEdit = nullptr;
};

// Registers a class for the test's life and puts back what was registered before.
class TScopedPanelClass {
 public:
  TScopedPanelClass(std::string name, TArchetypePanelFactory factory)
      : FName(std::move(name)), FPrevious(ArchetypePanelClassFactory(FName)) {
    RegisterArchetypePanelClass(FName, std::move(factory));
  }
  ~TScopedPanelClass() { RegisterArchetypePanelClass(FName, FPrevious); }

 private:
  std::string FName;
  TArchetypePanelFactory FPrevious;
};

// A running framework with the archetype editor registered, the GELLO registry, a box with its
// controller and a root panel; mtString elements get the text test panel.
class StructurePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    Framework = std::make_unique<TUiFramework>([] {
      RegisterArchetype();
      RegisterHL7();
      RegisterArchetypeUI();
    });
    ReleaseFrameworkConfig();
    RegisterISO21090();
    CreateOCLRegistry();
    HL7_v2_VMR_V1::RegisterVMRPackage();
    HL7_v2_VMR_V1::RegisterVMR();
    TextPanels = std::make_unique<TScopedPanelClass>(
        "TStringArchetypePanel",
        [](const TArchetypePanelArgs& args) -> TArchetypePanel* { return new TTextTestPanel(args); });
    Box = std::make_unique<QWidget>();
    Box->resize(900, 700);
    Controller = new TArchetypeUIController(Box.get());
    Controller->SetArchetypeContainer(Box.get());
    Root = new TRootArchetypePanel(TArchetypePanelArgs{Box.get(), nullptr, Box.get(), Controller});
  }

  // A new, empty tree in place of the old one.
  void NewRoot() {
    delete Root;
    Root = new TRootArchetypePanel(TArchetypePanelArgs{Box.get(), nullptr, Box.get(), Controller});
  }

  void TearDown() override {
    Box.reset();
    Collections.clear();
    TextPanels.reset();
    HL7_v2_VMR_V1::UnregisterVMRPackage();
    ReleaseOCLRegistry();
    ReleaseFrameworkConfig();
    Framework.reset();
  }

  // A container under the root holding the collection's archetype `index`; the construction
  // guard ends as the box's load ends it.
  TArchetypeContainerPanel* Show(const TRef<IArchetypeCollection>& collection, int index = 0) {
    Collections.push_back(collection);
    auto* container = dynamic_cast<TArchetypeContainerPanel*>(Root->AddPanel("TArchetypeContainerPanel"));
    container->ReadArchetype(collection->GetArchetype(index));
    AfterChange(2);
    return container;
  }

  void AfterChange(int levelOfDetail) {
    TBroadcastData data;
    data.Value = levelOfDetail;
    Root->ProcessBroadcast(TBroadcastType::btAfterChange, "", data, "");
  }

  // The panel whose item has the local code (depth first from the root); null when none.
  static TArchetypePanel* FindByCode(TArchetypePanel* from, const std::string& code) {
    if (from->DataItem() && from->DataItem()->LocalCode() == code) return from;
    for (TArchetypePanel* child : from->PanelList()) {
      if (TArchetypePanel* found = FindByCode(child, code)) return found;
    }
    return nullptr;
  }
  TTextTestPanel* Text(const std::string& code) { return dynamic_cast<TTextTestPanel*>(FindByCode(Root, code)); }

  // The texts of the errors a validation broadcast from the root collects.
  std::vector<std::string> ValidationErrors() {
    TebErrorHandler errors;
    TBroadcastData data;
    data.Errors = &errors;
    Root->ProcessBroadcast(TBroadcastType::btValidate, "", data, "");
    std::vector<std::string> texts;
    for (int i = 0; i < errors.ErrorCount(); ++i) texts.push_back(errors.GetError(i).ErrorText());
    return texts;
  }

  static TRef<IQDBuildResult> NewBuilder(const TRef<IArchetypeCollection>& collection,
                                         TResultingMessage type = TResultingMessage::rmORU) {
    TRef<IQDBuildResult> engine(THL7ResultBuilder::CreateForEngine(collection, TMetadataType::mdQDXML, type).get());
    // The PIT rendering needs a converter the tests have no use for.
    engine->SetAddPITDisplay(false);
    return engine;
  }

  // The OBX lines of the builder's message, without their set IDs ("OBX|1|" becomes "OBX||").
  static std::vector<std::string> OBXLines(const TRef<IQDBuildResult>& engine) {
    std::vector<std::string> lines;
    const std::string message = engine->GetEditedMessage();
    std::size_t start = 0;
    while (start < message.size()) {
      std::size_t end = message.find_first_of("\r\n", start);
      if (end == std::string::npos) end = message.size();
      const std::string line = message.substr(start, end - start);
      if (line.rfind("OBX|", 0) == 0) {
        const std::size_t second = line.find('|', 4);
        lines.push_back("OBX|" + (second == std::string::npos ? std::string() : line.substr(second)));
      }
      start = end + 1;
    }
    return lines;
  }

  std::unique_ptr<TUiFramework> Framework;
  std::unique_ptr<TScopedPanelClass> TextPanels;
  std::unique_ptr<QWidget> Box;
  TArchetypeUIController* Controller = nullptr;
  TRootArchetypePanel* Root = nullptr;
  std::vector<TRef<IArchetypeCollection>> Collections;
};

}  // namespace paneltest
}  // namespace halyard
