// The observation value and data-type decorators.
#include "modifiers/OBXValueDecorators.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

#include "convert/RenumberOBX.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/Utf8.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/ITXAGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/calls/HL7Combo.h"
#include "modifiers/DecoratorClasses.h"

namespace halyard {

namespace {

constexpr THL7Version kRewriteVersion = THL7Version::hl7v2_3_1;
// What the safe timestamp format gives for text it cannot read.
constexpr std::string_view kInvalidDateText = "Invalid date";

TRef<IOBX> OBXAt(THL7MsgTranslator& translator, std::int32_t index) {
  return translator.GetSegmentName(index) == "OBX" ? Supports<IOBX>(translator.GetSegment(index))
                                                   : nullptr;
}

// The OBX at `index` when its value type is `type`.
TRef<IOBX> OBXOfType(THL7MsgTranslator& translator, std::int32_t index, std::string_view type) {
  TRef<IOBX> obx = OBXAt(translator, index);
  return obx && obx->GetValue_Type() == type ? obx : nullptr;
}

std::string FirstValueText(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return {};
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

// Sets OBX-2 and then the first OBX-5 value as text.
void SetTextValue(const TRef<IOBX>& obx, const std::string& type, const std::string& text) {
  obx->SetValue_Type(type);
  if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
    value->SetSimpleTypeValue(text);
}

std::string TrimBlanks(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return std::string(text.substr(first, last - first));
}

bool HasLetter(std::string_view text) {
  for (char c : text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

// How a numeric value reads: its comparator, its one separator (0 for none), and whether it is
// text instead.
struct TNumericReading {
  std::string Comparator;
  char Separator = 0;
  std::size_t SeparatorAt = std::string::npos;
  bool IsText = false;
};

TNumericReading ReadNumeric(std::string_view value) {
  static constexpr std::array<std::string_view, 6> kComparators = {">", "<", ">=", "<=", "=",
                                                                   "<>"};
  static constexpr std::string_view kSeparators = "-+/.:";
  TNumericReading reading;
  for (std::string_view comparator : kComparators)
    if (value.starts_with(comparator) && comparator.size() > reading.Comparator.size())
      reading.Comparator = std::string(comparator);
  const std::size_t comparatorEnd = std::max<std::size_t>(reading.Comparator.size(), 1);
  for (std::string_view comparator : kComparators) {
    const std::size_t at = value.find(comparator);
    if (at != std::string_view::npos && at >= comparatorEnd) reading.IsText = true;
  }
  for (char separator : kSeparators) {
    const std::size_t at = value.find(separator);
    if (at == std::string_view::npos) continue;
    if (value.find(separator, at + 1) != std::string_view::npos ||
        (reading.Separator != 0 && reading.SeparatorAt != at)) {
      reading.IsText = true;
      continue;
    }
    reading.Separator = separator;
    reading.SeparatorAt = at;
  }
  return reading;
}

}  // namespace

std::string TInPlaceOBXDecorator::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  HALYARD_ASSERT(translator, kNoTranslatorToRebuild);
  if (MakesRewritable()) translator->GetHL7Message()->SetRewritable(true);
  const std::int32_t count = translator->GetCount();
  for (std::int32_t index = 0; index < count; ++index) VisitSegment(*translator, index);
  return {};
}

void TRemoveOBXUnitCodingSystem::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IOBX> obx = OBXAt(translator, index);
  if (!obx) return;
  TRef<IHL7CE> units = obx->GetUnits();
  if (units && !units->GetNameOfCodingSystem().empty()) units->SetNameOfCodingSystem("");
}

void TConvertOBX_CEtoST::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IOBX> obx = OBXOfType(translator, index, "CE");
  if (!obx) return;
  TRef<IHL7CE> ce = obx->GetObservation_Value_Count() == 0
                        ? nullptr
                        : Supports<IHL7CE>(obx->GetObservation_Value(0));
  SetTextValue(obx, "ST", ce ? CEToDisplayText(ce, false, false) : std::string());
}

void TConvertOBX_TStoST::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IOBX> obx = OBXOfType(translator, index, "TS");
  if (!obx) return;
  const std::string ts = FirstValueText(obx);
  std::string text = FormatHL7TSSafe(ts, "d.m.yyyy hh:nn");
  if (text == kInvalidDateText) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(3, "TConvertOBX_TStoST: timestamp not readable, sent as text", ts);
    text = ts;
  }
  SetTextValue(obx, "ST", text);
}

void TConvertOBX_TMtoST::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IOBX> obx = OBXOfType(translator, index, "TM");
  if (!obx) return;
  SetTextValue(obx, "ST", FormatHL7TM(FirstValueText(obx), "hh:nn"));
}

