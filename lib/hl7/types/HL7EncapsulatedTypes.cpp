// Encapsulated documents, reference pointers, formatted text and waveform channels.
#include "hl7/types/HL7EncapsulatedTypes.h"

#include <cstring>

#include "core/CharClass.h"
#include "core/Encoding.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/types/HL7TypesCodes.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "util/ebEncodingDetect.h"
#include "util/ebMD5.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace {

// GetData, SetData, StoreEncodedData and DecodeData all address the document through this one
// number, so what one of them stores the others find again.
constexpr std::int32_t kDataComponent = 5;
// The plain-text form of a stream is read in blocks of this size.
constexpr std::int64_t kCopyBlockSize = 1048576;

// Sets the message's formatted-text word wrap for the life of the guard and restores the value
// it had on every path out.
class TWordwrapFTGuard {
 public:
  // The old value is saved in the initialiser list, before the body overwrites it. Guards may
  // nest: an inner one puts back the value the outer one set. The guard holds a reference, so the
  // message must outlive it.
  TWordwrapFTGuard(IHL7Message& message, bool value)
      : FMessage(message), FSaved(message.GetWordwrapFT()) {
    FMessage.SetWordwrapFT(value);
  }
  ~TWordwrapFTGuard() { FMessage.SetWordwrapFT(FSaved); }
  // A copy would restore the saved value a second time, possibly after someone else had changed
  // the setting, so copying is ruled out.
  TWordwrapFTGuard(const TWordwrapFTGuard&) = delete;
  TWordwrapFTGuard& operator=(const TWordwrapFTGuard&) = delete;

 private:
  IHL7Message& FMessage;
  bool FSaved;
};

// Relies on the declaration order of THL7ED_Type: a MIME type added outside the span from
// edMimeApplication to edMimeMultipart would not be recognised, and its subtype would keep its
// upper-case letters.
bool IsMimeType(THL7ED_Type type) {
  return type >= THL7ED_Type::edMimeApplication && type <= THL7ED_Type::edMimeMultipart;
}

// The type and subtype texts of the typed store operations: the subtype of a MIME type is
// written in lower case. edNone and stQDPRN raise before anything is written.
void TypeTexts(THL7ED_Type type, THL7ED_SubType subType, std::string& typeText,
               std::string& subTypeText) {
  typeText = EDTypeToStr(type);
  subTypeText = EDSubTypeToStr(subType);
  if (IsMimeType(type)) subTypeText = LowerCase(subTypeText);
}

// Refuses the encodings the store operations cannot write, before anything is written.
void CheckStoreEncoding(THL7ED_Encoding encoding) {
  // Hexadecimal is a known encoding that DecodeData can read but the store operations do not
  // write, so it gets its own message ahead of the general test, which would otherwise catch it
  // too.
  if (encoding == THL7ED_Encoding::enHex) throw EHL7Exception(kHexEncodingNotImplemented);
  if (encoding != THL7ED_Encoding::enASCII && encoding != THL7ED_Encoding::enBase64)
    throw EHL7Exception(kInvalidEDEncoding);
}

