// The light XML model: objects, lists, elements and text nodes, their values, searches and
// copies; the writers and the escaping of stored text.
#include "XML/XMLLite.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "core/CharClass.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "parsers/TS_BufferStream.h"
#include "platform/AtomicFile.h"
#include "util/XMLDateTime.h"
#include "util/ebBase64.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kNoValuePresent = "No value present";
constexpr const char* kNotSupported = "Not Supported";
constexpr const char* kAttributesNotSupported = "Attributes not supported on text nodes";
constexpr std::string_view kDuplicateAttribute = "Invalid XML. Duplicate attribute \"%s\" found.";
constexpr const char* kAddingNilNode = "Adding nil node";
constexpr const char* kOnlyNonDOMNodes = "Only available on Non DOM Nodes";
constexpr std::string_view kDefaultDeclaration = " version=\"1.0\"";
// Only a starting size: Grow at least doubles the buffer when it runs out, so longer documents
// still fit.
constexpr int kEncodeInitialSize = 65536;
constexpr int kInnerHTMLInitialSize = 4096;
constexpr int kInnerHTMLStepSize = 1024;
// Most elements have a few attributes and children: one allocation instead of three growths.
constexpr std::size_t kListStartCapacity = 4;

[[noreturn]] void IndexError(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Serves both the owning lists and the plain list of elements. The negative test is needed because
// the index is turned into an unsigned position straight after this check.
template <class TList>
void CheckIndex(const TList& items, int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) IndexError(index);
}

// The characters below 32 removed, as base64 text is read.
std::string StripControlChars(std::string_view text) {
  // Tabs and line breaks inside wrapped base64 disappear here, while a blank, code 32, stays. The
  // comparison is made on unsigned char because where char is signed, bytes from 0x80 up would
  // count as negative and be dropped.
  std::string result;
  result.reserve(text.size());
  for (const char ch : text)
    if (static_cast<unsigned char>(ch) >= 32) result += ch;
  return result;
}

bool IsBlankByte(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// Uses the same FormatSettings() as ValueAsFloat and ValueAsFloatDef, so number text is written
// and read under one set of rules. Change the two sides together.
std::string FloatText(double value) {
  return FloatToStr(value, FormatSettings());
}

}  // namespace

// ---- Escaping -----------------------------------------------------------------------------------

namespace {

// What XMLEscape does with each byte: 0 keeps it, 1 drops it, 2 writes a character reference,
// anything else is the index + 3 of its entity.
constexpr std::string_view kXMLEntities[] = {"&amp;", "&quot;", "&apos;", "&lt;", "&gt;"};

// Built at compile time. Bytes from 128 up keep action 0, so multi-byte UTF-8 sequences pass
// through unchanged, as do tab, line feed, form feed and carriage return.
constexpr std::array<std::uint8_t, 256> MakeXMLEscapeActions() {
  std::array<std::uint8_t, 256> actions{};
  for (int code = 1; code < 32; ++code)
    if (code != '\t' && code != '\n' && code != '\f' && code != '\r') actions[code] = 2;
  // The loop starts at 1, so the zero byte gets its own action here: it is dropped, not written as
  // a reference.
  actions[0] = 1;
  // These numbers must follow the order of kXMLEntities. For example '<' has action 6, and 6 - 3 =
  // 3 is the position of "&lt;" in that table.
  actions['&'] = 3;
  actions['"'] = 4;
  actions['\''] = 5;
  actions['<'] = 6;
  actions['>'] = 7;
  return actions;
}

constexpr std::array<std::uint8_t, 256> kXMLEscapeActions = MakeXMLEscapeActions();

// Returns text.size() when nothing is left to escape; XMLEscape uses that both for its shortcut
// and to end its loop.
std::size_t NextToEscape(std::string_view text, std::size_t from) {
  while (from < text.size() && kXMLEscapeActions[static_cast<unsigned char>(text[from])] == 0)
    ++from;
  return from;
}

}  // namespace

// Most text holds nothing to escape and is copied whole; otherwise the runs between the bytes
// that change are copied as they are.
std::string XMLEscape(std::string_view text) {
  std::size_t at = NextToEscape(text, 0);
  if (at == text.size()) return std::string(text);
  std::string result;
  // An eighth more plus 8 bytes leaves room for a few entities without a second allocation: 800
  // bytes of text reserve 908.
  result.reserve(text.size() + text.size() / 8 + 8);
  std::size_t from = 0;
  // Each round copies the unchanged run, then the replacement. With "a<b", at is 1: "a" is copied,
  // "&lt;" added, from becomes 2 and at becomes 3, which ends the loop; the tail "b" is added
  // below, giving "a&lt;b".
  while (at < text.size()) {
    result.append(text.data() + from, at - from);
    const auto code = static_cast<unsigned char>(text[at]);
    const std::uint8_t action = kXMLEscapeActions[code];
    if (action == 2) {
      result += "&#";
      result += std::to_string(code);
      result += ';';
    } else if (action >= 3) {
      // Action 1 matches neither branch, so a zero byte adds nothing and is simply stepped over.
      result.append(kXMLEntities[action - 3]);
    }
    from = at + 1;
    at = NextToEscape(text, from);
  }
  result.append(text.data() + from, text.size() - from);
  return result;
}

