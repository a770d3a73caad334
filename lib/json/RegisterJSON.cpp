// The JSON library's one registration call.
#include "json/RegisterJSON.h"

#include <mutex>

#include "json/JSONParser.h"

namespace halyard {

void RegisterJSON() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterJSONGrammars(); });
}

}  // namespace halyard
