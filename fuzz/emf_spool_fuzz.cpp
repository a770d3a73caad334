// Spool streams as a print job brings them: the walk over every record and each typed view the
// record's type allows, as the receiver and the font readers use them. Only the program's
// exceptions may come out, and the walk must end.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "capture/EMFMetafile.h"
#include "capture/EMFSpool.h"
#include "core/Streams.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemStream stream(data, static_cast<std::int64_t>(size));
  fuzz::Guarded([&] {
    TEMFSpool spool(stream, false);
    (void)spool.Header().GetDocName();
    (void)spool.Header().GetOutput();
    std::size_t records = 0;
    for (spool.First(); !spool.Eof(); spool.Next()) {
      if (++records > size) __builtin_trap();
      fuzz::Guarded([&] {
        TEMFSpool_Data& record = spool.DataRecord();
        TMemoryStream copy;
        switch (record.GetID() & 0xFF) {
          case EMRI_METAFILE_EXT:
          case EMRI_BW_METAFILE_EXT: {
            TMetafile page;
            record.GetPageOffset().SaveToMetafile(page);
            break;
          }
          case EMRI_ENGINE_FONT: {
            TEMFSpool_Data_Font_Engine& engine = record.GetTrueType_Font();
            for (std::uint32_t i = 0; i < engine.FileCount(); ++i) engine.SaveToStream(i, copy);
            break;
          }
          case EMRI_DEVMODE:
            record.GetDeviceMode().SaveToStream(copy);
            break;
          case EMRI_METAFILE_DATA:
            record.GetPageContent().SaveToStream(copy);
            break;
          default:
            // The font "EXT" records and any other: read as a font offset.
            record.GetFontOffSet().GetFontDefinition().GetSubsetFont().SaveToStream(copy);
            break;
        }
      });
    }
  });
  return 0;
}