// Works in one pass and never looks again at what it has produced. So "&amp;lt;" gives "&lt;" and
// not "<": after "&amp;" the position is already behind the ampersand, and "lt;" is copied as
// plain text.
std::string XMLUnescape(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  const std::size_t size = text.size();
  std::size_t pos = 0;
  // A reference to the first half of a surrogate pair waits for the second half.
  char32_t pendingHigh = 0;
  // Has to run before anything else is added to the result, or the replacement character for a
  // lone first half would land after the text that follows it.
  auto flushPending = [&] {
    if (pendingHigh != 0) Utf8Append(result, 0xFFFD);
    pendingHigh = 0;
  };
  while (pos < size) {
    const char ch = text[pos];
    if (ch != '&') {
      flushPending();
      // Plain text up to the next ampersand is copied in one piece. The first character is known
      // not to be an ampersand, so the run is never empty and the loop moves on.
      const std::size_t next = text.find('&', pos);
      const std::size_t end = next == std::string_view::npos ? size : next;
      result.append(text.substr(pos, end - pos));
      pos = end;
      continue;
    }
    const std::string_view rest = text.substr(pos);
    static constexpr struct {
      std::string_view Entity;
      char Character;
    } kEntities[] = {
        {"&amp;", '&'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    bool matched = false;
    for (const auto& entity : kEntities) {
      // The semicolon is part of the match, so "&lt" without it is not taken for an entity and
      // falls through to the end of the loop.
      if (rest.starts_with(entity.Entity)) {
        flushPending();
        result += entity.Character;
        pos += entity.Entity.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (rest.starts_with("&#")) {
      pos += 2;
      unsigned value = 0;
      while (pos < size && text[pos] != ';') {
        // The clamp is applied at each digit, so a long row of digits cannot overflow: the largest
        // value ever computed is 65536 * 10 + 9 = 655369. After that the value stays at 65536.
        if (IsAsciiDigit(text[pos])) value = std::min(value * 10 + (text[pos] - '0'), 65536u);
        ++pos;
      }
      // A reference cut off by the end of the text has no semicolon to step over.
      if (pos < size) ++pos;  // the ";"
      if (value >= 65536) {
        flushPending();
        result += '?';
      } else if (value >= 0xD800 && value <= 0xDBFF) {
        flushPending();
        // Nothing is written yet. Only a second half in the very next reference completes the
        // pair; whatever else comes first turns this half into U+FFFD.
        pendingHigh = value;
      } else if (value >= 0xDC00 && value <= 0xDFFF) {
        if (pendingHigh != 0) {
          // Each half carries ten bits. "&#55357;&#56832;" is 0xD83D and 0xDE00: 0x10000 + (0x3D
          // << 10) + 0x200 = 0x1F600, written as one four-byte UTF-8 character.
          Utf8Append(result, 0x10000 + ((pendingHigh - 0xD800) << 10) + (value - 0xDC00));
          pendingHigh = 0;
        } else {
          // A second half with no first half waiting has no character of its own.
          Utf8Append(result, 0xFFFD);
        }
      } else {
        flushPending();
        Utf8Append(result, value);
      }
      continue;
    }
    // The ampersand starts nothing known, so it is kept as text together with the character after
    // it.
    flushPending();
    result += '&';
    if (pos + 1 < size) result += text[pos + 1];
    // When the ampersand is the last character this goes one past the end. The loop therefore has
    // to test pos < size and not pos != size.
    pos += 2;
  }
  // The text may end while a first half is still waiting.
  flushPending();
  return result;
}

// ---- Writers ------------------------------------------------------------------------------------

TXMLWriter::~TXMLWriter() = default;

std::string TXMLWriter::IndentString() const {
  return Spaces(FIndent * FIndentSize);
}

// Only a writer that collects in memory has room to make.
void TXMLWriter::Grow(std::size_t) {}

// The new block is not zeroed, so only the bytes before FPut hold text. FPut is the next free byte
// and FEnd the end of the block; both must be set again whenever FBuf changes.
TXMLStringWriter::TXMLStringWriter(int initialSize, int /*stepSize*/) {
  const auto size = static_cast<std::size_t>(std::max(initialSize, 1));
  FBuf.reset(new char[size]);
  FInMemory = true;
  FPut = FBuf.get();
  FEnd = FPut + size;
}

// Doubling keeps the total copying in proportion to the text, and the second term covers one piece
// larger than that. With 65536 bytes of room, 65000 written and 100000 needed, the new size is
// 165000, not 131072.
void TXMLStringWriter::Grow(std::size_t needed) {
  // Must be taken before FBuf is replaced, because it is needed to place FPut in the new block.
  const std::size_t written = Written();
  const std::size_t size =
      std::max(static_cast<std::size_t>(FEnd - FBuf.get()) * 2, written + needed);
  std::unique_ptr<char[]> grown(new char[size]);
  std::memcpy(grown.get(), FBuf.get(), written);
  FBuf = std::move(grown);
  FPut = FBuf.get() + written;
  FEnd = FBuf.get() + size;
}

// Hands out a copy and rewinds. The block is kept at its grown size, so the writer can be used
// again without a new allocation.
std::string TXMLStringWriter::TakeData() {
  std::string text(FBuf.get(), Written());
  FPut = FBuf.get();
  return text;
}

// Output goes to the caller's stream, which must outlive the writer.
TXMLStreamWriter::TXMLStreamWriter(TStream& stream, TXMLFormatType format, TTextEncoding encoding)
    : FStream(stream), FEncoding(encoding) {
  FFormat = format;
}

// Names not listed here, and the empty name of a document that declares no encoding, end as UTF-8.
TTextEncoding TXMLStreamWriter::EncodingForDeclaration(std::string_view name) {
  if (Utf8SameText(name, "ISO-8859-1")) return teLatin1;
  if (Utf8SameText(name, "windows-1252")) return teWindows1252;
  if (Utf8SameText(name, "US-ASCII")) return teASCII;
  return teUTF8;
}

void TXMLStreamWriter::WriteBytes(std::string_view bytes) {
  if (!bytes.empty()) FStream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TXMLStreamWriter::AddChar(char ch) {
  AddString(std::string_view(&ch, 1));
}

// For text where a character reference would not be understood, such as names, comments and CDATA.
// Pure ASCII has the same bytes in each encoding handled here, so it goes out without a
// conversion.
void TXMLStreamWriter::AddString(std::string_view text) {
  if (FEncoding == teUTF8 || std::all_of(text.begin(), text.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x80;
      })) {
    WriteBytes(text);
    return;
  }
  WriteBytes(EncodeText(text, FEncoding));
}

// For text where a character reference is allowed: what the target encoding cannot hold is written
// as one. In Latin-1, U+00E9 becomes the byte E9, while the euro sign U+20AC becomes "&#8364;";
// windows-1252 has a byte of its own for the euro sign.
void TXMLStreamWriter::AddValue(std::string_view text) {
  if (FEncoding == teUTF8) {
    WriteBytes(text);
    return;
  }
  std::string bytes;
  bytes.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      bytes += text[pos++];
      continue;
    }
    // Moves pos past the whole sequence; the loop has no other step for non-ASCII text.
    const char32_t codePoint = Utf8DecodeNext(text, pos);
    unsigned char single = 0;
    // With US-ASCII nothing from 0x80 up fits, so each such character becomes a reference.
    const bool fits = FEncoding == teWindows1252 ? CodePointToWindows1252(codePoint, single)
                      : FEncoding == teLatin1    ? codePoint <= 0xFF
                                                 : false;
    if (fits)
      bytes +=
          static_cast<char>(FEncoding == teLatin1 ? static_cast<unsigned char>(codePoint) : single);
    else
      bytes += "&#" + std::to_string(static_cast<std::uint32_t>(codePoint)) + ";";
  }
  WriteBytes(bytes);
}

void TXMLStreamWriter::AddCRLF() {
  WriteBytes("\r\n");
}

// ---- TXMLObj ------------------------------------------------------------------------------------

TXMLObj::~TXMLObj() = default;

void TXMLObj::SetName(std::string_view name) {
  FName = name;
}

std::string TXMLObj::GetNamespaceURI() const {
  return LookupNamespace(Prefix());
}

std::string TXMLObj::WriteToString() const {
  return EncodeString(xfCompact);
}

// Each call encodes from scratch into a writer of its own; nothing is cached, so the result shows
// the tree as it is now.
std::string TXMLObj::EncodeString(TXMLFormatType format) const {
  TXMLStringWriter writer(kEncodeInitialSize, kEncodeInitialSize);
  writer.SetFormat(format);
  Encode(writer);
  return writer.TakeData();
}

// Splits at the first colon, as ExtractLocalName does, so the two halves belong together: "a:b"
// gives "a" and "b". Without a colon the prefix is empty and the local name is the whole name.
std::string TXMLObj::ExtractPrefix(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon));
}

