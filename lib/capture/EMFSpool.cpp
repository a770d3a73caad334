// The spool stream's header, records and their views.
#include "capture/EMFSpool.h"

#include <algorithm>
#include <cstring>

#include "capture/CaptureExceptions.h"
#include "capture/EMFMetafile.h"
#include "core/Encoding.h"
#include "core/Streams.h"

namespace halyard {

namespace {

constexpr const char* kInvalidSpool = "Invalid EMFSpool data";

std::uint32_t ReadU32(TStream& stream) {
  std::uint8_t bytes[4];
  stream.ReadBuffer(bytes, 4);
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

[[noreturn]] void RaiseReadError() {
  throw EReadError("Stream read error");
}

// `count` bytes read from the stream into a string; the count is checked against what is left.
std::string ReadBytes(TStream& stream, std::int64_t count) {
  if (count < 0 || count > stream.Size() - stream.Position()) RaiseReadError();
  std::string bytes(static_cast<std::size_t>(count), '\0');
  stream.ReadBuffer(bytes.data(), count);
  return bytes;
}

}  // namespace

std::uint32_t EMFSpoolFontChecksum(const std::uint8_t* data, std::size_t length) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 4 <= length; i += 4) {
    const std::uint32_t word = static_cast<std::uint32_t>(data[i]) |
                               static_cast<std::uint32_t>(data[i + 1]) << 8 |
                               static_cast<std::uint32_t>(data[i + 2]) << 16 |
                               static_cast<std::uint32_t>(data[i + 3]) << 24;
    sum = sum * 257 + word;
  }
  return sum < 2 ? 2 : sum;
}

TUniversalFontId TUniversalFontId::Create(std::uint32_t index, const std::uint8_t* data,
                                          std::size_t length) {
  return TUniversalFontId{EMFSpoolFontChecksum(data, length), index};
}

bool TUniversalFontId::Validate(const std::string& fontData) const {
  if (Checksum <= 2) return true;
  return Checksum == EMFSpoolFontChecksum(reinterpret_cast<const std::uint8_t*>(fontData.data()),
                                          fontData.size());
}

// ---------------------------------------------------------------------------------------------
// Records

TEMFSpool_Record::~TEMFSpool_Record() = default;

void TEMFSpool_Record::Load() {
  ReadRecord(*FStream);
  SkipData();
  Validate();
}

std::int64_t TEMFSpool_Record::BytesLeft() {
  return FStream->Size() - FStream->Position();
}

void TEMFSpool_Header::ReadRecord(TStream& stream) {
  FMS = ReadBytes(stream, kEMFSpoolHeaderSize);
  if (Version() != kEMFSpoolVersion) throw Exception(kInvalidSpool);
  if (HeaderSize() < kEMFSpoolHeaderSize) throw EIntOverflow("Arithmetic overflow");
  FMS += ReadBytes(stream, HeaderSize() - kEMFSpoolHeaderSize);
}

void TEMFSpool_Header::Validate() {
  if (Version() != kEMFSpoolVersion) throw Exception(kInvalidSpool);
}

std::uint32_t TEMFSpool_Header::Version() const {
  return LittleEndianU32At(FMS, 0);
}

std::uint32_t TEMFSpool_Header::HeaderSize() const {
  return LittleEndianU32At(FMS, 4);
}

std::string TEMFSpool_Header::StringAt(std::uint32_t offset) const {
  if (offset == 0) return std::string();
  // The string ends at its NUL or at the end of the header record, never past it.
  std::u16string units;
  for (std::size_t at = offset; at + 2 <= FMS.size(); at += 2) {
    const char16_t unit = static_cast<char16_t>(static_cast<std::uint8_t>(FMS[at]) |
                                                static_cast<std::uint8_t>(FMS[at + 1]) << 8);
    if (unit == 0) break;
    units += unit;
  }
  return Utf16ToUtf8(units);
}

std::string TEMFSpool_Header::GetDocName() const {
  return StringAt(LittleEndianU32At(FMS, 8));
}

std::string TEMFSpool_Header::GetOutput() const {
  return StringAt(LittleEndianU32At(FMS, 12));
}

