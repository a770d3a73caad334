// The street-type word list and the searches over it.
#include "util/ebStreetTypes.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// "BROW" and "ROW" are listed twice and "ESPLANANDE" is spelled so on purpose: the alternation
// built from the list is what the address extraction has always matched.
constexpr std::string_view kStreetTypeWords =
    "ALLEY, ALLY, APPROACH, APP, ARCADE, ARC, AVENUE, AVE, BOULEVARD, BLVD, BROW, BROW, BYPASS, "
    "BYPA,CAUSEWAY, CWAY, CIRCUIT, CCT, CIRCUS, CIRC, CLOSE, CL, COPSE, CPSE, CORNER, CNR, COVE, "
    "COURT, CT, CRESCENT, CRES,DRIVE, DR, DVE, END, ESPLANANDE, ESP, FLAT, FREEWAY, FWAY, "
    "FRONTAGE, FRNT, GARDENS, GDNS, GLADE, GLD, GLEN, GREEN,GRN, GROVE, GR, HEIGHTS, HTS, "
    "HIGHWAY, HWY, LANE, LINK, LOOP, MALL, MEWS, PACKET, PCKT, PARADE, PDE, PARK, PARKWAY,PKWY, "
    "PLACE, PL, PROMENADE, PROM, RESERVE, RES, RIDGE, RDGE, RISE, ROAD, RD, ROW, ROW, SQUARE, SQ, "
    "STREET, ST,STRIP, STRP, TARN, TERRACE, TCE, THOROUGHFARE, TFRE, TRACK, TRAC, TRUNKWAY, TWAY, "
    "VIEW, VISTA, VSTA, WALK, WAY,WALKWAY, WWAY, YARD";

constexpr std::string_view kStreetTypeAlternation = " | ";

bool IsStreetTypeSeparator(char c) { return c == ',' || c == ' '; }

}  // namespace

TStreetList::TStreetList() {
  SetCaseSensitive(false);
  std::size_t start = 0;
  while (start < kStreetTypeWords.size()) {
    std::size_t end = start;
    while (end < kStreetTypeWords.size() && !IsStreetTypeSeparator(kStreetTypeWords[end])) ++end;
    if (end > start) Add(UpperCase(Trim(kStreetTypeWords.substr(start, end - start))));
    start = end + 1;
  }
}

std::string TStreetList::AsRegularExpressionString() const {
  std::string text;
  for (int index = 0; index < Count(); ++index) {
    if (index > 0) text += kStreetTypeAlternation;
    text += Get(index);
  }
  return text;
}

std::string TStreetList::AsRegularExpression() { return TStreetList().AsRegularExpressionString(); }

int TStreetList::InString(std::string_view aStr, bool atEnd) const {
  for (const std::string& word : *this) {
    const std::size_t found = aStr.find(" " + word + " ");
    if (found == std::string_view::npos) continue;
    const int position = static_cast<int>(found) + 1;
    return atEnd ? position + static_cast<int>(word.size()) : position;
  }
  return 0;
}

}  // namespace halyard
