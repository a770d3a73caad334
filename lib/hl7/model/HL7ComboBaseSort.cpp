// Ordering OBX runs by sub-ID: the dotted-number comparison and the quicksort over a
// translator's segments.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/IOBXGen.h"

namespace halyard {
namespace {

// Takes the text before the first "." off `text`, with the ".", and returns it.
std::string_view TakePart(std::string_view& text) {
  const std::size_t dot = text.find('.');
  std::string_view part = text.substr(0, dot);
  text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  return part;
}

TRef<IOBX> AsOBX(const TRef<IInterface>& segment) {
  TRef<IOBX> obx = Supports<IOBX>(segment);
  if (!obx) throw EInvalidCast("Interface not supported");
  return obx;
}

}  // namespace

std::int32_t CompareDottedNumbers(const std::string& a, const std::string& b) {
  std::int32_t result = 0;
  std::string_view restA = a, restB = b;
  while ((!restA.empty() || !restB.empty()) && result == 0) {
    const std::int64_t partA = StrToIntDef(TakePart(restA), 0);
    const std::int64_t partB = StrToIntDef(TakePart(restB), 0);
    // In 64 bits: parts far apart ("-2147483648" against "1") must not wrap round.
    const std::int64_t difference = partA - partB;
    result = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(difference, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
  }
  QDLogger().SendFmtMsg("%s-%s", {a, b});
  return result;
}

int CompareOBXBySubID(const TRef<IInterface>& item1, const TRef<IInterface>& item2) {
  TRef<IOBX> obx1 = AsOBX(item1);
  TRef<IOBX> obx2 = AsOBX(item2);
  std::string key1 = obx1->GetObservation_SubID();
  std::string key2 = obx2->GetObservation_SubID();
  if (key1 == key2) {
    key1 += "." + obx1->GetSet_ID();
    key2 += "." + obx2->GetSet_ID();
  }
  return CompareDottedNumbers(key1, key2);
}

void SortSegments(THL7MsgTranslator& translator, std::int32_t first, std::int32_t last,
                  const TSegmentCompare& compare) {
  auto compareAt = [&](std::int32_t index, std::int32_t pivot) {
    return compare(translator.GetSegment(index), translator.GetSegment(pivot));
  };
  while (first < last) {
    std::int32_t i = first;
    std::int32_t j = last;
    std::int32_t pivot = static_cast<std::int32_t>((std::int64_t{first} + last) / 2);
    do {
      while (compareAt(i, pivot) < 0) ++i;
      while (compareAt(j, pivot) > 0) --j;
      if (i <= j) {
        if (i != j) translator.SwapSegment(i, j);
        if (pivot == i)
          pivot = j;
        else if (pivot == j)
          pivot = i;
        ++i;
        --j;
      }
    } while (i <= j);
    // The smaller part is sorted by recursion and the larger by the loop, so a long run cannot
    // exhaust the stack; the parts are the same as always sorting the left one first.
    if (j - first < last - i) {
      if (first < j) SortSegments(translator, first, j, compare);
      first = i;
    } else {
      if (i < last) SortSegments(translator, i, last, compare);
      last = j;
    }
  }
}

void THL7ComboBase::SortCurrentlyVisibleOBXSegmentsOnSubID(std::int32_t startIndex) {
  THL7MsgTranslator& decoder = HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  std::int32_t runStart = -1;
  auto sortRun = [&](std::int32_t runEnd) {
    if (runStart >= 0 && runEnd > runStart)
      SortSegments(decoder, runStart, runEnd, CompareOBXBySubID);
    runStart = -1;
  };
  for (std::int32_t index = startIndex; index < count; ++index) {
    if (decoder.GetSegmentName(index) == "OBX") {
      if (runStart < 0) runStart = index;
    } else {
      sortRun(index - 1);
    }
  }
  sortRun(count - 1);
}

}  // namespace halyard
