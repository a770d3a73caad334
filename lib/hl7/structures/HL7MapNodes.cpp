// Map rules and data-tree entries: where a segment goes in a map, and when an entry is complete.
#include "hl7/structures/HL7MapNodes.h"

#include "core/StrCase.h"

namespace halyard {

namespace {

// Decides where each segment of a message belongs and builds the data tree that records it.
// FindaHomenode drives the work: it asks the current entry's rule through AcceptSegmentAfter, adds
// an entry when the segment fits, opens a group entry when the segment starts one, and otherwise
// climbs, provided OKNoChildren or OKAfterChild finds the entry complete. Entries hold plain
// pointers to rules they do not own, so the map has to outlive the tree built on it. A broken
// order surfaces as EHL7MessageRuleException.
constexpr std::string_view kGroupPrefix = "REPEAT";

// Whether `rule` is named `segment`, whose packed key is `key`: short names compare as keys.
inline bool SameName(const TebMapNode& rule, std::string_view segment, std::uint64_t key) {
  // Long names share kLongNameKey, so for them equal keys prove nothing and the text decides.
  return rule.NodeNameKey() == key && (key != kLongNameKey || rule.SegmentName() == segment);
}

// The child rule at `index` as a name lookup returns it: null for -1 (or a padding entry).
inline const TebMapNode* RuleAt(const TebMapNode& rule, int index) {
  return index < 0 ? nullptr : static_cast<const TebMapNode*>(rule.ChildAt(index));
}

}  // namespace

EHL7MessageRuleException::EHL7MessageRuleException(std::string_view fmt, const TArgs& args,
                                                   std::string errorSegment)
    : EQDException(fmt, args), FErrorSegment(std::move(errorSegment)) {}

std::unique_ptr<Exception> EHL7MessageRuleException::Clone() const {
  return std::make_unique<EHL7MessageRuleException>(*this);
}

// Overridden so that `throw *this` copies the whole derived object, ErrorSegment included, and
// handlers for this type catch it.
void EHL7MessageRuleException::Raise() const {
  throw *this;
}

// ---------------------------------------------------------------------------------------------
// TebMapNode

TebMapNode::TebMapNode(TebMapNode* parentNode, std::string segmentName, bool canRepeat,
                       bool optional)
    : TebParseNode(parentNode, std::move(segmentName)),
      FCanRepeat(canRepeat),
      FOptional(optional),
      FIsGroup(std::string_view(NodeName()).starts_with(kGroupPrefix)) {}

TebMapNode::~TebMapNode() = default;

// FIsGroup is cached from the name, so a rename has to refresh it, or isRepeat and the searches
// would go by the old name.
void TebMapNode::SetNodeName(std::string value) {
  TebParseNode::SetNodeName(std::move(value));
  FIsGroup = std::string_view(NodeName()).starts_with(kGroupPrefix);
}

TebMapNode* TebMapNode::AddNode(std::unique_ptr<TebMapNode> node) {
  // Count() before the append is the slot the rule will get; FindaHomenode later resumes its
  // search from this index.
  if (node) node->FIndexInParent = Count();
  return static_cast<TebMapNode*>(AddChild(std::move(node)));
}

bool TebMapNode::IsValidChild(std::string_view segment) const {
  for (std::int32_t i = 0; i < Count(); ++i)
    if (SameText(ChildName(i), segment)) return true;
  return false;
}

// An optional child may be skipped, while the first required one ends the search: with [NTE], PID,
// PV1 a group starts on NTE or PID but not on PV1.
bool TebMapNode::AcceptsFirst(std::string_view segment, std::uint64_t key) const {
  for (std::int32_t i = 0; i < Count(); ++i) {
    const TebMapNode& child = *ListedChild(i);
    if (SameName(child, segment, key)) return true;
    if (!child.FOptional) return false;
  }
  return false;
}

int TebMapNode::AcceptSegmentasChild(std::string_view segment, std::string_view lastChild,
                                     std::string& groupName) const {
  std::int32_t last = -1;
  if (!lastChild.empty() && Count() > 0) {
    last = indexof(lastChild);
    if (last < 0)
      throw EAssertionFailed("TebMapNode.AcceptSegmentasChild: should have found last child");
  }
  return AcceptSegmentAfter(segment, last, groupName);
}

int TebMapNode::AcceptSegmentAfter(std::string_view segment, std::int32_t lastChildIndex,
                                   std::string& groupName) const {
  std::int32_t childIndex = -1;
  int found = AcceptSegmentAfter(segment, PackedNameKey(segment), lastChildIndex, childIndex);
  if (found == kMapChildStartsGroup) groupName = ChildNode(childIndex)->SegmentName();
  return found;
}

// Walks the rules forward from the last one used, never back, which holds segments to the map's
// order. With MSH, {[NTE]}, PID, [PV1] and MSH last, PID passes over NTE and is accepted at index
// 2; PV1 raises, because the required PID would be skipped.
int TebMapNode::AcceptSegmentAfter(std::string_view segment, std::uint64_t key,
                                   std::int32_t lastChildIndex, std::int32_t& childIndex) const {
  const std::int32_t count = Count();
  if (count == 0) return kMapChildNotHere;
  std::int32_t start = 0;
  bool startIsLastChild = false;
  if (lastChildIndex >= 0) {
    start = lastChildIndex;
    // A repeatable last child may take the segment again; otherwise search on after it.
    if ((start < count ? ListedChild(start) : ChildNode(start))->FCanRepeat)
      startIsLastChild = true;
    else
      ++start;
  }
  for (std::int32_t i = start; i < count; ++i) {
    const TebMapNode& child = *ListedChild(i);
    if (SameName(child, segment, key)) {
      childIndex = i;
      return kMapChildAccepted;
    }
    if (child.FIsGroup && child.AcceptsFirst(segment, key)) {
      childIndex = i;
      return kMapChildStartsGroup;
    }
    // A repeatable last child has already occurred once, so its not coming again is no error.
    // Groups are passed without being demanded here; FindaHomenode has them checked when it climbs
    // out of the entry.
    if (child.FIsGroup || child.FOptional || (startIsLastChild && i == start)) continue;
    throw EHL7MessageRuleException("Missing required Segment: %s", {child.SegmentName()},
                                   child.SegmentName());
  }
  return kMapChildNotHere;
}

bool TebMapNode::OKNoChildren(std::string& missing) const {
  for (std::int32_t i = 0; i < Count(); ++i) {
    const TebMapNode& child = *ListedChild(i);
    if (child.FOptional) continue;
    // A group is judged by its own children, so `missing` gets the name of a segment inside it
    // rather than REPEATn, and a group with only optional children is no obstacle.
    if (child.FIsGroup) {
      if (child.OKNoChildren(missing)) continue;
      return false;
    }
    missing = child.SegmentName();
    return false;
  }
  return true;
}

bool TebMapNode::OKLastChild(std::string_view lastChild, std::string& missing) const {
  return OKAfterChild(indexof(lastChild), missing);
}

bool TebMapNode::OKAfterChild(std::int32_t lastChildIndex, std::string& missing) const {
  // The last child is present, so checking starts at the rule after it; an index of -1 checks the
  // whole list.
  for (std::int32_t i = lastChildIndex + 1; i < Count(); ++i) {
    const TebMapNode& child = *ListedChild(i);
    if (child.FOptional) continue;
    missing = child.SegmentName();
    return false;
  }
  return true;
}

std::string TebMapNode::MarkedName() const {
  std::string text = FOptional ? "[" + SegmentName() + "]" : SegmentName();
  return FCanRepeat ? "{" + text + "}" : text;
}

std::string TebMapNode::DisplayText() const {
  if (FIsGroup) return "{----}";
  if (SegmentName().empty() && !ParentNode()) return "ROOT";
  return MarkedName();
}

// ---------------------------------------------------------------------------------------------
// TebSegmentNode

TebSegmentNode::TebSegmentNode(TebSegmentNode* parentNode, std::string segmentName,
                               std::int32_t segmentIndex, const TebMapNode* rule)
    : TebParseNode(parentNode, std::move(segmentName)), FRule(rule) {
  SetTag(segmentIndex);
}

TebSegmentNode::~TebSegmentNode() = default;

TebSegmentNode* TebSegmentNode::AddEntry(std::string_view segmentName, std::uint64_t nameKey,
                                         std::int32_t segmentIndex, const TebMapNode* rule,
                                         TParseNodePool* pool) {
  if (!pool || pool->empty())
    return static_cast<TebSegmentNode*>(AddChild(
        std::make_unique<TebSegmentNode>(this, std::string(segmentName), segmentIndex, rule)));
  // AddPooledChild is given neither position nor rule, so both are set afterwards. The cast relies
  // on a pool that holds nothing but segment entries.
  auto* entry = static_cast<TebSegmentNode*>(AddPooledChild(*pool, segmentName, nameKey));
  entry->SetTag(segmentIndex);
  entry->FRule = rule;
  return entry;
}

TebSegmentNode* TebSegmentNode::FindaHomenode(TebSegmentNode* askingNode, const std::string& segment,
                                              std::int32_t index) {
  return FindaHomenode(askingNode, segment, index, nullptr);
}

// Every entry visited needs a rule. With MSH and a repeatable group of PID, [PV1], a PID after PV1
// first asks PV1, whose rule has no children, then the group entry, whose list is used up, then
// the root, whose last child is the group: it repeats, so a second group entry is opened and takes
// PID.
TebSegmentNode* TebSegmentNode::FindaHomenode(TebSegmentNode* askingNode, const std::string& segment,
                                              std::int32_t index, TParseNodePool* pool) {
  // Written as a loop: each round either places the segment, opens a group entry and searches
  // inside it, or climbs one entry towards the root. Both are bounded by the map's depth.
  TebSegmentNode* entry = this;
  TebSegmentNode* asking = askingNode;
  const std::uint64_t key = PackedNameKey(segment);
  for (;;) {
    // An entry's last child follows the last child rule of its name, so that rule's index is
    // where the search goes on.
    std::int32_t lastChild = -1;
    if (asking && entry->Count() > 0)
      lastChild = static_cast<TebSegmentNode*>(entry->LastChild())->FRule->IndexInParent();
    const TebMapNode& rule = *entry->FRule;
    std::int32_t childIndex = -1;
    int found = rule.AcceptSegmentAfter(segment, key, lastChild, childIndex);
    // The new entry follows the last child rule listed under the name found.
    if (found == kMapChildAccepted) {
      int ruleIndex = rule.IndexOfKey(key, segment);
      return entry->AddEntry(segment, key, index, RuleAt(rule, ruleIndex), pool);
    }
    if (found == kMapChildStartsGroup) {
      const TebMapNode& group = *rule.ListedChild(childIndex);
      int ruleIndex = rule.IndexOfKey(group.NodeNameKey(), group.SegmentName());
      entry = entry->AddEntry(group.SegmentName(), group.NodeNameKey(), -1,
                              RuleAt(rule, ruleIndex), pool);
      asking = nullptr;
      continue;
    }
    // The root is not checked for completeness: null only says that no entry on the way up takes
    // the segment, and ParseList turns that into its own error.
    if (!entry->ParentNode()) return nullptr;
    std::string missing;
    bool complete = entry->Count() == 0
                        ? entry->FRule->OKNoChildren(missing)
                        : entry->FRule->OKAfterChild(
                              static_cast<TebSegmentNode*>(entry->LastChild())->FRule->IndexInParent(),
                              missing);
    // A plain required segment that was passed over has already raised in AcceptSegmentAfter, so
    // what fails here is a group rule that is still needed. ErrorSegment names the segment that
    // came, not the one expected.
    if (!complete)
      throw EHL7MessageRuleException("Invalid Segment: %s Expecting: %s", {segment, missing},
                                     segment);
    asking = entry;
    entry = entry->ParentNode();
  }
}

std::string TebSegmentNode::DisplayText() const {
  return SegmentName() + "@" + std::to_string(SegmentIndex());
}

}  // namespace halyard
