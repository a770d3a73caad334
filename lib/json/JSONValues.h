// The in-memory JSON values: one reference-counted class per kind, each answering IJSONValue and
// IJSONCursor, the base classes other storages may put behind the same interfaces, and the
// cursor iterator.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/JSONValueIntf.h"
#include "util/ParseArena.h"

namespace halyard {

// While alive on a thread, the next text written by GetasText or GetcompactText on that thread
// is expected to be about `bytes` long (a document's size as it was read): its buffer is reserved
// at that size once instead of growing from small, and only that text takes the hint.
class TJSONTextSizeHint {
 public:
  explicit TJSONTextSizeHint(std::size_t bytes);
  ~TJSONTextSizeHint();
  TJSONTextSizeHint(const TJSONTextSizeHint&) = delete;
  TJSONTextSizeHint& operator=(const TJSONTextSizeHint&) = delete;

 private:
  std::size_t FOld;
};

// Shared behaviour of every kind: the conversion table (each kind overrides what it supports),
// cursor navigation, text and path look-up. Values made while a text is parsed are cut from that
// parse's blocks (util/ParseArena.h), and so are the element and member lists they hold.
class TJSONValue : public TebInterfacedObject,
                   public TParseArenaObject,
                   public virtual IJSONCursor,
                   public virtual IJSONValue {
 public:
  // A tree made by hand may nest deeper than any reader admits (the JSON form of a value a rule
  // nested without bound): each value is freed in turn, never inside its holder's destructor.
  std::int32_t _Release() override { return ReleaseFreeingInTurn(); }
  // IJSONValue
  void encode(TJSONEncoder& encoder) override = 0;
  TRef<IJSONArray> GetasArray() override;
  bool GetasBoolean() override;
  TRef<IJSONCursor> GetasCursor() override;
  std::int64_t GetasInteger() override;
  double GetasNumber() override;
  TRef<IJSONObject> GetasObject() override;
  std::string GetasString() override;
  std::string GetasText() override;
  std::string GetcompactText() override;
  TJSONType GetJSONType() override = 0;
  std::string GetJSONTypeAsString() override;
  bool isType(TJSONType type) override;
  TRef<IJSONValue> Lookup(const std::string& path, TJSONValueClass creator = nullptr,
                          const TRef<IJSONValue>& newValue = nullptr) override;
  void SetasBoolean(bool value) override;
  void SetasInteger(std::int64_t value) override;
  void SetasNumber(double value) override;
  void SetasString(const std::string& value) override;

  // IJSONCursor
  TRef<IJSONCursor> Query(const std::vector<std::string>& keys, bool expandArrays) override;
  TRef<IJSONValue> GetasJSON() override;
  bool GetB(const std::string& name) override;
  TRef<IJSONCursor> GetbyName(const std::string& name) override;
  int GetCount() override;
  TRef<IJSONCursor> GetV(int index) override;
  std::string GetName(int index) override;
  std::string GetS(const std::string& name) override;
  double GetN(const std::string& name) override;
  bool isArray() override { return GetJSONType() == jt_array; }
  bool isBoolean() override { return GetJSONType() == jt_boolean; }
  bool isInteger() override { return false; }
  bool isNull() override { return GetJSONType() == jt_null; }
  bool isNumber() override { return GetJSONType() == jt_number; }
  bool isObject() override { return GetJSONType() == jt_object; }
  bool isString() override { return GetJSONType() == jt_string; }
  TRef<IJSONCursorIterator> Iterator() override;
  TRef<IJSONCursor> QueryWhere(const std::vector<std::string>& keys,
                               const std::vector<std::string>& matchKeys,
                               const std::string& value) override;
  void WriteToText(TStream& stream) override;
};

// Makes a default value of class T; JSONClass<T> is the creator that Lookup takes.
template <class T>
TRef<IJSONValue> CreateDefaultJSONValue() {
  return TRef<IJSONValue>(static_cast<IJSONValue*>(new T));
}
template <class T>
inline constexpr TJSONValueClass JSONClass = &CreateDefaultJSONValue<T>;

class TJSONNull : public TJSONValue, public virtual IJSONNull {
 public:
  void encode(TJSONEncoder& encoder) override;
  TJSONType GetJSONType() override { return jt_null; }
  std::string GetasString() override { return "null"; }
};

class TJSONBoolean : public TJSONValue, public virtual IJSONBoolean {
 public:
  TJSONBoolean() = default;
  explicit TJSONBoolean(bool value) : FValue(value) {}

