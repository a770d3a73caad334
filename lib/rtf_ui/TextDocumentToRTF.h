// A Qt text document written as RTF through TRTFWriter.
#pragma once

#include <string>

class QTextDocument;

namespace halyard {

// The document as RTF: fonts, colours, character and paragraph formats, tables (nested ones as
// "\itap" levels), pictures as PNG and the fields whose instructions the import kept.
std::string TextDocumentToRTF(const QTextDocument& document);

}  // namespace halyard
