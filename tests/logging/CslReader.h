// A reader of .csl log files for tests: records, their items and the checks a log viewer makes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halyard {

// One record: its "key=value" items in file order.
struct TCslRecord {
  std::vector<std::pair<std::string, std::string>> Items;

  bool Has(const std::string& key) const;
  // The value of the first item with the key; empty when there is none.
  std::string Value(const std::string& key) const;
  std::vector<std::string> Keys() const;
};

// Reads records one after another: marker 04 00 00 7F, 32-bit little-endian length, that many
// bytes of "<BOM>...<EOM>". Raises std::runtime_error on a wrong marker, a length running past
// the end or a payload without "<BOM>"/"<EOM>".
std::vector<TCslRecord> ReadCslRecords(std::string_view bytes);
std::vector<TCslRecord> ReadCslFile(const std::string& fileName);

// Splits a payload's body at every "|" outside double quotes, removing the quotes of quoted items
// and halving their doubled quotes.
std::vector<std::string> SplitCslItems(std::string_view body);

}  // namespace halyard