  void encode(TJSONEncoder& encoder) override;
  TJSONType GetJSONType() override { return jt_boolean; }
  std::string GetasString() override { return FValue ? "true" : "false"; }
  bool GetasBoolean() override { return FValue; }
  void SetasBoolean(bool value) override { FValue = value; }
  bool GetB(const std::string&) override { return FValue; }
  bool GetValue() override { return FValue; }
  void SetValue(bool value) override { FValue = value; }

 private:
  bool FValue = false;
};

// The value of number text that is its own normal form (JSON number syntax, an exponent without
// leading zero); false for any other text, and for text out of the double's range.
bool ReadNormalJSONNumber(std::string_view text, double& value);

// A number keeps its text, which is what gets written, beside the double read from it.
class TJSONNumber : public TJSONValue, public virtual IJSONNumber {
 public:
  // 0 without text.
  TJSONNumber() = default;
  // The text JSONFloatToStr gives.
  explicit TJSONNumber(double value);
  // The normal form of the text (NormalizeJSONNumber) and its value; text that normalises to
  // something unreadable raises the conversion error.
  explicit TJSONNumber(std::string_view text);

  void encode(TJSONEncoder& encoder) override;
  TJSONType GetJSONType() override { return jt_number; }
  std::string GetasString() override;
  double GetasNumber() override { return FValue; }
  // The value truncated toward zero; one outside the 64-bit range raises the read error.
  std::int64_t GetasInteger() override;
  void SetasInteger(std::int64_t value) override;
  void SetasNumber(double value) override;
  // The value fits a 64-bit integer and its text (when it has one) has no ".", "e" or "E".
  bool isInteger() override;
  double GetValue() override { return FValue; }
  void SetValue(double value) override { SetasNumber(value); }
  const std::string& Text() const { return FasString; }

 private:
  std::string FasString;
  double FValue = 0;
};

// A string whose value is reached through GetValue/SetValue, so that another storage can stand
// behind it.
class TJSONStringBase : public TJSONValue, public virtual IJSONString {
 public:
  void encode(TJSONEncoder& encoder) override;
  TJSONType GetJSONType() override { return jt_string; }
  std::string GetasString() override { return GetValue(); }
  // "true" and "false" exactly; anything else raises "bad conversion of string to boolean".
  bool GetasBoolean() override;
  double GetasNumber() override;
  void SetasString(const std::string& value) override { SetValue(value); }
};

class TJSONString : public TJSONStringBase {
 public:
  TJSONString() = default;
  explicit TJSONString(std::string value) : FValue(std::move(value)) {}
  explicit TJSONString(const char* value) : FValue(value) {}
  // Copies the text straight into the value, without a string made first (a reader's way).
  explicit TJSONString(std::string_view value) : FValue(value) {}

  std::string GetValue() override { return FValue; }
  void SetValue(const std::string& value) override { FValue = value; }
  // Writes the value without a copy.
  void encode(TJSONEncoder& encoder) override;
  // The value without a copy.
  const std::string& Value() const { return FValue; }

 private:
  std::string FValue;
};

// A slot's parts as a reader holds them on its stack before their container exists: the same
// fields, without the ownership rules (the reader releases what it holds when it declines).
struct TJSONSlotParts {
  IJSONValue* Object;  // a reference held, or null
  const char* Text;
  std::uint32_t Length;
  std::uint8_t Kind;   // a TJSONSlot::TKind
  std::uint8_t Shape;  // a TJSONSlot::TShape
};

// One entry of an array's or object's list: a value object (a reference held, or none, which
// reads and writes as null), or a scalar read from text and kept inline, as its kind and its text
// in the container's own memory, until it is asked for as an object. Then the object is made
// once (a compare-and-swap, so readers on several threads agree on it) and kept in the entry; the
// text stays where it is until the container goes. A parsed document so holds one object per
// container instead of one per value, and writes and frees its scalars without touching one.
class TJSONSlot {
 public:
  // kEscapedString views a string's body as escaped in its token (the unescaped text is its
  // value); a reader's container unescapes it into its own memory when it closes.
  enum TKind : std::uint8_t { kObject, kNull, kFalse, kTrue, kNumber, kString, kEscapedString };
  // What a reader knows of the object it put in a slot: exactly a TJSONArray or TJSONObject (no
  // class derived from them), so that the slot can destroy it without a virtual call when it
  // holds the only reference. Any other object: kAnyShape.
  enum TShape : std::uint8_t { kAnyShape, kExactArray, kExactObject };

