// What the tests of the panels that change a form's shape share: one observation archetype
// whose items each test picks by local code, panels made straight under the root, the OBX
// segments a build wrote as "sub-ID type value" lines, and received nodes made by hand.
#pragma once

#include "StructurePanelTestSupport.h"

#include <QToolButton>

#include <string>
#include <vector>

#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/tree/ToolsPanel.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {
namespace paneltest {

inline constexpr const char* kShapeArchetypeID = "openEHR-EHR-OBSERVATION.shapetest.v1";

// Root OBSERVATION at0000 around `items`; terms at0000 to at0060 read "Term <code>", a few are
// bound to LOINC.
inline std::string ShapeArchetypeXML(const std::string& items, const std::string& archetypeID = kShapeArchetypeID) {
  std::string terms;
  for (int code = 0; code <= 60; ++code) {
    char localCode[16];
    std::snprintf(localCode, sizeof localCode, "at%04d", code);
    terms += std::string("<item localCode=\"") + localCode + "\"><text>Term " + localCode + "</text></item>";
  }
  return "<archetype useage=\"openEHR\" published=\"true\">"
         "<concept><identifier>" + archetypeID + "</identifier><text>Shape test</text>"
         "<nameOfCodingSystem>" + archetypeID + "</nameOfCodingSystem></concept>"
         "<description><submission><organisation><namespaceID>QDLAB</namespaceID></organisation>"
         "</submission><version>1</version></description>"
         "<definition><DataGroup openEHR=\"OBSERVATION\" id=\"at0000\" cardinalityLow=\"0\">" +
         items +
         "</DataGroup></definition>"
         "<ontology><termDefinitions><termDefinition language=\"en\">" + terms +
         "</termDefinition></termDefinitions>"
         "<termBindings><termBinding terminology=\"LN\">"
         "<binding localCode=\"at0013\" targetCode=\"8716-3\"/>"
         "</termBinding></termBindings></ontology></archetype>";
}

// A text element in the form the text test panel shows.
inline std::string TextElement(const std::string& code, const std::string& extra = "") {
  return "<DataElement openEHR=\"ELEMENT\" id=\"" + code + "\" elementType=\"mtString\" minOccur=\"0\" " + extra + "/>";
}

class ShapePanelTest : public StructurePanelTest {
 protected:
  void SetUp() override {
    StructurePanelTest::SetUp();
    Scratch = NewBuilder(nullptr);
  }
  void TearDown() override {
    Scratch = nullptr;
    StructurePanelTest::TearDown();
  }

  // The archetype of `items`, kept for the test's life.
  TArchetype* Load(const std::string& items) {
    TRef<IArchetypeCollection> collection = ArchetypesFromXML(ShapeArchetypeXML(items));
    Collections.push_back(collection);
    return collection->GetArchetype(0);
  }
  static TDataItem* FindItem(TDataItem* from, const std::string& code) {
    if (from->LocalCode() == code) return from;
    if (auto* group = dynamic_cast<TDataGroup*>(from)) {
      for (int i = 0; i < group->Count(); ++i) {
        if (TDataItem* found = FindItem(group->DataItem(i), code)) return found;
      }
    }
    return nullptr;
  }
  TDataGroup* Group(TArchetype* archetype, const std::string& code) {
    return dynamic_cast<TDataGroup*>(FindItem(archetype->Definition().RootNode(), code));
  }
  TDataElement* Element(TArchetype* archetype, const std::string& code) {
    return dynamic_cast<TDataElement*>(FindItem(archetype->Definition().RootNode(), code));
  }

  // A panel of the class straight under the root, bound to the group and started as the box's
  // load starts it.
  template <class T>
  T* GroupPanel(const std::string& className, TDataGroup* group) {
    auto* panel = dynamic_cast<T*>(Root->AddPanel(className));
    EXPECT_NE(panel, nullptr);
    panel->ReadDataGroup(group);
    AfterChange(2);
    return panel;
  }
  template <class T>
  T* ElementPanel(const std::string& className, TDataElement* element) {
    auto* panel = dynamic_cast<T*>(Root->AddPanel(className));
    EXPECT_NE(panel, nullptr);
    panel->ReadDataElement(element);
    AfterChange(2);
    return panel;
  }

  // Every OBX the build wrote: "sub-ID type value", the value an ST's text or a CE's code.
  static std::vector<std::string> Written(const TRef<IQDBuildResult>& engine) {
    std::vector<std::string> lines;
    THL7EditingModelBase* model = engine->GetModel();
    for (std::int32_t i = 0; i < model->OBX_Count(); ++i) {
      TRef<IOBX> obx = model->OBX(i);
      std::string value;
      TRef<IInterface> raw = obx->GetObservation_Value(0);
      if (TRef<IHL7CE> ce = Supports<IHL7CE>(raw)) {
        value = ce->GetIdentifier();
      } else if (TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(raw)) {
        value = simple->GetSimpleTypeValue(false);
      }
      lines.push_back(obx->GetObservation_SubID() + " " + obx->GetValue_Type() + " " + value);
    }
    return lines;
  }
  std::vector<std::string> BuildAt(TArchetypePanel* panel, const std::string& level,
                                   THl7Style style = THl7Style::hsQD) {
    TRef<IQDBuildResult> engine = NewBuilder(nullptr);
    engine->SetHL7Style(style);
    panel->BuildResult(engine, level);
    return Written(engine);
  }

  // Received nodes: a text OBX, and a structural node over children.
  std::unique_ptr<TArchetypeNode> TextNode(const std::string& text) {
    TRef<IOBX> obx = Scratch->GetModel()->AddOBX();
    obx->SetValue_Type("ST");
    Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))->SetSimpleTypeValue(text);
    return std::make_unique<TArchetypeNode>(TRef<IInterface>(obx.get()), "OBX", "1");
  }
  static std::unique_ptr<TArchetypeNode> Structural(std::vector<std::unique_ptr<TArchetypeNode>> children = {}) {
    auto node = std::make_unique<TArchetypeNode>(nullptr, "", "");
    for (auto& child : children) node->AddChild(std::move(child));
    return node;
  }
  template <class... TNodes>
  static std::unique_ptr<TArchetypeNode> Over(TNodes... children) {
    std::vector<std::unique_ptr<TArchetypeNode>> list;
    (list.push_back(std::move(children)), ...);
    return Structural(std::move(list));
  }

  // The texts the text panels under `panel` show, in tree order.
  static std::vector<std::string> Texts(TArchetypePanel* panel) {
    std::vector<std::string> texts;
    CollectTexts(panel, texts);
    return texts;
  }
  static void CollectTexts(TArchetypePanel* panel, std::vector<std::string>& texts) {
    if (auto* text = dynamic_cast<TTextTestPanel*>(panel)) texts.push_back(text->Text());
    for (TArchetypePanel* child : panel->PanelList()) CollectTexts(child, texts);
  }
  // The first text panel under `panel`.
  static TTextTestPanel* FirstText(TArchetypePanel* panel) {
    if (auto* text = dynamic_cast<TTextTestPanel*>(panel)) return text;
    for (TArchetypePanel* child : panel->PanelList()) {
      if (TTextTestPanel* found = FirstText(child)) return found;
    }
    return nullptr;
  }

  TRef<IQDBuildResult> Scratch;
};

}  // namespace paneltest
}  // namespace halyard
