// The program's one base64 codec and its byte-array, text and stream helpers.
#include "util/ebBase64.h"

#include <array>

#include "core/Streams.h"
#include "core/Utf8.h"

namespace halyard {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr std::uint8_t kNotADigit = 255;

// 6-bit value of each byte; "=" reads as 0, every byte outside the alphabet as kNotADigit.
constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kNotADigit;
  for (std::uint8_t value = 0; value < 64; ++value)
    table[static_cast<unsigned char>(kAlphabet[value])] = value;
  table[static_cast<unsigned char>(kPad)] = 0;
  return table;
}
constexpr std::array<std::uint8_t, 256> kDecodeTable = MakeDecodeTable();

bool IsSkippedInBase64(char ch) {
  return ch == '\r' || ch == '\n' || ch == ' ';
}

// Hands out the 6-bit values of a validated text in order: skipped characters are passed over,
// "=" and the end of the text give 0.
class TBase64Reader {
 public:
  explicit TBase64Reader(std::string_view text) : FText(text) {}

  std::uint8_t Next() {
    while (FPos < FText.size()) {
      std::uint8_t value = kDecodeTable[static_cast<unsigned char>(FText[FPos++])];
      if (value != kNotADigit) return value;
    }
    return 0;
  }

 private:
  std::string_view FText;
  std::size_t FPos = 0;
};

std::string ReadStreamSizeFromPosition(TStream& stream) {
  std::int64_t size = stream.Size();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0) stream.ReadBuffer(bytes.data(), size);
  return bytes;
}

}  // namespace

std::string Base64EncodeBlock(const void* data, std::int64_t length) {
  if (length < 1 || data == nullptr) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::string result(static_cast<std::size_t>((length + 2) / 3 * 4), kPad);
  std::size_t out = 0;
  std::int64_t index = 0;
  for (; index + 3 <= length; index += 3) {
    std::uint8_t b0 = bytes[index], b1 = bytes[index + 1], b2 = bytes[index + 2];
    result[out++] = kAlphabet[b0 >> 2];
    result[out++] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    result[out++] = kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
    result[out++] = kAlphabet[b2 & 63];
  }
  std::int64_t rest = length - index;
  if (rest == 1) {
    std::uint8_t b0 = bytes[index];
    result[out++] = kAlphabet[b0 >> 2];
    result[out++] = kAlphabet[(b0 & 3) << 4];
  } else if (rest == 2) {
    std::uint8_t b0 = bytes[index], b1 = bytes[index + 1];
    result[out++] = kAlphabet[b0 >> 2];
    result[out++] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    result[out++] = kAlphabet[(b1 & 15) << 2];
  }
  return result;
}

std::string Base64Encode(const void* data, std::int64_t length) {
  return Base64EncodeBlock(data, length);
}

std::string Base64EncodeBytes(const std::vector<std::uint8_t>& bytes) {
  return Base64EncodeBlock(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

std::string Base64EncodeAnsi(std::string_view bytes) {
  return Base64EncodeBlock(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

std::string MimeBase64EncodeString(std::string_view text) {
  return Base64EncodeAnsi(text);
}

bool TryBase64DecodedLength(std::string_view text, std::int64_t& length) {
  length = 0;
  std::int64_t digits = 0;
  bool padSeen = false;
  for (char ch : text) {
    if (ch == kPad) {
      padSeen = true;
    } else if (IsSkippedInBase64(ch)) {
      continue;
    } else if (kDecodeTable[static_cast<unsigned char>(ch)] != kNotADigit) {
      if (padSeen) return false;
      ++digits;
    } else {
      return false;
    }
  }
  std::int64_t remainder = digits % 4;
  std::int64_t shortBy = remainder == 3 ? 1 : (remainder == 0 ? 0 : 2);
  length = 3 * ((digits + 3) / 4) - shortBy;
  return true;
}

std::int64_t Base64DecodedLength(std::string_view text) {
  std::int64_t length = 0;
  if (!TryBase64DecodedLength(text, length)) throw EBase64DecodeException(kBase64InvalidCharacter);
  return length;
}

void Base64DecodeBuffer(std::string_view text, void* data, std::int64_t length) {
  if (text.empty()) return;
  std::int64_t decodedLength = Base64DecodedLength(text);
  if (decodedLength != length) throw EBase64DecodeException(kBase64LengthMismatch);
  auto* out = static_cast<std::uint8_t*>(data);
  TBase64Reader reader(text);
  for (std::int64_t group = 0; group < decodedLength / 3; ++group) {
    std::uint8_t s1 = reader.Next(), s2 = reader.Next(), s3 = reader.Next(), s4 = reader.Next();
    *out++ = static_cast<std::uint8_t>((s1 << 2) | (s2 >> 4));
    *out++ = static_cast<std::uint8_t>(((s2 & 15) << 4) | (s3 >> 2));
    *out++ = static_cast<std::uint8_t>(((s3 & 3) << 6) | s4);
  }
  std::int64_t rest = decodedLength % 3;
  if (rest > 0) {
    std::uint8_t s1 = reader.Next(), s2 = reader.Next();
    *out++ = static_cast<std::uint8_t>((s1 << 2) | (s2 >> 4));
    if (rest == 2) {
      std::uint8_t s3 = reader.Next();
      *out++ = static_cast<std::uint8_t>(((s2 & 15) << 4) | (s3 >> 2));
    }
  }
}

std::vector<std::uint8_t> Base64DecodeBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Base64DecodedLength(text)));
  Base64DecodeBuffer(text, bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

std::string Base64DecodeAnsi(std::string_view text) {
  std::string bytes(static_cast<std::size_t>(Base64DecodedLength(text)), '\0');
  if (!bytes.empty())
    Base64DecodeBuffer(text, bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

std::string Base64DecodeString(std::string_view text) {
  return Utf8Sanitize(Base64DecodeAnsi(text));
}

std::string Base64EncodeByteArray(const std::vector<std::uint8_t>& bytes) {
  return Base64EncodeBytes(bytes);
}

std::string Base64EncodeString(std::string_view text) {
  return MimeBase64EncodeString(text);
}

std::string EncodeBase64Body(std::string_view text) {
  return MimeBase64EncodeString(text);
}

std::string Base64EncodeAnsiString(std::string_view bytes) {
  return Base64EncodeAnsi(bytes);
}

std::string Base64EncodeStream(TStream& stream) {
  return Base64EncodeAnsi(ReadStreamSizeFromPosition(stream));
}

std::string StreamToBase64(TStream& stream) {
  return Base64EncodeStream(stream);
}

std::vector<std::uint8_t> Base64DecodeToBytes(std::string_view text) {
  return Base64DecodeBytes(text);
}

std::string Base64DecodeToAnsiString(std::string_view text) {
  return Base64DecodeAnsi(text);
}

std::string Base64DecodeToString(std::string_view text) {
  return Base64DecodeString(text);
}

std::string Base64ToUTF8String(std::string_view text) {
  return Base64DecodeString(text);
}

void Base64DecodeToStream(std::string_view text, TStream& stream) {
  std::string bytes = Base64DecodeAnsi(text);
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

}  // namespace halyard
