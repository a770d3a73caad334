// The walk over a clinical-history record and its dispatch to the sections.
#include "html/vmr/UHL7V2VMRRenderer.h"

#include <array>
#include <string_view>

#include "XML/XMLLite.h"
#include "core/StrCase.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "html/style/UHTMLDisplayParams.h"
#include "html/vmr/UVMRSection.h"
#include "html/vmr/VMRVitalsLayout.h"

namespace halyard {
namespace {

// Walks the OBX that follow a record's root and passes each cluster with a known heading to the
// function for that section, all of them writing into one table cell. The position is shared by
// reference: a section function moves it past what it consumed, and an OBX that heads no section
// moves it by one. The list keeps its own current index as well, so it is set before each read.
struct TVMRHeading {
  std::string_view Name;
  TVMRSectionRender Render;
};

constexpr std::string_view kVMRAlertsHeading = VMRSectionName(kVMRAlerts.Section);

// Tables come out in the order the record carries the clusters; the order here only settles which
// entry is tried first.
constexpr std::array<TVMRHeading, 10> kVMRHeadings = {{
    {"History of Presenting Complaint", RenderPresentingComplaint},
    {VMRSectionName(kVMRPastIllness.Section), RenderPastIllness},
    {VMRSectionName(kVMRProcedures.Section), RenderProcedures},
    {VMRSectionName(kVMRFamilyHistory.Section), RenderFamilyHistory},
    {VMRSectionName(kVMRPregnancy.Section), RenderPregnancyHistory},
    {VMRSectionName(kVMRSocial.Section), RenderSocialHistory},
    {VMRSectionName(kVMRSubstanceUseSection), RenderSubstanceUse},
    {VMRSectionName(kVMRExercise.Section), RenderExerciseHistory},
    {VMRSectionName(kVMRVitals.Section), RenderVitals},
    {kVMRAlertsHeading, RenderAlerts},
}};

// The section the OBX heads, or null.
TVMRSectionRender VMRSectionFor(const TRef<IOBX>& obx, bool forPrinter) {
  if (!VMRIsCluster(obx) || VMRSubIDLevels(VMRSubID(obx)) > kVMRMaxSubIDLevels) return nullptr;
  const std::string name = VMRClusterName(obx);
  for (const TVMRHeading& heading : kVMRHeadings) {
    if (!SameText(name, heading.Name)) continue;
    // Alerts are left off printed pages; with null returned, the walk steps on through their OBX
    // singly.
    if (forPrinter && heading.Name == kVMRAlertsHeading) return nullptr;
    return heading.Render;
  }
  return nullptr;
}

}  // namespace

void THL7V2VMRRenderer::RenderHTML(TXMLNode* parentNode, const TRef<IOBXSequence>& obxList,
                                   const TRef<IHTMLDisplayParams>& displayParams,
                                   std::int32_t& obxIndex) {
  // The row and cell are added before the range check, so a position past the end still yields an
  // empty row.
  TXMLNode* container = parentNode->NodeNew("tr")->NodeNew("td");
  IOBXSequence& list = *obxList;
  if (obxIndex >= list.GetOBXCount()) return;
  list.SetOBXIndex(obxIndex);
  const std::string prefix = VMRSubID(list.GetOBX());
  const bool forPrinter = displayParams->GetForPrinter();
  ++obxIndex;
  // Each step consumes at least the OBX it looks at, so the walk ends at the end of the list.
  while (obxIndex < list.GetOBXCount()) {
    list.SetOBXIndex(obxIndex);
    TRef<IOBX> obx = list.GetOBX();
    TVMRSectionRender render = nullptr;
    // An OBX outside the root's sub-ID is skipped without ending the walk, so members that come
    // after it are still found.
    if (VMRIsMemberOf(VMRSubID(obx), prefix)) render = VMRSectionFor(obx, forPrinter);
    if (render)
      render(container, *displayParams, list, obxIndex);
    else
      ++obxIndex;
  }
}

}  // namespace halyard
