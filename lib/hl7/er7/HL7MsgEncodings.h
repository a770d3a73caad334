// The MSH-18 character-set names and the encodings they stand for, and the rules that decide
// whether a message's MSH-18 must change for a target encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Encoding.h"

namespace halyard {

// An encoding of message bytes, or none (not given / not known).
using THL7Encoding = std::optional<TTextEncoding>;

inline constexpr const char* kHL7CharsetASCII = "ASCII";
inline constexpr const char* kHL7Charset8859_1 = "8859/1";
inline constexpr const char* kHL7CharsetWindows1252 = "Windows-1252";
inline constexpr const char* kHL7CharsetUTF8 = "UNICODE UTF-8";
inline constexpr const char* kUnsupportedEncodingType = "Unsupported encoding type";

// The MSH-18 name of an encoding: none gives empty text; UTF-16 raises Exception "Unsupported
// encoding type".
std::string EncodingToHL7CharacterSet(THL7Encoding encoding);
// The encoding an MSH-18 name stands for when a message is written: exact names, empty text is
// ASCII, any other text UTF-8.
TTextEncoding HL7CharacterSetToEncoding(std::string_view name);
// The encoding an MSH-18 name stands for when ASCII bytes are read: names compared without
// regard to case, "UTF-8" and "UTF8" accepted, any other name the system ANSI code page.
TTextEncoding HL7InputCharacterSetToEncoding(std::string_view name);

// The encoding received message bytes are read in by the character set their own MSH-18 names
// (the first MSH's, as written, its first component): UTF-8 and ISO-8859-1 as named (the names
// taken as HL7InputCharacterSetToEncoding takes them); none, "ASCII", "Windows-1252", any other
// name, and bytes named UTF-8 that are not UTF-8, Windows-1252.
TTextEncoding HL7ReceivedBytesEncoding(std::string_view bytes);

bool IsHL7TargetEncodingASubsetOfCurrent(std::string_view currentHL7Encoding,
                                         std::string_view hl7Encoding);
bool IsHL7CurrentEncodingASubsetOfTarget(std::string_view currentHL7Encoding,
                                         std::string_view hl7Encoding);

}  // namespace halyard
