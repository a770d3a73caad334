// Reading JSON text into a value tree with the "JSONLEX"/"JSONYACC" grammar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "json/JSONValueIntf.h"

namespace halyard {

class TStream;

// The largest a lexeme buffer may grow while a stream or file is read.
inline constexpr std::int64_t kJSONDefaultBufferLimit = 2147483646;

// Each parses the whole input (carriage returns and byte 26 dropped) and returns the root.
// Raises EJSONError as the document loads describe; the file's open error passes unchanged.
// Text is read by the fast reader (json/JSONFastParser.h) and, where that declines, by the
// grammar; ParseJSONTextByGrammar always uses the grammar.
TRef<IJSONValue> ParseJSONText(std::string_view utf8);
TRef<IJSONValue> ParseJSONTextByGrammar(std::string_view utf8);
TRef<IJSONValue> ParseJSONStream(TStream& stream,
                                 std::int64_t bufferLimit = kJSONDefaultBufferLimit);
TRef<IJSONValue> ParseJSONFile(const std::string& fileName,
                               std::int64_t bufferLimit = kJSONDefaultBufferLimit);

// Registers the JSON grammar's tables and classes by name.
void RegisterJSONGrammars();

}  // namespace halyard