void TEMFSpool_Data_Base::ReadRecord(TStream& stream) {
  FStartPosition = stream.Position();
  FMS = ReadBytes(stream, 8);
  FType = LittleEndianU32At(FMS, 0);
  FSize = LittleEndianU32At(FMS, 4);
  const std::int64_t left = BytesLeft();
  if (FSize == kEMFSpoolToEnd)
    FDataSize = left;
  else if (FSize > left)
    RaiseReadError();
  else
    FDataSize = FSize;
  FDataPosition = FDataSize == 0 ? -1 : stream.Position();
}

void TEMFSpool_Data_Base::SkipData() {
  FStream->SetPosition(FStartPosition + 8 + FDataSize);
}

void TEMFSpool_Data_Base::CheckInside(std::int64_t position, std::int64_t count) const {
  const std::int64_t end = FStartPosition + 8 + FDataSize;
  if (count < 0 || position < FStartPosition + 8 || position + count > end) RaiseReadError();
}

void TEMFSpool_Data_PageContent::Validate() {
  switch (FType & 0xFF) {
    case EMRI_METAFILE:
    case EMRI_FORM_METAFILE:
    case EMRI_BW_METAFILE:
    case EMRI_BW_FORM_METAFILE:
    case EMRI_METAFILE_DATA:
      return;
    default:
      throw Exception("Record is not a page content record");
  }
}

void TEMFSpool_Data_PageContent::SaveToStream(TStream& emfStream) {
  if (FDataSize == 0) return;
  FStream->SetPosition(FDataPosition);
  emfStream.CopyFrom(*FStream, FDataSize);
}

void TEMFSpool_PageOffset::ReadRecord(TStream& stream) {
  TEMFSpool_Data_Base::ReadRecord(stream);
  CheckInside(stream.Position(), 8);
  const std::uint64_t low = ReadU32(stream);
  const std::uint64_t high = ReadU32(stream);
  FOffset = high << 32 | low;
}

std::int64_t TEMFSpool_PageOffset::GetPageContentPosition() const {
  if (FDataPosition < 0 || FOffset > static_cast<std::uint64_t>(FDataPosition))
    throw EIntOverflow("Arithmetic overflow");
  return FDataPosition - static_cast<std::int64_t>(FOffset);
}

void TEMFSpool_PageOffset::SaveToMetafile(TMetafile& metafile) {
  FStream->SetPosition(GetPageContentPosition());
  metafile.LoadFromStream(*FStream);
}

void TEMFSpool_Data_FontOffset::ReadRecord(TStream& stream) {
  TEMFSpool_Data_Base::ReadRecord(stream);
  CheckInside(stream.Position(), 8);
  const std::uint32_t low = ReadU32(stream);
  const std::uint32_t high = ReadU32(stream);
  if (static_cast<std::int32_t>(high) < 0) throw Exception("Invalid offset");
  FOffset = static_cast<std::int64_t>(static_cast<std::uint64_t>(high) << 32 | low);
}

TEMFSpool_Data_FontOffset::~TEMFSpool_Data_FontOffset() = default;

std::int64_t TEMFSpool_Data_FontOffset::GetFontDefinitionPosition() const {
  if (FOffset > FStartPosition) throw EIntOverflow("Arithmetic overflow");
  return FStartPosition - FOffset;
}

TEMFSpool_Data_Font_Definitions& TEMFSpool_Data_FontOffset::GetFontDefinition() {
  if (!FDefinition) {
    FStream->SetPosition(GetFontDefinitionPosition());
    FDefinition = OpenSpoolView<TEMFSpool_Data_Font_Definitions>(*FStream);
  }
  return *FDefinition;
}

TEMFSpool_Data_Font_Definitions::~TEMFSpool_Data_Font_Definitions() = default;

void TEMFSpool_Data_Font_Definitions::Validate() {
  switch (FType & 0xFF) {
    case EMRI_ENGINE_FONT:
    case EMRI_TYPE1_FONT:
    case EMRI_DESIGNVECTOR:
    case EMRI_SUBSET_FONT:
    case EMRI_DELTA_FONT:
      return;
    default:
      throw Exception("Record is not a font definition record");
  }
}

