// Fuzz target: the JSON and NDJSON event reader (the first byte chooses). A clean parse must
// report balanced containers, a value for every pair and element, and the document's roots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "json/RegisterJSON.h"
#include "json/ebJSONReader.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RegisterJSON();
  if (size == 0) return 0;
  const bool ndjson = (data[0] & 1) != 0;
  TStringStream stream(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  std::vector<TJSON_ReduceOp> open;
  int values = 0;  // values reported and not yet taken by a pair, element or root
  int roots = 0;
  bool broken = false;
  TJSONReader reader(ndjson);
  reader.SetOnReduce([&](TJSON_ReduceOp op, std::string_view) {
    switch (op) {
      case obj_begin:
      case array_begin:
        open.push_back(op);
        break;
      case obj_end:
      case array_end:
        if (open.empty() || open.back() != (op == obj_end ? obj_begin : array_begin)) broken = true;
        if (!open.empty()) open.pop_back();
        break;
      case item_object:
      case item_array:
      case item_number:
      case item_string:
      case item_boolean:
      case item_null:
        ++values;
        break;
      case pair_end:
      case array_element:
      case json_root_single:
      case json_root_line:
        if (values-- <= 0) broken = true;
        if (op == json_root_single || op == json_root_line) ++roots;
        break;
      default:
        break;
    }
  });
  try {
    reader.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  if (broken || !open.empty() || values != 0 || roots == 0) std::abort();
  return 0;
}
