// The structure grammar: node kinds, the memoised greedy matcher, the parse tree and the
// location-path queries.
#include "collections/StructureGrammar.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "collections/LocationPath.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/FreeInTurn.h"
#include "core/StringList.h"
#include "util/ebRegEx.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace {

// Above this many remembered answers per table the matcher keeps them in a hash table instead.
std::size_t gDenseMemoLimit = std::size_t{1} << 23;

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiToUpper(c);
  return upper;
}

std::string Indent(int indentLevel) {
  return std::string(static_cast<std::size_t>(indentLevel > 0 ? indentLevel : 0) * 4, ' ');
}

// `path` followed by the step NAME=index, with a "," between them unless the path is empty or
// already ends with one.
std::string PathWithStep(const std::string& path, const std::string& name, std::int32_t index) {
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  std::string location;
  location.reserve(path.size() + name.size() + 2 + static_cast<std::size_t>(end - digits) + 1);
  location += path;
  if (!location.empty() && location.back() != ',') location += ',';
  location += name;
  location += '=';
  location.append(digits, end);
  return location;
}

// Starts a fresh line unless the text already ends with one (or is empty).
void StartLine(TStringBuffer& sb) {
  if (sb.CurrentSize() > 0 && sb.LastChar() != '\n') sb.AddLineBreak();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The matcher
//
// Greedy matching without backtracking is a function of (node, start position) alone: the path
// and repeat index only shape the locations recorded. The matcher therefore first works out
// where each node that is tried ends (or that it fails), remembering every answer, and only then
// walks the accepted derivation once to record the parsed nodes. A repetition remembers, for each
// position it passed through, where the repetition started there ends and how many iterations it
// makes, so a failed element retried one item later costs nothing new.

namespace {

// A table of answers by (slot, position): dense while it is small, hashed beyond that so that
// memory stays in proportion to the work done. Dense entries carry the number of the match that
// wrote them, so a table kept between matches is emptied by counting instead of by filling.
class TMemo {
 public:
  void Reset(std::size_t slots, std::size_t positions, std::int32_t empty);
  std::int32_t Get(std::size_t slot, std::size_t position) const;
  void Set(std::size_t slot, std::size_t position, std::int32_t value);

 private:
  std::vector<std::uint64_t> FDense;  // generation << 32 | value
  std::unordered_map<std::uint64_t, std::int32_t> FSparse;
  std::size_t FPositions = 0;
  std::uint32_t FGeneration = 0;
  std::int32_t FEmpty = 0;
  bool FIsDense = true;
};

}  // namespace

// What a match needs besides the structure; a root keeps one between parses so that its tables
// are not made again for every message.
struct TStructureMatchBuffers {
  std::vector<std::string> upperItems;
  std::vector<TStructureNode*> pending;
  std::vector<std::int32_t> passed;  // the positions one repetition passes through
  TMemo ends;
  TMemo loopEnds;
  TMemo loopIterations;
};

class TStructureMatcher {
 public:
  static constexpr std::int32_t kFail = -1;
  static constexpr std::int32_t kUnknown = -2;

  TStructureMatcher(TStructureNode& top, const TStringList& items,
                    TStructureMatchBuffers& buffers);

  std::int32_t End(TStructureNode& node, std::int32_t start);
  std::int64_t Comparisons() const { return FComparisons; }

  // Walks the accepted derivation of a node known to succeed at `start`, telling `sink` of each
  // accepted item and each group iteration. A sink has a context type (where its items go) with
  // Item (node, repeat index, position) and Group (name, iteration), each giving the context for
  // what lies inside.
  template <typename Sink>
  void Walk(TStructureNode& node, std::int32_t start, const typename Sink::TContext& context,
            std::int32_t repeatIndex, Sink& sink);

  // No name that appears in locations holds "," or "=", so locations read back step by step.
  bool PlainNames() const { return FPlainNames; }

 private:
  struct TLoopResult {
    std::int32_t end;
    std::int32_t iterations;
  };
  bool Matches(TStructureNode& node, std::int32_t position);
  std::int32_t Sequence(TStructureNode& node, std::int32_t start);
  template <typename Sink>
  void WalkSequence(TStructureNode& node, std::int32_t start,
                    const typename Sink::TContext& context, std::int32_t repeatIndex, Sink& sink);
  TLoopResult Loop(TStructureNode& node, std::int32_t start);
  static bool IsLoop(TStructureKind kind) {
    return kind == TStructureKind::Repeating || kind == TStructureKind::RepeatingGroup ||
           kind == TStructureKind::OptionalGroup;
  }

  const TStringList& FItems;
  const std::vector<std::string>& FUpperItems;
  std::vector<std::int32_t>& FPassed;
  std::int32_t FItemCount;
  TMemo& FEnds;
  TMemo& FLoopEnds;
  TMemo& FLoopIterations;
  std::int64_t FComparisons = 0;
  bool FPlainNames = true;
};

void TMemo::Reset(std::size_t slots, std::size_t positions, std::int32_t empty) {
  FPositions = positions;
  FEmpty = empty;
  FIsDense = slots * positions <= gDenseMemoLimit;
  FSparse.clear();
  if (!FIsDense) return;
  if (++FGeneration == 0) {
    std::fill(FDense.begin(), FDense.end(), 0);
    FGeneration = 1;
  }
  if (FDense.size() < slots * positions) FDense.resize(slots * positions, 0);
}

std::int32_t TMemo::Get(std::size_t slot, std::size_t position) const {
  if (FIsDense) {
    std::uint64_t entry = FDense[slot * FPositions + position];
    if (static_cast<std::uint32_t>(entry >> 32) != FGeneration) return FEmpty;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(entry));
  }
  auto found = FSparse.find((static_cast<std::uint64_t>(slot) << 32) | position);
  return found == FSparse.end() ? FEmpty : found->second;
}

