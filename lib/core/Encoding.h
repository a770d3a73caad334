// Conversion between the program's UTF-8 text and the byte encodings of files and peers: ASCII,
// Windows-1252 (the system ANSI code page), ISO 8859-1, UTF-8 and UTF-16; byte-order marks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halyard {

enum TTextEncoding { teASCII, teWindows1252, teLatin1, teUTF8, teUTF16LE, teUTF16BE };

// The encoding that stands for the system ANSI code page.
inline constexpr TTextEncoding teANSI = teWindows1252;

// The character written in place of one that the target encoding cannot represent.
inline constexpr char kEncodingSubstitute = '?';

// The registered charset name: "US-ASCII", "windows-1252", "ISO-8859-1", "UTF-8", "UTF-16LE",
// "UTF-16BE".
std::string EncodingName(TTextEncoding encoding);
// Recognises the registered names and their common aliases ("ascii", "cp1252", "latin1",
// "utf8", "ucs-2"...), ignoring case; false for anything else.
bool TryEncodingFromName(std::string_view name, TTextEncoding& encoding);

// UTF-8 text to bytes. Characters the target cannot represent become '?'; ill-formed UTF-8 in
// the input becomes U+FFFD first (so '?' in the single-byte encodings).
std::string EncodeText(std::string_view utf8, TTextEncoding encoding);
// As EncodeText, but raises EEncodingError at the first character that cannot be represented
// or ill-formed input sequence.
std::string EncodeTextStrict(std::string_view utf8, TTextEncoding encoding);

// Bytes to UTF-8 text. ASCII bytes 0x80 and above become '?'; ill-formed UTF-8, unpaired UTF-16
// surrogates and a trailing odd UTF-16 byte become U+FFFD. A byte-order mark is not removed.
std::string DecodeText(std::string_view bytes, TTextEncoding encoding);
// As DecodeText, but raises EEncodingError at the first byte that is not valid in `encoding`.
std::string DecodeTextStrict(std::string_view bytes, TTextEncoding encoding);

// UTF-16 in native code units. Ill-formed UTF-8 and unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Whether every byte is below 0x80: ASCII, read alike in every single-byte encoding and UTF-8.
bool IsASCIIBytes(std::string_view bytes);

// The Unicode character of a Windows-1252 byte. The five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, as Windows maps them,
// so that every byte survives a round trip.
char32_t Windows1252ToCodePoint(unsigned char byte);
// The Windows-1252 byte of a character; false when it has none.
bool CodePointToWindows1252(char32_t codePoint, unsigned char& byte);

// Looks for a byte-order mark (UTF-8 EF BB BF, UTF-16 LE FF FE, UTF-16 BE FE FF) at the start of
// `bytes`. Returns its length and sets `encoding`; returns 0 and leaves `encoding` as it was when
// there is none, so the caller presets the default.
std::size_t DetectBOM(std::string_view bytes, TTextEncoding& encoding);
// The byte-order mark of an encoding; empty for the single-byte encodings.
std::string GetBOM(TTextEncoding encoding);
// Decodes a whole file's bytes: a byte-order mark selects the encoding and is dropped, otherwise
// `defaultEncoding` applies. `detected` (when given) receives the encoding used.
std::string DecodeBufferText(std::string_view bytes, TTextEncoding defaultEncoding,
                             TTextEncoding* detected = nullptr);

}  // namespace halyard
