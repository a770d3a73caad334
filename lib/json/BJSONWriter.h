// Writing BJSON documents: the base writer (every literal and container inline), the dictionary
// writer the system uses (names, short literals and small containers shared), and the interning
// table of texts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json/BJSONFormat.h"
#include "json/JSONValueIntf.h"
#include "platform/GrowArray.h"
#include "platform/LargePages.h"

namespace halyard {

class TBJSONCursor;
class TStream;

// Progress of writing a BJSON array element by element: state 1 before element `index`, 2 after.
using TBJSONProgressProc = std::function<void(TBJSONCursor& cursor, int index, int state)>;

// Interns texts: each distinct text gets the next index.
class TLitDictionary {
 public:
  // The index of `value`, added at the end when absent; counts a hit or a miss.
  int Lookup(std::string_view value) { return Lookup(value, Hash(value)); }
  // The same with the text's hash (Hash) known.
  int Lookup(std::string_view value, std::uint32_t hash);
  static std::uint32_t Hash(std::string_view value);
  // Starts fetching the part of the index a text of this hash is looked up in, for a Lookup a
  // little later; a hint only. The address is worked out as a number (an index not made yet
  // gives one that names nothing, which a prefetch ignores): compilers drop a prefetch that a
  // test on the index guards.
  void Prefetch(std::uint32_t hash) const {
    const std::uintptr_t slot = (hash & (FIndex.size() - 1)) * sizeof(TSlot);
    __builtin_prefetch(reinterpret_cast<const void*>(
        reinterpret_cast<std::uintptr_t>(FIndex.data()) + slot));
  }
  // Appends `value` without looking or indexing it; returns its index.
  int Add(std::string_view value);
  int Count() const { return static_cast<int>(FItems.size()); }
  int Hits() const { return FHits; }
  int Misses() const { return FMisses; }
  std::string_view Items(int index) const { return FItems[static_cast<std::size_t>(index)]; }

 private:
  // The index: open addressing over a power-of-two table kept at most half full; a slot holds
  // an indexed item's number plus 1 (0 when empty) and its text's hash.
  struct TSlot {
    std::uint32_t item = 0;
    std::uint32_t hash = 0;
  };
  void GrowIndex();
  void NewChunk(std::size_t least);

  std::vector<TSlot, TLargePageAllocator<TSlot>> FIndex;
  std::size_t FIndexed = 0;  // items in the index
  // The items' texts, one after another in chunks on large pages: a large document's dictionary
  // costs a page fault per 2 MB of text, not one per small page of a separate allocation per item.
  TGrowArray<std::string_view> FItems;
  std::vector<std::unique_ptr<char[]>> FChunks;
  char* FNext = nullptr;  // free room of the last chunk
  std::size_t FRoom = 0;
  int FHits = 0;
  int FMisses = 0;
};

// Writes one BJSON document front to back into a stream, every literal and container inline,
// under a version-1 header (one root). Meant for one document: one Load… call.
class TJSONBinary {
 public:
  // Writes to `outputStream` from its position; the stream is not owned.
  TJSONBinary(TStream& outputStream, bool ndjson = false, int litThreshold = 0);
  virtual ~TJSONBinary();
  TJSONBinary(const TJSONBinary&) = delete;
  TJSONBinary& operator=(const TJSONBinary&) = delete;

  // A writer of class T on a file (an empty name: on an in-memory stream). The file is written
  // beside its target and replaces it only when a Load… call completes.
  template <class T>
  static std::unique_ptr<T> Create(const std::string& binFileName, bool ndjson = false,
                                   int litThreshold = 0) {
    std::unique_ptr<TStream> stream = OpenOutput(binFileName);
    auto writer = std::make_unique<T>(*stream, ndjson, litThreshold);
    writer->FOwnedStream = std::move(stream);
    return writer;
  }

  void LoadFromJSON(const TRef<IJSONValue>& jsonData);
  void LoadFromJSONCursor(const TRef<IJSONCursor>& cursor);
  void LoadFromJSONCursor(TBJSONCursor& cursor, const TBJSONProgressProc& progress);
  // JSON, or NDJSON in NDJSON mode, from the stream's position; numbers and strings keep their
  // spelling. Errors of the reader pass unchanged.
  void LoadFromStream(TStream& s);

