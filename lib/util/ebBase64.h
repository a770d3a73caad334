// The program's one base64 codec (RFC 4648 alphabet, "=" padding, no line breaks written, line
// breaks and blanks accepted when reading) and the helpers that move byte arrays, texts and
// streams through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/UtilExceptions.h"

namespace halyard {

class TStream;

inline constexpr const char* kBase64InvalidCharacter = "Invalid character in base64";
inline constexpr const char* kBase64LengthMismatch = "base64 decode length mismatch";

// ---------------------------------------------------------------------------------------------
// The codec

// The base64 text of `length` bytes: 4 * ceil(length / 3) characters; a length below 1 gives "".
std::string Base64EncodeBlock(const void* data, std::int64_t length);
std::string Base64Encode(const void* data, std::int64_t length);
std::string Base64EncodeBytes(const std::vector<std::uint8_t>& bytes);
// The bytes of an 8-bit string as they are stored.
std::string Base64EncodeAnsi(std::string_view bytes);
// The UTF-8 bytes of a text (no byte-order mark).
std::string MimeBase64EncodeString(std::string_view text);

// The number of bytes the text decodes to. Carriage returns, line feeds and blanks are skipped;
// pads are not required ("QQ" and "QQ==" are both one byte). False for any other character
// outside the alphabet and for an alphabet character after a "=".
bool TryBase64DecodedLength(std::string_view text, std::int64_t& length);
// Raises EBase64DecodeException "Invalid character in base64" where the Try form fails.
std::int64_t Base64DecodedLength(std::string_view text);
// Decodes into the caller's buffer, which must be exactly Base64DecodedLength(text) bytes long
// (else "base64 decode length mismatch", raised before anything is written). An empty text
// writes nothing whatever the length.
void Base64DecodeBuffer(std::string_view text, void* data, std::int64_t length);
std::vector<std::uint8_t> Base64DecodeBytes(std::string_view text);
// The decoded bytes as an 8-bit string, unconverted.
std::string Base64DecodeAnsi(std::string_view text);
// The decoded bytes read as UTF-8; ill-formed sequences become U+FFFD.
std::string Base64DecodeString(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Byte arrays, texts and streams

std::string Base64EncodeByteArray(const std::vector<std::uint8_t>& bytes);
// The base64 text of the UTF-8 bytes of `text`; "" for an empty text.
std::string Base64EncodeString(std::string_view text);
// The same, as the mail senders name it for message bodies.
std::string EncodeBase64Body(std::string_view text);
std::string Base64EncodeAnsiString(std::string_view bytes);
// Reads as many bytes as the stream's size from its current position and encodes them, so a
// stream not at position 0 fails with the stream's read error. "" for an empty stream.
std::string Base64EncodeStream(TStream& stream);
std::string StreamToBase64(TStream& stream);

std::vector<std::uint8_t> Base64DecodeToBytes(std::string_view text);
std::string Base64DecodeToAnsiString(std::string_view text);
// The decoded bytes read as UTF-8 text.
std::string Base64DecodeToString(std::string_view text);
std::string Base64ToUTF8String(std::string_view text);
// Writes the decoded bytes into the stream at its position.
void Base64DecodeToStream(std::string_view text, TStream& stream);

}  // namespace halyard