std::string TXMLObj::ExtractLocalName(std::string_view name) {
  const std::size_t colon = name.find(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// Climbs from this object through its parents, so the nearest declaration wins. The prefix "soap"
// is looked for as the attribute "xmlns:soap", the empty prefix as "xmlns". An object whose parent
// was never set sees only its own declarations.
std::string TXMLObj::LookupNamespace(std::string_view prefix) const {
  const std::string attributeName =
      prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (const TXMLObj* object = this; object != nullptr; object = object->FParent) {
    // The climb can start at an attribute, which has no attributes of its own and is passed over
    // here.
    if (const auto* node = dynamic_cast<const TXMLNode*>(object)) {
      std::string value = node->GetAttributeByName(attributeName);
      if (!value.empty()) return value;
    }
  }
  return {};
}

// ---- TXMLAttribute ------------------------------------------------------------------------------

TXMLAttribute::TXMLAttribute(std::string_view name, std::string_view valueDirect)
    : TXMLObj(name), FValueDirect(valueDirect) {}

// FValueDirect holds the escaped form, as it stands in a document. It is unescaped at each read,
// and SetValueAsString escapes before storing.
std::string TXMLAttribute::ValueAsString() const {
  return XMLUnescape(FValueDirect);
}

void TXMLAttribute::SetValueAsString(std::string_view value) {
  FValueDirect = XMLEscape(value);
}

std::u16string TXMLAttribute::ValueAsWideString() const {
  return Utf8ToUtf16(ValueAsString());
}

void TXMLAttribute::SetValueAsWideString(std::u16string_view value) {
  SetValueAsString(Utf16ToUtf8(value));
}

// For values that are themselves qualified names: with the value "xsd:string" this looks up the
// prefix "xsd", and ValueLocal gives "string". A value without a prefix gets the default
// namespace.
std::string TXMLAttribute::ValueNamespace() const {
  return LookupNamespace(ExtractPrefix(ValueAsString()));
}

std::string TXMLAttribute::ValueLocal() const {
  return ExtractLocalName(ValueAsString());
}

// An attribute without a prefix answers with the namespace of its parent, and with an empty one
// while it has no parent. QualifiedIndexOf relies on this answer.
std::string TXMLAttribute::GetNamespaceURI() const {
  const std::string prefix = Prefix();
  if (!prefix.empty()) return LookupNamespace(prefix);
  return FParent != nullptr ? FParent->GetNamespaceURI() : std::string();
}

namespace {

// Counts renames of attributes anywhere: an index made before the last one may name attributes by
// names they no longer have (documents are used by one thread at a time, so a stale count only
// costs an index made again).
std::atomic<std::uint64_t> gAttributeRenames{0};

}  // namespace

// The index keys are views into attribute names, so a rename can leave them pointing at text that
// is gone. Code that changes FName without raising the count would let FindIndexed use such keys.
void TXMLAttribute::SetName(std::string_view name) {
  FName = name;
  gAttributeRenames.fetch_add(1, std::memory_order_relaxed);
}

void TXMLAttribute::Encode(TXMLWriter& writer) const {
  writer.Put(FName);
  writer.Put("=\"");
  // A value read from single quotes may hold a double quote; written raw it would end the value.
  if (FValueDirect.find('"') == std::string::npos) {
    writer.PutValue(FValueDirect);
  } else {
    // Only the written text changes, the stored value does not: say "hi" goes out as say
    // &quot;hi&quot;.
    writer.PutValue(StringReplace(FValueDirect, "\"", "&quot;", rfReplaceAll));
  }
  writer.PutChar('"');
}

// ---- TXMLAttributeList --------------------------------------------------------------------------

// Names are keys into the attributes' own names, which stay where they are while the index
// lives: attributes are held by pointer, and a rename makes the index again.
struct TXMLAttributeNameIndex {
  // When a name occurs twice the first attribute is kept, as a scan from the front would find it.
  std::unordered_map<std::string_view, TXMLAttribute*> First;
  // The rename count when the index was made; another count now means the index must be made
  // again.
  std::uint64_t Renames = 0;
};

namespace {

// Up to this many attributes a name is found by a scan, which beats hashing it.
constexpr std::size_t kAttributeIndexFrom = 16;

}  // namespace

TXMLAttributeList::TXMLAttributeList() = default;
TXMLAttributeList::~TXMLAttributeList() = default;

// The list has a fixed name, so the given one is ignored.
void TXMLAttributeList::SetName(std::string_view) {
  FName = "#attributes";
}

// The attribute must not be null. On a duplicate name the exception leaves the list as it was, and
// the rejected attribute is destroyed with its pointer.
int TXMLAttributeList::Add(std::unique_ptr<TXMLAttribute> attribute) {
  if (GetByName(attribute->Name()) != nullptr)
    throw EXMLDuplicateAttribute(kDuplicateAttribute, {attribute->Name()});
  if (FItems.empty()) FItems.reserve(kListStartCapacity);
  FItems.push_back(std::move(attribute));
  Appended();
  return Count() - 1;
}

// Makes the index on first use and again after a rename anywhere, even in another document, which
// costs one pass over the list. That is why FIndex can change inside a const method.
TXMLAttribute* TXMLAttributeList::FindIndexed(std::string_view name) const {
  const std::uint64_t renames = gAttributeRenames.load(std::memory_order_relaxed);
  if (!FIndex || FIndex->Renames != renames) {
    FIndex = std::make_unique<TXMLAttributeNameIndex>();
    FIndex->Renames = renames;
    FIndex->First.reserve(FItems.size());
    for (const auto& attribute : FItems) FIndex->First.emplace(attribute->Name(), attribute.get());
  }
  const auto found = FIndex->First.find(name);
  return found == FIndex->First.end() ? nullptr : found->second;
}

// Add and SetValueByName both ask GetByName first. An index exists only while the list is long
// enough for that call to go through FindIndexed, so it has just been brought up to date and its
// keys can be compared here.
void TXMLAttributeList::Appended() {
  // Kept by appends only; emplace leaves an earlier attribute of the same name the first.
  if (FIndex) FIndex->First.emplace(FItems.back()->Name(), FItems.back().get());
}

// Needed whenever an attribute leaves the list: the index would keep a pointer to it and a view
// into its name.
void TXMLAttributeList::DropIndex() const {
  FIndex.reset();
}

TXMLAttribute* TXMLAttributeList::Items(int index) const {
  CheckIndex(FItems, index);
  return FItems[static_cast<std::size_t>(index)].get();
}

void TXMLAttributeList::SetItems(int index, std::unique_ptr<TXMLAttribute> attribute) {
  CheckIndex(FItems, index);
  // Dropped before the old attribute is destroyed by the assignment, since the index may point at
  // it.
  DropIndex();
  FItems[static_cast<std::size_t>(index)] = std::move(attribute);
}

void TXMLAttributeList::Delete(int index) {
  CheckIndex(FItems, index);
  DropIndex();
  FItems.erase(FItems.begin() + index);
}

// Names are compared exactly, prefix included, and the first match wins on both paths.
TXMLAttribute* TXMLAttributeList::GetByName(std::string_view name) const {
  if (FItems.size() >= kAttributeIndexFrom) return FindIndexed(name);
  for (const auto& attribute : FItems)
    if (attribute->Name() == name) return attribute.get();
  return nullptr;
}

// A missing attribute and one with an empty value give the same answer; use GetByName to tell them
// apart.
std::string TXMLAttributeList::GetValueByName(std::string_view name) const {
  const TXMLAttribute* attribute = GetByName(name);
  return attribute ? attribute->ValueAsString() : std::string();
}

// An existing attribute keeps its place in the list, and a new one goes to the end. Unlike Add
// this never throws for a name already there.
void TXMLAttributeList::SetValueByName(std::string_view name, std::string_view value) {
  if (TXMLAttribute* attribute = GetByName(name)) {
    attribute->SetValueAsString(value);
    return;
  }
  FItems.push_back(std::make_unique<TXMLAttribute>(name, XMLEscape(value)));
  Appended();
}

bool TXMLAttributeList::DeleteAttributeByName(std::string_view name) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it) {
    if ((*it)->Name() == name) {
      // Done only on a match, so a name that is not found leaves the index usable.
      DropIndex();
      FItems.erase(it);
      return true;
    }
  }
  return false;
}

// Returns the attribute itself, not a position. Prefixes are not compared: a:id and b:id match
// when both prefixes lead to the same namespace.
TXMLAttribute* TXMLAttributeList::QualifiedIndexOf(const TXMLAttribute* attribute) const {
  if (attribute == nullptr) return nullptr;
  // Both are worked out once before the loop, because the namespace lookup climbs the tree. For
  // the same reason the cheaper local name is compared first below.
  const std::string localName = attribute->LocalName();
  const std::string namespaceURI = attribute->NamespaceURI();
  for (const auto& item : FItems)
    if (item->LocalName() == localName && item->NamespaceURI() == namespaceURI) return item.get();
  return nullptr;
}

// Values are copied in their escaped form, so nothing is unescaped and escaped again. The copies
// have no parent until the list is given to a node through SetAttributes.
std::unique_ptr<TXMLAttributeList> TXMLAttributeList::Clone() const {
  auto copy = std::make_unique<TXMLAttributeList>();
  for (const auto& attribute : FItems)
    copy->FItems.push_back(
        std::make_unique<TXMLAttribute>(attribute->Name(), attribute->ValueDirect()));
  return copy;
}

void TXMLAttributeList::Encode(TXMLWriter& writer) const {
  for (const auto& attribute : FItems) {
    // The blank comes before each attribute, so callers write the tag name without one behind it,
    // and a tag without attributes gets no stray blank.
    writer.PutChar(' ');
    attribute->Encode(writer);
  }
}

// ---- TXMLNodeList -------------------------------------------------------------------------------

TXMLNodeList::TXMLNodeList() = default;
TXMLNodeList::~TXMLNodeList() = default;

void TXMLNodeList::SetName(std::string_view) {
  FName = "#nodes";
}

