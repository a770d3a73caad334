// The HL7 to PIT converter.
#include "pit/HL72PIT.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

#include "config/ConfigObjects.h"
#include "config/ServerParameters.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/handlers/DORUProcess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/matrix/UCumulativeSpecification.h"
#include "pit/HL7SeriesFormatter.h"
#include "pit/PITLineFactory.h"
#include "util/UDateTimeUtils.h"
#include "pit/PathUtil.h"
#include "util/UtilExceptions.h"
#include "routing/RoutingExceptions.h"
#include "util/ebString.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace {

constexpr int kBufferSize = 4096;
constexpr const char* kRule =
    "---------------------------------------------------------------------------";
// An ordering provider with this ID does not hide copies that carry the same ID; WriteReport makes
// the test.
constexpr const char* kNoCopyExclusionID = "0000000Y";
constexpr std::int64_t kMillisecondsPerDay = 86400000;

std::string FirstChar(const std::string& text) {
  return text.substr(0, 1);
}

// A missing element reads as empty text, so callers can join the result to a line without a null
// test of their own.
std::string Text(const TRef<IHL7CE>& ce) {
  return ce ? ce->GetText() : std::string();
}

std::string IDNumber(const TRef<IHL7XCN>& xcn) {
  return xcn ? xcn->GetIDNumber() : std::string();
}

std::string RuleLine(const char* code) {
  return std::string(code) + " " + kRule;
}

// FHS-11 read as a decimal number; `defaultValue` for anything else.
std::int32_t DecimalOrDefault(const std::string& text, std::int32_t defaultValue) {
  // The whole trimmed text must be used up by the number: " 42 " gives 42, while "42A", "+42",
  // empty text and a value too large for 32 bits give the default, since from_chars takes no plus
  // sign and reports overflow as an error.
  const std::string trimmed = Trim(text);
  std::int32_t value = 0;
  const char* end = trimmed.data() + trimmed.size();
  const auto [at, error] = std::from_chars(trimmed.data(), end, value);
  return error == std::errc() && at == end && !trimmed.empty() ? value : defaultValue;
}

// MSH-9.1 and MSH-10 of the text's first message header; false when no segment is one.
bool FirstMessageHeader(const std::string& text, std::string& code, std::string& controlID) {
  // "MSH" counts as a header at the very start of the text or straight after a line end, so the
  // same letters inside a field are passed over.
  std::size_t at = text.find("MSH");
  while (at != std::string::npos && at != 0 && text[at - 1] != '\r' && text[at - 1] != '\n')
    at = text.find("MSH", at + 1);
  if (at == std::string::npos) return false;
  // A header that is the last line has no line end after it; the smaller of npos and the size is
  // then the size.
  const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
  const std::string line = text.substr(at, end - at);
  // A header too short to hold both separators still counts as found, with code and controlID left
  // as the caller passed them. ConvertHL72PIT passes empty ones, so it ends in the "not available
  // for" exception with an empty code and not in the "no MSH" one.
  if (line.size() < 5) return true;
  const char fieldSeparator = line[3];
  const char componentSeparator = line[4];
  // MSH-1 is the separator at column 4 itself; MSH-n follows the n-1th separator.
  auto field = [&](int number) {
    // The search starts on the separator at offset 3, which stands before MSH-2. For MSH-9 the
    // loop steps on seven times, to the eighth separator, and the field is what lies between that
    // one and the next, or the end of the line. A header with too few fields gives empty text.
    std::size_t start = 3;
    for (int index = 2; index < number && start != std::string::npos; ++index)
      start = line.find(fieldSeparator, start + 1);
    if (start == std::string::npos) return std::string();
    const std::size_t stop = line.find(fieldSeparator, start + 1);
    return line.substr(start + 1, stop == std::string::npos ? std::string::npos : stop - start - 1);
  };
  const std::string type = field(9);
  // Without a component separator find gives npos and the whole field is the code: "ORU^R01" and
  // "ORU" both give "ORU".
  code = type.substr(0, type.find(componentSeparator));
  controlID = field(10);
  return true;
}

std::int64_t Milliseconds(TDateTime value) {
  // Whole milliseconds make the difference of two times exact, where subtracting the
  // floating-point values could leave a tiny remainder with the wrong sign. Some 739,000 days
  // times 86,400,000 is about 6.4e13, so the sum needs 64 bits.
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  return static_cast<std::int64_t>(stamp.Date) * kMillisecondsPerDay + stamp.Time;
}

std::string YourReference(const TRef<IPID>& pid) {
  const TRef<IHL7CX> cx =
      pid->GetInternal_ID_List()->FindCompatibleItem(TCXType::cxOtherSurgeryReference);
  return cx ? cx->GetIDNumber() : std::string();
}

std::string MedicareNumber(const TRef<IPID>& pid) {
  const TRef<IHL7CX> cx = pid->GetInternal_ID_List()->FindCompatibleItem(TCXType::cxMedicare);
  const std::string number = cx ? cx->GetIDNumber() : std::string();
  // A Medicare entry that is missing or blank falls back on the SSN field of the PID; a number
  // that is found is given back untrimmed.
  return Trim(number).empty() ? pid->GetSSN_Number() : number;
}

