// The text primitives of PIT listings.
#include "pit/PathUtil.h"

#include <mutex>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/Utf8.h"
#include "hl7/types/HL7DateTime.h"
#include "util/ebStringBuffer.h"

namespace halyard {

std::string MadPad(std::string_view source, int newLength) {
  if (newLength < 0) throw EAssertionFailed(kMadPadFailure);
  const std::size_t wanted = static_cast<std::size_t>(newLength);
  const std::size_t length = Utf8Length(source);
  if (length >= wanted) return Utf8Truncate(source, wanted);
  std::string padded(source);
  padded.append(wanted - length, ' ');
  return padded;
}

std::string FormatTimeOrBlanks(TDateTime dateTime) {
  if (dateTime == kHL7NullDate) return std::string(8, ' ');
  return FormatDateTime("hh:nn:ss", dateTime);
}

std::string FormatDateOrBlanks(TDateTime dateTime) {
  if (dateTime == kHL7NullDate) return std::string(10, ' ');
  return FormatDateTime("dd/mm/yyyy", dateTime);
}

std::string FormatShortTimeOrBlanks(TDateTime dateTime) {
  if (dateTime == kHL7NullDate) return std::string(5, ' ');
  return FormatDateTime("hh:nn", dateTime);
}

std::string OneLine(std::string_view line) {
  std::string result(line);
  for (char& ch : result)
    if (ch == '\r' || ch == '\n') ch = ' ';
  return result;
}

void AddPITLine(TStringBuffer& output, std::string_view line) {
  // Two single-character searches: find_first_of compares each byte with both breaks in turn.
  if (line.find('\r') == std::string_view::npos && line.find('\n') == std::string_view::npos) {
    output.AddLine(line);
  } else {
    output.AddLine(OneLine(line));
  }
}

std::string ControlCharsToMarkers(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case 2:
        result += kMarkerStartBold;
        break;
      case 3:
        result += kMarkerEndBold;
        break;
      case 14:
        result += kMarkerBackground;
        break;
      case 15:
        result += kMarkerNormalBackground;
        break;
      case 16:
        result += kMarkerStartUnderline;
        break;
      case 17:
        result += kMarkerEndUnderline;
        break;
      default:
        result += ch;
    }
  }
  return result;
}

namespace {

// A marker is six characters: a tilde, four letters or digits and a tilde.
bool IsMarkerAt(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '~' || text[at + 5] != '~') return false;
  for (std::size_t index = at + 1; index < at + 5; ++index)
    if (!IsAsciiAlnum(text[index])) return false;
  return true;
}

// The text written since the last marker that ends `target`, when it is a tilde and at most four
// letters or digits: what follows could complete a marker that the source does not hold.
std::string PartialMarker(const TStringBuffer& target, int writtenSince) {
  const int size = target.CurrentSize();
  for (int at = size; at > writtenSince && size - at <= 4; --at) {
    const char ch = target.CharAtPosition(at);
    if (ch == '~') {
      std::string partial;
      for (int copy = at; copy <= size; ++copy) partial += target.CharAtPosition(copy);
      return partial;
    }
    if (!IsAsciiAlnum(ch)) return {};
  }
  return {};
}

}  // namespace

void NormaliseDisplayMarkers(TStringBuffer& target, std::string_view source) {
  // Markers are read as the practice systems read them, six characters at a time from the left;
  // a tilde that starts none is text. (Pairing tildes instead would let a stray one in a result
  // take the next real marker's tilde, and a bold span would run on into the next report.)
  bool boldOpen = false;
  bool colourOpen = false;
  bool closed = false;
  // Where the text after the last marker written begins (1-based); no marker starts before it.
  int textSince = target.CurrentSize();
  // A blank keeps the text before a dropped or added marker from joining what comes next into
  // a marker the source does not hold.
  auto separate = [&](std::string_view next) {
    const std::string partial = PartialMarker(target, textSince);
    if (!partial.empty() && IsMarkerAt(partial + std::string(next.substr(0, 6 - partial.size())), 0))
      target.AddChar(' ');
  };
  auto writeMarker = [&](std::string_view marker) {
    target.AddString(marker);
    textSince = target.CurrentSize();
  };
  // The spans still open are closed before the block's final line break.
  const std::size_t closeAt = source.size() >= 2 ? source.size() - 2 : 0;
  auto closeSpans = [&] {
    closed = true;
    // Both are closed, bold first: a colour left open would run on into the next report.
    if (boldOpen) {
      separate(kMarkerEndBold);
      writeMarker(kMarkerEndBold);
    }
    if (colourOpen) {
      separate(kMarkerNormalColour);
      writeMarker(kMarkerNormalColour);
    }
    boldOpen = colourOpen = false;
  };
  std::size_t index = 0;
  while (index < source.size()) {
    if (!closed && index >= closeAt) closeSpans();
    if (!IsMarkerAt(source, index)) {
      target.AddChar(source[index]);
      ++index;
      continue;
    }
    const std::string_view marker = source.substr(index, 6);
    index += 6;
    const std::string_view next = source.substr(index);
    if (marker == kMarkerStartBold) {
      if (boldOpen) separate(next);
      else writeMarker(marker);
      boldOpen = true;
    } else if (marker == kMarkerEndBold) {
      if (boldOpen) writeMarker(marker);
      else separate(next);
      boldOpen = false;
    } else if (marker == kMarkerHighlight && !colourOpen) {
      writeMarker(marker);
      colourOpen = true;
    } else if (marker == kMarkerNormalColour) {
      if (colourOpen) writeMarker(marker);
      else separate(next);
      colourOpen = false;
    } else {
      // Every other marker, a second highlight opener among them, passes unchanged.
      writeMarker(marker);
    }
  }
  if (!closed && !source.empty()) closeSpans();
}

std::string DisplayPITOfListing(std::string_view listing) {
  std::string result;
  bool taking = false;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find_first_of("\r\n", start);
    const std::string_view line =
        listing.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end == std::string_view::npos) {
      end = listing.size();
    } else if (listing[end] == '\r' && end + 1 < listing.size() && listing[end + 1] == '\n') {
      end += 2;
    } else {
      end += 1;
    }
    start = end;
    if (!taking && line.substr(0, 3) == "100") taking = true;
    if (!taking) continue;
    result.append(line);
    result += "\r\n";
    if (line.substr(0, 3) == "390" || line.substr(0, 3) == "399") break;
  }
  return result;
}

namespace {

struct TPITClockSlot {
  std::mutex Lock;
  TPITClock Clock;
};

TPITClockSlot& ClockSlot() {
  static TPITClockSlot slot;
  return slot;
}

}  // namespace

void SetPITClock(TPITClock clock) {
  std::lock_guard<std::mutex> guard(ClockSlot().Lock);
  ClockSlot().Clock = std::move(clock);
}

TDateTime PITNow() {
  TPITClock clock;
  {
    std::lock_guard<std::mutex> guard(ClockSlot().Lock);
    clock = ClockSlot().Clock;
  }
  return clock ? clock() : Now();
}

}  // namespace halyard
