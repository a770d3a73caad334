// The program's free routines on text (splitting, tokens, finding, tests, filters, case, padding,
// replacing, joining, number words, address lines, line extraction) and on files and streams
// (file-name helpers, whole-file reads and writes, text to and from streams in an encoding).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Encoding.h"
#include "util/UtilExceptions.h"
#include "util/ebStringBuffer.h"

// Conventions of the unit: text is UTF-8; positions are 1-based byte positions and 0 means "not
// found". Letters, digits and case are ASCII only. A `char` parameter named Ch is one ASCII
// character; a string parameter named Chars is a set of characters (code points). Widths and pad
// lengths count code points.

namespace halyard {

class TStringList;
class TStream;

// ---------------------------------------------------------------------------------------------
// Splitting and tokens
// The split routines always assign all their out-parameters.

// pos below 1: left = s, right = "" and false; else left = the text before pos, right = the text
// from pos + delimLen on, and true.
bool SplitAt(std::string_view s, int pos, int delimLen, std::string& left, std::string& right);
// At the first occurrence of `sep`.
bool SplitAtText(std::string_view s, std::string_view sep, std::string& left, std::string& right);
// At the last occurrence of `sep` (left = s, right = "" when absent).
bool SplitAtLastText(std::string_view s, std::string_view sep, std::string& left,
                     std::string& right);
// At the first and second occurrence; true only when both were found.
bool SplitInThree(std::string_view s, std::string_view sep, std::string& a, std::string& b,
                  std::string& c);
bool SplitInFour(std::string_view s, std::string_view sep, std::string& a, std::string& b,
                 std::string& c, std::string& d);
// Returns `s` up to the first `delim` and deletes that part and the delimiter from `s`; without
// `delim` returns all of `s` and empties it.
std::string FetchToken(std::string& s, char delim);
std::string FetchTokenText(std::string& s, std::string_view sep);
// Clears the list, then adds FetchToken results until `s` is empty ("a,b," gives "a", "b").
void SplitToList(std::string_view s, char delim, TStringList* list);
void SplitToList(char delim, std::string_view s, TStringList* list);
void SplitToListAtText(std::string_view s, std::string_view sep, TStringList* list);
// Appends the pieces between any characters of `delims`, empty pieces and the last one included.
void SplitByDelimiters(std::string_view s, std::string_view delims, TStringList& list);

// ---------------------------------------------------------------------------------------------
// Finding and extracting

// `s` up to the first / last `ch` (or `sub`); `s` itself when absent.
std::string TextBeforeChar(char ch, std::string_view s);
std::string TextBeforeLastChar(char ch, std::string_view s);
std::string TextBeforeStr(std::string_view sub, std::string_view s);
std::string TextBeforeEquals(std::string_view s);
// The text after the first `ch`; "" when absent.
std::string TextAfterChar(char ch, std::string_view s);
// The text after the last `ch`; `s` itself when absent.
std::string TextAfterLastChar(char ch, std::string_view s);
std::string TextAfterDot(std::string_view s);
std::string TextAfterEquals(std::string_view s);
// Position of the last (possibly overlapping) occurrence of `sub`; 0 when absent.
int LastPosOf(std::string_view sub, std::string_view s);
// Occurrences of the one character `ch` holds; asserts that it holds exactly one.
int CountCharOccurrences(std::string_view s, std::string_view ch);
// `s` up to the first CR or LF.
std::string FirstLineOf(std::string_view s);
std::string FirstLineTrimmed(std::string_view s);
// The first `n` lines with their breaks (CR LF or LF; a lone CR is no break).
std::string FirstLines(std::string_view s, int n);
// The whole line holding 1-based `pos`, without its terminators. Raises
// EExtractLineFromStringPosIsOutOfRange or EExtractLineFromStringPosIsLineTerminator.
std::string ExtractLineFromString(std::string_view s, int pos);

// ---------------------------------------------------------------------------------------------
// Tests

bool StartsWithText(std::string_view s, std::string_view prefix, bool caseSensitive);
bool EndsWithStr(std::string_view s, std::string_view suffix);
// `sub` occurs at 1-based `pos`, ASCII letters compared without case.
bool SameTextAt(std::string_view sub, std::string_view s, int pos);
bool MatchesAnyString(std::string_view s, const std::vector<std::string>& items,
                      bool caseSensitive);
bool ContainsAnyChar(std::string_view s, std::string_view chars);
bool ContainsAsciiLetter(std::string_view s);
// False with `badChar` = the first code point outside the set.
bool AllCharsInSet(std::string_view s, const TCharSet& charSet, char32_t& badChar);
bool IsAllLetters(std::string_view s);
bool IsAllDigits(std::string_view s);
bool IsNumericText(std::string_view s, bool allowEmpty);
bool IsDigitsDotsSpaces(std::string_view s);
// The first character, upper-cased, is '1', 'J', 'Y' or 'T'.
bool IsTrueText(std::string_view s);
// Holds a character other than an ASCII letter, space, apostrophe or hyphen.
bool HasInvalidNameChars(std::string_view s);

// ---------------------------------------------------------------------------------------------
// Character filters

std::string DigitsOnly(std::string_view s);
std::string NumericCharsOnly(std::string_view s);
std::string DialableCharsOnly(std::string_view s);
// Digits, and '-' when it is the first character.
std::string ExtractSignedDigits(std::string_view s);
std::string ExtractLetters(std::string_view s);
std::string HexDigitsOnly(std::string_view s);
// Letters and digits; a space becomes `spaceChar` when `keepSpaces`, else it is dropped.
std::string AlphaNumericOnly(std::string_view s, bool keepSpaces, char spaceChar);
// Characters 9 to 127.
std::string KeepAsciiText(std::string_view s);
std::string KeepCharsInSet(std::string_view s, const TCharSet& charSet);
std::string KeepEmailAddressChars(std::string_view s);
// Printable ASCII without space, '!', '"' and backslash (AS2-From and AS2-To names).
std::string KeepAS2NameChars(std::string_view s);
// Drops every character that occurs in `chars`.
std::string StripChars(std::string_view s, std::string_view chars);
std::string RemoveChars(std::string_view s, std::string_view chars);
std::string RemoveSpaces(std::string_view s);

// ---------------------------------------------------------------------------------------------
// Collapsing

// Each run of `ch` becomes one.
std::string CollapseDoubledChar(std::string_view s, char ch);
std::string CollapseDoubledBackslashes(std::string_view s);
// Trims, and reduces each run of spaces and tabs to its first character.
std::string CollapseWhitespace(std::string_view s);

// ---------------------------------------------------------------------------------------------
// Case

char UpperCaseAsciiChar(char c);
char LowerCaseAsciiChar(char c);
// Upper-cases the first letter of each word, lower-cases the others.
std::string ProperCase(std::string_view s);
std::string CapitaliseFirst(std::string_view s, bool doTrim);
std::string CleanTitleCase(std::string_view s);
// QLD_PATH_ID gives "Qld Path ID".
std::string UnderscoreNameToTitle(std::string_view s);
// "PatientName" gives "Patient Name".
std::string SplitCamelCase(std::string_view s);

// ---------------------------------------------------------------------------------------------
// Trimming, padding and affixes

std::string TrimLeadingSpaces(std::string_view s);
std::string TrimTrailingSpaces(std::string_view s);
std::string TrimTrailingLineBreaks(std::string_view s);
std::string TrimTrailingChar(std::string_view s, char ch);
std::string StripLeadingChar(std::string_view s, char ch);
std::string TrimChar(std::string_view s, char ch);
std::string TrimTrailingChars(std::string_view s, std::string_view chars);
std::string RemoveTrailingRepeats(std::string_view s, std::string_view sub);
// Prefix or append `ch` until `s` is `len` code points long; a longer `s` is unchanged.
std::string PadLeft(std::string_view s, int len, char ch);
std::string PadRightChar(std::string_view s, int len, char ch);
std::string PadLeftZeros(std::string_view s, int len);
std::string PadRightSpaces(std::string_view s, int len);
std::string RepeatChar(int count, char ch);
std::string Spaces(int count);
// `s` with `ch` appended unless it ends with it; "" stays "".
std::string IncludeTrailingChar(std::string_view s, char ch);
std::string IncludeTrailingBackslash(std::string_view s);
std::string RemovePrefix(std::string_view s, std::string_view prefix);
std::string RemoveSuffix(std::string_view s, std::string_view suffix);
std::string EnsurePrefix(std::string_view s, std::string_view prefix);
// Drops one trailing '/' or backslash, then puts '/' in front of a non-empty result.
std::string NormalizeURLPath(std::string_view s);

// ---------------------------------------------------------------------------------------------
// Replacing and escaping

std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText);
std::string ReplaceChar(std::string_view s, char oldCh, char newCh);
// Every character that occurs in `chars` becomes `newCh`.
std::string ReplaceChars(std::string_view s, std::string_view chars, char newCh);
// Every CR, then every LF, replaced by `replacement`.
std::string ReplaceLineBreakChars(std::string_view s, std::string_view replacement);
std::string RemoveFirstTextIgnoreCase(std::string_view s, std::string_view sub, bool& found);
// Characters 0-31, '%', '=', '[' and ']' become "%XX" (a=b gives a%3Db).
std::string PercentEscapeKey(std::string_view s);

