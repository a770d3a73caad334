// BJSON reading contexts: checked reads, dictionaries, and the stream, memory, mapped-file and
// byte-array sources.
#include "json/BJSONContext.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "json/JSONEncoder.h"
#include "json/JSONExceptions.h"
#include "json/JSONTextConvert.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Messages and quoting

void RaiseBJSONDamaged(std::int64_t offset) {
  throw EBJSONException(kBJSONDamaged, TArgs{static_cast<long long>(offset)});
}

void RaiseBJSONTooDeep(int depth) { throw EBJSONException(kBJSONTooDeep, TArgs{depth}); }

void RaiseBJSONIndex(std::int64_t index) {
  throw EBJSONException(kBJSONIndexOutOfRange, TArgs{static_cast<long long>(index)});
}

// Reserves for the text and its two quotes; escapes added by AppendJSONEscaped may still make the
// string grow.
std::string QuoteJSONString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  AppendJSONEscaped(out, text);
  out += '"';
  return out;
}

// ---------------------------------------------------------------------------------------------
// TJSONRefCountObject

void TJSONRefCountObject::AddRef() {
  // fetch_add answers the count before the call, so -1 (a destroyed object) and INT_MAX (the next
  // step would wrap) both show up here. The step is undone before raising, which leaves the count
  // as it was found.
  const int before = FRefCount.fetch_add(1);
  if (before < 0 || before == INT_MAX) {
    FRefCount.fetch_sub(1);
    throw EBJSONException(kBJSONAddRefDestroyed);
  }
}

void TJSONRefCountObject::Release() {
  // A count already at 0 or below has no reference to give back: the decrement is undone and the
  // call raises. The caller that takes the count from 1 to 0 goes on to destroy the object, so
  // nothing may touch it after its last Release.
  const int before = FRefCount.fetch_sub(1);
  if (before <= 0) {
    FRefCount.fetch_add(1);
    throw EBJSONException(kBJSONReleaseDestroyed);
  }
  if (before == 1) Destroy();
}

void TJSONRefCountObject::Destroy() {
  // The swap from 0 to -1 succeeds for one caller only, so the object is deleted once. A direct
  // call on an object that is still referenced finds another count and raises instead.
  int expected = 0;
  // -1 marks a destroyed object.
  if (!FRefCount.compare_exchange_strong(expected, -1))
    throw EBJSONException(kBJSONDestroyReferenced);
  delete this;
}

// ---------------------------------------------------------------------------------------------
// TJSONBinaryContext: checked reads

void TJSONBinaryContext::CheckRange(std::int64_t offset, std::int64_t count) {
  // Memory sources answer their size from the direct view; the others are asked on each check.
  const std::int64_t size = FDirect ? FDirectSize : GetContextSize();
  // Written as size - count because offset + count could overflow for a damaged offset. With size
  // 100 and count 8, offset 92 passes and 93 raises; with size 2 and count 4 the bound is -2, so
  // offset 0 raises too.
  if (offset < 0 || count < 0 || offset > size - count) RaiseBJSONDamaged(offset);
}

void TJSONBinaryContext::CheckFileHeader() {
  unsigned char header[8];
  // Only the first four of the eight header bytes are compared; a source too short to hold a
  // header fails with the same message.
  if (!ReadFileHeader(header) || std::memcmp(header, kBJSONMagic, 4) != 0)
    throw EBJSONException(kBJSONMissingHeader);
}

std::uint8_t TJSONBinaryContext::ReadByte(std::int64_t offset) {
  std::uint8_t byte = 0;
  ReadBytes(offset, &byte, 1);
  return byte;
}

TItemHdr TJSONBinaryContext::ReadHdr(std::int64_t offset) {
  unsigned char bytes[4];
  if (FDirect) {
    // The direct path skips ReadBytes and with it CheckRange, so it needs this bound of its own
    // before the copy.
    if (offset < 0 || offset > FDirectSize - 4) RaiseBJSONDamaged(offset);
    std::memcpy(bytes, FDirect + offset, 4);
  } else {
    ReadBytes(offset, bytes, 4);
  }
  // Assembled low byte first, whatever the byte order of the machine: the bytes 01 02 03 04 give
  // 0x04030201.
  return static_cast<TItemHdr>(bytes[0]) | static_cast<TItemHdr>(bytes[1]) << 8 |
         static_cast<TItemHdr>(bytes[2]) << 16 | static_cast<TItemHdr>(bytes[3]) << 24;
}