// FItems owns the children in document order. FElements holds plain pointers to just the elements,
// in the same order, and must change whenever FItems does. Appending cannot disturb that order, so
// no rebuild is needed here.
int TXMLNodeList::Add(std::unique_ptr<TXMLNode> node) {
  HALYARD_ASSERT(node != nullptr, kAddingNilNode);
  if (node->IsElement()) {
    if (FElements.empty()) FElements.reserve(kListStartCapacity);
    // The pointer has to be taken before the node is moved into FItems below.
    FElements.push_back(node.get());
  }
  if (FItems.empty()) FItems.reserve(kListStartCapacity);
  FItems.push_back(std::move(node));
  return Count() - 1;
}

void TXMLNodeList::Insert(int index, std::unique_ptr<TXMLNode> node) {
  HALYARD_ASSERT(node != nullptr, kAddingNilNode);
  // An index equal to Count() is allowed and appends.
  if (index < 0 || index > Count()) IndexError(index);
  FItems.insert(FItems.begin() + index, std::move(node));
  RebuildElements();
}

void TXMLNodeList::Delete(int index) {
  CheckIndex(FItems, index);
  // Held in a local until the method ends, so FElements is rebuilt before the node is destroyed
  // and does not point at it while its destructor runs.
  std::unique_ptr<TXMLNode> removed = std::move(FItems[static_cast<std::size_t>(index)]);
  FItems.erase(FItems.begin() + index);
  RebuildElements();
}

// Returns the position the node had, or -1 when it is not in this list. On success the node is
// destroyed, so the caller's pointer must not be used again.
int TXMLNodeList::Remove(const TXMLNode* node) {
  const int index = IndexOfNode(node);
  if (index >= 0) Delete(index);
  return index;
}

// Ownership passes to the caller. The node's parent is not touched here; AddNode sets it when the
// node is put elsewhere.
std::unique_ptr<TXMLNode> TXMLNodeList::ExtractNode(int index) {
  CheckIndex(FItems, index);
  std::unique_ptr<TXMLNode> node = std::move(FItems[static_cast<std::size_t>(index)]);
  FItems.erase(FItems.begin() + index);
  RebuildElements();
  return node;
}

void TXMLNodeList::Clear() {
  // The plain pointers go first, before the nodes they point at.
  FElements.clear();
  FItems.clear();
}

TXMLNode* TXMLNodeList::Items(int index) const {
  CheckIndex(FItems, index);
  return FItems[static_cast<std::size_t>(index)].get();
}

void TXMLNodeList::SetItems(int index, std::unique_ptr<TXMLNode> node) {
  HALYARD_ASSERT(node != nullptr, kAddingNilNode);
  CheckIndex(FItems, index);
  // This destroys the old node. If it was an element, FElements still points at it until the
  // rebuild on the next line.
  FItems[static_cast<std::size_t>(index)] = std::move(node);
  RebuildElements();
}

// Counts elements only, so the index differs from that of Items. In the list text, a, text, b the
// element b is number 1 here and number 3 there.
TXMLNode* TXMLNodeList::GetElement(int index) const {
  CheckIndex(FElements, index);
  return FElements[static_cast<std::size_t>(index)];
}

int TXMLNodeList::IndexOfNode(const TXMLNode* node) const {
  for (std::size_t index = 0; index < FItems.size(); ++index)
    if (FItems[index].get() == node) return static_cast<int>(index);
  return -1;
}

// An empty text node is not content, so an element holding only that can still be written in the
// short form.
bool TXMLNodeList::HaveContent() const {
  if (!FElements.empty()) return true;
  // Without elements every item keeps its own stored text; looked at without copying it.
  return std::any_of(FItems.begin(), FItems.end(), [](const auto& item) {
    // The cast is not checked: a new kind of node that is not an element must derive from
    // TXMLStoredTextNode as well.
    return !static_cast<const TXMLStoredTextNode&>(*item).StoredText().empty();
  });
}

// Searches from the end and passes over elements and comments, so the value of a mixed element is
// its last text: with "one", an element and "two", it is "two".
TXMLNode* TXMLNodeList::FindTextNode() const {
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
    const TXMLNodeKind kind = (*it)->Kind();
    if (kind == TXMLNodeKind::Text || kind == TXMLNodeKind::CDATA) return it->get();
  }
  return nullptr;
}

// Used by the setters, which need a node to write to. The new one goes at the end; FElements stays
// right, since text is not an element.
TXMLNode* TXMLNodeList::TextNode() {
  if (TXMLNode* node = FindTextNode()) return node;
  FItems.push_back(std::make_unique<TXMLTextNode>(std::string()));
  return FItems.back().get();
}

// Run after each change in the middle of FItems. It goes through the whole list, so its cost grows
// with the number of children.
void TXMLNodeList::RebuildElements() {
  FElements.clear();
  for (const auto& item : FItems)
    if (item->IsElement()) FElements.push_back(item.get());
}

// The typed reads come through here, because a missing number, date or flag has no natural value
// to return. The string and binary reads return an empty result instead.
const TXMLNode& TXMLNodeList::RequireTextNode() const {
  const TXMLNode* node = FindTextNode();
  if (node == nullptr) throw EXMLNodeValue(kNoValuePresent);
  return *node;
}

std::string TXMLNodeList::BinaryString() const {
  const TXMLNode* node = FindTextNode();
  return node ? node->BinaryString() : std::string();
}
// This and the setters below replace the text of the last text or CDATA node, or append a text
// node if there is none. Elements and comments beside it stay.
void TXMLNodeList::SetBinaryString(std::string_view bytes) {
  TextNode()->SetBinaryString(bytes);
}
bool TXMLNodeList::ValueAsBool() const {
  return RequireTextNode().ValueAsBool();
}
void TXMLNodeList::SetValueAsBool(bool value) {
  TextNode()->SetValueAsBool(value);
}
TDateTime TXMLNodeList::ValueAsDateTime() const {
  return RequireTextNode().ValueAsDateTime();
}
void TXMLNodeList::SetValueAsDateTime(TDateTime value) {
  TextNode()->SetValueAsDateTime(value);
}
double TXMLNodeList::ValueAsFloat() const {
  return RequireTextNode().ValueAsFloat();
}
void TXMLNodeList::SetValueAsFloat(double value) {
  TextNode()->SetValueAsFloat(value);
}
std::int64_t TXMLNodeList::ValueAsInt64() const {
  return RequireTextNode().ValueAsInt64();
}
void TXMLNodeList::SetValueAsInt64(std::int64_t value) {
  TextNode()->SetValueAsInt64(value);
}
int TXMLNodeList::ValueAsInteger() const {
  return RequireTextNode().ValueAsInteger();
}
void TXMLNodeList::SetValueAsInteger(int value) {
  TextNode()->SetValueAsInteger(value);
}
std::string TXMLNodeList::ValueAsString() const {
  const TXMLNode* node = FindTextNode();
  return node ? node->ValueAsString() : std::string();
}
void TXMLNodeList::SetValueAsString(std::string_view value) {
  TextNode()->SetValueAsString(value);
}
std::u16string TXMLNodeList::ValueAsWideString() const {
  const TXMLNode* node = FindTextNode();
  return node ? node->ValueAsWideString() : std::u16string();
}
void TXMLNodeList::SetValueAsWideString(std::u16string_view value) {
  TextNode()->SetValueAsWideString(value);
}
std::string TXMLNodeList::ValueDirect() const {
  const TXMLNode* node = FindTextNode();
  return node ? node->ValueDirect() : std::string();
}
void TXMLNodeList::SetValueDirect(std::string_view value) {
  // The text is stored as given, so it must already be escaped. Without a text node one is made
  // with the value already in it.
  if (TXMLNode* node = FindTextNode()) {
    node->SetValueDirect(value);
    return;
  }
  FItems.push_back(std::make_unique<TXMLTextNode>(std::string(value)));
}

// Goes through FItems and not FElements, so text, comments and elements come out in their stored
// order.
void TXMLNodeList::Encode(TXMLWriter& writer) const {
  for (const auto& item : FItems) item->Encode(writer);
}

// ---- TXMLNode: construction, values, lists ------------------------------------------------------

TXMLNode::TXMLNode(std::string_view name, std::string_view value, bool hasCloseNode)
    : TXMLObj(name),
      FAttributes(std::make_unique<TXMLAttributeList>()),
      FHasCloseNode(hasCloseNode),
      FNodes(std::make_unique<TXMLNodeList>()) {
  // An empty value adds no text node, so a new element starts with an empty list.
  if (!value.empty()) FNodes->SetValueDirect(value);
}

