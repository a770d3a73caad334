// The map cache, the reading of template lines into maps, validation of a message's segment
// names against the current map and the location-path queries on the data tree.
#include "hl7/structures/HL7MapRoot.h"

#include <algorithm>
#include <cstring>

#include "collections/LocationPath.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/structures/HL7MapList.h"

namespace halyard {

namespace {

// An item without "=" stands for NAME=0; the caller's list is completed in place.
void CompleteStep(TStringList& location, int index) {
  const std::string& item = location.Get(index);
  if (item.find('=') == std::string::npos) location.Put(index, item + "=0");
}

// Entries kept for reuse between messages; a rare long message's surplus is freed.
constexpr std::size_t kEntryPoolLimit = 4096;

// Complete data trees kept for their lists of names; the least recently used goes first.
constexpr std::size_t kKeptTreeLimit = 16;
// Only trees of messages up to this many segments are kept.
constexpr std::size_t kKeptTreeNameLimit = 256;

// Answers kept for one tree, of each kind; positions beyond these are answered without keeping.
constexpr std::size_t kTreeAnswerLimit = 256;

// Whether two lists of segment names are the same (names are short: compared in place).
bool SameSegmentNames(const std::vector<std::string>& kept, const std::string* names,
                      std::size_t count) {
  if (kept.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& a = kept[i];
    const std::string& b = names[i];
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); ++at)
      if (a[at] != b[at]) return false;
  }
  return true;
}

}  // namespace

TebMapRoot::TebMapRoot()
    : FData(std::make_unique<TebSegmentNode>(nullptr, "", -1, nullptr)),
      FAnswers(std::make_unique<TTreeAnswers>()) {}

TebMapRoot::~TebMapRoot() = default;

TebMapRoot::TCachedMap* TebMapRoot::CacheEntry(std::string_view messageName) {
  std::string key = UpperCase(messageName);
  for (TCachedMap& entry : FMapCache)
    if (entry.Key == key) return &entry;
  return nullptr;
}

bool TebMapRoot::MessageinCache(std::string_view messageName) const {
  return const_cast<TebMapRoot*>(this)->CacheEntry(messageName) != nullptr;
}

TebMapNode* TebMapRoot::NewMap() {
  DropCurrentMap();
  FOwnMap = std::make_unique<TebMapNode>(nullptr, "", false, false);
  FMapRoot = FOwnMap.get();
  return FMapRoot;
}

void TebMapRoot::DropCurrentMap() {
  if (FOwnMap) {
    // The data tree's entries point at the rules of the map being freed.
    ClearData();
    ForgetKeptTrees();
    FOwnMap.reset();
  }
  FMapRoot = nullptr;
  FMapinCache = false;
}

void TebMapRoot::AddMapNode(const std::string& parents, const std::string& segmentName,
                            bool canRepeat, bool optional) {
  TStringList names;
  names.SetCommaText(parents);
  std::vector<std::string> steps;
  for (const std::string& name : names) steps.push_back(name);
  AddMapNode(steps, segmentName, canRepeat, optional);
}

void TebMapRoot::AddMapNode(const std::vector<std::string>& parents,
                            const std::string& segmentName, bool canRepeat, bool optional) {
  if (parents.size() >= static_cast<std::size_t>(kMaxMapDepth))
    throw EHL7MesMapException("Structure nested too deeply");
  if (!FMapRoot) NewMap();
  ForgetKeptTrees();
  TebMapNode* parent = FMapRoot;
  for (const std::string& name : parents) {
    parent = parent->NodebyName(name);
    if (!parent) throw EAssertionFailed("TebMapRoot.Addmapnode: could not find parentnode");
  }
  parent->AddNode(std::make_unique<TebMapNode>(parent, segmentName, canRepeat, optional));
}

void TebMapRoot::WriteMap(const std::string& messageName, const TStringList& map,
                          bool addToCache) {
  TebMapList lines;
  lines.AddStrings(map);
  lines.WritetoMapRoot(*this);
  if (addToCache) AddCurrentMessagetoCache(messageName);
  FMessageName = messageName;
}

void TebMapRoot::SetMessageName(const std::string& messageName) {
  TCachedMap* entry = CacheEntry(messageName);
  if (!entry) throw EHL7MessageNameException("Unknown Message: %s", {messageName});
  if (entry->Map.get() != FMapRoot) {
    DropCurrentMap();
    FMapRoot = entry->Map.get();
    FMapinCache = true;
  }
  FMessageName = messageName;
}

void TebMapRoot::AddCurrentMessagetoCache(const std::string& messageName) {
  if (!FMapRoot) throw EAssertionFailed("Trying to add non existant map to cache");
  // A cached map has one owner: the cache entry it was stored under.
  if (FMapinCache) throw EAssertionFailed("Trying to add a cached map to the cache again");
  TCachedMap* entry = CacheEntry(messageName);
  if (entry) {
    ForgetKeptTrees();
    entry->Map = std::move(FOwnMap);
  } else {
    FMapCache.push_back({UpperCase(messageName), std::move(FOwnMap)});
  }
  FMapinCache = true;
}

