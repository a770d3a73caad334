// Reading well-formed JSON text in one pass, without the grammar kit: the common case of
// ParseJSONText.
#pragma once

#include <string_view>

#include "json/JSONValueIntf.h"

namespace halyard {

// The value tree of `utf8` when the text is JSON this reader takes as it stands, else null. What
// it returns is what the grammar's parser (ParseJSONTextByGrammar) builds from the same text:
// the same kinds, names, strings and number texts in the same order. It declines, and leaves
// every error, limit and repair to that parser, on anything else: a syntax error, a duplicate
// member name, a string that is not UTF-8, a number the conversion rejects, containers nested
// deeper than kJSONFastMaxDepth, a member name longer than TJSONObject::kLongestViewedName
// bytes as written, byte 0 or 26 anywhere and byte 13 inside a token (between tokens it is blank
// space; the grammar's parser drops 13 and 26 wherever they stand).
TRef<IJSONValue> ParseJSONTextFast(std::string_view utf8);

// Containers open at once beyond which the fast reader declines; the grammar's parser takes
// deeper documents.
inline constexpr std::size_t kJSONFastMaxDepth = 1000;

}  // namespace halyard
