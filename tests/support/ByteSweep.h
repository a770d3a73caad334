// The byte sweep of a stored file: from one small valid file, every way a cut write, a flipped
// byte or a hand edit could damage it (every truncation point, every byte turned into each
// separator and escape character, an escape put before every separator), and the oracle that
// says, from the file alone, which of its records a store must still have after taking it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

struct TByteVariant {
  std::string Name;  // what was done, for the test's trace ("cut at 17", "byte 4 to '|'")
  std::string Bytes;
};

// The characters that give a file its shape: the record and field separators of the format and
// its escape character (none for a format without one).
struct TByteAlphabet {
  std::string Separators;
  char Escape = 0;
};

// The separators and escape of an ER7 file with the standard delimiters.
TByteAlphabet ER7Alphabet();

// The variants of `valid`: every cut (lengths 0 to size-1); every byte turned into each
// separator and the escape (where it is another byte); with `escapes`, the escape put before
// every separator. Without `escapes` (the sweep of files that are no records text) only cuts and
// flips.
std::vector<TByteVariant> ByteSweepVariants(const std::string& valid, const TByteAlphabet& alphabet,
                                            bool escapes = true);

// Files of other kinds found in a store's place (a picture, an archive, another program's binary,
// text in UTF-16, a line of another store's records), each its header and some content.
std::vector<TByteVariant> OtherKindFiles();

// Runs `check` once for each variant, on up to four threads (a store's sweep does file work for
// each of thousands of variants): `check` must keep to folders of its own. GoogleTest's
// assertions may be used in it; SCOPED_TRACE(variant.Name) names the variant.
void ForEachVariant(const std::vector<TByteVariant>& variants,
                    const std::function<void(const TByteVariant&)>& check);

// The records of `original` (its lines split at `recordEnd`, those `isRecord` accepts) that
// `variant` still holds whole: as a line of its own, ended by `recordEnd` or by the file's end.
std::vector<std::string> WholeRecords(const std::string& original, const std::string& variant,
                                      char recordEnd,
                                      const std::function<bool(std::string_view)>& isRecord);

// The whole records of `variant` that neither `readBack` (what the store holds, one record a
// string) nor any of `keptCopies` (the bytes of the files set aside) holds: what a store lost.
std::vector<std::string> LostRecords(const std::vector<std::string>& whole,
                                     const std::vector<std::string>& readBack,
                                     const std::vector<std::string>& keptCopies, char recordEnd);

// The contents of the files of `folder` whose names begin with `name` and are not `name`
// itself: the copies a store kept beside its file.
std::vector<std::string> KeptCopiesBeside(const std::string& folder, const std::string& name);

}  // namespace halyard