  TJSONSlot() = default;
  explicit TJSONSlot(TRef<IJSONValue>&& value) : FObject(value.release()) {}
  explicit TJSONSlot(const TRef<IJSONValue>& value) : TJSONSlot(TRef<IJSONValue>(value)) {}
  // Takes over the reference `parts` holds.
  explicit TJSONSlot(const TJSONSlotParts& parts)
      : FObject(parts.Object),
        FText(parts.Text),
        FLength(parts.Length),
        FKind(static_cast<TKind>(parts.Kind)),
        FShape(static_cast<TShape>(parts.Shape)) {}
  TJSONSlot(TJSONSlot&& other) noexcept
      : FObject(std::exchange(other.FObject, nullptr)),
        FText(other.FText),
        FLength(other.FLength),
        FKind(std::exchange(other.FKind, kObject)),
        FShape(std::exchange(other.FShape, kAnyShape)),
        FOwnerBits(other.FOwnerBits) {}
  TJSONSlot& operator=(TJSONSlot&& other) noexcept {
    IJSONValue* const old = std::exchange(FObject, std::exchange(other.FObject, nullptr));
    const TShape oldShape = FShape;
    FText = other.FText;
    FLength = other.FLength;
    FKind = std::exchange(other.FKind, kObject);
    FShape = std::exchange(other.FShape, kAnyShape);
    if (old) ReleaseObject(old, oldShape);
    return *this;
  }
  ~TJSONSlot() {
    if (FObject) ReleaseObject(FObject, FShape);
  }

  // The value as an object (made now if the slot holds it inline); null for none.
  TRef<IJSONValue> Get();
  // The value's object when it has one (held or made), else null; touches no other memory.
  IJSONValue* Object() const {
    return std::atomic_ref<IJSONValue*>(const_cast<IJSONValue*&>(FObject))
        .load(std::memory_order_acquire);
  }
  // Drops the value: the slot holds none afterwards.
  void Release() {
    if (FObject) ReleaseObject(std::exchange(FObject, nullptr), FShape);
    FKind = kObject;
    FShape = kAnyShape;
  }
  TKind Kind() const { return FKind; }
  std::string_view Text() const { return {FText, FLength}; }
  // Where the entries of a container a reader made lie, and how many bytes before its object
  // the rest of its tree starts (a reader makes a container after what it holds), kept beside it
  // so that a writer or a free can fetch them ahead; only ever a guess to prefetch (the tree may
  // have changed since).
  const void* EntriesHint() const { return FKind == kObject ? FText : nullptr; }
  std::uint32_t TreeBeforeHint() const { return FKind == kObject ? FLength : 0; }
  // Writes the value, inline or not.
  void Encode(TJSONEncoder& encoder);
  // 16 bits the slot's owner keeps in it (a member its name's length): a new slot moved from
  // another takes them, an assignment or Swap leaves them as they are.
  std::uint16_t OwnerBits() const { return FOwnerBits; }
  void SetOwnerBits(std::uint16_t bits) { FOwnerBits = bits; }
  void Swap(TJSONSlot& other) noexcept {
    std::swap(FObject, other.FObject);
    std::swap(FText, other.FText);
    std::swap(FLength, other.FLength);
    std::swap(FKind, other.FKind);
    std::swap(FShape, other.FShape);
  }

 private:
  IJSONValue* Materialize();
  // Drops a reference the slot held to `object`.
  static void ReleaseObject(IJSONValue* object, TShape shape) noexcept {
    if (shape == kAnyShape) {
      object->_Release();
    } else {
      ReleaseExact(object, shape);
    }
  }
  static void ReleaseExact(IJSONValue* object, TShape shape) noexcept;

