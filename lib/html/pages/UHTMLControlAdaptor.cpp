// The viewer control adaptor's one operation with a behaviour of its own.
#include "html/pages/UHTMLControlAdaptor.h"

namespace halyard {

THTMLControlAdaptor::~THTMLControlAdaptor() = default;

bool THTMLControlAdaptor::ExecuteJavaScript(const std::string&) { return false; }

}  // namespace halyard