void TMemo::Set(std::size_t slot, std::size_t position, std::int32_t value) {
  if (FIsDense)
    FDense[slot * FPositions + position] = (static_cast<std::uint64_t>(FGeneration) << 32) |
                                           static_cast<std::uint32_t>(value);
  else
    FSparse[(static_cast<std::uint64_t>(slot) << 32) | position] = value;
}

TStructureMatcher::TStructureMatcher(TStructureNode& top, const TStringList& items,
                                     TStructureMatchBuffers& buffers)
    : FItems(items),
      FUpperItems(buffers.upperItems),
      FPassed(buffers.passed),
      FItemCount(items.Count()),
      FEnds(buffers.ends),
      FLoopEnds(buffers.loopEnds),
      FLoopIterations(buffers.loopIterations) {
  buffers.passed.clear();
  buffers.upperItems.resize(items.Count());
  for (int index = 0; index < items.Count(); ++index) {
    std::string& upper = buffers.upperItems[index];
    upper.assign(items[index]);
    for (char& c : upper) c = AsciiToUpper(c);
  }
  // Number the nodes of the structure (without recursion) so that answers can be kept by slot.
  int nodes = 0;
  int loops = 0;
  std::vector<TStructureNode*>& pending = buffers.pending;
  pending.assign(1, &top);
  while (!pending.empty()) {
    TStructureNode* node = pending.back();
    pending.pop_back();
    node->FMatchId = nodes++;
    node->FLoopId = IsLoop(node->FKind) ? loops++ : -1;
    if (!node->FPlainName) FPlainNames = false;
    for (const auto& child : node->FItems) pending.push_back(child.get());
  }
  std::size_t positions = static_cast<std::size_t>(FItemCount) + 1;
  FEnds.Reset(nodes, positions, kUnknown);
  FLoopEnds.Reset(loops, positions, kUnknown);
  FLoopIterations.Reset(loops, positions, 0);
}

