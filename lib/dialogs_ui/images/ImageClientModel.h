// What the image client frame does, without its widgets: the thumbnail table as HTML, the
// ticked images as an image list in identifier order, and the per-user filter, column and
// thumbnail settings.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "images/HL7ImageList.h"

namespace halyard {

inline constexpr int kDefaultThumbnailSize = 150;
inline constexpr const char* kImageServerPrefix = "Image Server = ";
inline constexpr const char* kInitializationProblem = "INITIALIZATION PROBLEM";
inline constexpr const char* kNoImageServersFound = "No image servers found on the network";
inline constexpr const char* kImageClientCaption = "Image Client ";
// The link a thumbnail carries, followed by its identifier.
inline constexpr const char* kThumbnailPreviewLink = "preview:";

// The thumbnail table: each image named `baseURL` + "imagefile?ID=" + identifier (the viewer
// shows no remote resource, so the frame gives an empty base and fetches the names itself); a
// row holds as many cells as fit in `viewerWidth` less 55 pixels at
// `imageSize` + 15 pixels each; every image with its tick box ("chk" + identifier), ticked
// unless its identifier is in `unticked`.
std::string BuildThumbnailHTML(const std::string& baseURL, const std::vector<std::string>& ids,
                               int imageSize, int viewerWidth,
                               const std::set<std::string>& unticked = {});

// The ticked images of `downloaded` (identifier → JPEG bytes) in ascending numeric order of
// their identifiers, each dated `hl7Date`, into `target` (cleared first; a new list when null).
TRef<IHL7ImageList> TickedImages(const std::map<std::string, std::string>& downloaded,
                                 const std::set<std::string>& ticked, const std::string& hl7Date,
                                 TRef<IHL7ImageList> target);

// The column names of the procedure list, in order.
const std::vector<std::string>& ProcedureListColumns();

// Column visibility: the stored "True"/"False" words padded with "True" to one per column.
std::vector<bool> ReadColumnVisibility(const std::string& stored, std::size_t columns);
std::string WriteColumnVisibility(const std::vector<bool>& visible);
// Column widths: the stored numbers, 0 where an item is no number or missing.
std::vector<int> ReadColumnWidths(const std::string& stored, std::size_t columns);
std::string WriteColumnWidths(const std::vector<int>& widths);

}  // namespace halyard