  IJSONValue* FObject = nullptr;
  const char* FText = nullptr;
  std::uint32_t FLength = 0;
  TKind FKind = kObject;
  TShape FShape = kAnyShape;
  std::uint16_t FOwnerBits = 0;
};

// The entries of an array or object: a list that grows geometrically, like std::vector, and may
// start in room its container was made with (the container's own piece of memory, which the list
// never frees: a reader's container is one piece, its entries and their texts included).
template <class T>
class TJSONEntryList {
 public:
  // Counts are ints to the interfaces: a list holds fewer than 2^31 entries.
  static constexpr std::size_t kMaxCapacity = 0x7FFFFFFF;

  TJSONEntryList() = default;
  TJSONEntryList(const TJSONEntryList&) = delete;
  TJSONEntryList& operator=(const TJSONEntryList&) = delete;
  ~TJSONEntryList() {
    clear();
    FreeBuffer();
  }

  // Entries from here on go into `room`, of `capacity` entries; only an empty list without a
  // buffer of its own takes room.
  void UseRoom(T* room, std::size_t capacity) {
    FData = room;
    FCapacity = static_cast<std::uint32_t>(capacity);
    FOwned = false;
  }
  std::size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  T* data() { return FData; }
  const T* data() const { return FData; }
  T& operator[](std::size_t index) { return FData[index]; }
  const T& operator[](std::size_t index) const { return FData[index]; }
  T* begin() { return FData; }
  T* end() { return FData + FSize; }
  const T* begin() const { return FData; }
  const T* end() const { return FData + FSize; }

  void reserve(std::size_t capacity) {
    if (capacity > FCapacity) MoveTo<void (*)(T*)>(capacity, nullptr);
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (FSize == FCapacity) return GrowEmplace(std::forward<Args>(args)...);
    T* const entry = ::new (static_cast<void*>(FData + FSize)) T(std::forward<Args>(args)...);
    ++FSize;
    return *entry;
  }
  // An entry in room known to be there (a reader's way: its container was made for them all).
  template <class... Args>
  void EmplaceInRoom(Args&&... args) {
    ::new (static_cast<void*>(FData + FSize)) T(std::forward<Args>(args)...);
    ++FSize;
  }
  void pop_back() { FData[--FSize].~T(); }
  // Removes the entry at `at`, those after it moving down one place.
  void erase(T* at) {
    for (T* to = at; to + 1 < end(); ++to) *to = std::move(to[1]);
    pop_back();
  }
  void clear() {
    while (FSize > 0) pop_back();
  }
  // Destroys the entries first to last, `before(index)` called before each: one pass, while the
  // entry is still in the cache.
  template <class Before>
  void DestroyEach(Before before) {
    const std::size_t count = FSize;
    FSize = 0;
    for (std::size_t i = 0; i < count; ++i) {
      before(i);
      FData[i].~T();
    }
  }

 private:
  // A buffer of `capacity` entries holding the entries, with `made` (when not null) constructed
  // last by `make` before the others move, so that a failure there changes nothing.
  template <class Make>
  void MoveTo(std::size_t capacity, Make* make) {
    if (capacity > kMaxCapacity) throw std::bad_alloc();
    T* const buffer = static_cast<T*>(ParseArenaAllocate(capacity * sizeof(T)));
    if (make) {
      try {
        (*make)(buffer + FSize);
      } catch (...) {
        ParseArenaFreeSized(buffer, capacity * sizeof(T));
        throw;
      }
    }
    for (std::size_t i = 0; i < FSize; ++i) {
      ::new (static_cast<void*>(buffer + i)) T(std::move(FData[i]));
      FData[i].~T();
    }
    FreeBuffer();
    FData = buffer;
    FCapacity = static_cast<std::uint32_t>(capacity);
    FOwned = true;
  }
  template <class... Args>
  T& GrowEmplace(Args&&... args) {
    auto make = [&](T* at) { ::new (static_cast<void*>(at)) T(std::forward<Args>(args)...); };
    const std::size_t capacity = FCapacity;
    if (capacity == kMaxCapacity) throw std::bad_alloc();
    MoveTo(capacity < 4 ? 4 : capacity >= kMaxCapacity / 2 ? kMaxCapacity : 2 * capacity, &make);
    return FData[FSize++];
  }
  void FreeBuffer() {
    if (FOwned) ParseArenaFreeSized(FData, FCapacity * sizeof(T));
  }