void TConvertOBX_NMtoAppropriateDatatype::VisitSegment(THL7MsgTranslator& translator,
                                                       std::int32_t index) {
  TRef<IOBX> obx = OBXOfType(translator, index, "NM");
  if (!obx) return;
  const std::string value = TrimBlanks(FirstValueText(obx));
  const TNumericReading reading = ReadNumeric(value);
  if (reading.IsText || (reading.Comparator.empty() && reading.Separator == 0)) {
    if (!reading.IsText && !HasLetter(value)) return;
    std::string text = value;
    TRef<IHL7CE> units = obx->GetUnits();
    if (const std::string id = units ? TrimBlanks(units->GetIdentifier()) : ""; !id.empty()) {
      text += " " + id;
      units->SetIdentifier("");
    }
    if (const std::string range = TrimBlanks(obx->GetReferences_Range()); !range.empty()) {
      text += " " + range;
      obx->SetReferences_Range("");
    }
    SetTextValue(obx, Utf16Length(text) > 199 ? "FT" : "ST", text);
    return;
  }
  if (reading.Comparator.empty() && reading.Separator == '.') return;
  obx->SetValue_Type("SN");
  TRef<IHL7SN> sn = Supports<IHL7SN>(obx->GetObservation_Value(0));
  if (!sn) return;
  const std::size_t numberAt = reading.Comparator.size();
  if (!reading.Comparator.empty()) sn->SetComparator(reading.Comparator);
  if (reading.Separator != 0) {
    sn->SetNum1(value.substr(numberAt, reading.SeparatorAt - numberAt));
    sn->SetSeparator(std::string(1, reading.Separator));
    sn->SetNum2(value.substr(reading.SeparatorAt + 1));
  } else {
    sn->SetNum1(value.substr(numberAt));
  }
}

void TConvertOBX_SNtoPMSRequirement::VisitSegment(THL7MsgTranslator& translator,
                                                  std::int32_t index) {
  TRef<IOBX> obx = OBXOfType(translator, index, "SN");
  if (!obx) return;
  TRef<IHL7SN> sn = obx->GetObservation_Value_Count() == 0
                        ? nullptr
                        : Supports<IHL7SN>(obx->GetObservation_Value(0));
  const std::string joined = sn ? sn->GetComparator() + sn->GetNum1() + sn->GetSeparator() +
                                      sn->GetNum2()
                                : std::string();
  SetTextValue(obx, "NM", joined);
}

std::string TEnsureOBXSetIdIsUnique::ModifyMessage(THL7MsgTranslator*& translator,
                                                   bool singleMessageOnly) {
  FSetID = 0;
  return TInPlaceOBXDecorator::ModifyMessage(translator, singleMessageOnly);
}

void TEnsureOBXSetIdIsUnique::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  const std::string name = translator.GetSegmentName(index);
  if (name == "MSH" || name == "OBR") {
    FSetID = 0;
  } else if (TRef<IOBX> obx = OBXAt(translator, index)) {
    obx->SetSet_ID(std::to_string(++FSetID));
  }
}

namespace {

// Writes back a field's text without its zone; an empty field stays as it is.
void StripZone(const std::function<std::string()>& get,
               const std::function<void(const std::string&)>& set) {
  const std::string text = get();
  if (text.empty()) return;
  const std::string stripped = RemoveHL7TimeZone(text);
  if (stripped != text) set(stripped);
}

void StripTQZone(const TRef<IHL7TQ>& tq) {
  if (tq) StripZone([&] { return tq->GetStartDate(); }, [&](auto& v) { tq->SetStartDate(v); });
}

}  // namespace

void TRemoveTimezones::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  const std::string name = translator.GetSegmentName(index);
  const TRef<IInterface> segment = translator.GetSegment(index);
