// Reading and writing whole enhanced metafiles.
#include "capture/EMFMetafile.h"

#include <cstring>

#include "core/Exception.h"
#include "core/Streams.h"

namespace halyard {

std::uint32_t LittleEndianU32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

namespace {

std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
  return LittleEndianU32At(bytes, offset);
}

std::int32_t I32At(const std::string& bytes, std::size_t offset) {
  return static_cast<std::int32_t>(U32At(bytes, offset));
}

}  // namespace

bool ReadEnhMetaHeader(const std::string& bytes, TEnhMetaHeader& header) {
  if (bytes.size() < kEnhMetaHeaderMinSize) return false;
  header.HeaderSize = U32At(bytes, 4);
  header.Bytes = U32At(bytes, 48);
  if (U32At(bytes, 0) != kEmrHeader || U32At(bytes, 40) != kEnhMetaSignature ||
      header.HeaderSize < kEnhMetaHeaderMinSize || header.HeaderSize > header.Bytes)
    return false;
  header.BoundsLeft = I32At(bytes, 8);
  header.BoundsTop = I32At(bytes, 12);
  header.BoundsRight = I32At(bytes, 16);
  header.BoundsBottom = I32At(bytes, 20);
  header.Records = U32At(bytes, 52);
  header.DescriptionLength = U32At(bytes, 60);
  header.DeviceWidth = I32At(bytes, 72);
  header.DeviceHeight = I32At(bytes, 76);
  return true;
}

void TMetafile::LoadFromStream(TStream& stream) {
  std::string head(kEnhMetaHeaderMinSize, '\0');
  stream.ReadBuffer(head.data(), kEnhMetaHeaderMinSize);
  TEnhMetaHeader header;
  if (!ReadEnhMetaHeader(head, header)) throw Exception("Invalid metafile");
  const std::int64_t rest = static_cast<std::int64_t>(header.Bytes) - kEnhMetaHeaderMinSize;
  // The size is the file's own claim: check it against what the stream holds before taking room.
  if (rest > stream.Size() - stream.Position()) throw EReadError("Stream read error");
  head.resize(header.Bytes);
  stream.ReadBuffer(head.data() + kEnhMetaHeaderMinSize, rest);
  FBytes = std::move(head);
}

void TMetafile::SaveToStream(TStream& stream) const {
  stream.WriteBuffer(FBytes.data(), static_cast<std::int64_t>(FBytes.size()));
}

}  // namespace halyard
