#include "archetype/Archetype.h"
#include "archetype/ArchetypeGroups.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "util/ConfigList.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr std::string_view kQualifierStep = "Qualifier:";
constexpr const char* kPathFurtherWork = "Further work needed";
constexpr const char* kPathSegmentList = "The list";

bool WalkArchetypePath(TDataItem& item, const TConfigList& steps, int step, TDataItem*& found) {
  if (step >= steps.Count()) {
    found = &item;
    return true;
  }
  const std::string& text = steps[step];
  std::string value = text.substr(text.find(':') + 1);
  if (const std::size_t blank = value.find(' '); blank != std::string::npos) {
    // Values of two words are matched by their first word alone, which may be the wrong node:
    // the note shows which paths rely on it.
    value.resize(blank);
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(llDebug, kPathFurtherWork, value);
      log->SendStringList(llDebug, kPathSegmentList, steps);
    }
  }
  const bool qualifier = text.compare(0, kQualifierStep.size(), kQualifierStep) == 0;
  for (int i = 0; i < item.Count(); ++i) {
    auto* child = dynamic_cast<TDataItem*>(item.GetChild(i));
    if (!child) continue;
    if (child->OpenEHRName() == "REPEAT" && child->Count() > 0) {
      if (auto* first = dynamic_cast<TDataItem*>(child->GetChild(0)))
        if (WalkArchetypePath(*first, steps, step, found)) return true;
      continue;
    }
    const std::string& key = qualifier ? child->LocalCode() : child->OpenEHRName();
    if (key == value && WalkArchetypePath(*child, steps, step + 1, found)) return true;
  }
  return false;
}

}  // namespace

TDataItem* TArchetype::NodeFromPath(const std::string& nodePath) {
  if (nodePath.empty()) throw EAssertionFailed(kBlankArchetypePath);
  TDataGroup* root = Definition().RootNode();
  // A leading "/" starts at the archetype's root group, otherwise at the synthetic root above it.
  TDataItem* start = root;
  if (nodePath[0] == '/') start = root && root->Count() > 0 ? root->DataItem(0) : nullptr;
  TConfigList steps;
  steps.ReadArchetypePath(nodePath);
  TDataItem* found = nullptr;
  if (start && WalkArchetypePath(*start, steps, 0, found)) return found;
  ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(),
                                    kUnableToFollowPath, {ArchetypeID(), nodePath});
  return nullptr;
}

TDataItem* TArchetype::NodeFromSubID(const std::string& subID) {
  TDataGroup* root = Definition().RootNode();
  TConfigList pieces;
  pieces.ReadLine(subID, "-.");
  if (pieces.Count() == 0) return nullptr;
  if (!root || root->Count() == 0) throw Exception(kBadArchetypePath);
  TDataItem* current = root->DataItem(0);
  for (int i = 1; i < pieces.Count(); ++i) {
    const int position = StrToInt(pieces[i]);
    if (position < 1 || position > current->Count()) throw Exception(kBadArchetypePath);
    auto* child = dynamic_cast<TDataItem*>(current->GetChild(position - 1));
    if (!child) throw Exception(kBadArchetypePath);
    current = child->DeReference();
    if (current->OccurrencesHigh() > 1) ++i;
  }
  return current;
}

}  // namespace halyard