#define HALYARD_STRIP_ZONE(object, getter, setter) \
  StripZone([&] { return object->getter(); }, [&](const std::string& v) { object->setter(v); })
  if (name == "MSH") {
    if (TRef<IMSH> msh = Supports<IMSH>(segment))
      HALYARD_STRIP_ZONE(msh, GetDate_of_Message, SetDate_of_Message);
  } else if (name == "RF1") {
    if (TRef<IRF1> rf1 = Supports<IRF1>(segment)) {
      HALYARD_STRIP_ZONE(rf1, getEffective_Date, setEffective_Date);
      HALYARD_STRIP_ZONE(rf1, getExpiration_Date, setExpiration_Date);
      HALYARD_STRIP_ZONE(rf1, getProcess_Date, setProcess_Date);
    }
  } else if (name == "PRD") {
    if (TRef<IPRD> prd = Supports<IPRD>(segment)) {
      HALYARD_STRIP_ZONE(prd, getEffective_Start_Date_of_Role, setEffective_Start_Date_of_Role);
      HALYARD_STRIP_ZONE(prd, getEffective_End_Date_of_Role, setEffective_End_Date_of_Role);
    }
  } else if (name == "PID") {
    if (TRef<IPID> pid = Supports<IPID>(segment))
      HALYARD_STRIP_ZONE(pid, GetDate_Of_Birth, SetDate_Of_Birth);
  } else if (name == "PV1") {
    if (TRef<IPV1> pv1 = Supports<IPV1>(segment)) {
      HALYARD_STRIP_ZONE(pv1, GetAdmit_Date, SetAdmit_Date);
      HALYARD_STRIP_ZONE(pv1, GetDischarge_Date, SetDischarge_Date);
    }
  } else if (name == "ORC") {
    if (TRef<IORC> orc = Supports<IORC>(segment)) {
      StripTQZone(orc->getQuantity());
      HALYARD_STRIP_ZONE(orc, getDate_Of_Transaction, setDate_Of_Transaction);
      HALYARD_STRIP_ZONE(orc, getOrder_Effective_Date, setOrder_Effective_Date);
    }
  } else if (name == "OBR") {
    if (TRef<IOBR> obr = Supports<IOBR>(segment)) {
      HALYARD_STRIP_ZONE(obr, GetRequested_Date, SetRequested_Date);
      HALYARD_STRIP_ZONE(obr, GetObservation_Date, SetObservation_Date);
      HALYARD_STRIP_ZONE(obr, GetObservation_End_Date, SetObservation_End_Date);
      HALYARD_STRIP_ZONE(obr, GetSpecimen_Received_Date, SetSpecimen_Received_Date);
      HALYARD_STRIP_ZONE(obr, GetResult_Status_Date, SetResult_Status_Date);
      HALYARD_STRIP_ZONE(obr, GetScheduled_Date, SetScheduled_Date);
      StripTQZone(obr->GetQuantityTiming(0));
    }
  } else if (name == "TXA") {
    if (TRef<ITXA> txa = Supports<ITXA>(segment)) {
      HALYARD_STRIP_ZONE(txa, GetActivity_Date_Time, SetActivity_Date_Time);
      HALYARD_STRIP_ZONE(txa, GetOrigination_Date_Time, SetOrigination_Date_Time);
      HALYARD_STRIP_ZONE(txa, GetTranscription_Date_Time, SetTranscription_Date_Time);
      if (txa->Edit_Date_Time_count() > 0)
        StripZone([&] { return txa->getEdit_Date_Time(0); },
                  [&](const std::string& v) { txa->setEdit_Date_Time(0, v); });
    }
  } else if (name == "OBX") {
    if (TRef<IOBX> obx = Supports<IOBX>(segment)) {
      HALYARD_STRIP_ZONE(obx, GetDate_Last_Obs_Normal_Values, SetDate_Last_Obs_Normal_Values);
      HALYARD_STRIP_ZONE(obx, GetDate_Of_Observation, SetDate_Of_Observation);
      HALYARD_STRIP_ZONE(obx, GetDate_Time_of_Analysis, SetDate_Time_of_Analysis);
    }
  }
#undef HALYARD_STRIP_ZONE
}

TRewritingCopyDecorator::TRewritingCopyDecorator(std::unique_ptr<TDecoratorModifier> decorated)
    : TDecoratorModifier(std::move(decorated)), FOutPut(std::make_unique<THL7Combo>()) {}

TRewritingCopyDecorator::~TRewritingCopyDecorator() = default;

std::string TRewritingCopyDecorator::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  FOutPut->Clear();
  HALYARD_ASSERT(translator, kNoTranslatorToRebuild);
  THL7MsgTranslator& source = *translator;
  THL7MsgTranslator& output = FOutPut->HL7Decoder();
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    output.WriteSegment(source.GetSegmentName(index), source.GetSegment(index),
                        RebuildsSegment(source, index), kRewriteVersion);
  translator = &output;
  return {};
}

bool TOBX_TX_To_FT::RebuildsSegment(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IOBX> obx = OBXAt(translator, index);
  return obx && obx->GetImmutable_Value_Type() == "TX";
}

void TRenumberOBXs::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  RenumberOBXsInCurrentMessage(*translator);
  CopyCurrentMessage(*translator);
}

void RegisterOBXValueDecorators() {
  RegisterDecoratorClass<TRemoveOBXUnitCodingSystem>("TRemoveOBXUnitCodingSystem");
  RegisterDecoratorClass<TConvertOBX_CEtoST>("TConvertOBX_CEtoST");
  RegisterDecoratorClass<TConvertOBX_TStoST>("TConvertOBX_TStoST");
  RegisterDecoratorClass<TConvertOBX_TMtoST>("TConvertOBX_TMtoST");
  RegisterDecoratorClass<TConvertOBX_NMtoAppropriateDatatype>(
      "TConvertOBX_NMtoAppropriateDatatype");
  RegisterDecoratorClass<TConvertOBX_SNtoPMSRequirement>("TConvertOBX_SNtoPMSRequirement");
  RegisterDecoratorClass<TEnsureOBXSetIdIsUnique>("TEnsureOBXSetIdIsUnique");
  RegisterDecoratorClass<TRemoveTimezones>("TRemoveTimezones");
  RegisterDecoratorClass<TOBX_TX_To_FT>("TOBX_TX_To_FT");
  RegisterDecoratorClass<TUseCustomAssignMethods>("TUseCustomAssignMethods");
  RegisterDecoratorClass<TRenumberOBXs>("TRenumberOBXs");
}

}  // namespace halyard
