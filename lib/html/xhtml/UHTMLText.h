// Message text as an HTML fragment: special characters escaped, line feeds as line breaks, the
// formatting markers as tags and web addresses as links where an evaluator accepts them; and the
// small reverse and filler routines beside it.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

class IHTMLLinkEvaluator;

// The formatting markers display text may carry (written from PIT report text).
inline constexpr char kBoldStartMarker = '\x02';  // red instead with BoldIsRed
inline constexpr char kBoldEndMarker = '\x03';
inline constexpr char kRedStartMarker = '\x0E';
inline constexpr char kColourEndMarker = '\x0F';
inline constexpr char kUnderlineStartMarker = '\x10';
inline constexpr char kUnderlineEndMarker = '\x11';
inline constexpr char kBlueStartMarker = '\x12';

// One pass over the text. Spaces become "&nbsp;" unless plainSpaces; CR goes, LF becomes
// "<br />"; NUL becomes a space. An "http://" or "https://" address becomes an anchor only when
// the evaluator accepts it; without one it stays escaped text.
std::string TextToHTML(std::string_view text, bool boldIsRed, bool plainSpaces,
                       IHTMLLinkEvaluator* linkEvaluator);
// TextToHTML without links for text that must stay well-formed markup: the formatting markers
// nested properly (TextToHTML writes each as a tag on its own, so an unclosed or crossed marker
// would break the page) and the control characters XML cannot carry (all below 32 but TAB, LF
// and CR) left out.
std::string WellFormedTextToHTML(std::string_view text, bool boldIsRed, bool plainSpaces,
                                 IHTMLLinkEvaluator* linkEvaluator = nullptr);
// Every CR LF becomes "<br />" CR LF; lone CR or LF stay.
std::string CRLFToHTMLBreak(std::string_view text);
// "&nbsp;", "&lt;", "&gt;", "&amp;", "&quot;" back to characters, in that order.
std::string HTMLToText(std::string_view text);
// "&nbsp;" for text that is blank (blanks and control characters only), else the text as it is.
std::string HTMLNonBlank(std::string_view text);

}  // namespace halyard