std::string TJSONBinaryContext::ReadText(std::int64_t offset, std::int64_t length) {
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ReadBytes(offset, bytes.data(), length);
  return JSONUTF8ToString(bytes.data(), bytes.size());
}

std::int64_t TJSONBinaryContext::ItemSize(std::int64_t offset) {
  const TItemHdr hdr = ReadHdr(offset);
  const std::int64_t length = PayloadLength(hdr);
  // The length comes from the data itself, so header and payload are checked against the context
  // before a caller allocates or reads by it. The answer leaves out the 4 header bytes.
  CheckRange(offset, 4 + length);
  return length;
}

std::int64_t TJSONBinaryContext::NextItemWithin(std::int64_t offset, std::int64_t limit) {
  // Items overlapping their container's neighbours would let a walk visit bytes many times over.
  if (offset > limit - 4) RaiseBJSONDamaged(offset);
  // An item may end exactly at the limit: with limit 40, a next offset of 40 is accepted and 44
  // raises.
  const std::int64_t next = NextItem(offset);
  if (next > limit) RaiseBJSONDamaged(offset);
  return next;
}

std::string TJSONBinaryContext::RawLiteral(std::int64_t offset) {
  const TItemHdr hdr = ReadHdr(offset);
  // References are not followed here, so callers that may hold one must resolve the offset first.
  if (ItemKind(hdr) != bk_literal) RaiseBJSONDamaged(offset);
  const std::int64_t length = ItemSize(offset);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ReadBytes(offset + 4, bytes.data(), length);
  while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  // Zero bytes at the end are gone while those inside stay: "ab" followed by two zeros answers
  // "ab". A text that really ended in a zero byte would lose it.
  return bytes;
}

std::string TJSONBinaryContext::LiteralText(std::int64_t offset) {
  const std::string bytes = RawLiteral(offset);
  return JSONUTF8ToString(bytes.data(), bytes.size());
}

