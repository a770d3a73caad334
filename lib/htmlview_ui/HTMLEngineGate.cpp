// The gate: the size and nesting pre-checks, one gumbo parse, a walk over its tree with an
// explicit stack (no recursion on hostile depth) that counts, checks and writes what may stay.
#include "htmlview_ui/HTMLEngineGate.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/CharClass.h"
#include "html/xhtml/UHTMLSanitiserRules.h"
#include "html/xhtml/UHTMLToXHTML.h"

namespace halyard {

namespace {

// The pre-scan's estimate is an upper bound; the walk applies the exact limit.
constexpr std::size_t kGateMaxOpenElementsBeforeParse = 4 * kMaxHTMLNestingDepth;

constexpr std::array<std::string_view, 15> kGateVoidElements = {
    "area",   "base", "br",   "col",   "embed",  "hr",    "img", "input",
    "keygen", "link", "meta", "param", "source", "track", "wbr"};
// Elements whose text the parser keeps as it stands: written back without escapes.
constexpr std::array<std::string_view, 4> kGateRawTextElements = {"style", "xmp", "noembed",
                                                                  "noframes"};
constexpr std::array<std::string_view, 3> kGateLeadingNewlineElements = {"pre", "listing",
                                                                         "textarea"};
// Attributes that make the engine fetch what they name.
constexpr std::array<std::string_view, 10> kGateResourceAttributes = {
    "src",    "lowsrc", "dynsrc",   "background", "poster",
    "srcset", "data",   "codebase", "longdesc",   "usemap"};
constexpr std::array<std::string_view, 3> kGateLocalSchemes = {"data", "hl7", "wash"};

bool GateNameIn(std::string_view name, const auto& names) {
  for (std::string_view candidate : names)
    if (name == candidate) return true;
  return false;
}

std::string GateRefusalPage(const char* text) {
  return std::string("<html><body><p>") + text + "</p></body></html>";
}

// The element's name in lower case; empty when the name holds more than letters, digits, "-"
// and "_" (written back, a cut name would read as another element).
std::string GateElementName(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  GumboStringPiece piece = element.original_tag;
  gumbo_tag_from_original_text(&piece);
  std::string name;
  for (std::size_t index = 0; index < piece.length; ++index) {
    const char ch = piece.data[index];
    if (!IsAsciiAlnum(ch) && ch != '-' && ch != '_') return {};
    name += AsciiToLower(ch);
  }
  return name;
}

void GateAppendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default:
        out += ch;
    }
  }
}

bool GateAttributeNameIsPlain(std::string_view name) {
  if (name.empty()) return false;
  for (char ch : name)
    if (!IsAsciiAlnum(ch) && ch != '-' && ch != '_' && ch != ':') return false;
  return true;
}

// A panel's width and height attributes (pixels or a percentage) as the style that sizes its box.
std::string GatePanelSize(const GumboElement& element) {
  std::string style;
  for (const char* dimension : {"width", "height"}) {
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, dimension);
    if (!attribute) continue;
    std::string_view value = attribute->value;
    const bool percent = !value.empty() && value.back() == '%';
    if (percent) value.remove_suffix(1);
    if (value.empty() || value.size() > 6) continue;
    bool digits = true;
    for (char ch : value) digits = digits && IsAsciiDigit(ch);
    if (!digits) continue;
    style += std::string(dimension) + ":" + std::string(value) + (percent ? "%;" : "px;");
  }
  return style;
}

// ---- table spans ---------------------------------------------------------------------------

bool GateIsTableCell(std::string_view name) { return name == "td" || name == "th"; }

// A span attribute's number read as the engine reads it (blanks, a sign, digits; no digits is
// 1), within 1 and `limit`.
int GateSpanValue(std::string_view text, int limit) {
  std::size_t at = 0;
  while (at < text.size() && IsAsciiSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::int64_t value = 0;
  bool digits = false;
  for (; at < text.size() && IsAsciiDigit(text[at]); ++at) {
    digits = true;
    value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), limit);
  }
  if (!digits || negative || value < 1) return 1;
  return static_cast<int>(value);
}

int GateSpanOf(const GumboElement& element, const char* attributeName, int limit) {
  const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, attributeName);
  return attribute ? GateSpanValue(attribute->value, limit) : 1;
}

