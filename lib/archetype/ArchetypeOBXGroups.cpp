// Archetype OBX groups of order messages: completing one group per order in place, and appending
// the order-notification group.
#include "archetype/ArchetypeOBXGroups.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/util/StaticCodedValues.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kOBXSegmentName = "OBX";
constexpr const char* kOBRSegmentName = "OBR";

// The order-notification items, in the order they are written (sub-IDs "1.1" to "1.5"): their
// code (the fixed coded values) and value type.
struct TNotificationItem {
  const TStaticCodedValue& Code;
  const char* ValueType;
};

constexpr std::array<TNotificationItem, 5> kNotificationItems = {{
    {kTelephoneNumberCE, "ST"},
    {kEmailAddressCE, "ST"},
    {kDataAccessKeyCE, "ST"},
    {kRetrievalKeyCE, "ST"},
    {kOrderTypeCE, "CE"},
}};

std::vector<std::int32_t> SubIDNumbers(const std::string& subID) {
  std::vector<std::int32_t> numbers;
  if (subID.empty()) return numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = subID.find('.', start);
    const std::string component =
        Trim(subID.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    numbers.push_back(StrToIntDef(component, 0));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return numbers;
}

// The archetype pointer of a header OBX: pointer, application (name, hashed identifier, "L"),
// machine-readable text as an octet stream.
void WriteArchetypePointer(const TRef<IOBX>& header, const std::string& archetypeID,
                           const std::string& description, const std::string& universalID) {
  TRef<IHL7RP> pointer = Supports<IHL7RP>(header->GetObservation_Value(0));
  pointer->SetPointer(archetypeID);
  TRef<IHL7HD> application = pointer->GetApplicationID();
  application->SetNameSpaceID(description);
  application->SetUniversalID(universalID);
  application->SetUniversalIDType("L");
  pointer->SetData_Type(THL7ED_Type::edMachineReadableText);
  pointer->SetData_SubType(THL7ED_SubType::stOctetStream);
}

// The walk over one message: the state of the order being read, reset after each group.
class TArchetypeGroupWalk {
 public:
  TArchetypeGroupWalk(THL7ComboBase& combo, const TArchetypeDefinition& definition,
                      std::span<const TArchetypeItemDefinition> items)
      : FDecoder(combo.HL7Decoder()),
        FMessage(combo.HL7Message()),
        FDefinition(definition),
        FItems(items) {}

  void Run() {
    std::int32_t index = 0;
    while (index < Count()) {
      TRef<IOBX> obx;
      if (FLast == -1 && FDecoder.GetSegmentName(index) == kOBRSegmentName) {
        FLast = index++;
      } else if (FDecoder.RetrieveSegment<IOBX>(index, obx)) {
        index = ReadOBX(index, obx);
      } else if (FLast != -1) {
        // The order ended here. The segment that ended it now stands at the returned position
        // and is looked at again, so an OBR there opens the next order.
        index = WriteGroup();
      } else {
        ++index;
      }
    }
    if (FLast != -1) WriteGroup();
  }

 private:
  std::int32_t Count() { return FDecoder.GetCount(); }

  bool IsOBX(std::int32_t index) {
    TRef<IOBX> obx;
    return FDecoder.RetrieveSegment<IOBX>(index, obx);
  }

  // Counts the OBX into the order; the header of this archetype's group completes the group.
  // Returns the next position to look at.
  std::int32_t ReadOBX(std::int32_t index, const TRef<IOBX>& obx) {
    FMaxSetID = std::max(FMaxSetID, StrToIntDef(obx->GetSet_ID(), 1));
    FLast = index;
    const std::string root = TextBeforeChar('.', obx->GetObservation_SubID());
    FMaxRoot = std::max(FMaxRoot, StrToIntDef(root, 0));
    // A header without a whole-number root addresses no group: the order gets one of its own at
    // its end. Item sub-IDs are written as the root's text followed by "."; a root of other text
    // (control or non-ASCII bytes, say) need not read back as written, so its items would never
    // be recognised and every run would add them again.
    int rootNumber = 0;
    if (!TryStrToInt(root, rootNumber) || !IsArchetypeObservation(obx) ||
        !SameText(GetOBXArchetypeID(obx), FDefinition.ArchetypeId))
      return index + 1;
    FRoot = root;
    std::int32_t next = WriteGroup();
    // The OBX after the group belong to the same order (WriteGroup renumbered them); counting
    // them as a new order would give it a second group on every run.
    while (next < Count() && IsOBX(next)) ++next;
    return next;
  }

  TRef<IOBX> NewOBXAt(std::int32_t position) {
    if (position < Count())
      FMessage.InsertSegment(FDecoder.ToAbsoluteIndex(position), kOBXSegmentName);
    else
      FMessage.AddSegment(kOBXSegmentName);
    TRef<IOBX> obx;
    HALYARD_ASSERT(FDecoder.RetrieveSegment<IOBX>(position, obx), kUnableToRetrieveAddedOBX);
    return obx;
  }

  bool StandsForItem(std::int32_t position, const TArchetypeItemDefinition& item) {
    if (position >= Count()) return false;
    TRef<IOBX> obx;
    if (!FDecoder.RetrieveSegment<IOBX>(position, obx)) return false;
    const std::string subID = obx->GetObservation_SubID();
    return TextBeforeChar('.', subID) == FRoot &&
           CompareSubIDs(item.SubID, TextAfterChar('.', subID)) >= 0;
  }

  void WriteHeader(std::int32_t position) {
    TRef<IOBX> header = NewOBXAt(position);
    header->SetSet_ID(std::to_string(++FMaxSetID));
    header->SetValue_Type(kArchetypeGroupHeaderValueType);
    header->SetObserv_Results_Status(kArchetypeGroupResultStatus);
    header->SetObservation_SubID(FRoot);
    PopulateArchetypeHeaderCodes(header->GetObservation_Identifier());
    WriteArchetypePointer(header, FDefinition.ArchetypeId, FDefinition.Description,
                          TextToHashCode(FDefinition.ArchetypeId));
  }

  // Writes or completes the group of the order that ends at FLast; the position after it.
  std::int32_t WriteGroup() {
    std::int32_t position = FLast;
    if (FRoot.empty()) {
      FRoot = std::to_string(FMaxRoot + 1);
      WriteHeader(++position);
    }
    ++position;
    for (const TArchetypeItemDefinition& item : FItems) {
      TRef<IOBX> obx;
      if (StandsForItem(position, item)) {
        FDecoder.RetrieveSegment<IOBX>(position, obx);
      } else {
        obx = NewOBXAt(position);
        obx->SetValue_Type(item.ValueType);
        obx->SetObservation_SubID(FRoot + "." + item.SubID);
        TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
        identifier->SetIdentifier(item.Code);
        identifier->SetText(item.Text);
        identifier->SetNameOfCodingSystem(item.CodingSystem);
        obx->SetObserv_Results_Status(kArchetypeGroupResultStatus);
      }
      ++position;
      obx->SetSet_ID(std::to_string(++FMaxSetID));
    }
    TRef<IOBX> following;
    for (std::int32_t next = position;
         next < Count() && FDecoder.RetrieveSegment<IOBX>(next, following); ++next)
      following->SetSet_ID(std::to_string(++FMaxSetID));
    FLast = -1;
    FRoot.clear();
    FMaxRoot = 0;
    FMaxSetID = 0;
    return position;
  }

  THL7MsgTranslator& FDecoder;
  THL7Message& FMessage;
  const TArchetypeDefinition& FDefinition;
  std::span<const TArchetypeItemDefinition> FItems;
  std::int32_t FLast = -1;  // the order's OBR or its latest OBX
  std::string FRoot;        // this archetype's group root in the order
  std::int32_t FMaxRoot = 0;
  std::int32_t FMaxSetID = 0;
};

}  // namespace

