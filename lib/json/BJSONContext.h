// Reading contexts of BJSON documents: random access to one document's bytes in a stream, a
// byte array, memory or a read-only mapped file, with its dictionaries loaded once on demand.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "json/BJSONFormat.h"
#include "platform/MappedFile.h"

namespace halyard {

class TStream;

// Counts its references atomically from 1 at creation; the last Release destroys it. Misuse
// raises EBJSONException: a reference taken or dropped after destruction, or Destroy on an object
// still referenced. TRef holds these objects like any other.
class TJSONRefCountObject {
 public:
  TJSONRefCountObject(const TJSONRefCountObject&) = delete;
  TJSONRefCountObject& operator=(const TJSONRefCountObject&) = delete;

  void AddRef();
  void Release();
  void Free() { Release(); }
  // Destroys the object; its count must have fallen to 0.
  void Destroy();
  int RefCount() const { return FRefCount.load(); }

  // For TRef and MakeRef: the count starts with the creator's reference.
  std::int32_t _AddRef() {
    AddRef();
    return 1;
  }
  std::int32_t _Release() {
    Release();
    return 0;
  }
  void HandOverOwnReference() {}

 protected:
  TJSONRefCountObject() = default;
  virtual ~TJSONRefCountObject() = default;

 private:
  std::atomic<int> FRefCount{1};
};

// One document. Every read is checked against the document size, and every dictionary index
// against the dictionary's count: a damaged document raises EBJSONException "BJSON document
// damaged at offset %d" instead of reading outside it. Offsets are document offsets (0 = the
// first byte after the file header).
class TJSONBinaryContext : public TJSONRefCountObject {
 public:
  // The number of bytes after the file header.
  virtual std::int64_t GetContextSize() = 0;
  // `count` bytes at a document offset.
  virtual void ReadBytes(std::int64_t offset, void* buffer, std::int64_t count) = 0;
  // The 8-byte file header; false when the source is too short for it.
  virtual bool ReadFileHeader(unsigned char header[8]) = 0;

  std::uint8_t ReadByte(std::int64_t offset);
  TItemHdr ReadHdr(std::int64_t offset);
  // `length` bytes decoded as a JSON string body (up to a quote or a zero byte).
  std::string ReadText(std::int64_t offset, std::int64_t length);
  // The raw JSON text of a value literal (a data reference is followed), padding dropped.
  void WriteDataText(TStream& stream, std::int64_t offset);
  // The same for a member name (a reference goes to the name dictionary).
  void WriteNameText(TStream& stream, std::int64_t offset);

  TRef<TJSONBinaryContext> Dup() { return TRef<TJSONBinaryContext>(this); }

  // Checks the document and reports to `errorCallback`: failures only at verbosity 0, progress
  // above 0, one line per item above 1.
  bool Validate(const TBJSONLogProc& errorCallback, int verbosity);

  // The offset of root `n`: the sizes of the roots before it summed.
  std::int64_t RootOffset(int n);
  // The payload length (0 for a reference) of an item that lies wholly inside the document.
  std::int64_t ItemSize(std::int64_t offset);
  std::int64_t NextItem(std::int64_t offset) { return offset + 4 + ItemSize(offset); }
  // NextItem of an item that must end within its container, which ends at `limit`.
  std::int64_t NextItemWithin(std::int64_t offset, std::int64_t limit);
  // Reads the header at `offset`; a reference moves `offset` to its target (object dictionary
  // when bit 2 is set, else data dictionary) and answers the target's header, `refHdr` then
  // holding the reference's own word.
  TItemHdr ResolveHdr(std::int64_t& offset, bool& isRef);
  TItemHdr ResolveHdr(std::int64_t& offset, bool& isRef, TItemHdr& refHdr);

