// The BJSON writers and the interning table of texts.
#include "json/BJSONWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/Exception.h"
#include "core/Streams.h"
#include "json/BJSONCursor.h"
#include "json/JSONExceptions.h"
#include "json/JSONTextConvert.h"
#include "json/ebJSONReader.h"
#include "platform/AtomicFile.h"

namespace halyard {

namespace {

// Output reaches the stream in pieces of this size.
constexpr std::size_t kOutputBufferSize = 262144;
constexpr int kStatsEvery = 10000;
constexpr int kDefaultLitThreshold = 128;
// The object table's first size; it grows by half whenever it is half full.
constexpr std::size_t kObjectTableSize = 2097151;
// Compact containers: at most 15 members (31 words with the header) or 254 elements (255).
constexpr std::size_t kCompactObjectWords = 32;
constexpr std::size_t kCompactArrayWords = 256;
// Short literals looked up together at most.
constexpr std::size_t kPendingLiterals = 64;

void PutWord(unsigned char* out, TItemHdr word) {
  out[0] = static_cast<unsigned char>(word);
  out[1] = static_cast<unsigned char>(word >> 8);
  out[2] = static_cast<unsigned char>(word >> 16);
  out[3] = static_cast<unsigned char>(word >> 24);
}

TItemHdr GetWord(const unsigned char* in) {
  return static_cast<TItemHdr>(in[0]) | static_cast<TItemHdr>(in[1]) << 8 |
         static_cast<TItemHdr>(in[2]) << 16 | static_cast<TItemHdr>(in[3]) << 24;
}

// One spelling per name: "a" and "\u0061" must intern as one entry, or the name dictionary would
// hold two entries that decode alike.
std::string CanonicalName(std::string_view text) {
  const bool plain = std::none_of(text.begin(), text.end(), [](char ch) {
    return ch == '\\' || static_cast<unsigned char>(ch) < 32;
  });
  if (plain) return std::string(text);
  return QuoteJSONString(JSONUnescape(text));
}

// Marks `bucket` used in a bitmap of buckets; true when it was already.
bool MarkBucketUsed(std::vector<std::uint64_t>& used, std::size_t bucket) {
  std::uint64_t& word = used[bucket / 64];
  const std::uint64_t bit = std::uint64_t(1) << (bucket % 64);
  const bool before = (word & bit) != 0;
  word |= bit;
  return before;
}

// The place after `place` in a table of `size` places, wrapping at the end.
std::size_t NextPlace(std::size_t place, std::size_t size) {
  return place + 1 == size ? 0 : place + 1;
}

template <class T>
T* NewZeroedTable(std::size_t count) {
  void* table = std::calloc(count, sizeof(T));
  if (table == nullptr) throw std::bad_alloc();
  // Places are touched at random: on small pages nearly every page of a large table costs a
  // fault within the first few thousand containers, on large pages one fault per 2 MB.
  AdviseLargePages(table, count * sizeof(T));
  return static_cast<T*>(table);
}

}  // namespace

void TJSONBinaryDictionary::TFreeDeleter::operator()(TObjSlot* slots) const { std::free(slots); }

// ---------------------------------------------------------------------------------------------
// TLitDictionary

std::uint32_t TLitDictionary::Hash(std::string_view value) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>()(value));
}

int TLitDictionary::Lookup(std::string_view value, std::uint32_t hash) {
  if (2 * (FIndexed + 1) > FIndex.size()) GrowIndex();
  const std::size_t mask = FIndex.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    TSlot& entry = FIndex[slot];
    if (entry.item == 0) {
      ++FMisses;
      const int index = Add(value);
      entry = {static_cast<std::uint32_t>(index) + 1, hash};
      ++FIndexed;
      return index;
    }
    if (entry.hash == hash && FItems[entry.item - 1] == value) {
      ++FHits;
      return static_cast<int>(entry.item - 1);
    }
  }
}

void TLitDictionary::GrowIndex() {
  std::vector<TSlot, TLargePageAllocator<TSlot>> grown(FIndex.empty() ? 1024 : 2 * FIndex.size());
  const std::size_t mask = grown.size() - 1;
  for (const TSlot& entry : FIndex) {
    if (entry.item == 0) continue;
    std::size_t slot = entry.hash & mask;
    while (grown[slot].item != 0) slot = (slot + 1) & mask;
    grown[slot] = entry;
  }
  FIndex = std::move(grown);
}

