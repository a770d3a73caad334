// Drug-database reply rows for page tests, written by column name: the column numbers come from
// the record table the reply reader is generated from, so a fixture names fields, not positions.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace halyard {

using TMimsFields = std::vector<std::pair<std::string, std::string>>;

// "RDT|<tag>|..." with each field in its column; the columns between stay empty.
inline std::string MimsRow(const std::string& tag, const TMimsFields& fields) {
  static const std::map<std::string, std::map<std::string, int>> columns = [] {
    std::map<std::string, std::map<std::string, int>> result;
    std::ifstream in(std::string(HALYARD_SOURCE_DIR) + "/lib/hl7/tables/drug_records.tsv");
    std::map<std::string, std::string> tagOf;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> cells;
      std::stringstream split(line);
      for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
      if (cells.size() < 9 || cells[0] == "interface") continue;
      if (cells[1] != "-" && cells[6] != "-") tagOf[cells[0]] = cells[6];
      if (cells[2] != "-" && cells[8] != "-" && tagOf.count(cells[0])) {
        result[tagOf[cells[0]]][cells[2]] = std::stoi(cells[8]);
      }
    }
    return result;
  }();
  const auto record = columns.find(tag);
  if (record == columns.end()) throw std::invalid_argument("no drug record " + tag);
  std::vector<std::string> row(1, tag);
  for (const auto& [name, value] : fields) {
    const auto column = record->second.find(name);
    if (column == record->second.end()) throw std::invalid_argument("no column " + tag + "." + name);
    if (row.size() <= static_cast<std::size_t>(column->second)) row.resize(column->second + 1);
    row[column->second] = value;
  }
  std::string text = "RDT";
  for (const std::string& cell : row) text += "|" + cell;
  return text + "\r";
}

inline const std::string kMimsReplyHead =
    "MSH|^~\\&|DRUGS|FAKE||CLIENT|20240601||TBR^R08|R1|P|2.3.1\rMSA|AA|Q1\rQAK|T1|OK\r"
    "RDT|MIMS|20991231|20240101|June 2024|V1\r";

}  // namespace halyard
