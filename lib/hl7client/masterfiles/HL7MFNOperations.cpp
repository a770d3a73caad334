// The master-file update operations read from their table.
#include "hl7client/masterfiles/HL7MFNOperations.h"

#include <map>

#include "core/Exception.h"
#include "core/SysUtils.h"

namespace halyard {

// Turns the text returned by MFNOperationsTable into typed rows and finds them by name.
// ReadTabbedTable cuts the text into cells, ReadRow converts each line of cells into a
// TMFNOperation, and MFNOperations keeps the result for the life of the process. MFNOperation
// searches an index of pointers into that list. Parsing happens once, on first use, and a cell
// that cannot be understood ends in TableFault rather than in a partly filled row.
std::string_view MFNOperationsTable();

namespace {

// Callers rely on this not returning: MessageTypeNamed has no return statement after its call.
[[noreturn]] void TableFault(const std::string& text) {
  AssertionFailed(("mfn_operations.tsv: " + text).c_str(), __FILE__, __LINE__);
}

// The order must match the table's columns from left to right. colCount stays last because ReadRow
// compares the cell count with it.
enum TColumn { colOperation, colTrigger, colMFI1, colMFI3, colMFE1, colKey, colRecords, colSends,
               colPrefix, colChecks, colCount };

// Empty text gives no parts, not one empty part, so a "-" cell becomes an empty Key, Records or
// Checks list. Empty parts inside other text are kept: "a,,b" gives "a", "" and "b".
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

THL7MessageType MessageTypeNamed(const std::string& name) {
  static const std::pair<const char*, THL7MessageType> kTypes[] = {
      {"mtORU_R", THL7MessageType::mtORU_R},   {"mtORU_W", THL7MessageType::mtORU_W},
      {"mtSTF", THL7MessageType::mtSTF},       {"mtMASTER", THL7MessageType::mtMASTER},
      {"mtPKISTF", THL7MessageType::mtPKISTF}, {"mtSelf_Or_Server", THL7MessageType::mtSelf_Or_Server}};
  for (const auto& [text, type] : kTypes)
    if (name == text) return type;
  TableFault("unknown message type " + name);
}

TMFNOperation ReadRow(const std::vector<std::string>& cells) {
  if (cells.size() != colCount)
    TableFault("the row of " + cells[0] + " does not have " + std::to_string(colCount) +
               " columns");
  TMFNOperation row;
  row.Operation = cells[colOperation];
  row.Trigger = cells[colTrigger];
  row.MFI1 = cells[colMFI1];
  row.MFI3 = cells[colMFI3];
  row.MFE1 = cells[colMFE1];
  row.Key = Split(cells[colKey], '^');
  row.Records = Split(cells[colRecords], ',');
  const std::string& sends = cells[colSends];
  if (sends == "built") {
    row.Sends = TMFNSendKind::Built;
  } else if (sends == "text") {
    row.Sends = TMFNSendKind::Text;
  } else if (sends == "append") {
    row.Sends = TMFNSendKind::Append;
  } else {
    // For example, "mtSTF DEFAULT" gives the type mtSTF and the destination DEFAULT. With "$ $"
    // MessageType stays unset and Destination holds "$", which leaves both to the caller. A
    // doubled space makes three parts and fails.
    const std::vector<std::string> parts = Split(sends, ' ');
    if (parts.size() != 2) TableFault(row.Operation + " sends " + sends);
    row.Sends = TMFNSendKind::Execute;
    if (parts[0] != kFromCaller) row.MessageType = MessageTypeNamed(parts[0]);
    row.Destination = parts[1];
  }
  // An unset Prefix differs from an empty one: it tells the builder to keep the prefix it already
  // has.
  if (!cells[colPrefix].empty()) row.Prefix = cells[colPrefix];
  for (const std::string& check : Split(cells[colChecks], ';')) {
    // The first "=" or "~" separates argument from text, so the text may contain either sign
    // later: "a=b~c" gives argument "a", text "b~c" and Trimmed false.
    const std::size_t at = check.find_first_of("=~");
    if (at == std::string::npos) TableFault(row.Operation + " check " + check);
    row.Checks.push_back({check.substr(0, at), check.substr(at + 1), check[at] == '~'});
  }
  return row;
}

}  // namespace

std::vector<std::vector<std::string>> ReadTabbedTable(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  bool header = true;
  for (const std::string& line : Split(std::string(text), '\n')) {
    // Skipping blank lines also guarantees at least one cell per row, which ReadRow needs when it
    // names the row in a fault.
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> cells = Split(line, '\t');
    for (std::string& cell : cells)
      if (cell == "-") cell.clear();
    rows.push_back(std::move(cells));
  }
  return rows;
}

const std::vector<TMFNOperation>& MFNOperations() {
  static const std::vector<TMFNOperation> rows = [] {
    std::vector<TMFNOperation> read;
    for (const std::vector<std::string>& cells : ReadTabbedTable(MFNOperationsTable()))
      read.push_back(ReadRow(cells));
    return read;
  }();
  return rows;
}

const TMFNOperation& MFNOperation(std::string_view operation) {
  static const std::map<std::string, const TMFNOperation*, std::less<>> byName = [] {
    std::map<std::string, const TMFNOperation*, std::less<>> index;
    // The pointers stay valid because the static list is never changed after it is built. If a
    // name occurs twice, emplace keeps the first row.
    for (const TMFNOperation& row : MFNOperations()) index.emplace(row.Operation, &row);
    return index;
  }();
  const auto found = byName.find(operation);
  if (found == byName.end()) TableFault("no row for " + std::string(operation));
  return *found->second;
}

}  // namespace halyard