int TLitDictionary::Add(std::string_view value) {
  if (value.size() > FRoom) NewChunk(value.size());
  char* const text = FNext;
  if (!value.empty()) std::memcpy(text, value.data(), value.size());
  FNext += value.size();
  FRoom -= value.size();
  FItems.emplace_back(text, value.size());
  return static_cast<int>(FItems.size()) - 1;
}

void TLitDictionary::NewChunk(std::size_t least) {
  const std::size_t size = std::max(least, kLargeBufferSize);
  FChunks.push_back(std::make_unique_for_overwrite<char[]>(size));
  FNext = FChunks.back().get();
  FRoom = size;
  AdviseLargePages(FNext, size);
}

// ---------------------------------------------------------------------------------------------
// TJSONBinary: output

TJSONBinary::TJSONBinary(TStream& outputStream, bool ndjson, int)
    : UseNDJSON(ndjson), buf(outputStream), stack(16), FPendingBase(outputStream.Position()),
      FStreamEnd(FPendingBase) {}

TJSONBinary::~TJSONBinary() = default;

std::unique_ptr<TStream> TJSONBinary::OpenOutput(const std::string& binFileName) {
  if (binFileName.empty()) return std::make_unique<TBytesStream>();
  return std::make_unique<TAtomicFileWriter>(binFileName);
}

void TJSONBinary::WriteBytes(const void* data, std::size_t count) {
  FPending.append(static_cast<const char*>(data), count);
  if (FPending.size() >= kOutputBufferSize) Flush();
}

void TJSONBinary::WriteWord(TItemHdr word) {
  unsigned char bytes[4];
  PutWord(bytes, word);
  WriteBytes(bytes, 4);
}

void TJSONBinary::Flush() {
  if (FPending.empty()) return;
  FillPending();
  buf.Seek(FPendingBase, soBeginning);
  buf.WriteBuffer(FPending.data(), static_cast<std::int64_t>(FPending.size()));
  FPendingBase += static_cast<std::int64_t>(FPending.size());
  FStreamEnd = std::max(FStreamEnd, FPendingBase);
  FPending.clear();
}

void TJSONBinary::MoveBack(std::int64_t position) {
  if (position >= FPendingBase) {
    FPending.resize(static_cast<std::size_t>(position - FPendingBase));
  } else {
    Flush();
    FPendingBase = position;
  }
}

TItemHdr TJSONBinary::GetHeader(std::int64_t addr) {
  if (addr >= FPendingBase && addr + 4 <= Position())
    return GetWord(reinterpret_cast<const unsigned char*>(FPending.data() + (addr - FPendingBase)));
  Flush();
  unsigned char bytes[4];
  buf.Seek(addr, soBeginning);
  buf.ReadBuffer(bytes, 4);
  buf.Seek(FPendingBase, soBeginning);
  return GetWord(bytes);
}

void TJSONBinary::SetHeader(std::int64_t addr, TItemHdr value) {
  if (addr >= FPendingBase && addr + 4 <= Position()) {
    PutWord(reinterpret_cast<unsigned char*>(FPending.data() + (addr - FPendingBase)), value);
    return;
  }
  Flush();
  unsigned char bytes[4];
  PutWord(bytes, value);
  buf.Seek(addr, soBeginning);
  buf.WriteBuffer(bytes, 4);
  FStreamEnd = std::max(FStreamEnd, addr + 4);
  buf.Seek(FPendingBase, soBeginning);
}

// Puts everything in the stream, drops bytes abandoned past the document's end, and makes a file
// the writer opened replace its target.
void TJSONBinary::Finish() {
  Flush();
  if (FStreamEnd > FPendingBase) {
    buf.SetSize(FPendingBase);
    FStreamEnd = FPendingBase;
  }
  buf.Seek(FPendingBase, soBeginning);
  if (auto* file = dynamic_cast<TAtomicFileWriter*>(FOwnedStream.get())) file->Commit();
  if (OnStats) OnStats(*this);
}

std::int64_t TJSONBinary::Size() {
  Flush();
  return buf.Size();
}

