// GIF first frames: the header, the colour tables, the graphic control extension's transparent
// colour and the LZW-coded image data.
#include "medication/UGIFFrame.h"

#include <array>
#include <string>

namespace halyard {

namespace {

// A forward cursor over the file's bytes. Byte, Word and Take do not check the length themselves,
// so a caller asks Has for the full count first. The bytes are viewed, not copied, and must
// outlive the reader.
class TReader {
 public:
  explicit TReader(std::string_view bytes) : FBytes(bytes) {}
  bool Has(std::size_t count) const { return FAt + count <= FBytes.size(); }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(FBytes[FAt++]); }
  std::uint16_t Word() {
    // Low byte first: 0x40 then 0x01 is 320. Reading it in its own statement fixes the order,
    // which the operands of one expression would not.
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | (Byte() << 8));
  }
  std::string_view Take(std::size_t count) {
    const std::string_view part = FBytes.substr(FAt, count);
    FAt += count;
    return part;
  }
  // The data sub-blocks up to their terminator, joined; false when the file ends first.
  bool SubBlocks(std::string* joined) {
    while (true) {
      if (!Has(1)) return false;
      const std::uint8_t size = Byte();
      if (size == 0) return true;
      if (!Has(size)) return false;
      const std::string_view block = Take(size);
      // A null joined steps over the blocks without keeping them.
      if (joined) joined->append(block);
    }
  }

 private:
  std::string_view FBytes;
  std::size_t FAt = 0;
};

bool ReadColourTable(TReader& reader, std::uint8_t flags, std::vector<std::uint32_t>& table) {
  // Without the table flag this succeeds and leaves the table empty, which the caller uses to
  // choose between local and global colours.
  if (!(flags & 0x80)) return true;
  // The low three bits give the size: 0 means 2 colours, 7 means 256.
  const std::size_t count = std::size_t{2} << (flags & 7);
  if (!reader.Has(count * 3)) return false;
  table.resize(count);
  for (std::uint32_t& colour : table) {
    const std::uint32_t red = reader.Byte(), green = reader.Byte(), blue = reader.Byte();
    // Table colours are fully opaque, which keeps black distinct from the 0 used for transparent
    // pixels.
    colour = 0xFF000000u | (red << 16) | (green << 8) | blue;
  }
  return true;
}

// LZW decoding of the image data into colour indexes; false when the codes are not a valid
// stream or end before every pixel has one.
bool DecodeLZW(const std::string& data, int minimumCodeSize, std::size_t pixels,
               std::vector<std::uint8_t>& indexes) {
  if (minimumCodeSize < 2 || minimumCodeSize > 8) return false;
  // The two codes after the literals are reserved, so with a minimum size of 2, clear is 4, end is
  // 5 and the first table entry is 6.
  const int clear = 1 << minimumCodeSize;
  const int end = clear + 1;
  // Entries are stored as chains: suffix holds an entry's last index and prefix the code of the
  // string before it. Strings are thus read backwards and turned round on the stack.
  std::array<std::uint16_t, 4096> prefix{};
  std::array<std::uint8_t, 4096> suffix{};
  std::array<std::uint8_t, 4097> stack{};
  for (int code = 0; code < clear; ++code) suffix[code] = static_cast<std::uint8_t>(code);
  int codeSize = minimumCodeSize + 1;
  int next = clear + 2;
  int previous = -1;
  std::uint8_t first = 0;
  std::uint32_t bits = 0;
  int bitCount = 0;
  std::size_t at = 0;
  indexes.clear();
  indexes.reserve(pixels);
  while (indexes.size() < pixels) {
    while (bitCount < codeSize) {
      if (at >= data.size()) return false;
      // Codes are packed from the low bit up. At most 11 bits are left over when a byte is added,
      // so 32 bits are ample.
      bits |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at++])) << bitCount;
      bitCount += 8;
    }
    const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
    bits >>= codeSize;
    bitCount -= codeSize;
    if (code == clear) {
      // Old entries need no wiping: codes above next are refused, so they cannot be reached before
      // being overwritten.
      codeSize = minimumCodeSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (code == end) return false;
    // The first code after a clear has no predecessor to extend, so it must be a literal and adds
    // no table entry.
    if (previous < 0) {
      if (code >= clear) return false;
      first = static_cast<std::uint8_t>(code);
      indexes.push_back(first);
      previous = code;
      continue;
    }
    if (code > next || (code == next && next >= 4096)) return false;
    int walk = code;
    std::size_t depth = 0;
    // The code about to be defined may already be used: its string is the previous one plus that
    // string's own first index. With a minimum size of 2, codes 4, 1, 6 give the indexes 1, 1, 1.
    if (code == next) {
      stack[depth++] = first;
      walk = previous;
    }
    while (walk >= clear) {
      if (depth >= stack.size() - 1) return false;
      stack[depth++] = suffix[walk];
      walk = prefix[walk];
    }
    stack[depth++] = static_cast<std::uint8_t>(walk);
    first = static_cast<std::uint8_t>(walk);
    while (depth > 0 && indexes.size() < pixels) indexes.push_back(stack[--depth]);
    // A full table stops growing and codes stay 12 bits wide until a clear. Before that the width
    // grows as next reaches the limit: at 8, codes go from 3 to 4 bits.
    if (next < 4096) {
      prefix[next] = static_cast<std::uint16_t>(previous);
      suffix[next] = first;
      ++next;
      if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    previous = code;
  }
  return true;
}

