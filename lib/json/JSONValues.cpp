// The in-memory JSON values.
#include "json/JSONValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "core/CharClass.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "json/JSONEncoder.h"
#include "json/JSONExceptions.h"
#include "json/JSONTextConvert.h"
#include "util/XMLDateTime.h"

namespace halyard {

namespace {

constexpr const char* kReadArray = "type mismatch - read array";
constexpr const char* kReadBoolean = "type mismatch - read boolean";
constexpr const char* kReadInteger = "type mismatch - read integer";
constexpr const char* kReadNumber = "type mismatch - read number";
constexpr const char* kReadObject = "type mismatch - read object";
constexpr const char* kReadString = "type mismatch - read string";
constexpr const char* kAssignBoolean = "type mismatch - assign boolean";
constexpr const char* kAssignInteger = "type mismatch - assign integer";
constexpr const char* kAssignNumber = "type mismatch - assign number";
constexpr const char* kAssignString = "type mismatch - assign string";
constexpr const char* kBadBooleanText = "bad conversion of string to boolean";
constexpr const char* kWriteToTextMissing = "TJSONValue.WriteToText not implemented.";
constexpr const char* kLookupNotArray = "Lookup: not array";
constexpr const char* kLookupBracketExpected = "Lookup: ] expected.";
constexpr const char* kLookupUndefinedObject = "Lookup: undefined object";
constexpr const char* kLookupStepExpected = "Lookup: .field or [index] expected.";
constexpr const char* kListIndexError = "List index out of bounds (%d)";

// 2^63: the first double above the signed 64-bit range.
constexpr double kInt64Limit = 9223372036854775808.0;

// Set while GetcompactText runs on this thread, so that GetasText writes compact text.
thread_local bool tCompactText = false;

// The expected size of the next text GetasText writes on this thread (0: none).
thread_local std::size_t tTextSizeHint = 0;

// Bytes the next array or object made on this thread takes behind it, in the same piece of
// memory: its room (MakeWithRoom).
thread_local std::size_t tRoomBehind = 0;

// The memory of an array or object, with the room asked for behind it.
void* AllocateWithRoom(std::size_t size) {
  return ParseArenaAllocate(size + std::exchange(tRoomBehind, 0));
}

// The first entry of the room behind `container` (a TJSONArray or TJSONObject: no class derives
// from them, so the room starts right after the complete object).
template <class Entry, class Container>
Entry* RoomBehind(Container* container) {
  return reinterpret_cast<Entry*>(reinterpret_cast<char*>(container) + sizeof(Container));
}

void CheckIndex(int index, int count) {
  if (index < 0 || index >= count) throw EListError(Format(kListIndexError, {index}));
}

// The value a path makes for a missing step, chosen by the character that follows the step.
TRef<IJSONValue> CreateForStep(std::string_view path, std::size_t next, TJSONValueClass creator,
                               const TRef<IJSONValue>& newValue) {
  const char following = next < path.size() ? path[next] : '\0';
  if (following == '.') return MakeRef<TJSONObject>();
  if (following == '[') return MakeRef<TJSONArray>();
  if (newValue) return newValue;
  return creator();
}

void EncodeOrNull(IJSONValue* value, TJSONEncoder& encoder) {
  if (value) {
    value->encode(encoder);
  } else {
    encoder.PutAnsiString("null");
  }
}

// "[" elements "]", one element a line when formatted; `writeElement(i)` writes the i-th value.
template <class WriteElement>
void EncodeArray(TJSONEncoder& encoder, int count, WriteElement writeElement) {
  encoder.PutAnsiChar('[');
  if (encoder.formatted) {
    encoder.Indent();
    encoder.newline();
  }
  for (int i = 0; i < count; ++i) {
    writeElement(i);
    if (i < count - 1) encoder.PutAnsiChar(',');
    if (encoder.formatted) encoder.newline();
  }
  if (encoder.formatted) encoder.Unindent();
  encoder.PutAnsiChar(']');
}

// "{" name ":" value … "}", one member a line when formatted; `nameAt(i)` gives the i-th name
// and `writeValue(i)` writes its value.
template <class NameAt, class WriteValue>
void EncodeObject(TJSONEncoder& encoder, int count, NameAt nameAt, WriteValue writeValue) {
  encoder.PutAnsiChar('{');
  if (encoder.formatted) {
    encoder.Indent();
    encoder.newline();
  }
  for (int i = 0; i < count; ++i) {
    JSONStringEncode(nameAt(i), encoder);
    encoder.PutAnsiChar(':');
    if (encoder.formatted) encoder.PutAnsiChar(' ');
    writeValue(i);
    if (i < count - 1) encoder.PutAnsiChar(',');
    if (encoder.formatted) encoder.newline();
  }
  if (encoder.formatted) encoder.Unindent();
  encoder.PutAnsiChar('}');
}

// A value tree lies scattered over the heap: the writers ask for the memory of the values a few
// places ahead of the one they write, so that the misses overlap instead of coming one by one.
constexpr std::size_t kWriteAhead = 6;

// The value object `kWriteAhead` entries on (both lines around the interface the entry points
// to, which lies inside the object), and the entries of the one half as far on, whose object
// has arrived by then: a container's object and its list are two misses in a row otherwise.
template <class Entry, class SlotOf>
void PrefetchValue(const Entry* entries, std::size_t index, std::size_t count, SlotOf slotOf) {
  if (index + kWriteAhead < count) {
    const TJSONSlot& ahead = slotOf(entries[index + kWriteAhead]);
    if (const auto* value = reinterpret_cast<const char*>(ahead.Object())) {
      // With the tree that lies before it, when a reader made it.
      for (const char* line = value - ahead.TreeBeforeHint(); line < value; line += 64)
        __builtin_prefetch(line);
      __builtin_prefetch(value);
      __builtin_prefetch(value - 64);
    }
  }
  if (index + kWriteAhead / 2 < count) {
    const TJSONSlot& ahead = slotOf(entries[index + kWriteAhead / 2]);
    if (const auto* list = static_cast<const char*>(ahead.EntriesHint())) {
      __builtin_prefetch(list);
      __builtin_prefetch(list + 64);
    }
  }
}

// The first entries' objects and lists, before the first is written.
template <class Entry, class SlotOf>
void PrefetchFirst(const Entry* entries, std::size_t count, SlotOf slotOf) {
  for (std::size_t i = 0; i < kWriteAhead && i < count; ++i) {
    if (const void* value = slotOf(entries[i]).Object()) __builtin_prefetch(value);
    if (const void* list = slotOf(entries[i]).EntriesHint()) __builtin_prefetch(list);
  }
}

// Destroys the entries of a list, first to last, fetching ahead as the writers do: a large tree
// is freed at the pace of memory, and the fetch of the next values overlaps the freeing of this
// one. Inline values cost nothing.
template <class Entry, class SlotOf>
void DestroyEntries(TJSONEntryList<Entry>& list, SlotOf slotOf) {
  const Entry* const entries = list.data();
  const std::size_t count = list.size();
  PrefetchFirst(entries, count, slotOf);
  list.DestroyEach([&](std::size_t i) { PrefetchValue(entries, i, count, slotOf); });
}

}  // namespace

// The value of number text that is its own normal form: JSON number syntax whose exponent, if
// any, has no leading zero (a lone "0" is fine). False for any other text, which needs
// normalising first. One pass checks the syntax and gathers the digits; when they, read as one
// integer, are exact in a double and so is their power of ten, one correctly rounded
// multiplication or division gives the nearest double, the same as a full conversion, which
// reads the rest.
bool ReadNormalJSONNumber(std::string_view text, double& value) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::uint64_t kExactLimit = std::uint64_t(1) << 53;
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  if (p == end || !IsAsciiDigit(*p)) return false;
  std::uint64_t mantissa = 0;
  int digits = 0;
  int scale = 0;
  if (*p == '0') {
    ++p;
    ++digits;
  } else {
    for (; p < end && IsAsciiDigit(*p); ++p, ++digits) mantissa = mantissa * 10 + (*p - '0');
  }
  if (p < end && *p == '.') {
    const char* const first = ++p;
    for (; p < end && IsAsciiDigit(*p); ++p, ++digits, --scale)
      mantissa = mantissa * 10 + (*p - '0');
    if (p == first) return false;
  }
  bool exact = digits <= 19 && mantissa <= kExactLimit;
  if (p < end) {  // the exponent
    if (*p != 'e' && *p != 'E') return false;
    ++p;
    const bool down = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    const char* const first = p;
    int exponent = 0;
    for (; p < end && IsAsciiDigit(*p); ++p)
      if (p - first < 3) exponent = exponent * 10 + (*p - '0');
    if (p != end || p == first) return false;
    if (*first == '0' && p - first > 1) return false;
    if (p - first > 3) exact = false;
    scale += down ? -exponent : exponent;
  }
  if (exact && scale >= -22 && scale <= 22) {
    const double whole = static_cast<double>(mantissa);
    value = scale < 0 ? whole / kPowers[-scale] : whole * kPowers[scale];
    if (negative) value = -value;
    return true;
  }
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

std::string JSONTypeAsString(TJSONType type) {
  switch (type) {
    case jt_null: return "jt_null";
    case jt_boolean: return "jt_boolean";
    case jt_number: return "jt_number";
    case jt_string: return "jt_string";
    case jt_array: return "jt_array";
    case jt_object: return "jt_object";
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// TJSONValue

TRef<IJSONArray> TJSONValue::GetasArray() { throw EJSONError(kReadArray); }
bool TJSONValue::GetasBoolean() { throw EJSONError(kReadBoolean); }
TRef<IJSONCursor> TJSONValue::GetasCursor() { return TRef<IJSONCursor>(this); }
std::int64_t TJSONValue::GetasInteger() { throw EJSONError(kReadInteger); }
double TJSONValue::GetasNumber() { throw EJSONError(kReadNumber); }
TRef<IJSONObject> TJSONValue::GetasObject() { throw EJSONError(kReadObject); }
std::string TJSONValue::GetasString() { throw EJSONError(kReadString); }
void TJSONValue::SetasBoolean(bool) { throw EJSONError(kAssignBoolean); }
void TJSONValue::SetasInteger(std::int64_t) { throw EJSONError(kAssignInteger); }
void TJSONValue::SetasNumber(double) { throw EJSONError(kAssignNumber); }
void TJSONValue::SetasString(const std::string&) { throw EJSONError(kAssignString); }

TJSONTextSizeHint::TJSONTextSizeHint(std::size_t bytes) : FOld(tTextSizeHint) {
  tTextSizeHint = bytes;
}

TJSONTextSizeHint::~TJSONTextSizeHint() { tTextSizeHint = FOld; }

std::string TJSONValue::GetasText() {
  TJSONStringEncoder encoder(1, ' ');
  // A large text reserved at its expected size is written into pages touched once; grown from
  // small, every doubling copies it into fresh pages again.
  const std::size_t expected = std::exchange(tTextSizeHint, 0);
  encoder.Reserve(expected);
  encoder.formatted = !tCompactText;
  encode(encoder);
  return encoder.TakeData();
}

std::string TJSONValue::GetcompactText() {
  struct TCompactScope {
    bool FOld = tCompactText;
    TCompactScope() { tCompactText = true; }
    ~TCompactScope() { tCompactText = FOld; }
  } scope;
  return GetasText();
}

std::string TJSONValue::GetJSONTypeAsString() { return JSONTypeAsString(GetJSONType()); }

bool TJSONValue::isType(TJSONType type) { return GetJSONType() == type; }

TRef<IJSONValue> TJSONValue::Lookup(const std::string& path, TJSONValueClass creator,
                                    const TRef<IJSONValue>& newValue) {
  TRef<IJSONValue> current(static_cast<IJSONValue*>(this));
  std::size_t pos = 0;
  const std::size_t n = path.size();
  while (pos < n) {
    if (path[pos] == '.') {
      TRef<IJSONObject> object = Supports<IJSONObject>(current);
      if (!object) throw EJSONError("Lookup: not object path:=\"" + path + "\"");
      const std::size_t start = ++pos;
      while (pos < n && path[pos] != '.' && path[pos] != '[') ++pos;
      const std::string name = path.substr(start, pos - start);
      TRef<IJSONValue> member = object->GetMember(name);
      if (!member) {
        if (!creator) throw EJSONError("Lookup: undefined object reference (" + name + ")");
        member = CreateForStep(path, pos, creator, newValue);
        object->Add(name, member);
      }
      current = std::move(member);
    } else if (path[pos] == '[') {
      TRef<IJSONArray> array = Supports<IJSONArray>(current);
      if (!array) throw EJSONError(kLookupNotArray);
      ++pos;
      // Saturates far above any count, so a long run of digits is simply out of range.
      std::int64_t index = 0;
      while (pos < n && IsAsciiDigit(path[pos])) {
        index = std::min<std::int64_t>(index * 10 + (path[pos++] - '0'), INT32_MAX + 1LL);
      }
      if (index >= array->GetCount())
        throw EJSONError("Lookup: array index out of range (" + std::to_string(index) + ")");
      if (pos >= n || path[pos] != ']') throw EJSONError(kLookupBracketExpected);
      ++pos;
      TRef<IJSONValue> element = array->GetElements(static_cast<int>(index));
      if (!element) {
        if (!creator) throw EJSONError(kLookupUndefinedObject);
        element = CreateForStep(path, pos, creator, newValue);
        array->SetElements(static_cast<int>(index), element);
      }
      current = std::move(element);
    } else {
      throw EJSONError(kLookupStepExpected);
    }
  }
  return current;
}

TRef<IJSONCursor> TJSONValue::Query(const std::vector<std::string>&, bool) { return nullptr; }
TRef<IJSONValue> TJSONValue::GetasJSON() { return TRef<IJSONValue>(static_cast<IJSONValue*>(this)); }
bool TJSONValue::GetB(const std::string&) { return false; }
TRef<IJSONCursor> TJSONValue::GetbyName(const std::string&) { return nullptr; }
int TJSONValue::GetCount() { return 0; }
TRef<IJSONCursor> TJSONValue::GetV(int) { return nullptr; }
std::string TJSONValue::GetName(int) { return {}; }
std::string TJSONValue::GetS(const std::string&) { return {}; }
double TJSONValue::GetN(const std::string&) { return 0; }

TRef<IJSONCursorIterator> TJSONValue::Iterator() {
  return MakeRef<TJSONCursorIterator>(TRef<IJSONCursor>(this));
}

TRef<IJSONCursor> TJSONValue::QueryWhere(const std::vector<std::string>&,
                                         const std::vector<std::string>&, const std::string&) {
  return nullptr;
}

void TJSONValue::WriteToText(TStream&) { throw EJSONError(kWriteToTextMissing); }

// ---------------------------------------------------------------------------------------------
// Scalars

void TJSONNull::encode(TJSONEncoder& encoder) { encoder.PutAnsiString("null"); }

void TJSONBoolean::encode(TJSONEncoder& encoder) {
  encoder.PutAnsiString(FValue ? "true" : "false");
}

TJSONNumber::TJSONNumber(double value) : FasString(JSONFloatToStr(value)), FValue(value) {}

TJSONNumber::TJSONNumber(std::string_view text) : FasString(text) {
  // Text as JSON writes it (every number a parser reads, nearly) is kept and converted as it
  // stands.
  if (ReadNormalJSONNumber(text, FValue)) return;
  FasString = NormalizeJSONNumber(text);
  FValue = JSONStrToFloat(FasString);
}

std::string TJSONNumber::GetasString() {
  return FasString.empty() ? JSONFloatToStr(FValue) : FasString;
}

void TJSONNumber::encode(TJSONEncoder& encoder) {
  // NaN and the infinities have no JSON form, and text such as "+1" or "1." (kept from a
  // caller's text) would not read back: write what any reader accepts.
  if (!std::isfinite(FValue)) {
    encoder.PutAnsiString("null");
  } else if (!FasString.empty() && IsJSONNumberText(FasString)) {
    encoder.PutString(FasString);
  } else {
    encoder.PutString(JSONFloatToStr(FValue));
  }
}

std::int64_t TJSONNumber::GetasInteger() {
  // Converting a double outside the range (or NaN) to an integer is undefined.
  if (!(FValue >= -kInt64Limit && FValue < kInt64Limit)) throw EJSONError(kReadInteger);
  return static_cast<std::int64_t>(FValue);
}

void TJSONNumber::SetasInteger(std::int64_t value) { SetasNumber(static_cast<double>(value)); }

void TJSONNumber::SetasNumber(double value) {
  FValue = value;
  FasString = JSONFloatToStr(value);
}

bool TJSONNumber::isInteger() {
  if (!(FValue >= -kInt64Limit && FValue < kInt64Limit)) return false;
  if (FasString.empty()) return std::trunc(FValue) == FValue;
  return FasString.find_first_of(".eE") == std::string::npos;
}

void TJSONStringBase::encode(TJSONEncoder& encoder) { JSONStringEncode(GetValue(), encoder); }

void TJSONString::encode(TJSONEncoder& encoder) { JSONStringEncode(FValue, encoder); }

bool TJSONStringBase::GetasBoolean() {
  const std::string value = GetValue();
  if (value == "true") return true;
  if (value == "false") return false;
  throw EJSONError(kBadBooleanText);
}

double TJSONStringBase::GetasNumber() { return JSONStrToFloat(GetValue()); }

// ---------------------------------------------------------------------------------------------
// Arrays

void TJSONArrayBase::encode(TJSONEncoder& encoder) {
  EncodeArray(encoder, GetCount(), [&](int i) { EncodeOrNull(GetElements(i).get(), encoder); });
}

TRef<IJSONArray> TJSONArrayBase::GetasArray() { return TRef<IJSONArray>(this); }

TRef<IJSONCursor> TJSONArrayBase::GetV(int index) {
  return Supports<IJSONCursor>(GetElements(index));
}

int TJSONArrayBase::Add(const std::string& value) { return Add(MakeRef<TJSONString>(value)); }
int TJSONArrayBase::Add(double value) { return Add(MakeRef<TJSONNumber>(value)); }
int TJSONArrayBase::Add(bool value) { return Add(MakeRef<TJSONBoolean>(value)); }

int TJSONArrayBase::AddDate(TDateTime value) {
  return Add(MakeRef<TJSONString>(DateTimeToXMLText(value)));
}

TRef<IJSONObject> TJSONArrayBase::AddObject() {
  TRef<IJSONObject> object = MakeRef<TJSONObject>();
  Add(object);
  return object;
}

void TJSONArrayBase::ReadStrings(TStringList& list) {
  list.Clear();
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const TRef<IJSONValue> element = GetElements(i);
    list.Add(element ? element->GetasString() : "null");
  }
}

void TJSONArrayBase::WriteStrings(const TStringList& list) {
  Clear();
  for (const std::string& text : list) Add(text);
}

TRef<IJSONValue> TJSONArrayBase::Find(const TRef<IJSONValue>& value,
                                      const TJSONCompareFunction& compare) {
  if (!compare && !value) return nullptr;
  const std::string wanted = compare ? std::string() : value->GetasText();
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    TRef<IJSONValue> element = GetElements(i);
    if (!element) continue;
    if (compare ? compare(element, value) == 0 : element->GetasText() == wanted) return element;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TJSONSlot

TRef<IJSONValue> TJSONSlot::Get() {
  IJSONValue* object = Object();
  if (!object && FKind != kObject) object = Materialize();
  return TRef<IJSONValue>(object);
}

IJSONValue* TJSONSlot::Materialize() {
  TRef<IJSONValue> made;
  switch (FKind) {
    case kObject:
      return nullptr;
    case kNull:
      made = MakeRef<TJSONNull>();
      break;
    case kFalse:
      made = MakeRef<TJSONBoolean>(false);
      break;
    case kTrue:
      made = MakeRef<TJSONBoolean>(true);
      break;
    case kNumber:
      made = MakeRef<TJSONNumber>(Text());
      break;
    case kString:
      made = MakeRef<TJSONString>(Text());
      break;
    case kEscapedString:
      made = MakeRef<TJSONString>(JSONUnescape(Text()));
      break;
  }
  // Readers on other threads may be making it too: the first one stored is the value.
  IJSONValue* expected = nullptr;
  if (std::atomic_ref<IJSONValue*>(FObject).compare_exchange_strong(
          expected, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
    return made.release();
  return expected;
}

namespace {

// Drops a reference to a container whose class is exactly T. The only reference (which no other
// thread can copy or drop meanwhile) destroys it here, without a locked instruction and without
// the virtual calls of _Release and the deleting destructor: a tree a reader made is freed one
// direct call per container.
template <class T>
void ReleaseExactly(IJSONValue* value) noexcept {
  // The complete object, through the offset its virtual table records.
  T* const container = static_cast<T*>(dynamic_cast<void*>(value));
  if (container->Refcount() != 1) {
    value->_Release();
    return;
  }
  container->FreeExactly();
}

}  // namespace

void TJSONSlot::ReleaseExact(IJSONValue* object, TShape shape) noexcept {
  if (shape == kExactArray) {
    ReleaseExactly<TJSONArray>(object);
  } else {
    ReleaseExactly<TJSONObject>(object);
  }
}

void TJSONSlot::Encode(TJSONEncoder& encoder) {
  if (IJSONValue* object = Object()) {
    object->encode(encoder);
    return;
  }
  switch (FKind) {
    case kObject:
    case kNull:
      encoder.PutAnsiString("null");
      break;
    case kFalse:
      encoder.PutAnsiString("false");
      break;
    case kTrue:
      encoder.PutAnsiString("true");
      break;
    // Inline number text is in normal form, which any reader accepts.
    case kNumber:
      encoder.PutString(Text());
      break;
    case kString:
      JSONStringEncode(Text(), encoder);
      break;
    case kEscapedString:
      JSONStringEncode(JSONUnescape(Text()), encoder);
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Writing a tree

// Writes a tree of arrays and objects of exactly TJSONArray and TJSONObject by a list of the
// containers open, never a native frame per level: a tree made by hand may nest as deep as the
// value it was made from. Walks the entries directly, without a reference per entry, fetching
// ahead as the entries' hints allow; any other value writes itself.
class TJSONTreeEncoder {
 public:
  static void Encode(TJSONArray* array, TJSONObject* object, TJSONEncoder& encoder) {
    TJSONTreeEncoder writer(encoder);
    writer.Open(array, object);
    while (!writer.FOpen.empty()) writer.Step();
  }

 private:
  struct TOpen {
    TJSONArray* array;
    TJSONObject* object;
    std::size_t index;
    std::size_t count;
    bool written;  // the value at `index` is written; its separator follows
  };

  explicit TJSONTreeEncoder(TJSONEncoder& encoder) : FEncoder(encoder) {}

  static const TJSONSlot& ElementSlot(const TJSONSlot& entry) { return entry; }
  static const TJSONSlot& MemberSlot(const TJSONObject::TMember& entry) { return entry.second; }

  void Open(TJSONArray* array, TJSONObject* object) {
    FEncoder.PutAnsiChar(array ? '[' : '{');
    if (FEncoder.formatted) {
      FEncoder.Indent();
      FEncoder.newline();
    }
    const std::size_t count = array ? array->FElements.size() : object->FMembers.size();
    if (array) {
      PrefetchFirst(array->FElements.data(), count, ElementSlot);
    } else {
      PrefetchFirst(object->FMembers.data(), count, MemberSlot);
    }
    FOpen.push_back({array, object, 0, count, false});
  }

  void Step() {
    TOpen& open = FOpen.back();
    if (open.written) {
      if (open.index + 1 < open.count) FEncoder.PutAnsiChar(',');
      if (FEncoder.formatted) FEncoder.newline();
      ++open.index;
      open.written = false;
    }
    if (open.index >= open.count) {
      if (FEncoder.formatted) FEncoder.Unindent();
      FEncoder.PutAnsiChar(open.array ? ']' : '}');
      FOpen.pop_back();
      return;
    }
    const std::size_t index = open.index;
    TJSONSlot* slot = nullptr;
    if (open.array) {
      PrefetchValue(open.array->FElements.data(), index, open.count, ElementSlot);
      slot = &open.array->FElements[index];
    } else {
      TJSONObject::TMember& member = open.object->FMembers[index];
      JSONStringEncode(member.Name(), FEncoder);
      FEncoder.PutAnsiChar(':');
      if (FEncoder.formatted) FEncoder.PutAnsiChar(' ');
      PrefetchValue(open.object->FMembers.data(), index, open.count, MemberSlot);
      slot = &member.second;
    }
    open.written = true;
    if (IJSONValue* value = slot->Object()) {
      const std::type_info& type = typeid(*value);
      if (SameClass(type, typeid(TJSONArray)))
        return Open(static_cast<TJSONArray*>(dynamic_cast<void*>(value)), nullptr);
      if (SameClass(type, typeid(TJSONObject)))
        return Open(nullptr, static_cast<TJSONObject*>(dynamic_cast<void*>(value)));
    }
    slot->Encode(FEncoder);
  }

  TJSONEncoder& FEncoder;
  std::vector<TOpen> FOpen;
};

// ---------------------------------------------------------------------------------------------
// TJSONArray

void TJSONArray::encode(TJSONEncoder& encoder) { TJSONTreeEncoder::Encode(this, nullptr, encoder); }

int TJSONArray::Add(const TRef<IJSONValue>& element) {
  FElements.emplace_back(element);
  return static_cast<int>(FElements.size()) - 1;
}

void TJSONArray::AdoptIntoRoom(const TJSONSlotParts* elements, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) FElements.EmplaceInRoom(elements[i]);
}

void TJSONArray::Clear() { FElements.clear(); }

TJSONArray::TJSONArray() = default;

TJSONArray::TJSONArray(TRoom room) { FElements.UseRoom(RoomBehind<TJSONSlot>(this), room.Count); }

void* TJSONArray::operator new(std::size_t size) { return AllocateWithRoom(size); }

TRef<TJSONArray> TJSONArray::MakeWithRoom(std::size_t count, std::size_t textBytes,
                                          char*& texts) {
  tRoomBehind = count * sizeof(TJSONSlot) + textBytes;
  TRef<TJSONArray> array = MakeRef<TJSONArray>(TRoom{count});
  texts = reinterpret_cast<char*>(array->FElements.data() + count);
  return array;
}

TJSONArray::~TJSONArray() {
  TParseArenaFreeBatch batch;
  DestroyEntries(FElements, [](const TJSONSlot& entry) -> auto& { return entry; });
}

void TJSONArray::FreeExactly() noexcept {
  DestroyEntries(FElements, [](const TJSONSlot& entry) -> auto& { return entry; });
  FElements.~TJSONEntryList();
  operator delete(this);
}

void TJSONArray::Delete(int index) {
  CheckIndex(index, GetCount());
  FElements.erase(FElements.begin() + index);
}

TRef<IJSONValue> TJSONArray::GetElements(int index) {
  CheckIndex(index, GetCount());
  return FElements[static_cast<std::size_t>(index)].Get();
}

void TJSONArray::SetElements(int index, const TRef<IJSONValue>& value) {
  if (index < 0) throw EListError(Format(kListIndexError, {index}));
  while (GetCount() < index) FElements.emplace_back(TRef<IJSONValue>(MakeRef<TJSONNull>()));
  if (index == GetCount()) {
    FElements.emplace_back(value);
  } else {
    FElements[static_cast<std::size_t>(index)] = TJSONSlot(value);
  }
}

// ---------------------------------------------------------------------------------------------
// Objects

void TJSONObjectBase::encode(TJSONEncoder& encoder) {
  EncodeObject(
      encoder, GetCount(), [&](int i) { return GetNames(i); },
      [&](int i) { EncodeOrNull(GetMembers(i).get(), encoder); });
}

TRef<IJSONObject> TJSONObjectBase::GetasObject() { return TRef<IJSONObject>(this); }

TRef<IJSONCursor> TJSONObjectBase::GetV(int index) {
  return Supports<IJSONCursor>(GetMembers(index));
}

bool TJSONObjectBase::GetB(const std::string& name) {
  const TRef<IJSONValue> member = GetMember(name);
  return member ? member->GetasBoolean() : false;
}

TRef<IJSONCursor> TJSONObjectBase::GetbyName(const std::string& name) {
  return Supports<IJSONCursor>(GetMember(name));
}

std::string TJSONObjectBase::GetS(const std::string& name) {
  const TRef<IJSONValue> member = GetMember(name);
  return member ? member->GetasString() : std::string();
}

double TJSONObjectBase::GetN(const std::string& name) {
  const TRef<IJSONValue> member = GetMember(name);
  return member ? member->GetasNumber() : 0;
}

int TJSONObjectBase::Add(const std::string& name, const std::string& value) {
  return Add(name, TRef<IJSONValue>(MakeRef<TJSONString>(value)));
}

int TJSONObjectBase::Add(const std::string& name, bool value) {
  return Add(name, TRef<IJSONValue>(MakeRef<TJSONBoolean>(value)));
}

int TJSONObjectBase::Add(const std::string& name, double value) {
  return Add(name, TRef<IJSONValue>(MakeRef<TJSONNumber>(value)));
}

int TJSONObjectBase::Add(const std::string& name, const TStringList& value) {
  TRef<TJSONArray> array = MakeRef<TJSONArray>();
  array->WriteStrings(value);
  return Add(name, TRef<IJSONValue>(array));
}

int TJSONObjectBase::AddDate(const std::string& name, TDateTime value) {
  return Add(name, DateTimeToXMLText(value));
}

TRef<IJSONObject> TJSONObjectBase::AddObject(const std::string& name) {
  TRef<IJSONObject> object = MakeRef<TJSONObject>();
  Add(name, TRef<IJSONValue>(object));
  return object;
}

TRef<IJSONArray> TJSONObjectBase::AddArray(const std::string& name) {
  TRef<IJSONArray> array = MakeRef<TJSONArray>();
  Add(name, TRef<IJSONValue>(array));
  return array;
}

void TJSONObjectBase::AddMembers(const TRef<IJSONObject>& source) {
  const int count = source->GetCount();
  for (int i = 0; i < count; ++i) Add(source->GetNames(i), source->GetMembers(i));
}

TRef<IJSONArray> TJSONObjectBase::ArraybyName(const std::string& name) {
  return Supports<IJSONArray>(GetMember(name));
}

TRef<IJSONObject> TJSONObjectBase::ObjectByName(const std::string& name) {
  return Supports<IJSONObject>(GetMember(name));
}

TRef<IJSONValue> TJSONObjectBase::GetCheckedMember(const std::string& name) {
  TRef<IJSONValue> member = GetMember(name);
  if (!member) throw EJSONError("Object member \"" + name + "\" not found.");
  return member;
}

std::string TJSONObjectBase::GetMemberString(const std::string& name) {
  return GetCheckedMember(name)->GetasString();
}

bool TJSONObjectBase::GetMemberBoolean(const std::string& name) {
  return GetCheckedMember(name)->GetasBoolean();
}

double TJSONObjectBase::GetMemberNumber(const std::string& name) {
  return GetCheckedMember(name)->GetasNumber();
}

std::int64_t TJSONObjectBase::GetMemberInteger(const std::string& name) {
  return GetCheckedMember(name)->GetasInteger();
}

TDateTime TJSONObjectBase::GetMemberDateTime(const std::string& name) {
  return XMLTextToDateTime(GetCheckedMember(name)->GetasString());
}

std::string TJSONObjectBase::GetMemberStringDef(const std::string& name,
                                                const std::string& defValue) {
  const TRef<IJSONValue> member = GetMember(name);
  return member ? member->GetasString() : defValue;
}

bool TJSONObjectBase::GetMemberBooleanDef(const std::string& name, bool defValue) {
  const TRef<IJSONValue> member = GetMember(name);
  return member ? member->GetasBoolean() : defValue;
}

double TJSONObjectBase::GetMemberNumberDef(const std::string& name, double defValue) {
  const TRef<IJSONValue> member = GetMember(name);
  return member ? member->GetasNumber() : defValue;
}

std::int64_t TJSONObjectBase::GetMemberIntegerDef(const std::string& name,
                                                  std::int64_t defValue) {
  const TRef<IJSONValue> member = GetMember(name);
  return member ? member->GetasInteger() : defValue;
}

TDateTime TJSONObjectBase::GetMemberDateTimeDef(const std::string& name, TDateTime defValue) {
  const TRef<IJSONValue> member = GetMember(name);
  if (!member) return defValue;
  const std::string text = member->GetasString();
  try {
    return XMLTextToDateTime(text);
  } catch (const EConvertError&) {
    return defValue;
  }
}

void TJSONObjectBase::ReadStrings(const std::string& name, TStringList& list) {
  if (const TRef<IJSONArray> array = ArraybyName(name)) array->ReadStrings(list);
}

void TJSONObjectBase::WriteStrings(const std::string& name, const TStringList& list) {
  if (const TRef<IJSONArray> array = ArraybyName(name)) array->WriteStrings(list);
}

void TJSONObjectBase::Replace(const std::string& name, const TRef<IJSONValue>& newValue) {
  const int index = IndexOf(name);
  if (index >= 0) Replace(index, newValue);
}

void TJSONObjectBase::Delete(const std::string& name) {
  const int index = IndexOf(name);
  if (index >= 0) Delete(index);
}

int TJSONObjectBase::AddOrReplace(const std::string& name, const TRef<IJSONValue>& newValue) {
  const int index = IndexOf(name);
  if (index < 0) return Add(name, newValue);
  Replace(index, newValue);
  return index;
}

TJSONObject::TJSONObject() = default;

TJSONObject::TMember::TMember(std::string_view name, TJSONSlot&& value)
    : second(std::move(value)) {
  second.SetOwnerBits(0);
  if (name.size() <= sizeof FBytes) {
    if (!name.empty()) std::memcpy(FBytes, name.data(), name.size());
    second.SetOwnerBits(Bits(name.size(), kShort));
    return;
  }
  const std::uint64_t length = name.size();
  if (name.size() > static_cast<std::size_t>(-1) - sizeof length)
    throw std::length_error("JSON member name too long");
  char* const copy = static_cast<char*>(ParseArenaAllocate(sizeof length + name.size()));
  std::memcpy(copy, &length, sizeof length);
  std::memcpy(copy + sizeof length, name.data(), name.size());
  SetPointer(copy);
  second.SetOwnerBits(Bits(0, kOwned));
}

TJSONObject::TMember& TJSONObject::TMember::operator=(TMember&& other) noexcept {
  if (this == &other) return *this;
  if (Store() == kOwned) ParseArenaFree(const_cast<char*>(Pointer()));
  std::memcpy(FBytes, other.FBytes, sizeof FBytes);
  second = std::move(other.second);
  second.SetOwnerBits(other.second.OwnerBits());
  other.second.SetOwnerBits(0);
  return *this;
}

TJSONObject::~TJSONObject() {
  TParseArenaFreeBatch batch;
  DestroyEntries(FMembers, [](const TMember& entry) -> auto& { return entry.second; });
}

void TJSONObject::FreeExactly() noexcept {
  DestroyEntries(FMembers, [](const TMember& entry) -> auto& { return entry.second; });
  FMembers.~TJSONEntryList();
  operator delete(this);
}

TJSONObject::TJSONObject(TRoom room) { FMembers.UseRoom(RoomBehind<TMember>(this), room.Count); }

void* TJSONObject::operator new(std::size_t size) { return AllocateWithRoom(size); }

TRef<TJSONObject> TJSONObject::MakeWithRoom(std::size_t count, std::size_t textBytes,
                                            char*& texts) {
  tRoomBehind = count * sizeof(TMember) + textBytes;
  TRef<TJSONObject> object = MakeRef<TJSONObject>(TRoom{count});
  texts = reinterpret_cast<char*>(object->FMembers.data() + count);
  return object;
}

void TJSONObject::encode(TJSONEncoder& encoder) { TJSONTreeEncoder::Encode(nullptr, this, encoder); }

void TJSONObject::ThrowDuplicateName(std::string_view name) const {
  TStringList names;
  for (const auto& entry : FMembers) names.Add(std::string(entry.Name()));
  throw EJSONError("Duplicate object member name : " + std::string(name) + " members={" +
                   names.CommaText() + "}");
}

int TJSONObject::Add(const std::string& name, const TRef<IJSONValue>& member) {
  CheckNewName(name);
  FMembers.emplace_back(name, TJSONSlot(member));
  return static_cast<int>(FMembers.size()) - 1;
}

void TJSONObject::Append(std::string_view name, TRef<IJSONValue>&& member) {
  CheckNewName(name);
  FMembers.emplace_back(name, TJSONSlot(std::move(member)));
}

void TJSONObject::AdoptIntoRoom(const std::string_view* names, const TJSONSlotParts* members,
                                std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    FMembers.EmplaceInRoom(TMember::TViewName(), names[i], members[i]);
}

void TJSONObject::Clear() {
  while (!FMembers.empty()) FMembers.pop_back();
}

void TJSONObject::Delete(int index) {
  if (index < 0) return;
  CheckIndex(index, GetCount());
  FMembers.erase(FMembers.begin() + index);
}

void TJSONObject::Replace(int index, const TRef<IJSONValue>& newValue) {
  if (index < 0) return;
  CheckIndex(index, GetCount());
  FMembers[static_cast<std::size_t>(index)].second = TJSONSlot(newValue);
}

TRef<IJSONValue> TJSONObject::GetMember(const std::string& name) {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : FMembers[static_cast<std::size_t>(index)].second.Get();
}

TRef<IJSONValue> TJSONObject::GetMembers(int index) {
  CheckIndex(index, GetCount());
  return FMembers[static_cast<std::size_t>(index)].second.Get();
}

std::string TJSONObject::GetNames(int index) {
  CheckIndex(index, GetCount());
  return std::string(FMembers[static_cast<std::size_t>(index)].Name());
}

void TJSONObject::SetMember(const std::string& name, const TRef<IJSONValue>& value) {
  const int index = IndexOf(name);
  if (index < 0) {
    Add(name, value);
  } else {
    FMembers[static_cast<std::size_t>(index)].second = TJSONSlot(value);
  }
}

int TJSONObject::IndexOf(const std::string& name) {
  return Find(name);
}

int TJSONObject::Find(std::string_view name) const {
  // Names of one object mostly differ in length or first byte: those are compared before the
  // bytes.
  const std::size_t size = name.size();
  const char* const bytes = name.data();
  for (std::size_t i = 0; i < FMembers.size(); ++i) {
    const std::string_view member = FMembers[i].Name();
    if (member.size() == size &&
        (size == 0 || (member[0] == bytes[0] && std::memcmp(member.data(), bytes, size) == 0)))
      return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// TJSONCursorIterator

TJSONCursorIterator::TJSONCursorIterator(const TRef<IJSONCursor>& cursor)
    : FCount(cursor ? cursor->GetCount() : 0), FCursor(cursor) {}

TRef<IJSONCursor> TJSONCursorIterator::Getval() { return FCursor->GetV(FIndex - 1); }

std::string TJSONCursorIterator::Getname() { return FCursor->GetName(FIndex - 1); }

bool TJSONCursorIterator::get_next() {
  if (FIndex >= FCount) return true;
  ++FIndex;
  return false;
}

}  // namespace halyard