TXMLNode::TXMLNode(std::string name, std::unique_ptr<TXMLAttributeList> attributes,
                   std::unique_ptr<TXMLNodeList> nodes, bool hasCloseNode)
    : FHasCloseNode(hasCloseNode) {
  FName = std::move(name);
  // Null lists become empty ones. The setters are used because they also make this node the parent
  // of what the lists already hold.
  SetAttributes(attributes ? std::move(attributes) : std::make_unique<TXMLAttributeList>());
  SetNodes(nodes ? std::move(nodes) : std::make_unique<TXMLNodeList>());
}

// For the nodes that are not elements. Neither list is made, which is one reason the methods below
// test FNodes and FAttributes for null.
TXMLNode::TXMLNode(TXMLNodeKind kind, std::string_view fixedName)
    : TXMLObj(fixedName), FKind(kind) {}

TXMLNode::~TXMLNode() {
  FNodes.reset();
  FAttributes.reset();
}

// Writes come through here, so a node without a list gets one on its first write; reads leave it
// without.
TXMLNodeList& TXMLNode::EnsureNodes() {
  if (!FNodes) FNodes = std::make_unique<TXMLNodeList>();
  return *FNodes;
}

std::string TXMLNode::BinaryString() const {
  return FNodes ? FNodes->BinaryString() : std::string();
}
void TXMLNode::SetBinaryString(std::string_view bytes) {
  EnsureNodes().SetBinaryString(bytes);
}
// Counts elements only. DOMNodeCount also counts text, CDATA and comments, and the two must not be
// mixed when looping.
int TXMLNode::NodeCount() const {
  return FNodes ? FNodes->ElementCount() : 0;
}

namespace {

// A node without a list fails with the same exception as a list without text, so callers of the
// typed reads have one case to handle.
const TXMLNodeList& ValueList(const TXMLNodeList* nodes) {
  if (nodes == nullptr) throw EXMLNodeValue(kNoValuePresent);
  return *nodes;
}

}  // namespace

bool TXMLNode::ValueAsBool() const {
  return ValueList(FNodes.get()).ValueAsBool();
}
void TXMLNode::SetValueAsBool(bool value) {
  EnsureNodes().SetValueAsBool(value);
}
TDateTime TXMLNode::ValueAsDateTime() const {
  return ValueList(FNodes.get()).ValueAsDateTime();
}
void TXMLNode::SetValueAsDateTime(TDateTime value) {
  EnsureNodes().SetValueAsDateTime(value);
}
double TXMLNode::ValueAsFloat() const {
  return ValueList(FNodes.get()).ValueAsFloat();
}
void TXMLNode::SetValueAsFloat(double value) {
  EnsureNodes().SetValueAsFloat(value);
}
std::int64_t TXMLNode::ValueAsInt64() const {
  return ValueList(FNodes.get()).ValueAsInt64();
}
void TXMLNode::SetValueAsInt64(std::int64_t value) {
  EnsureNodes().SetValueAsInt64(value);
}
int TXMLNode::ValueAsInteger() const {
  return ValueList(FNodes.get()).ValueAsInteger();
}
void TXMLNode::SetValueAsInteger(int value) {
  EnsureNodes().SetValueAsInteger(value);
}
std::string TXMLNode::ValueAsString() const {
  return FNodes ? FNodes->ValueAsString() : std::string();
}
void TXMLNode::SetValueAsString(std::string_view value) {
  EnsureNodes().SetValueAsString(value);
}
std::u16string TXMLNode::ValueAsWideString() const {
  return FNodes ? FNodes->ValueAsWideString() : std::u16string();
}
void TXMLNode::SetValueAsWideString(std::u16string_view value) {
  EnsureNodes().SetValueAsWideString(value);
}
std::string TXMLNode::ValueDirect() const {
  return FNodes ? FNodes->ValueDirect() : std::string();
}
void TXMLNode::SetValueDirect(std::string_view value) {
  EnsureNodes().SetValueDirect(value);
}

// Missing text and text that is not a number both end in the default. The default is named again
// on failure, so the result does not depend on what the failed conversion left in value.
int TXMLNode::ValueAsIntegerDef(int defaultValue) const {
  int value = defaultValue;
  return TryStrToInt(ValueDirect(), value) ? value : defaultValue;
}

std::int64_t TXMLNode::ValueAsInt64Def(std::int64_t defaultValue) const {
  std::int64_t value = defaultValue;
  return TryStrToInt64(ValueDirect(), value) ? value : defaultValue;
}

double TXMLNode::ValueAsFloatDef(double defaultValue) const {
  double value = defaultValue;
  return TryStrToFloat(ValueDirect(), value, FormatSettings()) ? value : defaultValue;
}

bool TXMLNode::ValueAsBoolDef(bool defaultValue) const {
  bool value = defaultValue;
  return TryStrToBool(ValueDirect(), value) ? value : defaultValue;
}

TDateTime TXMLNode::ValueAsDateTimeDef(TDateTime defaultValue) const {
  // The neighbours ask a conversion that reports failure; here it comes as an exception. Only
  // Exception and the types derived from it become the default, others pass on to the caller.
  try {
    return ValueAsDateTime();
  } catch (const Exception&) {
    return defaultValue;
  }
}

// The attributes need this parent for namespace lookups, which climb from them through the node.
// Null is accepted and leaves the node without a list.
void TXMLNode::SetAttributes(std::unique_ptr<TXMLAttributeList> attributes) {
  FAttributes = std::move(attributes);
  if (FAttributes)
    for (int index = 0; index < FAttributes->Count(); ++index)
      FAttributes->Items(index)->SetParent(this);
}

// Replaces and destroys the former children. Those in the new list get this node as parent, so
// that lookups from them climb through here.
void TXMLNode::SetNodes(std::unique_ptr<TXMLNodeList> nodes) {
  FNodes = std::move(nodes);
  if (FNodes)
    for (int index = 0; index < FNodes->Count(); ++index) FNodes->Items(index)->SetParent(this);
}

int TXMLNode::AttributesCount() const {
  return FAttributes ? FAttributes->Count() : 0;
}
int TXMLNode::DOMNodeCount() const {
  return FNodes ? FNodes->Count() : 0;
}
int TXMLNode::IndexOfNode(const TXMLNode* node) const {
  return FNodes ? FNodes->IndexOfNode(node) : -1;
}

std::unique_ptr<TXMLNode> TXMLNode::ExtractNode(int index) {
  // Without a list no index is valid, so the error is the same as for an index out of range.
  if (!FNodes) IndexError(index);
  return FNodes->ExtractNode(index);
}

// ---- TXMLNode: children and attributes ----------------------------------------------------------

int TXMLNode::AddNode(std::unique_ptr<TXMLNode> node) {
  HALYARD_ASSERT(node != nullptr, kAddingNilNode);
  // Both are set while the node is still at hand; the next step gives it away to the list.
  node->SetDocument(FDocument);
  node->SetParent(this);
  return EnsureNodes().Add(std::move(node));
}

// The text is stored as it stands and written the same way, so "&" and "<" must already be
// escaped. SetValueAsString does the escaping itself.
int TXMLNode::AddTextNode(std::string_view text) {
  return AddNode(std::make_unique<TXMLTextNode>(std::string(text)));
}
int TXMLNode::AddCommentNode(std::string_view text) {
  return AddNode(std::make_unique<TXMLCommentNode>(text));
}
int TXMLNode::AddCDATANode(std::string_view text) {
  return AddNode(std::make_unique<TXMLCDATANode>(text));
}

// Adds a child even when one of that name exists. The returned pointer is not the caller's to
// delete; it stays good while the child is in the list, since growth moves the owning pointers and
// not the nodes.
TXMLNode* TXMLNode::NodeNew(std::string_view name) {
  auto node = std::make_unique<TXMLNode>(name);
  node->SetParent(this);
  TXMLNode* added = node.get();
  EnsureNodes().Add(std::move(node));
  return added;
}

