#include "archetype/ArchetypeTerms.h"

#include <cstdint>

#include "XML/XMLLite.h"
#include "archetype/Archetype.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/structures/HL7SnomedCodingSystem.h"
#include "hl7/util/HL7UtilMessages.h"
#include "terminology/ebSMTypes.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace {

const std::vector<TArchetypeColumn> kTermDefinitionColumns = {
    {"atCode", 255, "Local Code", 5},   {"Language_Code", 20, "Lang.", 5},
    {"Text", 255, "", 25},              {"Description", 250, "", 70},
    {"Quality_Control", 20, "Quality Control", 0}, {"Provenance", 20, "", 0}};

const std::vector<TArchetypeColumn> kTermBindingColumns = {
    {"atCode", 255, "Local Code", 5}, {"Terminology", 100, "", 15},
    {"Code", 255, "", 40},            {"Text", 255, "", 50}};

constexpr const char* kDefinitionSearchOrder = "atCode";
constexpr const char* kDefinitionWrittenOrder = "atCode;Language_Code";
constexpr const char* kBindingSearchOrder = "atCode;Terminology";

std::string PadCode(std::int64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return digits;
}

void NormaliseSnomed(const TRef<IHL7CE>& ce) { ConvertSnomedCodingSystem(ce, true); }

// Values go out whole (line breaks kept), without the blanks around them that readers drop.
std::string Written(const std::string& value) { return Trim(value); }

}  // namespace

std::string TerminologyStorageName(const std::string& terminology) {
  // Names are written without the blanks around them, so they are compared that way too.
  return Trim(terminology) == kLOINCName ? std::string(kLOINCCodingSystem) : terminology;
}

TTermDefinitionManager::TTermDefinitionManager(IArchetypeCollection* container,
                                               TArchetype* archetype)
    : TADLBase(container, archetype),
      FTermDefinition(kTermDefinitionColumns),
      FTermDefinition_Search(FTermDefinition, kDefinitionSearchOrder),
      FTermBinding(kTermBindingColumns),
      FTermBinding_Search(FTermBinding, kBindingSearchOrder) {}

TTermDefinitionManager::~TTermDefinitionManager() = default;

int TTermDefinitionManager::NewDefinitionRow(std::vector<std::string> values) {
  if (!FReadExisting && !values.empty() && values[tdATCode].empty()) values[tdATCode] = NextATCode();
  return FTermDefinition.Append(values);
}

void TTermDefinitionManager::AddTermDefinition(const std::string& localCode,
                                               const std::string& language,
                                               const std::string& text,
                                               const std::string& description,
                                               const std::string& qualityControl,
                                               const std::string& provenance) {
  FTermDefinition.Append({localCode, language, text, description, qualityControl, provenance});
}

void TTermDefinitionManager::AddTermBinding(const std::string& localCode,
                                            const std::string& terminology,
                                            const std::string& targetCode,
                                            const std::string& termDefinitionText) {
  FTermBinding.Append({localCode, terminology, targetCode, termDefinitionText});
}

std::string TTermDefinitionManager::InsertTermDefinition(const TRef<ISMConcept>& smConcept) {
  const std::string code = NextATCode();
  FTermDefinition.Append(
      {code, kDefaultTermLanguage, smConcept->PreferredName(), smConcept->FullySpecifiedName(), "", ""});
  FTermBinding.Append({code, kSnomedCTName, smConcept->ConceptID(), smConcept->FullySpecifiedName()});
  return code;
}

std::string TTermDefinitionManager::InsertTermDefinition(const std::string& description) {
  const std::string code = NextATCode();
  FTermDefinition.Append({code, kDefaultTermLanguage, description, description, "", ""});
  return code;
}

void TTermDefinitionManager::UpdateTermDefinitionDescription(const std::string& code,
                                                             const std::string& language,
                                                             const std::string& newDescription) {
  const std::string lang = language.empty() ? PreferredLanguage() : language;
  TArchetypeView view(FTermDefinition, "Language_Code;atCode");
  const int row = view.Locate({tdATCode, tdLanguage}, {code, lang});
  if (row < 0) return;
  TClientTable& table = FTermDefinition.Table();
  table.SetRecNo(row);
  table.Edit();
  try {
    table.SetAsString(tdDescription, newDescription);
    table.SetAsString(tdText, newDescription);
    table.Post();
  } catch (...) {
    table.Cancel();
    throw;
  }
}

