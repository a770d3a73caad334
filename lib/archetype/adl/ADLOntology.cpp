#include "archetype/adl/ADLOntology.h"

#include "util/ebString.h"

namespace halyard::adl {

namespace {

constexpr const char* kTermDefinitions = "term_definitions";
constexpr const char* kTermBinding = "term_binding";
constexpr const char* kConstraintDefinitions = "constraint_definitions";
constexpr const char* kPrimaryLanguage = "primary_language";
constexpr const char* kLanguagesAvailable = "languages_available";
constexpr const char* kTerminologiesAvailable = "terminologies_available";

std::unique_ptr<TdADLNode> PlainNode(IArchetype* controller, std::string_view attribute,
                                     std::string_view qualifier) {
  return std::make_unique<TdADLNode>(
      controller, std::make_unique<TdADLNodeName>(attribute, qualifier, dNodePlain));
}

// The first object node (attribute, qualifier) of `holder`, or none.
template <class THolder>
TdADLStatement* FirstNode(THolder& holder, std::string_view attribute, std::string_view qualifier) {
  const std::string key = std::string(attribute) + ":" + std::string(qualifier);
  for (int i = 0; i < holder.Count(); ++i) {
    TdADLStatement* child = holder.Items(i);
    if (child && !child->isLeaf() && ADLSameKey(child->HashValue(), key)) return child;
  }
  return nullptr;
}

TdADLStatement* TopLevel(TdADL& section, std::string_view attribute) {
  return FirstNode(section, attribute, "");
}

// The first object node (attribute, qualifier) of `holder`, made when there is none: a value of
// that name cannot hold the level below, so it is passed over.
template <class THolder>
TdADLStatement* NodeOf(THolder& holder, IArchetype* controller, std::string_view attribute,
                       std::string_view qualifier) {
  if (TdADLStatement* node = FirstNode(holder, attribute, qualifier)) return node;
  return holder.Items(holder.Add(PlainNode(controller, attribute, qualifier)));
}

}  // namespace

TTermItem* TTermList::GetItems(int index) {
  if (index < 0 || index >= Count()) RaiseListIndex(index);
  return FItems[static_cast<std::size_t>(index)].get();
}

TTermItem* TTermList::AddItem(std::string_view qualifier, std::string_view value,
                              std::string_view description, TadlTermType termType) {
  auto item = std::make_unique<TTermItem>();
  item->Qualifier = qualifier;
  item->TermValue = value;
  item->Description = description;
  item->TermType = termType;
  FItems.push_back(std::move(item));
  return FItems.back().get();
}

TOntologyManager::TOntologyManager(IArchetype* controller, TdADL* dADL)
    : TADLAggregated(controller), FdADL(dADL) {
  if (!FdADL) ADLAssertionFailed();
}

std::string TOntologyManager::NextCode() {
  return "at" + PadLeft(std::to_string(FTermCounter++), 4, '0');
}

TdADLStatement* TOntologyManager::FindTopLevelStatement(std::string_view codingScheme,
                                                        std::string_view qualifier) {
  TdADLStatement* top = NodeOf(*FdADL, Controller(), codingScheme, "");
  TdADLStatement* group = NodeOf(*top, Controller(), codingScheme, qualifier);
  return NodeOf(*group, Controller(), "items", "");
}

void TOntologyManager::AddDefinition(std::string_view qualifier, std::string_view codingScheme,
                                     std::string_view text, std::string_view description,
                                     std::string& result) {
  TdADLStatement* items = FindTopLevelStatement(codingScheme, qualifier);
  int index = items->IndexofTextValue(text);
  if (index >= 0) {
    if (result.empty()) result = items->Items(index)->Qualifier();
    return;
  }
  if (result.empty()) result = NextCode();
  auto entry = PlainNode(Controller(), "items", result);
  entry->Add(TdADLLeaf::CreateStringNode(Controller(), "text", "", text, adlString));
  entry->Add(TdADLLeaf::CreateStringNode(Controller(), "description", "", description, adlString));
  items->Add(std::move(entry));
}

std::string TOntologyManager::AddTerms(ITermList& termList) {
  if (!HeadersBuilt()) BuildHeaders();
  std::string result;
  for (int i = 0; i < termList.Count(); ++i) {
    const TTermItem& item = *termList.GetItems(i);
    if (item.TermType == ttDefinition) {
      AddDefinition(item.Qualifier, kTermDefinitions, item.TermValue, item.Description, result);
      continue;
    }
    TdADLStatement* items = FindTopLevelStatement(kTermBinding, item.Qualifier);
    int index = items->IndexofValue(item.TermValue);
    if (index >= 0) {
      if (result.empty()) result = items->Items(index)->Qualifier();
      continue;
    }
    if (result.empty()) result = NextCode();
    items->Add(
        TdADLLeaf::CreateStringNode(Controller(), "items", result, item.TermValue, adlTermBinding));
  }
  return result;
}

void TOntologyManager::AddTerm(const std::vector<std::string>& termList,
                               std::string& termIdentifier) {
  termIdentifier.clear();
  for (const std::string& line : termList) {
    std::size_t equals = line.find('=');
    std::string head = line.substr(0, equals);
    std::string term = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    std::string scheme = head;
    std::string qualifier;
    std::size_t open = head.find('(');
    if (open != std::string::npos) {
      scheme = head.substr(0, open);
      std::size_t close = head.find(')', open);
      qualifier = head.substr(open + 1, close == std::string::npos ? std::string::npos
                                                                    : close - open - 1);
    }
    AddDefinition(qualifier, scheme, term, "", termIdentifier);
  }
}

void TOntologyManager::QualifiersOf(std::string_view codingScheme,
                                    std::vector<std::string>& list) const {
  TdADLStatement* top = TopLevel(*FdADL, codingScheme);
  if (!top) return;
  for (int i = 0; i < top->Count(); ++i) list.push_back(top->Items(i)->Qualifier());
}

void TOntologyManager::AvailableLanguages(std::vector<std::string>& list) const {
  QualifiersOf(kTermDefinitions, list);
}

void TOntologyManager::AvailableTerminologies(std::vector<std::string>& list) const {
  QualifiersOf(kTermBinding, list);
}

const std::vector<std::string>& TOntologyManager::Bindings() {
  if (!FBindingsRead) {
    AvailableTerminologies(FBindings);
    FBindingsRead = true;
  }
  return FBindings;
}

bool TOntologyManager::HeadersBuilt() const { return FdADL->Indexof(kPrimaryLanguage, "") >= 0; }

void TOntologyManager::BuildHeaders() {
  FdADL->Add(TdADLLeaf::CreateStringNode(Controller(), kPrimaryLanguage, "", "en", adlString));
  for (const char* name : {kLanguagesAvailable, kTerminologiesAvailable}) {
    auto leaf = TdADLLeaf::CreateStringNode(Controller(), name, "", "", adlStringList);
    leaf->StringList();
    FdADL->Add(std::move(leaf));
  }
}

void TOntologyManager::UpdateHeaders() {
  auto refill = [this](const char* name, bool languages) {
    int index = FdADL->Indexof(name, "");
    auto* leaf = index < 0 ? nullptr : dynamic_cast<TdADLLeaf*>(FdADL->Items(index));
    if (!leaf) return;
    std::vector<std::string>& list = leaf->StringList();
    list.clear();
    if (languages) {
      AvailableLanguages(list);
      list.emplace_back("...");
    } else {
      AvailableTerminologies(list);
    }
  };
  refill(kLanguagesAvailable, true);
  refill(kTerminologiesAvailable, false);
}

TdADLStatement* TOntologyManager::FindEntry(std::string_view section, std::string_view qualifier,
                                            std::string_view term) const {
  TdADLStatement* group = nullptr;
  TdADLStatement* entry = nullptr;
  if (TdADLStatement* top = TopLevel(*FdADL, section)) {
    group = FirstNode(*top, section, qualifier);
    if (!group && !top->FindNode(section, qualifier, group)) group = nullptr;
  }
  // ADL 1.1 writes each group flat in the section: "term_definitions(en) = <...>".
  if (!group) group = FirstNode(*FdADL, section, qualifier);
  if (!group) return nullptr;
  if (!group->FindNode("items", term, entry)) return nullptr;
  return entry;
}

std::string TOntologyManager::EntryText(std::string_view term, std::string_view qualifier,
                                        std::string_view leafName) const {
  const char* section = term.rfind("at", 0) == 0 ? kTermDefinitions : kConstraintDefinitions;
  TdADLStatement* entry = FindEntry(section, qualifier, term);
  if (!entry) return {};
  if (entry->isLeaf()) return entry->Value();
  TdADLStatement* text = nullptr;
  if (!entry->FindNode(leafName, "", text) || !text) return {};
  return text->Value();
}

std::string TOntologyManager::TermDisplayString(std::string_view term,
                                                std::string_view qualifier) const {
  return EntryText(term, qualifier, "text");
}

std::string TOntologyManager::TermDescription(std::string_view term,
                                              std::string_view qualifier) const {
  return EntryText(term, qualifier, "description");
}

std::string TOntologyManager::TermCode(std::string_view term, std::string_view qualifier) const {
  if (term.empty()) return {};
  TdADLStatement* entry = FindEntry(kTermBinding, qualifier, term);
  if (!entry) return {};
  std::string value = entry->Value();
  std::size_t separator = value.find("::");
  if (separator != std::string::npos) return ADLWithoutLastCharacter(value.substr(separator + 2));
  return ADLWithoutLastCharacter(ADLWithoutFirstCharacter(value));
}

}  // namespace halyard::adl
