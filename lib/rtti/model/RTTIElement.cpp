// Elements, element lists, the element-class registry and the loaders' small routines.
#include "rtti/model/RTTIElement.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "XML/XMLLiteNode.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIClassIntf.h"

namespace halyard {

namespace {

// SetName cuts a name at this separator and QualifiedName joins it again, so both must keep using
// the same one.
constexpr std::string_view kQualifierSeparator = "::";
// Add and Insert refuse a null element, but SetItems can store one; IndexName files it under this
// name.
constexpr const char* kNullName = "<null>";

// Identities are made once, on first request; this lock is taken only then.
std::mutex& IdentityLock() {
  static std::mutex lock;
  return lock;
}

// Lock guards Makers: registration, the registered check and look-up each hold it while they touch
// the map.
struct TElementRegistry {
  std::mutex Lock;
  std::unordered_map<std::string, TRTTIElementMaker> Makers;
};

TElementRegistry& ElementRegistry() {
  // A function-local static is built on first use, so a registration run from another unit's
  // static initialiser still finds a constructed map.
  static TElementRegistry registry;
  return registry;
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// TRTTIElement

TRTTIElement::TRTTIElement(const std::string& name) {
  // Left unnamed, the element can be given its first name later without tripping the reassignment
  // assertion in SetName.
  if (!name.empty()) SetName(name);
}

TRTTIElement::~TRTTIElement() = default;

bool TRTTIElement::Compatible(const TRef<IRTTIClass>&) { return false; }

bool TRTTIElement::Derives(const TRef<IRTTIClass>&, const TRef<IRTTIElementList>&) { return false; }

void TRTTIElement::Dump() {
  QDLogger().SendFmtBlock("Dump %s", {ClassNameOf(typeid(*this))}, Print(style_gello, true, 0));
}

void TRTTIElement::MakeIdentity() {
  std::lock_guard<std::mutex> guard(IdentityLock());
  // Checked again under the lock: another thread may have made the identity between the caller's
  // unlocked check and this point, and a second pass must not run.
  if (FIdentityMade.load(std::memory_order_relaxed)) return;
  // A GUID or id set before the first request is kept; only the part that is still empty is made.
  // The id is derived from the GUID, so the GUID has to come first.
  if (FGUID.IsEmpty()) FGUID = NewGUID();
  if (FUML_ID.empty()) {
    // "{8-4-4-4-12}" becomes "QD_8_4_4_4_12".
    std::string text = GUIDToString(FGUID);
    std::string id = "QD_";
    for (char c : text.substr(1, text.size() - 2)) id += c == '-' ? '_' : c;
    FUML_ID = id;
  }
  // Stored last and with release order. A getter that reads true with acquire order therefore also
  // sees the finished FGUID and FUML_ID, and can skip the lock.
  FIdentityMade.store(true, std::memory_order_release);
}

TGUID TRTTIElement::GetGUID() {
  if (!FIdentityMade.load(std::memory_order_acquire)) MakeIdentity();
  return FGUID;
}

std::string TRTTIElement::GetUML_ID() {
  if (!FIdentityMade.load(std::memory_order_acquire)) MakeIdentity();
  return FUML_ID;
}

namespace {

// Counts the ids set on elements after they were made: a list's id index built before is stale.
std::atomic<std::uint64_t>& UMLIDGeneration() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

}  // namespace

void TRTTIElement::SetUML_ID(const std::string& value) {
  std::lock_guard<std::mutex> guard(IdentityLock());
  // Each list compares this count with the one its id index was built under, so one id set makes
  // every list rebuild its index on its next look-up by id.
  UMLIDGeneration().fetch_add(1, std::memory_order_relaxed);
  FUML_ID = value;
  // An emptied id is made anew on the next request, from the GUID the element already has.
  if (FUML_ID.empty()) FIdentityMade.store(false, std::memory_order_release);
}

// A GUID set before the identity is made also shapes the UML id. Once an id exists it stays as it
// is, since MakeIdentity only fills an empty one.
void TRTTIElement::SetGUID(const TGUID& value) {
  std::lock_guard<std::mutex> guard(IdentityLock());
  FGUID = value;
}

std::string TRTTIElement::Print(TOutputStyle, bool, int) { return FName; }

std::string TRTTIElement::QualifiedName() {
  return FQualifier.empty() ? FName : FQualifier + std::string(kQualifierSeparator) + FName;
}

void TRTTIElement::Resolve(const TRef<IRTTIScope>&) { FResolved = true; }

void TRTTIElement::SetName(const std::string& value) {
  if (!FName.empty() && FName != value) {
    AssertionFailed(("Reassigning element.name from " + FName + " to " + value).c_str(), __FILE__,
                    __LINE__);
  }
  FName = value;
  // A collection of a qualified class, "Sequence(Pkg::Cls)", is one name: its "::" belongs to the
  // element type.
  std::size_t separator = value.find(kQualifierSeparator);
  // In "Sequence(Pkg::Cls)" the "(" is at 8 and the "::" at 12, so the name stays whole. In
  // "Pkg::Sequence(A::B)" the "::" at 3 comes before the "(", so the qualifier is "Pkg" and the
  // name "Sequence(A::B)".
  if (separator != std::string::npos && value.find('(') < separator) separator = std::string::npos;
  if (separator != std::string::npos) {
    // The cut is at the first separator: "A::B::C" gives the qualifier "A" and the name "B::C".
    FQualifier = value.substr(0, separator);
    FName = value.substr(separator + kQualifierSeparator.size());
  }
}

// Emptying FName first gets past SetName's assertion. The qualifier must go too, because SetName
// replaces it only when the new name has one: "A::B" renamed to "C" would otherwise become "A::C".
// Lists that hold the element keep it indexed under the name it had when added.
void TRTTIElement::Rename(const std::string& value) {
  FName.clear();
  FQualifier.clear();
  SetName(value);
}

void TRTTIElement::SerializeParts(const TRef<IRTTISerializer>& serializer) {
  serializer->SerializeName(QualifiedName());
}

void TRTTIElement::WriteSerializer(const TRef<IRTTISerializer>& serializer) {
  serializer->SerializeElement(TRef<IRTTIElement>(this));
}

// Drops the five letters "TRTTI" from the run-time class name, so "TRTTIClass" gives "Class", the
// form of kind that FindElementClass puts "TRTTI" before in its error message.
std::string TRTTIElement::GetKind() {
  std::string name = ClassNameOf(typeid(*this));
  return name.size() > 5 ? name.substr(5) : std::string();
}

// An empty kind gives null, while a kind nobody registered raises EebRTTIException out of
// FindElementClass.
TRef<IRTTIElement> TRTTIElement::CreateForReader(const std::string& name, const std::string& kind) {
  if (kind.empty()) return nullptr;
  return FindElementClass(kind)(name);
}

// ----------------------------------------------------------------------------------------------
// TRTTIElementList

TRTTIElementList::TRTTIElementList(const std::vector<TRef<IRTTIElement>>& elements) {
  for (const TRef<IRTTIElement>& element : elements) Add(element);
}

TRTTIElementList::~TRTTIElementList() = default;

// A reference, so that taking an element out of the index (as freeing does) asks for no memory.
const std::string& TRTTIElementList::IndexName(IRTTIElement* element) {
  static const std::string nullName(kNullName);
  return element ? element->GetName() : nullName;
}

// All or nothing: a failed allocation leaves both indexes as they were.
void TRTTIElementList::IndexElement(IRTTIElement* element) {
  std::string name = IndexName(element);
  auto first = FNameIndex.lower_bound(name);
  // The hint is the first entry not below the name, so a new entry goes in front of those with an
  // equal name. Of several members with one name, GetItemByName and IndexOf therefore answer the
  // one indexed last.
  const auto entry = FNameIndex.emplace_hint(first, std::move(name), element);
  try {
    // Counts how often the element is held, as the same element may be added more than once.
    ++FMembership[element];
  } catch (...) {
    FNameIndex.erase(entry);
    throw;
  }
}

// Removes one entry and one count only, so an element held twice stays indexed for its other
// place. The search goes by the element's present name first; the full scan after it is needed
// only when that name has changed.
void TRTTIElementList::UnindexElement(IRTTIElement* element) {
  if (auto held = FMembership.find(element); held != FMembership.end() && --held->second == 0)
    FMembership.erase(held);
  auto [first, last] = FNameIndex.equal_range(IndexName(element));
  for (auto entry = first; entry != last; ++entry) {
    if (entry->second == element) {
      FNameIndex.erase(entry);
      return;
    }
  }
  // Renamed since it was added (a name set on an element that had none).
  for (auto entry = FNameIndex.begin(); entry != FNameIndex.end(); ++entry) {
    if (entry->second == element) {
      FNameIndex.erase(entry);
      return;
    }
  }
}

// Add, Insert and SetItems change the list whole or not at all: an element half added (held but
// not indexed) would be missed by look-ups, and by whoever takes it out again.
int TRTTIElementList::Add(const TRef<IRTTIElement>& element) {
  HALYARD_ASSERT(element != nullptr, "Adding null element to list");
  // Room is made before anything is indexed, so the later push_back cannot fail for lack of memory
  // and leave an indexed element that is not held. Doubling (4, 8, 16) keeps repeated adds from
  // reallocating each time.
  if (FItems.size() == FItems.capacity()) FItems.reserve(FItems.empty() ? 4 : 2 * FItems.size());
  IndexElement(element.get());
  FItems.push_back(element);  // within the room made above
  return static_cast<int>(FItems.size()) - 1;
}

void TRTTIElementList::Insert(int index, const TRef<IRTTIElement>& element) {
  HALYARD_ASSERT(element != nullptr, "Adding null element to list");
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > GetCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
  if (FItems.size() == FItems.capacity()) FItems.reserve(FItems.empty() ? 4 : 2 * FItems.size());
  IndexElement(element.get());
  FItems.insert(FItems.begin() + index, element);  // within the room made above
  // Later items have moved up, so the id index no longer covers a true prefix of the list. Add
  // needs no such step, because appending leaves the covered items in place.
  ForgetIds();
}

void TRTTIElementList::Clear() {
  // Clearing a member may reach back into this list (a class's members refer to the class).
  std::vector<TRef<IRTTIElement>> items = std::move(FItems);
  FItems.clear();
  FNameIndex.clear();
  FMembership.clear();
  ForgetIds();
  // By now the list and its indexes are empty, so a member that calls back finds nothing to clear
  // twice, and the local vector keeps every element alive until the loop ends.
  for (const TRef<IRTTIElement>& element : items) {
    if (element) element->Clear();
  }
}

// Unlike Clear, this leaves the elements' own contents alone. The references are released when the
// local vector goes, after the indexes with their raw pointers have been emptied.
void TRTTIElementList::Reset() {
  std::vector<TRef<IRTTIElement>> items = std::move(FItems);
  FItems.clear();
  FNameIndex.clear();
  FMembership.clear();
  ForgetIds();
}

void TRTTIElementList::Delete(int index) {
  if (index < 0 || index >= GetCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
  // This reference keeps the element alive while it is unindexed and erased; if it was the last
  // one, the element is freed only once the list is consistent again.
  TRef<IRTTIElement> element = FItems[static_cast<std::size_t>(index)];
  UnindexElement(element.get());
  FItems.erase(FItems.begin() + index);
  ForgetIds();
}

std::string TRTTIElementList::DelimitedList(const std::string& delimiter) {
  std::string text;
  for (std::size_t index = 0; index < FItems.size(); ++index) {
    if (index) text += delimiter;
    if (FItems[index]) text += FItems[index]->Print(style_gello, false, 0);
  }
  return text;
}

TRef<IRTTIElement> TRTTIElementList::GetItemByName(const std::string& name) {
  auto found = FNameIndex.lower_bound(name);
  if (found == FNameIndex.end() || found->first != name) return nullptr;
  return TRef<IRTTIElement>(found->second);
}

void TRTTIElementList::ForgetIds() {
  FIdIndex.clear();
  FIdsIndexed = 0;
}

// The first item with the id, as a scan in order would find it: the index covers the items up to
// FIdsIndexed, so a list that only grows indexes each item once (reading an item's id makes it
// one, once), and is rebuilt after any other change or any id set.
TRef<IRTTIElement> TRTTIElementList::GetItemByUMLID(const std::string& id) {
  const std::uint64_t generation = UMLIDGeneration().load(std::memory_order_relaxed);
  if (generation != FIdsGeneration || FIdsIndexed > FItems.size()) {
    ForgetIds();
    FIdsGeneration = generation;
  }
  for (; FIdsIndexed < FItems.size(); ++FIdsIndexed) {
    IRTTIElement* element = FItems[FIdsIndexed].get();
    // emplace leaves an existing entry alone, so for a duplicate id the earliest item in the list
    // wins.
    if (element) FIdIndex.emplace(element->GetUML_ID(), element);
  }
  const auto found = FIdIndex.find(id);
  return found == FIdIndex.end() ? nullptr : TRef<IRTTIElement>(found->second);
}

TRef<IRTTIElement> TRTTIElementList::GetItems(int index) {
  if (index < 0 || index >= GetCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
  return FItems[static_cast<std::size_t>(index)];
}

// Reads the order of the name index, not that of the list, which stays unsorted. The index is
// walked from its start, so the cost grows with the position asked for.
TRef<IRTTIElement> TRTTIElementList::GetSortedItems(int index) {
  if (index < 0 || index >= GetCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
  auto entry = FNameIndex.begin();
  std::advance(entry, index);
  return TRef<IRTTIElement>(entry->second);
}

void TRTTIElementList::Include(const TRef<IRTTIElementList>& moreItems) {
  if (!moreItems) return;
  int count = moreItems->GetCount();
  for (int index = 0; index < count; ++index) IncludeElement(moreItems->GetItems(index));
}

void TRTTIElementList::IncludeElement(const TRef<IRTTIElement>& element) {
  if (!Exists(element)) Add(element);
}

// The name index picks the element and a scan then finds its place, so the answer agrees with
// GetItemByName. An element held twice gives its first position.
int TRTTIElementList::IndexOf(const std::string& name) {
  auto found = FNameIndex.lower_bound(name);
  if (found == FNameIndex.end() || found->first != name) return -1;
  for (std::size_t index = 0; index < FItems.size(); ++index) {
    if (FItems[index].get() == found->second) return static_cast<int>(index);
  }
  return -1;
}

int TRTTIElementList::IndexOfElement(const TRef<IRTTIElement>& element) {
  if (!Exists(element)) return -1;
  for (std::size_t index = 0; index < FItems.size(); ++index) {
    if (FItems[index] == element) return static_cast<int>(index);
  }
  return -1;
}

TRef<IRTTIElementList> TRTTIElementList::ItemsByName(const std::string& name) {
  auto list = MakeRef<TRTTIElementList>();
  // Scanning the items rather than the name index keeps list order and goes by present names, even
  // for elements renamed since they were added. An empty name selects everything.
  for (const TRef<IRTTIElement>& element : FItems) {
    if (name.empty() || IndexName(element.get()) == name) list->Add(element);
  }
  return list;
}

std::string TRTTIElementList::Print(TOutputStyle style, bool full, int indent,
                                    const std::string& separator) {
  std::string text;
  for (const TRef<IRTTIElement>& element : FItems) {
    text += std::string(static_cast<std::size_t>(std::max(indent, 0)), ' ');
    if (element) text += element->Print(style, full, indent);
    // The separator follows the last element too, whereas DelimitedList puts its delimiter only
    // between elements.
    text += separator;
  }
  return text;
}

void TRTTIElementList::Resolve(const TRef<IRTTIScope>& scope) {
  // By position: resolving may replace entries of the list.
  for (std::size_t index = 0; index < FItems.size(); ++index) ResolvePart(FItems[index], scope);
}

namespace {

struct TResolveStep {
  // Holds a reference for as long as the step waits, because part is a bare pointer that does not
  // keep its target alive.
  TRef<IInterface> keep;
  void* part;
  void (*resolve)(void* part, const TRef<IRTTIScope>& scope);
  TRef<IRTTIScope> scope;
};

// The walk running on this thread: the parts still to resolve (the next one last), and those the
// part being resolved asks for, in the order asked.
struct TResolveWalk {
  std::vector<TResolveStep> waiting;
  std::vector<TResolveStep> asked;
};
// Null when no walk runs on this thread; otherwise it points at a local variable of the outermost
// ResolvePartWith call.
thread_local TResolveWalk* tResolveWalk = nullptr;

}  // namespace

void ResolvePartWith(const TRef<IInterface>& keep, void* part,
                     void (*resolve)(void* part, const TRef<IRTTIScope>& scope),
                     const TRef<IRTTIScope>& scope) {
  // A call made while a part is being resolved only queues its part and returns. The caller must
  // not count on that part being resolved yet. Nested parts thus use the heap instead of the call
  // stack, however deep they go.
  if (tResolveWalk) {
    tResolveWalk->asked.push_back({keep, part, resolve, scope});
    return;
  }
  TResolveWalk walk;
  // The destructor resets the pointer even when a resolve throws; otherwise the next call on this
  // thread would queue into a walk that no longer exists.
  struct TWalking {
    explicit TWalking(TResolveWalk* running) { tResolveWalk = running; }
    ~TWalking() { tResolveWalk = nullptr; }
  } walking(&walk);
  walk.waiting.push_back({keep, part, resolve, scope});
  // If A asks for B and C, waiting becomes C, B and B is taken next. If B then asks for D, waiting
  // becomes C, D, so the order is A, B, D, C, as plain recursion would give.
  while (!walk.waiting.empty()) {
    TResolveStep step = std::move(walk.waiting.back());
    walk.waiting.pop_back();
    step.resolve(step.part, step.scope);
    // The first part asked for is resolved next, and all of its own parts before the second.
    for (auto asked = walk.asked.rbegin(); asked != walk.asked.rend(); ++asked)
      walk.waiting.push_back(std::move(*asked));
    // The entries have been moved from, and left here they would be queued again after the next
    // step.
    walk.asked.clear();
  }
}

// The name only chooses the slot; the value is indexed under its own name.
void TRTTIElementList::SetItemByName(const std::string& name, const TRef<IRTTIElement>& value) {
  int index = IndexOf(name);
  if (index < 0) {
    Add(value);
  } else {
    SetItems(index, value);
  }
}

void TRTTIElementList::SetItems(int index, const TRef<IRTTIElement>& value) {
  if (index < 0 || index >= GetCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
  TRef<IRTTIElement> old = FItems[static_cast<std::size_t>(index)];
  // The new element is indexed first because only that step may need memory, so a failure leaves
  // the old entry intact. If both are the same element, its count goes from 1 to 2 and back to 1,
  // and it never drops out of the index.
  IndexElement(value.get());
  UnindexElement(old.get());
  FItems[static_cast<std::size_t>(index)] = value;
  ForgetIds();
}

void TRTTIElementList::Swap(int x, int y) {
  std::swap(FItems.at(static_cast<std::size_t>(x)), FItems.at(static_cast<std::size_t>(y)));
  // The name index and the counts do not depend on position, but which of two items with the same
  // id comes first does.
  ForgetIds();
}

void TRTTIElementList::Sort() {
  // The class library's list quicksort: middle pivot, Hoare partition, recursion on the left
  // part; elements of equal names may change places.
  auto name = [](const TRef<IRTTIElement>& element) { return IndexName(element.get()); };
  std::function<void(int, int)> sort = [&](int left, int right) {
    int i;
    do {
      i = left;
      int j = right;
      // For the names c, a, b the pivot is a. Swapping the first two gives a, c, b, and the loop
      // goes on with the right part, whose pivot c leads to a, b, c.
      std::string pivot = name(FItems[static_cast<std::size_t>((left + right) / 2)]);
      // Both scans stop at a name equal to the pivot, which keeps them within the part. Stepping
      // both indexes after a match guarantees progress when names are equal.
      do {
        while (name(FItems[static_cast<std::size_t>(i)]).compare(pivot) < 0) ++i;
        while (name(FItems[static_cast<std::size_t>(j)]).compare(pivot) > 0) --j;
        if (i <= j) {
          if (i != j) Swap(i, j);
          ++i;
          --j;
        }
      } while (i <= j);
      if (left < j) sort(left, j);
      // The right part is handled by looping, so only left parts use the call stack.
      left = i;
    } while (i < right);
  };
  // An empty list must not enter the sort, since the first pass reads a pivot before it compares
  // any bounds.
  if (FItems.size() > 1) sort(0, GetCount() - 1);
}

void TRTTIElementList::WriteSerializer(const TRef<IRTTISerializer>& serializer) {
  serializer->SerializeList(TRef<IRTTIElementList>(this));
}

TRef<IRTTIElementList> NewElementList() { return MakeRef<TRTTIElementList>(); }

// ----------------------------------------------------------------------------------------------
// The element-class registry

void RegisterElementClass(const std::string& kind, TRTTIElementMaker maker) {
  TElementRegistry& registry = ElementRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  // emplace never overwrites, so the maker registered first stays in force when a duplicate is
  // refused.
  if (!registry.Makers.emplace(kind, maker).second) throw EListError("Duplicates not allowed");
}

bool ElementClassRegistered(const std::string& kind) {
  TElementRegistry& registry = ElementRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  return registry.Makers.count(kind) != 0;
}

TRTTIElementMaker FindElementClass(const std::string& kind) {
  TElementRegistry& registry = ElementRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  auto found = registry.Makers.find(kind);
  if (found == registry.Makers.end()) {
    throw EebRTTIException("RTTI class name not registered : TRTTI%s", {kind});
  }
  // The maker is handed out and the lock released before anyone calls it, so making an element
  // does not hold up the registry.
  return found->second;
}

// ----------------------------------------------------------------------------------------------
// Routines of the loaders

std::string MakeIdentifier(std::string_view text) {
  static constexpr std::array<std::string_view, 28> kReserved = {
      "and",  "or",   "xor",   "div",     "mod",     "not",        "min",   "max",
      "true", "false", "unknown", "iterate", "join", "if",      "then",  "else",
      "endif", "let", "in",    "package", "endpackage", "class", "extends", "context",
      "sequence", "bag", "set", ""};
  std::string result;
  result.reserve(text.size() + 1);
  // Works byte by byte and turns each unsuitable one into an underscore: "Weight (kg)" becomes
  // "Weight__kg_". Colons stay so that qualified names survive. Different texts can end up as the
  // same identifier.
  for (char c : text) result += IsAsciiLetter(c) || IsAsciiDigit(c) || c == ':' || c == '_' ? c : '_';
  if (!result.empty() && result[0] == '_') result.insert(result.begin(), 'C');
  std::string lower;
  for (char c : result) lower += AsciiToLower(c);
  for (std::string_view word : kReserved) {
    // The comparison ignores case but the result keeps it: "Set" becomes "Set_fixed". Without the
    // check for an empty word, empty text would match the table's last entry and come back as
    // "_fixed".
    if (!word.empty() && lower == word) {
      result += "_fixed";
      break;
    }
  }
  return result;
}

bool IsMultipleOccurs(std::string_view text) {
  if (text == "unbounded") return true;
  // Text that is not a number counts as -1 and so as not multiple; "1" is single and "2" is
  // multiple.
  return StrToIntDef(std::string(text), -1) > 1;
}

TXMLNode* FindNodeByPath(TXMLNode* node, std::string_view path) {
  std::size_t start = 0;
  while (node && start <= path.size()) {
    std::size_t end = path.find('/', start);
    std::string_view step = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
    TXMLNode* next = node->NodeByName(step);
    std::size_t colon = step.find(':');
    // The full name is tried first, then the part after the prefix, so the step "x:item" also
    // finds a child named "item". A step that finds nothing makes node null, which ends the loop
    // and is the answer.
    if (!next && colon != std::string_view::npos) next = node->NodeByName(step.substr(colon + 1));
    node = next;
    // Must leave before the next line: npos plus one wraps to 0 and would start the path over.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return node;
}

int ChildIndexByName(TXMLNode* node, std::string_view name, int start) {
  if (!node) return -1;
  int index = node->NodeIndexByNameFrom(name, start);
  std::size_t colon = name.find(':');
  // The name without its prefix is tried only when the full name occurs nowhere from start on, so
  // a later prefixed child wins over an earlier one without the prefix.
  if (index < 0 && colon != std::string_view::npos) {
    index = node->NodeIndexByNameFrom(name.substr(colon + 1), start);
  }
  return index;
}

std::string SlashToBackslash(std::string text) {
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

}  // namespace halyard
