// The display kinds of an order group built from its observations (atomic results and display
// segments: RTF, PDF, HTML, image, text), ordered by the configured precedence and selected from
// the page's link parameters; and the scan that finds which columns an OBX table needs.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

class IOBXSequence;

inline constexpr const char* kLinkParametersNotNumeric = "Link parameters are not numeric";

// Adds an entry for `kind`; an HTML segment not for the web (or with a document adapter, or for
// an online document print) is followed by an HTML_FULL entry of the same OBX.
void AddDisplaySegmentType(const TRef<IDisplaySegmentTypeList>& list, TDisplaySegmentType kind,
                           std::int32_t obxIndex, const TRef<IHTMLDisplayParams>& params,
                           bool containsContent);
void AddAtomicDisplaySegmentType(const TRef<IDisplaySegmentTypeList>& list, bool containsContent);

// Adds to the list of group `obrIndex` (appended when it is the container's count) one entry
// per display segment of the sequence and, when it holds any other OBX, the atomic entry first.
void BuildDisplaySegmentTypes(const TRef<IOBXSequence>& sequence,
                              const TRef<IHTMLDisplayParams>& params, std::int32_t obrIndex);

// Moves the entries named by DisplaySegmentTypePrecedence to the front, in its order.
void ApplyDisplaySegmentTypePrecedence(const TRef<IHTMLDisplayParams>& params,
                                       const TRef<IDisplaySegmentTypeList>& list);

// Marks the active entry of every non-empty group: item i of the comma text for group i (raising
// Exception "Link parameters are not numeric" for an item that is not an integer), or with empty
// text the default choice (the first entry, or the second when the first is an atomic entry
// without content).
void SelectActiveDisplayTypes(const TRef<IDisplaySegmentTypeListContainer>& container,
                              const std::string& activeDisplayTypes);

// In group 0, marks the entries of that OBX position active and the others inactive. A position
// past the last entry leaves the list as it is (and logs so).
void SelectDisplaySegmentType(const TRef<IDisplaySegmentTypeListContainer>& container,
                              std::int32_t activeOBXPosition);

// Sets the column flags of the parameters' OBX state for one group and lowers its
// StartHeaderIndex; `firstIndex` and `lastIndex` are the group's first and last positions
// (-1 without OBX).
void ScanOBXColumns(const TRef<IOBXSequence>& sequence, const TRef<IHTMLDisplayParams>& params,
                    std::int32_t& firstIndex, std::int32_t& lastIndex);

}  // namespace halyard
