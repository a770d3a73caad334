// Reading ADL text: one parse owns its lexer, parser and factory, under the process's parser
// guard; the result is a whole archetype or an exception.
#pragma once

#include <string>

#include "archetype/adl/ADLArchetype.h"

namespace halyard::adl {

// Parses ADL 1.2 text (UTF-8). Raises the parse's first error ("syntax error Line:%d Col: %d
// Token: %s", "yyparse stack overflow", the lexer's and the factory's errors); an empty text is
// "syntax error Line:1 Col: 0 Token: ".
TRef<IArchetype> ParseADL12(const std::string& text);

}  // namespace halyard::adl
