// The HTML engine library's one registration call.
#pragma once

namespace halyard {

// Installs the page renderer and the series grapher; safe to call more than once.
void RegisterHTMLView();
// Takes both out again.
void UnregisterHTMLView();

}  // namespace halyard