void TebMapRoot::ClearCache() {
  // A data tree built on a map that is about to be freed goes with it.
  if (FData->Rule() && FData->Rule() != FMapRoot) ClearData();
  ForgetKeptTrees();
  for (TCachedMap& entry : FMapCache) {
    if (entry.Map.get() == FMapRoot) FOwnMap = std::move(entry.Map);
  }
  FMapCache.clear();
  FMapinCache = false;
}

void TebMapRoot::ClearMap() {
  ClearData();
  DropCurrentMap();
}

void TebMapRoot::ClearData() {
  FWalkedText.clear();
  FWalkedSteps.clear();
  if (FDataComplete) {
    // The complete tree is kept for its names; an emptied root takes its place. The trees are
    // kept in no order: each has the time it was kept, and the one kept first goes first. What
    // this asks of the allocator it asks before anything moves, so that a failure leaves the
    // tree where it was.
    const bool full = FKeptTrees.size() >= kKeptTreeLimit;
    if (!full) {
      FKeptTrees.reserve(kKeptTreeLimit);
      if (!FSpareRoot) FSpareRoot = std::make_unique<TebSegmentNode>(nullptr, "", -1, nullptr);
      if (!FSpareAnswers) FSpareAnswers = std::make_unique<TTreeAnswers>();
    }
    TKeptTree tree{FDataMap, std::move(FDataNames), std::move(FData), std::move(FAnswers),
                   ++FKeptClock};
    if (full) {
      TKeptTree& oldest = *std::min_element(
          FKeptTrees.begin(), FKeptTrees.end(),
          [](const TKeptTree& a, const TKeptTree& b) { return a.Kept < b.Kept; });
      oldest.Data->ClearInto(FEntryPool, kEntryPoolLimit);
      oldest.Data->SetRule(nullptr);
      FSpareRoot = std::move(oldest.Data);
      FSpareAnswers = std::move(oldest.Answers);
      oldest = std::move(tree);
    } else {
      FKeptTrees.push_back(std::move(tree));
    }
    FData = std::move(FSpareRoot);
    FAnswers = std::move(FSpareAnswers);
    ForgetAnswers(*FAnswers);
    FDataComplete = false;
    FDataMap = nullptr;
    FDataNames.clear();
  } else {
    FData->ClearInto(FEntryPool, kEntryPoolLimit);
    ForgetAnswers(*FAnswers);
  }
  FData->SetRule(nullptr);
  FActiveNode = FData.get();
}

void TebMapRoot::ForgetAnswers(TTreeAnswers& answers) {
  // Emptying a table clears its buckets, even when it holds nothing.
  if (!answers.Indexes.empty()) answers.Indexes.clear();
  if (!answers.Counts.empty()) answers.Counts.clear();
  answers.KeyedIndexes.Clear();
  answers.KeyedCounts.Clear();
}

void TebMapRoot::TKeyedAnswers::Keep(const THL7PositionKey& key, std::int32_t answer) {
  if (FCount >= kTreeAnswerLimit) return;
  if (2 * (FCount + 1) > FSlots.size()) {
    std::vector<TSlot> kept = std::move(FSlots);
    FSlots.assign(kept.empty() ? 16 : 2 * kept.size(), TSlot{});
    FMask = FSlots.size() - 1;
    FCount = 0;
    for (const TSlot& slot : kept)
      if (slot.Used) Keep(slot.Key, slot.Answer);
  }
  std::size_t at = SlotOf(key);
  while (FSlots[at].Used) {
    if (FSlots[at].Key == key) return;
    at = (at + 1) & FMask;
  }
  FSlots[at] = {key, answer, true};
  ++FCount;
}

void TebMapRoot::TKeyedAnswers::Clear() {
  if (FCount == 0) return;
  for (TSlot& slot : FSlots) slot.Used = false;
  FCount = 0;
}

void TebMapRoot::ForgetKeptTrees() {
  FDataComplete = false;
  for (TKeptTree& kept : FKeptTrees) kept.Data->ClearInto(FEntryPool, kEntryPoolLimit);
  FKeptTrees.clear();
}

bool TebMapRoot::DataIsTreeOf(const std::string* names, std::size_t count) const {
  return FDataComplete && FDataMap == FMapRoot && SameSegmentNames(FDataNames, names, count);
}