  // The name's index in the name dictionary, or -1.
  int NameIndex(const std::string& name);
  // The first index of the name at `index` (files written before names were interned in one
  // spelling may hold a name twice); -1 for an index outside the dictionary.
  int CanonicalNameIndex(std::int64_t index);
  std::string NameText(std::int64_t index);
  // Decoded once and kept.
  std::string DataText(std::int64_t index);
  std::int64_t DataOffset(std::int64_t index);
  std::int64_t NameOffset(std::int64_t index);
  std::int64_t ObjectOffset(std::int64_t index);
  int NameCount();
  int DataCount();
  int ObjectCount();
  // The decoded text of the literal at `offset` (empty for an empty literal).
  std::string LiteralText(std::int64_t offset);
  // The literal's stored bytes, trailing zero bytes dropped.
  std::string RawLiteral(std::int64_t offset);

 protected:
  TJSONBinaryContext() = default;
  // The last step of every constructor: raises "BJSON: missing header" unless the source begins
  // with the magic.
  void CheckFileHeader();
  // Raises the damaged message unless [offset, offset + count) lies inside the document.
  void CheckRange(std::int64_t offset, std::int64_t count);
  // For a document held whole in memory: its bytes and size, which ReadHdr then reads directly.
  void SetDirect(const unsigned char* bytes, std::int64_t size) {
    FDirect = bytes;
    FDirectSize = size;
  }

 private:
  const unsigned char* FDirect = nullptr;
  std::int64_t FDirectSize = 0;
  void EnsureDictionaries();
  void LoadDictionaries();
  std::vector<std::int64_t> LiteralOffsets(int root, const char* notArrayMessage);
  void CheckObjectDictionary();

  std::mutex FMonitor;
  std::atomic<bool> FDictionariesLoaded{false};
  std::vector<std::string> FNames;
  std::vector<std::int64_t> FNameDict;
  std::vector<std::int64_t> FDataDict;
  std::vector<std::string> FDataDictStr;
  std::vector<bool> FDataDecoded;
  std::vector<std::int64_t> FObjDict;
  std::unordered_map<std::string, int> FNameDictIndex;
  std::vector<int> FNameCanon;
};

// A document in a stream, beginning at the stream's position when the context is made. Reads
// move the stream's position: one thread at a time.
class TJSONStreamContext : public TJSONBinaryContext {
 public:
  explicit TJSONStreamContext(TStream& reader);
  std::int64_t GetContextSize() override;
  void ReadBytes(std::int64_t offset, void* buffer, std::int64_t count) override;
  bool ReadFileHeader(unsigned char header[8]) override;

 private:
  std::int64_t Fbase;
  TStream& Freader;
};

// A document in memory that the caller keeps alive, `size` bytes including the file header.
class TJSONMemContext : public TJSONBinaryContext {
 public:
  TJSONMemContext(const void* data, std::int64_t size);
  std::int64_t GetContextSize() override { return Fsize < 8 ? 0 : Fsize - 8; }
  void ReadBytes(std::int64_t offset, void* buffer, std::int64_t count) override;
  bool ReadFileHeader(unsigned char header[8]) override;
  // The address of a document offset.
  const unsigned char* SeekPtr(std::int64_t offset) const { return Fbase + offset; }

 protected:
  TJSONMemContext() = default;
  void SetMemory(const void* data, std::int64_t size);

 private:
  std::int64_t Fsize = 0;
  const unsigned char* Fbase = nullptr;
  const unsigned char* FStart = nullptr;
};

// A file mapped whole and read-only; the mapping lives as long as the context.
class TJSONMappedContext : public TJSONMemContext {
 public:
  explicit TJSONMappedContext(const std::string& fileName);
  // A view that fails to unmap is logged ("unable to unmap view of file"); destructors do not
  // raise.
  ~TJSONMappedContext() override;

 private:
  TMappedFile FFile;
};

// A byte array the context keeps.
class TJSONBytesContext : public TJSONMemContext {
 public:
  explicit TJSONBytesContext(std::string bytes);
  explicit TJSONBytesContext(const std::vector<unsigned char>& bytes);

 private:
  std::string FBytes;
};

}  // namespace halyard