bool TTermDefinitionManager::TermBindingExists(const std::string& code,
                                               const std::string& codingScheme) {
  for (int row = 0; row < FTermBinding.RowCount(); ++row)
    if (FTermBinding.Value(row, tbTerminology) == codingScheme &&
        FTermBinding.Value(row, tbCode) == code)
      return true;
  return false;
}

std::string TTermDefinitionManager::NextATCode() {
  std::int64_t highest = 0;
  for (int row : FTermDefinition_Search.Rows()) {
    const std::string code = FTermDefinition.Value(row, tdATCode);
    if (code.compare(0, FATCodePrefix.size(), FATCodePrefix) != 0 ||
        code.size() < FATCodePrefix.size())
      continue;
    int number = 0;
    if (TryStrToInt(std::string_view(code).substr(FATCodePrefix.size()), number) && number > highest)
      highest = number;
  }
  return FATCodePrefix + PadCode(highest + 1);
}

void TTermDefinitionManager::NewAtCodePrefix() {
  const std::size_t first = FATCodePrefix.find('_');
  if (first == std::string::npos) {
    FATCodePrefix += "_1_";
    return;
  }
  const std::size_t next = FATCodePrefix.find('_', first + 1);
  const std::string between =
      FATCodePrefix.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1);
  const std::int64_t number = static_cast<std::int64_t>(StrToIntDef(between, 0)) + 1;
  FATCodePrefix = FATCodePrefix.substr(0, first) + "_" + std::to_string(number) + "_";
}

void TTermDefinitionManager::AvailableLanguages(TStringList& list) {
  std::string last;
  bool haveLast = false;
  for (int row : FTermDefinition_Search.Rows()) {
    const std::string language = FTermDefinition.Value(row, tdLanguage);
    if (haveLast && language == last) continue;
    if (list.IndexOf(language) < 0) {
      list.Add(language);
      last = language;
      haveLast = true;
    }
  }
}

std::string TTermDefinitionManager::PreferredLanguage() {
  if (FDefaultlanguage.empty()) {
    std::string language = ArchetypeDefaultLanguage();
    FAvailableLanguages.Clear();
    AvailableLanguages(FAvailableLanguages);
    if ((language.empty() || FAvailableLanguages.IndexOf(language) < 0) &&
        FAvailableLanguages.Count() > 0)
      language = FAvailableLanguages[0];
    if (language.empty()) language = kDefaultTermLanguage;
    FDefaultlanguage = language;
  }
  return FDefaultlanguage;
}

void TTermDefinitionManager::SetPreferredlanguage(const std::string& language) {
  if (language == FDefaultlanguage) return;
  FAvailableLanguages.Clear();
  AvailableLanguages(FAvailableLanguages);
  if (FAvailableLanguages.IndexOf(language) >= 0) FDefaultlanguage = language;
}

int TTermDefinitionManager::LocateDefinition(const std::string& code) {
  return FTermDefinition_Search.Locate({tdATCode, tdLanguage}, {code, PreferredLanguage()});
}

int TTermDefinitionManager::LocateBinding(const std::string& code, const std::string& terminology) {
  return FTermBinding_Search.Locate({tbATCode, tbTerminology}, {code, terminology});
}

int TTermDefinitionManager::LocateBinding(const std::string& code) {
  return FTermBinding_Search.Locate({tbATCode}, {code});
}

std::string TTermDefinitionManager::TermDefinitionText(const std::string& code) {
  const int row = LocateDefinition(code);
  return row < 0 ? std::string() : FTermDefinition.Value(row, tdText);
}

std::string TTermDefinitionManager::TermDefinitionDescription(const std::string& code) {
  const int row = LocateDefinition(code);
  if (row < 0) return {};
  const std::string description = FTermDefinition.Value(row, tdDescription);
  return description.empty() ? FTermDefinition.Value(row, tdText) : description;
}

