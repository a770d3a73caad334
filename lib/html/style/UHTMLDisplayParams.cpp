// The options of a rendering, the OBX table state, the order-form options and the display kinds.
#include "html/style/UHTMLDisplayParams.h"

#include <filesystem>
#include <system_error>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesCodes.h"
#include "hl7/util/HL7UtilDisplay.h"

namespace halyard {

namespace {

// Implements the options object that a rendering carries, together with the display-kind lists,
// the sender banner and the row state it holds. Callers reach the lists through the container,
// which creates a group's list when the next free index is asked for, and positions are checked
// here so that a bad one raises EListError instead of reading past a vector. THtmlDisplayParams
// also manages resources: it frees its own image list with the attached streams, leaves a caller's
// list alone, and deletes its temporary files on destruction. Some getters return a fixed layout
// in place of the stored option while APUTSDisplay is set.
void CheckDisplayKindIndex(std::int32_t index, std::size_t count) {
  if (index < 0 || static_cast<std::size_t>(index) >= count) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Display kinds

TDisplaySegmentTypeData::TDisplaySegmentTypeData(std::string name, std::string displayName,
                                                 std::int32_t index, bool containsContent)
    : FName(std::move(name)),
      FDisplayName(std::move(displayName)),
      FContainsContent(containsContent),
      FIndex(index) {}

// Index -1 is what makes an entry atomic, so one built this way is put at the front by
// TDisplaySegmentTypeList::Add.
TDisplaySegmentTypeData::TDisplaySegmentTypeData(std::string name, std::string displayName)
    : TDisplaySegmentTypeData(std::move(name), std::move(displayName), -1, true) {}

TDisplaySegmentTypeData::TDisplaySegmentTypeData(TDisplaySegmentType displaySegmentType)
    : TDisplaySegmentTypeData(DisplaySegmentTypeToStr(displaySegmentType),
                              DisplaySegmentTypeToCaption(displaySegmentType)) {}

// The kind is not stored but read back from the name, so SetName changes it too.
TDisplaySegmentType TDisplaySegmentTypeData::GetDisplayType() {
  return StrToDisplaySegmentType(FName);
}

TRef<IDisplaySegmentType> TDisplaySegmentTypeList::GetDisplaySegmentType(std::int32_t index) {
  CheckDisplayKindIndex(index, FItems.size());
  return FItems[index];
}

// Equal positions return before the range checks. For A, B, C, moving 2 to 0 gives C, A, B and
// moving 0 to 2 gives B, C, A; the highest target, count - 1, is the end of the shortened vector
// and still valid for the insert.
void TDisplaySegmentTypeList::Move(std::int32_t indexFrom, std::int32_t indexTo) {
  if (indexFrom == indexTo) return;
  CheckDisplayKindIndex(indexFrom, FItems.size());
  CheckDisplayKindIndex(indexTo, FItems.size());
  TRef<IDisplaySegmentType> item = FItems[indexFrom];
  FItems.erase(FItems.begin() + indexFrom);
  FItems.insert(FItems.begin() + indexTo, item);
}

// A new atomic entry shifts the positions of those already in the list, so positions noted earlier
// no longer hold.
std::int32_t TDisplaySegmentTypeList::Add(const TRef<IDisplaySegmentType>& displaySegmentType) {
  if (displaySegmentType->GetIsAtomic()) {
    FItems.insert(FItems.begin(), displaySegmentType);
    return 0;
  }
  FItems.push_back(displaySegmentType);
  return static_cast<std::int32_t>(FItems.size()) - 1;
}

TRef<IDisplaySegmentType> TDisplaySegmentTypeList::ActiveDisplaySegmentType() {
  if (FItems.empty()) return nullptr;
  for (const TRef<IDisplaySegmentType>& item : FItems) {
    if (item->GetActive()) return item;
  }
  return FItems.front();
}

std::int32_t TDisplaySegmentTypeListContainer::Add(const TRef<IDisplaySegmentTypeList>& list) {
  FLists.push_back(list);
  return static_cast<std::int32_t>(FLists.size()) - 1;
}

TRef<IDisplaySegmentTypeList> TDisplaySegmentTypeListContainer::GetDisplaySegmentTypeList(
    std::int32_t index) {
  // With two lists, index 2 appends and returns a third, while 3 or -1 fails the check below.
  if (index == GetCount()) FLists.push_back(MakeRef<TDisplaySegmentTypeList>());
  CheckDisplayKindIndex(index, FLists.size());
  return FLists[index];
}

// ---------------------------------------------------------------------------------------------
// Sender, OBX state

TSenderResolverBasic::TSenderResolverBasic() : FHD(MakeRef<TDefaultHD>()) {}

// LookupHD stores what it is given, so the facility may be null here.
std::string TSenderResolverBasic::GetImgSrcAlt() {
  return FHD ? HDToDisplayText(FHD) : "";
}

void TSenderResolverBasic::SetSenderInfo(const std::string& websiteURL, const std::string& imgSrc) {
  FWebsiteURL = websiteURL;
  FImgSrc = imgSrc;
}

void TOBXDisplayParams::ToggleRowClass() {
  FRowclass = FRowclass == "odd" ? "even" : "odd";
}

// ---------------------------------------------------------------------------------------------
// Display parameters

THtmlDisplayParams::THtmlDisplayParams()
    : FDisplaySegmentTypeListContainer(MakeRef<TDisplaySegmentTypeListContainer>()),
      FOBXProperties(MakeRef<TOBXDisplayParams>()),
      FDisplaySegmentTypePrecedence(std::make_unique<TStringList>()),
      FImages(new TStringList()),
      FReportID(MakeRef<TDefaultEI>()) {}

THtmlDisplayParams::~THtmlDisplayParams() {
  ReleaseImages();
  // They hold patient data; one already gone is no failure.
  for (const std::string& path : FTemporaryFiles) {
    // With an error code, remove reports a failure there instead of throwing; an exception leaving
    // a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
}

void THtmlDisplayParams::ReleaseImages() {
  // A caller's list is neither freed nor set to null here; SetImages replaces the pointer itself.
  if (!FOwnsImageObjects) return;
  if (FImages) {
    for (int index = 0; index < FImages->Count(); ++index) {
      // The list does not free its objects here, so the streams go first; each attached object
      // must be a TStream.
      delete static_cast<TStream*>(FImages->Objects(index));
    }
    delete FImages;
  }
  FImages = nullptr;
}

void THtmlDisplayParams::SetImages(TStringList* images) {
  // Without this test, passing the parameters' own list back would delete it and then keep the
  // dangling pointer.
  if (images == FImages) return;
  ReleaseImages();
  FImages = images;
  FOwnsImageObjects = false;
}

void THtmlDisplayParams::SetForBestPractice(bool value) {
  FForBestPractice = value;
  // A caller that wants EmbedImgSrcData off has to clear it after this call.
  FEmbedImgSrcData = true;
}

TRef<IHL7EI> THtmlDisplayParams::GetReportID() {
  return FReportID;
}

void THtmlDisplayParams::SetReportID(const TRef<IHL7EI>& value) {
  // Copies into the existing identifier, so a reference obtained earlier from GetReportID sees the
  // new components.
  AssignEI(value ? value : TRef<IHL7EI>(MakeRef<TDefaultEI>()), FReportID, THL7Version::hl7v2_3_1);
}

TAbnormalFlagDisplay THtmlDisplayParams::GetAbnormalFlagDisplay() {
  return FAPUTSDisplay ? TAbnormalFlagDisplay::afNextToValueColumn : FAbnormalFlagDisplay;
}

TAbnormalFlagMode THtmlDisplayParams::GetAbnormalFlagMode() {
  return FAPUTSDisplay ? TAbnormalFlagMode::afmHighLowOnly : FAbnormalFlagMode;
}

TResultColumnOrder THtmlDisplayParams::GetResultColumnOrder() {
  // Reverses the initial order, which is units before reference; the stored order returns once
  // APUTSDisplay is cleared.
  if (FAPUTSDisplay) return {TResultColumn::rcReference, TResultColumn::rcUnits};
  return FResultColumnOrder;
}

std::int32_t THtmlDisplayParams::ScalePixels(std::int32_t pixels) {
  // Calling an empty std::function would throw, hence the test.
  return FPixelScalingFunc ? FPixelScalingFunc(pixels) : pixels;
}

// ---------------------------------------------------------------------------------------------
// Helpers

std::string DefaultTableBorder() {
  return "0";
}

// The data is inserted as it stands, so it must already be in the named encoding: subtype "PNG",
// encoding "Base64" and data "AAAA" give "data:image/png;base64,AAAA".
std::string EDToImageDataURI(const TRef<IHL7ED>& ed) {
  return "data:image/" + LowerCase(ed->GetDataSubType()) + ";" + LowerCase(ed->GetEncoding()) +
         "," + ed->GetData();
}

}  // namespace halyard
