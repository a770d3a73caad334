// Reading light XML text into a TXMLDoc on the grammar kit (grammars/xmllite.grammar); the entry
// points are TXMLDoc's LoadFromFile, LoadFromStream and ReadFromString.
#pragma once

namespace halyard {

// Registers the grammar's tables and the lexer and parser classes by name; idempotent.
void RegisterXMLLiteParser();

}  // namespace halyard
