// The world the editor box tests run in: the result builder's framework (registrar, logged-in
// provider, settings in memory) with the rule registries, the panel classes, an archetype store
// of its own holding the fixture archetype, and a stand-in value panel for the element classes
// the fixtures use.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

#include <string>
#include <vector>

#include "ArchetypeUIFixtures.h"
#include "archetype/ADLQDManager.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeConstraints.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/ArchetypeUIRegistration.h"
#include "archetype_ui/BuilderTestSupport.h"
#include "archetype_ui/StructurePanelTestSupport.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/editor/QDArchetypeContainer.h"
#include "archetype_ui/tree/ArchetypeContainerPanels.h"
#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "core/UserMessages.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLString.h"
#include "support/ScopedFolder.h"
#include "ui/DPIUtil.h"
#include "ui/UiTestSupport.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/ebGelloVMR.h"

namespace halyard {

// A value panel for any element: the structure tests' text panel, a quantity written as "NM" in
// "mm[Hg]".
class TFixtureValuePanel : public paneltest::TTextTestPanel {
 public:
  // Room for the whole edit box below the strips above it.
  explicit TFixtureValuePanel(const TArchetypePanelArgs& args) : TTextTestPanel(args) {
    ControlPanel()->resize(ControlPanel()->width(), 25);
    SetPanelHeight(28);
  }
  void WriteOBX(const TRef<IOBX>& obx) override {
    TTextTestPanel::WriteOBX(obx);
    if (!DataElement() || !DataElement()->DomainDataType() ||
        DataElement()->DomainDataType()->ElementName() != std::string("quantity"))
      return;
    obx->SetValue_Type("NM");
    Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))->SetSimpleTypeValue(Text());
    obx->GetUnits()->SetIdentifier("mm[Hg]");
  }
};

// The element classes the fixtures need, the stand-in for each for the test's life, so that the
// messages do not depend on the value panel families.
class TFixtureValuePanels {
 public:
  TFixtureValuePanels() {
    for (const char* name : {"TPQArchetypePanel", "TStringArchetypePanel", "TFreeTextArchetypePanel"})
      FClasses.push_back(std::make_unique<paneltest::TScopedPanelClass>(
          name, [](const TArchetypePanelArgs& args) -> TArchetypePanel* {
            return new TFixtureValuePanel(args);
          }));
  }

 private:
  std::vector<std::unique_ptr<paneltest::TScopedPanelClass>> FClasses;
};

// Each value panel of the tree below `panel`, in display order.
inline void CollectElementPanels(TArchetypePanel& panel, std::vector<TDataElementPanel*>& found) {
  for (TArchetypePanel* child : panel.PanelList()) {
    if (auto* element = dynamic_cast<TDataElementPanel*>(child)) found.push_back(element);
    CollectElementPanels(*child, found);
  }
}

// The first value panel whose element has the local code.
inline TDataElementPanel* ElementPanel(TArchetypePanel& root, const std::string& localCode) {
  std::vector<TDataElementPanel*> panels;
  CollectElementPanels(root, panels);
  for (TDataElementPanel* panel : panels)
    if (panel->DataElement() && panel->DataElement()->LocalCode() == localCode) return panel;
  return nullptr;
}

class TEditorBoxTest : public TBuilderTest {
 protected:
  void SetUp() override {
    // The panel unit's start-up pair joins the framework before it starts.
    RegisterArchetypeUI();
    TBuilderTest::SetUp();
    EnsureApplication();
    RegisterISO21090();
    CreateOCLRegistry();
    HL7_v2_VMR_V1::RegisterVMRPackage();
    HL7_v2_VMR_V1::RegisterVMR();
    ValuePanels = std::make_unique<TFixtureValuePanels>();
    TQDADLManagerSetup setup;
    setup.CacheFolder = Cache.Path() + "/";
    Store = MakeRef<TQDADLManager>(std::move(setup));
    Store->AddQDArchetype(Fixture(), false);
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Shown.push_back(text); });
  }
  void TearDown() override {
    SetMessageBoxHook({});
    ValuePanels.reset();
    Store = nullptr;
    HL7_v2_VMR_V1::UnregisterVMRPackage();
    ReleaseOCLRegistry();
    TBuilderTest::TearDown();
  }

  // A fresh copy of the fixture document.
  static TRef<IArchetypeCollection> Fixture() {
    TRef<IArchetypeCollection> collection = TArchetypeCollection::Create();
    collection->LoadFromString(archetype_ui_fixtures::kBPArchetypeXML, "");
    return collection;
  }
  // A box that looks archetype roots up in the test's store.
  std::unique_ptr<TQDArchetypeEditorBox> NewBox() {
    auto box = std::make_unique<TQDArchetypeEditorBox>();
    box->SetArchetypeStore(TRef<IQDADLManager>(Store.get()));
    box->resize(900, 600);
    return box;
  }
  static TRef<IArchetypedMessageReader> Reader(const std::string& message) {
    TRef<IArchetypedMessageReader> reader = NewArchetypedMessageReader();
    reader->ReadHL7String(message, 0);
    return reader;
  }
  // Types `text` into the element's panel as a user would, the change reported at once.
  static void Enter(TArchetypePanel& root, const std::string& localCode, const std::string& text) {
    TDataElementPanel* panel = ElementPanel(root, localCode);
    ASSERT_NE(panel, nullptr) << localCode;
    TRef<IInterface> segment;
    ASSERT_TRUE(THL7ComboBase::SegmentFromString("OBX", "OBX|1|ST|||" + text, segment));
    panel->SetFromOBX(Supports<IOBX>(segment));
    panel->ValueChanged(panel);
  }
  // The box built into a new builder of `kind` (the PIT display off, so that the message holds
  // only what the panels wrote), as message text.
  static std::string Build(TQDArchetypeEditorBox& box, TResultingMessage kind,
                           const std::function<void(IQDBuildResult&)>& settings = {}) {
    TRef<THL7ResultBuilder> builder =
        THL7ResultBuilder::CreateForEngine(box.Collection(), TMetadataType::mdQDXML, kind);
    builder->SetAddPITDisplay(false);
    if (settings) settings(*builder);
    box.BuildResult(TRef<IQDBuildResult>(builder.get()), "");
    return builder->GetEditedMessage();
  }
  // The segments of `message` from the first one named `from` on, each ending in "\r".
  static std::string From(const std::string& message, const std::string& from) {
    const std::size_t at = message.find("\r" + from + "|");
    return at == std::string::npos ? std::string() : message.substr(at + 1);
  }
  // The lines of `message` whose segment is `name`, each ending in "\r".
  static std::string Lines(const std::string& message, const std::string& name) {
    std::string lines;
    std::size_t start = 0;
    while (start < message.size()) {
      std::size_t end = message.find('\r', start);
      if (end == std::string::npos) end = message.size();
      const std::string line = message.substr(start, end - start);
      if (line.rfind(name + "|", 0) == 0) lines += line + "\r";
      start = end + 1;
    }
    return lines;
  }

  std::unique_ptr<TFixtureValuePanels> ValuePanels;
  ScopedFolder Cache{"editor-box-store"};
  TRef<TQDADLManager> Store;
  std::vector<std::string> Shown;
};

}  // namespace halyard