std::string TTermDefinitionManager::HelpTextForTerm(const std::string& code) {
  const int row = LocateDefinition(code);
  return row < 0 ? std::string() : FTermDefinition.Value(row, tdDescription);
}

void TTermDefinitionManager::FillPrimary(const TRef<IHL7CE>& ce, int bindingRow,
                                         const std::string& fallback) {
  ce->SetIdentifier(FTermBinding.Value(bindingRow, tbCode));
  const std::string text = FTermBinding.Value(bindingRow, tbText);
  ce->SetText(text.empty() ? fallback : text);
  ce->SetNameOfCodingSystem(FTermBinding.Value(bindingRow, tbTerminology));
}

bool TTermDefinitionManager::ExpandTermBinding(const std::string& code, const TRef<IHL7CE>& ce,
                                               const std::string& terminology) {
  bool result = false;
  const int definition = LocateDefinition(code);
  if (definition >= 0) {
    const std::string fallback = FTermDefinition.Value(definition, tdText);
    ce->SetAlternateText(fallback);
    int binding = LocateBinding(code, terminology);
    if (binding < 0) binding = LocateBinding(code);
    if (binding >= 0) {
      FillPrimary(ce, binding, fallback);
    } else {
      ce->SetIdentifier("");
      ce->SetText(fallback);
      ce->SetNameOfCodingSystem("");
    }
    ce->SetAlternateText("");
    result = binding >= 0;
  }
  if (ce->GetIdentifier().empty()) {
    ce->SetIdentifier(code);
    ce->SetNameOfCodingSystem(ArchetypeCodingSystemOf(GetArchetype()));
  }
  NormaliseSnomed(ce);
  return result;
}

bool TTermDefinitionManager::ExpandTermBindingPathology(const std::string& code,
                                                        const TRef<IHL7CE>& ce,
                                                        const std::string& terminology) {
  const int definition = LocateDefinition(code);
  if (definition < 0) {
    ce->SetIdentifier(code);
    ce->SetNameOfCodingSystem(ArchetypeCodingSystemOf(GetArchetype()));
    NormaliseSnomed(ce);
    return false;
  }
  const std::string fallback = FTermDefinition.Value(definition, tdText);
  ce->SetAlternateText(fallback);
  int loinc = LocateBinding(code, kLOINCName);
  if (loinc < 0) loinc = LocateBinding(code, kLOINCCodingSystem);
  bool last = loinc >= 0;
  if (loinc >= 0) {
    FillPrimary(ce, loinc, fallback);
    ce->SetNameOfCodingSystem(kLOINCCodingSystem);
  }
  bool found = loinc >= 0;
  if (!SameText(terminology, kLOINCCodingSystem)) {
    const int other = LocateBinding(code, terminology);
    last = other >= 0;
    if (other >= 0) {
      if (loinc >= 0) {
        ce->SetAlternateIdentifier(FTermBinding.Value(other, tbCode));
        ce->SetNameOfAlternateCodingSystem(FTermBinding.Value(other, tbTerminology));
      } else {
        FillPrimary(ce, other, fallback);
      }
      found = true;
    }
  }
  if (!found) {
    const int any = LocateBinding(code);
    last = any >= 0;
    if (any >= 0) {
      FillPrimary(ce, any, fallback);
      found = true;
    } else {
      ce->SetIdentifier("");
      ce->SetNameOfCodingSystem("");
      ce->SetText(fallback);
    }
  }
  ce->SetAlternateText("");
  if (!found) {
    ce->SetIdentifier(code);
    ce->SetNameOfCodingSystem(ArchetypeCodingSystemOf(GetArchetype()));
  }
  NormaliseSnomed(ce);
  return last;
}

