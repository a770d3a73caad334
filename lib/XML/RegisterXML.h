// The one registration of lib/XML.
#pragma once

namespace halyard {

// Sets up libxml2, libxslt and EXSLT, installs the libxml2 XML I/O factory and registers the
// library's exception table; safe to call more than once. Called by main and the library's tests.
void RegisterXML();

}  // namespace halyard
