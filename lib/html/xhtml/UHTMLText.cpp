// The HTML text conversion: one pass, a pre-sized buffer, and a 64-bit mask in front of the
// replacement table (every replaced character is below 64).
#include "html/xhtml/UHTMLText.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/CharClass.h"
#include "html/xhtml/HTMLLinkEvaluatorIntf.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr std::uint64_t HTMLTextBit(int ch) {
  return std::uint64_t{1} << ch;
}

constexpr std::uint64_t kHTMLTextReplacedMask =
    HTMLTextBit(0) | HTMLTextBit(' ') | HTMLTextBit('\r') | HTMLTextBit('\n') | HTMLTextBit('"') |
    HTMLTextBit('<') | HTMLTextBit('>') | HTMLTextBit('&') | HTMLTextBit(kBoldStartMarker) |
    HTMLTextBit(kBoldEndMarker) | HTMLTextBit(kRedStartMarker) | HTMLTextBit(kColourEndMarker) |
    HTMLTextBit(kUnderlineStartMarker) | HTMLTextBit(kUnderlineEndMarker) |
    HTMLTextBit(kBlueStartMarker);

constexpr std::string_view kHTMLTextRedFont = "<FONT COLOR=\"RED\">";
constexpr std::string_view kHTMLTextFontEnd = "</FONT>";

// The replacement of a masked character; the caller has handled the bold markers.
std::string_view HTMLTextReplacement(char ch, bool plainSpaces) {
  switch (ch) {
    case '\0': return " ";
    case ' ': return plainSpaces ? std::string_view(" ") : std::string_view("&nbsp;");
    case '\r': return {};
    case '\n': return "<br />";
    case '"': return "&quot;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case kRedStartMarker: return kHTMLTextRedFont;
    case kColourEndMarker: return kHTMLTextFontEnd;
    case kUnderlineStartMarker: return "<u>";
    case kUnderlineEndMarker: return "</u>";
    case kBlueStartMarker: return "<FONT COLOR=\"blue\">";
    default: return {};
  }
}

// Per byte: replaced by the table, continues a web address (printable ASCII except
// " < > \ ^ ` { | }), may open one ("h" or "H").
enum : std::uint8_t { kHTMLTextReplaced = 1, kHTMLTextURL = 2, kHTMLTextAddressStart = 4 };

constexpr std::array<std::uint8_t, 256> MakeHTMLTextClasses() {
  std::array<std::uint8_t, 256> table{};
  for (int ch = 0; ch < 64; ++ch)
    if (kHTMLTextReplacedMask & HTMLTextBit(ch))
      table[static_cast<std::size_t>(ch)] |= kHTMLTextReplaced;
  for (int ch = '!'; ch <= '~'; ++ch) table[static_cast<std::size_t>(ch)] |= kHTMLTextURL;
  for (char ch : std::string_view("\"<>\\^`{|}"))
    table[static_cast<unsigned char>(ch)] &= static_cast<std::uint8_t>(~kHTMLTextURL);
  table['h'] |= kHTMLTextAddressStart;
  table['H'] |= kHTMLTextAddressStart;
  return table;
}
constexpr std::array<std::uint8_t, 256> kHTMLTextClasses = MakeHTMLTextClasses();

std::uint8_t HTMLTextClass(char ch) {
  return kHTMLTextClasses[static_cast<unsigned char>(ch)];
}

