// The master-file update operations as data: one row of tables/mfn_operations.tsv per
// operation of TMFNCreate, with the literal values its message carries. The builder takes its
// literals from here; the tests walk the same rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ebobj/HL7MessageType.h"

namespace halyard {

inline constexpr const char* kFromCaller = "$";

enum class TMFNSendKind { Execute, Built, Text, Append };

// One argument check: an empty argument fails the assertion Text, or (Trimmed) an argument blank
// after trimming raises EHL7ValidationError Text.
struct TMFNCheck {
  std::string Argument;
  std::string Text;
  bool Trimmed = false;
};

struct TMFNOperation {
  std::string Operation;
  std::string Trigger;          // MSH-9.2; empty for the appending operations
  std::string MFI1;             // "$": supplied by the operation
  std::string MFI3;             // empty: MFI-3 stays empty
  std::string MFE1;             // "$": the caller's code; empty: no MFE
  std::vector<std::string> Key; // MFE-4 components; "$" supplied by the operation; empty: none
  std::vector<std::string> Records;
  TMFNSendKind Sends = TMFNSendKind::Built;
  std::optional<THL7MessageType> MessageType;  // empty: the caller's
  std::string Destination;                     // "DEFAULT" or "$" (the caller's)
  std::optional<std::string> Prefix;           // empty: the component keeps its prefix
  std::vector<TMFNCheck> Checks;
};

// Every row in table order; a malformed table fails an assertion naming the line.
const std::vector<TMFNOperation>& MFNOperations();
// The row of `operation`; an unknown name fails an assertion.
const TMFNOperation& MFNOperation(std::string_view operation);

// The rows of a tab-separated table with "#" comment lines and a header line, each split at
// tabs; "-" reads as an empty cell.
std::vector<std::vector<std::string>> ReadTabbedTable(std::string_view text);

}  // namespace halyard
