// The header decorators: each walks the segments the translator shows and edits them in place.
#include "modifiers/HeaderDecorators.h"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "collections/HDValue.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/IBHSGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MsgTran.h"
#include "modifiers/DecoratorClasses.h"

namespace halyard {

namespace {

// A segment the header decorators edit: its position and which of the names asked for it has.
struct THeaderSegmentAt {
  std::int32_t Index;
  std::size_t Name;
};

// Segment names are three letters: compared in place, a call of memcmp per segment and name
// was a tenth of the chain's run.
bool IsSegmentNamed(const std::string& segmentName, std::string_view name) {
  if (segmentName.size() != 3 || name.size() != 3) return segmentName == name;
  return segmentName[0] == name[0] && segmentName[1] == name[1] && segmentName[2] == name[2];
}

// The positions, in order, of the segments the translator shows under one of `names`. Field
// writes leave positions as they are, so the walk reads the names once, before any write.
std::vector<THeaderSegmentAt> HeaderSegmentsNamed(THL7MsgTranslator& translator,
                                                  std::initializer_list<std::string_view> names) {
  std::vector<THeaderSegmentAt> found;
  std::int32_t count = 0;
  const std::string* segmentNames = translator.SegmentNames(count);
  for (std::int32_t index = 0; index < count; ++index) {
    std::size_t which = 0;
    for (std::string_view name : names) {
      if (IsSegmentNamed(segmentNames[index], name)) {
        found.push_back({index, which});
        break;
      }
      ++which;
    }
  }
  return found;
}

// MSH-4, the sending facility: field 3 of the segment, whose field 1 holds the encoding
// characters.
constexpr std::int32_t kSendingFacilityField = 3;

// Copies all three components of `source` into `dest`, the sending facility of the MSH at
// `index` of the translator, as the HD copy at hl7v_unknown does; each component is written
// only when it differs, since every write re-renders the field. Written into the received line
// where the message can give the same text that way (a tree of the line costs far more than
// the line), else through `dest`.
void CopyHDIfDifferent(const TRef<IHL7HD>& source, const TRef<IHL7HD>& dest,
                       THL7MsgTranslator& translator, std::int32_t index) {
  if (!dest) return;
  const std::string nameSpaceID = source->GetNameSpaceID();
  const std::string universalID = source->GetUniversalID();
  const std::string universalIDType = source->GetUniversalIDType();
  if (auto* message = dynamic_cast<THL7_Message*>(translator.GetHL7Message().get()))
    if (message->SetComponentsAsText(translator.ToAbsoluteIndex(index), kSendingFacilityField,
                                     {nameSpaceID, universalID, universalIDType}))
      return;
  if (dest->GetNameSpaceID() != nameSpaceID) dest->SetNameSpaceID(nameSpaceID);
  if (dest->GetUniversalID() != universalID) dest->SetUniversalID(universalID);
  if (dest->GetUniversalIDType() != universalIDType) dest->SetUniversalIDType(universalIDType);
}

constexpr std::size_t kMSHName = 0;

}  // namespace

std::string TRemoveBatchNumbers::ModifyMessage(THL7MsgTranslator*& translator,
                                               bool singleMessageOnly) {
  translator->GetHL7Message()->SetRewritable(true);
  for (const THeaderSegmentAt& segment : HeaderSegmentsNamed(*translator, {"MSH", "FHS", "BHS"})) {
    if (segment.Name == kMSHName) {
      TRef<IMSH> msh;
      if (translator->RetrieveSegment<IMSH>(segment.Index, msh) &&
          !msh->GetSequence_Number().empty())
        msh->SetSequence_Number({});
      if (singleMessageOnly) break;
    } else if (segment.Name == 1) {
      TRef<IFHS> fhs;
      if (translator->RetrieveSegment<IFHS>(segment.Index, fhs)) fhs->SetControl_ID({});
    } else {
      TRef<IBHS> bhs;
      if (translator->RetrieveSegment<IBHS>(segment.Index, bhs)) bhs->SetControl_ID({});
    }
  }
  return {};
}

std::string TSetMSHIDToQuandrel::ModifyMessage(THL7MsgTranslator*& translator,
                                               bool singleMessageOnly) {
  const TRef<IHL7HD> quandrel =
      MakeRef<TDefaultHD>(kQuandrelFacility, kQuandrelFacility, kQuandrelFacilityType);
  for (const THeaderSegmentAt& segment : HeaderSegmentsNamed(*translator, {"MSH"})) {
    TRef<IMSH> msh;
    if (translator->RetrieveSegment<IMSH>(segment.Index, msh))
      CopyHDIfDifferent(quandrel, msh->GetSending_Facility(), *translator, segment.Index);
    if (singleMessageOnly) break;
  }
  return {};
}

std::string TSetMSHSendingFacilityToOBRValue::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  // Each OBR with a namespace overwrites its message's MSH-4, so only the last one of each
  // message is written.
  TRef<IMSH> header;
  std::int32_t headerIndex = -1;
  TRef<IHL7EI> producer;
  const auto assignProducer = [&] {
    if (header && producer)
      CopyHDIfDifferent(producer, header->GetSending_Facility(), *translator, headerIndex);
    producer = nullptr;
  };
  for (const THeaderSegmentAt& segment : HeaderSegmentsNamed(*translator, {"MSH", "OBR"})) {
    if (segment.Name == kMSHName) {
      assignProducer();
      translator->RetrieveSegment<IMSH>(segment.Index, header);
      headerIndex = segment.Index;
      continue;
    }
    if (!header) throw EAssertionFailed(kNoMSHToAssignFacility + std::to_string(segment.Index));
    TRef<IOBR> obr;
    if (!translator->RetrieveSegment<IOBR>(segment.Index, obr)) continue;
    TRef<IHL7EI> filler = obr->GetFiller_Order_No();
    if (filler && !Trim(filler->GetNameSpaceID()).empty()) producer = std::move(filler);
  }
  assignProducer();
  return {};
}

void RegisterHeaderDecorators() {
  RegisterDecoratorClass<TRemoveBatchNumbers>("TRemoveBatchNumbers");
  RegisterDecoratorClass<TSetMSHIDToQuandrel>("TSetMSHIDToQuandrel");
  RegisterDecoratorClass<TSetMSHSendingFacilityToOBRValue>("TSetMSHSendingFacilityToOBRValue");
}

}  // namespace halyard
