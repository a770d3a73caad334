// The gate every document passes before the engine parses it: bounded in size and nesting, with
// the sanitiser's element and attribute rules applied to the parsed tree and remote resources
// taken out, written back as the HTML the engine reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halyard {

inline constexpr std::size_t kMaxHTMLEngineElements = 500000;
inline constexpr const char* kHTMLEngineTooLarge = "HTML document too large";
inline constexpr const char* kHTMLEngineTooDeep = "HTML nested too deeply";

struct THTMLGateResult {
  std::string Html;     // what the engine may read: the cleaned document, or the refusal page
  std::string Refusal;  // empty, or the refusal shown as the page
};

THTMLGateResult GateHTMLDocument(std::string_view html);

// True for a URL that would leave the program: another scheme than "data:", "hl7:" and "wash:",
// a network path ("//host"), or a drive path.
bool HTMLGateURLIsRemote(std::string_view url);

}  // namespace halyard