// Looks at direct children only and takes the first of that name.
TXMLNode* TXMLNode::NodeFindOrCreate(std::string_view name) {
  if (TXMLNode* node = NodeByName(name)) return node;
  return NodeNew(name);
}

// The index counts text and comments too, unlike that of GetElement. With the children text and a,
// index 1 puts the new element between them.
TXMLNode* TXMLNode::NodeInsert(int index, std::string_view name) {
  auto node = std::make_unique<TXMLNode>(name);
  node->SetParent(this);
  TXMLNode* added = node.get();
  EnsureNodes().Insert(index, std::move(node));
  return added;
}

int TXMLNode::NodeRemove(const TXMLNode* node) {
  return FNodes ? FNodes->Remove(node) : -1;
}

void TXMLNode::AttributeAdd(std::string_view name, std::string_view value) {
  TakeAttributeDirect(name, XMLEscape(value));
}

void TXMLNode::AttributeAdd(std::string_view name, int value) {
  // Digits and a minus sign hold nothing to escape.
  TakeAttributeDirect(name, IntToStr(value));
}

void TXMLNode::AttributeAdd(std::string_view name, std::int64_t value) {
  TakeAttributeDirect(name, IntToStr(value));
}

void TXMLNode::AttributeAdd(std::string_view name, double value) {
  TakeAttributeDirect(name, XMLEscape(FloatText(value)));
}

// For a value that is already escaped; AttributeAdd with text escapes it first.
void TXMLNode::AttributeAddDirect(std::string_view name, std::string_view valueDirect) {
  TakeAttributeDirect(name, std::string(valueDirect));
}

// The AttributeAdd overloads and AttributeAddDirect end here. A name already present makes the
// list's Add throw, where SetAttributeByName would replace the value.
void TXMLNode::TakeAttributeDirect(std::string_view name, std::string&& valueDirect) {
  if (!FAttributes) {
    // Text, CDATA and comment nodes never get a list from their constructor, so they arrive here.
    // An element whose list was set to null gets a new one.
    if (!IsElement()) throw EXMLAttributeNotSupported(kAttributesNotSupported);
    FAttributes = std::make_unique<TXMLAttributeList>();
  }
  auto attribute = std::make_unique<TXMLAttribute>(name, std::string_view());
  // Made empty and then given the value by move, so a long value is not copied again.
  attribute->TakeValueDirect(std::move(valueDirect));
  attribute->SetParent(this);
  FAttributes->Add(std::move(attribute));
}

std::string TXMLNode::GetAttributeByName(std::string_view name) const {
  return FAttributes ? FAttributes->GetValueByName(name) : std::string();
}

void TXMLNode::SetAttributeByName(std::string_view name, std::string_view value) {
  if (!FAttributes) {
    if (!IsElement()) throw EXMLAttributeNotSupported(kAttributesNotSupported);
    FAttributes = std::make_unique<TXMLAttributeList>();
  }
  FAttributes->SetValueByName(name, value);
}

bool TXMLNode::HasAttribute(std::string_view name) const {
  return FAttributes && FAttributes->HaveAttribute(name);
}

// ---- TXMLNode: searches -------------------------------------------------------------------------

TXMLNode* TXMLNode::NodeByName(std::string_view name) const {
  if (!FNodes) return nullptr;
  for (int index = 0; index < FNodes->ElementCount(); ++index) {
    TXMLNode* child = FNodes->GetElement(index);
    if (child->Name() == name) return child;
  }
  return nullptr;
}

// Goes depth first: a child's whole subtree is searched before its next sibling. In
// <r><a><x/></a><x/></r> a search from r for x finds the one inside a, while NodeByName gives the
// direct child.
TXMLNode* TXMLNode::FindNode(std::string_view name) const {
  if (!FNodes) return nullptr;
  for (int index = 0; index < FNodes->ElementCount(); ++index) {
    TXMLNode* child = FNodes->GetElement(index);
    if (child->Name() == name) return child;
    if (TXMLNode* found = child->FindNode(name)) return found;
  }
  return nullptr;
}

// The index and the result count elements, not all nodes. To go through the matches pass the last
// result plus 1; a negative start is taken as 0.
int TXMLNode::NodeIndexByNameFrom(std::string_view name, int index) const {
  if (!FNodes) return -1;
  for (int element = std::max(index, 0); element < FNodes->ElementCount(); ++element)
    if (FNodes->GetElement(element)->Name() == name) return element;
  return -1;
}

TXMLNode* TXMLNode::NodeByAttribute(std::string_view attributeName, std::string_view attributeValue,
                                    bool recurse) const {
  if (!FNodes) return nullptr;
  for (int index = 0; index < FNodes->ElementCount(); ++index) {
    TXMLNode* child = FNodes->GetElement(index);
    if (child->GetAttributeByName(attributeName) == attributeValue) return child;
    if (recurse)
      if (TXMLNode* found = child->NodeByAttribute(attributeName, attributeValue, true))
        return found;
  }
  return nullptr;
}

TXMLNode* TXMLNode::NodeByAttributeValue(std::string_view nodeName, std::string_view attributeName,
                                         std::string_view attributeValue, bool recurse) const {
  if (!FNodes) return nullptr;
  for (int index = 0; index < FNodes->ElementCount(); ++index) {
    TXMLNode* child = FNodes->GetElement(index);
    if (child->Name() == nodeName && child->Attributes() != nullptr) {
      // Looked up as an object, so a child that lacks the attribute never matches, even when the
      // value searched for is empty.
      const TXMLAttribute* attribute = child->Attributes()->GetByName(attributeName);
      if (attribute != nullptr && attribute->ValueAsString() == attributeValue) return child;
    }
    if (recurse)
      if (TXMLNode* found =
              child->NodeByAttributeValue(nodeName, attributeName, attributeValue, true))
        return found;
  }
  return nullptr;
}

TXMLNode* TXMLNode::SearchNodeRecursively(std::string_view nodeName, std::string_view attribute,
                                          std::string_view attributeValue) const {
  // This node is tested too, before its children, unlike in NodeByAttribute and
  // NodeByAttributeValue, which start below it.
  if (FName == nodeName && HasAttribute(attribute) &&
      GetAttributeByName(attribute) == attributeValue)
    return const_cast<TXMLNode*>(this);
  if (!FNodes) return nullptr;
  for (int index = 0; index < FNodes->ElementCount(); ++index)
    if (TXMLNode* found =
            FNodes->GetElement(index)->SearchNodeRecursively(nodeName, attribute, attributeValue))
      return found;
  return nullptr;
}

// Starts at this node and stops at the first match in document order. The node argument is written
// only on success and otherwise keeps what the caller put there.
bool TXMLNode::ElementByID(std::string_view id, TXMLNode*& node) const {
  if (GetAttributeByName("id") == id) {
    node = const_cast<TXMLNode*>(this);
    return true;
  }
  if (!FNodes) return false;
  for (int index = 0; index < FNodes->ElementCount(); ++index)
    if (FNodes->GetElement(index)->ElementByID(id, node)) return true;
  return false;
}

// Adds to the list without clearing it, so several searches can be gathered in one. Matches come
// in document order, and the inside of a match is searched as well.
void TXMLNode::NodeListByTagName(std::string_view tagName, std::vector<TXMLNode*>& list,
                                 bool recursive) const {
  if (!FNodes) return;
  for (int index = 0; index < FNodes->ElementCount(); ++index) {
    TXMLNode* child = FNodes->GetElement(index);
    if (child->Name() == tagName) list.push_back(child);
    if (recursive) child->NodeListByTagName(tagName, list, true);
  }
}

void TXMLNode::NodeListByAttribute(std::string_view attributeName, std::vector<TXMLNode*>& list,
                                   bool recursive) const {
  if (!FNodes) return;
  for (int index = 0; index < FNodes->ElementCount(); ++index) {
    TXMLNode* child = FNodes->GetElement(index);
    if (child->HasAttribute(attributeName)) list.push_back(child);
    if (recursive) child->NodeListByAttribute(attributeName, list, true);
  }
}

// ---- TXMLNode: copies, innerHTML, writes --------------------------------------------------------

