// The text side of reading ADL: file bytes to text, the choice of dialect with the rewriting an
// autodetected 1.2 text gets, and the ADL date format.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateUtils.h"
#include "core/FormatSettings.h"

namespace halyard::adl {

// "Autodetect" (any letter case) or the exact "1.1" or "1.2".
inline constexpr const char* kADLAutodetect = "Autodetect";
inline constexpr const char* kUnknownADLVersion = "Unknown ADL Version";

// The most ADL text read: far above any real archetype (the largest published ones are a few
// hundred kilobytes), low enough that a hostile text cannot take the process's memory.
inline constexpr std::size_t kMaxADLTextBytes = 16u * 1024u * 1024u;
inline constexpr const char* kADLTextTooLarge =
    "The archetype text is too large: %zu bytes, at most %zu are read";
// Raises Exception kADLTextTooLarge when `size` is past kMaxADLTextBytes.
void CheckADLTextSize(std::size_t size);
// The writer's side of the bound: an archetype whose text would be past it (the writer's line
// ends and indents can make a text that read larger than it was) is refused before it is written,
// so that nothing the program writes is refused when it is read again.
inline constexpr const char* kADLTextTooLargeToWrite =
    "The archetype text would be too large to be read again: %zu bytes, at most %zu are read";
// Raises Exception kADLTextTooLargeToWrite when `size` is past kMaxADLTextBytes.
void CheckWrittenADLSize(std::size_t size);

// File bytes to UTF-8 text: a UTF-8 or UTF-16 byte-order mark chooses the encoding and is
// dropped; without one the bytes are UTF-8 when they are valid UTF-8, else Latin-1. The text ends
// at its first NUL; CR LF and a lone CR become LF.
std::string DecodeADLBytes(std::string_view bytes);

// A file's text as DecodeADLBytes makes it; raises EFOpenError or EReadError first.
std::string ReadADLFileText(const std::string& fileName);

// The rewriting before an autodetected 1.2 parse: a leading byte-order mark read as single-byte
// text goes, every " = <>" becomes " = <\"\">", and every use_node line loses its "--" comment
// and trailing blanks (a path reads with or without a "/" after its last node). Every line keeps
// its own line end.
std::string PrepareADL12Text(std::string_view text);

// The dialect and the text to parse: a text holding the 1.1 marker (adl_version = <"1.1">) is
// 1.1; any other autodetected text is 1.2, rewritten by PrepareADL12Text when its first
// "language = <" comes before its first "definition". "1.1" and "1.2" are taken as given.
// Anything else raises Exception "Unknown ADL Version".
struct TADLDialectChoice {
  std::string Version;
  std::string Text;
};
TADLDialectChoice ChooseADLDialect(std::string_view text, std::string_view version);

// Sets the short date format "yyyy-mm-dd", the date separator "-", the short time format
// "hh:mm:ss" and the time separator ":"; every other field stays.
TFormatSettings& ADLFormatSettings(TFormatSettings& settings);

// The header's parenthesised fields, "(adl_version=1.4; uid=…; controlled)": the version (as a
// real is written, "1.4"; empty when the header names none) and every other field, trimmed, in
// order.
void ReadADLHeaderFields(std::string_view text, std::string& version,
                         std::vector<std::string>& fields);

// "yyyy-mm-dd", the same under every locale.
std::string ADLDateToStr(TDateTime date);

}  // namespace halyard::adl