bool TebMapRoot::TakeKeptTree(const std::string* names, std::size_t count) {
  for (auto kept = FKeptTrees.begin(); kept != FKeptTrees.end(); ++kept) {
    if (kept->Map != FMapRoot || !SameSegmentNames(kept->Names, names, count)) continue;
    FSpareRoot = std::move(FData);
    FData = std::move(kept->Data);
    FSpareAnswers = std::move(FAnswers);
    FAnswers = std::move(kept->Answers);
    FDataNames = std::move(kept->Names);
    FDataMap = FMapRoot;
    FDataComplete = true;
    if (kept + 1 != FKeptTrees.end()) *kept = std::move(FKeptTrees.back());
    FKeptTrees.pop_back();
    FActiveNode = FData.get();
    return true;
  }
  return false;
}

void TebMapRoot::ParseList(const TStringList& input) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(input.Count()));
  for (const std::string& name : input) names.push_back(name);
  ParseList(names);
}

void TebMapRoot::ParseList(const std::vector<std::string>& input) {
  ParseList(input.data(), input.size());
}

void TebMapRoot::ParseList(const std::string* names, std::size_t count) {
  // The same names on the same map build the same tree.
  if (count > 0 && FMapRoot && DataIsTreeOf(names, count)) return;
  ClearData();
  if (count == 0) throw EHL7MessageRuleException("Nothing to validate", {}, "");
  if (!FMapRoot) throw EAssertionFailed("TebMapRoot:ParstList - Root rule is nil");
  if (TakeKeptTree(names, count)) return;
  FData->SetRule(FMapRoot);
  for (std::size_t i = 0; i < count; ++i) {
    std::int32_t position = static_cast<std::int32_t>(i);
    TebSegmentNode* home = FActiveNode->FindaHomenode(nullptr, names[i], position, &FEntryPool);
    if (!home)
      throw EHL7MesMapException("Invalid Segment: %s at index %d", {names[i], position});
    FActiveNode = home;
  }
  // A long message's tree goes back to the entry pool when the next one is read.
  if (count > kKeptTreeNameLimit) return;
  FDataComplete = true;
  FDataMap = FMapRoot;
  FDataNames.assign(names, names + count);
}

TebSegmentNode* TebMapRoot::HL7SegmentNode(TebSegmentNode* parent, const std::string& name,
                                           const std::string& indexText) {
  if (!parent) throw EAssertionFailed("Passed nil Parent to TebMapRoot.HL7SegmentNode");
  if (name.empty()) throw EAssertionFailed("Passed null name to TebMapRoot.HL7SegmentNode");
  std::int32_t index = StrToIntDef(indexText, 0);
  if (index < 0) throw EAssertionFailed("Negative index passed to TebMapRoot.HL7SegmentNode");
  return parent->ChildByName(name, index);
}

TebSegmentNode* TebMapRoot::WalkTo(const TStringList& location, std::int32_t steps) {
  TebSegmentNode* node = FData.get();
  for (std::int32_t i = 0; i < steps && node; ++i) {
    const std::string& item = location.Get(i);
    std::size_t equals = item.find('=');
    node = HL7SegmentNode(node, item.substr(0, equals), item.substr(equals + 1));
  }
  return node;
}

namespace {

// Steps of a position are separated by commas and blanks.
inline bool IsPositionSeparator(char c) {
  return c == ',' || static_cast<unsigned char>(c) <= ' ';
}

// The steps of a position without quotes, read in place (the handlers ask one for every segment
// they read); a position with quotes is read by the list form.
template <typename Visit>
void ForEachPlainStep(std::string_view position, Visit&& visit) {
  std::size_t at = 0;
  while (at < position.size()) {
    if (IsPositionSeparator(position[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < position.size() && !IsPositionSeparator(position[end])) ++end;
    visit(position.substr(at, end - at));
    at = end;
  }
}


}  // namespace

TebSegmentNode* TebMapRoot::StepInto(TebSegmentNode* node, std::string_view step) {
  const std::size_t equals = step.find('=');
  const std::string_view name = step.substr(0, equals);
  std::int32_t index = 0;
  if (equals != std::string_view::npos) {
    const std::string_view digits = step.substr(equals + 1);
    // Plain short numbers, which positions nearly always hold, are read here.
    bool plain = !digits.empty() && digits.size() <= 9;
    for (char c : digits) plain = plain && c >= '0' && c <= '9';
    if (plain) {
      for (char c : digits) index = index * 10 + (c - '0');
    } else {
      index = StrToIntDef(digits, 0);
    }
  }
  if (name.empty()) throw EAssertionFailed("Passed null name to TebMapRoot.HL7SegmentNode");
  if (index < 0) throw EAssertionFailed("Negative index passed to TebMapRoot.HL7SegmentNode");
  return node->ChildByName(name, index);
}

namespace {

// The length of the text `a` and `b` begin with, compared eight bytes at a time.
std::size_t PositionSharedPrefix(std::string_view a, std::string_view b) {
  const std::size_t size = std::min(a.size(), b.size());
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a.data() + at, 8);
    std::memcpy(&y, b.data() + at, 8);
    if (x != y) break;
  }
  while (at < size && a[at] == b[at]) ++at;
  return at;
}

// Whether a step of a plain position ends at `at`.
inline bool PlainStepEndsAt(std::string_view position, std::size_t at) {
  return at >= position.size() || IsPositionSeparator(position[at]);
}

}  // namespace

