// Cursors over BJSON documents and the list of BJSON files.
#include "json/BJSONCursor.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <thread>

#include "core/StringList.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "json/JSONExceptions.h"
#include "json/JSONText.h"
#include "json/JSONTextConvert.h"
#include "json/JSONValues.h"
#include "platform/ebFileList.h"

namespace halyard {

namespace {

// Every 64th item's offset is remembered, so going back to an item already passed walks at most 63
// items from a checkpoint.
constexpr std::size_t kCheckpointStep = 64;
constexpr const char* kLockContention = "JSON cursor lock contention detected.";
constexpr const char* kStateFormat = "cursor state: offset=%8.8x hdr=%8.8x gethdr=%8.8x data=%8.8x ";

// The JSON type a literal's first byte names; -1 for a byte that names none.
int LiteralType(unsigned char first) {
  // Only the first byte decides, the rest of the literal is not checked: -5 is a number by its
  // sign, and any text starting with t counts as a boolean.
  if (first == '"') return jt_string;
  if (first == '+' || first == '-' || (first >= '0' && first <= '9')) return jt_number;
  if (first == 't' || first == 'f') return jt_boolean;
  if (first == 'n') return jt_null;
  return -1;
}

// Holds a cursor's spin lock for a scope.
class TSpinLock {
 public:
  explicit TSpinLock(std::atomic<int>& lock) : FLock(lock) {
    // The exchange answers the previous value: 0 means the lock was free and is now held. The lock
    // is not reentrant, so a thread that takes it twice would spin forever.
    if (FLock.exchange(1) == 0) return;
    // Logged once per contended acquisition, before the wait starts, not on each spin.
    QDLogger().SendFmtMsg(kLockContention, {});
    while (FLock.exchange(1) != 0) std::this_thread::yield();
  }
  ~TSpinLock() { FLock.exchange(0); }
  TSpinLock(const TSpinLock&) = delete;
  TSpinLock& operator=(const TSpinLock&) = delete;