bool TStructureMatcher::Matches(TStructureNode& node, std::int32_t position) {
  ++FComparisons;
  // Plain defined nodes compare upper-cased texts made once; any other class asks its own test.
  if (typeid(node) != typeid(TDefinedNode)) return node.MatchesItem(FItems[position]);
  return node.FItemName == "*" || node.FUpperName == FUpperItems[position];
}

std::int32_t TStructureMatcher::Sequence(TStructureNode& node, std::int32_t start) {
  std::int32_t position = start;
  for (const auto& child : node.FItems) {
    position = End(*child, position);
    if (position == kFail) return kFail;
  }
  return position;
}

TStructureMatcher::TLoopResult TStructureMatcher::Loop(TStructureNode& node,
                                                       std::int32_t start) {
  std::int32_t known = FLoopEnds.Get(node.FLoopId, start);
  if (known != kUnknown) return {known, FLoopIterations.Get(node.FLoopId, start)};
  // Follow the iterations forward until one fails, makes no progress or reaches a position whose
  // answer is known; then every position passed gets its answer.
  // Loops nest: this one's positions go after those of the loops it runs inside.
  std::vector<std::int32_t>& passed = FPassed;
  const std::size_t outer = passed.size();
  TLoopResult tail{start, 0};
  std::int32_t position = start;
  while (true) {
    std::int32_t knownEnd = FLoopEnds.Get(node.FLoopId, position);
    if (knownEnd != kUnknown) {
      tail = {knownEnd, FLoopIterations.Get(node.FLoopId, position)};
      break;
    }
    std::int32_t next = Sequence(node, position);
    if (next == kFail || next == position) {
      tail = {position, next == kFail ? 0 : 1};
      FLoopEnds.Set(node.FLoopId, position, tail.end);
      FLoopIterations.Set(node.FLoopId, position, tail.iterations);
      break;
    }
    passed.push_back(position);
    position = next;
  }
  for (std::size_t back = passed.size(); back-- > outer;) {
    std::int32_t iterations = tail.iterations + static_cast<std::int32_t>(passed.size() - back);
    FLoopEnds.Set(node.FLoopId, passed[back], tail.end);
    FLoopIterations.Set(node.FLoopId, passed[back], iterations);
  }
  passed.resize(outer);
  return {FLoopEnds.Get(node.FLoopId, start), FLoopIterations.Get(node.FLoopId, start)};
}

std::int32_t TStructureMatcher::End(TStructureNode& node, std::int32_t start) {
  std::int32_t known = FEnds.Get(node.FMatchId, start);
  if (known != kUnknown) return known;
  std::int32_t end = kFail;
  switch (node.FKind) {
    case TStructureKind::Defined:
    case TStructureKind::Regex:
      if (start < FItemCount && Matches(node, start)) end = Sequence(node, start + 1);
      break;
    case TStructureKind::Root:
      end = Sequence(node, start);
      break;
    case TStructureKind::Optional: {
      std::int32_t sequenceEnd = Sequence(node, start);
      end = sequenceEnd == kFail ? start : sequenceEnd;
      break;
    }
    case TStructureKind::Alternative:
      for (const auto& child : node.FItems) {
        end = End(*child, start);
        if (end != kFail) break;
      }
      break;
    case TStructureKind::Repeating: {
      TLoopResult loop = Loop(node, start);
      end = loop.iterations >= 1 ? loop.end : kFail;
      break;
    }
    case TStructureKind::OptionalGroup:
      end = Loop(node, start).end;
      break;
    case TStructureKind::RepeatingGroup: {
      const auto& group = static_cast<const TRepeatingGroup&>(node);
      TLoopResult loop = Loop(node, start);
      end = loop.iterations >= group.MinRepeats() && loop.iterations <= group.MaxRepeats()
                ? loop.end
                : kFail;
      break;
    }
  }
  FEnds.Set(node.FMatchId, start, end);
  return end;
}

