// The image client's thumbnail HTML, ticked images and settings lists.
#include "dialogs_ui/images/ImageClientModel.h"

#include <algorithm>

#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Turns the image client's data into text or image objects, and keeps nothing between calls apart
// from the fixed column names. The thumbnail page names each tick box "chk" plus the identifier,
// while the sets passed in hold bare identifiers. Column settings travel as comma text without
// names: a value belongs to a column only by its position, so the write functions and their read
// counterparts must agree on the order.
constexpr char kCR = '\r';

// Ties the parts of one cell together by identifier: for "7" the link is "preview:7", the picture
// "img7" and the tick box "chk7".
std::string ThumbnailCell(const std::string& baseURL, const std::string& id, int imageSize,
                          bool ticked) {
  const std::string size = std::to_string(imageSize);
  std::string cell;
  cell += "<TD><div style=\"border-top: ridge thin  white;";
  cell += " border-left: ridge thin  white;";
  cell += " border-bottom: ridge thin #808080;";
  cell += " border-right: ridge thin #808080;";
  cell += " background: #D8D8D8; padding: 5px; \">";
  cell += kCR;
  cell += std::string("<a href=\"") + kThumbnailPreviewLink + id + "\">";
  cell += "<img ID=\"img" + id + "\" src=\"" + baseURL + "imagefile?ID=" + id + "\"  width=\"" +
          size + "\" height=\"" + size + "\" OnClick=\"display\" alt=\"\" >";
  cell += "</a>";
  cell += " <BR> ";
  cell += kCR;
  cell += "<LABEL>";
  cell += kCR;
  cell += "<input type=\"checkbox\" ID=\"chk" + id + "\" name=\"chk" + id + "\"" +
          (ticked ? " CHECKED" : "") + " OnClick=\"display\"/> Select";
  cell += kCR;
  cell += "</LABEL> ";
  cell += kCR;
  cell += "</div> </TD> ";
  cell += kCR;
  return cell;
}

}  // namespace

std::string BuildThumbnailHTML(const std::string& baseURL, const std::vector<std::string>& ids,
                               int imageSize, int viewerWidth,
                               const std::set<std::string>& unticked) {
  std::vector<std::string> lines;
  int cellCount = 0;
  for (const std::string& id : ids) {
    std::string cell;
    // Tests whether one more cell still fits. With size 150 and a viewer of 900, five cells take
    // 825 of the 845 available and a sixth would need 990, so it opens a new row. In a viewer too
    // narrow for one cell, each cell starts its own row.
    if ((imageSize + 15) * (cellCount + 1) > viewerWidth - 55) {
      cell = std::string(1, kCR) + "</TR><TR>" + kCR;
      cellCount = 0;
    }
    ++cellCount;
    // The set holds the exceptions, so an identifier it does not mention starts ticked.
    cell += ThumbnailCell(baseURL, id, imageSize, unticked.count(id) == 0);
    lines.push_back(std::move(cell));
  }
  if (lines.empty()) return "<Table border = 0><TR></TR></Table>";
  // With a single image, front and back are the same string, which then gets both the opening and
  // the closing tags.
  lines.front() = "<Table border = 0><TR>" + lines.front();
  lines.back() += "</TR></Table>";
  std::string html;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (index > 0) html += "\r\n";
    html += lines[index];
  }
  return html;
}

TRef<IHL7ImageList> TickedImages(const std::map<std::string, std::string>& downloaded,
                                 const std::set<std::string>& ticked, const std::string& hl7Date,
                                 TRef<IHL7ImageList> target) {
  if (!target) target = MakeRef<THL7ImageList>();
  // Points into `downloaded` instead of copying, so sorting moves no picture bytes; the map must
  // stay unchanged until the loop ends.
  struct TOrdered {
    std::string Padded;
    const std::string* ID;
    const std::string* Bytes;
  };
  // Identifiers padded with zeros to ten characters sort in numeric order: 9, 10, 100.
  std::vector<TOrdered> ordered;
  for (const auto& [id, bytes] : downloaded) ordered.push_back({PadLeftZeros(id, 10), &id, &bytes});
  std::sort(ordered.begin(), ordered.end(),
            [](const TOrdered& a, const TOrdered& b) { return a.Padded < b.Padded; });
  // Whatever the caller's list held is replaced, not added to.
  target->Clear();
  for (const TOrdered& entry : ordered) {
    // The loop runs over the downloaded images, so a ticked identifier without a download is
    // passed over silently.
    if (ticked.count(*entry.ID) == 0) continue;
    TRef<IHL7Image> image = target->NewImage();
    TMemoryStream stream;
    if (!entry.Bytes->empty())
      stream.WriteBuffer(entry.Bytes->data(), static_cast<std::int64_t>(entry.Bytes->size()));
    // Writing leaves the position at the end; loading has to start at the first byte.
    stream.SetPosition(0);
    image->LoadFromStream(stream, hl7Date, THL7ED_Type::edImage, THL7ED_SubType::stJPEG);
    target->AddImage(image);
  }
  return target;
}

const std::vector<std::string>& ProcedureListColumns() {
  static const std::vector<std::string> columns{
      "Key",      "Room",      "Clinic",      "Doctor",     "Exam Date",
      "ExamTime", "Procedure", "PatientName", "PatientDOB", "Patient"};
  return columns;
}

// Surplus items are ignored and missing ones stay visible: "True,False" for four columns gives
// shown, hidden, shown, shown.
std::vector<bool> ReadColumnVisibility(const std::string& stored, std::size_t columns) {
  TStringList items;
  items.SetCommaText(stored);
  std::vector<bool> visible(columns, true);
  for (int index = 0; index < items.Count() && static_cast<std::size_t>(index) < columns; ++index)
    visible[static_cast<std::size_t>(index)] = IsTrueText(items[index]);
  return visible;
}

std::string WriteColumnVisibility(const std::vector<bool>& visible) {
  TStringList items;
  for (bool shown : visible) items.Add(shown ? "True" : "False");
  return items.CommaText();
}

std::vector<int> ReadColumnWidths(const std::string& stored, std::size_t columns) {
  TStringList items;
  items.SetCommaText(stored);
  std::vector<int> widths(columns, 0);
  for (int index = 0; index < items.Count() && static_cast<std::size_t>(index) < columns; ++index) {
    int width = 0;
    // Negative widths count as unset too: "120,abc,-5" for four columns gives 120, 0, 0, 0.
    if (TryStrToInt(items[index], width) && width > 0)
      widths[static_cast<std::size_t>(index)] = width;
  }
  return widths;
}

// Widths 120 and 80 become "120,80", which ReadColumnWidths turns back into the same numbers.
std::string WriteColumnWidths(const std::vector<int>& widths) {
  TStringList items;
  for (int width : widths) items.Add(std::to_string(width));
  return items.CommaText();
}

}  // namespace halyard