// One open table's grid as the engine will make it: per row the columns its own cells span,
// and the cells of earlier rows that span down into later ones.
struct TGateTable {
  struct TRowSpan {
    std::size_t FirstRow;  // the first row below the cell's own
    std::size_t EndRow;    // past the last row it reaches
    std::uint64_t Columns;
  };
  std::vector<std::uint64_t> RowColumns;
  std::vector<TRowSpan> RowSpans;
  // The grids of the tables inside this one, all levels down.
  std::uint64_t NestedCells = 0;

  void AddCell(const GumboElement& cell) {
    if (RowColumns.empty()) return;  // the parser puts every cell in a row
    const std::uint64_t columns = GateSpanOf(cell, "colspan", kMaxHTMLColSpan);
    RowColumns.back() += columns;
    const std::size_t rows = GateSpanOf(cell, "rowspan", kMaxHTMLRowSpan);
    const std::size_t row = RowColumns.size() - 1;
    if (rows > 1) RowSpans.push_back({row + 1, row + rows, columns});
  }
  // Rows times the widest row, the columns held by cells from above included.
  std::uint64_t GridCells() const {
    const std::size_t rows = RowColumns.size();
    std::vector<std::int64_t> incoming(rows + 1, 0);
    for (const TRowSpan& span : RowSpans) {
      if (span.FirstRow >= rows) continue;
      incoming[span.FirstRow] += static_cast<std::int64_t>(span.Columns);
      incoming[std::min(span.EndRow, rows)] -= static_cast<std::int64_t>(span.Columns);
    }
    std::uint64_t widest = 0;
    std::int64_t spanning = 0;
    for (std::size_t row = 0; row < rows; ++row) {
      spanning += incoming[row];
      widest = std::max(widest, RowColumns[row] + static_cast<std::uint64_t>(spanning));
    }
    return widest * rows;
  }
};

void GateAppendSpan(std::string& out, const char* attributeName, int value) {
  out += ' ';
  out += attributeName;
  out += "=\"" + std::to_string(value) + "\"";
}

void GateAppendAttributes(std::string& out, const GumboElement& element, std::string_view name,
                          std::vector<THTMLGateStyleText>& styleTexts) {
  const bool panel = name == "panel";
  const bool cell = GateIsTableCell(name);
  std::string panelSize = panel ? GatePanelSize(element) : std::string();
  const GumboAttribute* style = gumbo_get_attribute(&element.attributes, "style");
  // Written once: a page that passed the gate before keeps its style as it is.
  if (style && std::string_view(style->value).starts_with(panelSize)) panelSize.clear();
  if (!panelSize.empty() && !style) {
    out += " style=\"" + panelSize + "\"";
    panelSize.clear();
  }
  for (unsigned index = 0; index < element.attributes.length; ++index) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[index]);
    const std::string_view attributeName = attribute->name;
    const std::string_view value = attribute->value;
    if (!GateAttributeNameIsPlain(attributeName) || SanitiserAttributeIsLive(attributeName, value))
      continue;
    if (GateNameIn(attributeName, kGateResourceAttributes) && HTMLGateURLIsRemote(value))
      continue;
    // Spans count only on table cells (the engine would honour them on any element a style
    // makes a cell), and as clamped numbers.
    if (attributeName == "colspan" || attributeName == "rowspan") {
      if (!cell) continue;
      const bool columns = attributeName == "colspan";
      GateAppendSpan(out, columns ? "colspan" : "rowspan",
                     GateSpanValue(value, columns ? kMaxHTMLColSpan : kMaxHTMLRowSpan));
      continue;
    }
    out += ' ';
    out += attributeName;
    out += "=\"";
    const std::size_t valueStart = out.size();
    if (attributeName == "style") out += panelSize;
    GateAppendEscaped(out, value, true);
    if (attributeName == "style") styleTexts.push_back({valueStart, out.size() - valueStart});
    out += '"';
  }
}

// ---- absolute lengths ------------------------------------------------------------------------

// Far beyond any page; keeps the rounded value within the integers the engine lays out with.
constexpr double kGateCSSMaxPixels = 100'000'000;

bool GateCSSNameChar(char ch) {
  return IsAsciiAlnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '#' || ch == '%' ||
         ch == '\\' || static_cast<unsigned char>(ch) >= 0x80;
}

// A number at `at` stands alone: not the tail of a name ("col2cm", "#12pt"); a sign before it
// stands alone too.
bool GateCSSNumberStarts(std::string_view css, std::size_t at) {
  if (at == 0) return true;
  const char before = css[at - 1];
  if (before == '-' || before == '+') return at == 1 || !GateCSSNameChar(css[at - 2]);
  return !GateCSSNameChar(before);
}

