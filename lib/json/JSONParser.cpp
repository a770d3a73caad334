// Reading JSON text into a value tree.
#include "json/JSONParser.h"

#include "json/JSONExceptions.h"

namespace halyard {

// The grammar kit is not available to this library yet.
TRef<IJSONValue> ParseJSONText(std::string_view) { throw EJSONError("JSON parsing is not available"); }
TRef<IJSONValue> ParseJSONStream(TStream&, std::int64_t) { throw EJSONError("JSON parsing is not available"); }
TRef<IJSONValue> ParseJSONFile(const std::string&, std::int64_t) { throw EJSONError("JSON parsing is not available"); }
void RegisterJSONGrammars() {}

}  // namespace halyard
