// Writing a minimal spool stream of whole-page metafiles, as the reply to a print job.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

class TStream;
class TMetafile;

class TEMFSpoolWriter {
 public:
  TEMFSpoolWriter(TStream& stream, bool ownsStream);
  ~TEMFSpoolWriter();
  TEMFSpoolWriter(const TEMFSpoolWriter&) = delete;
  TEMFSpoolWriter& operator=(const TEMFSpoolWriter&) = delete;

  // Version 0x00010000, header size 16, no document name and no output device.
  void WriteHeader();
  // A page content record (type 12); returns its start.
  std::int64_t AddMetaFile(const TMetafile& metafile);
  // Page offset records pointing back to the page content record at `pageContentPosition`;
  // return the position after them.
  std::int64_t AddEMRI_METAFILE_EXT(std::int64_t pageContentPosition);
  std::int64_t AddEMRI_BW_METAFILE_EXT(std::int64_t pageContentPosition);
  // A device mode record of the structure's own size plus its driver-extra size; raises
  // "Invalid device mode" when `devMode` is shorter than those sizes say.
  std::int64_t AddEMRI_DEVMODE(const std::string& devMode);

 private:
  void WriteRecordHeader(std::uint32_t type, std::uint32_t size);
  std::int64_t AddPageOffset(std::uint32_t type, std::int64_t pageContentPosition);

  TStream* FStream;
  bool FOwnsStream;
};

}  // namespace halyard