  T* FData = nullptr;
  std::uint32_t FSize = 0;
  // The buffer is the list's own (FOwned), else none or its container's room.
  std::uint32_t FCapacity : 31 = 0;
  std::uint32_t FOwned : 1 = false;
};

// An array whose elements are reached through abstract operations.
class TJSONArrayBase : public TJSONValue, public virtual IJSONArrayWrite, public virtual IJSONArray {
 public:
  using IJSONArray::Add;
  void encode(TJSONEncoder& encoder) override;
  TJSONType GetJSONType() override { return jt_array; }
  TRef<IJSONArray> GetasArray() override;
  int GetCount() override = 0;
  TRef<IJSONCursor> GetV(int index) override;

  int Add(const std::string& value) override;
  int Add(double value) override;
  int Add(bool value) override;
  int AddDate(TDateTime value) override;
  TRef<IJSONObject> AddObject() override;
  void ReadStrings(TStringList& list) override;
  void WriteStrings(const TStringList& list) override;
  TRef<IJSONValue> Find(const TRef<IJSONValue>& value,
                        const TJSONCompareFunction& compare = nullptr) override;
};

class TJSONArray : public TJSONArrayBase {
 public:
  using TJSONArrayBase::Add;
  // Made out of line, so that MakeRef's value-initialisation does not clear the object first.
  TJSONArray();
  ~TJSONArray() override;
  // An array made with room for `count` elements and `textBytes` bytes of their texts behind it,
  // in its own piece of memory (a reader's way: one piece per container, freed with it); the
  // texts go to `texts`.
  static TRef<TJSONArray> MakeWithRoom(std::size_t count, std::size_t textBytes, char*& texts);
  // Walks the elements directly, without a reference per element.
  void encode(TJSONEncoder& encoder) override;
  int Add(const TRef<IJSONValue>& element) override;
  void Clear() override;
  // Raises EListError "List index out of bounds (<index>)" outside the elements.
  void Delete(int index) override;
  TRef<IJSONValue> GetElements(int index) override;
  void SetElements(int index, const TRef<IJSONValue>& value) override;
  int GetCount() override { return static_cast<int>(FElements.size()); }
  // Room for `count` elements, so that a reader that knows the size avoids regrowth.
  void Reserve(std::size_t count) { FElements.reserve(count); }
  std::size_t Count() const { return FElements.size(); }
  const void* Entries() const { return FElements.data(); }
  // Add, taking over the reference.
  void Append(TRef<IJSONValue>&& element) { FElements.emplace_back(std::move(element)); }
  // Takes over `count` elements at once into the room of an empty array from MakeWithRoom, made
  // for at least that many; their texts lie in its text room, or are empty.
  void AdoptIntoRoom(const TJSONSlotParts* elements, std::size_t count);

  // Frees an array that nothing else holds and whose class is exactly TJSONArray (no class
  // derived from it) without running the destructors of its bases, which hold nothing to free:
  // its entries are destroyed and its memory returned, which is all the destructors would do
  // besides resetting virtual tables.
  void FreeExactly() noexcept;

  // The room of MakeWithRoom comes with the object.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory) noexcept { ParseArenaFree(memory); }

 private:
  struct TRoom {
    std::size_t Count;
  };
  explicit TJSONArray(TRoom room);
  template <class T, class... Args>
  friend TRef<T> MakeRef(Args&&... args);
  friend class TJSONTreeEncoder;

