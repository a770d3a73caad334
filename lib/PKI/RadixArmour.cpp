// Radix-64 armour: the encoder, the line-by-line decoder and the SHA-1 base64 digest.
#include "PKI/RadixArmour.h"

#include <algorithm>

#include "core/Exception.h"
#include "util/ebBase64.h"
#include "util/ebCRC.h"
#include "util/ebSHA1.h"

namespace halyard {

namespace {

// A character's position is its six-bit value, so this order and the ranges in Base64Value must
// stay in step.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kGroupsPerLine = 16;  // 64 characters
constexpr std::string_view kCRLF = "\r\n";
constexpr std::string_view kBeginPrefix = "-----BEGIN RADIX ";
constexpr std::string_view kEndPrefix = "-----END RADIX ";
// Without the trailing space of kEndPrefix, so once the CRC line has been read a shorter or
// damaged end line still closes the block.
constexpr std::string_view kEndAfterCRC = "-----END RADIX";

// The value of a base64 character, or -1 for anything outside the alphabet ("=" included).
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Writes one group of four characters for `count` bytes, 1 to 3; bytes past `count` are not read
// and show as "=". The single byte 0x4D becomes 0x4D0000, whose top two six-bit parts are 19 and
// 16, giving "TQ==".
void AppendGroup(std::string& out, const unsigned char* bytes, std::size_t count) {
  std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) << 16;
  if (count > 1) value |= static_cast<std::uint32_t>(bytes[1]) << 8;
  if (count > 2) value |= bytes[2];
  out += kAlphabet[(value >> 18) & 63];
  out += kAlphabet[(value >> 12) & 63];
  out += count > 1 ? kAlphabet[(value >> 6) & 63] : '=';
  out += count > 2 ? kAlphabet[value & 63] : '=';
}

// Decodes one armour line strictly: whole groups of four, padding only at the end of a group
// ("xx==" one byte, "xxx=" two). False for anything else.
bool DecodeLine(std::string_view line, std::string& out) {
  // An empty line passes and adds nothing. On failure, groups decoded earlier in the line stay in
  // `out`, so the caller has to discard it.
  if (line.size() % 4 != 0) return false;
  for (std::size_t at = 0; at < line.size(); at += 4) {
    int v0 = Base64Value(line[at]);
    int v1 = Base64Value(line[at + 1]);
    if (v0 < 0 || v1 < 0) return false;
    char c2 = line[at + 2];
    char c3 = line[at + 3];
    std::uint32_t value =
        (static_cast<std::uint32_t>(v0) << 18) | (static_cast<std::uint32_t>(v1) << 12);
    if (c2 == '=') {
      if (c3 != '=') return false;
      out += static_cast<char>(value >> 16);
      continue;
    }
    int v2 = Base64Value(c2);
    if (v2 < 0) return false;
    value |= static_cast<std::uint32_t>(v2) << 6;
    if (c3 == '=') {
      out += static_cast<char>(value >> 16);
      out += static_cast<char>((value >> 8) & 0xFF);
      continue;
    }
    int v3 = Base64Value(c3);
    if (v3 < 0) return false;
    value |= static_cast<std::uint32_t>(v3);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
  }
  return true;
}

// The text's lines; CR LF, LF and a lone CR each end a line, as in a string list.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // The views point into `text`, which must outlive them.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    if (c == '\r' || c == '\n') {
      lines.push_back(text.substr(start, at - start));
      // Steps over the LF of a CR LF pair. Counted apart, it would add an empty line after each
      // line, and RadixDecode takes an empty line as the end of the header or of the block.
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      start = ++at;
    } else {
      ++at;
    }
  }
  // Keeps a last line that has no line end; text that does end in one gets no extra empty line.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Drops trailing spaces, tabs and other control characters. The cast to unsigned char keeps bytes
// from 0x80 up from comparing as negative and being cut off too.
std::string_view TrimRightControls(std::string_view line) {
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.remove_suffix(1);
  return line;
}

}  // namespace

