// Pictures read back with libjpeg and libtiff, independently of the code that wrote them: sizes,
// comments, frames, compression tags and descriptions.
#pragma once

#include <jpeglib.h>
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "support/ScopedFolder.h"

namespace halyard::testing {

// Turns finished JPEG and TIFF bytes into plain structs of facts that a test can compare field by
// field. The JPEG is parsed straight from memory and only as far as its header. The TIFF goes
// through a temporary file, because TIFFOpen takes a path, and each directory in it becomes one
// frame.
struct TJPEGFacts {
  int Width = 0;
  int Height = 0;
  std::string Comment;
};

inline TJPEGFacts ReadJPEG(const std::string& jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  // This has to come before the header is read, as libjpeg skips comment markers unless told to
  // keep them. A marker's length has 16 bits, so 0xFFFF never cuts a comment.
  jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&info, TRUE);
  TJPEGFacts facts{static_cast<int>(info.image_width), static_cast<int>(info.image_height), {}};
  // Only comment markers were saved, so the list holds nothing else. With several comments the
  // last one wins. The data has no closing zero, hence the length.
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
    facts.Comment.assign(reinterpret_cast<const char*>(marker->data), marker->data_length);
  jpeg_destroy_decompress(&info);
  return facts;
}

struct TTiffFrame {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint16_t Compression = 0;
  std::uint16_t Photometric = 0;
  std::uint16_t BitsPerSample = 0;
  std::uint16_t FillOrder = 0;
  float XResolution = 0;
  std::string Description;
  bool Readable = false;
};

inline std::vector<TTiffFrame> ReadTiff(const std::string& bytes) {
  ScopedFolder folder;
  const std::string path = folder.File("pages.tif");
  {
    // The inner block closes the stream before libtiff opens the same path.
    TFileStream file(path, fmCreate);
    file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }
  std::vector<TTiffFrame> frames;
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) return frames;
  do {
    TTiffFrame frame;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &frame.Width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &frame.Height);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &frame.Compression);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &frame.Photometric);
    // The defaulted getter fills in the TIFF default of 1 when the tag is absent, where the plain
    // one would leave 0.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &frame.BitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &frame.FillOrder);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &frame.XResolution);
    char* description = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description) && description)
      frame.Description = description;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(frame.Width) * frame.Height);
    frame.Readable = TIFFReadRGBAImage(tiff, frame.Width, frame.Height, raster.data(), 0) == 1;
    frames.push_back(frame);
  } while (TIFFReadDirectory(tiff));
  TIFFClose(tiff);
  return frames;
}

}  // namespace halyard::testing