void AssignCodeToCE(const TArchetypeCode& code, const TRef<IHL7CE>& ce) {
  ce->SetIdentifier(code.Code);
  ce->SetText(code.Text);
  ce->SetNameOfCodingSystem(code.CodingSystem);
}

std::int32_t CompareSubIDs(const std::string& a, const std::string& b) {
  const std::vector<std::int32_t> left = SubIDNumbers(a);
  const std::vector<std::int32_t> right = SubIDNumbers(b);
  const std::size_t count = std::max(left.size(), right.size());
  for (std::size_t index = 0; index < count; ++index) {
    const std::int64_t leftValue = index < left.size() ? left[index] : 0;
    const std::int64_t rightValue = index < right.size() ? right[index] : 0;
    if (leftValue != rightValue)
      return static_cast<std::int32_t>(
          std::clamp<std::int64_t>(leftValue - rightValue, INT32_MIN, INT32_MAX));
  }
  return 0;
}

void EnsureArchetypeOBXGroup(THL7ComboBase& combo, const TArchetypeDefinition& definition,
                             std::span<const TArchetypeItemDefinition> items) {
  TArchetypeGroupWalk(combo, definition, items).Run();
}

void AddSendOrderNotificationOBXs(THL7Translator& translator, std::int32_t orderKind,
                                  const std::string& telephone, const std::string& eMail,
                                  const std::string& dataAccessKey,
                                  const std::string& retrievalKey) {
  if (orderKind < 0 || orderKind >= kSendOrderKindCount)
    throw EQDException(Format(kOrderKindOutOfRange, {orderKind}));
  TRef<IOBX> header;
  translator.AddNewSegment<IOBX>(kOBXSegmentName, header);
  header->SetSet_ID("0");
  header->SetValue_Type(kArchetypeGroupHeaderValueType);
  TRef<IHL7CE> headerCode = header->GetObservation_Identifier();
  headerCode->SetIdentifier(kArchetypeEntryAltCode);
  headerCode->SetNameOfCodingSystem(kArchetypeEntryAltCodingSystem);
  header->SetObservation_SubID("1");
  WriteArchetypePointer(header, kSendOrderNotificationArchetype, kSendOrderNotificationDescription,
                        kSendOrderNotificationHash);
  header->SetObserv_Results_Status(kSendOrderNotificationResultStatus);

  const std::array<const std::string*, 4> simpleValues = {&telephone, &eMail, &dataAccessKey,
                                                          &retrievalKey};
  for (std::size_t index = 0; index < kNotificationItems.size(); ++index) {
    const TNotificationItem& item = kNotificationItems[index];
    const std::string number = std::to_string(index + 1);
    TRef<IOBX> obx;
    translator.AddNewSegment<IOBX>(kOBXSegmentName, obx);
    obx->SetSet_ID(number);
    obx->SetValue_Type(item.ValueType);
    AssignStaticCE(item.Code, obx->GetObservation_Identifier());
    obx->SetObservation_SubID("1." + number);
    if (index < simpleValues.size()) {
      if (!simpleValues[index]->empty())
        Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))
            ->SetSimpleTypeValue(*simpleValues[index]);
    } else {
      AssignStaticCE(OrderKindCE(orderKind), Supports<IHL7CE>(obx->GetObservation_Value(0)));
    }
    obx->SetObserv_Results_Status(kSendOrderNotificationResultStatus);
  }
}

}  // namespace halyard