 private:
  std::atomic<int>& FLock;
};

// Writes the item at `offset` (a reference followed) as compact JSON text.
void WriteItem(TJSONBinaryContext& context, TStream& stream, std::int64_t offset, int depth) {
  // References are followed during the recursion, so a damaged document whose items refer back to
  // a container would never end without this limit.
  if (depth > kBJSONMaxDepth) RaiseBJSONTooDeep(depth);
  bool isRef = false;
  std::int64_t target = offset;
  const TItemHdr hdr = context.ResolveHdr(target, isRef);
  const unsigned kind = ItemKind(hdr);
  if (kind == bk_literal) return context.WriteDataText(stream, target);
  // ResolveHdr has already followed a reference, so a target that is itself a reference also ends
  // here.
  if (kind != bk_object && kind != bk_array) throw EBJSONException(kBJSONBadElementId);
  const std::int64_t end = context.NextItem(target);
  stream.WriteBuffer(kind == bk_object ? "{" : "[", 1);
  bool first = true;
  // For an object the body moves `item` from the name to its value, and the loop step then moves
  // from the value to the next name. Items are names and values in turn.
  for (std::int64_t item = target + 4; item < end; item = context.NextItemWithin(item, end)) {
    if (!first) stream.WriteBuffer(",", 1);
    first = false;
    if (kind == bk_object) {
      const TItemHdr nameHdr = context.ReadHdr(item);
      if (ItemKind(nameHdr) != bk_literal && ItemKind(nameHdr) != bk_reference)
        throw EBJSONException(kBJSONBadName);
      context.WriteNameText(stream, item);
      stream.WriteBuffer(":", 1);
      item = context.NextItemWithin(item, end);
      // A name as the last item has no value: an object with an odd number of items is damaged.
      if (item >= end) RaiseBJSONDamaged(item);
    }
    // Called for its check alone: the value must end within this container before anything of it
    // is written. A reference passes with its own word, since its target lies elsewhere.
    context.NextItemWithin(item, end);
    WriteItem(context, stream, item, depth + 1);
  }
  stream.WriteBuffer(kind == bk_object ? "}" : "]", 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TBaseCursor

TRef<IJSONCursor> TBaseCursor::Query(const std::vector<std::string>& keys, bool expandArrays) {
  return GenericQuery(*this, keys, expandArrays);
}

TRef<IJSONCursor> TBaseCursor::QueryWhere(const std::vector<std::string>& keys,
                                          const std::vector<std::string>& matchKeys,
                                          const std::string& value) {
  return GenericQueryWhere(*this, keys, matchKeys, value);
}

TRef<IJSONValue> TBaseCursor::GetasJSON() {
  return TJSONText::CreateFromCursor(TRef<IJSONCursor>(this))->GetRoot();
}

// A negative FCount means not yet counted, so an empty container's 0 is kept too. Two threads may
// both count at the same time; they store the same result, which is why no lock is taken.
int TBaseCursor::GetCount() {
  int count = FCount.load(std::memory_order_acquire);
  if (count < 0) {
    count = ComputeCount();
    FCount.store(count, std::memory_order_release);
  }
  return count;
}

TRef<IJSONCursorIterator> TBaseCursor::Iterator() {
  return TRef<IJSONCursorIterator>(MakeRef<TJSONCursorIterator>(TRef<IJSONCursor>(this)));
}

// Defaults for cursors with no binary document behind them: no binary item to give, and nothing to
// validate.
TRef<TBJSONCursor> TBaseCursor::GetItems(int) { return nullptr; }

bool TBaseCursor::Validate(const TBJSONLogProc&, int) { return true; }

// ---------------------------------------------------------------------------------------------
// TBJSONCursor: creation and loading

TBJSONCursor::TBJSONCursor(const TRef<TJSONBinaryContext>& context, std::int64_t offset)
    : Fcontext(context), Foffset(offset) {}

// The context keeps a reference to the stream, not a copy, so the stream must outlive this cursor
// and every cursor made from it. `offset` counts from the document's start, not the stream's.
TBJSONCursor::TBJSONCursor(TStream& binary, std::int64_t offset)
    : Fcontext(MakeRef<TJSONStreamContext>(binary)), Foffset(offset) {}

TBJSONCursor::TBJSONCursor(std::string bytes, std::int64_t offset)
    : Fcontext(MakeRef<TJSONBytesContext>(std::move(bytes))), Foffset(offset) {}

// The mapping belongs to the context, which cursors of items share, so an item's cursor stays
// usable after the one returned here is released.
TRef<TBJSONCursor> TBJSONCursor::CreateFileMapping(const std::string& mapFile, std::int64_t offset) {
  return MakeRef<TBJSONCursor>(TRef<TJSONBinaryContext>(MakeRef<TJSONMappedContext>(mapFile)), offset);
}

// Constructors read nothing of the item; the methods that need its header call this first. The
// acquire load pairs with the release store below: a thread that sees FLoaded true also sees the
// fields LoadHeader set. If LoadHeader raises, FLoaded stays false and the next call tries again.
void TBJSONCursor::EnsureLoaded() {
  if (FLoaded.load(std::memory_order_acquire)) return;
  TSpinLock lock(Flock);
  // Another thread may have loaded the header while this one waited for the lock.
  if (FLoaded.load(std::memory_order_relaxed)) return;
  LoadHeader();
  FLoaded.store(true, std::memory_order_release);
}

// Turns the starting offset into the item's real place and bounds. A cursor at offset 100 whose
// word refers to data dictionary entry 3, stored at offset 12 with a payload of 20 bytes, ends
// with Findex 3, Foffset 12, Fseek_ptr 16 and Fend 36.
void TBJSONCursor::LoadHeader() {
  std::int64_t offset = Foffset;
  bool isRef = false;
  TItemHdr refHdr = 0;
  const TItemHdr hdr = Fcontext->ResolveHdr(offset, isRef, refHdr);
  if (isRef) {
    Fis_dict = true;
    // The index comes from the reference's own word; `hdr` is already the target's header.
    Findex = RefIndex(refHdr);
    Foffset = offset;
  }
  // One step must reach a real item. ItemSize answers 0 for a reference, so one left here would
  // pass for an empty item.
  if (ItemKind(hdr) == bk_reference) RaiseBJSONDamaged(Foffset);
  const std::int64_t length = Fcontext->ItemSize(Foffset);
  Fseek_ptr = Foffset + 4;
  Fseek_index = 0;
  Fend = Foffset + 4 + length;
  Fhdr = hdr;
  Fid = ItemKind(hdr);
}

// Loading first matters: for a cursor on a reference this is the target's offset, not the place of
// the reference.
std::int64_t TBJSONCursor::Offset() {
  EnsureLoaded();
  return Foffset;
}

// Used while reporting a bad literal, so a word that can't be read shows as 0 and doesn't raise a
// second exception that would hide the first.
std::string TBJSONCursor::StateText() {
  const auto word = [&](std::int64_t offset) -> long long {
    try {
      return Fcontext->ReadHdr(offset);
    } catch (const EBJSONException&) {
      return 0;
    }
  };
  return Format(kStateFormat, TArgs{static_cast<long long>(Foffset), static_cast<long long>(Fhdr),
                                    word(Foffset), word(Foffset + 4)});
}

// ---------------------------------------------------------------------------------------------
// Kind and counts

TJSONType TBJSONCursor::Getkind() {
  EnsureLoaded();
  if (Fid == bk_object) return jt_object;
  if (Fid == bk_array) return jt_array;
  // An empty literal has no first byte to look at: the byte at Foffset + 4 would belong to the
  // next item or lie past the document's end.
  if (Fend == Foffset + 4) return jt_string;
  const unsigned char first = Fcontext->ReadByte(Foffset + 4);
  const int type = LiteralType(first);
  if (type >= 0) return static_cast<TJSONType>(type);
  const std::string state = StateText();
  QDLogger().SendFmtMsg(state, {});
  throw EBJSONException(kBJSONBadStringType,
                        TArgs{std::string(1, static_cast<char>(first)), static_cast<int>(first), state});
}

// Counts stored items, not members: an object of 3 members has 6. In a compact container each item
// is one 4-byte word, so a payload of 24 bytes gives 6 without a walk; otherwise every item is
// stepped over.
int TBJSONCursor::ItemCount() {
  EnsureLoaded();
  if (Fid == bk_literal) return 0;
  if (Fis_dict) return static_cast<int>((Fend - Foffset - 4) / 4);
  int items = 0;
  for (std::int64_t item = Foffset + 4; item < Fend; item = Fcontext->NextItemWithin(item, Fend)) ++items;
  return items;
}

int TBJSONCursor::ComputeCount() {
  EnsureLoaded();
  if (Fid == bk_literal) return 0;
  // A compact container (reached through a reference) has its count in its header.
  if (Fis_dict) return static_cast<int>(Fid == bk_object ? Fhdr >> 3 : Fhdr >> 2);
  const int items = ItemCount();
  return Fid == bk_object ? items / 2 : items;
}

// Finds the item at a raw item index, where an object's names and values count separately. Compact
// items are found by arithmetic; others need a walk, since their sizes differ.
std::int64_t TBJSONCursor::ItemOffset(int index) {
  EnsureLoaded();
  if (index < 0) RaiseBJSONIndex(index);
  if (Fis_dict) {
    if (index >= ItemCount()) RaiseBJSONIndex(index);
    return Foffset + 4 + 4 * static_cast<std::int64_t>(index);
  }
  // Guards Fseek_ptr, Fseek_index and FCheckpoints, which every lookup may move. EnsureLoaded
  // takes the same lock, so it has to finish before this line.
  TSpinLock lock(Flock);
  // FCheckpoints[n] is the offset of item 64 * n, so entry 0 is the first item.
  if (FCheckpoints.empty()) FCheckpoints.push_back(Foffset + 4);
  // Start from the last checkpoint at or before the index when that is nearer than where the
  // previous walk stopped.
  const std::size_t checkpoint =
      std::min(static_cast<std::size_t>(index) / kCheckpointStep, FCheckpoints.size() - 1);
  // If the last walk stopped at item 200 and item 70 is wanted, checkpoint 1 starts the walk at
  // item 64, six steps away. For item 210 the walk goes on from 200, as checkpoint 192 lies behind
  // it.
  const int checkpointIndex = static_cast<int>(checkpoint * kCheckpointStep);
  if (index < Fseek_index || checkpointIndex > Fseek_index) {
    Fseek_ptr = FCheckpoints[checkpoint];
    Fseek_index = checkpointIndex;
  }
  while (Fseek_index < index && Fseek_ptr < Fend) {
    // The pointer moves before the index; if this raises on a damaged item, neither has changed
    // and they still belong together.
    Fseek_ptr = Fcontext->NextItemWithin(Fseek_ptr, Fend);
    ++Fseek_index;
    // True only on reaching the first multiple of 64 not yet recorded, so walking again over known
    // ground adds no duplicates.
    if (static_cast<std::size_t>(Fseek_index) == FCheckpoints.size() * kCheckpointStep)
      FCheckpoints.push_back(Fseek_ptr);
  }
  // In a container of three items, index 3 is reached with Fseek_ptr equal to Fend. The comparison
  // with Fend - 4 rejects that, and also a rest too short for a header.
  if (Fseek_index != index || Fseek_ptr > Fend - 4) RaiseBJSONIndex(index);
  // The walk checked the items before this one; this checks that the item itself ends within the
  // container.
  Fcontext->NextItemWithin(Fseek_ptr, Fend);
  return Fseek_ptr;
}

// ---------------------------------------------------------------------------------------------
// Access

TRef<TBJSONCursor> TBJSONCursor::GetItems(int index) {
  EnsureLoaded();
  // A literal answers a cursor on itself for any index, without a range check.
  if (Fid == bk_literal) return MakeRef<TBJSONCursor>(Fcontext, Foffset);
  if (index < 0 || index >= GetCount()) RaiseBJSONIndex(index);
  // Member 2 of an object has its name at item 4 and its value at item 5.
  const int item = Fid == bk_object ? 2 * index + 1 : index;
  return MakeRef<TBJSONCursor>(Fcontext, ItemOffset(item));
}

TRef<IJSONCursor> TBJSONCursor::GetItemsIntf(int index) { return TRef<IJSONCursor>(GetItems(index)); }

std::string TBJSONCursor::GetName(int index) {
  EnsureLoaded();
  if (Fid != bk_object) return std::string();
  if (index < 0 || index >= GetCount()) RaiseBJSONIndex(index);
  const std::int64_t nameOffset = ItemOffset(2 * index);
  const TItemHdr hdr = Fcontext->ReadHdr(nameOffset);
  if (ItemKind(hdr) == bk_reference) return Fcontext->NameText(RefIndex(hdr));
  if (ItemKind(hdr) == bk_literal) return Fcontext->LiteralText(nameOffset);
  throw EBJSONException(kBJSONBadName);
}

TRef<IJSONCursor> TBJSONCursor::GetbyName(const std::string& name) {
  EnsureLoaded();
  // A null result means either that this is no object or that it has no such member.
  if (Fid != bk_object) return nullptr;
  if (Fis_dict) {
    // Compact objects are searched by dictionary index instead of text, so a name absent from the
    // name dictionary cannot be a member.
    const int nameIndex = Fcontext->NameIndex(name);
    if (nameIndex < 0) return nullptr;
    const int count = GetCount();
    for (int member = 0; member < count; ++member) {
      // Each member takes 8 bytes: member 2 has its name word at Foffset + 20 and its value word
      // at Foffset + 24.
      const std::int64_t nameOffset = Foffset + 4 + 8 * static_cast<std::int64_t>(member);
      // The dictionary may hold one name at two indexes, so the stored index is mapped to its
      // first occurrence before comparing.
      if (Fcontext->CanonicalNameIndex(RefIndex(Fcontext->ReadHdr(nameOffset))) == nameIndex)
        return TRef<IJSONCursor>(MakeRef<TBJSONCursor>(Fcontext, nameOffset + 4));
    }
    return nullptr;
  }
  for (std::int64_t item = Foffset + 4; item < Fend;) {
    const TItemHdr hdr = Fcontext->ReadHdr(item);
    const std::int64_t valueOffset = Fcontext->NextItemWithin(item, Fend);
    if (valueOffset >= Fend) break;
    // Worked out before the names are compared, so a value is handed out only after it is known to
    // end within the object.
    const std::int64_t next = Fcontext->NextItemWithin(valueOffset, Fend);
    std::string memberName;
    if (ItemKind(hdr) == bk_reference)
      memberName = Fcontext->NameText(RefIndex(hdr));
    else if (ItemKind(hdr) == bk_literal)
      memberName = Fcontext->LiteralText(item);
    else
      throw EBJSONException(kBJSONBadName);
    // With duplicate names the first member wins, as in the compact search above.
    if (memberName == name) return TRef<IJSONCursor>(MakeRef<TBJSONCursor>(Fcontext, valueOffset));
    item = next;
  }
  return nullptr;
}

// A missing member reads as the empty string, false or 0 in these three getters; use GetbyName to
// tell it from a member holding that value.
std::string TBJSONCursor::GetS(const std::string& name) {
  const TRef<IJSONCursor> member = GetbyName(name);
  return member ? member->GetasString() : std::string();
}

bool TBJSONCursor::GetB(const std::string& name) {
  const TRef<IJSONCursor> member = GetbyName(name);
  return member ? member->GetasBoolean() : false;
}

double TBJSONCursor::GetN(const std::string& name) {
  const TRef<IJSONCursor> member = GetbyName(name);
  return member ? member->GetasNumber() : 0;
}

// ---------------------------------------------------------------------------------------------
// Scalars and text

std::string TBJSONCursor::GetasString() {
  EnsureLoaded();
  if (Fid != bk_literal) {
    // A container reached through a reference reads as empty text, while one stored in place
    // raises.
    if (Fis_dict) return std::string();
    throw EBJSONException(kBJSONBadString);
  }
  // Text from the data dictionary is decoded once and kept by the context; a literal stored in
  // place is decoded on each call.
  if (Fis_dict) return Fcontext->DataText(Findex);
  return Fcontext->LiteralText(Foffset);
}

bool TBJSONCursor::GetasBoolean() {
  // The kind rests on the first byte alone, so the whole text is compared as well.
  return Getkind() == jt_boolean && GetasString() == "true";
}

double TBJSONCursor::GetasNumber() {
  return Getkind() == jt_number ? JSONStrToFloat(GetasString()) : 0;
}

bool TBJSONCursor::isInteger() {
  if (Getkind() != jt_number) return false;
  const std::string text = GetasString();
  // Judged by spelling, not value: 12 is an integer, 1.0 and 1e3 are not.
  if (text.find_first_of(".eE") != std::string::npos) return false;
  double value = 0;
  try {
    value = JSONStrToFloat(text);
  } catch (const Exception&) {
    return false;
  }
  constexpr double kInt64Limit = 9223372036854775808.0;
  // The limit is 2^63. The lower bound is included because -2^63 is a valid 64-bit integer; the
  // upper is not. The text 9223372036854775807 becomes 2^63 as a double, so it answers false.
  return value >= -kInt64Limit && value < kInt64Limit;
}

// Needs no EnsureLoaded: WriteItem follows a reference itself, so Foffset serves both before and
// after loading.
void TBJSONCursor::WriteToText(TStream& stream) { WriteItem(*Fcontext, stream, Foffset, 0); }

bool TBJSONCursor::Validate(const TBJSONLogProc& errorCallback, int verbosity) {
  return Fcontext->Validate(errorCallback, verbosity);
}

TRef<IJSONCursor> TBJSONCursor::Query(const std::vector<std::string>& keys, bool expandArrays) {
  // Results hold document offsets and share this cursor's context; a cursor is made only when a
  // result is asked for.
  TRef<TBJSONCursorQueryContext> results = MakeRef<TBJSONCursorQueryContext>(Fcontext);
  BinaryQuery(*results, Offset(), keys, expandArrays);
  return TRef<IJSONCursor>(results);
}

TRef<IJSONCursor> TBJSONCursor::QueryWhere(const std::vector<std::string>& keys,
                                           const std::vector<std::string>& matchKeys,
                                           const std::string& value) {
  TRef<TBJSONCursorQueryContext> results = MakeRef<TBJSONCursorQueryContext>(Fcontext);
  BinaryQueryWhere(*results, Offset(), keys, matchKeys, value);
  return TRef<IJSONCursor>(results);
}

// ---------------------------------------------------------------------------------------------
// Query results

TRef<IJSONCursor> TBJSONCursorQuery::GetItemsIntf(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= FItems.size())
    throw EListError(Format("List index out of bounds (%d)", {index}));
  // These results are cursors already, so asking twice gives the same one, unlike the offset list
  // below, which makes a new cursor each time.
  return FItems[static_cast<std::size_t>(index)];
}

TBJSONCursorQueryContext::TBJSONCursorQueryContext(const TRef<TJSONBinaryContext>& context)
    : Fcontext(context) {}

TRef<IJSONCursor> TBJSONCursorQueryContext::GetItemsIntf(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= FItems.size())
    throw EListError(Format("List index out of bounds (%d)", {index}));
  return TRef<IJSONCursor>(MakeRef<TBJSONCursor>(Fcontext, FItems[static_cast<std::size_t>(index)]));
}

TRef<IJSONCursor> TBJSONCursorQueryContext::Query(const std::vector<std::string>& keys,
                                                  bool expandArrays) {
  TRef<TBJSONCursorQueryContext> results = MakeRef<TBJSONCursorQueryContext>(Fcontext);
  // Each earlier match is queried in turn, and all finds gather in one result list.
  for (const std::int64_t offset : FItems) BinaryQuery(*results, offset, keys, expandArrays);
  return TRef<IJSONCursor>(results);
}

// ---------------------------------------------------------------------------------------------
// TBJSONCursorFileList

TBJSONCursorFileList::TBJSONCursorFileList(const TStringList& fileList, bool cached)
    : FCached(cached) {
  for (int index = 0; index < fileList.Count(); ++index) AddEntry(fileList[index]);
  // An entry may be a mask that adds several files or none, so the cache is sized from FFiles once
  // all entries are in.
  if (FCached) FCache.resize(FFiles.size());
}

TBJSONCursorFileList::TBJSONCursorFileList(const std::string& filePath, bool cached)
    : FCached(cached) {
  AddEntry(filePath);
  if (FCached) FCache.resize(FFiles.size());
}

void TBJSONCursorFileList::AddEntry(const std::string& entry) {
  if (entry.empty()) return;
  // Made absolute so that a bare file name also has a directory to search; the last path part then
  // serves as the mask.
  const std::filesystem::path full = std::filesystem::absolute(entry).lexically_normal();
  const std::string directory = full.parent_path().string();
  TFileList found;
  found.SetDirectory(directory);
  found.SetMask(full.filename().string());
  found.ReadFileNames();
  for (int index = 0; index < found.Count(); ++index) {
    const std::string name = directory + "/" + found[index];
    std::error_code error;
    const auto size = std::filesystem::file_size(name, error);
    // A file whose size can't be read stays in the list with size 0.
    FFiles.push_back({name, error ? 0 : static_cast<std::int64_t>(size)});
  }
}

// Maps the file anew on each call; sharing an open cursor is left to GetItemsIntf.
TRef<TBJSONCursor> TBJSONCursorFileList::GetItems(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= FFiles.size()) RaiseBJSONIndex(index);
  return TBJSONCursor::CreateFileMapping(FFiles[static_cast<std::size_t>(index)].Name, 0);
}

TRef<IJSONCursor> TBJSONCursorFileList::GetItemsIntf(int index) {
  // The last cursor is kept even without caching, so repeated reads of one file don't map it
  // again. With caching, every file opened so far stays mapped as long as the list lives.
  if (index == FIndex && FCurrent) return FCurrent;
  TRef<IJSONCursor> cursor;
  if (FCached) {
    if (index < 0 || static_cast<std::size_t>(index) >= FCache.size()) RaiseBJSONIndex(index);
    TRef<IJSONCursor>& slot = FCache[static_cast<std::size_t>(index)];
    if (!slot) slot = TRef<IJSONCursor>(GetItems(index));
    cursor = slot;
  } else {
    cursor = TRef<IJSONCursor>(GetItems(index));
  }
  // Set only once the cursor exists: if opening raises, the previous file stays current.
  FIndex = index;
  FCurrent = cursor;
  return cursor;
}

// Stops at the first file that fails, leaving the rest unchecked; an empty list passes. Each file
// gets its own mapping, released before the next, and one that can't be opened raises instead of
// answering false.
bool TBJSONCursorFileList::Validate(const TBJSONLogProc& errorCallback, int verbosity) {
  for (const TFile& file : FFiles) {
    if (errorCallback) errorCallback("Validating " + file.Name);
    TRef<TJSONBinaryContext> context(MakeRef<TJSONMappedContext>(file.Name));
    if (!context->Validate(errorCallback, verbosity)) return false;
  }
  return true;
}

std::string TBJSONCursorFileList::GetFileName(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= FFiles.size()) RaiseBJSONIndex(index);
  return FFiles[static_cast<std::size_t>(index)].Name;
}

// The size noted when the list was built; later changes to the file don't show.
std::int64_t TBJSONCursorFileList::GetFileSize(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= FFiles.size()) RaiseBJSONIndex(index);
  return FFiles[static_cast<std::size_t>(index)].Size;
}

}  // namespace halyard