bool TTermDefinitionManager::ExpandTermBindingOrdinal(const std::string& code,
                                                      const TRef<IHL7CE>& ce, int ordinalValue,
                                                      const std::string& terminology) {
  const std::string codingSystem = ArchetypeCodingSystemOf(GetArchetype());
  ce->SetIdentifier(code);
  ce->SetNameOfCodingSystem(codingSystem);
  ce->SetAlternateIdentifier(std::to_string(ordinalValue));
  ce->SetNameOfAlternateCodingSystem(kOrdinalCodingSystem);
  const int definition = LocateDefinition(code);
  if (definition < 0) return false;
  ce->SetText(FTermDefinition.Value(definition, tdText));
  ce->SetNameOfCodingSystem(codingSystem);
  const int binding = LocateBinding(code, terminology);
  if (binding < 0) return false;
  ce->SetIdentifier(FTermBinding.Value(binding, tbCode));
  const std::string text = FTermBinding.Value(binding, tbText);
  if (!text.empty()) ce->SetText(text);
  ce->SetNameOfCodingSystem(FTermBinding.Value(binding, tbTerminology));
  return true;
}

bool TTermDefinitionManager::ExpandTermDefinition(const std::string& code, const TRef<IHL7CE>& ce) {
  ce->SetIdentifier(code);
  const int row = LocateDefinition(code);
  if (row < 0) return false;
  ce->SetIdentifier(FTermDefinition.Value(row, tdATCode));
  ce->SetText(FTermDefinition.Value(row, tdText));
  ce->SetNameOfCodingSystem(kLocalCodingSystem);
  return true;
}

bool TTermDefinitionManager::ExpandTermDefinitionForOrdinal(const std::string& code,
                                                            const TRef<IHL7CE>& ce) {
  ce->SetIdentifier(code);
  const int row = LocateDefinition(code);
  if (row < 0) return false;
  ce->SetIdentifier(FTermDefinition.Value(row, tdATCode));
  const std::string description = FTermDefinition.Value(row, tdDescription);
  ce->SetText(description.empty() ? FTermDefinition.Value(row, tdText) : description);
  ce->SetNameOfCodingSystem(kLocalCodingSystem);
  return true;
}

bool TTermDefinitionManager::ExpandTermBindingList(const TRef<IHL7CEList>& ceList,
                                                   const std::string& terminology) {
  bool any = false;
  for (int i = 0; i < ceList->GetCount(); ++i) {
    const TRef<IHL7CE> ce = ceList->GetItem(i);
    if (ExpandTermBinding(ce->GetIdentifier(), ce, terminology)) any = true;
  }
  return any;
}

bool TTermDefinitionManager::ExpandTermBindingList(const TStringList& codeList,
                                                   const TRef<IHL7CEList>& ceList,
                                                   const std::string& terminology) {
  bool any = false;
  for (int i = 0; i < codeList.Count(); ++i)
    if (ExpandTermBinding(codeList[i], ceList->GetItem(i), terminology)) any = true;
  return any;
}

bool TTermDefinitionManager::ExpandTermDefinitionList(const TRef<IHL7CEList>& ceList) {
  bool any = false;
  for (int i = 0; i < ceList->GetCount(); ++i) {
    const TRef<IHL7CE> ce = ceList->GetItem(i);
    if (ExpandTermDefinition(ce->GetIdentifier(), ce)) any = true;
  }
  return any;
}

bool TTermDefinitionManager::ExpandTermDefinitionList(const TStringList& codeList,
                                                      const TRef<IHL7CEList>& ceList) {
  bool any = false;
  for (int i = 0; i < codeList.Count(); ++i)
    if (ExpandTermDefinition(codeList[i], ceList->GetItem(i))) any = true;
  return any;
}

void TTermDefinitionManager::AppendBinding(const TRef<IHL7CEList>& output, int row) {
  const TRef<IHL7CE> ce = output->GetItem(output->GetCount());
  ce->SetIdentifier(FTermBinding.Value(row, tbCode));
  ce->SetNameOfCodingSystem(FTermBinding.Value(row, tbTerminology));
  ce->SetText(FTermBinding.Value(row, tbText));
  NormaliseSnomed(ce);
}

bool TTermDefinitionManager::ExpandTermBindingAllCodeSystems(const std::string& code,
                                                             const TRef<IHL7CEList>& output) {
  bool any = false;
  for (int row : FTermBinding.Ordered(FTermBinding.Fields("Terminology;atCode"))) {
    if (FTermBinding.Value(row, tbATCode) != code) continue;
    AppendBinding(output, row);
    any = true;
  }
  return any;
}

