// An XML document as JSON, in the unpacked form the administration web service takes: every
// element an object with "#name", "#attributes" (name to text value, when it has attributes) and
// "#children" (child element objects and text pieces in document order, when it has any).
#pragma once

#include <string>
#include <string_view>

namespace halyard {

inline constexpr const char* kXMLToJSONFailed = "Unable to convert xml to json";

// The root element's object as compact JSON, characters beyond ASCII written as they are. Text
// pieces made only of white space (the indentation of a readable layout), comments and the XML
// declaration are left out; CDATA sections are text. Text that is no XML document, or one without
// a root element, is logged and raises Exception "Unable to convert xml to json".
std::string XMLToJSON(std::string_view xml);

}  // namespace halyard
