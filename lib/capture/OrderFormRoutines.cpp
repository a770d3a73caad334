// Address, test-list and OBX routines of the order-form mapper.
#include "capture/OrderFormRoutines.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "capture/UOBXItems.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "util/ebRegEx.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Headings of openEHR-style entries and clusters: kept only while something sits under them.
const char* const kEntryHeading = "60572-5^^LN^ENTRY^^EN 13606";
const char* const kClusterHeading = "70949-3^^LN^CLUSTER^^EN 13606";

std::string ReplaceAllText(std::string text, const std::string& from, const std::string& to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

// The parts of an address: split at a comma or two whitespace characters, trimmed, empties
// dropped.
std::vector<std::string> AddressParts(const std::string& text) {
  static const TRegEx separator(",|(\\s{2})", roUTF);
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (const TRegExMatch& match : separator.SearchAll(text)) {
    parts.push_back(Trim(std::string_view(text).substr(start, match.Start() - start)));
    start = match.End();
  }
  parts.push_back(Trim(std::string_view(text).substr(start)));
  parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
  return parts;
}

// A post code at the token's end: the four digits, and the trimmed text before them in `rest`.
bool TakePostCode(const std::string& token, std::string& postCode, std::string& rest) {
  static const TRegEx postCodePattern("(^|[ ,])([0-9]{4})[. ]*$", roUTF);
  TRegExMatch match;
  if (!postCodePattern.Search(token, 0, match)) return false;
  postCode = match.Group(2);
  rest = Trim(std::string_view(token).substr(0, match.Start(1)));
  return true;
}

// The state in the last word that holds a state code (letter case counts), and the trimmed text
// before that word in `rest`.
bool TakeState(const std::string& token, std::string& state, std::string& rest) {
  static const TRegEx wordPattern("[^\\s,\\.]+", roUTF);
  static const TRegEx statePattern("QLD|NSW|VIC|TAS|ACT|SA|NT|TAS|WA", roUTF);
  const std::vector<TRegExMatch> words = wordPattern.SearchAll(token);
  for (auto word = words.rbegin(); word != words.rend(); ++word) {
    TRegExMatch code;
    if (!statePattern.Search(word->Group(0), 0, code)) continue;
    state = Trim(code.Group(0));
    rest = Trim(std::string_view(token).substr(0, word->Start()));
    return true;
  }
  return false;
}

bool HoldsDigitCommaOrSemicolon(const std::string& text) {
  return text.find_first_of("0123456789,;") != std::string::npos;
}

// The sub-ID with its leading number moved by `subIDBase` - 1; `number` gets the new number.
std::string RenumberedSubID(const std::string& subID, int subIDBase, std::int64_t& number) {
  std::size_t digits = 0;
  while (digits < subID.size() && subID[digits] >= '0' && subID[digits] <= '9') ++digits;
  number = std::int64_t{StrToInt(subID.substr(0, digits))} + subIDBase - 1;
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max() - 1)
    throw EConvertError("'" + subID + "' is not a valid integer value");
  return std::to_string(number) + subID.substr(digits);
}

void PruneEmptyHeadings(std::vector<TOBXItem>& items) {
  std::vector<std::string> keptSubIDs;
  for (std::size_t index = items.size(); index-- > 0;) {
    const TOBXItem& item = items[index];
    bool keep = !item.Prunable || (item.OBX3 != kEntryHeading && item.OBX3 != kClusterHeading);
    if (!keep) {
      const std::string prefix = item.OBX4 + ".";
      keep = std::any_of(keptSubIDs.begin(), keptSubIDs.end(), [&prefix](const std::string& id) {
        return id.compare(0, prefix.size(), prefix) == 0;
      });
    }
    if (keep)
      keptSubIDs.push_back(item.OBX4);
    else
      items.erase(items.begin() + static_cast<long>(index));
  }
}

