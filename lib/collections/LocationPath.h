// Location paths: comma-separated steps NAME=k naming a segment inside a message structure,
// outermost first (REPEAT1=0,REPEAT2=1,OBR=0,OBX=2). Shared by the structure grammar and the
// structure maps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halyard {

class TStringList;

// Splits a query path into its items: commas and blanks (any character up to the blank) separate
// items, a double quote encloses an item (two quotes inside stand for one), empty items are
// skipped.
std::vector<std::string> SplitLocationPath(std::string_view position);
// The same, into `items` (cleared first).
void SplitLocationPath(std::string_view position, TStringList& items);

// One step NAME=k split at its first "=" (the whole step is the name when it has none).
struct TPathStep {
  std::string_view name;
  std::string_view index;  // the text after "="; empty when there is none
  bool hasIndex = false;
};
TPathStep SplitPathStep(std::string_view step);

// The step's index read leniently: 0 when it is not a number.
int PathStepIndexLenient(const TPathStep& step);
// The step's index read strictly: raises EConvertError "'<text>' is not a valid integer value".
int PathStepIndexStrict(const TPathStep& step);

// Appends "=0" to every item that has no "=", in place.
void DefaultPathIndexes(TStringList& items, int count);

// Appends `step` to `path`, with a "," first when the path is not empty and does not already
// end with one.
void AppendPathStep(std::string& path, std::string_view step);

}  // namespace halyard
