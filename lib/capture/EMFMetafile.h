// One enhanced metafile held as its bytes: the page content a spool stream carries, and its
// header read with every size checked against the bytes there are.
#pragma once

#include <cstdint>
#include <string>

class QImage;

namespace halyard {

class TStream;

inline constexpr std::uint32_t kEmrHeader = 1;
inline constexpr std::uint32_t kEmrEof = 14;
// " EMF" at offset 40 of the header record.
inline constexpr std::uint32_t kEnhMetaSignature = 0x464D4520;
// The header's fixed part up to its device size in millimetres; later fields are optional.
inline constexpr std::uint32_t kEnhMetaHeaderMinSize = 88;

// The fields of the header record the program reads.
struct TEnhMetaHeader {
  std::int32_t BoundsLeft = 0, BoundsTop = 0, BoundsRight = 0, BoundsBottom = 0;
  std::uint32_t HeaderSize = 0;
  std::uint32_t Bytes = 0;
  std::uint32_t Records = 0;
  std::uint32_t DescriptionLength = 0;
  std::int32_t DeviceWidth = 0, DeviceHeight = 0;
};

class TMetafile {
 public:
  TMetafile() = default;
  explicit TMetafile(std::string bytes) : FBytes(std::move(bytes)) {}

  // Reads one metafile from the stream's position, as long as its header says; raises
  // "Invalid metafile" when the header is not one, and EReadError "Stream read error" when the
  // stream holds fewer bytes than the header claims.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  const std::string& Bytes() const { return FBytes; }
  void SetBytes(std::string bytes) { FBytes = std::move(bytes); }
  bool Empty() const { return FBytes.empty(); }

 private:
  std::string FBytes;
};

// The little-endian 32-bit value at `offset` of `bytes` (the caller checks the room).
std::uint32_t LittleEndianU32At(const std::string& bytes, std::size_t offset);

// The header of a metafile's bytes; false when they do not start with a sound one.
bool ReadEnhMetaHeader(const std::string& bytes, TEnhMetaHeader& header);

// The page drawn on white by the player MetafileToPDF uses, stretched over a picture `width`
// pixels wide whose height keeps the frame's proportions. Raises "Invalid metafile" when the
// header is not one, the frame is no page or a side would pass 16384 pixels (EMFToPDF.cpp).
QImage MetafileToImage(const TMetafile& page, int width);

}  // namespace halyard