bool TebMapRoot::WalkPlainSteps(std::string_view position, TebSegmentNode*& reached) {
  // A cursor asks for positions that share their first steps ("REPEAT1=0,REPEAT2=0,..."): the
  // steps the last walk took with the same text are not taken again.
  const std::size_t common = PositionSharedPrefix(position, FWalkedText);
  TebSegmentNode* node = FData.get();
  std::size_t at = 0;
  std::size_t kept = 0;
  for (; kept < FWalkedSteps.size(); ++kept) {
    const TWalkedStep& step = FWalkedSteps[kept];
    if (step.End > common || !PlainStepEndsAt(position, step.End)) break;
    node = step.Node;
    at = step.End;
  }
  // The steps taken from the last walk hold no quotes.
  if (position.find('"', at) != std::string_view::npos) return false;
  FWalkedSteps.resize(kept);
  // A step that raises leaves the steps before it remembered; the text is set after the walk,
  // and a remembered step that ends beyond it is not taken.
  FWalkedText.resize(std::min(FWalkedText.size(), at));
  ForEachPlainStep(position.substr(at), [&](std::string_view step) {
    if (node) node = StepInto(node, step);
    at = static_cast<std::size_t>(step.data() + step.size() - position.data());
    FWalkedSteps.push_back({at, node});
  });
  FWalkedText.assign(position.substr(0, at));
  reached = node;
  return true;
}

void TebMapRoot::KeepAnswer(std::unordered_map<std::string, std::int32_t>& answers,
                            const std::string& position, std::int32_t answer) {
  if (answers.size() < kTreeAnswerLimit) answers.emplace(position, answer);
}

std::int32_t TebMapRoot::HL7SegmentIndex(const std::string& position) {
  if (auto kept = FAnswers->Indexes.find(position); kept != FAnswers->Indexes.end())
    return kept->second;
  std::int32_t index = -1;
  TebSegmentNode* node = nullptr;
  if (WalkPlainSteps(position, node)) {
    index = node ? node->SegmentIndex() : -1;
  } else {
    TStringList location;
    SplitLocationPath(position, location);
    index = HL7SegmentIndex(location);
  }
  KeepAnswer(FAnswers->Indexes, position, index);
  return index;
}

std::int32_t TebMapRoot::HL7SegmentIndex(TStringList& location) {
  TStringList steps;
  for (int i = 0; i < location.Count(); ++i) {
    if (location.Get(i).empty()) continue;
    CompleteStep(location, i);
    steps.Add(location.Get(i));
  }
  TebSegmentNode* node = WalkTo(steps, steps.Count());
  return node ? node->SegmentIndex() : -1;
}

std::int32_t TebMapRoot::HL7SegmentCount(const std::string& position) {
  if (auto kept = FAnswers->Counts.find(position); kept != FAnswers->Counts.end())
    return kept->second;
  const std::int32_t count = CountAt(position);
  KeepAnswer(FAnswers->Counts, position, count);
  return count;
}

std::int32_t TebMapRoot::CountAt(const std::string& position) {
  // Every step but the last is walked; the last names the children counted.
  std::size_t end = position.size();
  while (end > 0 && IsPositionSeparator(position[end - 1])) --end;
  std::size_t start = end;
  while (start > 0 && !IsPositionSeparator(position[start - 1])) --start;
  const std::string_view last = std::string_view(position).substr(start, end - start);
  TebSegmentNode* node = nullptr;
  if (last.find('"') == std::string_view::npos &&
      WalkPlainSteps(std::string_view(position).substr(0, start), node)) {
    if (last.empty())
      throw EAssertionFailed("TebMapRoot.HL7SegmentCount passed nothing to count");
    return node ? node->CountNamed(last) : 0;
  }
  TStringList location;
  SplitLocationPath(position, location);
  return HL7SegmentCount(location);
}

std::int32_t TebMapRoot::HL7SegmentCount(TStringList& location) {
  std::vector<int> items;
  for (int i = 0; i < location.Count(); ++i)
    if (!location.Get(i).empty()) items.push_back(i);
  if (items.empty())
    throw EAssertionFailed("TebMapRoot.HL7SegmentCount passed nothing to count");
  TStringList steps;
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    CompleteStep(location, items[i]);
    steps.Add(location.Get(items[i]));
  }
  TebSegmentNode* node = WalkTo(steps, steps.Count());
  return node ? node->CountNamed(location.Get(items.back())) : 0;
}

}  // namespace halyard
