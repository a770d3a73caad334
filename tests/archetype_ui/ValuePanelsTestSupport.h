// A scratch archetype whose elements the value-panel tests add one by one, the editor box and
// controller the panels are made for, and the result builder their OBX segments go into.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>

#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeConstraints.h"
#include "archetype/ArchetypeDefinition.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypeOntology.h"
#include "archetype/ArchetypeTerms.h"
#include "archetype/RegisterArchetype.h"
#include "archetype_ui/ArchetypeUIRegistration.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/tree/ArchetypePanel.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "parsers/RegisterParsers.h"
#include "terminology/SnomedCTParser.h"
#include "ui/UiTestSupport.h"

namespace halyard {

// Field `n` of an ER7 segment line ("" past the end).
inline std::string ER7Field(const std::string& line, int n) {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    start = line.find('|', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return line.substr(start, line.find('|', start) - start);
}

class TValuePanelTest : public testing::Test {
 protected:
  TValuePanelTest() { EnsureApplication(); }
  void SetUp() override {
    RegisterHL7();
    RegisterSnomedCTParser();
    // The date-entry grammar the date edits read dates with.
    RegisterParsers();
    Framework = std::make_unique<TUiFramework>([this] {
      RegisterConfig();
      RegisterArchetype();
      RegisterArchetypeUI();
      BeforeStart();
    });
    Archetype = Doc->Add("QD-TEST.value_panels.v1");
    Box = std::make_unique<QWidget>();
    Box->resize(1000, 600);
    Controller = new TArchetypeUIController(Box.get());
  }
  // Further registrations a test needs before the framework starts.
  virtual void BeforeStart() {}
  void TearDown() override {
    Engine = nullptr;
    Box.reset();
    ReleaseFrameworkConfig();
    Framework.reset();
  }

  // A new element of the root group, its term in "en".
  TDataElement* AddElement(TcADLMatchType type, const std::string& code, const std::string& text) {
    TDataGroup* root = Archetype->Definition().RootNode();
    std::unique_ptr<TDataElement> element = root->NewElement();
    element->SetLocalCode(code);
    element->SetADLMatchType(type);
    Archetype->Ontology().TerminologyDefinition().AddTermDefinition(code, "en", text, "", "", "");
    TDataElement* made = element.get();
    root->addDataItem(std::move(element));
    return made;
  }
  template <class T>
  T* TypedDomain(TDataElement* element) {
    return dynamic_cast<T*>(element->DomainDataType());
  }

  // The panel the element's data type names, read and past its construction guard.
  template <class T>
  T* PanelFor(TDataElement* element, const std::string& className = "") {
    TArchetypePanelArgs args;
    args.Box = Box.get();
    args.Parent = Box.get();
    args.Controller = Controller;
    const std::string name =
        className.empty() ? element->DomainDataType()->EditorClassName() : className;
    TArchetypePanel* made = CreateArchetypePanel(name, args);
    T* panel = dynamic_cast<T*>(made);
    EXPECT_NE(panel, nullptr) << name;
    if (!panel) return nullptr;
    panel->ReadDataElement(element);
    panel->ProcessBroadcast(TBroadcastType::btAfterChange, "", TBroadcastData{}, "");
    return panel;
  }

  // The panel's result as OBX segment lines (a fresh builder each time).
  std::vector<std::string> Build(TArchetypePanel* panel, bool evenIfEmpty = false) {
    Engine = THL7ResultBuilder::CreateForEngine(Doc, TMetadataType::mdQDXML, TResultingMessage::rmORU);
    Engine->SetUseFullPath(false);
    panel->SetWriteHL7EvenIfEmpty(evenIfEmpty);
    panel->BuildResult(TRef<IQDBuildResult>(Engine.get()), "1");
    std::vector<std::string> lines;
    THL7EditingModelBase* model = Engine->GetModel();
    for (int i = 0; i < model->OBX_Count(); ++i)
      lines.push_back(THL7ComboBase::SegmentString("OBX", TRef<IInterface>(model->OBX(i).get())));
    return lines;
  }
  TRef<IOBX> LastOBX() {
    THL7EditingModelBase* model = Engine->GetModel();
    return model->OBX_Count() ? model->OBX(model->OBX_Count() - 1) : TRef<IOBX>();
  }
  static TRef<IOBX> OBXFrom(const std::string& line) {
    return Supports<IOBX>(THL7ComboBase::SegmentFromString("OBX", line));
  }
  static std::string Field(const std::string& line, int n) { return ER7Field(line, n); }

  std::unique_ptr<TUiFramework> Framework;
  TRef<IArchetypeCollection> Doc = TArchetypeCollection::Create();
  TArchetype* Archetype = nullptr;
  std::unique_ptr<QWidget> Box;
  TArchetypeUIController* Controller = nullptr;
  TRef<THL7ResultBuilder> Engine;
};

}  // namespace halyard
