// What the panel base tests share: a running framework with the virtual medical record for the
// archetype's rules, an application for the widgets, a small archetype built in the test, and
// test panels that record what the base asks of them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeDefinition.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypeRuleSupport.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/tree/ArchetypePanel.h"
#include "core/StringList.h"
#include "html/matrix/UCumulativeSpecification.h"
#include "gello/GelloDebugHandOver.h"
#include "ocl/ebOCLNumbers.h"
#include "ui/UiTestSupport.h"

namespace halyard::archetypeuitest {

inline constexpr const char* kPanelsArchetypeID = "openEHR-EHR-OBSERVATION.panels.v1";
inline constexpr const char* kTestElementPanel = "TTestElementPanel";
inline constexpr const char* kTestGroupPanel = "TTestGroupPanel";

// An element panel whose value the test sets; it counts the calls the base makes.
class TTestElementPanel : public TArchetypePanel {
 public:
  explicit TTestElementPanel(const TArchetypePanelArgs& args) : TArchetypePanel(args) {
    ControlPanel()->resize(ControlPanel()->width(), 21);
    UpdateSizeFromChild();
  }

  TRef<IOCLAny> GetOCLValue() override {
    if (!Value) return TArchetypePanel::GetOCLValue();
    return TRef<IOCLAny>(MakeRef<TOCLInteger>(*Value).get());
  }
  bool HaveData() override { return Value.has_value(); }
  void Recalculate(bool) override { ++Recalculations; }
  void Clear() override {
    ++Clears;
    Value.reset();
  }
  void InitialiseValue() override { ++Initialisations; }
  void SetCalculatedValue(const TRef<IOCLAny>& value) override { Calculated = value; }
  void UpdateEditState(TValidationState state) override { EditState = state; }
  void BuildOwnResult(const TRef<IQDBuildResult>&, const std::string& level) override {
    if (Written) Written->push_back(level);
  }
  void ProcessBroadcast(TBroadcastType id, const std::string& stringData, const TBroadcastData& data,
                        const std::string& level) override {
    if (Broadcasts) Broadcasts->push_back(level);
    TArchetypePanel::ProcessBroadcast(id, stringData, data, level);
  }
  // What a user's typing does.
  void Type(std::int64_t value) {
    Value = value;
    ValueChanged(this);
  }

  std::optional<std::int64_t> Value;
  int Recalculations = 0;
  int Clears = 0;
  int Initialisations = 0;
  TRef<IOCLAny> Calculated;
  std::optional<TValidationState> EditState;
  std::vector<std::string>* Written = nullptr;
  std::vector<std::string>* Broadcasts = nullptr;
};

// A group panel that makes a test panel for every item of its group, groups and elements alike.
class TTestGroupPanel : public TTestElementPanel {
 public:
  explicit TTestGroupPanel(const TArchetypePanelArgs& args) : TTestElementPanel(args) {
    ControlPanel()->resize(ControlPanel()->width(), 1);
    UpdateSizeFromChild();
  }
  void ReadDataGroup(TDataGroup* group) override {
    TArchetypePanel::ReadDataGroup(group);
    SetBubbleEventUp(group->BubbleEventsUp());
    for (int i = 0; i < group->Count(); ++i) {
      TDataItem* item = group->DataItem(i)->DeReference();
      if (auto* element = dynamic_cast<TDataElement*>(item)) {
        AddPanel(kTestElementPanel)->ReadDataElement(element);
      } else {
        AddPanel(kTestGroupPanel)->ReadDataGroup(dynamic_cast<TDataGroup*>(item));
      }
    }
  }
};

inline void RegisterTestPanels() {
  RegisterArchetypePanelClass<TTestElementPanel>(kTestElementPanel);
  RegisterArchetypePanelClass<TTestGroupPanel>(kTestGroupPanel);
}

// The framework, the record access the rules need and the application for the widgets.
class PanelTest : public ArchetypeRuleTest {
 protected:
  void SetUp() override {
    ArchetypeRuleTest::SetUp();
    EnsureApplication();
    RegisterTestPanels();
    Document = FromArchetypes(std::string("<archetype><concept><identifier>") + kPanelsArchetypeID +
                              "</identifier><text>Panels</text></concept><definition>"
                              "<DataGroup openEHR=\"OBSERVATION\" id=\"at0000\"/></definition></archetype>");
    Archetype = Document->GetArchetype(0);
    Root = dynamic_cast<TDataGroup*>(Archetype->Definition().RootNode()->DataItem(0));
    Box = new QWidget;
    Box->resize(600, 400);
    Controller.SetArchetypeContainer(Box);
  }
  void TearDown() override {
    RegisterGelloDebugHandler(nullptr);
    delete Top;
    Top = nullptr;
    delete Box;
    Box = nullptr;
    Archetype = nullptr;
    Document = nullptr;
    ArchetypeRuleTest::TearDown();
  }

