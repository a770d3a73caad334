// The metadata block of a GELLO text kept in the decision-support repository: a top-level
// declaration `metadata` whose value is a tuple literal (identifier, title, version, revision,
// purpose, author, date, keywords), compiled with the GELLO compiler, validated, and turned into
// the repository's index item.
#pragma once

#include <string>

#include "cds/CdsExceptions.h"
#include "core/StringList.h"
#include "ocl/OCLIntf.h"

namespace halyard {

inline constexpr const char* kMetadataSyntaxError = "syntax error parsing gello metadata (";
inline constexpr const char* kMetadataParseFailed =
    "unable to parse metadata from gello due to syntax errors. ";
inline constexpr const char* kMetadataValidationErrors = "Validation errors:";
inline constexpr const char* kMetadataMissingValue = "metadata value does not exist for \"%s\"";
inline constexpr const char* kMetadataWrongType = "metadata value type is wrong for \"%s\". expected %s, got %s";
inline constexpr const char* kMetadataRevisionAuto =
    "metadata value \"revision\" must be \"auto\" or a positive integer";

class TGelloMetadataHandler {
 public:
  // The value of the text's `metadata` tuple, or null when the text has none (no declaration of
  // that name, or a value that is no tuple literal). Raises EGelloMetadataException when the
  // text does not compile ("syntax error parsing gello metadata (" or "unable to parse metadata
  // from gello due to syntax errors. " with the compiler's messages) or the block is invalid
  // ("Validation errors:" and one line per problem, after any compiler messages).
  static TRef<IOCLAny> BuildMetaData(const std::string& gelloCode);
  // Appends one message per problem; true when this call added none.
  static bool ValidateMetaData(const TRef<IOCLAny>& metadata, TStringList& errors);
};

}  // namespace halyard
