#include "hl7/metadata/HL7OBRMessageObjects_MD.h"

#include "core/Exception.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilValues.h"

namespace halyard {

namespace {

// Indexes of the branches written here.
enum TOBRSpecialPath {
  kRequestDate = 59,
  kDisplayOrderingProvider = 62,
  kDisplayOrderingProviderAddress = 63,
  kDisplayCopyDoctors = 64,
  kPrincipleResultInterpreter = 65,
  kDisplayOrderingSalut = 66,
  kDisplayObservationDate = 67,
  kDisplayObservationDatePlus2 = 68,
  kDisplayObservationDatePlus4 = 69,
  kDisplayObservationDatePlus7 = 70,
  kDisplayObservationDatePlus14 = 71,
  kResultStatusDateAsDate = 73,
  kDisplayOrderingProviderPractice = 74,
  kDisplayOrderingProviderAddressLine1 = 75,
  kDisplayOrderingProviderAddressLine2 = 76,
};

constexpr const char* kLongDateFormat = "dddddd";
constexpr const char* kLineBreak = "\r\n";

// Prefix, proper-cased given and family name; no initials, identifier or location.
std::string DisplayName(const TRef<IHL7XCN>& xcn) {
  return xcn ? XCNToDisplayText(xcn, false, false, false, true, false) : std::string();
}

TRef<IHL7XCN> FirstOrderingProvider(IOBR& segment) {
  return segment.GetOrdering_Provider(0);
}

std::string LongDate(const std::string& date) {
  return date.empty() ? std::string() : FormatHL7Date(date, kLongDateFormat);
}

std::string LongDatePlus(const std::string& date, int days) {
  return LongDate(HL7DateAddDays(date, days));
}

// The current address of the provider record the cache holds for `xcn`; null when the XCN cannot
// be looked up or the cache gives nothing (a missing or failing cache included).
TRef<IHL7XAD> ProviderCurrentAddress(const TRef<IHL7XCN>& xcn) {
  try {
    TRef<ISTFAddresses> record = Supports<ISTFAddresses>(
        HL7STFCache()->STFFromProviderNo(xcn->GetIDNumber(), "UPIN", false, true));
    if (!record) return nullptr;
    TRef<IHL7XADList> addresses = record->GetOffice_Home_Address_List();
    if (!addresses || addresses->GetCount() == 0) return nullptr;
    return addresses->GetSpecificItem(TXADType::xadCurrent);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    return nullptr;
  }
}

template <class Text>
std::string FromProviderAddress(const TRef<IHL7XCN>& xcn, std::string text, Text addressText) {
  if (!xcn || !IsValidXCN(xcn)) return {};
  TRef<IHL7XAD> address = ProviderCurrentAddress(xcn);
  return address ? text + addressText(address) : text;
}

}  // namespace

std::string HL7DateAddDays(const std::string& date, int days) {
  if (date.empty()) return {};
  TDateTime value = kHL7NullDate;
  try {
    value = HL7DTToDateTime(date.substr(0, 8));
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    return {};
  }
  if (value == kHL7NullDate) return {};
  return DateTimeToHL7Date(value + days);
}

TOBRMetaData::TOBRMetaData(IHL7MetadataModel* editingModel)
    : TCatalogueMetadata(editingModel, "OBR", kOBRMetadataPaths, kOBRMetadataPathCount,
                         ReadOBRMetadataPath, WriteOBRMetadataPath) {}

std::string TOBRMetaData::CopyDoctorsText(IOBR& segment) {
  TRef<IHL7XCN> first = FirstOrderingProvider(segment);
  const std::string orderingID = first ? first->GetIDNumber() : std::string();
  std::string text;
  const std::int32_t count = segment.Result_Copies_To_Count();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7XCN> copy = segment.GetResult_Copies_To(index);
    if (!copy || copy->GetIDNumber() == orderingID) continue;
    text += "cc: " + DisplayName(copy) + kLineBreak;
  }
  return text;
}