std::unique_ptr<TXMLNode> TXMLNode::Clone(bool deep, bool includeAttributes) const {
  auto copy = std::make_unique<TXMLNode>(FName, ValueDirect(), false);
  // The cloned attributes have no parent yet; SetAttributes makes the copy their parent.
  if (includeAttributes && FAttributes) copy->SetAttributes(FAttributes->Clone());
  if (deep && FNodes)
    for (int index = 0; index < FNodes->ElementCount(); ++index)
      copy->AddNode(FNodes->GetElement(index)->Clone(true, includeAttributes));
  return copy;
}

void TXMLNode::CopyFrom(const TXMLNode* source) {
  // The children go before the source is read, so the source must be neither this node nor one
  // below it. A null source just leaves this node empty.
  EnsureNodes().Clear();
  if (source == nullptr) return;
  SetValueDirect(source->ValueDirect());
  const TXMLNodeList* children = source->Nodes();
  if (children == nullptr) return;
  for (int index = 0; index < children->ElementCount(); ++index) {
    const TXMLNode* child = children->GetElement(index);
    NodeFindOrCreate(child->Name())->CopyFrom(child);
  }
}

// Writes the children without this node's own tags, so an element holding "x" gives "x".
std::string TXMLNode::innerHTML() const {
  TXMLStringWriter writer(kInnerHTMLInitialSize, kInnerHTMLStepSize);
  if (FNodes) FNodes->Encode(writer);
  return writer.TakeData();
}

void TXMLNode::SetinnerHTML(std::string_view text) {
  // The exact type is asked for, so a node of a derived class is refused as well.
  HALYARD_ASSERT(typeid(*this) == typeid(TXMLNode), kOnlyNonDOMNodes);
  // The text may hold several elements or none, while a document has one root, so it is parsed
  // inside a root made for the purpose.
  TXMLDoc wrapper;
  std::string wrapped = "<?xml version=\"1.0\"?>\r\n<root>\r\n";
  wrapped += text;
  wrapped += "\r\n</root>";
  // Parsed first: a text that does not parse leaves the children as they were.
  wrapper.ReadFromString(wrapped);
  EnsureNodes().Clear();
  // The nodes belong to the wrapper, which is destroyed at the end of this method, so they are
  // moved out and not just pointed at. Taking the first one each time keeps their order, and
  // AddNode sets the new parent and document.
  TXMLNodeList* parsed = wrapper.Root()->Nodes();
  while (parsed != nullptr && parsed->Count() > 0) AddNode(parsed->ExtractNode(0));
}

// Like the writes below, works on the first direct child of that name and makes it if needed, so
// writing the same name twice replaces the value and does not add a second child.
void TXMLNode::WriteString(std::string_view name, std::string_view value) {
  NodeFindOrCreate(name)->SetValueAsString(value);
}
void TXMLNode::WriteInteger(std::string_view name, int value) {
  NodeFindOrCreate(name)->SetValueAsInteger(value);
}
void TXMLNode::WriteInt64(std::string_view name, std::int64_t value) {
  NodeFindOrCreate(name)->SetValueAsInt64(value);
}
void TXMLNode::WriteFloat(std::string_view name, double value) {
  NodeFindOrCreate(name)->SetValueAsFloat(value);
}
void TXMLNode::WriteBool(std::string_view name, bool value) {
  NodeFindOrCreate(name)->SetValueAsBool(value);
}

void TXMLNode::Encode(TXMLWriter& writer) const {
  writer.PutChar('<');
  writer.Put(FName);
  if (FAttributes) FAttributes->Encode(writer);
  // Without content the element is written as <a />, unless FHasCloseNode asks for <a></a>. That
  // flag can lead here with no list at all, hence the second test of FNodes.
  if ((FNodes && FNodes->HaveContent()) || FHasCloseNode) {
    writer.PutChar('>');
    if (FNodes) FNodes->Encode(writer);
    writer.Put("</");
    writer.Put(FName);
    writer.PutChar('>');
  } else {
    writer.Put(" />");
  }
}

// ---- Text, CDATA and comment nodes --------------------------------------------------------------

TXMLStoredTextNode::TXMLStoredTextNode(TXMLNodeKind kind, std::string_view fixedName,
                                       std::string valueDirect)
    : TXMLNonElementNode(kind, fixedName), FValueDirect(std::move(valueDirect)) {}

// Stored base64 may be wrapped over several lines, so the line breaks are removed before decoding.
std::string TXMLStoredTextNode::BinaryString() const {
  return Base64DecodeAnsi(StripControlChars(FValueDirect));
}

