// The HTML engine library's one registration call.
#pragma once

namespace halyard {

// Installs the page renderer, the PDF page writer and the series grapher; safe to call more
// than once.
void RegisterHTMLView();
// Takes them out again.
void UnregisterHTMLView();

}  // namespace halyard