std::string TJSONBinary::asBytes() {
  Flush();
  const std::int64_t position = buf.Position();
  std::string bytes(static_cast<std::size_t>(buf.Size()), '\0');
  buf.Seek(0, soBeginning);
  buf.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  buf.Seek(position, soBeginning);
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// TJSONBinary: steps

void TJSONBinary::WriteFileHeader() {
  // One root: readers and validation take version 1 as a document without dictionaries.
  WriteBytes(kBJSONMagic, 4);
  WriteWord(kBJSONSingleRootVersion | (UseNDJSON ? kBJSONNDJSONBit : 0));
  if (UseNDJSON) BeginContainer(bk_array);
}

void TJSONBinary::WriteInlineLiteral(std::string_view text) {
  if (text.size() >= kBJSONMaxLiteralSize) throw EBJSONException(kBJSONLiteralTooLarge);
  const std::size_t padded = (text.size() + 3) & ~static_cast<std::size_t>(3);
  WriteWord(static_cast<TItemHdr>(padded));
  WriteBytes(text.data(), text.size());
  static constexpr char kZeros[4] = {0, 0, 0, 0};
  WriteBytes(kZeros, padded - text.size());
  ++Fliteral_count;
}

void TJSONBinary::WriteLiteral(std::string_view text) { WriteInlineLiteral(text); }

void TJSONBinary::WriteName(std::string_view text) { WriteLiteral(text); }

void TJSONBinary::BeginContainer(unsigned kind) {
  // Readers walk containers up to the JSON nesting limit below the root.
  if (top >= kBJSONMaxDepth) RaiseBJSONTooDeep(top + 1);
  ++top;
  if (static_cast<std::size_t>(top) >= stack.size()) stack.resize(stack.size() * 2);
  stack[static_cast<std::size_t>(top)] = Position();
  WriteWord(kind);
  ++Fcontainer_count;
}

void TJSONBinary::EndContainer() {
  const std::int64_t addr = stack[static_cast<std::size_t>(top)];
  --top;
  const std::int64_t size = Position() - addr - 4;
  if (static_cast<std::uint64_t>(size) > kBJSONMaxContainerSize)
    throw EBJSONException(kBJSONContainerTooLarge);
  SetHeader(addr, (GetHeader(addr) & 3u) + static_cast<TItemHdr>(size));
  StatisticsTick();
}

void TJSONBinary::EndDocument() {
  if (UseNDJSON) EndContainer();
}

void TJSONBinary::StatisticsTick() {
  if (Fcontainer_count % kStatsEvery != 0 || !OnStats) return;
  FillPending();
  OnStats(*this);
}

// ---------------------------------------------------------------------------------------------
// TJSONBinary: documents

void TJSONBinary::WriteNumber(const std::string& text, double value) {
  // Numbers without a finite value have no JSON text.
  WriteLiteral(std::isfinite(value) ? std::string_view(text) : std::string_view("null"));
}

void TJSONBinary::WriteValue(IJSONValue& value, int depth) {
  if (depth > kBJSONMaxDepth) RaiseBJSONTooDeep(depth);
  switch (value.GetJSONType()) {
    case jt_null:
      return WriteLiteral("null");
    case jt_boolean:
      return WriteLiteral(value.GetasBoolean() ? "true" : "false");
    case jt_number:
      return WriteNumber(value.GetasString(), value.GetasNumber());
    case jt_string:
      return WriteLiteral(QuoteJSONString(value.GetasString()));
    case jt_array: {
      const TRef<IJSONArray> array = value.GetasArray();
      BeginContainer(bk_array);
      const int count = array->GetCount();
      for (int index = 0; index < count; ++index) {
        const TRef<IJSONValue> element = array->GetElements(index);
        if (element)
          WriteValue(*element, depth + 1);
        else
          WriteLiteral("null");
      }
      return EndContainer();
    }
    case jt_object: {
      const TRef<IJSONObject> object = value.GetasObject();
      BeginContainer(bk_object);
      const int count = object->GetCount();
      for (int index = 0; index < count; ++index) {
        WriteName(QuoteJSONString(object->GetNames(index)));
        const TRef<IJSONValue> member = object->GetMembers(index);
        if (member)
          WriteValue(*member, depth + 1);
        else
          WriteLiteral("null");
      }
      return EndContainer();
    }
  }
}

void TJSONBinary::WriteCursor(IJSONCursor& cursor, int depth) {
  if (depth > kBJSONMaxDepth) RaiseBJSONTooDeep(depth);
  switch (cursor.GetJSONType()) {
    case jt_null:
      return WriteLiteral("null");
    case jt_boolean:
      return WriteLiteral(cursor.GetasBoolean() ? "true" : "false");
    case jt_number:
      return WriteNumber(cursor.GetasString(), cursor.GetasNumber());
    case jt_string:
      return WriteLiteral(QuoteJSONString(cursor.GetasString()));
    case jt_array: {
      BeginContainer(bk_array);
      const TRef<IJSONCursorIterator> iterator = cursor.Iterator();
      while (!iterator->get_next())
        if (const TRef<IJSONCursor> element = iterator->Getval()) WriteCursor(*element, depth + 1);
      return EndContainer();
    }
    case jt_object: {
      BeginContainer(bk_object);
      const int count = cursor.GetCount();
      for (int index = 0; index < count; ++index) {
        const TRef<IJSONCursor> member = cursor.GetV(index);
        if (!member) continue;
        WriteName(QuoteJSONString(cursor.GetName(index)));
        WriteCursor(*member, depth + 1);
      }
      return EndContainer();
    }
  }
}

void TJSONBinary::LoadFromJSON(const TRef<IJSONValue>& jsonData) {
  WriteFileHeader();
  if (jsonData)
    WriteValue(*jsonData, 0);
  else
    WriteLiteral("null");
  EndDocument();
  Finish();
}

void TJSONBinary::LoadFromJSONCursor(const TRef<IJSONCursor>& cursor) {
  WriteFileHeader();
  if (cursor) WriteCursor(*cursor, 0);
  EndDocument();
  Finish();
}

void TJSONBinary::LoadFromJSONCursor(TBJSONCursor& cursor, const TBJSONProgressProc& progress) {
  WriteFileHeader();
  if (cursor.isArray() && progress) {
    BeginContainer(bk_array);
    const int count = cursor.GetCount();
    for (int index = 0; index < count; ++index) {
      progress(cursor, index, 1);
      WriteCursor(*cursor.GetItemsIntf(index), 1);
      progress(cursor, index, 2);
    }
    EndContainer();
  } else {
    WriteCursor(cursor, 0);
  }
  EndDocument();
  Finish();
}

void TJSONBinary::LoadFromStream(TStream& s) {
  // Output into memory gets room for as many bytes as the text has left (a document's binary
  // form is mostly the smaller; a larger one grows from there): room reserved is only address
  // space until written, while growing by copying a large output doubles its memory and moves it.
  // A source that cannot tell its size (a network stream), or room not to be had, leaves the
  // output to grow as it is written.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&buf)) {
    try {
      const std::int64_t left = s.Size() - s.Position();
      if (left > 0) memory->SetCapacity(Position() + left);
    } catch (const Exception&) {
    } catch (const std::bad_alloc&) {
    }
  }
  WriteFileHeader();
  const int openBefore = top;
  TJSONReader reader(UseNDJSON);
  reader.SetOnReduce([this](TJSON_ReduceOp op, std::string_view value) {
    switch (op) {
      case obj_begin: return BeginContainer(bk_object);
      case array_begin: return BeginContainer(bk_array);
      case obj_end:
      case array_end: return EndContainer();
      case pair_begin: return WriteName(value);
      case item_number:
      case item_string:
      case item_boolean: return WriteLiteral(value);
      case item_null: return WriteLiteral("null");
      default: return;
    }
  });
  reader.LoadFromStream(s);
  if (top > openBefore) throw EBJSONException(kBJSONIncompleteParse);
  EndDocument();
  Finish();
}

