// Fuzzed value-set messages (ZTV rows) into the coded-element tree store, read whole and with a
// sub-tree chosen: the flat list holds each term once, sorted ignoring case; a filter's matches
// are all in the list it fills and contain the filter; a term found by TextToCode gives a code.
#include <algorithm>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "core/StrCase.h"
#include "hl7/RegisterHL7.h"
#include "terminology/ebCETreeStore.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (RegisterHL7(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  const std::string treeRoot = fuzz::TakeText(input, 16);
  const std::string filter = fuzz::TakeText(input, 8);
  std::string message = input.ConsumeRemainingBytesAsString();
  if (message.rfind("MSH", 0) != 0)
    message = "MSH|^~\\&|T|T|||20260101||ZTV|1|P|2.3.1\r" + message;
  fuzz::Guarded([&] {
    TCETreeStore store;
    store.ReadMessage(message, treeRoot);
    const TCETermList& flat = store.FlatList();
    std::set<std::string> seen;
    for (std::size_t i = 0; i < flat.size(); ++i) {
      if (!seen.insert(flat[i].first).second || flat[i].second == nullptr) __builtin_trap();
      if (i > 0 && LowerCase(flat[i].first) < LowerCase(flat[i - 1].first)) __builtin_trap();
    }
    TCETermList list;
    std::int32_t longest = 0;
    const std::int32_t count = store.FilteredList(list, filter, longest);
    if (count != static_cast<std::int32_t>(list.size())) __builtin_trap();
    for (const TCETermEntry& entry : list) {
      if (LowerCase(entry.first).find(LowerCase(filter)) == std::string::npos) __builtin_trap();
      if (static_cast<std::int32_t>(entry.first.size()) > longest) __builtin_trap();
    }
    std::vector<std::string> matches;
    store.AllChildTextMatches(filter, matches);
    store.AllChildCodeMatches(treeRoot, matches);
    std::string code;
    if (!flat.empty() && flat.front().second->CE() &&
        !store.TextToCode(flat.front().first, code))
      __builtin_trap();
    store.ReadMessage(message, std::string());
  });
  return 0;
}