template <typename Sink>
void TStructureMatcher::WalkSequence(TStructureNode& node, std::int32_t start,
                                     const typename Sink::TContext& context,
                                     std::int32_t repeatIndex, Sink& sink) {
  std::int32_t position = start;
  for (const auto& child : node.FItems) {
    Walk(*child, position, context, repeatIndex, sink);
    position = End(*child, position);
  }
}

template <typename Sink>
void TStructureMatcher::Walk(TStructureNode& node, std::int32_t start,
                             const typename Sink::TContext& context, std::int32_t repeatIndex,
                             Sink& sink) {
  switch (node.FKind) {
    case TStructureKind::Defined:
    case TStructureKind::Regex:
      WalkSequence(node, start + 1, sink.Item(context, node.FItemName, repeatIndex, start), 0,
                   sink);
      break;
    case TStructureKind::Root:
      WalkSequence(node, start, context, repeatIndex, sink);
      break;
    case TStructureKind::Optional:
      if (Sequence(node, start) != kFail) WalkSequence(node, start, context, repeatIndex, sink);
      break;
    case TStructureKind::Alternative:
      for (const auto& child : node.FItems) {
        if (End(*child, start) != kFail) {
          Walk(*child, start, context, repeatIndex, sink);
          break;
        }
      }
      break;
    case TStructureKind::Repeating:
    case TStructureKind::OptionalGroup:
    case TStructureKind::RepeatingGroup: {
      bool isGroup = node.FKind == TStructureKind::RepeatingGroup;
      std::int32_t position = start;
      for (std::int32_t iteration = 0;; ++iteration) {
        std::int32_t next = Sequence(node, position);
        if (next == kFail) break;
        if (isGroup)
          WalkSequence(node, position, sink.Group(context, node.FItemName, iteration),
                       repeatIndex, sink);
        else
          WalkSequence(node, position, context, iteration, sink);
        if (next == position) break;
        position = next;
      }
      break;
    }
  }
}

namespace {

// Writes one parsed node per accepted item, its location built from the steps above it.
struct TLocationSink {
  struct TContext {
    std::string path;
  };
  TContext Item(const TContext& context, const std::string& name, std::int32_t repeatIndex,
                std::int32_t position) {
    TContext inside{PathWithStep(context.path, name, repeatIndex)};
    target.AddNode(TParsedNode(ntDefined, inside.path, position));
    return inside;
  }
  TContext Group(const TContext& context, const std::string& name, std::int32_t iteration) {
    TContext inside{PathWithStep(context.path, name, iteration)};
    inside.path += ',';
    return inside;
  }
  TParsedNodeList& target;
};

// Places each accepted item straight into the parse tree, as its location would place it. A
// group step is made only once an item is placed under it (an iteration that accepts nothing
// leaves no step). Valid only while no name in locations holds "," or "=" and the match was
// given an empty path.
struct TTreeSink {
  struct TContext {
    TParseTreeNode* Resolve() const {
      if (tip == nullptr) tip = parent->Resolve()->PlaceNode(*name, index, -1);
      return tip;
    }
    mutable TParseTreeNode* tip;
    const TContext* parent;
    const std::string* name;
    std::int32_t index;
  };
  TContext Item(const TContext& context, const std::string& name, std::int32_t repeatIndex,
                std::int32_t position) {
    return TContext{context.Resolve()->PlaceNode(name, repeatIndex, position), nullptr, nullptr,
                    0};
  }
  TContext Group(const TContext& context, const std::string& name, std::int32_t iteration) {
    return TContext{nullptr, &context, &name, iteration};
  }
};

}  // namespace

void SetStructureMemoDenseLimit(std::size_t entries) { gDenseMemoLimit = entries; }

// ---------------------------------------------------------------------------------------------
// TStructureNode

TStructureNode::TStructureNode(TStructureKind kind, std::string itemName) : FKind(kind) {
  SetItemName(std::move(itemName));
}

