// Routines that turn values captured from an order form into order content: a printed address
// into an extended address, a printed test list into test names, and atomic observations into
// OBX segments.
#pragma once

#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IHL7XAD;
class THL7ComboBase;
class TOBXItemList;

// Street, other designation, city, state and post code as far as `text` gives them. Without
// `keepLineBreaks` each CR LF is first one space.
TRef<IHL7XAD> ExtractXADFromText(const std::string& text, bool keepLineBreaks);

// Appends the test names of `text` (separated by commas, semicolons and line breaks; an ordinal
// or a side after a comma, and the swab or urine test, stay in the name) to `list`.
void SplitOrderNames(const std::string& text, std::vector<std::string>& list);

// Sorts `items` in sub-ID order, drops prunable headings that head nothing, and appends one OBX
// per remaining item (an item equal to the one before it is skipped) to `message`, numbering
// OBX-1 from `setID` and moving sub-IDs past `subIDBase`. Raises EQDException "Unhandled OBX-3
// Datatype: %s" for a value type it cannot write (the segment begun stays in the message).
void AddOBXItemsToCombo(THL7ComboBase& message, TOBXItemList& items, int& setID, int& subIDBase);

}  // namespace halyard
