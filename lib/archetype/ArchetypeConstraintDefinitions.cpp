#include "archetype/ArchetypeConstraintDefinitions.h"

#include <cstdint>

#include "XML/XMLLite.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeOntology.h"
#include "archetype/ArchetypeTerms.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

namespace {

const std::vector<TArchetypeColumn> kDefinitionColumns = {{"acCode", 255, "Local Code", 5},
                                                          {"Language_Code", 20, "Lang.", 5},
                                                          {"Text", 255, "", 50},
                                                          {"Description", 255, "", 70}};

const std::vector<TArchetypeColumn> kBindingColumns = {{"acCode", 255, "Local Code", 5},
                                                       {"Terminology", 100, "Terminology", 30},
                                                       {"Terminology_Query", 255, "", 100}};

constexpr const char* kDefinitionOrder = "acCode";
constexpr const char* kBindingOrder = "acCode;Terminology";

}  // namespace

TConstraintDefinitionManager::TConstraintDefinitionManager(IArchetypeCollection* container,
                                                           TArchetype* archetype)
    : TADLBase(container, archetype),
      FConstraintDefinition(kDefinitionColumns),
      FConstraintDefinition_Search(FConstraintDefinition, kDefinitionOrder),
      FConstraintBinding(kBindingColumns),
      FConstraintBindingView(FConstraintBinding, kBindingOrder) {}

TConstraintDefinitionManager::~TConstraintDefinitionManager() = default;

void TConstraintDefinitionManager::AddConstraintDefinition(const std::string& localCode,
                                                           const std::string& language,
                                                           const std::string& text,
                                                           const std::string& description) {
  FConstraintDefinition.Append({localCode, language, text, description});
}

void TConstraintDefinitionManager::AddConstraintBinding(const std::string& localCode,
                                                        const std::string& terminology,
                                                        const std::string& constraint) {
  FConstraintBinding.Append({localCode, terminology, constraint});
}

bool TConstraintDefinitionManager::ExpandConstraintDefinition(const std::string& code,
                                                              const TRef<IHL7CE>& ce) {
  TArchetype* archetype = GetArchetype();
  if (!archetype) throw EAssertionFailed(kArchetypeIsNil);
  const std::string language = archetype->Ontology().TerminologyDefinition().PreferredLanguage();
  ce->SetIdentifier(code);
  const int row = FConstraintDefinition_Search.Locate({cdACCode, cdLanguage}, {code, language});
  if (row < 0) return false;
  ce->SetIdentifier(FConstraintDefinition.Value(row, cdACCode));
  ce->SetText(FConstraintDefinition.Value(row, cdText));
  ce->SetNameOfCodingSystem(kLocalCodingSystem);
  return true;
}

bool TConstraintDefinitionManager::ExtractTerminologyQuery(const std::string& localCode,
                                                           const std::string& terminology,
                                                           std::string& queryString) {
  queryString.clear();
  const int row = FConstraintBindingView.Locate({cbACCode, cbTerminology}, {localCode, terminology});
  if (row < 0) return false;
  queryString = FConstraintBinding.Value(row, cbQuery);
  return true;
}

std::string TConstraintDefinitionManager::NextACCode() {
  std::int64_t highest = 1;
  for (int row : FConstraintDefinition_Search.Rows()) {
    const std::string code = FConstraintDefinition.Value(row, cdACCode);
    int number = -1;
    if (code.size() < 2 || !TryStrToInt(std::string_view(code).substr(2), number)) number = -1;
    if (number > highest) highest = number;
  }
  std::string digits = std::to_string(highest + 1);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "ac" + digits;
}

void TConstraintDefinitionManager::LoadFromXML(TXMLNode* node) {
  if (TXMLNode* definitions = node->NodeByName("constraintDefinitions")) {
    const TXMLNodeList* groups = definitions->Nodes();
    for (int g = 0; groups && g < groups->ElementCount(); ++g) {
      TXMLNode* group = groups->GetElement(g);
      if (group->Name() != "constraintDefinition") continue;
      const std::string language = NodeAttribute(group, "language");
      const TXMLNodeList* items = group->Nodes();
      for (int i = 0; items && i < items->ElementCount(); ++i) {
        TXMLNode* item = items->GetElement(i);
        const std::string code = NodeAttribute(item, "localCode");
        if (code.empty()) continue;
        FConstraintDefinition.Append({code, language, ExtractStringFromNode(item->NodeByName("text")),
                                      ExtractStringFromNode(item->NodeByName("description"))});
      }
    }
  }
  if (TXMLNode* bindings = node->NodeByName("constraintBindings")) {
    const TXMLNodeList* groups = bindings->Nodes();
    for (int g = 0; groups && g < groups->ElementCount(); ++g) {
      TXMLNode* group = groups->GetElement(g);
      if (group->Name() != "constraintBinding") continue;
      const std::string terminology = NodeAttribute(group, "terminology");
      const TXMLNodeList* items = group->Nodes();
      for (int i = 0; items && i < items->ElementCount(); ++i) {
        TXMLNode* item = items->GetElement(i);
        if (item->Name() != "binding") continue;
        const std::string code = NodeAttribute(item, "localCode");
        if (code.empty()) continue;
        FConstraintBinding.Append(
            {code, terminology, ExtractStringFromNode(item->NodeByName("constraint"))});
      }
    }
  }
}

