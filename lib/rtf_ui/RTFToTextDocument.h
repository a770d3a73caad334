// RTF read into a Qt text document: character and paragraph formats, tables, pictures and fields.
#pragma once

#include <QTextFormat>
#include <string_view>

class QTextDocument;

namespace halyard {

// The char-format property that keeps a field's instruction ("MERGEFIELD Name", "HYPERLINK
// \"url\"") on the characters of its result, so that the export writes the field again.
inline constexpr int kRTFFieldInstructionProperty = QTextFormat::UserProperty + 0x5254;

// The resource names of the empty boxes that stand in for pictures the import cannot show.
inline constexpr const char* kRTFBoxScheme = "rtfbox:";

// Pictures larger than this are not decoded; an empty box of their size stands in for them.
inline constexpr long long kRTFMaxPicturePixels = 40'000'000;

// Appends `rtf` to `document` at its end. Damaged input (text cut short, unbalanced braces,
// "\bin" past the end, parameters past 32 bits) keeps what was read and is logged once at level 3;
// groups nested deeper than 1000 raise ERTFError, and the document then holds what came before.
// Field instructions are never run: fields show their result. Works on any thread.
void RTFToTextDocument(std::string_view rtf, QTextDocument& document);

}  // namespace halyard
