// The spool stream writer.
#include "capture/EMFSpoolCreator.h"

#include "capture/EMFMetafile.h"
#include "capture/EMFSpool.h"
#include "core/Exception.h"
#include "core/Streams.h"

namespace halyard {

namespace {

// Writes a spool stream strictly forwards, from wherever the stream stands: a 16-byte header, then
// records made of an 8-byte type and size followed by their data. Nothing is patched afterwards,
// so a record's size has to be known before its head goes out. The position AddMetaFile returns is
// what the page offset methods take, so the page content goes in before any record that points
// back to it. PutU32 stores integers low byte first whatever the host's byte order.
void PutU32(std::uint8_t* target, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) target[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The device mode's dmSize and dmDriverExtra, after its 32-unit device name.
constexpr std::size_t kDevModeSizeOffset = 68;

}  // namespace

TEMFSpoolWriter::TEMFSpoolWriter(TStream& stream, bool ownsStream)
    : FStream(&stream), FOwnsStream(ownsStream) {}

TEMFSpoolWriter::~TEMFSpoolWriter() {
  if (FOwnsStream) delete FStream;
}

void TEMFSpoolWriter::WriteHeader() {
  // Bytes 8 to 15 stay zero, and a zero offset is how the reader recognises an absent name or
  // device.
  std::uint8_t header[kEMFSpoolHeaderSize] = {};
  PutU32(header, kEMFSpoolVersion);
  PutU32(header + 4, kEMFSpoolHeaderSize);
  FStream->WriteBuffer(header, sizeof(header));
}

void TEMFSpoolWriter::WriteRecordHeader(std::uint32_t type, std::uint32_t size) {
  std::uint8_t header[8];
  PutU32(header, type);
  PutU32(header + 4, size);
  FStream->WriteBuffer(header, sizeof(header));
}

std::int64_t TEMFSpoolWriter::AddMetaFile(const TMetafile& metafile) {
  const std::int64_t start = FStream->Position();
  WriteRecordHeader(EMRI_METAFILE_DATA, static_cast<std::uint32_t>(metafile.Bytes().size()));
  metafile.SaveToStream(*FStream);
  return start;
}

std::int64_t TEMFSpoolWriter::AddPageOffset(std::uint32_t type, std::int64_t pageContentPosition) {
  // Measured before the record's own head is written, so the distance runs from record start to
  // record start. Content at 16 holding 100 bytes ends at 124; an offset record there stores 124 -
  // 16 = 108.
  const auto offset = static_cast<std::uint64_t>(FStream->Position() - pageContentPosition);
  WriteRecordHeader(type, 8);
  std::uint8_t bytes[8];
  PutU32(bytes, static_cast<std::uint32_t>(offset));
  PutU32(bytes + 4, static_cast<std::uint32_t>(offset >> 32));
  FStream->WriteBuffer(bytes, sizeof(bytes));
  return FStream->Position();
}

std::int64_t TEMFSpoolWriter::AddEMRI_METAFILE_EXT(std::int64_t pageContentPosition) {
  return AddPageOffset(EMRI_METAFILE_EXT, pageContentPosition);
}

std::int64_t TEMFSpoolWriter::AddEMRI_BW_METAFILE_EXT(std::int64_t pageContentPosition) {
  return AddPageOffset(EMRI_BW_METAFILE_EXT, pageContentPosition);
}

std::int64_t TEMFSpoolWriter::AddEMRI_DEVMODE(const std::string& devMode) {
  if (devMode.size() < kDevModeSizeOffset + 4) throw Exception("Invalid device mode");
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(devMode[at]); };
  const std::uint32_t size = byte(kDevModeSizeOffset) | byte(kDevModeSizeOffset + 1) << 8;
  const std::uint32_t extra = byte(kDevModeSizeOffset + 2) | byte(kDevModeSizeOffset + 3) << 8;
  // Sizes of 220 and 1000 need 1220 bytes; bytes beyond that sum are left out of the record.
  if (size + extra > devMode.size()) throw Exception("Invalid device mode");
  WriteRecordHeader(EMRI_DEVMODE, size + extra);
  FStream->WriteBuffer(devMode.data(), size + extra);
  return FStream->Position();
}

}  // namespace halyard
