// Structural detection of ASCII, UTF-8, ISO 8859-1 and Windows-1252 bytes.
#include "util/ebEncodingDetect.h"

#include <string>

#include "core/Streams.h"

namespace halyard {

namespace {

bool IsContinuationByte(std::uint8_t byte) {
  return byte >= 0x80 && byte <= 0xBF;
}
// The C1 range: control characters in ISO 8859-1, printable characters in Windows-1252.
bool IsC1Byte(std::uint8_t byte) {
  return byte >= 0x80 && byte <= 0x9F;
}

// Number of continuation bytes a UTF-8 lead byte announces; 0 for a byte that leads nothing.
int ContinuationCount(std::uint8_t byte) {
  if ((byte & 0xE0) == 0xC0) return 1;
  if ((byte & 0xF0) == 0xE0) return 2;
  if ((byte & 0xF8) == 0xF0) return 3;
  return 0;
}

TDetectedEncoding Detect(const std::uint8_t* bytes, std::size_t size,
                         TDetectedEncoding defaultEncoding) {
  if (size == 0) return defaultEncoding;
  bool maybeASCII = true;
  bool maybeLatin1 = true;
  bool maybeUTF8 = true;
  std::size_t pos = 0;
  while (pos < size) {
    std::uint8_t byte = bytes[pos];
    if (byte < 0x80) {
      ++pos;
      continue;
    }
    maybeASCII = false;
    if (IsC1Byte(byte)) {
      // A C1 byte cannot start a UTF-8 character and is a control in ISO 8859-1.
      return deWindows1252;
    }
    int needed = maybeUTF8 ? ContinuationCount(byte) : 0;
    if (needed > 0) {
      bool complete = pos + needed < size;
      for (int offset = 1; offset <= needed; ++offset) {
        if (pos + offset >= size || !IsContinuationByte(bytes[pos + offset])) {
          complete = false;
          break;
        }
        if (IsC1Byte(bytes[pos + offset])) maybeLatin1 = false;
      }
      if (complete) {
        pos += needed + 1;
        continue;
      }
    }
    // A stray continuation byte, 0xF8-0xFF, a sequence cut short, or any high byte once UTF-8
    // is out.
    maybeUTF8 = false;
    ++pos;
  }
  if (maybeASCII) return deASCII;
  if (maybeUTF8) return deUTF8;
  if (maybeLatin1) return deLatin1;
  return deWindows1252;
}

}  // namespace

TDetectedEncoding DetectAnsiStringEncoding(std::string_view bytes,
                                           TDetectedEncoding defaultEncoding) {
  return Detect(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), defaultEncoding);
}

TDetectedEncoding DetectBytesEncoding(const std::vector<std::uint8_t>& bytes,
                                      TDetectedEncoding defaultEncoding) {
  return Detect(bytes.data(), bytes.size(), defaultEncoding);
}

TDetectedEncoding DetectStreamEncoding(TStream& stream, TDetectedEncoding defaultEncoding) {
  std::int64_t start = stream.Position();
  std::string bytes;
  try {
    char block[4096];
    for (;;) {
      std::int64_t count = stream.Read(block, sizeof block);
      if (count <= 0) break;
      bytes.append(block, static_cast<std::size_t>(count));
    }
  } catch (...) {
    stream.SetPosition(start);
    throw;
  }
  stream.SetPosition(start);
  return DetectAnsiStringEncoding(bytes, defaultEncoding);
}

}  // namespace halyard