TRef<IHL7XPN> FirstName(const TRef<IPID>& pid) {
  return pid->GetPatient_Name(0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the seam

THL72PIT::THL72PIT(const std::string& lab, std::int32_t runNumber)
    : FVersion(kPITFormatVersion),
      FLab(lab),
      FVersionDate(kPITVersionDate),
      FReportFromDate(kHL7NullDate),
      FReportToDate(kHL7NullDate),
      FPITConverter(std::make_unique<TPITLineFactory>()),
      FRunNumber(runNumber) {}

THL72PIT::~THL72PIT() = default;

std::string THL72PIT::Convert(const std::string& message, std::string& fileName,
                              const std::string& practiceNamespaceID) {
  return ConvertHL72PIT(message, fileName, CreateHL7ToPITConfig(practiceNamespaceID));
}

TRef<ISeriesFormatter> THL72PIT::GetSeriesFormatter() {
  return FSeriesFormatter;
}

// Setting null brings back the default: WriteCumulativeBlock then makes a formatter of its own for
// each block.
void THL72PIT::SetSeriesFormatter(const TRef<ISeriesFormatter>& value) {
  FSeriesFormatter = value;
}

TRef<IHL72PITConverter> CreateHL72PITConverter(const std::string& laboratoryName,
                                               std::int32_t runNumber) {
  TRef<IHL72PITConverter> converter =
      Supports<IHL72PITConverter>(CreateHL72PIT(laboratoryName, runNumber));
  // Callers get a usable converter or this exception, never null.
  if (!converter) throw EHL7RoutingInsufficientConfiguration(kPITNotAvailable);
  return converter;
}

// ---------------------------------------------------------------------------------------------
// The field formatters

std::string THL72PIT::Doctorname(const TRef<IHL7XCN>& xcn) {
  if (!xcn) throw EAssertionFailed(kPITDoctorNameAssertion);
  return DoctorNameForMode(xcn, FrameworkConfig()->ServerParameters()->GetPitDrNameDisplaymode());
}

std::string THL72PIT::DoctorNameForMode(const TRef<IHL7XCN>& xcn, int mode) {
  // Modes 4 to 7 put the family name first and every other number puts it last. For Dr John Alan
  // Smith: 0 gives "Dr John A Smith", 1 "Dr John Smith", 2 "Dr J A Smith", 3 "Dr J Smith", 4
  // "Smith, Dr John A", 5 "Smith, Dr John", 6 "Smith, Dr J A" and 7 "Smith, Dr J". A mode outside
  // 0 to 7 reads like 0.
  if (!xcn) throw EAssertionFailed(kPITDoctorNameAssertion);
  const std::string prefix = xcn->GetPrefix();
  const std::string given = xcn->GetGivenName();
  const std::string middle = xcn->GetMiddleName();
  const std::string family = xcn->GetFamilyName();
  std::string text;
  if (mode < 4 || mode > 7) {
    // Trimming before each blank is added keeps a missing part from leaving two blanks: with no
    // middle name "Dr John " is cut to "Dr John" before " Smith" is joined on.
    text = prefix;
    if (mode == 2 || mode == 3) {
      text = Trim(text) + " " + FirstChar(given);
    } else {
      text = Trim(text) + " " + given;
    }
    if (mode != 1 && mode != 3) text = Trim(text) + " " + FirstChar(middle);
    text = Trim(text) + " " + family;
  } else {
    text = family + ", " + prefix + " ";
    if (mode == 6 || mode == 7) {
      text = Trim(text) + " " + FirstChar(Trim(given)) + " ";
    } else {
      text = Trim(text) + " " + Trim(given) + " ";
    }
    if (mode == 4 || mode == 6) text = Trim(text) + " " + FirstChar(Trim(middle));
  }
  return Trim(text);
}

std::string THL72PIT::PatientName(const TRef<IHL7XPN>& xpn) {
  if (!xpn) return {};
  return xpn->GetFamilyName() + "," + xpn->GetGivenName();
}

std::string THL72PIT::PatientAddress(const TRef<IHL7XAD>& xad) {
  if (!xad) throw EAssertionFailed("Assertion failure");
  const std::string address = xad->GetStreetAddress() + ", " + xad->GetCity() + " " +
                              xad->GetState() + " " + xad->GetPostCode();
  // With all four parts empty the joined text is a comma and blanks, which trims to ",". It is
  // given back as empty so that WriteReport can print "Not supplied" in its place.
  return Trim(address) == "," ? std::string() : address;
}

namespace {

// The date-time part of an HL7 time stamp: blanks and the time zone left out.
std::string AgeDateTimePart(const std::string& text) {
  std::string part;
  for (char c : text)
    if (c != ' ') part += c;
  // "20240101120000+1000" becomes "20240101120000", so the length of the result tells how much of
  // the time was given: 8 characters are a day alone, 10 or more include an hour.
  const std::size_t zone = part.find_first_of("+-");
  return zone == std::string::npos ? part : part.substr(0, zone);
}

int AgeDigits(const std::string& part, std::size_t at) {
  // Digits beyond the end of the text count as 0, so "2024010112" reads as 12:00:00. The
  // characters are taken to be digits without a test.
  return at + 2 <= part.size() ? (part[at] - '0') * 10 + (part[at + 1] - '0') : 0;
}

// True when the time of day the text gives exists: the time stamp reader would leave out an hour
// 25 and give the day alone.
bool AgeTimeExists(const std::string& part) {
  // Fewer than ten characters hold no full hour, so there is no time of day to doubt.
  if (part.size() < 10) return true;
  TDateTime time = 0;
  return TryEncodeTime(AgeDigits(part, 8), AgeDigits(part, 10), AgeDigits(part, 12), 0, time);
}

// The day `months` months after the date y-m-d, as a day number: the same day of that month, or,
// when the month is too short for it (31 March, 29 February), the first of the month after.
TDateTime AgeMonthsAfter(int year, int month, int day, int months) {
  // Months are counted from year 0 with January as 0, so the division carries over the year end.
  // 31 March 2023 plus one month: 24276 + 2 + 1 = 24279, giving year 2023, month 4; April has no
  // 31st, so the result is 1 May 2023.
  const int index = year * 12 + (month - 1) + months;
  const int toYear = index / 12;
  const int toMonth = index % 12 + 1;
  if (day <= DaysInAMonth(toYear, toMonth)) return EncodeDate(toYear, toMonth, day);
  return toMonth == 12 ? EncodeDate(toYear + 1, 1, 1) : EncodeDate(toYear, toMonth + 1, 1);
}

}  // namespace

std::string THL72PIT::Age(const std::string& birthDate, const std::string& reportDate) {
  if (Trim(birthDate).empty() || Trim(reportDate).empty()) return {};
  // A date that does not exist ("20241301") has no age: measured from the null date it would
  // give a made-up one.
  const auto read = [](const std::string& text) {
    const TDateTime value = HL7TSToDateTime(text, 0);
    if (value == kHL7NullDate || !AgeTimeExists(AgeDateTimePart(text)))
      throw EHL7DateTimeConversion(Format(kAgeInvalidDate, {Trim(text)}));
    return value;
  };
  const TDateTime birth = read(birthDate);
  const TDateTime report = read(reportDate);
  const std::int64_t difference = Milliseconds(report) - Milliseconds(birth);
  if (difference < 0) {
    // A report of the day of birth that gives no time of day may read before the birth's hour.
    const bool dayOnly =
        AgeDateTimePart(birthDate).size() < 10 || AgeDateTimePart(reportDate).size() < 10;
    // Birth 202401011430 with report 20240101 reads as midnight against 14:30 and so as negative,
    // but both fall on one day and the report has no hour, so the age goes on to "D0". With hours
    // on both sides, or on different days, a negative difference raises.
    if (!dayOnly || std::floor(birth) != std::floor(report))
      throw EHL7DateTimeConversion(
          Format(kAgeBirthAfterReport, {Trim(birthDate), Trim(reportDate)}));
  }
  // The calendar age (TryAgeInYears) in years; under a year, a month counts up on the same day
  // of the month (the first of the next where the month is too short), then whole days, so that
  // the twelfth month and the first year come on one day.
  int years = 0;
  // From the first birthday on the age is in years, such as "Y34"; the months and days below serve
  // the first year alone.
  if (TryAgeInYears(birth, report, years) && years >= 1) return "Y" + std::to_string(years);
  int year = 0, month = 0, day = 0;
  DecodeDate(birth, year, month, day);
  int reportYear = 0, reportMonth = 0, reportDayOfMonth = 0;
  DecodeDate(report, reportYear, reportMonth, reportDayOfMonth);
  const TDateTime reportDay = EncodeDate(reportYear, reportMonth, reportDayOfMonth);
  int months = (reportYear - year) * 12 + (reportMonth - month);
  // The plain month difference counts a month that has not been completed. Born 15 January,
  // reported 10 March: the difference is 2, but two months after birth is 15 March, later than the
  // report, so it drops to 1 and gives "M1".
  if (months > 0 && AgeMonthsAfter(year, month, day, months) > reportDay) --months;
  if (months < 0) months = 0;
  if (months >= 1) return "M" + std::to_string(months);
  // Both values are whole days, so a time of day cannot shift the count. Born 31 March, reported
  // 30 April: one month on is 1 May, so months is 0 and this gives "D30".
  const auto days = std::llround(reportDay - EncodeDate(year, month, day));
  return "D" + std::to_string(days < 0 ? 0 : days);
}

std::string THL72PIT::HomeTelephone(const TRef<IHL7XTN>& xtn) {
  if (!xtn) throw EAssertionFailed("Assertion failure");
  // An area code without a number is not printed on its own.
  if (Trim(xtn->GetPhoneNumber()).empty()) return {};
  return xtn->GetAreaCode() + " " + xtn->GetPhoneNumber();
}

std::string THL72PIT::Confidentiality(const TRef<IPV1>& pv1) {
  if (!pv1) throw EAssertionFailed("Assertion failure");
  // The test is exact: every value other than "V1", an empty one included, gives "N".
  return pv1->GetVIP_Indicator() == "V1" ? "Y" : "N";
}

std::string THL72PIT::TestCategory(const TRef<IOBR>& obr) {
  if (!obr) throw EAssertionFailed("Assertion failure");
  const TRef<IHL7TQ> timing = obr->GetQuantityTiming(0);
  const std::string priority = timing ? timing->GetPriority() : std::string();
  if (priority == "S") return "U";
  if (priority == "R") return "R";
  return {};
}

std::string THL72PIT::LaboratoryReference(const TRef<IOBR>& obr) {
  if (!obr) throw EAssertionFailed("Assertion failure");
  const TRef<IHL7OBR20QLD> entries = obr->GetHL7QLDData();
  return entries ? entries->GetValues().Values("LN") : std::string();
}

std::int32_t THL72PIT::WrittenRunNumber(std::int32_t runNumber) {
  // The remainder of a negative number is negative in C++, so 10000 is added and the remainder
  // taken again. This keeps the result within 0 to 9999, the four columns of the listing: 12345
  // gives 2345, -3 gives 9997.
  return ((runNumber % 10000) + 10000) % 10000;
}

// ---------------------------------------------------------------------------------------------
// Conversion

void THL72PIT::ApplyOptions(TRef<IHL7ToPITConfig>& config) {
  // The caller's own reference is filled in, since ConvertLoaded and the writers below it use the
  // configuration without a null test.
  if (!config) config = CreateDefaultHL7ToPITConfig();
  if (const TRef<ICumulativeSpecification> specification = config->GetCumulativeSpecification())
    FPITConverter->SetAddTestTitleLine301(specification->GetAddTestTitleLine301());
  FSurgeryID = config->GetSurgeryID();
  FRerun = config->GetRerun() ? "Rerun" : "";
}

std::string THL72PIT::FileHeaderCreation() {
  // Both conditions count: the input must begin with an FHS segment and the reader must have given
  // one. Otherwise the three header readers give empty text and their callers fall back on other
  // sources.
  return FHasFileHeader && FFHS ? FFHS->GetCreation_Date() : std::string();
}

std::string THL72PIT::FileHeaderName() {
  return FHasFileHeader && FFHS ? FFHS->GetName_ID() : std::string();
}

std::string THL72PIT::FileHeaderControlID() {
  return FHasFileHeader && FFHS ? FFHS->GetControl_ID() : std::string();
}

std::string THL72PIT::ConvertHL72PIT(const std::string& hl7Message, std::string& pitFileName,
                                     const TRef<IHL7ToPITConfig>& hl7ToPITConfig) {
  // Cleared before anything can return or raise, so an input without messages gives an empty
  // listing and an empty file name, not the name of an earlier conversion.
  pitFileName.clear();
  TRef<IHL7ToPITConfig> config = hl7ToPITConfig;
  ApplyOptions(config);
  // The first header's type and control ID are read from the text itself: the readers below
  // parse the whole text anyway, and a batch of thousands is not parsed twice for two fields.
  std::string code;
  std::string firstControlID;
  if (!FirstMessageHeader(hl7Message, code, firstControlID)) throw Exception(kPITNoMSH);
  FHasFileHeader = hl7Message.compare(0, 3, "FHS") == 0;
  // FKind says which of FORU, FORX and FREF holds the loaded messages. ReportCount and Report go
  // by it alone, so it must be set together with its reader; a reader left from an earlier
  // conversion is then not looked at.
  if (code == "ORU") {
    FKind = TReportKind::rkORU;
    FORU = MakeRef<TdmORUProcess>();
    FORU->LoadMessage(hl7Message);
    if (FORU->Count() == 0) return {};
    FFHS = FORU->FHS();
  } else if (code == "ORF") {
    FKind = TReportKind::rkORF;
    FORX = MakeRef<TdmORXHandler>();
    FORX->ProcessMessage(hl7Message);
    if (FORX->MessageCount() == 0) return {};
    FFHS = FORX->FHS();
  } else if (code == "REF") {
    FKind = TReportKind::rkREF;
    FREF = CreateREFAccess(hl7Message);
    if (FREF->MessageCount() == 0) return {};
    FREF->SetMessageIndex(0);
    // The referral reader gives no file header: the text's own first segment, when it is one.
    TRef<IInterface> header;
    // Declared outside the branch so that the parsed text is still in scope when its first segment
    // is turned into the FHS below.
    THL7ComboBase whole;
    if (FHasFileHeader) {
      whole.LoadFromString(hl7Message);
      header = whole.HL7Decoder().GetSegment(0);
    }
    FFHS = Supports<IFHS>(THL7ComboBase::SegmentHolder("FHS", header));
  } else {
    // The code is the one read from the first message header; no reader has been loaded at this
    // point.
    throw EQDException(kPITNotAvailableFor, {code});
  }
  return ConvertLoaded(pitFileName, config, firstControlID);
}

std::string THL72PIT::ConvertHL72PIT(const TRef<IMESSAGE_ORX>& orx, std::string& pitFileName,
                                     const TRef<IHL7ToPITConfig>& hl7ToPITConfig) {
  pitFileName.clear();
  TRef<IHL7ToPITConfig> config = hl7ToPITConfig;
  ApplyOptions(config);
  TRef<IORXAccess> access = Supports<IORXAccess>(orx);
  // Messages that are already loaded must also offer the access interface, which supplies the
  // message count, the decoder and the file header.
  if (!access) throw EInvalidCast("Interface not supported");
  FKind = TReportKind::rkORF;
  FORX = access;
  if (FORX->MessageCount() == 0) return {};
  THL7Translator& decoder = FORX->GetHL7Decoder();
  FHasFileHeader = decoder.Count() > 0 && decoder.GetSegmentName(0) == "FHS";
  FFHS = FORX->FHS();
  // There is no text to read a control ID from, so the file name comes from the FHS name or from
  // the MSH of the first report.
  return ConvertLoaded(pitFileName, config, std::string());
}

std::string THL72PIT::ConvertLoaded(std::string& pitFileName, const TRef<IHL7ToPITConfig>& config,
                                    const std::string& firstControlID) {
  // This pass must come first: it sets FFirstControlID for the file name below and the date range
  // and doctors that stand in the listing ahead of the reports.
  CollectReportsAndDoctors();
  const std::string fileNameID = FileHeaderName();
  if (!fileNameID.empty()) {
    // The extension is replaced, not added to: "BATCH1.HL7" leads to "BATCH1.PIT".
    pitFileName = MakeSafeFileName(ChangeFileExt(fileNameID, ".PIT"));
  } else {
    // A referral is named after the control ID in the text's first header; the other kinds, and a
    // referral whose header has none, use the one from the first report.
    const std::string controlID =
        FKind == TReportKind::rkREF && !firstControlID.empty() ? firstControlID : FFirstControlID;
    pitFileName = MakeSafeFileName(controlID + ".PIT");
  }
  TRef<IMESSAGE_ORX> cumulativeReport;
  // A cumulative block is possible for a listing of exactly one report whose configuration has a
  // specification. In other cases this stays null, which WriteListing passes on as false.
  if (ReportCount() == 1 && config->GetCumulativeSpecification()) cumulativeReport = Report(0);
  TStringBuffer output(kBufferSize, kBufferSize);
  WriteListing(output, cumulativeReport, config);
  return output.Data();
}

std::int32_t THL72PIT::ReportCount() const {
  switch (FKind) {
    case TReportKind::rkORU:
      return FORU->Count();
    case TReportKind::rkORF:
      return FORX->MessageCount();
    case TReportKind::rkREF:
      return FREF->MessageCount();
  }
  return 0;
}

// For referrals each call moves the one shared FREF to the index and hands it back, so a report
// kept from an earlier call would then show the newer message. Use a report before asking for the
// next.
TRef<IMESSAGE_ORX> THL72PIT::Report(std::int32_t index) {
  TRef<IMESSAGE_ORX> report;
  switch (FKind) {
    case TReportKind::rkORU:
      report = Supports<IMESSAGE_ORX>(FORU->GetORU_Message(index));
      break;
    case TReportKind::rkORF:
      // Returns at once, so the cast test and the PID and OBR positioning below apply to the other
      // two kinds.
      return FORX->ORX(index, 0, 0);
    case TReportKind::rkREF:
      FREF->SetMessageIndex(index);
      report = Supports<IMESSAGE_ORX>(FREF);
      break;
  }
  if (!report) throw EInvalidCast("Interface not supported");
  // The indexes are put back to the first PID and OBR, since the getters without an index read the
  // current one and an earlier pass may have moved it.
  if (report->GetPIDCount() > 0) report->SetPIDIndex(0);
  if (report->GetOBRCount() > 0) report->SetOBRIndex(0);
  return report;
}

void THL72PIT::CollectReportsAndDoctors() {
  // Everything gathered here is reset first, so one converter can be used for several messages
  // without mixing their doctors, dates or references.
  FReportFromDate = kHL7NullDate;
  FReportToDate = kHL7NullDate;
  FDoctorList = MakeRef<TXCNDecoder>();
  FReferences.clear();
  FFirstControlID.clear();
  std::set<std::string> seenIDs;
  // ORF reports may come without a PV1; for ORU and REF its absence ends the conversion with an
  // exception.
  const bool pv1Required = FKind != TReportKind::rkORF;
  const std::int32_t count = ReportCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IMESSAGE_ORX> report = Report(index);
    const TRef<IOBR> obr = report->GetOBR();
    const TRef<IPID> pid = report->GetPID();
    // One entry is added per report, before any way to skip the rest of the loop, so FReferences
    // has the same order and indexes as Report; WriteReport relies on that.
    FReferences.push_back({YourReference(pid), PatientName(FirstName(pid)),
                           LaboratoryReference(obr), Text(obr->GetUniversal_Service_ID())});
    if (index == 0) {
      const TRef<IMSH> msh = report->GetMSH();
      if (msh) FFirstControlID = msh->GetMessage_Control_ID();
    }
    const TDateTime reported =
        HL7TSToDateTimeDef(obr ? obr->GetResult_Status_Date() : std::string(), PITNow());
    // The null date stands for "nothing seen yet", so the first report sets both ends of the
    // range.
    if (FReportFromDate == kHL7NullDate || FReportFromDate > reported) FReportFromDate = reported;
    if (FReportToDate == kHL7NullDate || FReportToDate < reported) FReportToDate = reported;
    const TRef<IPV1> pv1 = report->GetPV1Count() > 0 ? report->GetPV1() : nullptr;
    if (!pv1) {
      if (pv1Required) throw EAssertionFailed(kPITNoPV1);
      continue;
    }
    const TRef<IHL7XCN> doctor = pv1->GetConsulting_Doctor(0);
    const std::string id = IDNumber(doctor);
    if (id.empty() || !seenIDs.insert(id).second) continue;
    // The index is one past the last item, so this counts on the list to grow by an item when
    // asked for it.
    AssignXCN(doctor, FDoctorList->GetItem(FDoctorList->GetCount()), THL7Version::hl7v2_3_1);
  }
}

void THL72PIT::WriteListing(TStringBuffer& output, const TRef<IMESSAGE_ORX>& cumulativeReport,
                            const TRef<IHL7ToPITConfig>& config) {
  // A run number of -1 means "take it from the file header": a control ID of "0042" gives 42,
  // while "A17" or no header gives 1. Any other number given to the constructor wins over the
  // header.
  const std::int32_t runNumber =
      FRunNumber == -1 ? DecimalOrDefault(FileHeaderControlID(), 1) : FRunNumber;
  const std::string runText = MadPad(std::to_string(WrittenRunNumber(runNumber)), 4);
  const TDateTime created = HL7TSToDateTimeDef(FileHeaderCreation(), PITNow());
  AddPITLine(output, "001 " + MadPad(FLab, 58) + " " + FVersion + " " + FVersionDate);
  AddPITLine(output, "002   ");
  AddPITLine(output, "003 Report Run Number: " + runText + " " + "Created:   " +
                         FormatDateOrBlanks(created) + "     at    " + FormatTimeOrBlanks(created));
  AddPITLine(output, "004 Surgery: " + MadPad(FSurgeryID, 5) +
                         "  Reports: " + FormatDateOrBlanks(FReportFromDate) + " " +
                         FormatTimeOrBlanks(FReportFromDate) + "  to  " +
                         FormatDateOrBlanks(FReportToDate) + " " +
                         FormatTimeOrBlanks(FReportToDate) + "  " + MadPad(FRerun, 5));
  AddPITLine(output, RuleLine("009"));
  // FDoctorList holds copies made in the first pass, so this loop does not touch the readers or
  // their current message.
  for (std::int32_t index = 0; index < FDoctorList->GetCount(); ++index) {
    const TRef<IHL7XCN> doctor = FDoctorList->GetItem(index);
    AddPITLine(output, "010 " + MadPad(Doctorname(doctor), 32) + "   " + std::string(5, ' ') +
                           "     " + doctor->GetIDNumber());
  }
  AddPITLine(output, RuleLine("019"));
  AddPITLine(output, "020 Your Ref.   Patient Name                   Lab Ref.        Test");
  const std::int32_t count = ReportCount();
  // The index of reports is written from the gathered references, without going through the
  // messages again.
  for (const TReportReference& reference : FReferences) {
    AddPITLine(output, "021 " + MadPad(reference.YourReference, 11) + " " +
                           MadPad(reference.PatientName, 31) +
                           MadPad(reference.LaboratoryReference, 12) + "    " + reference.TestName);
  }
  AddPITLine(output, RuleLine("029"));
  // Each report is fetched again just before it is written, which for referrals also moves the
  // shared reader to the right message.
  for (std::int32_t index = 0; index < count; ++index)
    WriteReport(output, Report(index), static_cast<std::size_t>(index),
                static_cast<bool>(cumulativeReport), config);
  const TDateTime written = PITNow();
  AddPITLine(output, "999 END OF LISTING - Run Number:" + runText + "  " +
                         FormatDateOrBlanks(written) + "  " + FormatTimeOrBlanks(written));
}

void THL72PIT::WriteReport(TStringBuffer& output, const TRef<IMESSAGE_ORX>& report,
                           std::size_t index, bool cumulative,
                           const TRef<IHL7ToPITConfig>& config) {
  const TReportReference& reference = FReferences[index];
  const TRef<IPID> pid = report->GetPID();
  const TRef<IOBR> obr = report->GetOBR();
  const bool loose = FKind == TReportKind::rkORF;
  const TRef<IPV1> pv1 = report->GetPV1Count() > 0 ? report->GetPV1() : nullptr;
  const std::string reportDate = obr->GetResult_Status_Date();
  // One reading of the clock serves as the default for the requested, collected and reported
  // dates, so they agree when all are missing.
  const TDateTime now = PITNow();

  AddPITLine(output, "100 Start Patient  :      " + MadPad(reference.PatientName, 32));
  std::string address = PatientAddress(pid->GetPatient_Address(0));
  if (address.empty()) address = "Not supplied";
  AddPITLine(output, "101" + std::string(23, ' ') + MadPad(address, 53));
  // Age raises for a date that is given but does not exist, or for a birth after the report, and
  // nothing here catches it, so such a report ends the whole conversion. A blank date merely
  // leaves the age empty.
  const std::string birthDate = pid->GetDate_Of_Birth();
  AddPITLine(output, "104                       Birthdate: " +
                         FormatDateOrBlanks(HL7TSToDateTime(birthDate, 0)) +
                         "    Age: " + MadPad(Age(birthDate, reportDate), 4) +
                         "   Sex: " + MadPad(FirstChar(pid->GetSex()), 1));
  AddPITLine(output, "105                       Telephone: " +
                         MadPad(HomeTelephone(pid->GetPhone_Number_Home_List()->GetSpecificItem(
                                    TXTNType::xtHomePhone)),
                                16));
  AddPITLine(output, "109   ");
  AddPITLine(output, "110 Your Reference :      " + MadPad(reference.YourReference, 11));
  const TRef<IHL7EI> filler = obr->GetFiller_Order_No();
  AddPITLine(output, "111 QD  Reference  :      " + (filler ? filler->GetEntityIdentifier() : ""));
  AddPITLine(output, "112 Medicare Number:      " + MadPad(MedicareNumber(pid), 10));
  std::string enquiriesName;
  std::string enquiriesNumber;
  const TRef<IHL7CM_OBR32_33_34_35> interpreter = obr->GetPrincipal_Result_Interpreter();
  if (const TRef<IHL7XCN> name = interpreter ? interpreter->GetName() : nullptr) {
    // When the ID number is a provider identifier, the given name holds the contact's name and the
    // family name the number to ring. Otherwise the name is put together for display and the ID
    // number is what gets printed as the number.
    if (IsProviderIdentifier(name->GetIDNumber())) {
      enquiriesName = name->GetGivenName();
      enquiriesNumber = name->GetFamilyName();
    } else {
      enquiriesName = XCNToDisplayText(name, false, true, false, false, false);
      enquiriesNumber = name->GetIDNumber();
    }
  }
  AddPITLine(output, "115 Phone Enquiries:      " + MadPad(enquiriesName, 32) + " " +
                         MadPad(enquiriesNumber, 12));
  AddPITLine(output, "119   ");
  const TRef<IHL7XCN> ordering = obr->GetOrdering_Provider(0);
  const std::string referredBy = Doctorname(ordering);
  if (!referredBy.empty())
    AddPITLine(output, "121 Referred by    :      " + MadPad(referredBy, 32));
  const TRef<IHL7XCNList> copies = obr->GetResult_Copies_To_List();
  const std::string orderingID = IDNumber(ordering);
  for (std::int32_t index = 0; copies && index < copies->GetCount(); ++index) {
    const TRef<IHL7XCN> copy = copies->GetItem(index);
    if (copy->GetIDNumber() == orderingID && orderingID != kNoCopyExclusionID) continue;
    const std::string name = Doctorname(copy);
    if (!name.empty()) AddPITLine(output, "122 Copy to        :      " + MadPad(name, 32));
  }
  if (pv1 || !loose) {
    // Reached without a PV1 for ORU and REF alone, because the outer test lets a missing one
    // through for ORF.
    if (!pv1) throw EAssertionFailed(kPITNoPV1);
    const TRef<IHL7XCN> addressee = pv1->GetConsulting_Doctor(0);
    const std::string name = Doctorname(addressee);
    if (!name.empty())
      AddPITLine(output,
                 "123 Addressee      :      " + MadPad(name, 32) + "  " + IDNumber(addressee));
  }
  AddPITLine(output, "129   ");
  AddPITLine(output, "200 Start of Result:");
  const TRef<IHL7CM_OBR15> specimen = obr->GetSpecimen_Source();
  AddPITLine(output, "201 Specimen       :      " +
                         (specimen ? Text(specimen->GetSpecimenSourceName()) : std::string()));
  const TRef<IHL7TQ> timing = obr->GetQuantityTiming(0);
  const std::string start = timing ? timing->GetStartDate() : std::string();
  const TDateTime requested =
      HL7TSToDateTimeDef(Trim(start).empty() ? obr->GetObservation_Date() : start, now);
  AddPITLine(output, "203 Requested      :      " + FormatDateOrBlanks(requested));
  const TDateTime collected = HL7TSToDateTimeDef(obr->GetObservation_Date(), now);
  AddPITLine(output, "204 Collected      :      " + FormatDateOrBlanks(collected) + "  " +
                         FormatShortTimeOrBlanks(collected));
  AddPITLine(output, "205 Name of Test   :      " + MadPad(reference.TestName, 53));
  const TDateTime reported = HL7TSToDateTimeDef(reportDate, now);
  AddPITLine(output, "206 Reported       :      " + FormatDateOrBlanks(reported) + "  " +
                         FormatShortTimeOrBlanks(reported));
  if (pv1 || !loose) AddPITLine(output, "207 Confidential   :      " + Confidentiality(pv1));
  const std::string category = TestCategory(obr);
  if (!category.empty()) AddPITLine(output, "208 Test Category  :      " + category);
  AddPITLine(output, "209   ");
  const std::string normal = Trim(FPITConverter->MessageNormal(report));
  if (!normal.empty()) AddPITLine(output, "210 Normal Result  :      " + normal);
  AddPITLine(output, "299   ");
  WriteResultLines(output, report, config);
  if (cumulative) {
    const TRef<ICumulativeSpecification> specification = config->GetCumulativeSpecification();
    if (WantsCumulativeBlock(report, specification))
      WriteCumulativeBlock(output, report, specification);
  }
  AddPITLine(output, "309   ");
  AddPITLine(output, "319   ");
  AddPITLine(output, "390 End of Report  :");
  AddPITLine(output, RuleLine("399"));
}

void THL72PIT::WriteResultLines(TStringBuffer& output, const TRef<IMESSAGE_ORX>& report,
                                const TRef<IHL7ToPITConfig>& config) {
  const std::int32_t count = report->GetOBXCount();
  if (count == 0) return;
  // The last observation decides how the whole report is written, so the current OBX is moved
  // there first and stays there.
  report->SetOBXIndex(count - 1);
  const TRef<IOBX> last = report->GetOBX();
  TStringBuffer lines(kBufferSize, kBufferSize);
  if (IsPITCode(last->GetObservation_Identifier())) {
    const TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(last->GetObservation_Value(0));
    TStringList text;
    text.SetText(value ? value->GetSimpleTypeValue(false) : std::string());
    for (int index = 0; index < text.Count(); ++index) {
      const std::string& line = text[index];
      const std::string code = line.substr(0, 3);
      if (code == "301" || code == "309" || code == "311" || code == "319") lines.AddLine(line);
    }
  } else {
    FPITConverter->ConvertOBXtoPIT(report, lines, config);
  }
  // Both ways gather their lines in a separate buffer, so that the display markers are normalised
  // in one step before the text joins the output.
  NormaliseDisplayMarkers(output, lines.Data());
}

bool THL72PIT::WantsCumulativeBlock(const TRef<IMESSAGE_ORX>& report,
                                    const TRef<ICumulativeSpecification>& specification) const {
  if (!specification) return false;
  // A referral needs no more than a specification. The other kinds also need at least one
  // cumulative code, and then either an empty service list, which stands for every test, or one
  // that contains the service ID of the report's OBR.
  if (FKind == TReportKind::rkREF) return true;
  const TRef<IHL7CEList> codes = specification->GetCumulativeCodes();
  if (!codes || codes->GetCount() == 0) return false;
  const TRef<IHL7CEList> services = specification->GetUniversalServiceIDsForCumulative();
  if (!services || services->GetCount() == 0) return true;
  const TRef<IOBR> obr = report->GetOBR();
  return obr && CEInList(obr->GetUniversal_Service_ID(), services);
}

void THL72PIT::WriteCumulativeBlock(TStringBuffer& output, const TRef<IMESSAGE_ORX>& report,
                                    const TRef<ICumulativeSpecification>& specification) {
  TRef<ISeriesFormatter> formatter = FSeriesFormatter;
  if (!formatter) formatter = MakeRef<THL7SeriesFormatter>();
  // Set for every block, since a formatter supplied through SetSeriesFormatter may still hold the
  // specification of an earlier one.
  formatter->SetCumulativeSpecification(specification);
  TPITLineBuilder builder;
  formatter->BuildSeriesLinesForORX(report, builder);
  // The builder's text is added as it stands, without passing through NormaliseDisplayMarkers as
  // the result lines do.
  output.AddString(builder.Data());
}

// ---------------------------------------------------------------------------------------------
// Display PIT

std::string THL72PIT::HL7ToDisplayPIT(const std::string& hl7Message,
                                      const TRef<ICumulativeSpecification>& specification) {
  // The conversion insists on a file name to fill in; display has no use for it, so it is dropped.
  std::string fileName;
  return DisplayPITOfListing(
      ConvertHL72PIT(hl7Message, fileName, CreateCumulativeHL7ToPITConfig(specification)));
}

std::string THL72PIT::HL7ToDisplayPIT(const TRef<IMESSAGE_ORX>& orx,
                                      const TRef<ICumulativeSpecification>& specification) {
  // Goes through the ORX overload, so the message is handled as an ORF whatever its type, and a
  // missing PV1 is accepted.
  std::string fileName;
  return DisplayPITOfListing(
      ConvertHL72PIT(orx, fileName, CreateCumulativeHL7ToPITConfig(specification)));
}

}  // namespace halyard