// The frame row a decoded row goes to: interlaced frames come in four passes.
std::int32_t InterlacedRow(std::int32_t row, std::int32_t height) {
  // Start and step of the four passes. For height 10 they hold 2, 1, 2 and 5 rows, so decoded row
  // 3 is the first of the third pass and lands on row 2.
  static constexpr std::array<std::pair<int, int>, 4> kPasses = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
  for (const auto& [start, step] : kPasses) {
    // The test on start keeps a pass that begins below a short frame at zero rows.
    const std::int32_t rows = start < height ? (height - start + step - 1) / step : 0;
    if (row < rows) return start + row * step;
    row -= rows;
  }
  return row;
}

}  // namespace

std::optional<TGIFFrame> DecodeGIFFirstFrame(std::string_view gif) {
  TReader reader(gif);
  // Six bytes of signature and seven of screen description, which covers the reads up to the
  // colour table.
  if (!reader.Has(13)) return std::nullopt;
  const std::string_view signature = reader.Take(6);
  if (signature != "GIF87a" && signature != "GIF89a") return std::nullopt;
  TGIFFrame frame;
  frame.Width = reader.Word();
  frame.Height = reader.Word();
  const std::uint8_t screenFlags = reader.Byte();
  reader.Byte();  // background colour
  reader.Byte();  // aspect ratio
  std::vector<std::uint32_t> globalTable;
  if (!ReadColourTable(reader, screenFlags, globalTable)) return std::nullopt;
  int transparent = -1;
  while (reader.Has(1)) {
    const std::uint8_t introducer = reader.Byte();
    if (introducer == 0x3B) return std::nullopt;  // trailer before any image
    if (introducer == 0x21) {
      if (!reader.Has(1)) return std::nullopt;
      const std::uint8_t label = reader.Byte();
      std::string block;
      // Reads the blocks of unknown extensions as well, since that is how the reader gets past
      // them.
      if (!reader.SubBlocks(&block)) return std::nullopt;
      // The lowest bit says whether a transparent colour is given, and the fourth byte is its
      // index. It holds for the image that follows unless a later extension of this kind replaces
      // it.
      if (label == 0xF9 && block.size() >= 4)
        transparent = (block[0] & 1) ? static_cast<std::uint8_t>(block[3]) : -1;
      continue;
    }
    if (introducer != 0x2C || !reader.Has(9)) return std::nullopt;
    const std::int32_t left = reader.Word(), top = reader.Word();
    const std::int32_t width = reader.Word(), height = reader.Word();
    const std::uint8_t imageFlags = reader.Byte();
    // A screen of size 0 takes the frame's size.
    if (frame.Width == 0 || frame.Height == 0) {
      frame.Width = left + width;
      frame.Height = top + height;
    }
    // Sizes are bounded before the pixel buffers are allocated, so a few header bytes cannot ask
    // for huge ones.
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Width > kMaxGIFSide ||
        frame.Height > kMaxGIFSide || width > kMaxGIFSide || height > kMaxGIFSide)
      return std::nullopt;
    std::vector<std::uint32_t> localTable;
    if (!ReadColourTable(reader, imageFlags, localTable)) return std::nullopt;
    const std::vector<std::uint32_t>& table = localTable.empty() ? globalTable : localTable;
    if (!reader.Has(1)) return std::nullopt;
    const int minimumCodeSize = reader.Byte();
    std::string data;
    if (!reader.SubBlocks(&data)) return std::nullopt;
    std::vector<std::uint8_t> indexes;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!DecodeLZW(data, minimumCodeSize, pixels, indexes)) return std::nullopt;
    // Starts fully transparent, so screen areas the frame does not cover stay that way.
    frame.Pixels.assign(static_cast<std::size_t>(frame.Width) * frame.Height, 0);
    for (std::int32_t row = 0; row < height; ++row) {
      const std::int32_t y = top + ((imageFlags & 0x40) ? InterlacedRow(row, height) : row);
      // Skips the row but goes on, because in an interlaced frame later rows can lie higher up.
      if (y >= frame.Height) continue;
      for (std::int32_t column = 0; column < width; ++column) {
        const std::int32_t x = left + column;
        if (x >= frame.Width) continue;
        const std::uint8_t index = indexes[static_cast<std::size_t>(row) * width + column];
        // An index beyond the table is drawn transparent instead of being read out of range.
        const std::uint32_t colour =
            index == transparent || index >= table.size() ? 0u : table[index];
        frame.Pixels[static_cast<std::size_t>(y) * frame.Width + x] = colour;
      }
    }
    return frame;
  }
  return std::nullopt;
}

}  // namespace halyard