  TJSONEntryList<TJSONSlot> FElements;
};

// An object whose members are reached through abstract operations; the named accessors, the
// typed additions and the conversions of member values are written once here.
class TJSONObjectBase : public TJSONValue,
                        public virtual IJSONObjectWrite,
                        public virtual IJSONObject {
 public:
  using IJSONObject::Add;
  using IJSONObjectWrite::Delete;
  using IJSONObjectWrite::Replace;

  void encode(TJSONEncoder& encoder) override;
  TJSONType GetJSONType() override { return jt_object; }
  TRef<IJSONObject> GetasObject() override;
  int GetCount() override = 0;
  TRef<IJSONCursor> GetV(int index) override;
  std::string GetName(int index) override { return GetNames(index); }
  bool GetB(const std::string& name) override;
  TRef<IJSONCursor> GetbyName(const std::string& name) override;
  std::string GetS(const std::string& name) override;
  double GetN(const std::string& name) override;

  int Add(const std::string& name, const std::string& value) override;
  int Add(const std::string& name, bool value) override;
  int Add(const std::string& name, double value) override;
  int Add(const std::string& name, const TStringList& value) override;
  int AddDate(const std::string& name, TDateTime value) override;
  TRef<IJSONObject> AddObject(const std::string& name) override;
  TRef<IJSONArray> AddArray(const std::string& name) override;
  void AddMembers(const TRef<IJSONObject>& source) override;
  TRef<IJSONArray> ArraybyName(const std::string& name) override;
  TRef<IJSONObject> ObjectByName(const std::string& name) override;
  std::string GetMemberString(const std::string& name) override;
  bool GetMemberBoolean(const std::string& name) override;
  bool GetMemberBooleanDef(const std::string& name, bool defValue) override;
  double GetMemberNumber(const std::string& name) override;
  std::int64_t GetMemberInteger(const std::string& name) override;
  std::int64_t GetMemberIntegerDef(const std::string& name, std::int64_t defValue) override;
  TDateTime GetMemberDateTime(const std::string& name) override;
  // The default also when the member's text is no date-time; other errors pass.
  TDateTime GetMemberDateTimeDef(const std::string& name, TDateTime defValue) override;
  double GetMemberNumberDef(const std::string& name, double defValue) override;
  std::string GetMemberStringDef(const std::string& name, const std::string& defValue) override;
  void ReadStrings(const std::string& name, TStringList& list) override;
  void Replace(const std::string& name, const TRef<IJSONValue>& newValue) override;
  void Delete(const std::string& name) override;
  int AddOrReplace(const std::string& name, const TRef<IJSONValue>& newValue) override;

  // The member, or EJSONError "Object member "<name>" not found.".
  TRef<IJSONValue> GetCheckedMember(const std::string& name);
  // Fills the named array from `list` when there is one.
  void WriteStrings(const std::string& name, const TStringList& list);
  // The position of the named member, or -1.
  virtual int IndexOf(const std::string& name) = 0;
};

class TJSONObject : public TJSONObjectBase {
 public:
  using TJSONObjectBase::Add;
  using TJSONObjectBase::Delete;
  using TJSONObjectBase::Replace;
  TJSONObject();
  ~TJSONObject() override;

  // Walks the members directly, without a copy of each name and reference.
  void encode(TJSONEncoder& encoder) override;
  int Add(const std::string& name, const TRef<IJSONValue>& member) override;
  void Clear() override;
  // Raises EListError "List index out of bounds (<index>)" outside the members; a negative index
  // does nothing.
  void Delete(int index) override;
  void Replace(int index, const TRef<IJSONValue>& newValue) override;
  int GetCount() override { return static_cast<int>(FMembers.size()); }
  TRef<IJSONValue> GetMember(const std::string& name) override;
  TRef<IJSONValue> GetMembers(int index) override;
  std::string GetNames(int index) override;
  void SetMember(const std::string& name, const TRef<IJSONValue>& value) override;
  int IndexOf(const std::string& name) override;
  void Reserve(std::size_t count) { FMembers.reserve(count); }
  std::size_t Count() const { return FMembers.size(); }
  const void* Entries() const { return FMembers.data(); }
  // Add, copying the name straight into the member and taking over the reference (a reader's
  // way).
  void Append(std::string_view name, TRef<IJSONValue>&& member);
  // An object made with room for `count` members and `textBytes` bytes of their names and texts,
  // as TJSONArray::MakeWithRoom.
  static TRef<TJSONObject> MakeWithRoom(std::size_t count, std::size_t textBytes, char*& texts);
  // Takes over `count` members at once into the room of an empty object from MakeWithRoom, as
  // TJSONArray::AdoptIntoRoom; the names lie in its text room (or are empty), and the caller has
  // made sure they differ from each other.
  void AdoptIntoRoom(const std::string_view* names, const TJSONSlotParts* members,
                     std::size_t count);