// ---------------------------------------------------------------------------------------------
// TJSONBinaryDictionary

TJSONBinaryDictionary::TJSONBinaryDictionary(TStream& outputStream, bool ndjson, int litThreshold)
    : TJSONBinary(outputStream, ndjson, litThreshold),
      FLitThreshold(litThreshold == 0 ? kDefaultLitThreshold : litThreshold),
      hash_table(NewZeroedTable<TObjSlot>(kObjectTableSize)),
      hash_table_size_(kObjectTableSize),
      FBucketUsed((kObjectTableSize + 63) / 64) {
  obj_stack.reserve(256);
  obj_list.reserve(256);
}

void TJSONBinaryDictionary::WriteFileHeader() {
  WriteBytes(kBJSONMagic, 4);
  WriteWord(kBJSONVersion | (UseNDJSON ? kBJSONNDJSONBit : 0));
  if (UseNDJSON) BeginContainer(bk_array);
}

void TJSONBinaryDictionary::MarkDirty() {
  if (Top() >= 0) stack_dirty[static_cast<std::size_t>(Top())] = true;
}

void TJSONBinaryDictionary::WriteLiteral(std::string_view text) {
  if (text.size() >= kBJSONMaxLiteralSize) throw EBJSONException(kBJSONLiteralTooLarge);
  if (text.size() < static_cast<std::size_t>(FLitThreshold)) {
    const std::uint32_t hash = TLitDictionary::Hash(text);
    FDictionaryLit.Prefetch(hash);
    // Queued, with its place on the object stack, before its word is written: writing may
    // flush, and a flush resolves everything queued while it is still in the pending output.
    FPendingLiterals.push_back({Position(), obj_stack.size(), FPendingTexts.size(),
                                static_cast<std::uint32_t>(text.size()), hash});
    FPendingTexts.append(text);
    PushWord(0);
    WriteWord(0);
    CountLiteral();
    if (FPendingLiterals.size() >= kPendingLiterals) ResolvePending();
    return;
  }
  ++Flarge_literal_count;
  if (Finlining) {
    WriteInlineLiteral(text);
    MarkDirty();
    return;
  }
  // Indexes are handed out in the order literals are written.
  ResolvePending();
  const TItemHdr word = DictionaryRef(static_cast<std::uint32_t>(FDictionaryLit.Add(text)));
  WriteWord(word);
  PushWord(word);
  CountLiteral();
}

