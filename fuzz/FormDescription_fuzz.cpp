// Random form-description text into the parser and, when it parses, into the search index, then a
// random search over that index. The parser never raises; every index word is four or more
// lower-case letters, present once; the walk over the parsed tree ends.
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "config/ConfigurationSearch.h"
#include "config/DFMParser.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string searchText = fuzz::TakeText(input, 32);
  const std::string text = input.ConsumeRemainingBytesAsString();

  TRef<IDFMResource> resource;
  const bool parsed = NewDFMParserEngine()->Execute(text, resource);
  if (parsed != static_cast<bool>(resource)) __builtin_trap();

  RegisterFormDescription("TFuzzedPage", text);
  TRef<IConfigurationSearch> search = NewConfigurationSearch();
  // The registered text is first classified (a leading byte-order mark is passed, a text that
  // does not begin like a description is refused), so it may index less, never more.
  const bool indexed = search->AddToIndex("TFuzzedPage");
  if (indexed && !parsed && text.rfind("\xEF\xBB\xBF", 0) != 0) __builtin_trap();
  if (parsed) search->AddToIndex("TFuzzedModel", resource->Parent());
  search->AddToIndex("TFuzzedPage", searchText, "caption");

  const std::string output = search->Output();
  std::set<std::string> words;
  std::size_t at = 0;
  while (at < output.size()) {
    const std::size_t end = output.find("\r\n", at);
    if (end == std::string::npos) __builtin_trap();
    const std::string line = output.substr(at, end - at);
    at = end + 2;
    if (line.empty()) continue;
    if (line.front() == '[') {
      words.clear();
      continue;
    }
    const std::string word = line.substr(0, line.find('='));
    if (word.size() < 4 || !words.insert(word).second) __builtin_trap();
    for (char c : word) {
      if (c < 'a' || c > 'z') __builtin_trap();
    }
  }
  std::string value, name;
  if (search->Search("TFuzzedPage", searchText, value, name) && !value.empty() &&
      output.find(value) == std::string::npos) {
    __builtin_trap();
  }
  return 0;
}