std::string RadixEncode(std::string_view data, std::string_view header) {
  if (data.empty()) return {};
  std::string out;
  out.reserve(data.size() * 2 + 128);
  out += kRadixBeginLine;
  out += kCRLF;
  if (!header.empty()) {
    out += header;
    out += kCRLF;
  }
  // Written even without a header, because RadixDecode looks for the first empty line to find
  // where the base64 starts.
  out += kCRLF;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  std::uint32_t crc = kCRC24Init;
  std::size_t groups = 0;
  for (std::size_t at = 0; at < data.size(); at += 3) {
    std::size_t count = std::min<std::size_t>(3, data.size() - at);
    // The CRC runs over the raw bytes, not over their base64 text, just as RadixDecode computes
    // it.
    crc = CRC24Update(crc, bytes + at, count);
    AppendGroup(out, bytes + at, count);
    ++groups;
    // Ends a line after 16 groups (48 bytes) or after the last group. The single condition stops a
    // double break: 48 bytes give one line, 49 give a second one holding four characters.
    if (groups % kGroupsPerLine == 0 || at + count >= data.size()) out += kCRLF;
  }
  const unsigned char crcBytes[3] = {static_cast<unsigned char>(crc >> 16),
                                     static_cast<unsigned char>(crc >> 8),
                                     static_cast<unsigned char>(crc)};
  // No base64 group starts with "=", so this first character alone tells the CRC line from a data
  // line.
  out += '=';
  AppendGroup(out, crcBytes, 3);
  out += kCRLF;
  out += kRadixEndLine;
  out += kCRLF;
  out += kCRLF;
  return out;
}

std::string RadixDecode(std::string_view text) {
  std::vector<std::string_view> lines = SplitLines(text);
  std::size_t begin = 0;
  while (begin < lines.size() && !lines[begin].starts_with(kBeginPrefix)) ++begin;
  // The first line with the prefix decides: if it is not exactly the begin line, no later one is
  // tried.
  if (begin == lines.size() || lines[begin] != kRadixBeginLine) return {};

  // The header ends at the first empty line, unless the end line comes first.
  std::size_t next = begin + 1;
  // If the end line or the end of the text comes before an empty line, `next` stays right behind
  // the begin line and everything there is read as base64.
  for (std::size_t at = begin + 1; at < lines.size(); ++at) {
    if (lines[at].starts_with(kEndPrefix)) break;
    if (lines[at].empty()) {
      next = at + 1;
      break;
    }
  }

  std::string bytes;
  bytes.reserve(text.size());
  std::uint32_t crc = kCRC24Init;
  std::uint32_t expected = 0;
  bool crcSeen = false;
  for (std::size_t at = next; at < lines.size(); ++at) {
    std::string_view line = TrimRightControls(lines[at]);
    if (line.empty()) {
      // After the CRC line an empty line closes the block, so a missing end line does no harm;
      // before it, the block counts as malformed.
      if (crcSeen) break;
      return {};
    }
    if (crcSeen && line.starts_with(kEndAfterCRC)) break;
    if (line.front() == '=') {
      std::string crcBytes;
      // "=" and one full group make five characters. A padded group decodes to fewer than three
      // bytes and is refused by the size test.
      if (line.size() != 5 || !DecodeLine(line.substr(1), crcBytes) || crcBytes.size() != 3)
        return {};
      expected = (static_cast<std::uint32_t>(static_cast<unsigned char>(crcBytes[0])) << 16) |
                 (static_cast<std::uint32_t>(static_cast<unsigned char>(crcBytes[1])) << 8) |
                 static_cast<unsigned char>(crcBytes[2]);
      crcSeen = true;
      continue;
    }
    // DecodeLine appends to `bytes`, so the old size marks where this line's bytes begin and each
    // byte enters the CRC once.
    std::size_t before = bytes.size();
    if (!DecodeLine(line, bytes)) return {};
    crc = CRC24Update(crc, bytes.data() + before, bytes.size() - before);
  }
  if (!crcSeen) return {};
  if (crc != expected) throw Exception(kRadixInvalidMessage);
  return bytes;
}

// The 20 digest bytes fill six whole groups and one of two bytes, so the text ends in a single
// "=".
std::string SHA1Base64(const std::vector<std::uint8_t>& data) {
  TSHA1Context context;
  context.Update(data.data(), data.size());
  TSHA1Digest digest = context.Finalize();
  return Base64EncodeBlock(digest.data(), static_cast<std::int64_t>(digest.size()));
}

}  // namespace halyard
