// The indentation of result-table rows by OBX sub-identifier.
#include "html/obx/UHL7OBXIndentationCalculator.h"

#include <algorithm>

#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"

namespace halyard {

namespace {

constexpr std::int32_t kMaxIndentLevel = 10;

// One less than the number of points: "1" and "" are -1, "1.1" is 0, "1.1.1" is 1.
std::int32_t SubIDDepth(const std::string& subID) {
  return static_cast<std::int32_t>(std::count(subID.begin(), subID.end(), '.')) - 1;
}

}  // namespace

THL7OBXIndentationCalculator::THL7OBXIndentationCalculator(const TRef<IOBXSequence>& obxList) {
  ParseOBXList(obxList);
}

std::int32_t THL7OBXIndentationCalculator::GetIndent(std::int32_t obxIndex) {
  if (obxIndex < 0 || obxIndex >= static_cast<std::int32_t>(FEntries.size())) return 0;
  return std::min(FEntries[obxIndex].Level, kMaxIndentLevel);
}

void THL7OBXIndentationCalculator::ParseOBXList(const TRef<IOBXSequence>& obxList) {
  FEntries.clear();
  if (!obxList) return;
  const std::int32_t count = obxList->GetOBXCount();
  for (std::int32_t index = 0; index < count; ++index) {
    obxList->SetOBXIndex(index);
    TRef<IOBX> obx = obxList->GetOBX();
    Append(obx ? obx->GetObservation_SubID() : std::string());
  }
}

void THL7OBXIndentationCalculator::ParseSubIDs(const std::vector<std::string>& subIDs) {
  FEntries.clear();
  for (const std::string& subID : subIDs) Append(subID);
}

// The parent is the last earlier entry that is shallower and a plain text prefix: "1.10.1"
// after "1.1" alone takes "1.1", since no "." need follow the prefix.
void THL7OBXIndentationCalculator::Append(const std::string& subID) {
  const std::int32_t depth = SubIDDepth(subID);
  std::int32_t level = 0;
  if (depth >= 1) {
    for (std::int32_t index = static_cast<std::int32_t>(FEntries.size()) - 1; index >= 0; --index) {
      const std::string& candidate = FEntries[index].SubID;
      if (SubIDDepth(candidate) < depth && subID.starts_with(candidate)) {
        level = GetIndent(index) + 1;
        break;
      }
    }
  }
  FEntries.push_back({subID, level});
}

std::string THL7OBXIndentationCalculator::DebugOutput() {
  std::string text;
  for (std::size_t index = 0; index < FEntries.size(); ++index) {
    text += FEntries[index].SubID + ": " +
            std::to_string(GetIndent(static_cast<std::int32_t>(index))) + "\r\n";
  }
  return text;
}

}  // namespace halyard