std::string TOBRMetaData::ProviderAddressText(const TRef<IHL7XCN>& xcn) {
  if (!xcn || !IsValidXCN(xcn)) return {};
  return FromProviderAddress(xcn, DisplayName(xcn) + kLineBreak,
                             [](const TRef<IHL7XAD>& xad) { return XADToAddressBlock(xad); });
}

std::string TOBRMetaData::ProviderAddressLine1(const TRef<IHL7XCN>& xcn) {
  return FromProviderAddress(xcn, {},
                             [](const TRef<IHL7XAD>& xad) { return xad->GetStreetAddress(); });
}

std::string TOBRMetaData::ProviderAddressLine2(const TRef<IHL7XCN>& xcn) {
  return FromProviderAddress(xcn, {}, [](const TRef<IHL7XAD>& xad) {
    return xad->GetCity() + " " + xad->GetState() + " " + xad->GetPostCode();
  });
}

std::string TOBRMetaData::ProviderPracticeText(const TRef<IHL7XCN>& xcn) {
  return FromProviderAddress(xcn, {},
                             [](const TRef<IHL7XAD>& xad) { return xad->GetOtherDesignation(); });
}

TRef<IInterface> TOBRMetaData::ReadSpecial(IOBR& segment, int index) {
  switch (index) {
    case kRequestDate: {
      TRef<IHL7TQ> timing = segment.GetQuantityTiming(0);
      const std::string start = timing ? timing->GetStartDate() : std::string();
      return MetadataText(start.empty() ? segment.GetRequested_Date() : start);
    }
    case kDisplayOrderingProvider:
      return MetadataText(DisplayName(FirstOrderingProvider(segment)));
    case kDisplayOrderingProviderAddress:
      return MetadataText(ProviderAddressText(FirstOrderingProvider(segment)));
    case kDisplayCopyDoctors:
      return MetadataText(CopyDoctorsText(segment));
    case kPrincipleResultInterpreter: {
      TRef<IHL7CM_OBR32_33_34_35> interpreter = segment.GetPrincipal_Result_Interpreter();
      return MetadataText(interpreter ? DisplayName(interpreter->GetName()) : std::string());
    }
    case kDisplayOrderingSalut: {
      TRef<IHL7XCN> first = FirstOrderingProvider(segment);
      return MetadataText(first ? XCNToDisplayText(first, false, false, false, true, true) : "");
    }
    case kDisplayObservationDate:
      return MetadataText(LongDate(segment.GetObservation_Date()));
    case kDisplayObservationDatePlus2:
      return MetadataText(LongDatePlus(segment.GetObservation_Date(), 2));
    case kDisplayObservationDatePlus4:
      return MetadataText(LongDatePlus(segment.GetObservation_Date(), 4));
    case kDisplayObservationDatePlus7:
      return MetadataText(LongDatePlus(segment.GetObservation_Date(), 7));
    case kDisplayObservationDatePlus14:
      return MetadataText(LongDatePlus(segment.GetObservation_Date(), 14));
    case kResultStatusDateAsDate:
      return MetadataText(LongDate(segment.GetResult_Status_Date()));
    case kDisplayOrderingProviderPractice:
      return MetadataText(ProviderPracticeText(FirstOrderingProvider(segment)));
    case kDisplayOrderingProviderAddressLine1:
      return MetadataText(ProviderAddressLine1(FirstOrderingProvider(segment)));
    case kDisplayOrderingProviderAddressLine2:
      return MetadataText(ProviderAddressLine2(FirstOrderingProvider(segment)));
    default:
      return nullptr;
  }
}

void TOBRMetaData::WriteSpecial(IOBR& segment, int index, const TRef<IInterface>& value) {
  if (index != kRequestDate) return;
  // The same text to the start date of the first Quantity/Timing repeat and to OBR-6.
  const std::string date = MetadataTextOf(value);
  if (TRef<IHL7TQ> timing = segment.GetQuantityTiming(0)) timing->SetStartDate(date);
  segment.SetRequested_Date(date);
}

}  // namespace halyard