// Pixels at 96 to the inch per unit, 0 for a unit left to the engine.
double GateCSSPixelsPerUnit(std::string_view unit) {
  struct TUnit {
    std::string_view Name;
    double Pixels;
  };
  static constexpr std::array<TUnit, 5> kUnits = {{
      {"cm", 96 / 2.54},
      {"mm", 96 / 25.4},
      {"in", 96},
      {"pt", 96.0 / 72},
      {"pc", 16},
  }};
  if (unit.size() != 2) return 0;
  const char lowered[2] = {AsciiToLower(unit[0]), AsciiToLower(unit[1])};
  for (const TUnit& candidate : kUnits)
    if (candidate.Name == std::string_view(lowered, 2)) return candidate.Pixels;
  return 0;
}

std::string_view GateHttpEquiv(const GumboElement& element) {
  const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, "http-equiv");
  return attribute ? std::string_view(attribute->value) : std::string_view();
}

struct TGumboOutputDeleter {
  void operator()(GumboOutput* output) const {
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
};

enum class TGateWalkOutcome { Clean, TooLarge, TooDeep };

// One entry per open element: its children still to write and the end tag to write after them.
struct TGateFrame {
  const GumboVector* Children;
  unsigned Next;
  std::string EndTag;
  bool RawText;
  bool StyleText = false;
  bool ClosesTable = false;
};

TGateWalkOutcome GateWalk(const GumboNode* document, std::string& out,
                          std::vector<THTMLGateStyleText>& styleTexts) {
  std::vector<TGateFrame> stack;
  stack.push_back({&document->v.document.children, 0, {}, false});
  std::size_t elementCount = 0;
  std::vector<TGateTable> tables;
  while (!stack.empty()) {
    TGateFrame& frame = stack.back();
    if (frame.Next >= frame.Children->length) {
      out += frame.EndTag;
      if (frame.ClosesTable) {
        const std::uint64_t cells = tables.back().GridCells() + tables.back().NestedCells;
        if (cells > kMaxHTMLTableCells) return TGateWalkOutcome::TooLarge;
        tables.pop_back();
        if (!tables.empty()) tables.back().NestedCells += cells;
      }
      stack.pop_back();
      continue;
    }
    const auto* node = static_cast<const GumboNode*>(frame.Children->data[frame.Next++]);
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        if (frame.StyleText) styleTexts.push_back({out.size(), std::strlen(node->v.text.text)});
        if (frame.RawText)
          out += node->v.text.text;
        else
          GateAppendEscaped(out, node->v.text.text, false);
        break;
      case GUMBO_NODE_ELEMENT: {
        const GumboElement& element = node->v.element;
        if (++elementCount > kMaxHTMLEngineElements) return TGateWalkOutcome::TooLarge;
        // The document's own frame does not count as a level.
        if (stack.size() > static_cast<std::size_t>(kMaxHTMLNestingDepth))
          return TGateWalkOutcome::TooDeep;
        const std::string name = GateElementName(element);
        if (name.empty()) {
          // An element of no usable name leaves its content in its place.
          stack.push_back({&element.children, 0, {}, false});
          break;
        }
        if (SanitiserDropsElement(name, GateHttpEquiv(element))) break;
        out += '<';
        out += name;
        GateAppendAttributes(out, element, name, styleTexts);
        out += '>';
        if (GateNameIn(name, kGateVoidElements)) break;
        if (!tables.empty()) {
          if (name == "tr") tables.back().RowColumns.push_back(0);
          if (GateIsTableCell(name)) tables.back().AddCell(element);
        }
        if (name == "table") {
          if (tables.size() >= kMaxHTMLTableNesting) return TGateWalkOutcome::TooLarge;
          tables.emplace_back();
        }
        // A parser drops the line feed right after these start tags: a text that begins with
        // one keeps it only behind another.
        if (GateNameIn(name, kGateLeadingNewlineElements) && element.children.length > 0) {
          const auto* first = static_cast<const GumboNode*>(element.children.data[0]);
          if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) &&
              first->v.text.text[0] == '\n')
            out += '\n';
        }
        stack.push_back({&element.children, 0, "</" + name + ">",
                         GateNameIn(name, kGateRawTextElements), name == "style",
                         name == "table"});
        break;
      }
      default:  // comments, documents and inert templates
        break;
    }
  }
  return TGateWalkOutcome::Clean;
}

}  // namespace