  // As TJSONArray::FreeExactly.
  void FreeExactly() noexcept;

  // The longest name AdoptIntoRoom takes.
  static constexpr std::size_t kLongestViewedName = 0x3FFF;

  static void* operator new(std::size_t size);
  static void operator delete(void* memory) noexcept { ParseArenaFree(memory); }

 private:
  struct TRoom {
    std::size_t Count;
  };
  explicit TJSONObject(TRoom room);
  template <class T, class... Args>
  friend TRef<T> MakeRef(Args&&... args);
  friend class TJSONTreeEncoder;

  // EJSONError naming the members when `name` is one of them.
  void CheckNewName(std::string_view name) {
    if (Find(name) >= 0) ThrowDuplicateName(name);
  }
  [[noreturn]] void ThrowDuplicateName(std::string_view name) const;
  // IndexOf without the virtual call.
  int Find(std::string_view name) const;

  // A member: its name, in the object's own memory when a reader made it, else in the member
  // itself (up to 8 bytes) or a piece of its own, and its value. 32 bytes: the name's length and
  // where it lies are kept in the slot's owner bits.
  class TMember {
   public:
    struct TViewName {};
    // Copies the name.
    TMember(std::string_view name, TJSONSlot&& value);
    // Views a name of at most kLongestViewedName bytes that lives as long as the object (its
    // text room), taking over the reference `parts` holds.
    TMember(TViewName, std::string_view name, const TJSONSlotParts& parts) : second(parts) {
      SetPointer(name.data());
      second.SetOwnerBits(Bits(name.size(), kViewed));
    }
    TMember(TMember&& other) noexcept : second(std::move(other.second)) {
      std::memcpy(FBytes, other.FBytes, sizeof FBytes);
      other.second.SetOwnerBits(0);
    }
    TMember& operator=(TMember&& other) noexcept;
    ~TMember() {
      if (Store() == kOwned) ParseArenaFree(const_cast<char*>(Pointer()));
    }
    std::string_view Name() const {
      const std::size_t length = second.OwnerBits() >> 2;
      switch (Store()) {
        case kShort:
          return {FBytes, length};
        case kViewed:
          return {Pointer(), length};
        case kOwned:
          break;
      }
      // A piece of its own: the length, then the bytes.
      std::uint64_t owned;
      std::memcpy(&owned, Pointer(), sizeof owned);
      return {Pointer() + sizeof owned, static_cast<std::size_t>(owned)};
    }

   private:
    // kViewed is 0: a member moved from holds an empty viewed name.
    enum TStore : std::uint16_t { kViewed, kOwned, kShort };
    static std::uint16_t Bits(std::size_t length, TStore store) {
      return static_cast<std::uint16_t>(length << 2 | store);
    }
    TStore Store() const { return static_cast<TStore>(second.OwnerBits() & 3); }
    const char* Pointer() const {
      const char* pointer;
      std::memcpy(&pointer, FBytes, sizeof pointer);
      return pointer;
    }
    void SetPointer(const char* pointer) { std::memcpy(FBytes, &pointer, sizeof pointer); }

    // The name's address, or (kShort) its bytes.
    alignas(const char*) char FBytes[sizeof(const char*)] = {};

   public:
    TJSONSlot second;
  };
  TJSONEntryList<TMember> FMembers;
};

// Iterates over a cursor's members or elements; the count is taken once, at creation.
class TJSONCursorIterator : public TebInterfacedObject, public virtual IJSONCursorIterator {
 public:
  explicit TJSONCursorIterator(const TRef<IJSONCursor>& cursor);

  bool at_end() override { return FIndex >= FCount; }
  TRef<IJSONCursor> Getval() override;
  std::string Getname() override;
  bool get_next() override;

 private:
  int FCount = 0;
  TRef<IJSONCursor> FCursor;
  int FIndex = 0;
};

}  // namespace halyard
