// The gate every document passes before the engine parses it: bounded in size and nesting, with
// the sanitiser's element and attribute rules applied to the parsed tree and remote resources
// taken out, written back as the HTML the engine reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

inline constexpr std::size_t kMaxHTMLEngineElements = 500000;
// A cell's spans as browsers clamp them; the engine makes a grid cell for every column a cell
// spans, so a few bytes could otherwise ask for millions.
inline constexpr int kMaxHTMLColSpan = 1000;
inline constexpr int kMaxHTMLRowSpan = 65534;
// A table's grid (its rows times its widest row, with the cells spanning into it) at most; the
// engine lays out every grid cell, filled or not, and a filled one costs it about 3 KB.
inline constexpr std::uint64_t kMaxHTMLTableCells = 40000;
// Tables inside tables at most (the outermost is the first). The engine measures a table's
// content once for each width it tries, so each level multiplies the work of the levels inside
// it: 16 nested tables of one cell took it half a minute. Reports nest layout tables three or
// four deep; a nested table's grid also counts against its outer table's cell bound.
inline constexpr std::size_t kMaxHTMLTableNesting = 8;
inline constexpr const char* kHTMLEngineTooLarge = "HTML document too large";
inline constexpr const char* kHTMLEngineTooDeep = "HTML nested too deeply";

// Where a style text stands in the written document: a `style` attribute's value (escaped as
// written) or a `style` element's content.
struct THTMLGateStyleText {
  std::size_t Offset = 0;
  std::size_t Length = 0;
};

struct THTMLGateResult {
  std::string Html;     // what the engine may read: the cleaned document, or the refusal page
  std::string Refusal;  // empty, or the refusal shown as the page
  std::vector<THTMLGateStyleText> StyleTexts;  // in document order
};

THTMLGateResult GateHTMLDocument(std::string_view html);

// CSS text with every length in an absolute unit (cm, mm, in, pt, pc) written as whole pixels at
// 96 to the inch, rounded to the nearest. The engine would take such a length to whole points
// and then to whole pixels, truncating twice (up to 1.7 pixels lost on each length); quoted
// strings and `url(…)` stay as they are.
std::string HTMLCSSAbsoluteLengthsInPixels(std::string_view css);

// The gated document as the engine parses it: its style texts' absolute lengths in pixels.
std::string HTMLGateEngineText(const THTMLGateResult& gated);

// True for a URL that would leave the program: another scheme than "data:", "hl7:" and "wash:",
// a network path ("//host"), or a drive path.
bool HTMLGateURLIsRemote(std::string_view url);

}  // namespace halyard
