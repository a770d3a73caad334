// JPEG through libjpeg, TIFF through libtiff, both written in memory first.
#include "images/ResultImageOutput.h"

#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/Exception.h"
#include "core/Streams.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7DateTime.h"
#include "platform/WinVer.h"

namespace halyard {

namespace {

// Turns pixel pictures into JPEG or TIFF bytes and hands them to a stream only once they are
// complete. The JPEG path encodes repeatedly at falling quality until the size fits or the quality
// is low enough to stop, and only the last result is written. Both TIFF kinds share one frame
// loop, which takes a page, sets its tags, packs and writes its rows and closes the frame; they
// differ in the two callbacks passed to it. libtiff works on a string through the client
// procedures, so nothing reaches the caller's stream if a page fails.
constexpr int kJPEGFirstQuality = 100;
constexpr int kJPEGLowestQualityToLeave = 10;
constexpr int kTiffJPEGQuality = 50;
constexpr int kFaxResolution = 200;
constexpr int kFaxWhiteThreshold = 128;
constexpr std::size_t kResultImageCopyBlock = 1 << 20;

// Manager must stay the first member: libjpeg hands back a pointer to it, and JPEGErrorExit casts
// that to the whole trap.
struct TJPEGErrorTrap {
  jpeg_error_mgr Manager{};
  std::jmp_buf Jump{};
  char Message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires this handler not to return, and its default one ends the process. The text is
// formatted before the jump, because EncodeJPEG destroys the compressor on the way out.
void JPEGErrorExit(j_common_ptr info) {
  auto* trap = reinterpret_cast<TJPEGErrorTrap*>(info->err);
  (*info->err->format_message)(info, trap->Message);
  std::longjmp(trap->Jump, 1);
}

void WriteWholeString(TStream& stream, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += kResultImageCopyBlock)
    stream.WriteBuffer(bytes.data() + at, static_cast<std::int64_t>(
                                              std::min(kResultImageCopyBlock, bytes.size() - at)));
}

bool HasPixels(const TImagePixels& image) {
  return image.Width > 0 && image.Height > 0 && image.Pixels != nullptr;
}

// A TIFF file held in a string, for libtiff's client procedures.
struct TTiffMemoryFile {
  std::string Bytes;
  toff_t Position = 0;
};

tsize_t TiffMemoryRead(thandle_t handle, tdata_t buffer, tsize_t size) {
  auto* file = static_cast<TTiffMemoryFile*>(handle);
  if (file->Position >= file->Bytes.size() || size <= 0) return 0;
  const auto count =
      std::min<toff_t>(static_cast<toff_t>(size), file->Bytes.size() - file->Position);
  std::memcpy(buffer, file->Bytes.data() + file->Position, count);
  file->Position += count;
  return static_cast<tsize_t>(count);
}

tsize_t TiffMemoryWrite(thandle_t handle, tdata_t buffer, tsize_t size) {
  auto* file = static_cast<TTiffMemoryFile*>(handle);
  if (size <= 0) return 0;
  // libtiff goes back to patch offsets it wrote earlier, so a write may land inside the data and
  // must not shorten it; only one reaching past the end grows the string. Writing 4 bytes at
  // position 4 of a 1000 byte file leaves the size at 1000.
  const auto end = file->Position + static_cast<toff_t>(size);
  if (end > file->Bytes.size()) file->Bytes.resize(end);
  std::memcpy(file->Bytes.data() + file->Position, buffer, static_cast<std::size_t>(size));
  file->Position = end;
  return size;
}

toff_t TiffMemorySeek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<TTiffMemoryFile*>(handle);
  // toff_t is unsigned, so a backward step arrives as a huge value; the signed view makes it
  // negative again. A target before the start fails with -1 and leaves the position alone, while
  // one past the end is allowed and a later write fills the gap with zeros.
  const auto signedOffset = static_cast<std::int64_t>(offset);
  std::int64_t target = signedOffset;
  if (whence == SEEK_CUR) target = static_cast<std::int64_t>(file->Position) + signedOffset;
  if (whence == SEEK_END) target = static_cast<std::int64_t>(file->Bytes.size()) + signedOffset;
  if (target < 0) return static_cast<toff_t>(-1);
  file->Position = static_cast<toff_t>(target);
  return file->Position;
}

int TiffMemoryClose(thandle_t) {
  return 0;
}

toff_t TiffMemorySize(thandle_t handle) {
  return static_cast<TTiffMemoryFile*>(handle)->Bytes.size();
}

// Returning 0 tells libtiff that the file cannot be mapped, so it uses the read procedure instead.
int TiffMemoryMap(thandle_t, tdata_t*, toff_t*) {
  return 0;
}

void TiffMemoryUnmap(thandle_t, tdata_t, toff_t) {}

struct TTiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

std::unique_ptr<TIFF, TTiffCloser> OpenTiffForWriting(TTiffMemoryFile& file) {
  TIFF* tiff = TIFFClientOpen("pages", "w", &file, TiffMemoryRead, TiffMemoryWrite, TiffMemorySeek,
                              TiffMemoryClose, TiffMemorySize, TiffMemoryMap, TiffMemoryUnmap);
  if (tiff == nullptr) throw Exception("Unable to create TIFF image");
  return std::unique_ptr<TIFF, TTiffCloser>(tiff);
}

void RaiseTiffWriteFailure() {
  throw Exception("Unable to write TIFF image");
}

TImagePixels TiffPageOrRaise(const TTiffPageSource& pages, std::int32_t page) {
  const TImagePixels image = pages(page);
  if (!HasPixels(image)) throw Exception("Page " + std::to_string(page + 1) + " has no picture");
  return image;
}

// Tags belong to one TIFF directory and start afresh after TIFFWriteDirectory, hence the call for
// every page.
void SetTiffFrameFields(TIFF* tiff, const TImagePixels& image, std::int32_t page) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.Width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.Height));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  const std::string description = "Page " + std::to_string(page + 1);
  TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, description.c_str());
}