void TJSONBinaryDictionary::WriteName(std::string_view text) {
  const TItemHdr word =
      DictionaryRef(static_cast<std::uint32_t>(FDictionaryPairName.Lookup(CanonicalName(text))));
  WriteWord(word);
  PushWord(word);
}

void TJSONBinaryDictionary::BeginContainer(unsigned kind) {
  TJSONBinary::BeginContainer(kind);
  const auto level = static_cast<std::size_t>(Top());
  if (stack_dirty.size() <= level) {
    stack_dirty.resize(level + 1);
    stack_obj_ref.resize(level + 1);
  }
  stack_dirty[level] = false;
  stack_obj_ref[level] = obj_stack.size();
  PushWord(kind);
}

// Every queued word lies in the pending output (a flush resolves the queues first, and a
// container's end resolves them before moving the output back), so filling it in writes nothing
// to the stream.
void TJSONBinaryDictionary::ResolvePending() {
  for (const TPendingLiteral& literal : FPendingLiterals) {
    const std::string_view text(FPendingTexts.data() + literal.textStart, literal.textLength);
    const TItemHdr word =
        DictionaryRef(static_cast<std::uint32_t>(FDictionaryLit.Lookup(text, literal.hash)));
    SetHeader(literal.at, word);
    obj_stack[literal.stackIndex] = word;
  }
  FPendingLiterals.clear();
  FPendingTexts.clear();
  for (const TPendingObject& object : FPendingObjects) {
    const TItemHdr word = ObjectRef(static_cast<std::uint32_t>(
        InternObject(FPendingWords.data() + object.wordsStart, object.count, object.hash,
                     object.check)));
    SetHeader(object.at, word);
    obj_stack[object.stackIndex] = word;
  }
  FPendingObjects.clear();
  FPendingWords.clear();
}

void TJSONBinaryDictionary::EndContainer() {
  // Its words, and the containers and literals before them, are final from here on.
  ResolvePending();
  const auto level = static_cast<std::size_t>(Top());
  const std::size_t start = stack_obj_ref[level];
  const std::size_t words = obj_stack.size() - start;
  const TItemHdr kind = obj_stack[start];
  const bool compact = !stack_dirty[level] && (kind == bk_object ? words < kCompactObjectWords
                                                                 : words < kCompactArrayWords);
  if (!compact) {
    obj_stack.resize(start);
    TJSONBinary::EndContainer();
    MarkDirty();
    return;
  }
  obj_stack[start] = kind + 4 * static_cast<TItemHdr>(words - 1);
  std::uint32_t hash;
  std::uint32_t check;
  HashWords(obj_stack.data() + start, words, hash, check);
  // Interned at the next container's end (or flush): its bucket is fetched meanwhile.
  __builtin_prefetch(hash_table.get() + hash % hash_table_size_);
  __builtin_prefetch(FBucketUsed.data() + hash % hash_table_size_ / 64);
  // The container's inline bytes are abandoned: its reference takes the header's place.
  const std::int64_t addr = ContainerAddr(Top());
  PopContainer();
  MoveBack(addr);
  // Queued with its place on the object stack before its word is written: writing may flush,
  // which resolves the queue.
  FPendingObjects.push_back({Position(), start, FPendingWords.size(),
                             static_cast<std::uint32_t>(words), hash, check});
  FPendingWords.insert(FPendingWords.end(), obj_stack.begin() + static_cast<std::ptrdiff_t>(start),
                       obj_stack.end());
  obj_stack.resize(start);
  PushWord(0);
  WriteWord(0);
  StatisticsTick();
}