namespace {

// A view of the record starting at `start`, made once into `slot`.
template <class T>
T& ViewAt(std::unique_ptr<T>& slot, TStream& stream, std::int64_t start) {
  if (!slot) {
    stream.SetPosition(start);
    slot = OpenSpoolView<T>(stream);
  }
  return *slot;
}

}  // namespace

TEMFSpool_Data_Font_Engine& TEMFSpool_Data_Font_Definitions::GetTrueType_Font() {
  return ViewAt(FEngine, *FStream, FStartPosition);
}

TEMFSpool_Data_Font_Subset& TEMFSpool_Data_Font_Definitions::GetSubsetFont() {
  return ViewAt(FSubset, *FStream, FStartPosition);
}

TEMFSpool_Data_Font_Delta& TEMFSpool_Data_Font_Definitions::GetDeltaFont() {
  return ViewAt(FDelta, *FStream, FStartPosition);
}

void TEMFSpool_Data_Font_Engine::ReadRecord(TStream& stream) {
  TEMFSpool_Data_Base::ReadRecord(stream);
  CheckInside(stream.Position(), 8);
  FType1ID = ReadU32(stream);
  const std::uint32_t count = ReadU32(stream);
  // The size table and its padding must fit the record before any room is taken for it.
  const std::int64_t tableBytes = 4 * static_cast<std::int64_t>(count) + (count % 2 ? 4 : 0);
  CheckInside(stream.Position(), tableBytes);
  FFileSizes.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) FFileSizes[i] = ReadU32(stream);
  std::int64_t position = stream.Position() + (count % 2 ? 4 : 0);
  FFilePositions.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    CheckInside(position, FFileSizes[i]);
    FFilePositions[i] = position;
    position += FFileSizes[i];
    position += (4 - FFileSizes[i] % 4) % 4;
  }
}

void TEMFSpool_Data_Font_Engine::Validate() {
  if ((FType & 0xFF) != EMRI_ENGINE_FONT)
    throw Exception("Record is not a EMRI_ENGINE_FONT record");
  if (FType1ID != 0) throw Exception("Type1ID incorrect for True type");
}

void TEMFSpool_Data_Font_Engine::CheckIndex(std::uint32_t index) const {
  if (index >= FFileSizes.size()) throw Exception("Invalid index");
}

std::uint32_t TEMFSpool_Data_Font_Engine::GetFileSize(std::uint32_t index) const {
  CheckIndex(index);
  return FFileSizes[index];
}

std::int64_t TEMFSpool_Data_Font_Engine::GetFilePosition(std::uint32_t index) const {
  CheckIndex(index);
  return FFilePositions[index];
}

std::string TEMFSpool_Data_Font_Engine::GetFileContent(std::uint32_t index) {
  CheckIndex(index);
  FStream->SetPosition(FFilePositions[index]);
  return ReadBytes(*FStream, FFileSizes[index]);
}

void TEMFSpool_Data_Font_Engine::SaveToStream(std::uint32_t index, TStream& stream) {
  const std::string content = GetFileContent(index);
  stream.WriteBuffer(content.data(), static_cast<std::int64_t>(content.size()));
}

void TEMFSpool_Data_DevMode::ReadRecord(TStream& stream) {
  TEMFSpool_Data_Base::ReadRecord(stream);
  FDevMode = ReadBytes(stream, FDataSize);
}

void TEMFSpool_Data_DevMode::Validate() {
  if ((FType & 0xFF) != EMRI_DEVMODE) throw Exception("Record is not a devmode record");
}

std::vector<std::uint8_t> TEMFSpool_Data_DevMode::GetDevModeBytes() const {
  return std::vector<std::uint8_t>(FDevMode.begin(), FDevMode.end());
}

void TEMFSpool_Data_DevMode::SaveToStream(TStream& emfStream) const {
  emfStream.WriteBuffer(FDevMode.data(), static_cast<std::int64_t>(FDevMode.size()));
}

void TEMFSpool_Data_Font_Base_DeltaOrSubset::ReadRecord(TStream& stream) {
  TEMFSpool_Data_Base::ReadRecord(stream);
  if (FDataSize < 8) throw EIntOverflow("Arithmetic overflow");
  FFontId.Checksum = ReadU32(stream);
  FFontId.Index = ReadU32(stream);
  FFontData = ReadBytes(stream, FDataSize - 8);
}