// The weights add up to 1000, so white stays 255 and the result fits a byte. Pure red gives 255 *
// 299 / 1000 = 76 and pure green 149; alpha is ignored.
std::uint8_t GreyOf(std::uint32_t pixel) {
  const std::uint32_t red = (pixel >> 16) & 0xFF;
  const std::uint32_t green = (pixel >> 8) & 0xFF;
  const std::uint32_t blue = pixel & 0xFF;
  return static_cast<std::uint8_t>((red * 299 + green * 587 + blue * 114) / 1000);
}

// Each page as one frame: the common fields, the frame's own (`setFields`), then its rows as
// `fillRow` packs them; the whole TIFF goes into the stream at the end.
template <class TSetFields, class TFillRow>
void WriteTiffFrames(std::int32_t pageCount, const TTiffPageSource& pages, TStream& stream,
                     TSetFields setFields, TFillRow fillRow) {
  // Declared outside the inner block because closing the TIFF still writes through it. The block
  // ends before the bytes are copied, so that the close has flushed everything into the string.
  TTiffMemoryFile file;
  {
    auto tiff = OpenTiffForWriting(file);
    std::vector<std::uint8_t> row;
    for (std::int32_t page = 0; page < pageCount; ++page) {
      const TImagePixels image = TiffPageOrRaise(pages, page);
      SetTiffFrameFields(tiff.get(), image, page);
      setFields(tiff.get(), image);
      for (std::int32_t y = 0; y < image.Height; ++y) {
        fillRow(image.Pixels + static_cast<std::size_t>(y) * image.Width, image.Width, row);
        if (TIFFWriteScanline(tiff.get(), row.data(), static_cast<std::uint32_t>(y), 0) < 0)
          RaiseTiffWriteFailure();
      }
      if (!TIFFWriteDirectory(tiff.get())) RaiseTiffWriteFailure();
    }
  }
  WriteWholeString(stream, file.Bytes);
}

}  // namespace

std::string ResultImageDescription(const TRef<IMESSAGE_ORX>& message, TImageServiceSource source) {
  if (!message) return {};
  std::string service;
  if (source == TImageServiceSource::OBR) {
    if (message->GetOBRCount() > 0)
      if (const TRef<IOBR> obr = message->GetOBR())
        if (const TRef<IHL7CE> code = obr->GetUniversal_Service_ID()) service = code->GetText();
  } else if (message->GetOBXCount() > 0) {
    if (const TRef<IOBX> obx = message->GetOBX())
      if (const TRef<IHL7CE> code = obx->GetObservation_Identifier()) service = code->GetText();
  }
  return ResultImageDescription(message->GetMSH(), message->GetPID(), service);
}

std::string ResultImageDescription(const TRef<IMSH>& msh, const TRef<IPID>& pid,
                                   const std::string& service) {
  std::string family;
  std::string given;
  std::string birth;
  if (pid) {
    if (pid->GetPatient_Name_Count() > 0)
      if (const TRef<IHL7XPN> name = pid->GetPatient_Name(0)) {
        family = name->GetFamilyName();
        given = name->GetGivenName();
      }
    if (!pid->GetDate_Of_Birth().empty())
      birth = FormatHL7Date(pid->GetDate_Of_Birth(), "d?m?yyyy");
  }
  // Missing segments leave their parts empty but the separators stay: without a PID, control ID 42
  // still gives a text that begins with "42=," and keeps the dash before the service.
  return (msh ? msh->GetMessage_Control_ID() : std::string()) + "=" + family + ", " + given + " " +
         birth + " - " + service;
}

void CheckDocumentRasterSize(std::int64_t width, std::int64_t height) {
  // Dividing the limit by the width avoids multiplying two large sides, which could overflow. With
  // width 2480 the greatest height is 1739968000 / 2480 = 701600; a width of 0 skips the division
  // and passes.
  if (width < 0 || height < 0 || (width > 0 && height > kMaxDocumentRasterPixels / width))
    throw Exception("Document too large to render");
}

int NextJPEGQuality(int quality, std::size_t size, std::size_t limit) {
  return size > 2 * limit ? quality - 10 : quality - 5;
}