// ---------------------------------------------------------------------------------------------
// Joining

std::string JoinStrings(const TStringList* list, std::string_view sep);
// "a, b and c".
std::string JoinWithAnd(const TStringList* list);
std::string JoinStringArray(const std::vector<std::string>& items, std::string_view sep,
                            bool skipEmpty);

// ---------------------------------------------------------------------------------------------
// Conversions and words

std::string BoolToUpperText(bool b);
int StrToIntDefault(std::string_view s, int defaultValue);
// names[value], or names[0] when `value` is outside the names ("" when there are none).
std::string SafeEnumName(int value, std::span<const char* const> names);
// "" for 1, "s" for any other count.
std::string PluralSuffix(std::int64_t count);
// English words for 0 to 999999 ("Twelve Thousand Three Hundred Forty Five"); raises
// EQDException outside that range.
std::string ConvertIntegerToWords(int n);
// "1.5 KB" with up to `decimals` decimals, binary units B, KB, MB, GB, TB.
std::string FormatByteSize(std::int64_t size, int decimals);
// The check-digit alphabet character of the low five bits of `v` (no I, M, N, O).
char CheckDigitChar(int v);
// Clears the list and adds "January" to "December" with the month number as each item's object.
void FillMonthNames(TStringList* list);
// A small RTF document "Link to File:" followed by the caller's RTF hyperlink fragment.
std::string FileLinkRTF(std::string_view linkRTF);