  // A group or an element added to `parent`.
  TDataGroup* Group(TDataGroup* parent, const std::string& name, const std::string& code) {
    std::unique_ptr<TDataGroup> group = parent->NewGroup();
    group->SetOpenEHRName(name);
    group->SetLocalCode(code);
    TDataGroup* made = group.get();
    parent->addDataItem(std::move(group));
    return made;
  }
  TDataElement* Element(TDataGroup* parent, const std::string& code) {
    std::unique_ptr<TDataElement> element = parent->NewElement();
    element->SetOpenEHRName("ELEMENT");
    element->SetLocalCode(code);
    element->CreateDomainDataType(TcADLMatchType::mtIntegerRange);
    TDataElement* made = element.get();
    parent->addDataItem(std::move(element));
    return made;
  }
  // A rule with a program; what it answers is the debug handler's.
  void Rule(TConstraint& rule, const std::string& body = "true") {
    rule.SetLanguage(kGelloLanguage);
    rule.SetSourceText(body);
  }
  // Every rule answers through the debugger: `answer` gets the rule's node identifier
  // ("<archetype>:<code>@isVisible") and gives the result, or raises.
  void AnswerRules(std::function<TRef<IOCLAny>(const std::string& nodeID)> answer) {
    Archetype->SetDebugging(true);
    RegisterGelloDebugHandler([this, answer](TStringList&, const TRef<IOCLAny>&, const TRef<IRTTIGlobals>&,
                                             const std::string& contextID, bool) {
      RuleRuns.push_back(contextID);
      return answer(contextID);
    });
  }
  static std::string NodeID(const std::string& code, const char* hook) {
    return std::string(kPanelsArchetypeID) + ":" + code + hook;
  }

  // The tree as the box makes it: a root panel without an item, a container, and the archetype
  // root's panel built from the definition.
  TTestGroupPanel* Build() {
    Top = new TTestGroupPanel({Box, nullptr, Box, &Controller});
    Top->resize(Box->width(), Top->height());
    auto* container = dynamic_cast<TTestGroupPanel*>(Top->AddPanel(kTestGroupPanel));
    container->SetPanelClassName(kArchetypeContainerPanelClass);
    auto* archetypeRoot = dynamic_cast<TTestGroupPanel*>(container->AddPanel(kTestGroupPanel));
    archetypeRoot->ReadDataGroup(Root);
    return archetypeRoot;
  }
  void AfterChange(int levelOfDetail = 2) {
    TBroadcastData data;
    data.Value = levelOfDetail;
    Top->ProcessBroadcast(TBroadcastType::btAfterChange, "", data, "");
  }
  // The panel standing for `item`, found below the top.
  template <class T = TTestElementPanel>
  T* PanelOf(const TDataItem* item) {
    return dynamic_cast<T*>(Find(Top, item));
  }

  // Made once the application exists.
  QWidget* Box = nullptr;
  TArchetypeUIController Controller;
  TRef<IArchetypeCollection> Document;
  TArchetype* Archetype = nullptr;
  TDataGroup* Root = nullptr;
  TTestGroupPanel* Top = nullptr;
  std::vector<std::string> RuleRuns;

 private:
  static TArchetypePanel* Find(TArchetypePanel* panel, const TDataItem* item) {
    if (!panel) return nullptr;
    if (panel->DataItem() == item) return panel;
    for (TArchetypePanel* child : panel->PanelList()) {
      if (TArchetypePanel* found = Find(child, item)) return found;
    }
    return nullptr;
  }
};

// A result builder without an editing model: it only keeps the notes the panels write.
class TNotesOnlyBuildResult : public TebInterfacedObject, public virtual IQDBuildResult {
 public:
  TStringList* GetNotes() override { return &Notes; }
  void AddCommentLOINC(const TRef<IHL7CE>&) override {}
  bool GetAddPITDisplay() override { return false; }
  int GetCommentIndex() override { return 0; }
  TRef<ICumulativeSpecification> GetCumulativeSpecification() override { return nullptr; }
  TRef<IArchetypeCollection> GetDataEngine() override { return nullptr; }
  TMetadataType GetDataType() override { return TMetadataType::mdQDXML; }
  std::string GetEditedMessage() override { return {}; }
  bool GetForUIGeneration() override { return false; }
  THl7Style GetHL7Style() override { return THl7Style::hsQD; }
  std::string GetLevel() override { return {}; }
  THL7EditingModelBase* GetModel() override { return nullptr; }
  std::string GetPreferredLanguage() override { return "en"; }
  std::string GetPreferredTerminology() override { return "SNOMED-CT"; }
  bool GetUseArchetypeHash() override { return false; }
  bool GetUseATCodes() override { return false; }
  bool GetUseFullPath() override { return false; }
  bool GetUseRPForHeader() override { return true; }
  bool GetWriteHL7EvenIfEmpty() override { return false; }
  bool GetReading() override { return false; }
  void SetReading(bool) override {}
  void LoadDefaults() override {}
  void RetrieveEditedMessage(THL7ComboBase&) override {}
  void SetAddPITDisplay(bool) override {}
  void SetCommentIndex(int) override {}
  void SetForUIGeneration(bool) override {}
  void SetHL7Style(THl7Style) override {}
  void SetLevel(const std::string&) override {}
  void SetNotes(TStringList*) override {}
  void SetPreferredLanguage(const std::string&) override {}
  void SetPreferredTerminology(const std::string&) override {}
  void SetUseArchetypeHash(bool) override {}
  void SetUseATCodes(bool) override {}
  void SetUseFullPath(bool) override {}
  void SetUseRPForHeader(bool) override {}
  void SetWriteHL7EvenIfEmpty(bool) override {}

  TStringList Notes;
};

inline TRef<IOCLAny> BooleanAnswer(TRTTIExtendedBoolean value) {
  if (value == rtti_true) return TRef<IOCLAny>(OCLBooleanTrue().get());
  if (value == rtti_false) return TRef<IOCLAny>(OCLBooleanFalse().get());
  return TRef<IOCLAny>(OCLBooleanUnknown().get());
}

}  // namespace halyard::archetypeuitest