std::string EncodeJPEG(const TImagePixels& image, int quality, const std::string& description,
                       bool progressive) {
  if (!HasPixels(image)) throw Exception("No picture to write as JPEG");
  jpeg_compress_struct info{};
  TJPEGErrorTrap trap;
  info.err = jpeg_std_error(&trap.Manager);
  trap.Manager.error_exit = JPEGErrorExit;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Made before setjmp so that a jump out of libjpeg does not skip the destructor of a vector
  // created after it.
  std::vector<JSAMPLE> row(static_cast<std::size_t>(image.Width) * 3);
  // Returns 0 at first; a libjpeg error comes back here with 1, and only now becomes a C++
  // exception, so none has to unwind through the C library.
  if (setjmp(trap.Jump) != 0) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw Exception(std::string("Unable to write JPEG image: ") + trap.Message);
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.Width);
  info.image_height = static_cast<JDIMENSION>(image.Height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space set above and would overwrite quality and
  // progression, so those come after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // A comment marker has to follow jpeg_start_compress and precede the first row. Its two byte
  // length counts itself, so 65535 - 2 = 65533 bytes of text fit and a longer description is cut.
  if (!description.empty())
    jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(description.data()),
                      static_cast<unsigned int>(std::min<std::size_t>(description.size(), 65533)));
  while (info.next_scanline < info.image_height) {
    const std::uint32_t* source =
        image.Pixels + static_cast<std::size_t>(info.next_scanline) * image.Width;
    for (std::int32_t x = 0; x < image.Width; ++x) {
      row[static_cast<std::size_t>(x) * 3] = static_cast<JSAMPLE>((source[x] >> 16) & 0xFF);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<JSAMPLE>((source[x] >> 8) & 0xFF);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<JSAMPLE>(source[x] & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // The memory destination gives buffer and size their final values only here, so they are read
  // afterwards.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return jpeg;
}

int WriteJPEGWithinSize(const TJPEGEncoder& encode, int maxImageSize, TStream& stream) {
  const std::size_t limit = static_cast<std::size_t>(std::max(0, maxImageSize)) * 1000;
  int quality = kJPEGFirstQuality;
  std::string jpeg = encode(quality);
  // With maxImageSize 300 the limit is 300000 bytes: a first JPEG of 700000 is more than twice
  // that, so 90 follows, and one of 400000 then leads to 85. The quality can end at 5, since 15 is
  // still above 10 and may drop by 10. A maxImageSize of 0 or less makes the limit 0, which no
  // non-empty JPEG meets, so the quality falls by tens to 10.
  while (jpeg.size() > limit && quality > kJPEGLowestQualityToLeave) {
    quality = NextJPEGQuality(quality, jpeg.size(), limit);
    jpeg = encode(quality);
  }
  WriteWholeString(stream, jpeg);
  return quality;
}

int WriteJPEGWithinSize(const TImagePixels& image, int maxImageSize, TStream& stream,
                        const std::string& description) {
  return WriteJPEGWithinSize([&](int quality) { return EncodeJPEG(image, quality, description); },
                             maxImageSize, stream);
}

TTiffPageCompression TiffPageCompressionForSystem() {
  return IsVistaOrLater() ? TTiffPageCompression::JPEG : TTiffPageCompression::LZW;
}

void BuildTiffStream(std::int32_t pageCount, const TTiffPageSource& pages, TStream& stream,
                     TTiffPageCompression compression) {
  WriteTiffFrames(
      pageCount, pages, stream,
      [compression](TIFF* tiff, const TImagePixels&) {
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (compression == TTiffPageCompression::JPEG) {
          // The compression has to be chosen before the JPEG quality, because libtiff knows that
          // tag only once the JPEG codec is active. Strips of JPEG data need a height divisible by
          // 8, which 16 is.
          TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
          TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, kTiffJPEGQuality);
          TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
        } else {
          TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
          // libtiff works out this default from the row size, so width, bits and samples must be
          // set already.
          TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        }
      },
      [](const std::uint32_t* source, std::int32_t width, std::vector<std::uint8_t>& row) {
        row.resize(static_cast<std::size_t>(width) * 3);
        for (std::int32_t x = 0; x < width; ++x) {
          row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(source[x] >> 16);
          row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(source[x] >> 8);
          row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(source[x]);
        }
      });
}

void BuildFaxTIFFStream(std::int32_t pageCount, const TTiffPageSource& pages, TStream& stream) {
  WriteTiffFrames(
      pageCount, pages, stream,
      [](TIFF* tiff, const TImagePixels& image) {
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(kFaxResolution));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(kFaxResolution));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(image.Height));
      },
      [](const std::uint32_t* source, std::int32_t width, std::vector<std::uint8_t>& row) {
        // Rounds up to whole bytes and clears the bits the previous row left, since the loop below
        // only sets bits. A row of 10 pixels takes 2 bytes; pixel 9 is bit 0x80 >> 1 = 0x40 of
        // byte 1. A set bit means white, in line with MINISBLACK, and grey 128 already counts as
        // white.
        row.assign((static_cast<std::size_t>(width) + 7) / 8, 0);
        for (std::int32_t x = 0; x < width; ++x)
          if (GreyOf(source[x]) >= kFaxWhiteThreshold)
            row[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      });
}

}  // namespace halyard