  // The whole output stream's content.
  std::string asBytes();
  TItemHdr GetHeader(std::int64_t addr);
  void SetHeader(std::int64_t addr, TItemHdr value);

  int container_count() const { return Fcontainer_count; }
  int literal_count() const { return Fliteral_count; }
  std::int64_t Size();
  // Called every 10,000 containers closed, and once after each document.
  std::function<void(TJSONBinary& sender)> OnStats;

 protected:
  virtual void WriteFileHeader();
  virtual void WriteLiteral(std::string_view text);
  virtual void BeginContainer(unsigned kind);
  virtual void EndDocument();
  virtual void EndContainer();
  // A member name as a JSON string with its quotes.
  virtual void WriteName(std::string_view text);
  // Called before pending output goes to the stream and before a progress report reads the
  // counters: a writer with words still to fill in fills them in.
  virtual void FillPending() {}

  // The base steps, for writers that build on them.
  void WriteInlineLiteral(std::string_view text);
  void WriteWord(TItemHdr word);
  void WriteBytes(const void* data, std::size_t count);
  std::int64_t Position() const { return FPendingBase + static_cast<std::int64_t>(FPending.size()); }
  // Moves the output back to `position`; what follows is overwritten by later writes.
  void MoveBack(std::int64_t position);
  void StatisticsTick();
  int Top() const { return top; }
  std::int64_t ContainerAddr(int level) const { return stack[static_cast<std::size_t>(level)]; }
  void PopContainer() { --top; }
  void CountLiteral() { ++Fliteral_count; }
  bool UseNDJSON;

 private:
  static std::unique_ptr<TStream> OpenOutput(const std::string& binFileName);
  void Flush();
  void Finish();
  void WriteValue(IJSONValue& value, int depth);
  void WriteCursor(IJSONCursor& cursor, int depth);
  void WriteNumber(const std::string& text, double value);

  TStream& buf;
  std::unique_ptr<TStream> FOwnedStream;
  int Fcontainer_count = 0;
  int Fliteral_count = 0;
  std::vector<std::int64_t> stack;
  int top = -1;
  // Output not yet in the stream: the bytes from stream position FPendingBase on.
  std::string FPending;
  std::int64_t FPendingBase;
  std::int64_t FStreamEnd;  // the furthest stream position written
};

// The writer the system uses: member names and literals shorter than the threshold go into
// dictionaries, containers made only of references are stored once in the object dictionary,
// and the dictionaries end the document as roots 1 to 3 (version word 2, 18 in NDJSON mode).
class TJSONBinaryDictionary : public TJSONBinary {
 public:
  // A threshold of 0 means 128 bytes.
  TJSONBinaryDictionary(TStream& outputStream, bool ndjson = false, int litThreshold = 0);

  // Long literals inline (default), or each in the data dictionary unshared.
  bool inlining() const { return Finlining; }
  void set_inlining(bool value) { Finlining = value; }
  int large_literal_count() const { return Flarge_literal_count; }
  int lit_hits() const { return FDictionaryLit.Hits(); }
  int lit_misses() const { return FDictionaryLit.Misses(); }
  int obj_collisions() const { return Fobj_collisions; }
  int obj_hits() const { return Fobj_hits; }
  int obj_misses() const { return Fobj_misses; }
  int pair_name_count() const { return FDictionaryPairName.Count(); }
  std::size_t hash_table_size() const { return hash_table_size_; }

 protected:
  void WriteFileHeader() override;
  void WriteLiteral(std::string_view text) override;
  void BeginContainer(unsigned kind) override;
  void EndDocument() override;
  void EndContainer() override;
  void WriteName(std::string_view text) override;