void TJSONBinaryDictionary::HashWords(const TItemHdr* words, std::size_t count,
                                      std::uint32_t& hash, std::uint32_t& check) {
  hash = 0;
  std::uint64_t mixed = 0;
  for (std::size_t index = 0; index < count; ++index) {
    hash = ((hash << 2) | (hash >> 30)) ^ words[index];
    mixed = (mixed ^ words[index]) * 0x9E3779B97F4A7C15ULL;
  }
  check = static_cast<std::uint32_t>(mixed >> 32);
}

int TJSONBinaryDictionary::InternObject(const TItemHdr* words, std::size_t count,
                                        std::uint32_t hash, std::uint32_t check) {
  const std::size_t bucket = hash % hash_table_size_;
  std::size_t place = bucket;
  // Entries are never removed: every entry of this bucket lies between it and the first free
  // place after it.
  for (; hash_table[place].at != 0; place = NextPlace(place, hash_table_size_)) {
    const TObjSlot slot = hash_table[place];
    if (slot.check != check) continue;
    // Equal headers mean equal counts: only then are the entry's other words read.
    const TItemHdr* entry = EntryAt(slot.at);
    if (entry[1] == words[0] && std::equal(words + 1, words + count, entry + 2)) {
      ++Fobj_hits;
      const std::uint32_t id = entry[0];
      if ((slot.at & kHotEntry) == 0) MakeEntryHot(place, id, entry, count);
      return static_cast<int>(id);
    }
  }
  // The object dictionary is one container at the document's end: words past its largest size
  // would fail the document there.
  // (obj_words holds each entry's index beside its words.)
  if (obj_words.size() - obj_list.size() + count > kBJSONMaxContainerSize / sizeof(TItemHdr))
    throw EBJSONException(kBJSONContainerTooLarge);
  const auto id = static_cast<std::uint32_t>(obj_list.size());
  if (MarkBucketUsed(FBucketUsed, bucket)) ++Fobj_collisions;
  const auto at = static_cast<std::uint32_t>(obj_words.size() + 1);
  obj_list.push_back({at, hash, check});
  obj_words.push_back(id);
  obj_words.append(words, count);
  hash_table[place] = {at, check};
  ++Fobj_misses;
  if (2 * obj_list.size() >= hash_table_size_) Rehash(hash_table_size_ * 3 / 2);
  return static_cast<int>(id);
}

void TJSONBinaryDictionary::MakeEntryHot(std::size_t place, std::uint32_t id,
                                         const TItemHdr* entry, std::size_t count) {
  const auto at = kHotEntry | static_cast<std::uint32_t>(FHotWords.size() + 1);
  FHotWords.append(entry, count + 1);
  hash_table[place].at = at;
  obj_list[id].at = at;
}

void TJSONBinaryDictionary::Rehash(std::size_t newSize) {
  std::unique_ptr<TObjSlot[], TFreeDeleter> table(NewZeroedTable<TObjSlot>(newSize));
  std::vector<std::uint64_t> used((newSize + 63) / 64);
  Fobj_collisions = 0;
  // In index order, reading the entries front to back.
  for (const TObjHashEntry& entry : obj_list) {
    const std::size_t bucket = entry.hash % newSize;
    if (MarkBucketUsed(used, bucket)) ++Fobj_collisions;
    std::size_t free = bucket;
    while (table[free].at != 0) free = NextPlace(free, newSize);
    table[free] = {entry.at, entry.check};
  }
  hash_table = std::move(table);
  hash_table_size_ = newSize;
  FBucketUsed = std::move(used);
}

void TJSONBinaryDictionary::EndDocument() {
  ResolvePending();
  TJSONBinary::EndDocument();
  // Root 1, the names, and root 2, the data texts: inline arrays of inline literals.
  for (const TLitDictionary* dictionary : {&FDictionaryPairName, &FDictionaryLit}) {
    BeginContainer(bk_array);
    MarkDirty();
    for (int index = 0; index < dictionary->Count(); ++index)
      WriteInlineLiteral(dictionary->Items(index));
    EndContainer();
  }
  // Root 3, the object dictionary: each entry's words as they are.
  BeginContainer(bk_array);
  MarkDirty();
  for (std::size_t at = 0; at < obj_words.size();) {
    const TItemHdr header = obj_words[at + 1];
    const std::size_t count = (header >> 2) + 1;
    for (std::size_t index = at + 1; index <= at + count; ++index) WriteWord(obj_words[index]);
    at += 1 + count;
  }
  EndContainer();
}

}  // namespace halyard
