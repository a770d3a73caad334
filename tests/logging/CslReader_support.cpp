// A reader of .csl log files for tests.
#include "logging/CslReader.h"

#include <cstdint>
#include <stdexcept>

#include "core/Streams.h"

namespace halyard {

namespace {

// Goes from the highest byte down, so 04 00 00 7F gives 0x7F000004. The unsigned cast stops bytes
// above 127 from being sign-extended. The caller must make sure that four bytes are there.
std::uint32_t LittleEndian32(std::string_view bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int index = 3; index >= 0; --index)
    value =
        (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(index)]);
  return value;
}

}  // namespace

bool TCslRecord::Has(const std::string& key) const {
  for (const auto& item : Items)
    if (item.first == key) return true;
  return false;
}

std::string TCslRecord::Value(const std::string& key) const {
  for (const auto& item : Items)
    if (item.first == key) return item.second;
  return std::string();
}

std::vector<std::string> TCslRecord::Keys() const {
  std::vector<std::string> keys;
  for (const auto& item : Items) keys.push_back(item.first);
  return keys;
}

std::vector<std::string> SplitCslItems(std::string_view body) {
  std::vector<std::string> items;
  std::string current;
  bool inQuotes = false;
  for (std::size_t index = 0; index < body.size(); ++index) {
    const char c = body[index];
    if (inQuotes) {
      // A doubled quote has to be tested before a single one, or it would end the quoted part: say
      // ""hi"" must give say "hi".
      if (c == '"' && index + 1 < body.size() && body[index + 1] == '"') {
        current += '"';
        ++index;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      inQuotes = true;
    } else if (c == '|') {
      items.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // The last item has no "|" after it. An empty body therefore gives one empty item, which
  // ReadCslRecords rejects for its missing "=".
  items.push_back(current);
  return items;
}

std::vector<TCslRecord> ReadCslRecords(std::string_view bytes) {
  std::vector<TCslRecord> records;
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    if (bytes.size() - offset < 8) throw std::runtime_error("truncated record header");
    if (LittleEndian32(bytes, offset) != 0x7F000004u) throw std::runtime_error("bad record marker");
    const std::uint32_t length = LittleEndian32(bytes, offset + 4);
    // The header check above guarantees eight bytes, so this subtraction cannot wrap below zero.
    if (length > 0x7FFFFFFFu || bytes.size() - offset - 8 < length)
      throw std::runtime_error("record runs past the end of the file");
    std::string_view payload = bytes.substr(offset + 8, length);
    offset += 8 + length;
    // Ten bytes is the size of both marks together; the size test comes before the subtractions,
    // which would wrap on a shorter payload.
    if (payload.substr(0, 5) != "<BOM>" || payload.size() < 10 ||
        payload.substr(payload.size() - 5) != "<EOM>")
      throw std::runtime_error("payload without <BOM> and <EOM>");
    TCslRecord record;
    for (const std::string& item : SplitCslItems(payload.substr(5, payload.size() - 10))) {
      // Only the first "=" separates, so MsgText=x=y has the value x=y.
      const std::size_t equals = item.find('=');
      if (equals == std::string::npos) throw std::runtime_error("item without '='");
      record.Items.emplace_back(item.substr(0, equals), item.substr(equals + 1));
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<TCslRecord> ReadCslFile(const std::string& fileName) {
  return ReadCslRecords(ReadFileToString(fileName));
}

}  // namespace halyard