bool TTermDefinitionManager::ExpandAllTermBindingAllCodeSystems(const TRef<IHL7CEList>& output) {
  bool any = false;
  for (int row : FTermBinding.Ordered(FTermBinding.Fields("Text;Terminology;atCode"))) {
    AppendBinding(output, row);
    any = true;
  }
  return any;
}

// ---- Persistence

std::vector<int> TTermDefinitionManager::DefinitionWriteOrder() {
  // Ordered by the values as they are written, so that what is read back sorts the same.
  std::vector<int> rows =
      FTermDefinition.Ordered(FTermDefinition.Fields("Language_Code;atCode"), true);
  FTermDefinition_Search.SetOrder(kDefinitionWrittenOrder);
  return rows;
}

std::vector<int> TTermDefinitionManager::BindingWriteOrder(const char* order) {
  return FTermBinding.Ordered(FTermBinding.Fields(order), true);
}

void TTermDefinitionManager::SaveToXML(TXMLNode* node) {
  node->AttributeAdd("atCodePrefix", FATCodePrefix);
  TXMLNode* definitions = node->NodeNew("termDefinitions");
  TXMLNode* group = nullptr;
  std::string groupLanguage;
  for (int row : DefinitionWriteOrder()) {
    const std::string language = Written(FTermDefinition.Value(row, tdLanguage));
    if (!group || language != groupLanguage) {
      group = definitions->NodeNew("termDefinition");
      group->AttributeAdd("language", language);
      groupLanguage = language;
    }
    TXMLNode* item = group->NodeNew("item");
    item->AttributeAdd("localCode", Written(FTermDefinition.Value(row, tdATCode)));
    item->NodeNew("text")->SetValueAsString(Written(FTermDefinition.Value(row, tdText)));
    item->NodeNew("description")->SetValueAsString(Written(FTermDefinition.Value(row, tdDescription)));
    item->NodeNew("provenance")->SetValueAsString(Written(FTermDefinition.Value(row, tdProvenance)));
    item->NodeNew("qualityControl")
        ->SetValueAsString(Written(FTermDefinition.Value(row, tdQualityControl)));
  }
  TXMLNode* bindings = node->NodeNew("termBindings");
  group = nullptr;
  std::string groupTerminology;
  for (int row : BindingWriteOrder("Terminology;atCode;Code")) {
    const std::string terminology = Written(FTermBinding.Value(row, tbTerminology));
    if (!group || terminology != groupTerminology) {
      group = bindings->NodeNew("termBinding");
      group->AttributeAdd("terminology", terminology);
      groupTerminology = terminology;
    }
    TXMLNode* binding = group->NodeNew("binding");
    binding->AttributeAdd("localCode", Written(FTermBinding.Value(row, tbATCode)));
    binding->AttributeAdd("targetCode", Written(FTermBinding.Value(row, tbCode)));
  }
}