bool HTMLTextAddressStartsAt(std::string_view text, std::size_t index) {
  if (index + 9 > text.size()) return false;
  const std::string_view rest = text.substr(index);
  auto startsWith = [&](std::string_view prefix) {
    for (std::size_t at = 0; at < prefix.size(); ++at)
      if (AsciiToLower(rest[at]) != prefix[at]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

// Nothing in the text is replaced (a space counts only without plainSpaces) and no address
// starts in it: the text is its own markup.
bool IsPlainHTMLText(std::string_view text, bool plainSpaces) {
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char ch = text[index];
    const std::uint8_t textClass = HTMLTextClass(ch);
    if (textClass & kHTMLTextReplaced) {
      if (ch == ' ' && plainSpaces) continue;
      return false;
    }
    if ((textClass & kHTMLTextAddressStart) && HTMLTextAddressStartsAt(text, index)) return false;
  }
  return true;
}

}  // namespace

std::string TextToHTML(std::string_view text, bool boldIsRed, bool plainSpaces,
                       IHTMLLinkEvaluator* linkEvaluator) {
  if (text.empty()) return {};
  // Most cell texts: copied whole instead of into a buffer sized for replacements.
  if (IsPlainHTMLText(text, plainSpaces)) return std::string(text);
  const std::size_t length = text.size();
  std::string output;
  output.reserve(length <= 200 ? 3 * length + 30 : 4 * length + 50);
  std::string address;
  std::size_t addressStart = 0;
  bool addressOpen = false;
  bool boldOpen = false;

  auto closeAddress = [&](std::size_t end) {
    std::string link(text.substr(addressStart, end - addressStart));
    std::string linkText = address;
    if (linkEvaluator && linkEvaluator->IsLinkValid(link, linkText)) {
      // The href is escaped like the text, so the fragment stays well-formed XHTML; a browser
      // reads the same address from it.
      output += "<a href=\"";
      output += address;
      output += "\" target=\"_blank\">";
      output += linkText;
      output += "</a>";
    } else {
      output += address;
    }
    address.clear();
    addressOpen = false;
  };

  std::size_t index = 0;
  while (index < length) {
    const char ch = text[index];
    if (!addressOpen) {
      if ((HTMLTextClass(ch) & kHTMLTextAddressStart) && HTMLTextAddressStartsAt(text, index)) {
        addressOpen = true;
        addressStart = index;
      }
    } else if (!(HTMLTextClass(ch) & kHTMLTextURL)) {
      closeAddress(index);
    }
    std::string& target = addressOpen ? address : output;
    if (!(HTMLTextClass(ch) & kHTMLTextReplaced)) {
      // Copy the run of characters that need no decision in one go: outside an address up to
      // the next replaced character or possible address start, inside one up to its end.
      std::size_t runEnd = index + 1;
      const std::uint8_t stop =
          addressOpen ? kHTMLTextReplaced : kHTMLTextReplaced | kHTMLTextAddressStart;
      while (runEnd < length && !(HTMLTextClass(text[runEnd]) & stop) &&
             (!addressOpen || (HTMLTextClass(text[runEnd]) & kHTMLTextURL)))
        ++runEnd;
      target.append(text.substr(index, runEnd - index));
      index = runEnd;
      continue;
    }
    ++index;
    if (ch == kBoldStartMarker || ch == kBoldEndMarker) {
      const bool opens = ch == kBoldStartMarker;
      if (opens == boldOpen) continue;
      boldOpen = opens;
      if (boldIsRed)
        target += opens ? kHTMLTextRedFont : kHTMLTextFontEnd;
      else
        target += opens ? "<b>" : "</b>";
      continue;
    }
    target += HTMLTextReplacement(ch, plainSpaces);
  }
  if (addressOpen) closeAddress(length);
  return output;
}

std::string CRLFToHTMLBreak(std::string_view text) {
  return ReplaceAll(text, "\r\n", "<br />\r\n");
}

std::string HTMLToText(std::string_view text) {
  std::string result = ReplaceAll(text, "&nbsp;", " ");
  result = ReplaceAll(result, "&lt;", "<");
  result = ReplaceAll(result, "&gt;", ">");
  result = ReplaceAll(result, "&amp;", "&");
  return ReplaceAll(result, "&quot;", "\"");
}

std::string HTMLNonBlank(std::string_view text) {
  for (char ch : text)
    if (static_cast<unsigned char>(ch) > ' ') return std::string(text);
  return "&nbsp;";
}

namespace {

// The closing marker of an opening one, or 0.
char TextMarkerEnd(char marker) {
  switch (marker) {
    case kBoldStartMarker: return kBoldEndMarker;
    case kRedStartMarker:
    case kBlueStartMarker: return kColourEndMarker;
    case kUnderlineStartMarker: return kUnderlineEndMarker;
    default: return 0;
  }
}

// The opening markers an end marker closes; "" for a character that is no end marker.
std::string TextMarkerStarts(char ch) {
  switch (ch) {
    case kBoldEndMarker: return {kBoldStartMarker};
    case kColourEndMarker: return {kRedStartMarker, kBlueStartMarker};
    case kUnderlineEndMarker: return {kUnderlineStartMarker};
    default: return {};
  }
}

// The formatting markers nested properly, so that the tags they become are well-formed: an end
// with no open marker of its kind goes, one under other open markers closes and reopens those,
// a bold start inside bold goes, and what is still open at the end is closed.
std::string BalancedTextMarkers(std::string_view text) {
  std::string balanced;
  balanced.reserve(text.size());
  std::string open;
  for (char ch : text) {
    if (TextMarkerEnd(ch)) {
      // Bold is on or off: the conversion writes a second start inside bold as nothing.
      if (ch == kBoldStartMarker && open.find(ch) != std::string::npos) continue;
      open.push_back(ch);
      balanced.push_back(ch);
      continue;
    }
    const std::string starts = TextMarkerStarts(ch);
    if (starts.empty()) {
      balanced.push_back(ch);
      continue;
    }
    const std::size_t at = open.find_last_of(starts);
    if (at == std::string::npos) continue;
    for (std::size_t above = open.size(); above > at + 1; --above) {
      balanced.push_back(TextMarkerEnd(open[above - 1]));
    }
    balanced.push_back(ch);
    const std::string reopened = open.substr(at + 1);
    open.erase(at);
    balanced += reopened;
    open += reopened;
  }
  for (std::size_t index = open.size(); index > 0; --index) {
    balanced.push_back(TextMarkerEnd(open[index - 1]));
  }
  return balanced;
}

}  // namespace

std::string WellFormedTextToHTML(std::string_view text, bool boldIsRed, bool plainSpaces,
                                 IHTMLLinkEvaluator* linkEvaluator) {
  // The markers are control characters: text without any is balanced as it stands.
  const bool anyControl = std::any_of(
      text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
  std::string markup =
      anyControl ? TextToHTML(BalancedTextMarkers(text), boldIsRed, plainSpaces, linkEvaluator)
                 : TextToHTML(text, boldIsRed, plainSpaces, linkEvaluator);
  std::erase_if(markup, [](char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 && ch != '\t' && ch != '\n' && ch != '\r';
  });
  return markup;
}

}  // namespace halyard
