/*
 * Builds a tree of coded elements from the ZTV segments of an HL7 message and answers searches on
 * it by term or code. The message comes from the caller or from one of the built-in value sets,
 * which are looked up by name. Nodes own their children, and the store owns the root. The flat
 * list is a sorted index of distinct terms with plain pointers into the tree, so ReadMessage drops
 * it whenever it clears the nodes. Text searches with a filter go through that list, while the
 * match and code lookups walk the tree itself.
 */
#include "terminology/ebCETreeStore.h"

#include <algorithm>
#include <string_view>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/IZTVGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilDisplay.h"

namespace halyard {

std::string_view SnomedProvidersSet();
std::string_view SnomedRelativeSet();
std::string_view SnomedVelocitiesSet();
std::string_view SnomedEpisodicitiesSet();
std::string_view SnomedCoursesSet();
std::string_view SnomedSeveritiesSet();
std::string_view SnomedPathologicalProcessSet();
std::string_view SnomedStageSet();
std::string_view SnomedSurgicalAccessSet();
std::string_view SnomedPrioritySet();

namespace {

struct TValueSet {
  const char* Name;
  const char* FileName;
  std::string_view (*Content)();
};

// Entries are found by Name, so their order has no effect as long as the names differ by more than
// letter case.
constexpr TValueSet kValueSets[] = {
    {"Providers", "Occupation.hl7", SnomedProvidersSet},
    {"Velocities", "272147009.snomed", SnomedVelocitiesSet},
    {"Episodicities", "288526004.snomed", SnomedEpisodicitiesSet},
    {"Courses", "288524001.snomed", SnomedCoursesSet},
    {"Severities", "272141005.snomed", SnomedSeveritiesSet},
    {"PathologicalProcess", "308489006.snomed", SnomedPathologicalProcessSet},
    {"Stage", "106240007.snomed", SnomedStageSet},
    {"SurgicalAccess", "309795001.snomed", SnomedSurgicalAccessSet},
    {"Priority", "272125009.snomed", SnomedPrioritySet},
    {"Relative", "relative.hl7", SnomedRelativeSet},
};

const TValueSet* FindValueSet(const std::string& name) {
  for (const TValueSet& set : kValueSets)
    if (SameText(name, set.Name)) return &set;
  return nullptr;
}

// A free-standing copy, so the tree does not hold the parsed message alive.
TRef<IHL7CE> CopyOfCE(const TRef<IHL7CE>& ce) {
  if (!ce) return nullptr;
  // Only these six components are carried over; version IDs and original text are not.
  return MakeRef<TDefaultCE>(ce->GetIdentifier(), ce->GetText(), ce->GetNameOfCodingSystem(),
                             ce->GetAlternateIdentifier(), ce->GetAlternateText(),
                             ce->GetNameOfAlternateCodingSystem());
}

// Lists a matching node and then its whole subtree, parents before children. The flag
// ancestorMatched carries the match downwards, so descendants are listed whatever their own value
// is.
void WalkMatches(const TCENode& node, bool ancestorMatched, const std::string& wanted, bool byCode,
                 std::vector<std::string>& list) {
  const std::string value = byCode ? node.Identifier() : node.Term();
  const bool matched = SameText(value, wanted);
  if (matched || ancestorMatched) {
    list.push_back(value);
    for (std::int32_t i = 0; i < node.ChildCount(); ++i)
      WalkMatches(*node.GetChild(i), true, wanted, byCode, list);
    return;
  }
  for (std::int32_t i = 0; i < node.ChildCount(); ++i) {
    const TCENode& child = *node.GetChild(i);
    WalkMatches(child, false, wanted, byCode, list);
    // Stops at the first sibling that matches. If the children are A, B and A again, the search
    // for A lists the first A with its subtree and looks at nothing after it. A match deeper down
    // does not stop the loop, so the same value can still be listed under different parents.
    if (SameText(byCode ? child.Identifier() : child.Term(), wanted)) break;
  }
}

// Depth first, so the earliest match in tree order wins. The CE test keeps a node without a coded
// element, such as the root of an empty store, from matching an empty term.
const TCENode* FindByTerm(const TCENode& node, const std::string& term) {
  if (node.CE() && SameText(node.Term(), term)) return &node;
  for (std::int32_t i = 0; i < node.ChildCount(); ++i)
    if (const TCENode* found = FindByTerm(*node.GetChild(i), term)) return found;
  return nullptr;
}

}  // namespace

std::string TCENode::Identifier() const { return FCE ? FCE->GetIdentifier() : std::string(); }

std::string TCENode::Term() const {
  return FCE ? CEToDisplayText(FCE, false, false) : std::string();
}

TCENode* TCENode::AddCE(TRef<IHL7CE> ce) { return AddChild(CreateForCE(std::move(ce))); }

// The returned pointer is not owned by the caller. It survives later additions, because the vector
// moves the unique_ptrs and not the nodes, but it dies when the parent is cleared.
TCENode* TCENode::AddChild(std::unique_ptr<TCENode> node) {
  FChildren.push_back(std::move(node));
  return FChildren.back().get();
}

void TCENode::Clear() {
  FCE = nullptr;
  FChildren.clear();
}

TCETreeStore::TCETreeStore() : FRootNode(std::make_unique<TCENode>()) {}

void TCETreeStore::ReadMessage(const std::string& message, const std::string& treeRoot) {
  FRootNode->Clear();
  // The flat list points at the nodes just destroyed, so it must go too. Lists that callers filled
  // earlier through FilteredList hold the same pointers and become stale here.
  FFlatList.reset();
  if (message.empty()) return;
  THL7ComboBase combo;
  combo.LoadFromString(message);
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  // The path from the root to the node added last. A row can attach only to a node on this path,
  // so rows must arrive depth first, with a parent before its children.
  std::vector<TCENode*> stack{FRootNode.get()};
  bool started = false;
  for (std::int32_t i = 0; i < decoder.Count(); ++i) {
    if (decoder.GetSegmentName(i) != "ZTV") continue;
    TRef<IZTV> ztv = Supports<IZTV>(decoder.GetSegment(i));
    if (!ztv) continue;
    if (!started) {
      // Skips rows until one has the wanted tree ID; an empty treeRoot accepts the first ZTV. The
      // ID is not looked at again after that, and later rows are placed by parent alone.
      if (!treeRoot.empty() && treeRoot != ztv->getTreeID()) continue;
      FRootNode->SetCE(CopyOfCE(ztv->getCode()));
      started = true;
      continue;
    }
    // Climbs until the parent is on top. With root R and rows A (parent R), A1 (parent A) and B
    // (parent R), the path is R, A, A1 when B arrives; A1 and A are popped and B goes under R.
    const std::string parent = ztv->getParent_ID();
    while (stack.back()->Identifier() != parent && stack.size() > 1) stack.pop_back();
    // The root is never popped, so the test is repeated here: a row whose parent is not on the
    // path is dropped, and the path is left at the root.
    if (stack.back()->Identifier() == parent)
      stack.push_back(stack.back()->AddCE(CopyOfCE(ztv->getCode())));
  }
}

void TCETreeStore::OpenKnownCodeSet(const std::string& fragmentName) {
  ReadMessage(ReadSnomedBinaryResource(fragmentName), std::string());
}

// Walks the tree with an explicit stack. Children are pushed last to first, so the first child is
// popped first and the visit follows tree order. The root itself is not listed.
void TCETreeStore::BuildFlatList() {
  HALYARD_ASSERT(FRootNode != nullptr, "The tree store has no root node");
  if (!FFlatList) FFlatList = std::make_unique<TCETermList>();
  FFlatList->clear();
  std::vector<TCENode*> pending;
  for (std::int32_t i = FRootNode->ChildCount() - 1; i >= 0; --i)
    pending.push_back(FRootNode->GetChild(i));
  while (!pending.empty()) {
    TCENode* node = pending.back();
    pending.pop_back();
    const std::string text = node->Term();
    // The first node in tree order stands for a repeated term. The comparison is exact, so
    // "Asthma" and "asthma" are both kept.
    const bool listed = std::any_of(FFlatList->begin(), FFlatList->end(),
                                    [&](const TCETermEntry& entry) { return entry.first == text; });
    if (!listed) FFlatList->emplace_back(text, node);
    for (std::int32_t i = node->ChildCount() - 1; i >= 0; --i) pending.push_back(node->GetChild(i));
  }
  // Sorting ignores case; being stable, it leaves terms that differ only in case in tree order.
  std::stable_sort(FFlatList->begin(), FFlatList->end(),
                   [](const TCETermEntry& a, const TCETermEntry& b) {
                     return LowerCase(a.first) < LowerCase(b.first);
                   });
}

const TCETermList& TCETreeStore::FlatList() {
  if (!FFlatList) BuildFlatList();
  return *FFlatList;
}

// Adds to `list` without clearing it and returns the number added. An empty filter adds nothing
// and returns 0.
std::int32_t TCETreeStore::FilteredList(TCETermList& list, const std::string& filter,
                                        std::int32_t& longest) {
  longest = 0;
  const std::string lowered = LowerCase(filter);
  // Rebuilds on every call, unlike FlatList, so nodes added to the tree since the last build are
  // included.
  BuildFlatList();
  std::int32_t matches = 0;
  if (lowered.empty()) return 0;
  for (const TCETermEntry& entry : *FFlatList) {
    const std::size_t at = LowerCase(entry.first).find(lowered);
    if (at == std::string::npos) continue;
    // Terms that start with the filter go ahead of those that merely contain it. As each is put at
    // the very front, they end up in reverse order: for "as", the sorted terms "asthma", "aston"
    // and "nasal" give "aston", "asthma", "nasal".
    if (at == 0)
      list.insert(list.begin(), entry);
    else
      list.push_back(entry);
    // Counts bytes, not displayed characters.
    longest = std::max(longest, static_cast<std::int32_t>(entry.first.size()));
    ++matches;
  }
  return matches;
}

void TCETreeStore::AllChildTextMatches(const std::string& text,
                                       std::vector<std::string>& list) const {
  WalkMatches(*FRootNode, false, text, false, list);
}

void TCETreeStore::AllChildCodeMatches(const std::string& code,
                                       std::vector<std::string>& list) const {
  WalkMatches(*FRootNode, false, code, true, list);
}

// On failure `code` is emptied, so the result tells a missing term from one whose identifier is
// empty.
bool TCETreeStore::TextToCode(const std::string& term, std::string& code) const {
  const TCENode* found = FindByTerm(*FRootNode, term);
  code = found ? found->Identifier() : std::string();
  return found != nullptr;
}

// The name is matched without regard to case. An unknown one gives an empty string, which
// ReadMessage turns into an empty tree and not an error.
std::string ReadSnomedBinaryResource(const std::string& name) {
  const TValueSet* set = FindValueSet(name);
  return set ? std::string(set->Content()) : std::string();
}

std::string SnomedBinaryResourceFileName(const std::string& name) {
  const TValueSet* set = FindValueSet(name);
  return set ? set->FileName : std::string();
}

}  // namespace halyard