// Runs over the whole text before DecodeData asks for output space, so malformed text raises while
// the caller's buffer or stream is still untouched. Two digits make one byte: "4A4" is refused for
// its length and "4G" for its second character. Empty text passes.
void CheckHexText(std::string_view text) {
  if (text.size() % 2 != 0) throw EHL7EncapsulatedDataEncodingUnhandled(kHexDataOddLength);
  for (char ch : text) {
    if (!IsHexDigit(ch)) throw EHL7EncapsulatedDataEncodingUnhandled(kHexDataNotHex);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7ED: parts

TRef<IHL7HD> THL7ED::GetSourceApplication() {
  // The reference is to this same object seen as an HD, not to a separate one; its parts are read
  // and written in component 1 through ReadHDPart and WriteHDPart.
  return TRef<IHL7HD>(static_cast<IHL7HD*>(this));
}

void THL7ED::SetSourceApplication(const TRef<IHL7HD>& value) {
  AssignHD(value, GetSourceApplication(), THL7Version::hl7v_unknown);
}

std::string THL7ED::GetData() {
  // The guard lives until the return value has been built, so the whole read happens with word
  // wrap off and encoded data gets no line breaks added.
  TWordwrapFTGuard wordwrap(*Message(), false);
  return GetHL7Value(kDataComponent, 0);
}

void THL7ED::SetData(const std::string& value) {
  TWordwrapFTGuard wordwrap(*Message(), false);
  SetHL7Value(value, kDataComponent, 0);
}

// Does what SetData does, but hands the buffer on as an rvalue so that a large Base64 text need
// not be copied. The caller must not use its string afterwards.
void THL7ED::StoreEncodedData(std::string&& value) {
  TWordwrapFTGuard wordwrap(*Message(), false);
  SetHL7Value(std::move(value), kDataComponent, 0);
}

// An empty or unrecognised encoding text counts as enASCII, so DecodeData then passes the stored
// bytes on unchanged instead of raising.
THL7ED_Encoding THL7ED::GetEncodingType() {
  const std::string encoding = GetEncoding();
  if (SameText(encoding, kEDEncodingBase64)) return THL7ED_Encoding::enBase64;
  if (SameText(encoding, kEDEncodingHex)) return THL7ED_Encoding::enHex;
  return THL7ED_Encoding::enASCII;
}

// The hash covers the text as stored, not the decoded document: the same document held as plain
// text and as Base64 gives two different values, and ReEncode can therefore change it.
std::string THL7ED::GetTheHashCode() {
  return MD5HexOfString(GetData());
}

THL7ED_Type THL7ED::GetData_Type() { return StrToEDType(GetMainTypeData()); }
void THL7ED::SetData_Type(THL7ED_Type value) { SetMainTypeData(EDTypeToStr(value)); }
THL7ED_SubType THL7ED::GetData_SubType() { return StrToEDSubType(GetDataSubType()); }
void THL7ED::SetData_SubType(THL7ED_SubType value) { SetDataSubType(EDSubTypeToStr(value)); }

void THL7ED::DataTypesPresent(THL7ED_Type& type, THL7ED_SubType& subType) {
  type = GetData_Type();
  subType = GetData_SubType();
}

// ---------------------------------------------------------------------------------------------
// THL7ED: storing a document

void THL7ED::AddStream(TStream& stream, THL7ED_Type type, THL7ED_SubType subType,
                       THL7ED_Encoding encoding) {
  // Only this overload turns enumerations into texts and lower-cases MIME subtypes; the text
  // overload below stores the type and subtype exactly as given.
  std::string typeText, subTypeText;
  TypeTexts(type, subType, typeText, subTypeText);
  AddStream(stream, typeText, subTypeText, encoding);
}

void THL7ED::AddStream(TStream& stream, const std::string& type, const std::string& subType,
                       THL7ED_Encoding encoding) {
  // Checked before the stream is read or the message touched, so a refused encoding changes
  // neither.
  CheckStoreEncoding(encoding);
  if (encoding == THL7ED_Encoding::enASCII) {
    // Plain text is taken from the start of the stream, wherever the caller left its position.
    stream.SetPosition(0);
    std::string bytes;
    std::string block(static_cast<std::size_t>(kCopyBlockSize), '\0');
    // A read may return less than a full block, so only a result of 0 or below ends the loop. A
    // stream of 2,500,000 bytes can arrive as 1,048,576, 1,048,576 and 402,848 bytes. All are
    // gathered before decoding, because a character could straddle two blocks and a byte-order
    // mark stands only at the very start.
    for (;;) {
      const std::int64_t got = stream.Read(block.data(), kCopyBlockSize);
      if (got <= 0) break;
      bytes.append(block.data(), static_cast<std::size_t>(got));
    }
    // A byte-order mark selects UTF-8 or UTF-16 and is dropped; other text is the ANSI code page.
    SetData(DecodeBufferText(bytes, teANSI));
    SetEncoding(kEDEncodingASCII);
  } else {
    std::string encoded = Base64EncodeStream(stream);
    if (!encoded.empty()) {
      StoreEncodedData(std::move(encoded));
      SetEncoding(kEDEncodingBase64);
    }
  }
  SetMainTypeData(type);
  SetDataSubType(subType);
}

// The encoding is checked before the type texts are written, so a refused encoding leaves no
// half-written value behind.
void THL7ED::AddString(const std::string& s, THL7ED_Type type, THL7ED_SubType subType,
                       THL7ED_Encoding encoding) {
  std::string typeText, subTypeText;
  TypeTexts(type, subType, typeText, subTypeText);
  CheckStoreEncoding(encoding);
  SetMainTypeData(typeText);
  SetDataSubType(subTypeText);
  // Unlike AddStream, neither branch looks for a byte-order mark: Base64 encodes the string as it
  // is passed in, and plain text is stored as given.
  if (encoding == THL7ED_Encoding::enBase64) {
    StoreEncodedData(Base64EncodeString(s));
    SetEncoding(kEDEncodingBase64);
  } else {
    SetData(s);
    SetEncoding(kEDEncodingASCII);
  }
}

void THL7ED::AddTBytes(const std::vector<std::uint8_t>& bytes, THL7ED_Type type,
                       THL7ED_SubType subType, THL7ED_Encoding encoding) {
  // Wrapping the bytes in a stream gives them the same route as AddStream, including its
  // byte-order mark and ANSI handling when the encoding is enASCII.
  TBytesStream stream(bytes);
  stream.SetPosition(0);
  AddStream(stream, type, subType, encoding);
}

// The source application has no object of its own, so its three parts are emptied here along with
// the document's components.
void THL7ED::Clear() {
  SetData("");
  SetDataSubType("");
  SetEncoding("");
  SetMainTypeData("");
  SetNameSpaceID("");
  SetUniversalID("");
  SetUniversalIDType("");
}

// ---------------------------------------------------------------------------------------------
// THL7ED: loading a document

// Reads the data where it lies in the message when it can (a large Base64 payload is decoded
// straight from the message text), and asks `allocate` once for the whole output.
template <class Allocate>
void THL7ED::DecodeData(Allocate&& allocate) {
  const THL7ED_Encoding encoding = GetEncodingType();
  IHL7Message& message = *Message();
  TWordwrapFTGuard wordwrap(message, false);
  // Must stay in scope as long as `text`, which may be a view into it when the data could not be
  // read in place.
  std::string copy;
  std::string_view text;
  auto* store = dynamic_cast<THL7_Message*>(&message);
  if (store != nullptr) {
    text = {};
    // A segment index past the end of the message leaves `text` empty, which counts as an empty
    // document: `allocate` is then not called.
    if (GetSegmentIndex() < message.GetSegmentCount()) {
      // These calls select the field, component and sub-component that HL7FieldView then reads, so
      // they belong directly before it. The view may point into the message's own text, so nothing
      // may alter the message until decoding is finished.
      PositionMessage();
      message.SetHL7Component(kDataComponent);
      message.SetHL7SubComponent(0);
      text = store->HL7FieldView(copy);
    }
  } else {
    copy = GetHL7Value(kDataComponent, 0);
    text = copy;
  }
  if (encoding == THL7ED_Encoding::enBase64) {
    const std::int64_t length = Base64DecodedLength(text);
    // `allocate` is asked for the exact decoded size, so the result needs no trimming: "SGVsbG8="
    // has 8 characters and decodes to 5 bytes.
    if (length > 0) Base64DecodeBuffer(text, allocate(length), length);
  } else if (encoding == THL7ED_Encoding::enHex) {
    CheckHexText(text);
    // Each pair gives one byte, high digit first: "4A4B" has 4 digits, so 2 bytes are requested, 4
    // * 16 + 10 = 74 and 4 * 16 + 11 = 75.
    const std::int64_t length = static_cast<std::int64_t>(text.size() / 2);
    if (length > 0) {
      auto* out = static_cast<std::uint8_t*>(allocate(length));
      for (std::size_t pair = 0; pair < text.size(); pair += 2) {
        *out++ = static_cast<std::uint8_t>(HexDigitValue(text[pair]) * 16 +
                                           HexDigitValue(text[pair + 1]));
      }
    }
  } else if (!text.empty()) {
    std::memcpy(allocate(static_cast<std::int64_t>(text.size())), text.data(), text.size());
  }
}

// Takes one of two routes. A memory stream receives the bytes directly in its own storage, which
// spares a second buffer the size of the document; for other streams they are collected in
// `buffer` and written at the end.
void THL7ED::LoadDataStream(TStream& stream) {
  std::vector<std::uint8_t> buffer;
  auto* memory = dynamic_cast<TMemoryStream*>(&stream);
  // Stays -1 when nothing was placed in a memory stream, so an empty document leaves its position
  // alone.
  std::int64_t placedEnd = -1;
  DecodeData([&](std::int64_t length) -> void* {
    if (memory != nullptr) {
      // Decoded in place: the stream grows once to hold the document.
      const std::int64_t at = memory->Position();
      // The stream grows but never shrinks. At position 10 with size 12, a 5-byte document raises
      // the size to 15; a stream of 100 bytes keeps its size and whatever lies beyond byte 15.
      if (memory->Size() < at + length) memory->SetSize(at + length);
      placedEnd = at + length;
      // The address is fetched after SetSize, since growing the stream may move its storage.
      return memory->Memory() + at;
    }
    buffer.resize(static_cast<std::size_t>(length));
    return buffer.data();
  });
  // Bytes placed in a memory stream leave its position after them, as a write would.
  if (placedEnd >= 0) memory->SetPosition(placedEnd);
  // Written only once decoding has succeeded, so data that raises on the way leaves this kind of
  // stream as it was. The buffer is empty on the memory stream route and for an empty document.
  if (!buffer.empty()) stream.WriteBuffer(buffer.data(), static_cast<std::int64_t>(buffer.size()));
}

void THL7ED::LoadDataStream(TStream& stream, THL7ED_Type& type, THL7ED_SubType& subType) {
  LoadDataStream(stream);
  DataTypesPresent(type, subType);
}

std::vector<std::uint8_t> THL7ED::LoadDataTBytes() {
  std::vector<std::uint8_t> bytes;
  // The vector is sized once and not touched again until DecodeData returns, which keeps the
  // pointer given out here valid while it is being filled.
  DecodeData([&](std::int64_t length) -> void* {
    bytes.resize(static_cast<std::size_t>(length));
    return bytes.data();
  });
  return bytes;
}

std::vector<std::uint8_t> THL7ED::LoadDataTBytes(THL7ED_Type& type, THL7ED_SubType& subType) {
  std::vector<std::uint8_t> bytes = LoadDataTBytes();
  DataTypesPresent(type, subType);
  return bytes;
}

std::string THL7ED::LoadDataString(THL7ED_Type& type, THL7ED_SubType& subType) {
  std::string text = LoadDataString();
  DataTypesPresent(type, subType);
  return text;
}

// The stored component does not say which character set the document uses, so it is detected from
// the decoded bytes. UTF-8 is returned as it stands, the single-byte results go through the ANSI
// code page, and any other result raises. An empty document returns early, with no detection.
std::string THL7ED::LoadDataString() {
  const std::vector<std::uint8_t> bytes = LoadDataTBytes();
  if (bytes.empty()) return std::string();
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  switch (DetectBytesEncoding(bytes, deNone)) {
    case deUTF8:
      return std::string(raw);
    case deASCII:
    case deWindows1252:
    case deLatin1:
      return DecodeText(raw, teANSI);
    default:
      throw EHL7EncapsulatedDataEncodingUnhandled(kUnsupportedEDEncoding);
  }
}

// The document and its types are read out in full before AddStream overwrites the components they
// come from. Asking for enHex raises in AddStream after the load but before any write, so the
// stored value survives.
void THL7ED::ReEncode(THL7ED_Encoding newEncoding) {
  TMemoryStream document;
  THL7ED_Type type = THL7ED_Type::edNone;
  THL7ED_SubType subType = THL7ED_SubType::stNone;
  LoadDataStream(document, type, subType);
  // Loading leaves the position behind the last byte, so it is set back for the document to be
  // read from its beginning.
  document.SetPosition(0);
  AddStream(document, type, subType, newEncoding);
}

// ---------------------------------------------------------------------------------------------
// THL7RP

TRef<IHL7HD> THL7RP::GetApplicationID() {
  // As in THL7ED, the HD is this object itself, but here ReadHDPart and WriteHDPart address
  // component 2.
  return TRef<IHL7HD>(static_cast<IHL7HD*>(this));
}

void THL7RP::SetApplicationID(const TRef<IHL7HD>& value) {
  AssignHD(value, GetApplicationID(), THL7Version::hl7v_unknown);
}

THL7ED_Type THL7RP::GetData_Type() { return StrToEDType(GetTypeOfData()); }
void THL7RP::SetData_Type(THL7ED_Type value) { SetTypeOfData(EDTypeToStr(value)); }
THL7ED_SubType THL7RP::GetData_SubType() { return StrToEDSubType(GetSubType()); }
void THL7RP::SetData_SubType(THL7ED_SubType value) { SetSubType(EDSubTypeToStr(value)); }

void THL7RP::DataTypesPresent(THL7ED_Type& type, THL7ED_SubType& subType) {
  type = GetData_Type();
  subType = GetData_SubType();
}

// ---------------------------------------------------------------------------------------------
// THL7FT and THL7TX

std::string THL7FT::GetBad_Text_for_And_Error() {
  // Sub-component 1 is not included, as GetSimpleTypeValue reads it separately. For "A&B&C" the
  // loop collects "B" and "C" and returns "&B&C"; a value without "&" stops at once and gives "".
  std::string text;
  for (std::int32_t subComponent = 2;; ++subComponent) {
    const std::string piece = GetHL7Value(1, subComponent);
    if (piece.empty()) break;
    text += '&';
    text += piece;
  }
  return text;
}

std::string THL7FT::GetSimpleTypeValue(bool wordwrapped) {
  // Read before the guard is set, so the split-off pieces come under the message's own word wrap
  // setting and only the leading text under `wordwrapped`.
  const std::string rest = GetBad_Text_for_And_Error();
  TWordwrapFTGuard wordwrap(*Message(), wordwrapped);
  return GetHL7Value(1, 0) + rest;
}

void THL7FT::SetSimpleTypeValue(const std::string& value) {
  SetHL7Value(value, 1, 0);
}

// Works on the message's own text, so it needs a THL7_Message and an existing segment; without
// them it returns false before moving anything.
bool THL7FT::WordwrapPlainText(std::size_t units) {
  auto* store = dynamic_cast<THL7_Message*>(Message());
  if (store == nullptr) return false;
  const std::int32_t segmentIndex = GetSegmentIndex();
  if (segmentIndex >= store->GetSegmentCount()) return false;
  bool done;
  // Position moves the message to this field, so ReturnToFirstRepeat has to run whether the wrap
  // succeeds or throws. The exception is passed on after that.
  try {
    Position(*store, segmentIndex, 1, 0);
    done = store->WordwrapPlainText(units);
  } catch (...) {
    ReturnToFirstRepeat();
    throw;
  }
  ReturnToFirstRepeat();
  return done;
}

std::string THL7TX::GetSimpleTypeValue(bool wordwrapped) {
  const std::int32_t repeatCount = HL7RepeatCount();
  // With no repeats there is nothing to join, and the buffer below would be asked for a size of 0.
  if (repeatCount == 0) return std::string();
  TWordwrapFTGuard wordwrap(*Message(), wordwrapped);
  TStringBuffer joined(150 * repeatCount, 500);
  for (std::int32_t repeat = 1; repeat <= repeatCount; ++repeat) {
    SetRepeatNo(repeat);
    // The separator goes before each repeat but the first, so three repeats hold two CR LF and
    // none trails. An empty repeat still gets its separator and shows as a blank line.
    if (repeat > 1) joined.AddString("\r\n");
    joined.AddString(GetHL7Value(1, 0));
  }
  return joined.Data();
}

void THL7TX::SetSimpleTypeValue(const std::string& value) {
  SetHL7Value(value, 1, 0);
}

// ---------------------------------------------------------------------------------------------
// THL7CD

TRef<IHL7CE> THL7CD::GetChannelSensitivityUnits() {
  // The units are this object seen as a CE; ReadCEPart and WriteCEPart place their parts in
  // component 3.
  return TRef<IHL7CE>(static_cast<IHL7CE*>(this));
}

void THL7CD::SetChannelSensitivityUnits(const TRef<IHL7CE>& value) {
  AssignCE(value, GetChannelSensitivityUnits(), THL7Version::hl7v_unknown);
}

std::string THL7CD::GetElectrodeName() { return GetHL7Value(7, 0); }
void THL7CD::SetElectrodeName(const std::string& value) { SetHL7Value(value, 7, 0); }

// The units follow the sensitivity in component 3, so each of the nine parts keeps a place of its
// own.
std::string THL7CD::ReadCEPart(std::int32_t part) { return GetHL7Value(3, part + 1); }
// Must shift by the same amount as ReadCEPart: part 1 goes to sub-component 2 and part 9 to
// sub-component 10. Without the shift, writing part 1 would overwrite the sensitivity in
// sub-component 1.
void THL7CD::WriteCEPart(std::int32_t part, const std::string& value) {
  SetHL7Value(value, 3, part + 1);
}

}  // namespace halyard
