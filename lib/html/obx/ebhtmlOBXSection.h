// The observation section of one order: its OBX as one table of result rows (headings, groups,
// a percentage shown with its count, archetype groups, comments) or as the chosen display
// segments (report text, RTF as formatted text, HTML documents, CDA, single values).
#pragma once

#include <cstdint>

#include "core/ebInterface.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

class TOBXRowReads;

class INTE;
class IOBX;
class IOBXSequence;
class TXMLNode;

// The observation section the result and referral pages write their orders with.
class IHtmlForOBX : public virtual IInterface {
 public:
  // Every OBX of `obxList` as result rows in one new table.
  virtual void RenderCDSHTML(TXMLNode* parentNode, const TRef<IOBXSequence>& obxList,
                             const TRef<IHTMLDisplayParams>& displayParams) = 0;
  // The OBX `startCoreOBXIndex` to `stopCoreOBXIndex` (both included; both -1 without OBX) by
  // display-kind list `activeMessageIndex` of the parameters' container.
  virtual void RenderHTML(TXMLNode* parentNode, const TRef<IOBXSequence>& obxList,
                          const TRef<IHTMLDisplayParams>& displayParams,
                          std::int32_t startCoreOBXIndex, std::int32_t stopCoreOBXIndex,
                          std::int32_t activeMessageIndex) = 0;
};

// Holds nothing: every call works on the display parameters, whose row state it changes, and
// leaves the sequence's cursor where the last row put it.
class TebOBXhtmlGeneration : public TebInterfacedObject, public virtual IHtmlForOBX {
 public:
  void RenderCDSHTML(TXMLNode* parentNode, const TRef<IOBXSequence>& obxList,
                     const TRef<IHTMLDisplayParams>& displayParams) override;
  void RenderHTML(TXMLNode* parentNode, const TRef<IOBXSequence>& obxList,
                  const TRef<IHTMLDisplayParams>& displayParams, std::int32_t startCoreOBXIndex,
                  std::int32_t stopCoreOBXIndex, std::int32_t activeMessageIndex) override;
  // The rows of one display segment (the OBX at its index) appended to `table`.
  void RenderDisplaySegment(TXMLNode* table, const TRef<IDisplaySegmentType>& segment,
                            const TRef<IOBXSequence>& obxList,
                            const TRef<IHTMLDisplayParams>& displayParams);
};

TRef<IHtmlForOBX> CreateOBXHTMLGenerator();

// The heading row of the result table's columns (units, range, flag, time as the parameters
// lay them out).
void RenderOBXHeaderRow(TXMLNode* table, const TRef<IHTMLDisplayParams>& displayParams);

// One comment row: "Comment by recipient" (source "P") or "Comment by another system" ("O")
// before the comments, escaped, one line each.
void RenderNTECommentRow(TXMLNode* table, const TRef<IHTMLDisplayParams>& displayParams,
                         const TRef<INTE>& nte);

// Removes the copies of full HTML documents that a killed run left in the program's temporary
// folder (GUID-named, older than a day); called once at start-up.
void RemoveStaleFullHTMLFiles();

// `obx` is a percentage (units "%", NM, named) and `nextOBX` its count: NM or SN, named like it
// or with its name less the last character and " Count" (names compared without case).
bool IsPercentWithCount(const TRef<IOBX>& obx, const TRef<IOBX>& nextOBX);
// The same from reads of the two OBX.
bool IsPercentWithCount(TOBXRowReads& obx, TOBXRowReads& next);

}  // namespace halyard