// A row with an empty language or terminology gets a group of its own with an empty attribute,
// written first; readers give it back the same.
void TConstraintDefinitionManager::SaveToXML(TXMLNode* node) {
  TXMLNode* definitions = node->NodeNew("constraintDefinitions");
  TXMLNode* group = nullptr;
  std::string groupLanguage;
  FConstraintDefinition_Search.SetOrder("Language_Code;acCode");
  for (int row : FConstraintDefinition_Search.Rows()) {
    const std::string language = FConstraintDefinition.Value(row, cdLanguage);
    if (!group || language != groupLanguage) {
      group = definitions->NodeNew("constraintDefinition");
      group->AttributeAdd("language", language);
      groupLanguage = language;
    }
    TXMLNode* item = group->NodeNew("item");
    item->AttributeAdd("localCode", FConstraintDefinition.Value(row, cdACCode));
    item->NodeNew("text")->SetValueAsString(FConstraintDefinition.Value(row, cdText));
    item->NodeNew("description")->SetValueAsString(FConstraintDefinition.Value(row, cdDescription));
  }
  FConstraintDefinition_Search.SetOrder(kDefinitionOrder);
  TXMLNode* bindings = node->NodeNew("constraintBindings");
  group = nullptr;
  std::string groupTerminology;
  FConstraintBindingView.SetOrder("Terminology;acCode");
  for (int row : FConstraintBindingView.Rows()) {
    const std::string terminology = FConstraintBinding.Value(row, cbTerminology);
    if (!group || terminology != groupTerminology) {
      group = bindings->NodeNew("constraintBinding");
      group->AttributeAdd("terminology", terminology);
      groupTerminology = terminology;
    }
    TXMLNode* binding = group->NodeNew("binding");
    binding->AttributeAdd("localCode", FConstraintBinding.Value(row, cbACCode));
    binding->NodeNew("constraint")->SetValueAsString(FConstraintBinding.Value(row, cbQuery));
  }
  FConstraintBindingView.SetOrder(kBindingOrder);
}

void TConstraintDefinitionManager::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> definitions = object->AddObject("constraintDefinitions");
  const TRef<IJSONObject> bindings = object->AddObject("constraintBindings");
  TRef<IJSONArray> groups;
  TRef<IJSONArray> items;
  std::string groupLanguage;
  FConstraintDefinition_Search.SetOrder("Language_Code;acCode");
  for (int row : FConstraintDefinition_Search.Rows()) {
    const std::string language = FConstraintDefinition.Value(row, cdLanguage);
    if (!groups) groups = definitions->AddArray("constraintDefinition");
    if (!items || language != groupLanguage) {
      const TRef<IJSONObject> group = groups->AddObject();
      group->Add("language", language);
      items = group->AddArray("definitions");
      groupLanguage = language;
    }
    const TRef<IJSONObject> item = items->AddObject();
    item->Add("localCode", FConstraintDefinition.Value(row, cdACCode));
    item->Add("text", FConstraintDefinition.Value(row, cdText));
    item->Add("description", FConstraintDefinition.Value(row, cdDescription));
  }
  FConstraintDefinition_Search.SetOrder(kDefinitionOrder);
  groups = nullptr;
  items = nullptr;
  std::string groupTerminology;
  FConstraintBindingView.SetOrder("Terminology;acCode");
  for (int row : FConstraintBindingView.Rows()) {
    const std::string terminology = FConstraintBinding.Value(row, cbTerminology);
    if (!groups) groups = bindings->AddArray("constraintBinding");
    if (!items || terminology != groupTerminology) {
      const TRef<IJSONObject> group = groups->AddObject();
      group->Add("terminology", terminology);
      items = group->AddArray("bindings");
      groupTerminology = terminology;
    }
    const TRef<IJSONObject> item = items->AddObject();
    item->Add("localCode", FConstraintBinding.Value(row, cbACCode));
    item->Add("constraint", FConstraintBinding.Value(row, cbQuery));
  }
  FConstraintBindingView.SetOrder(kBindingOrder);
}

void TConstraintDefinitionManager::LoadFromJSON(const TRef<IJSONObject>& object) {
  if (const TRef<IJSONObject> definitions = object->ObjectByName("constraintDefinitions")) {
    if (const TRef<IJSONArray> groups = definitions->ArraybyName("constraintDefinition")) {
      for (int g = 0; g < groups->GetCount(); ++g) {
        const TRef<IJSONObject> group = JSONElementObject(groups, g);
        const std::string language = group->GetMemberString("language");
        const TRef<IJSONArray> items = group->ArraybyName("definitions");
        for (int i = 0; items && i < items->GetCount(); ++i) {
          const TRef<IJSONObject> item = JSONElementObject(items, i);
          const std::string code = item->GetMemberString("localCode");
          if (code.empty()) continue;
          const std::string text = Trim(item->GetMemberString("text"));
          FConstraintDefinition.Append(
              {code, language, text, Trim(item->GetMemberStringDef("description", ""))});
        }
      }
    }
  }
  if (const TRef<IJSONObject> bindings = object->ObjectByName("constraintBindings")) {
    if (const TRef<IJSONArray> groups = bindings->ArraybyName("constraintBinding")) {
      for (int g = 0; g < groups->GetCount(); ++g) {
        const TRef<IJSONObject> group = JSONElementObject(groups, g);
        const std::string terminology = group->GetMemberString("terminology");
        const TRef<IJSONArray> items = group->ArraybyName("bindings");
        for (int i = 0; items && i < items->GetCount(); ++i) {
          const TRef<IJSONObject> item = JSONElementObject(items, i);
          const std::string code = item->GetMemberString("localCode");
          if (code.empty()) continue;
          FConstraintBinding.Append(
              {code, terminology, Trim(item->GetMemberString("constraint"))});
        }
      }
    }
  }
}

}  // namespace halyard