void TJSONBinaryContext::WriteDataText(TStream& stream, std::int64_t offset) {
  bool isRef = false;
  // Moves `offset` on to the dictionary entry when it stood at a reference. A reference to an
  // object entry then fails in RawLiteral, which accepts literals only. The bytes go out as
  // stored, without the conversion LiteralText makes.
  ResolveHdr(offset, isRef);
  const std::string bytes = RawLiteral(offset);
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TJSONBinaryContext::WriteNameText(TStream& stream, std::int64_t offset) {
  const TItemHdr hdr = ReadHdr(offset);
  // A reference in name position indexes the name dictionary. ResolveHdr would look the same index
  // up among the data or object entries, so it cannot be used here.
  if (ItemKind(hdr) == bk_reference) offset = NameOffset(RefIndex(hdr));
  const std::string bytes = RawLiteral(offset);
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

std::int64_t TJSONBinaryContext::RootOffset(int n) {
  // The roots lie one after another from offset 0: 1 holds the names, 2 the data, 3 the objects.
  // Only the roots stepped over are read, so the caller must check that a header fits at the
  // answered offset.
  std::int64_t offset = 0;
  for (int root = 0; root < n; ++root) offset = NextItem(offset);
  return offset;
}

TItemHdr TJSONBinaryContext::ResolveHdr(std::int64_t& offset, bool& isRef) {
  TItemHdr refHdr = 0;
  return ResolveHdr(offset, isRef, refHdr);
}

TItemHdr TJSONBinaryContext::ResolveHdr(std::int64_t& offset, bool& isRef, TItemHdr& refHdr) {
  TItemHdr hdr = ReadHdr(offset);
  // Keeps the word as it stood at the original offset, because `offset` and the answered header
  // describe the target once a reference is followed.
  refHdr = hdr;
  isRef = ItemKind(hdr) == bk_reference;
  if (!isRef) return hdr;
  const std::int64_t index = RefIndex(hdr);
  // Reached for references only, so reading inline items does not force the dictionaries to load.
  EnsureDictionaries();
  const std::vector<std::int64_t>& dictionary = RefToObject(hdr) ? FObjDict : FDataDict;
  if (index >= static_cast<std::int64_t>(dictionary.size())) RaiseBJSONDamaged(offset);
  offset = dictionary[static_cast<std::size_t>(index)];
  // Dictionary entries were checked when the dictionaries loaded: never references themselves.
  return ReadHdr(offset);
}

// ---------------------------------------------------------------------------------------------
// Dictionaries

void TJSONBinaryContext::EnsureDictionaries() {
  // The acquire load pairs with the release store below: a thread that sees true also sees the
  // filled vectors and may read them without the lock. The second test, under the lock, stops a
  // thread that waited from loading again.
  if (FDictionariesLoaded.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(FMonitor);
  if (FDictionariesLoaded.load(std::memory_order_relaxed)) return;
  // Runs with FMonitor held, so nothing it calls may come back to EnsureDictionaries or DataText,
  // which lock the same mutex. If it raises, the flag stays false and the next call tries again.
  LoadDictionaries();
  FDictionariesLoaded.store(true, std::memory_order_release);
}

std::vector<std::int64_t> TJSONBinaryContext::LiteralOffsets(int root, const char* notArrayMessage) {
  const std::int64_t size = GetContextSize();
  std::int64_t offset = 0;
  for (int before = 0; before < root; ++before) {
    // Data that ends before the wanted root is reported with the caller's message, naming the
    // dictionary that could not be found.
    if (offset > size - 4) throw EBJSONException(notArrayMessage);
    offset = NextItem(offset);
  }
  if (offset > size - 4 || ItemKind(ReadHdr(offset)) != bk_array) throw EBJSONException(notArrayMessage);
  const std::int64_t end = NextItem(offset);
  std::vector<std::int64_t> offsets;
  for (std::int64_t item = offset + 4; item < end; item = NextItem(item)) {
    // The tests run in this order so that the header is known to fit in the array before it is
    // read. An empty array never enters the loop and gives an empty dictionary.
    if (item > end - 4 || ItemKind(ReadHdr(item)) != bk_literal || NextItem(item) > end)
      RaiseBJSONDamaged(item);
    offsets.push_back(item);
  }
  return offsets;
}

void TJSONBinaryContext::LoadDictionaries() {
  // Everything is built in locals and moved into the fields at the end, so a raise on the way
  // leaves the fields unchanged.
  std::vector<std::int64_t> nameDict = LiteralOffsets(1, kBJSONNameDictNotArray);
  std::vector<std::string> names;
  std::unordered_map<std::string, int> nameIndex;
  // Maps each index to the first index with the same name: the entries "a", "b", "a" give 0, 1, 0,
  // and a lookup of "a" finds 0.
  std::vector<int> nameCanon;
  names.reserve(nameDict.size());
  for (std::size_t index = 0; index < nameDict.size(); ++index) {
    names.push_back(LiteralText(nameDict[index]));
    // Two entries may decode to the same name (written before names were interned in one
    // form): the first one keeps the name.
    nameCanon.push_back(nameIndex.emplace(names.back(), static_cast<int>(index)).first->second);
  }
  std::vector<std::int64_t> dataDict = LiteralOffsets(2, kBJSONDataDictNotArray);

  // A damaged item met on the way to root 3 is reported as a missing object dictionary.
  const std::int64_t root3 = [&] {
    try {
      return RootOffset(3);
    } catch (const EBJSONException&) {
      throw EBJSONException(kBJSONObjectDictNotArray);
    }
  }();
  if (root3 > GetContextSize() - 4 || ItemKind(ReadHdr(root3)) != bk_array)
    throw EBJSONException(kBJSONObjectDictNotArray);
  const std::int64_t end = NextItem(root3);
  std::vector<std::int64_t> objDict;
  // The items each entry stands for once its references are followed, counted up to just past
  // the bound.
  std::vector<std::uint64_t> expanded;
  // Every entry is a compact container whose references stay inside the dictionaries, and an
  // entry refers only to entries before it: walks through references always end.
  for (std::int64_t entry = root3 + 4; entry < end; entry = NextItem(entry)) {
    if (entry > end - 4) RaiseBJSONDamaged(entry);
    const TItemHdr hdr = ReadHdr(entry);
    const unsigned kind = ItemKind(hdr);
    const std::int64_t entryEnd = NextItem(entry);
    if ((kind != bk_object && kind != bk_array) || entryEnd > end) RaiseBJSONDamaged(entry);
    // An object entry is made of pairs of 4-byte words, name then value. A payload of 12 bytes
    // would leave a name without its value.
    if (kind == bk_object && PayloadLength(hdr) % 8 != 0) RaiseBJSONDamaged(entry);
    // True while the next word is a name; it flips after each word of an object and stays false
    // throughout an array.
    bool namePosition = kind == bk_object;
    // Starts at 1 for the container itself.
    std::uint64_t items = 1;
    for (std::int64_t child = entry + 4; child < entryEnd; child += 4) {
      const TItemHdr word = ReadHdr(child);
      if (ItemKind(word) != bk_reference) RaiseBJSONDamaged(child);
      const std::size_t index = RefIndex(word);
      // objDict holds just the entries accepted so far, so an entry that refers to itself or to a
      // later one is out of range. Entry 2 may refer to objects 0 and 1 only.
      const bool inRange = namePosition         ? index < nameDict.size()
                           : RefToObject(word) ? index < objDict.size()
                                               : index < dataDict.size();
      if (!inRange) RaiseBJSONDamaged(child);
      // Names are not counted. An array of 10 data references counts 11, and an array of 10
      // references to that one counts 1 + 10 * 11 = 111. Capping at one past the bound keeps the
      // sum from overflowing when entries multiply each other, and still lets the test below see
      // the excess.
      if (!namePosition)
        items = std::min(items + (RefToObject(word) ? expanded[index] : 1),
                         kBJSONMaxExpandedItems + 1);
      if (kind == bk_object) namePosition = !namePosition;
    }
    if (items > kBJSONMaxExpandedItems)
      throw EBJSONException(kBJSONExpandsTooFar,
                            TArgs{static_cast<long long>(entry),
                                  static_cast<long long>(kBJSONMaxExpandedItems)});
    // Both vectors grow together, after all checks of the entry, so that an index means the same
    // entry in each.
    objDict.push_back(entry);
    expanded.push_back(items);
  }
  FNames = std::move(names);
  FNameDict = std::move(nameDict);
  FNameDictIndex = std::move(nameIndex);
  FNameCanon = std::move(nameCanon);
  FDataDict = std::move(dataDict);
  // The data texts start empty and are decoded one by one in DataText, unlike the names, which the
  // lookup needs at once.
  FDataDictStr.assign(FDataDict.size(), std::string());
  FDataDecoded.assign(FDataDict.size(), false);
  FObjDict = std::move(objDict);
}

// Answers -1 for a name the dictionary lacks, and the first index for one stored twice.
int TJSONBinaryContext::NameIndex(const std::string& name) {
  EnsureDictionaries();
  const auto found = FNameDictIndex.find(name);
  return found == FNameDictIndex.end() ? -1 : found->second;
}

int TJSONBinaryContext::CanonicalNameIndex(std::int64_t index) {
  EnsureDictionaries();
  // An index out of range answers -1 here, where NameText and the offset getters raise.
  if (index < 0 || index >= static_cast<std::int64_t>(FNameCanon.size())) return -1;
  return FNameCanon[static_cast<std::size_t>(index)];
}

namespace {

// The entry at `index` of a dictionary; raises the index message outside it.
template <class T>
const T& Entry(const std::vector<T>& dictionary, std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(dictionary.size())) RaiseBJSONIndex(index);
  return dictionary[static_cast<std::size_t>(index)];
}

}  // namespace

std::string TJSONBinaryContext::NameText(std::int64_t index) {
  EnsureDictionaries();
  return Entry(FNames, index);
}

std::string TJSONBinaryContext::DataText(std::int64_t index) {
  EnsureDictionaries();
  // The dictionaries are loaded and the index checked before the lock is taken, since
  // EnsureDictionaries may lock FMonitor itself.
  const std::int64_t offset = Entry(FDataDict, index);
  const auto slot = static_cast<std::size_t>(index);
  std::lock_guard<std::mutex> lock(FMonitor);
  // Marked as decoded only after LiteralText succeeds, so a text that raises is tried again on the
  // next call. The answered copy is made while the lock is still held.
  if (!FDataDecoded[slot]) {
    FDataDictStr[slot] = LiteralText(offset);
    FDataDecoded[slot] = true;
  }
  return FDataDictStr[slot];
}

std::int64_t TJSONBinaryContext::DataOffset(std::int64_t index) {
  EnsureDictionaries();
  return Entry(FDataDict, index);
}

std::int64_t TJSONBinaryContext::NameOffset(std::int64_t index) {
  EnsureDictionaries();
  return Entry(FNameDict, index);
}

std::int64_t TJSONBinaryContext::ObjectOffset(std::int64_t index) {
  EnsureDictionaries();
  return Entry(FObjDict, index);
}

int TJSONBinaryContext::NameCount() {
  EnsureDictionaries();
  // Counts entries as stored, so a name stored twice counts twice.
  return static_cast<int>(FNameDict.size());
}

int TJSONBinaryContext::DataCount() {
  EnsureDictionaries();
  return static_cast<int>(FDataDict.size());
}

int TJSONBinaryContext::ObjectCount() {
  EnsureDictionaries();
  return static_cast<int>(FObjDict.size());
}

// ---------------------------------------------------------------------------------------------
// Sources

TJSONStreamContext::TJSONStreamContext(TStream& reader)
    : Fbase(reader.Position() + kBJSONFileHeaderSize), Freader(reader) {
  // Offsets count from just past the header, wherever the stream stood: from position 100, with
  // the 8 header bytes, offset 0 is stream position 108. The check belongs in this constructor
  // because ReadFileHeader is overridden here and a base constructor could not reach it.
  CheckFileHeader();
}

std::int64_t TJSONStreamContext::GetContextSize() {
  // Asked of the stream each time, and 0 when the stream ends before the base.
  const std::int64_t size = Freader.Size() - Fbase;
  return size < 0 ? 0 : size;
}

void TJSONStreamContext::ReadBytes(std::int64_t offset, void* buffer, std::int64_t count) {
  CheckRange(offset, count);
  // Seeks before each read, so earlier use of the stream does not matter, but the stream's
  // position is moved for its owner.
  Freader.Seek(Fbase + offset, soBeginning);
  Freader.ReadBuffer(buffer, count);
}

bool TJSONStreamContext::ReadFileHeader(unsigned char header[8]) {
  // The header counts as present only when the stream goes on beyond it.
  if (Freader.Size() <= Fbase) return false;
  Freader.Seek(Fbase - kBJSONFileHeaderSize, soBeginning);
  return Freader.Read(header, kBJSONFileHeaderSize) == kBJSONFileHeaderSize;
}

TJSONMemContext::TJSONMemContext(const void* data, std::int64_t size) {
  SetMemory(data, size);
  CheckFileHeader();
}

void TJSONMemContext::SetMemory(const void* data, std::int64_t size) {
  // The bytes are not copied: the caller must keep them alive and unchanged as long as the context
  // reads them.
  FStart = static_cast<const unsigned char*>(data);
  Fsize = size;
  // With fewer than 8 bytes the base stays at the start, which avoids a pointer past the end;
  // CheckFileHeader then raises, as ReadFileHeader answers false.
  Fbase = FStart + (size >= kBJSONFileHeaderSize ? kBJSONFileHeaderSize : 0);
  SetDirect(Fbase, GetContextSize());
}

void TJSONMemContext::ReadBytes(std::int64_t offset, void* buffer, std::int64_t count) {
  CheckRange(offset, count);
  // A count of 0 copies nothing, so an empty literal needs no valid buffer.
  if (count > 0) std::memcpy(buffer, SeekPtr(offset), static_cast<std::size_t>(count));
}

bool TJSONMemContext::ReadFileHeader(unsigned char header[8]) {
  if (Fsize < kBJSONFileHeaderSize) return false;
  std::memcpy(header, FStart, kBJSONFileHeaderSize);
  return true;
}

TJSONMappedContext::TJSONMappedContext(const std::string& fileName) {
  // The message depends on the step that failed; only the one for the mapping itself carries the
  // error code.
  if (!FFile.Open(fileName)) {
    switch (FFile.FailedStep()) {
      case TMappedFile::TStep::Open:
        throw EBJSONException(kBJSONNoFileHandle);
      case TMappedFile::TStep::Stat:
        throw EBJSONException(kBJSONNoFileMapping);
      default:
        throw EBJSONException(kBJSONNoMapView, TArgs{FFile.Error()});
    }
  }
  SetMemory(FFile.Data(), FFile.Size());
  CheckFileHeader();
}

TJSONMappedContext::~TJSONMappedContext() {
  // Logged rather than raised, since an exception leaving a destructor would end the process.
  if (!FFile.Close()) QDLogger().SendFmtMsg(kBJSONNoUnmapView, {});
}

TJSONBytesContext::TJSONBytesContext(std::string bytes) : FBytes(std::move(bytes)) {
  // The context points into FBytes, so the string must be in place before this call and must not
  // be changed or moved afterwards.
  SetMemory(FBytes.data(), static_cast<std::int64_t>(FBytes.size()));
  CheckFileHeader();
}

TJSONBytesContext::TJSONBytesContext(const std::vector<unsigned char>& bytes)
    : TJSONBytesContext(std::string(bytes.begin(), bytes.end())) {}

}  // namespace halyard
