// Any bytes as CSV text with a separator and quote character taken from the input: rows visited
// field by field, written and read again with the same number of rows; never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "parsers/TcsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const char separator = static_cast<char>(data[0]);
  const char quote = static_cast<char>(data[1]);
  const bool header = (data[2] & 1) != 0;
  if (separator == quote || separator == '\r' || separator == '\n' || quote == '\r' ||
      quote == '\n')
    return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);

  halyard::TcsFile csv(header, separator, quote);
  csv.LoadasString(text);
  std::size_t total = 0;
  for (csv.First(); csv.ItemIndex() < csv.Count(); csv.Next())
    for (int field = 0; field < csv.FieldCountCurrent(); ++field)
      total += csv.GetFieldValue(field).size();
  if (header)
    for (int field = 0; field < csv.FieldList().Count(); ++field) csv.GetMaxFieldLength(field);

  const std::string saved = csv.SaveAsString();
  halyard::TcsFile again(header, separator, quote);
  again.LoadasString(saved);
  if (again.Count() != csv.Count()) __builtin_trap();

  halyard::TStringList fields;
  halyard::TcsFile::ParseCSVLine(text, fields, separator, quote);
  halyard::TStringList reparsed;
  halyard::TcsFile::ParseCSVLine(halyard::TcsFile::WriteCSVLine(fields, separator, quote, false),
                                 reparsed, separator, quote);
  // Every written field reads back as itself (a lone empty field is written as an empty line,
  // which holds no field).
  const bool loneEmpty = fields.Count() == 1 && fields[0].empty();
  if (!loneEmpty && !reparsed.Equals(fields)) __builtin_trap();
  return static_cast<int>(total & 0);
}
