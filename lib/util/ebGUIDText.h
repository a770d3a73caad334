// New GUIDs as bare text, for identifiers written into messages, files and tables.
#pragma once

#include <string>

namespace halyard {

// A new GUID as 36 upper-case characters: 8-4-4-4-12 hexadecimal digits with hyphens, without
// braces or brackets.
std::string NewGUIDText();
// A new GUID in the same shape in lower case.
std::string NewGUIDTextLower();

}  // namespace halyard
