// A report shortcut's stored rich text put in place of an editor's selection, written in the
// editor's font.
#pragma once

#include <string>

class QTextCursor;

namespace halyard {

// Reads `replaceRTFText` (RTF), gives every paragraph the font family of the target's current
// character format and puts the result in place of the target's selection. Only the family
// changes: sizes, styles and colours of the stored text stay.
void ReplaceSelectedStringAndKeepTargetFormat(const std::string& replaceRTFText,
                                              QTextCursor& target);

}  // namespace halyard