 private:
  // An entry of the object dictionary, by object index: where it lies, as its table place says,
  // and its bucket hash and check, for rebuilding the table.
  struct TObjHashEntry {
    std::uint32_t at;
    std::uint32_t hash;
    std::uint32_t check;
  };
  // A place of the object table: where its entry lies + 1 (0 when free), in obj_words or, with
  // kHotEntry, in FHotWords, and a second hash of the entry's words, well mixed. Containers
  // whose (bucket) hash is the same mostly differ here, so that an entry's words, elsewhere in
  // memory, are read only when they likely match, and a container met for the first time costs
  // no reads beyond the table's own line.
  struct TObjSlot {
    std::uint32_t at;
    std::uint32_t check;
  };
  // Entry places stay below 2^31: the object dictionary holds at most 2^30 words, in as many
  // entries at most, and an entry is copied to FHotWords once.
  static constexpr std::uint32_t kHotEntry = 0x80000000;
  // The entry (its index, then its words) a table place's `at` names.
  const TItemHdr* EntryAt(std::uint32_t at) const {
    return (at & kHotEntry ? FHotWords.data() : obj_words.data()) + ((at & ~kHotEntry) - 1);
  }
  // Copies the entry `id` at table place `place`, just matched, into FHotWords, and points its
  // place and its obj_list item there.
  void MakeEntryHot(std::size_t place, std::uint32_t id, const TItemHdr* entry, std::size_t count);
  // The bucket hash and the check of a container's words.
  static void HashWords(const TItemHdr* words, std::size_t count, std::uint32_t& hash,
                        std::uint32_t& check);
  int InternObject(const TItemHdr* words, std::size_t count, std::uint32_t hash,
                   std::uint32_t check);
  void Rehash(std::size_t newSize);
  void FillPending() override { ResolvePending(); }
  // Looks up the literals and interns the container written since the last call, each kind in
  // the order written, and fills in their words in the output and on the object stack.
  void ResolvePending();
  void PushWord(TItemHdr word) { obj_stack.push_back(word); }
  void MarkDirty();

  TLitDictionary FDictionaryLit;
  TLitDictionary FDictionaryPairName;
  bool Finlining = true;
  int Flarge_literal_count = 0;
  int FLitThreshold;
  // The object table, open addressing: an entry sits in the first free place from its bucket
  // (hash mod size) on, wrapping at the end. Zeroed memory from calloc, whose pages the system
  // provides only when touched, so a writer starts cheaply on a large table. Beside it, one bit
  // per bucket: set once an entry's hash falls in it (a collision is an entry added to a bucket
  // already set).
  struct TFreeDeleter {
    void operator()(TObjSlot* slots) const;
  };
  std::unique_ptr<TObjSlot[], TFreeDeleter> hash_table;
  std::size_t hash_table_size_ = 0;
  std::vector<std::uint64_t> FBucketUsed;
  int Fobj_collisions = 0;
  int Fobj_hits = 0;
  int Fobj_misses = 0;
  std::vector<TItemHdr> obj_stack;
  TGrowArray<TObjHashEntry> obj_list;  // by object index
  // The entries one after another, each its object index and then its words (the first, its
  // header, gives their count), so that a match is read in one place.
  TGrowArray<TItemHdr> obj_words;
  // Copies of the entries that have been matched, side by side: the containers a document
  // repeats (a record's shared parts, met thousands of times) are read from a small area the
  // cache keeps, not from among the unique ones where they were first written. The object
  // dictionary is still written from obj_words.
  TGrowArray<TItemHdr> FHotWords;
  std::vector<bool> stack_dirty;
  std::vector<std::size_t> stack_obj_ref;
  // Short literals written but not yet looked up, and the last small container closed but not
  // yet interned: their words are placeholders in the pending output and on the object stack
  // until ResolvePending, which runs before anything reads them (a container's end, a flush,
  // a progress report, the document's end, a literal added unshared). Their places in the large
  // tables are fetched while the next tokens are read, instead of one wait for memory each.
  struct TPendingLiteral {
    std::int64_t at;         // the word's output position
    std::size_t stackIndex;  // and its place on obj_stack
    std::size_t textStart;   // its text in FPendingTexts
    std::uint32_t textLength;
    std::uint32_t hash;
  };
  std::vector<TPendingLiteral> FPendingLiterals;
  std::string FPendingTexts;
  struct TPendingObject {
    std::int64_t at;
    std::size_t stackIndex;
    std::size_t wordsStart;  // its words in FPendingWords
    std::uint32_t count;
    std::uint32_t hash;
    std::uint32_t check;
  };
  std::vector<TPendingObject> FPendingObjects;
  std::vector<TItemHdr> FPendingWords;
};

}  // namespace halyard
