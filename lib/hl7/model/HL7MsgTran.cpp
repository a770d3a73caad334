/*
 * Presents an HL7 message as a list of segments to search, read, write and copy, either as a whole
 * or one MSH-led message at a time. The translator keeps a copy of the segment names and compares
 * the message's update number with the last one it saw; a difference makes it read the names
 * again. In individual mode a map of start and end positions turns relative positions into
 * absolute ones, so the map must be current before any conversion. Segment objects come from pools
 * kept per segment name and are pointed at a position on each fetch.
 */
#include "hl7/model/HL7MsgTran.h"

#include <utility>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/HL7Exceptions.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "util/UtilExceptions.h"

#include "hl7/IBHSGen.h"
#include "hl7/IBTSGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IFTSGen.h"

namespace halyard {

TRef<IHL7RegistrarServices> HL7RegistrarServices();

namespace {

// Folds a to z only, whatever the locale; other bytes, those of UTF-8 text included, pass through
// unchanged.
std::string Upper(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

bool IsEnvelopeName(const std::string& name) {
  return !name.empty() && std::string_view("FHS-BHS-BTS-FTS").find(name) != std::string_view::npos;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TebMessageMap

void TebMessageMap::Clear() {
  // The trailer index goes back to -1 together with the items, because BuildMessageMap reads -1 as
  // "no trailer met yet".
  FMessageMapItems.clear();
  FTrailerSegmentIndex = -1;
}

// Returns the position of the added item, so the first item of an empty map gives 0;
// BuildMessageMap uses this to find the item before it.
std::int32_t TebMessageMap::AddValues(std::int32_t mStart, std::int32_t mEnd) {
  FMessageMapItems.emplace_back(mStart, mEnd);
  return Count() - 1;
}

TebMessageMapItem& TebMessageMap::GetItems(std::int32_t index) {
  // Two different errors for a bad index: with two items, 3 raises EQDException with both numbers,
  // while 2 and -1 pass this line and raise EListError below.
  if (index > Count()) throw EQDException(kMessageIndexAboveMapCount, {index, Count()});
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FMessageMapItems[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// Pools

TRef<THL7MessageSegment> TSegmentCache::GetSegment(const TRef<IHL7Message>& message) {
  // The first pooled object that is not busy is reused and tied to the message of this call. Its
  // segment index is still the one from its last use, so the caller has to set it before reading;
  // SyncedSegmentAt and WriteSegmentWith both do.
  for (const TRef<THL7MessageSegment>& pooled : FSegments) {
    if (!pooled->Busy()) {
      pooled->SetNewHL7Message(message);
      return pooled;
    }
  }
  // A pool whose class name has no registered factory falls back on the plain THL7MessageSegment.
  TRef<THL7MessageSegment> made =
      FClassType ? FClassType(message) : MakeRef<THL7MessageSegment>(message);
  // Beyond the pool's size the caller's reference is the only one, so the object goes when the
  // caller lets it go.
  if (FSegments.size() < kMaxPooled) FSegments.push_back(made);
  return made;
}

namespace {

// `upper` must already be upper-cased, since only `name` is folded here: "PID" matches "pid", but
// "pid" as the first argument would not match "PID".
bool SameNameIgnoringCase(const std::string& upper, const std::string& name) {
  if (upper.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// A name of at most seven bytes as one word: its bytes, letters a to z upper-cased as
// SameNameIgnoringCase compares them, and its length in the top byte (so that no two names of
// different lengths meet); 0 for a longer name.
constexpr std::size_t kPackedNameBytes = 7;

std::uint64_t PackedSegmentName(const std::string& name, bool upperCase) {
  if (name.empty() || name.size() > kPackedNameBytes) return 0;
  std::uint64_t packed = static_cast<std::uint64_t>(name.size()) << 56;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(c)) << (8 * i);
  }
  return packed;
}

}  // namespace

bool TSegmentCache::CopiesLineFirst(const THL7MessageSegment& object) {
  // A negative value means the question has not been put yet. One answer serves the whole pool,
  // because its objects are all made by the same factory.
  if (FCopiesLineFirst < 0) FCopiesLineFirst = object.CopiesLineFirst() ? 1 : 0;
  return FCopiesLineFirst != 0;
}

// FPackedNames runs parallel to FSegmentStore, entry for entry, so a hit at i in one is the pool
// at i in the other. A name that packs is searched by words alone: a stored longer name has the
// word 0 and cannot match it. Empty names and names over seven bytes take the slower text
// comparison.
TSegmentCache* TSegmentStore::CacheFor(const std::string& name) {
  if (const std::uint64_t packed = PackedSegmentName(name, true)) {
    for (std::size_t i = 0; i < FPackedNames.size(); ++i)
      if (FPackedNames[i] == packed) return FSegmentStore[i].second.get();
    return nullptr;
  }
  for (auto& entry : FSegmentStore)
    if (SameNameIgnoringCase(entry.first, name)) return entry.second.get();
  return nullptr;
}

// The class prefix matters only when the pool is made: "pid" with an empty prefix is stored under
// "PID" with the class name "THL7PID", and later calls for that name get this pool whatever prefix
// they pass. The pools are held by unique_ptr, so the returned reference stays valid when the
// store grows.
TSegmentCache& TSegmentStore::CacheOrNew(const std::string& name, const std::string& classPrefix) {
  TSegmentCache* cache = CacheFor(name);
  if (!cache) {
    const std::string key = Upper(name);
    const std::string className = "THL7" + classPrefix + key;
    // Both vectors must be extended together, or CacheFor would return the pool of another name.
    FSegmentStore.emplace_back(
        key, std::make_unique<TSegmentCache>(className, FindHL7SegmentClass(className)));
    // The key as it is stored: a packed query matches it exactly when SameNameIgnoringCase does.
    FPackedNames.push_back(PackedSegmentName(key, false));
    cache = FSegmentStore.back().second.get();
  }
  return *cache;
}

TRef<THL7MessageSegment> TSegmentStore::SegmentFor(const std::string& name,
                                                   const TRef<IHL7Message>& message,
                                                   const std::string& classPrefix) {
  return CacheOrNew(name, classPrefix).GetSegment(message);
}

// Empties the pools but keeps the entries, so a TSegmentCache pointer or reference taken earlier
// remains valid.
void TSegmentStore::Clear() {
  for (auto& entry : FSegmentStore) entry.second->Clear();
}

// ---------------------------------------------------------------------------------------------
// THL7MsgTranslator

THL7MsgTranslator::THL7MsgTranslator(TComponent* owner) : THL7Translator(owner) {}

// Takes back the free notification, so the component does not call a destroyed translator.
THL7MsgTranslator::~THL7MsgTranslator() {
  SetMessageComponent(nullptr);
}

void THL7MsgTranslator::Notification(TComponent* component, TOperation operation) {
  THL7Translator::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FHL7MessageComponent) {
    // The pointer is dropped first and without RemoveFreeNotification, as the component is already
    // on its way out; Clear then lets go of the message reference and the pooled segments.
    FHL7MessageComponent = nullptr;
    Clear();
  }
}

// The old component is let go completely before the new one is looked at. If the new one holds no
// IHL7Message the call throws and leaves the translator with no component, not with the previous
// one.
void THL7MsgTranslator::SetMessageComponent(TComponent* value) {
  if (FHL7MessageComponent) FHL7MessageComponent->RemoveFreeNotification(this);
  FHL7MessageComponent = nullptr;
  FHL7Message = nullptr;
  Clear();
  if (!value) return;
  auto* holder = dynamic_cast<IHL7MessageHolder*>(value);
  TRef<IHL7Message> message = holder ? holder->HeldHL7Message() : nullptr;
  if (!message) throw EHL7ParameterError(kDoesNotSupportIHL7Message);
  FHL7MessageComponent = value;
  // Told when the component goes, so the translator never keeps a pointer to a freed one.
  value->FreeNotification(this);
  FHL7Message = std::move(message);
  // No update number has been seen for this message yet, so the first sync reads its segment
  // names.
  FLastUpdateNumber = -1;
}

void THL7MsgTranslator::SetIndividualMessages(bool value) {
  if (value == FIndividualMessages) return;
  // A selection has no meaning in the other mode, so none survives the switch. -1 is accepted in
  // both modes and needs no message, which makes this call possible before the flag changes.
  SetMessageIndex(-1);
  FIndividualMessages = value;
}

// -1 deselects and is the one value allowed outside individual mode. For other values
// PrepareMessage comes before the range check, because it brings FMessageCount up to date; with
// two messages, 0 and 1 are accepted.
void THL7MsgTranslator::SetMessageIndex(std::int32_t value) {
  if (value == -1) {
    FMessageIndex = -1;
    return;
  }
  if (!FIndividualMessages) throw EQDException(kIndividualMessagesMustBeTrue, {value, "False"});
  PrepareMessage();
  // Below -1 is refused as well as above the last message: both would index outside the map.
  if (value > FMessageCount - 1 || value < -1)
    throw EQDException(kInvalidMessageIndex, {value, FMessageCount, "True"});
  FMessageIndex = value;
}

// Counts the MSH segments in either mode, building the map if needed. A translator that holds no
// message at the time counts 0 instead of throwing.
std::int32_t THL7MsgTranslator::MessageCount() {
  SyncWithMessage();
  if (!FMapUptoDate) BuildMessageMap();
  return FMessageCount;
}

// Drops what was derived from the message and the message reference too, so a caller that goes on
// must fetch the message again, as ReadData and PrepareMessage do. FMessageIndex is left alone on
// purpose of the re-read: a selected message stays selected when the names are read anew. Clear is
// the variant that deselects as well.
void THL7MsgTranslator::ClearSegments() {
  FErrorSegments.Clear();
  FSegmentList.clear();
  FSegmentCaches.clear();
  FMessageMap.Clear();
  FMapUptoDate = false;
  FMessageCount = 0;
  FHL7Message = nullptr;
  FSegmentStore.Clear();
  FLastUpdateNumber = -1;
}

void THL7MsgTranslator::Clear() {
  ClearSegments();
  FMessageIndex = -1;
}

// The check that keeps the name list honest: a changed update number leads to a full re-read, an
// equal one costs a single comparison. hl7Unknown leaves the selection as it is. The re-read also
// empties the map, which is why PrepareMessage builds it after this call.
void THL7MsgTranslator::SyncWithMessage() {
  if (FHL7Message && FHL7Message->GetUpdateNumber() != FLastUpdateNumber)
    ReadData(THL7ChangeType::hl7Unknown);
}

// To be called before positions are converted or segments fetched. It takes the message from the
// component if none is held, syncs the names and, in individual mode, builds the map. The order
// matters: a map built before the sync would be thrown away by it.
void THL7MsgTranslator::PrepareMessage() {
  if (!FHL7Message) {
    if (!FHL7MessageComponent) throw EHL7ParameterError(kNoMessageInterfaceInTranslator);
    auto* holder = dynamic_cast<IHL7MessageHolder*>(FHL7MessageComponent);
    TRef<IHL7Message> message = holder ? holder->HeldHL7Message() : nullptr;
    if (!message) throw EHL7ParameterError(kComponentCantProvideIHL7Message);
    FHL7Message = std::move(message);
    FLastUpdateNumber = -1;
  }
  SyncWithMessage();
  if (FIndividualMessages && !FMapUptoDate) BuildMessageMap();
}

// Rebuilds the name list from the component's message. It costs one GetSegmentName call per
// segment, so the write paths below try to avoid it.
void THL7MsgTranslator::ReadData(THL7ChangeType changeType) {
  // Values beyond the last known change type are refused before anything is cleared.
  if (static_cast<int>(changeType) > static_cast<int>(THL7ChangeType::hl7DeleteSegment))
    throw Exception(kUnknownChangeTypeInReadData);
  try {
    ClearSegments();
    // ClearSegments has just released the message, so it is taken again from the component, which
    // may by now hold another one.
    HALYARD_ASSERT(FHL7MessageComponent != nullptr, "No message component in ReadData");
    auto* holder = dynamic_cast<IHL7MessageHolder*>(FHL7MessageComponent);
    TRef<IHL7Message> message = holder ? holder->HeldHL7Message() : nullptr;
    if (!message) throw EHL7ParameterError(kComponentCantProvideIHL7Message);
    FHL7Message = std::move(message);
    const std::int32_t count = FHL7Message->GetSegmentCount();
    FSegmentList.reserve(static_cast<std::size_t>(count));
    std::int32_t mshCount = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      FSegmentList.push_back(FHL7Message->GetSegmentName(i));
      if (FSegmentList.back() == "MSH") ++mshCount;
    }
    FMapUptoDate = false;
    FLastUpdateNumber = FHL7Message->GetUpdateNumber();
    if (!FIndividualMessages) {
      FMessageIndex = -1;
    } else if (changeType == THL7ChangeType::hl7NewMessage) {
      // After a new message the first MSH is selected, or nothing if there is none. After a
      // deletion the selection is dropped only if its number no longer exists: with index 2 and
      // two MSH segments left it becomes -1, with index 1 it stays.
      FMessageIndex = mshCount > 0 ? 0 : -1;
    } else if (changeType == THL7ChangeType::hl7DeleteSegment) {
      if (FMessageIndex >= mshCount) FMessageIndex = -1;
    }
  } catch (...) {
    // The list may be half read at this point, so no message stays selected.
    FMessageIndex = -1;
    throw;
  }
}

// One pass over the names. For FHS, BHS, MSH, PID, MSH, PID, BTS, FTS the items become 2 to 3 and
// 4 to 5, both ends included, and the trailer index is 6. Segments before the first MSH belong to
// no item. The names are compared as they stand, without case folding.
void THL7MsgTranslator::BuildMessageMap() {
  SyncWithMessage();
  FMessageMap.Clear();
  FMessageCount = 0;
  bool open = false;
  const auto size = static_cast<std::int32_t>(FSegmentList.size());
  for (std::int32_t p = 0; p < size; ++p) {
    const std::string& name = FSegmentList[static_cast<std::size_t>(p)];
    if (name == "MSH") {
      ++FMessageCount;
      // The end is not known yet and is entered as 0; the next MSH, a trailer or the end of the
      // list replaces it.
      const std::int32_t item = FMessageMap.AddValues(p, 0);
      // `open` is false after a trailer, whose branch has already closed the previous item;
      // closing it again here would pull the trailer into that message.
      if (item > 0 && open) FMessageMap.GetItems(item - 1).SetmEnd(p - 1);
      open = true;
    } else if (name == "BTS" || name == "FTS") {
      if (open) FMessageMap.GetItems(FMessageMap.Count() - 1).SetmEnd(p - 1);
      open = false;
      // A BTS sets the trailer index even if one is set, an FTS only if none is. New messages can
      // so be placed before the BTS and not between BTS and FTS.
      if (name == "BTS")
        FMessageMap.SetTrailerSegmentIndex(p);
      else if (FMessageMap.TrailerSegmentIndex() == -1)
        FMessageMap.SetTrailerSegmentIndex(p);
    }
  }
  // Without a trailer the last message runs to the end of the list.
  if (open) FMessageMap.GetItems(FMessageMap.Count() - 1).SetmEnd(size - 1);
  for (std::int32_t i = 0; i < FMessageMap.Count(); ++i)
    HALYARD_ASSERT(FMessageMap.GetItems(i).mStart() >= 0, "Invalid Message start in Translator");
  FMapUptoDate = true;
}

// Outside individual mode relative and absolute positions are the same. With a message that starts
// at 4, relative 1 becomes 5. Negative positions pass through unchanged, so that "not found" stays
// negative and the range checks of the callers catch it.
std::int32_t THL7MsgTranslator::ToAbsoluteIndex(std::int32_t index) {
  if (!FIndividualMessages || index < 0) return index;
  HALYARD_ASSERT(FMessageIndex >= 0, "MessageIndex should have been set");
  return index + FMessageMap.GetItems(FMessageIndex).mStart();
}

std::int32_t THL7MsgTranslator::ToRelativeIndex(std::int32_t index) {
  if (!FIndividualMessages || index < 0) return index;
  HALYARD_ASSERT(FMessageIndex >= 0, "MessageIndex should have been set");
  return index - FMessageMap.GetItems(FMessageIndex).mStart();
}

std::int32_t THL7MsgTranslator::GetCount() {
  PrepareMessage();
  if (FIndividualMessages) {
    HALYARD_ASSERT(FMessageIndex >= 0, "MessageIndex should have been set");
    const TebMessageMapItem& item = FMessageMap.GetItems(FMessageIndex);
    // Both ends belong to the message, hence the 1: from 2 to 3 are two segments.
    return item.mEnd() - item.mStart() + 1;
  }
  return static_cast<std::int32_t>(FSegmentList.size());
}

TRef<IInterface> THL7MsgTranslator::SegmentAt(std::int32_t absoluteIndex,
                                              const std::string& classPrefix) {
  SyncWithMessage();
  return SyncedSegmentAt(absoluteIndex, classPrefix);
}

// Expects names that are already in step with the message, and an absolute position. The object
// returned comes from a pool and is positioned only here, so each fetch sets its index anew.
TRef<IInterface> THL7MsgTranslator::SyncedSegmentAt(std::int32_t absoluteIndex,
                                                    const std::string& classPrefix) {
  if (absoluteIndex < 0 || absoluteIndex >= static_cast<std::int32_t>(FSegmentList.size()))
    throw EListError("List index out of bounds (" + std::to_string(absoluteIndex) + ")");
  const auto position = static_cast<std::size_t>(absoluteIndex);
  // The pool of a position is looked up by name once, not on every fetch.
  if (FSegmentCaches.size() < FSegmentList.size()) FSegmentCaches.resize(FSegmentList.size());
  TSegmentCache*& cache = FSegmentCaches[position];
  // The pointer can be kept per position because the store does not move its pools. ClearSegments
  // empties this list whenever the names are read again, since a position may then carry another
  // name.
  if (!cache) cache = &FSegmentStore.CacheOrNew(FSegmentList[position], classPrefix);
  TRef<THL7MessageSegment> segment = cache->GetSegment(FHL7Message);
  segment->SetSegmentIndex(absoluteIndex);
  // The fetched reference itself is handed on, as the interface.
  return TRef<IInterface>::Adopt(static_cast<IHL7Segment*>(segment.release()));
}

TRef<IInterface> THL7MsgTranslator::GetSegment(std::int32_t index) {
  PrepareMessage();
  return SyncedSegmentAt(ToAbsoluteIndex(index), "");
}

// Reads a field straight from the message, without taking a segment object from a pool. The
// message's cursor is moved and stays at the field read. A position outside the name list throws,
// whereas one past the message's own segment count gives an empty text.
std::string THL7MsgTranslator::FieldText(std::int32_t index, std::int32_t field,
                                         std::int32_t component, std::int32_t subComponent) {
  PrepareMessage();
  const std::int32_t absoluteIndex = ToAbsoluteIndex(index);
  if (absoluteIndex < 0 || absoluteIndex >= static_cast<std::int32_t>(FSegmentList.size()))
    throw EListError("List index out of bounds (" + std::to_string(absoluteIndex) + ")");
  IHL7Message& message = *FHL7Message;
  if (absoluteIndex >= message.GetSegmentCount()) return {};
  // As the segment objects place the cursor: cleared first, then the numbers in one call.
  message.ClearFieldPosition();
  message.RestorePosition({absoluteIndex, field, 0, component, subComponent});
  return message.GetHL7FieldText();
}

TRef<IInterface> THL7MsgTranslator::GetSegmentOverloaded(std::int32_t index,
                                                         const std::string& nonStandardHL7Class) {
  PrepareMessage();
  return SyncedSegmentAt(ToAbsoluteIndex(index), nonStandardHL7Class);
}

std::string THL7MsgTranslator::GetSegmentName(std::int32_t index) {
  SyncWithMessage();
  const std::int32_t p = ToAbsoluteIndex(index);
  if (p < 0 || p >= static_cast<std::int32_t>(FSegmentList.size()))
    throw EListError("List index out of bounds (" + std::to_string(p) + ")");
  return FSegmentList[static_cast<std::size_t>(p)];
}

// Hands out the names in place, so the pointer holds only until the list changes, which any later
// call that syncs or writes may cause. An empty range gives null and a count of 0.
const std::string* THL7MsgTranslator::SegmentNames(std::int32_t& count) {
  count = GetCount();
  if (count <= 0) {
    count = 0;
    return nullptr;
  }
  const std::int32_t first = ToAbsoluteIndex(0);
  const auto size = static_cast<std::int32_t>(FSegmentList.size());
  // Written as size - count so that the whole range is checked at once: with 8 names and a count
  // of 3, the last start allowed is 5.
  if (first < 0 || first > size - count) {
    // The position reported is the first one that lies outside the list: the start itself if it
    // does, otherwise the list's size.
    const std::int32_t outside = first < 0 || first > size ? first : size;
    throw EListError("List index out of bounds (" + std::to_string(outside) + ")");
  }
  return FSegmentList.data() + first;
}

// ---- Envelope

TRef<IFHS> THL7MsgTranslator::FHS() {
  return Supports<IFHS>(FHSSegment());
}
TRef<IBHS> THL7MsgTranslator::BHS() {
  return Supports<IBHS>(BHSSegment());
}
TRef<IBTS> THL7MsgTranslator::BTS() {
  return Supports<IBTS>(BTSSegment());
}
TRef<IFTS> THL7MsgTranslator::FTS() {
  return Supports<IFTS>(FTSSegment());
}

TRef<IInterface> THL7MsgTranslator::FHSSegment() {
  SyncWithMessage();
  // Envelope segments are looked for at fixed absolute places, whatever message is selected: FHS
  // only at 0, BHS only at 1, FTS only at the end. Elsewhere they are not found, and the result is
  // null.
  if (!FSegmentList.empty() && Upper(FSegmentList[0]) == "FHS") return SegmentAt(0, "");
  return nullptr;
}

TRef<IInterface> THL7MsgTranslator::BHSSegment() {
  SyncWithMessage();
  if (FSegmentList.size() >= 2 && Upper(FSegmentList[1]) == "BHS") return SegmentAt(1, "");
  return nullptr;
}

TRef<IInterface> THL7MsgTranslator::BTSSegment() {
  SyncWithMessage();
  const auto size = static_cast<std::int32_t>(FSegmentList.size());
  // With an FTS behind it the BTS is next to last, without one it is last; in a list of 8 names
  // that is 6 or 7.
  if (size >= 2 && Upper(FSegmentList[static_cast<std::size_t>(size - 2)]) == "BTS")
    return SegmentAt(size - 2, "");
  if (size >= 1 && Upper(FSegmentList[static_cast<std::size_t>(size - 1)]) == "BTS")
    return SegmentAt(size - 1, "");
  return nullptr;
}

TRef<IInterface> THL7MsgTranslator::FTSSegment() {
  SyncWithMessage();
  const auto size = static_cast<std::int32_t>(FSegmentList.size());
  if (size >= 1 && Upper(FSegmentList[static_cast<std::size_t>(size - 1)]) == "FTS")
    return SegmentAt(size - 1, "");
  return nullptr;
}

// ---- Look-ups (relative positions)

std::int32_t THL7MsgTranslator::IndexOfFirst(const std::string& name) {
  const std::string key = Upper(name);
  const std::int32_t count = GetCount();
  for (std::int32_t i = 0; i < count; ++i)
    if (Upper(GetSegmentName(i)) == key) return i;
  return -1;
}

std::int32_t THL7MsgTranslator::IndexOfLast(const std::string& name) {
  const std::string key = Upper(name);
  for (std::int32_t i = GetCount() - 1; i >= 0; --i)
    if (Upper(GetSegmentName(i)) == key) return i;
  return -1;
}

// Searches all names, past the bounds of the selected message. It does not sync, so it answers for
// the list as last read.
std::int32_t THL7MsgTranslator::AbsoluteIndexOfFirst(const std::string& name) {
  const std::string key = Upper(name);
  for (std::size_t i = 0; i < FSegmentList.size(); ++i)
    if (Upper(FSegmentList[i]) == key) return static_cast<std::int32_t>(i);
  return -1;
}

TRef<IInterface> THL7MsgTranslator::FirstOfSegmentType(const std::string& name) {
  const std::int32_t index = IndexOfFirst(name);
  return index < 0 ? nullptr : GetSegment(index);
}

TRef<IInterface> THL7MsgTranslator::LastOfSegmentType(const std::string& name) {
  const std::int32_t index = IndexOfLast(name);
  return index < 0 ? nullptr : GetSegment(index);
}

bool THL7MsgTranslator::FirstOfSegmentType(const std::string& name, TRef<IInterface>& segment) {
  segment = FirstOfSegmentType(name);
  return static_cast<bool>(segment);
}

bool THL7MsgTranslator::LastOfSegmentType(const std::string& name, TRef<IInterface>& segment) {
  segment = LastOfSegmentType(name);
  return static_cast<bool>(segment);
}

// `fromEnd` changes the order of the tests, not the counting: with five segments it tries 4, 3, 2,
// 1, 0 and still returns a position from the front. The test runs on a fetched segment object, so
// the search moves through the pools as GetSegment does.
std::int32_t THL7MsgTranslator::IndexOfFirstMatching(TSegmentTest test, bool fromEnd) {
  const std::int32_t count = GetCount();
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t i = fromEnd ? count - 1 - k : k;
    if (test(GetSegment(i))) return i;
  }
  return -1;
}

TRef<IInterface> THL7MsgTranslator::SegmentOrNull(std::int32_t index) {
  return index < 0 ? nullptr : GetSegment(index);
}

TRef<IInterface> THL7MsgTranslator::FirstOrNewSegment(const std::string& name) {
  TRef<IInterface> found = FirstOfSegmentType(name);
  return found ? found : AddNewSegment(name);
}

bool THL7MsgTranslator::RetrieveSegment(std::int32_t index, const std::string& name,
                                        TRef<IInterface>& segment) {
  // Cleared first, so a caller that ignores the result does not go on with an older segment. A
  // position outside the list is not a mismatch: GetSegmentName throws for it.
  segment = nullptr;
  if (Upper(GetSegmentName(index)) != Upper(name)) return false;
  segment = GetSegment(index);
  return true;
}

bool THL7MsgTranslator::DeleteFirstOfSegmentType(const std::string& name) {
  const std::int32_t index = IndexOfFirst(name);
  if (index < 0) return false;
  DeleteSegment(index);
  return true;
}

TRef<IInterface> THL7MsgTranslator::AddNewSegmentFromString(const std::string& name,
                                                            const std::string& text) {
  PrepareMessage();
  const std::int32_t p = FHL7Message->AddNewSegmentFromString(name, text);
  if (p < 0) return nullptr;
  // The message was changed behind the name list, so the names are synced before the new position
  // is fetched. That position comes from the message and is absolute, which is why SegmentAt is
  // used and not GetSegment.
  SyncWithMessage();
  return SegmentAt(p, "");
}

TRef<IInterface> THL7MsgTranslator::AddNewSegmentFromString(const std::string& text) {
  PrepareMessage();
  const std::int32_t p = FHL7Message->AddNewSegmentFromString(text);
  if (p < 0) return nullptr;
  SyncWithMessage();
  return SegmentAt(p, "");
}

// ---- Changing the text

IHL7Message_Internal& THL7MsgTranslator::Internal() {
  PrepareMessage();
  auto* internal = dynamic_cast<IHL7Message_Internal*>(FHL7Message.get());
  HALYARD_ASSERT(internal != nullptr, "The message offers no internal interface");
  return *internal;
}

void THL7MsgTranslator::DeleteSegment(std::int32_t index) {
  const std::int32_t p = ToAbsoluteIndex(index);
  Internal().DeleteSegment(p);
}

void THL7MsgTranslator::MoveSegment(std::int32_t curIndex, std::int32_t newIndex) {
  // Internal() comes before the conversions because it prepares the message, and with it the map
  // that ToAbsoluteIndex reads.
  IHL7Message_Internal& internal = Internal();
  internal.MoveSegment(ToAbsoluteIndex(curIndex), ToAbsoluteIndex(newIndex));
}

void THL7MsgTranslator::MoveSegments(std::int32_t curIndex, std::int32_t newIndex,
                                     std::int32_t segmentCount) {
  IHL7Message_Internal& internal = Internal();
  internal.MoveSegments(ToAbsoluteIndex(curIndex), ToAbsoluteIndex(newIndex), segmentCount);
}

void THL7MsgTranslator::SwapSegment(std::int32_t index1, std::int32_t index2) {
  IHL7Message_Internal& internal = Internal();
  internal.SwapSegment(ToAbsoluteIndex(index1), ToAbsoluteIndex(index2));
}

// Adds a segment and returns its position. In individual mode an ordinary segment goes to the end
// of the selected message; with messages at 2 to 3 and 4 to 5 and the first one selected, a new
// segment lands at 4 and the result is 2, or 4 if `absolutePosition` is set. Outside that mode,
// and for envelope segments, it is appended to the whole text and the result is absolute.
std::int32_t THL7MsgTranslator::AddSegmentForVersion(const std::string& segmentName,
                                                     THL7Version versionID, bool absolutePosition) {
  const std::int32_t wasSelected = FMessageIndex;
  const bool envelope = IsEnvelopeName(segmentName);
  PrepareMessage();
  const std::string name = Upper(segmentName);
  // Only marks the map as outdated; its items are still those PrepareMessage built and serve to
  // find the insert position below.
  FMapUptoDate = false;
  std::int32_t position;
  if (FIndividualMessages && !envelope) {
    if (FMessageIndex >= 0 || FMessageMap.Count() > 0 || name != "MSH") {
      HALYARD_ASSERT(FMessageIndex >= 0, "MessageIndex should have been set");
      position = FMessageMap.GetItems(FMessageIndex).mEnd() + 1;
    } else {
      // The very first message of a batch: the MSH goes in front of the trailer, or to the end if
      // there is none. With FHS, BHS, BTS, FTS it is inserted at 2.
      position = FMessageMap.TrailerSegmentIndex() >= 0
                     ? FMessageMap.TrailerSegmentIndex()
                     : static_cast<std::int32_t>(FSegmentList.size());
    }
    FHL7Message->InsertSegment(position, name);
    // An insert shifts the names behind it, so the list is read again.
    SyncWithMessage();
  } else {
    position = FHL7Message->AddSegmentForVersion(name, versionID);
    FSegmentList.push_back(name);
    position = static_cast<std::int32_t>(FSegmentList.size()) - 1;
    // An append is followed by hand instead: one name more, one update more. If the message
    // counted differently, the numbers differ and the next sync reads everything again.
    ++FLastUpdateNumber;
  }
  if (envelope || name == "MSH") InitialiseNewSegment(name, position, versionID);
  std::int32_t result = position;
  if (FIndividualMessages && name == "MSH") {
    BuildMessageMap();
    // The new MSH opens the message after the one that was selected.
    FMessageIndex = FMessageIndex + 1;
    // An MSH is the first segment of its own message, so its relative position is 0.
    result = 0;
  } else if (FIndividualMessages && !envelope && !absolutePosition) {
    BuildMessageMap();
    result = ToRelativeIndex(position);
  }
  // Only a new MSH in individual mode may move the selection; any other change would silently
  // direct later calls to a different message.
  if (!(FIndividualMessages && name == "MSH") && FMessageIndex != wasSelected) {
    throw EAssertionFailed(
        EFormattedException(
            "MessageIndex index changed side-effect. MessageIndex is now %d but was %d",
            {FMessageIndex, wasSelected})
            .Message());
  }
  return result;
}

void PutHL7FieldText(IHL7Message& message, std::int32_t segment, std::int32_t field,
                     std::int32_t component, std::int32_t subComponent, const std::string& value,
                     std::int32_t repeat) {
  // Clears the old position, then sets the cursor from the segment down to the subcomponent, with
  // the repeat between field and component, before the text is written there.
  message.ClearFieldPosition();
  message.SetHL7SegmentIndex(segment);
  message.SetHL7Field(field);
  message.SetHL7RepeatNo(repeat);
  message.SetHL7Component(component);
  message.SetHL7SubComponent(subComponent);
  message.SetHL7FieldText(value);
}

namespace {

void PutHD(IHL7Message& message, std::int32_t segment, std::int32_t field, const TRef<IHL7HD>& hd) {
  // Without an HD the field is left untouched, whereas UniversalID below turns a missing one into
  // an empty text.
  if (!hd) return;
  PutHL7FieldText(message, segment, field, 1, 0, hd->GetNameSpaceID());
  PutHL7FieldText(message, segment, field, 2, 0, hd->GetUniversalID());
  PutHL7FieldText(message, segment, field, 3, 0, hd->GetUniversalIDType());
}

std::string UniversalID(const TRef<IHL7HD>& hd) {
  return hd ? hd->GetUniversalID() : "";
}

}  // namespace

// Field numbers: in MSH, FHS and BHS the cursor's field index is the standard number − 1 (the
// field separator is not a field of the text); in BTS and FTS it is the standard number.
void THL7MsgTranslator::InitialiseNewSegment(const std::string& name, std::int32_t p,
                                             THL7Version versionID) {
  // An unknown version is replaced before it is used as an index into HL7VersionText and in the
  // version comparisons.
  if (versionID == THL7Version::hl7v_unknown) versionID = THL7Version::hl7v2_3_1;
  IHL7Message& message = *FHL7Message;
  TRef<IHL7RegistrarServices> registrar;
  if (name != "BTS") registrar = HL7RegistrarServices();
  const std::string stamp = NowAsHL7TS(5, true);
  if (name == "FHS" || name == "BHS" || name == "MSH") {
    // The field separator and the encoding characters, as the message itself writes them.
    const std::string header = name + message.GetField_Sep() + message.GetComponent_Sep() +
                               message.GetRepetition_Sep() + message.GetEscape_Char() +
                               message.GetSubComponent_Sep();
    // This replaces the whole segment, so it has to come before the fields. With the usual
    // separators an MSH starts as MSH|^~\&.
    message.SetHL7SegmentString(p, header);
  }
  if (name == "FHS" || name == "BHS") {
    PutHL7FieldText(message, p, 2, 1, 0, UniversalID(registrar->MySendingApplication()));
    PutHL7FieldText(message, p, 3, 1, 0, UniversalID(registrar->MyAssigningFacility()));
    PutHL7FieldText(message, p, 6, 1, 0, stamp);
  } else if (name == "BTS") {
    // AddSegmentForVersion has marked the map as outdated, so this counts the MSH segments afresh.
    const std::int32_t count = MessageCount();
    PutHL7FieldText(message, p, 1, 1, 0, std::to_string(count));
  } else if (name == "FTS") {
    PutHL7FieldText(message, p, 1, 1, 0, "1");
    PutHL7FieldText(message, p, 2, 1, 0, "Powered by " + FTrailerHost);
  } else if (name == "MSH") {
    // Compares by the order of the enumerators, so each step below also holds for later versions.
    // A 2.3 header gets fields 16 and 17 but no second component in 11; a 2.2 header gets only 16;
    // from 2.4 on the country in 11 is written with its name and another coding system.
    const auto at = [versionID](THL7Version v) {
      return static_cast<int>(versionID) >= static_cast<int>(v);
    };
    PutHD(message, p, 2, registrar->MySendingApplication());
    PutHD(message, p, 3, registrar->MyAssigningFacility());
    PutHL7FieldText(message, p, 6, 1, 0, stamp);
    PutHL7FieldText(message, p, 9, 1, 0, registrar->NextControlID());
    PutHL7FieldText(message, p, 10, 1, 0, "P");
    PutHL7FieldText(message, p, 11, 1, 0, HL7VersionText[static_cast<std::size_t>(versionID)]);
    if (at(THL7Version::hl7v2_3_1)) {
      PutHL7FieldText(message, p, 11, 2, 1, "AUS");
      if (at(THL7Version::hl7v2_4)) {
        PutHL7FieldText(message, p, 11, 2, 2, "Australia");
        PutHL7FieldText(message, p, 11, 2, 3, "ISO3166_1");
      } else {
        PutHL7FieldText(message, p, 11, 2, 3, "ISO");
      }
      PutHL7FieldText(message, p, 11, 3, 1, "AS4700.2");
      PutHL7FieldText(message, p, 11, 3, 3, "L");
    }
    if (at(THL7Version::hl7v2_2)) PutHL7FieldText(message, p, 16, 1, 0, "AUS");
    if (at(THL7Version::hl7v2_3)) PutHL7FieldText(message, p, 17, 1, 0, "UNICODE UTF-8");
  }
  message.ClearFieldPosition();
  // The writes above count as changes of the message; the list itself is unchanged.
  FLastUpdateNumber = message.GetUpdateNumber();
}

// The shared frame of the segment writers: append a segment at the end of the whole message, point
// a pooled object at it and let `write` fill it. The selected message plays no part in where it
// goes. `write` gets the absolute position, the pool and the object.
template <class Write>
TRef<IInterface> THL7MsgTranslator::WriteSegmentWith(const std::string& segmentName,
                                                     Write&& write) {
  PrepareMessage();
  HALYARD_ASSERT(FHL7Message != nullptr, "No message interface in WriteSegment");
  FMapUptoDate = false;
  TSegmentCache& cache = FSegmentStore.CacheOrNew(segmentName, "");
  TRef<THL7MessageSegment> segment = cache.GetSegment(FHL7Message);
  std::string name = Upper(segmentName);
  const std::int32_t position = FHL7Message->AddSegment(name);
  // The new position's pool is known: a later fetch of it needs no look-up by name.
  if (FSegmentCaches.size() == FSegmentList.size()) FSegmentCaches.push_back(&cache);
  FSegmentList.push_back(std::move(name));
  segment->SetSegmentIndex(position);
  FHL7Message->SetHL7SegmentIndex(position);
  TRef<IHL7Assign> assign = Supports<IHL7Assign>(segment);
  if (assign) {
    write(*assign, position, cache, *segment);
    // The list stays in step with the message while the write kept to the added segment: the
    // next call then needs no new read of every segment name (which made a copy of n segments
    // read n²/2 names).
    const std::int32_t count = FHL7Message->GetSegmentCount();
    // If the write added, removed or renamed segments, one of these tests can fail; the old update
    // number then stays and the next sync reads the names again.
    if (count == static_cast<std::int32_t>(FSegmentList.size()) && position == count - 1 &&
        FHL7Message->GetSegmentName(position) == FSegmentList.back())
      FLastUpdateNumber = FHL7Message->GetUpdateNumber();
  } else {
    // Not an exception: the segment stays in the message without content, the error list gets an
    // entry with the position counted from 1, and the segment is still returned.
    FErrorSegments.Add(" Segment: " + segmentName + " Segment No: " + std::to_string(position + 1) +
                       " does not support HL7Assign");
  }
  return TRef<IInterface>(static_cast<IHL7Segment*>(segment.get()));
}

TRef<IInterface> THL7MsgTranslator::WriteSegment(const std::string& segmentName,
                                                 const TRef<IInterface>& newSegment,
                                                 bool customWrite, THL7Version hl7Version) {
  return WriteSegmentWith(segmentName,
                          [&](IHL7Assign& assign, std::int32_t, TSegmentCache&, THL7MessageSegment&) {
                            assign.HL7Assign(newSegment, customWrite, hl7Version);
                          });
}

// Copies one segment, as a whole line where possible and otherwise field by field through
// HL7Assign. The source position is resolved before the target adds anything, so a bad index
// throws with the target unchanged.
TRef<IInterface> THL7MsgTranslator::CopySegmentFrom(THL7MsgTranslator& source, std::int32_t index) {
  constexpr THL7Version kCopyVersion = THL7Version::hl7v2_3_1;
  auto* in = InterfaceCast<THL7_Message>(source.FHL7Message.get());
  // The line copy needs two different THL7_Message objects; a copy within one message, or from
  // another kind of message, takes the ordinary route.
  if (&source == this || !in || in == InterfaceCast<THL7_Message>(FHL7Message.get()))
    return WriteSegment(source.GetSegmentName(index), source.GetSegment(index), false, kCopyVersion);
  // The source as GetSegment places it: prepared, the position checked, its pool found.
  source.PrepareMessage();
  const std::int32_t from = source.ToAbsoluteIndex(index);
  if (from < 0 || from >= static_cast<std::int32_t>(source.FSegmentList.size()))
    throw EListError("List index out of bounds (" + std::to_string(from) + ")");
  const auto at = static_cast<std::size_t>(from);
  const std::string name = source.FSegmentList[at];
  if (source.FSegmentCaches.size() < source.FSegmentList.size())
    source.FSegmentCaches.resize(source.FSegmentList.size());
  TSegmentCache*& sourceCache = source.FSegmentCaches[at];
  if (!sourceCache) sourceCache = &source.FSegmentStore.CacheOrNew(name, "");
  const THL7SegmentFactory sourceClass = sourceCache->Factory();
  return WriteSegmentWith(name, [&](IHL7Assign& assign, std::int32_t position, TSegmentCache& cache,
                                    THL7MessageSegment& segment) {
    // A failed line copy changes nothing, and the copy routine tries the same copy first.
    auto* out = InterfaceCast<THL7_Message>(FHL7Message.get());
    // The line is taken over only if both pools use the same factory and the class itself would
    // begin with a line copy; the cheap tests come first, and the copy itself is tried last.
    if (out && cache.Factory() == sourceClass && cache.CopiesLineFirst(segment) &&
        out->CopySegmentLine(position, *in, from))
      return;
    assign.HL7Assign(source.GetSegment(index), false, kCopyVersion);
  });
}

TRef<IInterface> THL7MsgTranslator::WriteSegmentLine(
    const std::string& segmentName, const THL7Separators& separators,
    const std::function<bool(std::string& lines)>& append) {
  return WriteSegmentWith(segmentName, [&](IHL7Assign&, std::int32_t position, TSegmentCache&,
                                           THL7MessageSegment&) {
    if (auto* message = InterfaceCast<THL7_Message>(FHL7Message.get())) {
      message->SetSegmentLine(position, separators, append);
      return;
    }
    std::string text;
    append(text);
    // A text of three bytes or fewer has room for a segment name but for no field, and is written
    // as empty.
    FHL7Message->SetHL7SegmentString(position, text.size() <= 3 ? std::string() : text);
  });
}

void THL7MsgTranslator::WriteCurrentMessageInto(THL7Translator& target) {
  // The count is taken once, before the first write. In individual mode it covers the selected
  // message only.
  const std::int32_t count = GetCount();
  for (std::int32_t i = 0; i < count; ++i)
    target.WriteSegment(GetSegmentName(i), GetSegment(i), false, THL7Version::hl7v2_3_1);
}

void THL7MsgTranslator::Copyto(THL7Translator& target) {
  SyncWithMessage();
  // Copyto replaces what the target holds, while CopyCurrentMessage adds to it; both end with
  // CopyComplete.
  target.Clear();
  WriteCurrentMessageInto(target);
  target.CopyComplete();
}

void THL7MsgTranslator::CopyCurrentMessage(THL7Translator& target) {
  SyncWithMessage();
  WriteCurrentMessageInto(target);
  target.CopyComplete();
}

void THL7MsgTranslator::DoNewMessage() {
  if (FOnNewMessage) FOnNewMessage(*this);
}

// Joins the segments of the current range, each followed by a carriage return, the last one
// included. GetCount comes first because it prepares the message that the lines after it use.
std::string THL7MsgTranslator::ExtractCurrentMessage() {
  const std::int32_t count = GetCount();
  if (!FIndividualMessages)
    HALYARD_ASSERT(FSegmentList.empty() || Upper(FSegmentList[0]) != "FHS",
                   "ExtractCurrentMessage of a batch needs IndividualMessages");
  auto* internal = dynamic_cast<IHL7Message_Internal*>(FHL7Message.get());
  std::string result;
  result.reserve(4096);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t p = ToAbsoluteIndex(i);
    if (internal) {
      internal->BufferedHL7SegmentString(p, result, THL7Encoding{});
    } else {
      result += FHL7Message->GetHL7SegmentString(p);
    }
    result += '\r';
  }
  return result;
}

// Gives the same segments as ExtractCurrentMessage, but as separate views with no carriage return
// added. A view points into the message where its text lies there in one piece, and otherwise into
// `assemblies`; it is valid only while both stay unchanged. `texts` is emptied first, `assemblies`
// only grows.
void THL7MsgTranslator::CurrentMessageTexts(std::vector<std::string_view>& texts,
                                            std::deque<std::string>& assemblies) {
  const std::int32_t count = GetCount();
  if (!FIndividualMessages)
    HALYARD_ASSERT(FSegmentList.empty() || Upper(FSegmentList[0]) != "FHS",
                   "ExtractCurrentMessage of a batch needs IndividualMessages");
  auto* message = InterfaceCast<THL7_Message>(FHL7Message.get());
  auto* internal = dynamic_cast<IHL7Message_Internal*>(FHL7Message.get());
  texts.clear();
  texts.reserve(static_cast<std::size_t>(count));
  std::string scratch;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t p = ToAbsoluteIndex(i);
    if (message) {
      const std::string_view text = message->HL7SegmentText(p, scratch);
      // A view that starts at the scratch buffer was assembled there and would be lost at the next
      // round, so the string is moved into the deque.
      if (text.data() != scratch.data()) {
        texts.push_back(text);
        continue;
      }
      assemblies.push_back(std::move(scratch));
      scratch = std::string();
    } else if (internal) {
      internal->BufferedHL7SegmentString(p, assemblies.emplace_back(), THL7Encoding{});
    } else {
      assemblies.push_back(FHL7Message->GetHL7SegmentString(p));
    }
    // The view is taken from the stored string, because a short string's bytes change address when
    // it is moved. A deque keeps its elements in place as it grows, so earlier views hold; a
    // vector would not do.
    texts.push_back(assemblies.back());
  }
}

std::string THL7MsgTranslator::ExtractSingleMessage(std::int32_t index) {
  const std::int32_t wasIndex = FMessageIndex;
  const bool wasIndividual = FIndividualMessages;
  struct TRestore {
    THL7MsgTranslator& self;
    std::int32_t index;
    bool individual;
    // Restores the mode and selection on every way out, exceptions included. It writes the fields
    // directly: SetIndividualMessages would reset the index to -1, and SetMessageIndex can throw,
    // which a destructor must not do.
    ~TRestore() {
      self.FIndividualMessages = individual;
      self.FMessageIndex = index;
    }
  } restore{*this, wasIndex, wasIndividual};
  // The mode goes first, since SetMessageIndex refuses a number outside individual mode.
  SetIndividualMessages(true);
  SetMessageIndex(index);
  return ExtractCurrentMessage();
}

}  // namespace halyard