// ---------------------------------------------------------------------------------------------
// Address lines

// A street address in display form: "12 main st, st kilda" gives "12 Main St St Kilda".
std::string FormatAddressLine(std::string_view s);
// The expansion of a street-type abbreviation ("RD" gives "Road"), or `word` itself.
std::string ExpandStreetType(std::string_view word);

// ---------------------------------------------------------------------------------------------
// File names

// The folder part of a path with its trailing '/'; "" when there is none.
std::string ExtractFilePath(std::string_view path);
// The part after the last '/'.
std::string ExtractFileName(std::string_view path);
// The file name's extension with its dot ("" when none).
std::string ExtractFileExt(std::string_view path);
// Replaces the file name's extension (from its last dot) by `ext`, which carries its own dot.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// Replaces or adds the file name's extension ("." + ext). An empty `ext` cuts the file name before
// its first dot; the folders of the path are never cut.
std::string SetFileExtension(std::string_view fileName, std::string_view ext);
std::string ExtractFileNameWithoutExt(std::string_view path);
// `folder` with a trailing '/' ensured, then `name`.
std::string JoinPath(std::string_view folder, std::string_view name);
// Removes control characters 0-31 and " < > : / \ | ? *.
std::string RemoveInvalidFileNameChars(std::string_view s);
std::string RemoveInvalidFileNameCharsAndSpaces(std::string_view s);
// '<' becomes '[', '>' becomes ']', then RemoveInvalidFileNameChars.
std::string MakeSafeFileName(std::string_view s);

// ---------------------------------------------------------------------------------------------
// Whole files
// Failures to open, create, read or write raise the stream exceptions of core/Streams.h.

// Decoded by its byte-order mark, else by `encoding` (Windows-1252 when none).
std::string LoadFileToString(const std::string& fileName,
                             std::optional<TTextEncoding> encoding = std::nullopt);
std::vector<std::uint8_t> LoadFileToBytes(const std::string& fileName);
std::string LoadFileToAnsiString(const std::string& fileName);
// Creates or truncates the file and writes `s` in `encoding` (UTF-8 when none), without a
// byte-order mark.
void SaveStringToFile(const std::string& fileName, std::string_view s,
                      std::optional<TTextEncoding> encoding = std::nullopt);
void WriteAnsiStringToFile(const std::string& fileName, std::string_view s);
void SaveBytesToFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes);

// ---------------------------------------------------------------------------------------------
// Streams

// Empties the stream and writes `s` in `encoding` (UTF-8 when none) without a byte-order mark;
// the position ends after the text.
void StringToStream(std::string_view s, TStream& stream,
                    std::optional<TTextEncoding> encoding = std::nullopt);
// A string stream's own text; any other stream read from its start, decoded by its byte-order mark
// or else by `encoding` (Windows-1252 when none).
std::string StreamToString(TStream& stream, std::optional<TTextEncoding> encoding = std::nullopt);
std::vector<std::uint8_t> StreamToBytes(TStream& stream);

}  // namespace halyard
