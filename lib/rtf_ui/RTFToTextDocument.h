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

// A picture the import cannot show keeps what it was read from on its empty box, so that the
// export writes it back unchanged: the words that say its kind ("wmetafile=8", "pngblip"; a
// QStringList, "name" or "name=parameter"), its data (QByteArray) and \picw, \pich (QSize).
inline constexpr int kRTFPictureWordsProperty = QTextFormat::UserProperty + 0x5255;
inline constexpr int kRTFPictureDataProperty = QTextFormat::UserProperty + 0x5256;
inline constexpr int kRTFPictureSizeProperty = QTextFormat::UserProperty + 0x5257;

// Pictures larger than this are not decoded; an empty box of their size stands in for them.
inline constexpr long long kRTFMaxPicturePixels = 40'000'000;

// Appends `rtf` to `document` at its end. Damaged input (text cut short, unbalanced braces,
// "\bin" past the end, parameters past 32 bits) keeps what was read and is logged once at level 3;
// groups nested deeper than 1000 raise ERTFError, and the document then holds what came before.
// Field instructions are never run: fields show their result. Works on any thread.
void RTFToTextDocument(std::string_view rtf, QTextDocument& document);

}  // namespace halyard
