// The editing and image analyses of one result group.
#include "hl7/structures/HL7ORXEditing.h"

#include "collections/StructureGrammar.h"
#include "hl7/structures/HL7BuiltinStructures.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7OBXSignature.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/IOBXGen.h"

namespace halyard {

namespace {

constexpr const char* kImagesGroup = "IMAGES";
constexpr const char* kImageTitleItem = "QD_IMAGE_TITLE^L";
constexpr const char* kImageItem = "QD_IMAGE^L";
constexpr const char* kImageCommentItem = "QD_IMAGE_COMMENT^L";
// The bare identifier, for comparing with GetIdentifier(); the item form above has the coding
// system joined on and would not match there.
constexpr const char* kImageTitleIdentifier = "QD_IMAGE_TITLE";
constexpr const char* kFreeTextItem = "FREETEXT";
constexpr const char* kSignatureHeaderItem = "SIGNATURE_HEADER^L";
constexpr const char* kRTFItem = "RTF^AUSPDI";
constexpr const char* kHTMLItem = "HTML^AUSPDI";

// One item per OBX of the group: "identifier^coding system" of OBX-3.
void ReadItems(const TRef<IMESSAGE_ORX>& orx, TStringList& items) {
  // The group's current OBX is moved along and left on the last one, so callers that need a
  // certain OBX must set the index again. Items are appended, so the list has to be empty
  // beforehand.
  const std::int32_t count = orx->GetOBXCount();
  for (std::int32_t index = 0; index < count; ++index) {
    orx->SetOBXIndex(index);
    TRef<IHL7CE> identifier = orx->GetOBX()->GetObservation_Identifier();
    // An OBX is never skipped, which keeps an item's position equal to its OBX index. Without a
    // coding system the item ends in a bare "^".
    items.Add(identifier->GetIdentifier() + "^" + identifier->GetNameOfCodingSystem());
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Image analysis

THL7ImageAnalysis::THL7ImageAnalysis() : FMap(BuildImageListStructure()) {}

// Defined here because the header only forward-declares TRootNode, and the unique_ptr needs the
// complete type to delete it.
THL7ImageAnalysis::~THL7ImageAnalysis() = default;

void THL7ImageAnalysis::Clear() {
  FStartOBX = -1;
  FEndOBX = -1;
  FSL.Clear();
}

// Tries each item as the start of a run and keeps the first that parses. With one other item
// followed by title, image and comment, start 0 fails, start 1 moves index to 4, and the run is 1
// to 3. Without a match the -1 values set by Clear stay.
bool THL7ImageAnalysis::FindImageRun() {
  for (int start = 0; start < FSL.Count(); ++start) {
    int index = start;
    // A parse that succeeds without consuming an item is not a run; accepting it would put the end
    // one before the start.
    if (FMap->ParseList(FSL, index, "", 0) && index > start) {
      FStartOBX = start;
      FEndOBX = index - 1;
      return true;
    }
  }
  return false;
}

bool THL7ImageAnalysis::ContainsImages(const TRef<IMESSAGE_ORX>& orx) {
  Clear();
  ReadItems(orx, FSL);
  return FindImageRun();
}

bool THL7ImageAnalysis::StructureContainsImages(const TStringList& codeList) {
  Clear();
  FSL.Assign(codeList);
  return FindImageRun();
}

// Stops at the first message with a run and keeps that message's results, so the index methods
// then speak of that message, though its number is not returned.
bool THL7ImageAnalysis::ContainsImages(const std::string& hl7Message) {
  TRef<IORXAccess> access = CreateORXAccess(hl7Message);
  const std::int32_t messageCount = access->MessageCount();
  for (std::int32_t message = 0; message < messageCount; ++message)
    if (ContainsImages(access->ORX(message, 0, 0))) return true;
  return false;
}

// Answers come from the parse that found the run: without a run (an empty group included)
// there is nothing to count, whatever an earlier read parsed.
std::int32_t THL7ImageAnalysis::ImageCount() {
  return FStartOBX == -1 ? 0 : FMap->HL7SegmentCount(kImagesGroup);
}

std::int32_t THL7ImageAnalysis::ImagePartIndex(const char* part) {
  if (FStartOBX == -1 || FImageIndex < 0) return -1;
  // Builds a path into the parse tree: for image index 1 and the title part it is
  // "IMAGES=1,QD_IMAGE_TITLE^L".
  return FMap->HL7SegmentIndex(std::string(kImagesGroup) + "=" + std::to_string(FImageIndex) +
                               "," + part);
}

std::int32_t THL7ImageAnalysis::ImageOBXIndex() { return ImagePartIndex(kImageItem); }
std::int32_t THL7ImageAnalysis::TitleOBXIndex() { return ImagePartIndex(kImageTitleItem); }
std::int32_t THL7ImageAnalysis::CommentOBXIndex() { return ImagePartIndex(kImageCommentItem); }

// ---------------------------------------------------------------------------------------------
// Editing analysis

THL7ORXEditingAnalysis::THL7ORXEditingAnalysis()
    : FImageAnalysis(MakeRef<THL7ImageAnalysis>()), FMap(BuildEditingAnalysisStructure()) {}

THL7ORXEditingAnalysis::~THL7ORXEditingAnalysis() = default;

void THL7ORXEditingAnalysis::Clear() {
  FSL.Clear();
  FArchetypes.Clear();
  FFirstArchetypeIndex = -1;
  FRTFIndex = -1;
  FSignatureStart = -1;
  FHTMLIndex = -1;
  // A new object rather than a cleared one: a reference handed out earlier by GetImageAnalysis
  // keeps its old results, and the image index starts again at 0.
  FImageAnalysis = MakeRef<THL7ImageAnalysis>();
  FSimpleScheme = false;
  FFreeTextAtStart = false;
}

// Matches FSL as it stands and takes the three positions from the parse tree. On failure it
// returns before touching them, so whatever they held is kept.
bool THL7ORXEditingAnalysis::MatchStructure() {
  int index = 0;
  // A match of the leading items is not enough: if the parse stops at 3 in a list of 5, the group
  // does not fit the structure.
  if (!FMap->ParseList(FSL, index, "", 0) || index != FSL.Count()) return false;
  FSignatureStart = FMap->HL7SegmentIndex(kSignatureHeaderItem);
  FRTFIndex = FMap->HL7SegmentIndex(kRTFItem);
  FHTMLIndex = FMap->HL7SegmentIndex(kHTMLItem);
  return true;
}

// Sorts each OBX into the first class that fits, in the order RTF, signature, archetype, HTML. For
// signatures and archetypes the first position is kept, for RTF and HTML the last, so signatures
// at 4 and 5 give 4 while RTF displays at 1 and 3 give 3.
void THL7ORXEditingAnalysis::ScanOBXSegments(const TRef<IMESSAGE_ORX>& orx) {
  const std::int32_t count = orx->GetOBXCount();
  for (std::int32_t index = 0; index < count; ++index) {
    orx->SetOBXIndex(index);
    TRef<IOBX> obx = orx->GetOBX();
    TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
    if (IsRTFDisplayCode(identifier)) {
      FRTFIndex = index;
    } else if (OBXSignatureType(obx) != 0) {
      if (FSignatureStart == -1) FSignatureStart = index;
    } else if (IsArchetypeObservation(obx)) {
      // Set before the value is examined, so ContainsArchetype can be true while the list of
      // references is empty.
      if (FFirstArchetypeIndex == -1) FFirstArchetypeIndex = index;
      const std::string valueType = obx->GetValue_Type();
      if (valueType == "RP") {
        // Only the first observation value is read, and a value that lacks the expected interface
        // adds nothing.
        if (TRef<IHL7RP> pointer = Supports<IHL7RP>(obx->GetObservation_Value(0)))
          FArchetypes.Add(pointer->GetPointer());
      } else if (valueType == "CE") {
        if (TRef<IHL7CE> code = Supports<IHL7CE>(obx->GetObservation_Value(0)))
          FArchetypes.Add(code->GetIdentifier());
      }
    } else if (IsHTMLDisplayCode(identifier)) {
      FHTMLIndex = index;
    }
  }
}

// Clears first, then fills the item list that MatchStructure needs. Image analysis runs whether or
// not the structure matched, because it looks for a run anywhere in the group.
bool THL7ORXEditingAnalysis::ReadORX(const TRef<IMESSAGE_ORX>& orx) {
  Clear();
  ReadItems(orx, FSL);
  const bool matched = MatchStructure();
  FSimpleScheme = matched;
  FImageAnalysis->ContainsImages(orx);
  // After a match the positions already come from the parse tree; the scan is the fallback that
  // finds them segment by segment.
  if (!matched) ScanOBXSegments(orx);
  if (orx->GetOBXCount() > 0) {
    orx->SetOBXIndex(0);
    TRef<IOBX> first = orx->GetOBX();
    // An image title is excluded so that a group opening with an image does not count as opening
    // with free text.
    FFreeTextAtStart = first->GetValue_Type() == "FT" &&
                       first->GetObservation_Identifier()->GetIdentifier() != kImageTitleIdentifier;
  }
  return matched;
}

bool THL7ORXEditingAnalysis::ReadMessage(const std::string& hl7Message,
                                         std::int32_t messageIndex) {
  TRef<IORXAccess> access = CreateORXAccess(hl7Message);
  // An index out of range returns before anything is cleared, so the results of an earlier read
  // remain.
  if (messageIndex < 0 || messageIndex >= access->MessageCount()) return false;
  ReadORX(access->ORX(messageIndex, 0, 0));
  // Parses again the list that ReadORX has just filled. If it does not match, the positions found
  // by the scan stay in place.
  return MatchStructure();
}

// FSimpleScheme and FFreeTextAtStart stay false after Clear even when the list matches, and the
// image analysis is a fresh one, so ContainsImages is false here whatever GetImageCount finds in
// the parse tree.
bool THL7ORXEditingAnalysis::ReadStructureList(const TStringList& list) {
  Clear();
  FSL.Assign(list);
  return MatchStructure();
}

std::int32_t THL7ORXEditingAnalysis::GetFreeTextIndex() {
  return FMap->HasParseTree() ? FMap->HL7SegmentIndex(kFreeTextItem) : -1;
}

std::int32_t THL7ORXEditingAnalysis::GetImageCount() {
  // Counts in the editing structure's own parse, whereas ContainsImages asks the separate image
  // analysis; the two can differ for a group that holds images but does not match.
  return FMap->HasParseTree() ? FMap->HL7SegmentCount(kImagesGroup) : 0;
}

std::int32_t THL7ORXEditingAnalysis::GetPKISignatureIndex() {
  // The position just before the signature header: a header at 3 gives 2. A header at 0 has
  // nothing before it and gives -1, as does no signature.
  return FSignatureStart < 1 ? -1 : FSignatureStart - 1;
}

bool THL7ORXEditingAnalysis::ContainsImages() { return FImageAnalysis->ImageCount() > 0; }

TORXMessageTypes THL7ORXEditingAnalysis::MessageProperties() {
  TORXMessageTypes result;
  if (ContainsFreetext()) result.Include(TORXMessageType::orxFreeText);
  if (ContainsImages()) result.Include(TORXMessageType::orxImage);
  if (ContainsSignature()) result.Include(TORXMessageType::orxSignature);
  if (ContainsRTF()) result.Include(TORXMessageType::orxPDIRTF);
  if (ContainsHTML()) result.Include(TORXMessageType::orxPDIHTML);
  if (ContainsArchetype()) result.Include(TORXMessageType::orxArchetype);
  return result;
}

// Compares whole sets, so one further property such as free text makes it false. A signature
// alone, or an empty set, is false too.
bool THL7ORXEditingAnalysis::JustImages() {
  const TORXMessageTypes properties = MessageProperties();
  return properties == TORXMessageTypes{TORXMessageType::orxImage} ||
         properties == TORXMessageTypes{TORXMessageType::orxImage, TORXMessageType::orxSignature};
}

// Takes three cases in turn: a group that matched in ReadORX, a group of one OBX, and the rest.
// Free text at the start is enough in the first two; in the last only an RTF or HTML display
// counts.
bool THL7ORXEditingAnalysis::ORXSuitableForQDWord() {
  if (FSimpleScheme && (FRTFIndex != -1 || FHTMLIndex != -1 || FFreeTextAtStart)) return true;
  if (FSL.Count() == 1) return FRTFIndex == 0 || FHTMLIndex == 0 || FFreeTextAtStart;
  const TORXMessageTypes properties = MessageProperties();
  return properties.Contains(TORXMessageType::orxPDIRTF) ||
         properties.Contains(TORXMessageType::orxPDIHTML);
}

TRef<IORXEditingAnalysis> CreateORXEditingAnalysis() {
  return TRef<IORXEditingAnalysis>(MakeRef<THL7ORXEditingAnalysis>());
}

TRef<IHL7ImageAnalysis> CreateImageAnalysis() {
  return TRef<IHL7ImageAnalysis>(MakeRef<THL7ImageAnalysis>());
}

}  // namespace halyard