TStructureNode::~TStructureNode() {
  // Subtrees are freed in turn, whatever their depth, asking for no memory.
  FreeSubtreesInTurn(*this, &TStructureNode::FNextFree, [](TStructureNode& node, auto& put) {
    for (auto& child : node.FItems) put(child.release());
    node.FItems.clear();
  });
}

TStructureNode* TStructureNode::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[index].get();
}

void TStructureNode::SetItemName(std::string value) {
  FItemName = std::move(value);
  FUpperName = AsciiUpper(FItemName);
  // Only the names of items and groups appear in locations.
  bool named = FKind == TStructureKind::Defined || FKind == TStructureKind::Regex ||
               FKind == TStructureKind::RepeatingGroup;
  FPlainName = !named || FItemName.find_first_of(",=") == std::string::npos;
}

bool TStructureNode::MatchesItem(std::string_view item) const {
  return FItemName == "*" || AsciiUpper(item) == FUpperName;
}

bool TStructureNode::AcceptList(const TStringList& items, int& index, TParsedNodeList& target,
                                const std::string& path, int repeatIndex) {
  TStructureMatchBuffers buffers;
  return AcceptWith(buffers, items, index, target, path, repeatIndex);
}

bool TStructureNode::AcceptWith(TStructureMatchBuffers& buffers, const TStringList& items,
                                int& index, TParsedNodeList& target, const std::string& path,
                                int repeatIndex) {
  if (index < 0 || index > items.Count()) return false;
  TStructureMatcher matcher(*this, items, buffers);
  std::int32_t end = matcher.End(*this, index);
  FLastComparisons = matcher.Comparisons();
  if (end == TStructureMatcher::kFail) return false;
  TLocationSink sink{target};
  matcher.Walk(*this, index, TLocationSink::TContext{path}, repeatIndex, sink);
  index = end;
  return true;
}

TStructureNode* TStructureNode::AddNode(std::unique_ptr<TStructureNode> node) {
  HALYARD_ASSERT(node != nullptr, "Inserting Nil Node");
  FItems.push_back(std::move(node));
  return this;
}

TStructureNode* TStructureNode::InsertNodeAtStart(std::unique_ptr<TStructureNode> node) {
  HALYARD_ASSERT(node != nullptr, "Inserting Nil Node");
  FItems.insert(FItems.begin(), std::move(node));
  return this;
}

std::unique_ptr<TStructureNode> TStructureNode::ExtractNode(int index) {
  Items(index);
  std::unique_ptr<TStructureNode> node = std::move(FItems[index]);
  FItems.erase(FItems.begin() + index);
  return node;
}

void TStructureNode::DisplayChildren(int indentLevel, TStringBuffer& sb, bool onNewLine) const {
  for (const auto& child : FItems) child->DisplayAsString(indentLevel, sb, onNewLine);
}

// ---------------------------------------------------------------------------------------------
// The kinds

TDefinedNode::TDefinedNode(std::string itemName)
    : TStructureNode(TStructureKind::Defined, std::move(itemName)) {}

TDefinedNode::TDefinedNode(TStructureKind kind, std::string itemName)
    : TStructureNode(kind, std::move(itemName)) {}

void TDefinedNode::DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const {
  if (onNewLine)
    sb.AddLine(Indent(indentLevel) + ItemName());
  else
    sb.AddString(ItemName());
  DisplayChildren(indentLevel + 1, sb, onNewLine);
}

TRegexNode::TRegexNode(std::string itemName, std::string_view expression)
    : TDefinedNode(TStructureKind::Regex, std::move(itemName)),
      FRegex(std::make_unique<TRegEx>(expression)) {}

TRegexNode::~TRegexNode() = default;

bool TRegexNode::MatchesItem(std::string_view item) const { return FRegex->IsMatch(item); }

TRepeatingNode::TRepeatingNode(std::string itemName)
    : TStructureNode(TStructureKind::Repeating, std::move(itemName)) {}