bool HTMLGateURLIsRemote(std::string_view url) {
  const std::string form = SanitiserURLForm(url);
  if (form.starts_with("//") || form.starts_with("\\\\")) return true;
  const std::size_t colon = form.find(':');
  if (colon == std::string::npos) return false;
  const std::string_view scheme = std::string_view(form).substr(0, colon);
  for (char ch : scheme)
    if (!IsAsciiAlnum(ch) && ch != '+' && ch != '-' && ch != '.') return false;
  return !GateNameIn(scheme, kGateLocalSchemes);
}

THTMLGateResult GateHTMLDocument(std::string_view html) {
  THTMLGateResult result;
  if (html.size() > kMaxHTMLDocumentBytes) {
    result.Refusal = kHTMLEngineTooLarge;
  } else {
    std::string prepared;
    if (!PrepareHTMLForParser(html, kGateMaxOpenElementsBeforeParse, prepared)) {
      result.Refusal = kHTMLEngineTooDeep;
    } else {
      GumboOptions options = kGumboDefaultOptions;
      options.max_errors = 0;
      std::unique_ptr<GumboOutput, TGumboOutputDeleter> parsed(
          gumbo_parse_with_options(&options, prepared.data(), prepared.size()));
      if (!parsed) {
        result.Refusal = kHTMLEngineTooLarge;
      } else {
        result.Html.reserve(prepared.size());
        const TGateWalkOutcome outcome =
            GateWalk(parsed->document, result.Html, result.StyleTexts);
        if (outcome == TGateWalkOutcome::TooLarge) result.Refusal = kHTMLEngineTooLarge;
        if (outcome == TGateWalkOutcome::TooDeep) result.Refusal = kHTMLEngineTooDeep;
      }
    }
  }
  if (!result.Refusal.empty()) {
    result.Html = GateRefusalPage(result.Refusal.c_str());
    result.StyleTexts.clear();
  }
  return result;
}

std::string HTMLCSSAbsoluteLengthsInPixels(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  std::size_t at = 0;
  while (at < css.size()) {
    const char ch = css[at];
    if (ch == '"' || ch == '\'') {
      const std::size_t close = css.find(ch, at + 1);
      const std::size_t end = close == std::string_view::npos ? css.size() : close + 1;
      out.append(css.substr(at, end - at));
      at = end;
      continue;
    }
    const bool startsWord = at == 0 || !GateCSSNameChar(css[at - 1]);
    if (startsWord && (ch == 'u' || ch == 'U') && css.size() - at >= 4 &&
        AsciiToLower(css[at + 1]) == 'r' && AsciiToLower(css[at + 2]) == 'l' &&
        css[at + 3] == '(') {
      const std::size_t close = css.find(')', at);
      const std::size_t end = close == std::string_view::npos ? css.size() : close + 1;
      out.append(css.substr(at, end - at));
      at = end;
      continue;
    }
    const bool number =
        IsAsciiDigit(ch) || (ch == '.' && at + 1 < css.size() && IsAsciiDigit(css[at + 1]));
    if (!number || !GateCSSNumberStarts(css, at)) {
      out += ch;
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < css.size() && IsAsciiDigit(css[end])) ++end;
    if (end < css.size() && css[end] == '.')
      for (++end; end < css.size() && IsAsciiDigit(css[end]);) ++end;
    const std::size_t unitStart = end;
    while (end < css.size() && IsAsciiLetter(css[end])) ++end;
    const double pixelsPerUnit = GateCSSPixelsPerUnit(css.substr(unitStart, end - unitStart));
    if (pixelsPerUnit == 0 || (end < css.size() && GateCSSNameChar(css[end]))) {
      out.append(css.substr(at, end - at));
      at = end;
      continue;
    }
    const double value = std::strtod(std::string(css.substr(at, unitStart - at)).c_str(), nullptr);
    const double pixels = std::min(value * pixelsPerUnit, kGateCSSMaxPixels);
    out += std::to_string(std::lround(pixels));
    out += "px";
    at = end;
  }
  return out;
}

std::string HTMLGateEngineText(const THTMLGateResult& gated) {
  if (gated.StyleTexts.empty()) return gated.Html;
  std::string text;
  text.reserve(gated.Html.size());
  std::size_t copied = 0;
  for (const THTMLGateStyleText& style : gated.StyleTexts) {
    text.append(gated.Html, copied, style.Offset - copied);
    text += HTMLCSSAbsoluteLengthsInPixels(
        std::string_view(gated.Html).substr(style.Offset, style.Length));
    copied = style.Offset + style.Length;
  }
  text.append(gated.Html, copied);
  return text;
}

}  // namespace halyard