void TTermDefinitionManager::LoadFromXML(TXMLNode* node) {
  const std::string prefix = NodeAttribute(node, "atCodePrefix");
  if (!prefix.empty()) FATCodePrefix = prefix;
  if (TXMLNode* definitions = node->NodeByName("termDefinitions")) {
    FReadExisting = true;
    try {
      const TXMLNodeList* groups = definitions->Nodes();
      for (int g = 0; groups && g < groups->ElementCount(); ++g) {
        TXMLNode* group = groups->GetElement(g);
        if (group->Name() != "termDefinition") continue;
        const std::string language = NodeAttribute(group, "language");
        const TXMLNodeList* items = group->Nodes();
        for (int i = 0; items && i < items->ElementCount(); ++i) {
          TXMLNode* item = items->GetElement(i);
          const std::string code = NodeAttribute(item, "localCode");
          if (FCheckForExistingCode) {
            TArchetypeView view(FTermDefinition, kDefinitionSearchOrder);
            const int existing = view.Locate({tdATCode, tdLanguage}, {code, language}, false);
            if (existing >= 0) FTermDefinition.DeleteRow(existing);
          }
          NewDefinitionRow({code, language, ExtractStringFromNode(item->NodeByName("text")),
                            ExtractStringFromNode(item->NodeByName("description")),
                            ExtractStringFromNode(item->NodeByName("qualityControl")),
                            ExtractStringFromNode(item->NodeByName("provenance"))});
        }
      }
    } catch (...) {
      FReadExisting = false;
      throw;
    }
    FReadExisting = false;
  }
  if (TXMLNode* bindings = node->NodeByName("termBindings")) {
    const TXMLNodeList* groups = bindings->Nodes();
    for (int g = 0; groups && g < groups->ElementCount(); ++g) {
      TXMLNode* group = groups->GetElement(g);
      if (group->Name() != "termBinding") continue;
      const std::string terminology = TerminologyStorageName(NodeAttribute(group, "terminology"));
      const TXMLNodeList* items = group->Nodes();
      for (int i = 0; items && i < items->ElementCount(); ++i) {
        TXMLNode* item = items->GetElement(i);
        const std::string code = NodeAttribute(item, "localCode");
        const std::string target = NodeAttribute(item, "targetCode");
        if (code.empty() || target.empty()) continue;
        const std::vector<std::string> row = {code, terminology, target, TermDefinitionText(code)};
        const int existing =
            FCheckForExistingCode ? LocateBinding(code, terminology) : -1;
        if (existing >= 0)
          FTermBinding.SetRow(existing, row);
        else
          FTermBinding.Append(row);
      }
    }
  }
}

void TTermDefinitionManager::SaveToJSON(const TRef<IJSONObject>& object) {
  object->Add("atCodePrefix", FATCodePrefix);
  const TRef<IJSONObject> definitions = object->AddObject("termDefinitions");
  TRef<IJSONArray> groups;
  TRef<IJSONArray> items;
  std::string groupLanguage;
  for (int row : DefinitionWriteOrder()) {
    const std::string language = Written(FTermDefinition.Value(row, tdLanguage));
    if (!groups) groups = definitions->AddArray("termDefinition");
    if (!items || language != groupLanguage) {
      const TRef<IJSONObject> group = groups->AddObject();
      group->Add("language", language);
      items = group->AddArray("definitions");
      groupLanguage = language;
    }
    const TRef<IJSONObject> item = items->AddObject();
    item->Add("localCode", Written(FTermDefinition.Value(row, tdATCode)));
    item->Add("text", Written(FTermDefinition.Value(row, tdText)));
    item->Add("description", Written(FTermDefinition.Value(row, tdDescription)));
    item->Add("provenance", Written(FTermDefinition.Value(row, tdProvenance)));
    item->Add("qualityControl", Written(FTermDefinition.Value(row, tdQualityControl)));
  }
  const TRef<IJSONObject> bindings = object->AddObject("termBindings");
  groups = nullptr;
  items = nullptr;
  std::string groupTerminology;
  for (int row : BindingWriteOrder("Terminology;atCode;Code")) {
    const std::string terminology = Written(FTermBinding.Value(row, tbTerminology));
    if (!groups) groups = bindings->AddArray("termBinding");
    if (!items || terminology != groupTerminology) {
      const TRef<IJSONObject> group = groups->AddObject();
      group->Add("terminology", terminology);
      items = group->AddArray("bindings");
      groupTerminology = terminology;
    }
    const TRef<IJSONObject> item = items->AddObject();
    item->Add("localCode", Written(FTermBinding.Value(row, tbATCode)));
    item->Add("targetCode", Written(FTermBinding.Value(row, tbCode)));
  }
}