void TRepeatingNode::DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const {
  if (onNewLine) sb.AddString(Indent(indentLevel));
  sb.AddString("{");
  DisplayChildren(indentLevel, sb, false);
  sb.AddLine("}");
}

TOptionalNode::TOptionalNode(std::string itemName)
    : TStructureNode(TStructureKind::Optional, std::move(itemName)) {}

void TOptionalNode::DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const {
  if (onNewLine) sb.AddString(Indent(indentLevel));
  sb.AddString("[");
  DisplayChildren(indentLevel, sb, false);
  if (onNewLine)
    sb.AddLine("]");
  else
    sb.AddString("]");
}

TRepeatingGroup::TRepeatingGroup(std::string itemName, std::int32_t maxRepeats,
                                 std::int32_t minRepeats)
    : TStructureNode(TStructureKind::RepeatingGroup, std::move(itemName)),
      FMaxRepeats(maxRepeats),
      FMinRepeats(minRepeats) {}

void TRepeatingGroup::DisplayAsString(int indentLevel, TStringBuffer& sb, bool) const {
  StartLine(sb);
  sb.AddLine(Indent(indentLevel) + "{          \"" + ItemName() + "\" Cardinality" +
             std::to_string(FMinRepeats) + "-" + std::to_string(FMaxRepeats));
  DisplayChildren(indentLevel + 1, sb, true);
  StartLine(sb);
  sb.AddLine(Indent(indentLevel) + "}");
}

TOptionalGroup::TOptionalGroup(std::string itemName)
    : TStructureNode(TStructureKind::OptionalGroup, std::move(itemName)) {}

void TOptionalGroup::DisplayAsString(int indentLevel, TStringBuffer& sb, bool) const {
  StartLine(sb);
  sb.AddLine(Indent(indentLevel) + "[          \"Optional Group\" " + ItemName());
  DisplayChildren(indentLevel + 1, sb, true);
  StartLine(sb);
  sb.AddLine(Indent(indentLevel) + "]");
}

TORNode::TORNode(std::string itemName)
    : TStructureNode(TStructureKind::Alternative, std::move(itemName)) {}

void TORNode::DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const {
  if (onNewLine) sb.AddString(Indent(indentLevel));
  for (int index = 0; index < Count(); ++index) {
    if (index > 0) sb.AddString(" | ");
    Items(index)->DisplayAsString(indentLevel, sb, false);
  }
  if (onNewLine) sb.AddLineBreak();
}

// ---------------------------------------------------------------------------------------------
// TRootNode

TRootNode::TRootNode(std::string itemName)
    : TStructureNode(TStructureKind::Root, std::move(itemName)) {}

TRootNode::~TRootNode() = default;

namespace {

// Places each parsed node in the tree by its location: every step NAME=k from the root, the last
// one with the item's position.
void PlaceLocations(const TParsedNodeList& parsed, TParseTreeNode& tree) {
  for (int parsedIndex = 0; parsedIndex < parsed.Count(); ++parsedIndex) {
    const TParsedNode& node = parsed.Items(parsedIndex);
    const std::string& location = node.Location();
    TParseTreeNode* tip = &tree;
    std::size_t stepStart = 0;
    while (stepStart <= location.size()) {
      std::size_t comma = location.find(',', stepStart);
      std::size_t stepEnd = comma == std::string::npos ? location.size() : comma;
      std::string_view step(location.data() + stepStart, stepEnd - stepStart);
      bool last = comma == std::string::npos || location.find_first_not_of(',', comma) ==
                                                     std::string::npos;
      if (!step.empty()) {
        TPathStep parts = SplitPathStep(step);
        tip = tip->PlaceNode(parts.name, PathStepIndexLenient(parts),
                             last ? node.NodePosition() : -1);
      }
      if (comma == std::string::npos) break;
      stepStart = comma + 1;
    }
  }
}

}  // namespace