void SetOBXValue(IOBX& obx, const TOBXItem& item) {
  const std::string& type = item.OBX2;
  if (type == "CE" || type == "CWE" || type == "CNE") {
    AssignCE(TextToCE(item.OBX5), Supports<IHL7CE>(obx.GetObservation_Value(0)),
             THL7Version::hl7v_unknown);
  } else if (type == "RP") {
    AssignRP(TextToRP(item.OBX5), Supports<IHL7RP>(obx.GetObservation_Value(0)));
  } else if (type == "ST" || type == "FT" || type == "DT" || type == "TM") {
    if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx.GetObservation_Value(0)))
      value->SetSimpleTypeValue(item.OBX5);
  } else {
    throw EQDException("Unhandled OBX-3 Datatype: %s", {type});
  }
}

}  // namespace

TRef<IHL7XAD> ExtractXADFromText(const std::string& text, bool keepLineBreaks) {
  TRef<IHL7XAD> address = MakeRef<TDefaultXAD>();
  const std::vector<std::string> parts =
      AddressParts(keepLineBreaks ? text : ReplaceAllText(text, "\r\n", " "));
  int stage = 4;
  std::string carried;
  std::size_t next = parts.size();
  std::string street;
  std::string other;
  std::string city;
  bool citySet = false;
  for (;;) {
    std::string token;
    if (!carried.empty()) {
      token.swap(carried);
    } else if (next > 0) {
      token = parts[--next];
    } else {
      break;
    }
    switch (stage) {
      case 4:
        carried = token;
        break;
      case 3: {
        std::string postCode;
        if (TakePostCode(token, postCode, carried))
          address->SetPostCode(postCode);
        else
          carried = token;
        break;
      }
      case 2: {
        std::string state;
        if (TakeState(token, state, carried))
          address->SetState(state);
        else
          carried = token;
        break;
      }
      case 1:
        if (!citySet) {
          city = Trim(TrimTrailingChars(token, "."));
          citySet = true;
        }
        break;
      default:
        if (!street.empty()) other = Trim(other).empty() ? street : street + ", " + other;
        street = Trim(token);
        break;
    }
    if (stage > 0) --stage;
  }
  if (street.empty() && other.empty() && HoldsDigitCommaOrSemicolon(city)) {
    street = city;
    city.clear();
  } else if (other.empty() && HoldsDigitCommaOrSemicolon(city)) {
    other = city;
    city.clear();
  }
  address->SetStreetAddress(street);
  address->SetOtherDesignation(other);
  address->SetCity(city);
  return address;
}

void SplitOrderNames(const std::string& text, std::vector<std::string>& list) {
  static const TRegEx namePattern(
      "(.*?(,\\s*(1st|2nd|3rd|4th|5th))?(Chlamydia PCR, (Swab|Urine))?(,\\s*(Left|Right|"
      "Bilateral))?)\\s*?(,|;|\\r?\\n|$)",
      roUTF | roCaseless);
  const std::vector<TRegExMatch> matches = namePattern.SearchAll(Trim(text));
  if (matches.empty()) {
    list.push_back(text);
    return;
  }
  for (const TRegExMatch& match : matches) {
    std::string name = Trim(match.Group(1));
    if (!name.empty()) list.push_back(std::move(name));
  }
}

void AddOBXItemsToCombo(THL7ComboBase& message, TOBXItemList& items, int& setID, int& subIDBase) {
  items.Sort();
  PruneEmptyHeadings(items.Items());
  bool anySubID = false;
  std::int64_t largest = 0;
  const TOBXItem* previous = nullptr;
  for (const TOBXItem& item : items.Items()) {
    if (previous && item.SameAs(*previous)) continue;
    previous = &item;
    TRef<IOBX> obx = Supports<IOBX>(message.AddSegment("OBX"));
    obx->SetSet_ID(IntToStr(setID));
    if (!item.OBX4.empty()) {
      std::int64_t number = 0;
      obx->SetObservation_SubID(RenumberedSubID(item.OBX4, subIDBase, number));
      largest = anySubID ? std::max(largest, number) : number;
      anySubID = true;
    }
    obx->SetValue_Type(item.OBX2);
    AssignCE(TextToCE(item.OBX3), obx->GetObservation_Identifier(), THL7Version::hl7v_unknown);
    SetOBXValue(*obx, item);
    obx->SetObserv_Results_Status("F");
    ++setID;
  }
  if (anySubID) subIDBase = static_cast<int>(std::max<std::int64_t>(subIDBase, largest) + 1);
}

}  // namespace halyard
