// A normalised text dump of a Qt text document for the RTF tests: blocks with their alignment
// and indents, runs with their character formats, tables cell by cell, pictures, fields.
#pragma once

#include <QByteArray>
#include <string>

class QTextDocument;

namespace halyard {

std::string DumpRTFDocument(const QTextDocument& document);

// A red picture of that size as PNG bytes.
QByteArray RTFTestPNG(int width, int height);

}  // namespace halyard