void TXMLStoredTextNode::SetBinaryString(std::string_view bytes) {
  // Base64 consists of letters, digits, "+", "/" and "=", none of which needs escaping, so it can
  // be stored directly. The three bytes "Man" become "TWFu".
  FValueDirect = Base64EncodeBlock(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

bool TXMLStoredTextNode::ValueAsBool() const {
  // CDATA and comment nodes throw from this call, so their text is never taken for a typed value.
  CheckTypedRead();
  return IsTrueText(FValueDirect);
}

void TXMLStoredTextNode::SetValueAsBool(bool value) {
  // Comes before the assignment, so a node that refuses typed values keeps its text.
  CheckTypedWrite();
  FValueDirect = value ? "true" : "false";
}

TDateTime TXMLStoredTextNode::ValueAsDateTime() const {
  CheckTypedRead();
  return XMLDateTimeToDateTime(FValueDirect);
}

void TXMLStoredTextNode::SetValueAsDateTime(TDateTime value) {
  CheckTypedWrite();
  FValueDirect = DateTimeToXMLDateTime(value);
}

double TXMLStoredTextNode::ValueAsFloat() const {
  CheckTypedRead();
  return StrToFloat(FValueDirect, FormatSettings());
}

void TXMLStoredTextNode::SetValueAsFloat(double value) {
  CheckTypedWrite();
  FValueDirect = FloatText(value);
}

std::int64_t TXMLStoredTextNode::ValueAsInt64() const {
  CheckTypedRead();
  return StrToInt64(FValueDirect);
}

void TXMLStoredTextNode::SetValueAsInt64(std::int64_t value) {
  CheckTypedWrite();
  FValueDirect = IntToStr(value);
}

int TXMLStoredTextNode::ValueAsInteger() const {
  CheckTypedRead();
  return StrToInt(FValueDirect);
}

void TXMLStoredTextNode::SetValueAsInteger(int value) {
  CheckTypedWrite();
  FValueDirect = IntToStr(value);
}

// FValueDirect is kept escaped: this undoes what SetValueAsString did, and Encode can write a text
// node without escaping it again.
std::string TXMLStoredTextNode::ValueAsString() const {
  return XMLUnescape(FValueDirect);
}
void TXMLStoredTextNode::SetValueAsString(std::string_view value) {
  FValueDirect = XMLEscape(value);
}
std::u16string TXMLStoredTextNode::ValueAsWideString() const {
  return Utf8ToUtf16(ValueAsString());
}
void TXMLStoredTextNode::SetValueAsWideString(std::u16string_view value) {
  SetValueAsString(Utf16ToUtf8(value));
}

// Strips the text as BufferRead does, so the length is worked out from the same base64 that is
// decoded there.
std::int64_t TXMLStoredTextNode::BufferLength() const {
  return Base64DecodedLength(StripControlChars(FValueDirect));
}

void TXMLStoredTextNode::BufferRead(void* data, std::int64_t length) const {
  Base64DecodeBuffer(StripControlChars(FValueDirect), data, length);
}

void TXMLStoredTextNode::BufferWrite(const void* data, std::int64_t length) {
  FValueDirect = Base64EncodeBlock(data, length);
}

TXMLTextNode::TXMLTextNode(std::string valueDirect)
    : TXMLStoredTextNode(TXMLNodeKind::Text, "#text", std::move(valueDirect)) {}

// Text nodes have a fixed name; the given one is ignored, as in the CDATA and comment nodes.
void TXMLTextNode::SetName(std::string_view) {
  FName = "#text";
}

void TXMLTextNode::Encode(TXMLWriter& writer) const {
  // Already escaped, so it is written as stored; escaping here would turn "&lt;" into "&amp;lt;".
  writer.PutValue(FValueDirect);
}

TXMLCDATANode::TXMLCDATANode(std::string_view text)
    : TXMLTextNode(TXMLNodeKind::CDATA, "#cdata", std::string(text)) {}

void TXMLCDATANode::SetName(std::string_view) {
  FName = "#cdata";
}

// CDATA has no entities, so "&amp;" there is five plain characters. This pair therefore converts
// between UTF-8 and UTF-16 without escaping.
std::u16string TXMLCDATANode::ValueAsWideString() const {
  return Utf8ToUtf16(FValueDirect);
}

void TXMLCDATANode::SetValueAsWideString(std::u16string_view value) {
  FValueDirect = Utf16ToUtf8(value);
}

void TXMLCDATANode::CheckTypedRead() const {
  throw EXMLNotSupported(kNotSupported);
}
void TXMLCDATANode::CheckTypedWrite() const {
  throw EXMLNotSupported(kNotSupported);
}

void TXMLCDATANode::Encode(TXMLWriter& writer) const {
  // AddString, because a character reference would be read back as plain text inside CDATA.
  // Comments are written the same way for the same reason.
  writer.AddString("<![CDATA[");
  writer.AddString(FValueDirect);
  writer.AddString("]]>");
}

TXMLCommentNode::TXMLCommentNode(std::string_view text)
    : TXMLStoredTextNode(TXMLNodeKind::Comment, "#comment", std::string(text)) {}

void TXMLCommentNode::SetName(std::string_view) {
  FName = "#comment";
}

void TXMLCommentNode::CheckTypedRead() const {
  throw EXMLNotSupported(kNotSupported);
}

void TXMLCommentNode::Encode(TXMLWriter& writer) const {
  writer.AddString("<!--");
  writer.AddString(FValueDirect);
  writer.AddString("-->");
}

// ---- TXMLDoc ------------------------------------------------------------------------------------

TXMLDoc::TXMLDoc() : FAttributes(std::make_unique<TXMLAttributeList>()) {
  // Set first because attributes are written in the order of the list, and an XML declaration must
  // begin with the version.
  FAttributes->SetValueByName("version", "1.0");
}

TXMLDoc::TXMLDoc(std::string_view rootName) : TXMLDoc() {
  Root()->SetName(rootName);
}

TXMLDoc::~TXMLDoc() {
  FAttributes.reset();
  FRoot.reset();
  FCOMMENTS1.reset();
  FCOMMENTS2.reset();
}

void TXMLDoc::SetName(std::string_view) {
  FName = "#doc";
}

// Drops the element tree only; the declaration, DOCTYPE and comment lists stay. The next call of
// Root() makes a new, nameless root.
void TXMLDoc::Clear() {
  FRoot.reset();
}

// Null is allowed: Encode then writes the default declaration.
void TXMLDoc::SetAttributes(std::unique_ptr<TXMLAttributeList> attributes) {
  FAttributes = std::move(attributes);
}
void TXMLDoc::SetCOMMENTS1(std::unique_ptr<TXMLNodeList> nodes) {
  FCOMMENTS1 = std::move(nodes);
}
void TXMLDoc::SetCOMMENTS2(std::unique_ptr<TXMLNodeList> nodes) {
  FCOMMENTS2 = std::move(nodes);
}

std::string TXMLDoc::EncodingString() const {
  return FAttributes ? FAttributes->GetValueByName("encoding") : std::string();
}

// An empty name removes the encoding from the declaration. The value also picks the bytes that
// SaveToFile and SaveToStream write, not just what the declaration says.
void TXMLDoc::SetEncodingString(std::string_view encoding) {
  if (encoding.empty()) {
    if (FAttributes) FAttributes->DeleteAttributeByName("encoding");
    return;
  }
  if (!FAttributes) {
    FAttributes = std::make_unique<TXMLAttributeList>();
    // A new list needs the version before the encoding, the order an XML declaration requires.
    FAttributes->SetValueByName("version", "1.0");
  }
  FAttributes->SetValueByName("encoding", encoding);
}

// Never returns null: a missing root is made on demand, without a name.
TXMLNode* TXMLDoc::Root() {
  if (!FRoot) FRoot = std::make_unique<TXMLNode>(std::string_view());
  return FRoot.get();
}

void TXMLDoc::SetRoot(std::unique_ptr<TXMLNode> root) {
  FRoot = std::move(root);
}

namespace {

// Looks for plain text only; comments and CDATA do not count.
bool HoldsText(const TXMLNodeList& items) {
  for (int index = 0; index < items.Count(); ++index)
    if (items.Items(index)->Kind() == TXMLNodeKind::Text) return true;
  return false;
}

}  // namespace

void TXMLDoc::Encode(TXMLWriter& writer) const {
  writer.SetIndentSize(FIndentSize);
  writer.AddString("<?xml");
  // A document read from text without a declaration still gets one.
  if (FAttributes)
    FAttributes->Encode(writer);
  else
    writer.AddString(kDefaultDeclaration);
  // A line break before a tag ends the reader's text state, and neither a DOCTYPE nor a comment
  // brings it back: with text before the root only a break directly before that text stays.
  const bool textBeforeRoot = FCOMMENTS1 && HoldsText(*FCOMMENTS1);
  // Reading the first item is in order here, since textBeforeRoot already means the list is not
  // empty.
  const bool textFirst =
      textBeforeRoot && FCOMMENTS1->Items(0)->Kind() == TXMLNodeKind::Text;
  // Decides on the line break after the declaration, the additional header and the DOCTYPE. With
  // no text before the root each part gets one. If the first item is text, only the last part
  // does. If a comment comes first and text later, none does.
  auto endPart = [&](bool last) {
    if (!textBeforeRoot || (last && textFirst)) writer.AddChar('\n');
  };
  writer.AddString("?>");
  // The declaration is the last part when neither an additional header nor a DOCTYPE follows. The
  // header below asks the same about the DOCTYPE alone.
  endPart(FAdditionalHeader.empty() && FDOCTYPE.empty());
  if (!FAdditionalHeader.empty()) {
    writer.AddString("<?");
    writer.AddString(FAdditionalHeader);
    writer.AddString("?>");
    endPart(FDOCTYPE.empty());
  }
  if (!FDOCTYPE.empty()) {
    // Parsed DOCTYPE text keeps its leading blank; a second one would grow at every round trip.
    writer.AddString(IsBlankByte(FDOCTYPE.front()) ? "<!DOCTYPE" : "<!DOCTYPE ");
    writer.AddString(FDOCTYPE);
    writer.AddChar('>');
    endPart(true);
  }
  if (FCOMMENTS1) FCOMMENTS1->Encode(writer);
  if (FRoot)
    FRoot->Encode(writer);
  else
    TXMLNode(std::string_view()).Encode(writer);
  if (FCOMMENTS2) FCOMMENTS2->Encode(writer);
}

// Uses the document's own format, where the version in TXMLObj is fixed to the compact one.
std::string TXMLDoc::WriteToString() const {
  return EncodeString(FXMLFormat);
}

void TXMLDoc::SaveToFile(const std::string& fileName) const {
  // Commit comes last, so an exception on the way leaves this method without it.
  TAtomicFileWriter file(fileName);
  {
    // The buffer writes into the file object, so this block makes sure that it and the writer are
    // gone before the commit.
    TS_BufferStream buffered(file);
    TXMLStreamWriter writer(buffered, FXMLFormat,
                            TXMLStreamWriter::EncodingForDeclaration(EncodingString()));
    Encode(writer);
    // The last bytes may still be in the buffer. Without this test a failed final write would go
    // unnoticed and an incomplete file would be committed.
    if (!buffered.FlushBuffer()) throw EWriteError("Stream write error");
  }
  file.Commit();
}

// Writes at the stream's current position and puts no buffer of its own in between, so a caller
// with a slow stream may want to pass a buffered one.
void TXMLDoc::SaveToStream(TStream& stream) const {
  TXMLStreamWriter writer(stream, FXMLFormat,
                          TXMLStreamWriter::EncodingForDeclaration(EncodingString()));
  Encode(writer);
}

}  // namespace halyard