void TTermDefinitionManager::LoadFromJSON(const TRef<IJSONObject>& object) {
  FATCodePrefix = object->GetMemberStringDef("atCodePrefix", kDefaultATCodePrefix);
  if (const TRef<IJSONObject> definitions = object->ObjectByName("termDefinitions")) {
    FReadExisting = true;
    try {
      if (const TRef<IJSONArray> groups = definitions->ArraybyName("termDefinition")) {
        for (int g = 0; g < groups->GetCount(); ++g) {
          const TRef<IJSONObject> group = JSONElementObject(groups, g);
          const std::string language = group->GetMemberString("language");
          const TRef<IJSONArray> items = group->ArraybyName("definitions");
          for (int i = 0; items && i < items->GetCount(); ++i) {
            const TRef<IJSONObject> item = JSONElementObject(items, i);
            NewDefinitionRow({item->GetMemberString("localCode"), language,
                              item->GetMemberString("text"),
                              item->GetMemberStringDef("description", ""),
                              item->GetMemberStringDef("qualityControl", ""),
                              item->GetMemberStringDef("provenance", "")});
          }
        }
      }
    } catch (...) {
      FReadExisting = false;
      throw;
    }
    FReadExisting = false;
  }
  if (const TRef<IJSONObject> bindings = object->ObjectByName("termBindings")) {
    if (const TRef<IJSONArray> groups = bindings->ArraybyName("termBinding")) {
      for (int g = 0; g < groups->GetCount(); ++g) {
        const TRef<IJSONObject> group = JSONElementObject(groups, g);
        const std::string terminology = TerminologyStorageName(group->GetMemberString("terminology"));
        const TRef<IJSONArray> items = group->ArraybyName("bindings");
        for (int i = 0; items && i < items->GetCount(); ++i) {
          const TRef<IJSONObject> item = JSONElementObject(items, i);
          const std::string code = item->GetMemberString("localCode");
          const std::string target = item->GetMemberString("targetCode");
          if (code.empty() || target.empty()) continue;
          FTermBinding.Append({code, terminology, target, TermDefinitionText(code)});
        }
      }
    }
  }
}

void TTermDefinitionManager::WriteDefinitionsToADL(TStringBuffer& buffer, int indentLevel) {
  const int l = indentLevel;
  auto line = [&buffer](int level, const std::string& text) {
    Indent(buffer, level);
    buffer.AddLine(text);
  };
  auto key = [](const std::string& k) { return "[\"" + k + "\"]"; };
  auto quoted = [](const std::string& v) { return "\"" + v + "\""; };
  bool open = false;
  std::string groupLanguage;
  for (int row : DefinitionWriteOrder()) {
    const std::string language = FTermDefinition.Value(row, tdLanguage);
    if (!open || language != groupLanguage) {
      if (open) {
        line(l + 1, ">");
        line(l, ">");
      }
      line(l, key(language) + " = <");
      line(l + 1, "items = <");
      open = true;
      groupLanguage = language;
    }
    line(l + 2, key(FTermDefinition.Value(row, tdATCode)) + " = <");
    line(l + 3, "text = <" + quoted(FTermDefinition.Value(row, tdText)) + ">");
    line(l + 3, "description = <" + quoted(FTermDefinition.Value(row, tdDescription)) + ">");
    const std::string provenance = FTermDefinition.Value(row, tdProvenance);
    if (!provenance.empty()) line(l + 3, "provenance = <" + quoted(provenance) + ">");
    const std::string quality = FTermDefinition.Value(row, tdQualityControl);
    if (!quality.empty()) line(l + 3, "qualityControl = <" + quoted(quality) + ">");
    line(l + 2, ">");
  }
  if (open) {
    line(l + 1, ">");
    line(l, ">");
  }
}

void TTermDefinitionManager::WriteBindingsToADL(TStringBuffer& buffer, int indentLevel) {
  const int l = indentLevel;
  auto line = [&buffer](int level, const std::string& text) {
    Indent(buffer, level);
    buffer.AddLine(text);
  };
  bool open = false;
  std::string groupTerminology;
  for (int row : BindingWriteOrder("Terminology;atCode")) {
    const std::string terminology = FTermBinding.Value(row, tbTerminology);
    if (!open || terminology != groupTerminology) {
      if (open) {
        line(l + 1, ">");
        line(l, ">");
      }
      line(l, "[\"" + terminology + "\"] = <");
      line(l + 1, "items = <");
      open = true;
      groupTerminology = terminology;
    }
    line(l + 2, "[\"" + FTermBinding.Value(row, tbATCode) + "\"] = <[" + terminology + "::" +
                    FTermBinding.Value(row, tbCode) + "]>");
  }
  if (open) {
    line(l + 1, ">");
    line(l, ">");
  }
}

}  // namespace halyard