bool TRootNode::ParseList(const TStringList& items, int& index, const std::string& path,
                          int repeatIndex, TStringList* debug) {
  auto tree = std::make_unique<TParseTreeNode>(ItemName(), -1, -1);
  bool accepted = false;
  if (index >= 0 && index <= items.Count()) {
    if (!FMatchBuffers) FMatchBuffers = std::make_unique<TStructureMatchBuffers>();
    TStructureMatcher matcher(*this, items, *FMatchBuffers);
    std::int32_t end = matcher.End(*this, index);
    FLastComparisons = matcher.Comparisons();
    if (end != TStructureMatcher::kFail) {
      accepted = true;
      if (debug == nullptr && path.empty() && matcher.PlainNames()) {
        // Nobody reads the locations: place the items without writing them out.
        TTreeSink sink;
        matcher.Walk(*this, index, TTreeSink::TContext{tree.get(), nullptr, nullptr, 0},
                     repeatIndex, sink);
      } else {
        TParsedNodeList parsed;
        parsed.Reserve(end - index);
        TLocationSink sink{parsed};
        matcher.Walk(*this, index, TLocationSink::TContext{path}, repeatIndex, sink);
        PlaceLocations(parsed, *tree);
        if (debug != nullptr) parsed.WriteToStrings(*debug);
      }
      index = end;
    }
  }
  FParseTree = std::move(tree);
  return accepted;
}

const TParseTreeNode& TRootNode::ParseTree() const {
  HALYARD_ASSERT(FParseTree != nullptr, "Assertion failure");
  return *FParseTree;
}

int TRootNode::HL7SegmentIndex(std::string_view position) const {
  TStringList location;
  SplitLocationPath(position, location);
  return HL7SegmentIndex(location);
}

int TRootNode::HL7SegmentIndex(TStringList& location) const {
  DefaultPathIndexes(location, location.Count());
  if (!FParseTree) return -1;
  const TParseTreeNode* tip = FParseTree.get();
  for (const std::string& item : location) {
    TPathStep step = SplitPathStep(item);
    int found = tip->IndexOfNode(step.name, PathStepIndexStrict(step));
    if (found < 0) return -1;
    tip = tip->Items()[found].get();
  }
  return tip->NodePosition();
}

int TRootNode::HL7SegmentCount(std::string_view position) const {
  TStringList location;
  SplitLocationPath(position, location);
  return HL7SegmentCount(location);
}

int TRootNode::HL7SegmentCount(TStringList& location) const {
  HALYARD_ASSERT(location.Count() > 0, "TRootNode.HL7SegmentCount passed nothing to count");
  DefaultPathIndexes(location, location.Count() - 1);
  if (!FParseTree) return 0;
  const TParseTreeNode* tip = FParseTree.get();
  for (int item = 0; item < location.Count() - 1; ++item) {
    TPathStep step = SplitPathStep(location[item]);
    int found = tip->IndexOfNode(step.name, PathStepIndexLenient(step));
    if (found < 0) return 0;
    tip = tip->Items()[found].get();
  }
  return tip->CountNamed(location[location.Count() - 1]);
}

void TRootNode::FixRepeatNumbers() {
  int counter = 1;
  std::vector<TStructureNode*> pending{this};
  while (!pending.empty()) {
    TStructureNode* node = pending.back();
    pending.pop_back();
    if (node->Kind() == TStructureKind::RepeatingGroup)
      node->SetItemName(node->ItemName() + std::to_string(counter++));
    for (int child = node->Count() - 1; child >= 0; --child) pending.push_back(node->Items(child));
  }
}

void TRootNode::WriteToStrings(TStringList& strings) const {
  TStringBuffer sb(4096, 4096);
  DisplayAsString(0, sb, true);
  strings.SetText(sb.Data());
}

void TRootNode::DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const {
  DisplayChildren(indentLevel + 1, sb, onNewLine);
}

}  // namespace halyard