void TEMFSpool_Data_Font_Base_DeltaOrSubset::Validate() {
  const std::uint32_t type = FType & 0xFF;
  if (type != EMRI_SUBSET_FONT && type != EMRI_DELTA_FONT)
    throw Exception("Record is not a EMRI_DELTA_FONT or EMRI_SUBSET_FONT record");
}

std::uint32_t TEMFSpool_Data_Font_Base_DeltaOrSubset::ComputedChecksum() const {
  return EMFSpoolFontChecksum(reinterpret_cast<const std::uint8_t*>(FFontData.data()),
                              FFontData.size());
}

void TEMFSpool_Data_Font_Base_DeltaOrSubset::SaveToStream(TStream& stream) const {
  stream.WriteBuffer(FFontData.data(), static_cast<std::int64_t>(FFontData.size()));
}

void TEMFSpool_Data_Font_Subset::Validate() {
  if ((FType & 0xFF) != EMRI_SUBSET_FONT)
    throw Exception("Record is not a EMRI_SUBSET_FONT record");
  TEMFSpool_Data_Font_Base_DeltaOrSubset::Validate();
}

void TEMFSpool_Data_Font_Delta::Validate() {
  if ((FType & 0xFF) != EMRI_DELTA_FONT) throw Exception("Record is not a EMRI_DELTA_FONT record");
  TEMFSpool_Data_Font_Base_DeltaOrSubset::Validate();
}

TEMFSpool_Data::~TEMFSpool_Data() = default;

TEMFSpool_Data_Font_Engine& TEMFSpool_Data::GetTrueType_Font() {
  return ViewAt(FTrueTypeFont, *FStream, FStartPosition);
}

TEMFSpool_Data_PageContent& TEMFSpool_Data::GetPageContent() {
  const std::int64_t position = FStream->Position();
  TEMFSpool_Data_PageContent& view = ViewAt(FPageContent, *FStream, FStartPosition);
  FStream->SetPosition(position);
  return view;
}

TEMFSpool_PageOffset& TEMFSpool_Data::GetPageOffset() {
  return ViewAt(FPageOffset, *FStream, FStartPosition);
}

TEMFSpool_Data_FontOffset& TEMFSpool_Data::GetFontOffSet() {
  return ViewAt(FFontOffset, *FStream, FStartPosition);
}

TEMFSpool_Data_DevMode& TEMFSpool_Data::GetDeviceMode() {
  return ViewAt(FDeviceMode, *FStream, FStartPosition);
}

// ---------------------------------------------------------------------------------------------
// Walking

TEMFSpool::TEMFSpool(TStream& stream, bool ownsStream)
    : FStream(&stream), FOwnsStream(ownsStream), FSpoolPosStart(stream.Position()) {
  try {
    FHeader = OpenSpoolView<TEMFSpool_Header>(stream);
  } catch (...) {
    if (FOwnsStream) delete FStream;
    throw;
  }
  FCurrPos = FSpoolPosStart + FHeader->HeaderSize();
}

TEMFSpool::~TEMFSpool() {
  FSpoolData.reset();
  if (FOwnsStream) delete FStream;
}

void TEMFSpool::First() {
  FStream->SetPosition(FSpoolPosStart + FHeader->HeaderSize());
  FCurrPos = FStream->Position();
  FSpoolData.reset();
}

bool TEMFSpool::Eof() {
  return FStream->Size() - FStream->Position() < 8;
}

TEMFSpool_Data& TEMFSpool::DataRecord() {
  FStream->SetPosition(FCurrPos);
  if (!FSpoolData) FSpoolData = OpenSpoolView<TEMFSpool_Data>(*FStream);
  return *FSpoolData;
}

void TEMFSpool::Next() {
  FSpoolData.reset();
  FStream->SetPosition(FCurrPos);
  ReadU32(*FStream);
  const std::uint32_t size = ReadU32(*FStream);
  if (size == kEMFSpoolToEnd || size > FStream->Size() - FStream->Position())
    // A record that claims more than is left runs to the end too: the walk ends there.
    FStream->Seek(0, soEnd);
  else
    FStream->Seek(size, soCurrent);
  FCurrPos = FStream->Position();
}

}  // namespace halyard
