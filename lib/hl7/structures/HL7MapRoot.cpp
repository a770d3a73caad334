// The map cache, the reading of template lines into maps, validation of a message's segment
// names against the current map and the location-path queries on the data tree.
#include "hl7/structures/HL7MapRoot.h"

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

}  // namespace

TebMapRoot::TebMapRoot() : FData(std::make_unique<TebSegmentNode>(nullptr, "", -1, nullptr)) {}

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
    entry->Map = std::move(FOwnMap);
  } else {
    FMapCache.push_back({UpperCase(messageName), std::move(FOwnMap)});
  }
  FMapinCache = true;
}

void TebMapRoot::ClearCache() {
  // A data tree built on a map that is about to be freed goes with it.
  if (FData->Rule() && FData->Rule() != FMapRoot) ClearData();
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
  FData->ClearInto(FEntryPool, kEntryPoolLimit);
  FData->SetRule(nullptr);
  FActiveNode = FData.get();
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
  ClearData();
  if (count == 0) throw EHL7MessageRuleException("Nothing to validate", {}, "");
  if (!FMapRoot) throw EAssertionFailed("TebMapRoot:ParstList - Root rule is nil");
  FData->SetRule(FMapRoot);
  for (std::size_t i = 0; i < count; ++i) {
    std::int32_t position = static_cast<std::int32_t>(i);
    TebSegmentNode* home = FActiveNode->FindaHomenode(nullptr, names[i], position, &FEntryPool);
    if (!home)
      throw EHL7MesMapException("Invalid Segment: %s at index %d", {names[i], position});
    FActiveNode = home;
  }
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

// The steps of a position without quotes, read in place (the handlers ask one for every segment
// they read); false for a position with quotes, which the list form reads.
template <typename Visit>
bool ForEachPlainStep(std::string_view position, Visit&& visit) {
  if (position.find('"') != std::string_view::npos) return false;
  std::size_t at = 0;
  while (at < position.size()) {
    const char c = position[at];
    if (c == ',' || static_cast<unsigned char>(c) <= ' ') {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < position.size() && position[end] != ',' &&
           static_cast<unsigned char>(position[end]) > ' ')
      ++end;
    visit(position.substr(at, end - at));
    at = end;
  }
  return true;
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

std::int32_t TebMapRoot::HL7SegmentIndex(const std::string& position) {
  TebSegmentNode* node = FData.get();
  if (ForEachPlainStep(position, [&](std::string_view step) {
        if (node) node = StepInto(node, step);
      }))
    return node ? node->SegmentIndex() : -1;
  TStringList location;
  SplitLocationPath(position, location);
  return HL7SegmentIndex(location);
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
  // Every step but the last is walked; the last names the children counted.
  TebSegmentNode* node = FData.get();
  std::string_view last;
  if (ForEachPlainStep(position, [&](std::string_view step) {
        if (!last.empty() && node) node = StepInto(node, last);
        last = step;
      })) {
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
