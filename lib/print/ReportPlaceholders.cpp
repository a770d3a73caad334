/*
 * Turns the report page templates into HTML by replacing their placeholder tags with values from
 * the print state. TReportPageTemplates keeps one content producer per template; for a tag, the
 * producer asks HandlerFor, which finds a writer in one static table and binds it to the state.
 * The writers read the patient and request segments, the recipient and the page numbers, and the
 * two stylesheet tags expand further templates through the same object. State is read during
 * expansion, so it has to be filled in before Content is called. The functions at the end look up
 * provider addresses and split recipient IDs.
 */
#include "print/ReportPlaceholders.h"

#include <array>
#include <map>
#include <vector>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "ebobj/ebFrameUtil.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/caches/USTFCache.h"
#include "hl7client/registrar/UHL7TypeDisplay.h"
#include "html/xhtml/UHTMLText.h"
#include "print/PrintStorage.h"
#include "util/UDateTimeUtils.h"

namespace halyard {

namespace {

// ---------------------------------------------------------------------------------------------
// Built-in templates. The laboratory texts of the header are samples, to be replaced by the
// laboratory's own template files.

constexpr const char* kReportBaseStyle = R"(body { font: 8px Arial; color: black;
  background-color: white; margin-bottom: 0; }
#DeliveryNameAndAddress { position: absolute; left: 1.0cm; top: 0.8cm; width: 9.0cm;
  height: 3.0cm; background-color: white; font-variant: small-caps; font: bold 16px Arial; }
#LabNameandAddress { position: absolute; left: 11.0cm; top: 0.5cm; width: 9.0cm; height: 3.0cm;
  background-color: white; font: bold 14px Arial; }
#LabStreetAddress { font: bold 14px Arial; }
#LabPhoneNumbers { font: bold 12px Arial; }
#LabTitle1 { font: bold 18px Arial; }
#LabTitle2 { font: bold 12px Arial; text-indent: 20%; }
#LabTitle3 { font: bold 10px Arial; }
#ReportHeaderDetails { position: absolute; left: 0.0cm; top: 3.1cm; width: 21.0cm;
  height: 3.5cm; background-color: <#HIGHLIGHTCOLOUR>; font: bold 14px Arial; }
#LabNumber { position: absolute; left: 2.7cm; top: 0.0cm; }
#YourRef { position: absolute; left: 7.5cm; top: 0.0cm; }
#Patientname { position: absolute; left: 0.2cm; top: 0.4cm; }
#Patient_Address { position: absolute; left: 8.0cm; top: 0.4cm; }
#Sex { position: absolute; left: 0.2cm; top: 1.3cm; }
#Age { position: absolute; left: 3.0cm; top: 1.3cm; }
#DOB { position: absolute; left: 5.8cm; top: 1.3cm; }
#RequestingDoctor { position: absolute; left: 0.2cm; top: 1.8cm; }
#CopiesToHorizontal { position: absolute; left: 0.2cm; top: 2.3cm; width: 12.0cm;
  font: 14px Arial; }
#Requested { position: absolute; left: 13.0cm; top: 1.0cm; }
#Received { position: absolute; left: 13.0cm; top: 1.45cm; }
#Reported { position: absolute; left: 13.0cm; top: 1.9cm; }
#Printed { position: absolute; left: 13.0cm; top: 2.35cm; }
#label { font: normal 12px Arial; }
#Footer { font: bold 12px Arial; }
#FooterLabel { font: normal 10px Arial; }
)";

// Follows the base style in the page head, so for the same element these rules win over the base
// ones. LABDISPLAY is itself a tag, resolved when this style is expanded, and decides whether the
// laboratory block is shown.
constexpr const char* kReportA4Style = R"(#LabNameandAddress { display: <#LABDISPLAY>;
  position: absolute; left: 11.0cm; top: 0.5cm; width: 9.0cm; height: 3.0cm;
  background-color: white; }
#DeliveryNameAndAddress { position: absolute; left: 1.0cm; top: 0.5cm; width: 10.0cm;
  height: 3.0cm; font-variant: small-caps; font: bold 14px Arial; }
)";

// The alternative to the A4 style, used for the pathology paper size. It hides the laboratory
// block and moves the details band from 3.1cm down to 9.4cm, with the delivery address above it at
// 4.8cm.
constexpr const char* kReportCustomStyle = R"(#DeliveryNameAndAddress { position: absolute;
  left: 2.9cm; top: 4.8cm; width: 9.0cm; height: 3.0cm; font-variant: small-caps;
  font: bold 16px Arial; }
#LabNameandAddress { display: none; }
#ReportHeaderDetails { position: absolute; left: 0.0cm; top: 9.4cm; width: 21.0cm;
  height: 3.1cm; background-color: yellow; }
)";

// Shared by header and footer. It leaves the head element open, so a body text has to begin with
// its title and close the head itself. The base style must come before the layout style, because
// the later of two equal CSS rules wins.
constexpr const char* kReportHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
    "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n<style type=\"text/css\">\n"
    "<#StylesheetQDPrint>\n<#StylesheetChangeLayout>\n</style>\n";

// The element ids here are the ones the style templates position, so an id renamed in one place
// has to be renamed in the other.
constexpr const char* kReportHeaderBody =
    "<title>Kestle Pathology Report</title>\n</head>\n<body>\n"
    "<div id=\"DeliveryNameAndAddress\"><#TargetDoctorFullAddress></div>\n"
    "<div id=\"LabNameandAddress\">\n"
    "<div id=\"LabStreetAddress\">1 Sample Street, Sampletown 4000</div>\n"
    "<div id=\"LabPhoneNumbers\">Phone (00) 0000 0000 Fax (00) 0000 0001</div>\n"
    "<div id=\"LabTitle1\">Kestle Pathology Sunshine Coast</div>\n"
    "<div id=\"LabTitle2\">Sample pathologists: Dr A Sample, Dr B Sample</div>\n"
    "<div id=\"LabTitle3\">Sample laboratory description<br />Second sample line</div>\n"
    "</div>\n"
    "<div id=\"ReportHeaderDetails\">\n"
    "<div id=\"LabNumber\"><span id=\"label\">Lab No: </span><#LabNo></div>\n"
    "<div id=\"YourRef\"><span id=\"label\">Your Ref: </span><#YourRef></div>\n"
    "<div id=\"Patientname\"><span id=\"label\">Patient: </span><#PatientName></div>\n"
    "<div id=\"Patient_Address\"><#PatientAddress></div>\n"
    "<div id=\"Sex\"><span id=\"label\">Sex: </span><#PatientSex></div>\n"
    "<div id=\"Age\"><span id=\"label\">Age: </span><#PatientAge></div>\n"
    "<div id=\"DOB\"><span id=\"label\">Dob: </span><#DOB></div>\n"
    "<div id=\"RequestingDoctor\"><span id=\"label\">Requesting doctor: </span>"
    "<#RequestedBy></div>\n"
    "<div id=\"CopiesToHorizontal\"><span id=\"label\">Copies to: </span>"
    "<#CopiesToHorizontal></div>\n"
    "<div id=\"Requested\"><span id=\"label\">Requested: </span><#Requested></div>\n"
    "<div id=\"Received\"><span id=\"label\">Received: </span><#Testdate></div>\n"
    "<div id=\"Reported\"><span id=\"label\">Reported: </span><#Reported></div>\n"
    "<div id=\"Printed\"><span id=\"label\">Printed: </span><#Printed></div>\n"
    "</div>\n</body>\n</html>\n";

// Page number, page count and recipient come from the print state, so this text has to be expanded
// afresh for each page.
constexpr const char* kReportFooterBody =
    "<title>Pathology Report</title>\n</head>\n<body>\n"
    "<div id=\"Footer\"><span id=\"FooterLabel\">Page </span><#PageNumber>"
    "<span id=\"label\">  of </span><#PageCount>&nbsp; <span id=\"label\">For: </span>"
    "<#CopyFor></div>\n</body>\n</html>\n";

// ---------------------------------------------------------------------------------------------
// Values

std::string Escaped(std::string_view text) {
  return WellFormedTextToHTML(text, false, true);
}

std::string InitialForm(const TRef<IHL7XCN>& xcn) {
  return XCNToDisplayText(xcn, true, false, false, false, false);
}

std::string FullForm(const TRef<IHL7XCN>& xcn) {
  return XCNToDisplayText(xcn, false, false, false, false, false);
}

std::string FullFormWithID(const TRef<IHL7XCN>& xcn) {
  return XCNToDisplayText(xcn, false, true, false, false, false);
}

// Birth, request, observation and result dates share this format. PRINTED does not use it, since
// it formats the clock and not an HL7 timestamp.
std::string ReportDate(const std::string& ts) {
  return FormatHL7TSSafe(ts, HTMLDateFormatWithTime());
}

// Null without a message; the patient tags then write nothing, except PATIENTAGE, which writes its
// error text.
TRef<IPID> StatePID(TReportPrintState& state) {
  return state.ORX ? state.ORX->GetPID() : nullptr;
}

TRef<IOBR> StateOBR(TReportPrintState& state) {
  return state.ORX ? state.ORX->GetOBR() : nullptr;
}

// The first entry stands for the requesting doctor, and further ones are ignored. Null when there
// is no request or no entry.
TRef<IHL7XCN> OrderingProvider(const TRef<IOBR>& obr) {
  return obr && obr->Ordering_Provider_Count() > 0 ? obr->GetOrdering_Provider(0) : nullptr;
}

// The kinds form the outer loop, so an earlier kind wins over an earlier position in the segment.
// The first identifier of a matching kind ends the search even if its number is empty, which is
// why cxTag passes one kind at a time.
std::string CXOfKinds(const TRef<IPID>& pid, std::initializer_list<TCXType> kinds) {
  if (!pid) return {};
  for (TCXType kind : kinds)
    for (std::int32_t i = 0; i < pid->GetInternal_ID_Count(); ++i) {
      const TRef<IHL7CX> cx = pid->GetInternal_ID(i);
      if (cx && GetCXType(cx) == kind) return cx->GetIDNumber();
    }
  return {};
}

// The first number of the wanted kind is taken, already escaped for HTML; a patient without one
// gives an empty text.
std::string PhoneOfKind(const TRef<IPID>& pid, TXTNType kind) {
  if (!pid) return {};
  for (std::int32_t i = 0; i < pid->GetPhone_Number_Home_Count(); ++i) {
    const TRef<IHL7XTN> xtn = pid->GetPhone_Number_Home(i);
    if (xtn && GetXTNType(xtn) == kind) return Escaped(TXTNDisplay(xtn).LocalNumber());
  }
  return {};
}

TRef<IHL7XAD> FirstAddress(const TRef<IPID>& pid) {
  return pid && pid->GetPatient_Address_Count() > 0 ? pid->GetPatient_Address(0) : nullptr;
}

// Empty parts are dropped together with their blank, so "1 High St", "", "Town" and "4000" give "1
// High St Town 4000" without a double blank.
std::string JoinBlanks(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

// The age is the one at the observation date, not today's, so a reprint years later shows the same
// age. A missing segment or an unreadable date puts the error text on the report instead of
// stopping it.
std::string PatientAge(const TRef<IPID>& pid, const TRef<IOBR>& obr) {
  TDateTime born = 0;
  TDateTime observed = 0;
  if (!pid || !obr || !TryHL7TSToDateTime(pid->GetDate_Of_Birth(), born) ||
      !TryHL7TSToDateTime(obr->GetObservation_Date(), observed))
    return "Error in age calculation";
  return AgeInYearsText(born, observed);
}

// The comparison ignores case, and any other code is printed as it came.
std::string SexText(const std::string& sex) {
  if (SameText(sex, "M")) return "Male";
  if (SameText(sex, "F")) return "Female";
  return sex;
}

// Takes the first date that is filled in: the start date of the first timing entry, then the
// requested date, then the observation date. The last is used even when empty.
std::string RequestDate(const TRef<IOBR>& obr) {
  if (!obr) return ReportDate({});
  if (obr->QuantityTiming_Count() > 0) {
    const TRef<IHL7TQ> timing = obr->GetQuantityTiming(0);
    if (timing && !timing->GetStartDate().empty()) return ReportDate(timing->GetStartDate());
  }
  if (!obr->GetRequested_Date().empty()) return ReportDate(obr->GetRequested_Date());
  return ReportDate(obr->GetObservation_Date());
}

// The filler field is read as lines of name=value, and the first line named exactly LN gives the
// number: "LN=24-123" yields "24-123".
std::string LabNo(const TRef<IOBR>& obr) {
  if (!obr) return {};
  TStringList fields;
  fields.SetText(obr->GetFiller_Field_1());
  std::string number;
  for (std::int32_t i = 0; i < fields.Count(); ++i) {
    const std::string& line = fields[i];
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos && line.substr(0, equals) == "LN") {
      number = line.substr(equals + 1);
      break;
    }
  }
  // This covers both a field without an LN line and one whose LN value is blank; the filler order
  // number's identifier is then used.
  if (number.empty() && obr->GetFiller_Order_No())
    number = obr->GetFiller_Order_No()->GetEntityIdentifier();
  return number;
}

// Null gives an empty ID, which ForEachCopyTo takes as "leave nobody out".
std::string IDOf(const TRef<IHL7XCN>& xcn) {
  return xcn ? xcn->GetIDNumber() : std::string();
}

// Each copies-to entry in order, leaving out those whose ID number is `skipID` (when it is not
// empty). The segment hands out one value object per field, so each entry is used before the
// next is asked for.
void ForEachCopyTo(const TRef<IOBR>& obr, const std::string& skipID,
                   const std::function<void(const TRef<IHL7XCN>&)>& use) {
  if (!obr) return;
  for (std::int32_t i = 0; i < obr->Result_Copies_To_Count(); ++i) {
    const TRef<IHL7XCN> entry = obr->GetResult_Copies_To(i);
    if (!entry) continue;
    if (!skipID.empty() && entry->GetIDNumber() == skipID) continue;
    use(entry);
  }
}

// Lists the copy recipients in one line, without the ordering provider.
std::string CopiesToHorizontal(const TRef<IOBR>& obr) {
  std::string text;
  bool first = true;
  ForEachCopyTo(obr, IDOf(OrderingProvider(obr)), [&](const TRef<IHL7XCN>& entry) {
    // The comma and the closing tag of an entry are written when the next one arrives, so the last
    // entry gets no comma and is closed after the loop. With no entries nothing is opened and
    // nothing closed.
    text += first ? "<span>" : ", </span><span>";
    text += Escaped(InitialForm(entry));
    first = false;
  });
  if (!first) text += "</span>";
  return text;
}

// The same recipients as in CopiesToHorizontal, but with a line break after each one, the last
// included.
std::string CopiesToVertical(const TRef<IOBR>& obr) {
  std::string text;
  ForEachCopyTo(obr, IDOf(OrderingProvider(obr)),
                [&](const TRef<IHL7XCN>& entry) { text += Escaped(InitialForm(entry)) + "<br>"; });
  return text;
}

// Leaves out the recipient this copy is printed for, not the ordering provider, who stays in the
// list if entered there.
std::string CopiesToWithoutCurrent(const TRef<IOBR>& obr, const TRef<IHL7XCN>& current) {
  std::string text;
  ForEachCopyTo(obr, IDOf(current), [&](const TRef<IHL7XCN>& entry) {
    text += Escaped((text.empty() ? "" : ", ") + InitialForm(entry));
  });
  return text;
}

// Works on the list held in the print state and not on the request's copies-to field. When the
// current recipient has no ID, nobody is skipped, as otherwise all entries without an ID would
// match it.
std::string SelectedWithoutCurrent(const TRef<IHL7XCNList>& list, const TRef<IHL7XCN>& current) {
  std::string text;
  if (!list) return text;
  const std::string skip = IDOf(current);
  for (std::int32_t i = 0; i < list->GetCount(); ++i) {
    const TRef<IHL7XCN> entry = list->GetItem(i);
    if (!entry || (!skip.empty() && entry->GetIDNumber() == skip)) continue;
    text += Escaped(FullForm(entry) + " ");
  }
  return text;
}

// The address comes from the state's callback, looked up by the current recipient's ID. With no
// callback, no recipient or an empty answer, the recipient's full name takes its place, so the
// delivery block still names someone where a name is known.
std::string TargetDoctorBlock(TReportPrintState& state) {
  std::string block;
  if (state.ProviderAddress && state.CurrentXCN)
    block = state.ProviderAddress(state.CurrentXCN->GetIDNumber());
  return block.empty() ? FullForm(state.CurrentXCN) : block;
}

std::string ReportedBy(const TRef<IOBR>& obr) {
  if (!obr) return {};
  const TRef<IHL7CM_OBR32_33_34_35> principal = obr->GetPrincipal_Result_Interpreter();
  const TRef<IHL7XCN> interpreter = principal ? principal->GetName() : nullptr;
  if (!interpreter) return {};
  // Stays 0 unless the identifier is classified, and 0 lies outside the accepted range of 1 to 3.
  std::uint8_t kind = 0;
  if (XCNHasContent(interpreter) && ClassifyProviderIdentifier(interpreter->GetIDNumber(), kind) &&
      kind >= 1 && kind <= 3)
    return Escaped(InitialForm(interpreter));
  // Reached for identifiers outside those kinds. A name is printed when there is a family name or
  // no ID at all; an ID without a family name prints nothing, so a bare number does not appear as
  // the reporter.
  if (interpreter->GetIDNumber().empty() || !interpreter->GetFamilyName().empty())
    return Escaped(TXCNDisplay(interpreter).DisplayName());
  return {};
}

// The result is placed straight into the base style as a background colour, so each branch has to
// return a valid CSS colour.
std::string HighlightColour(const TRef<IOBR>& obr) {
  const TRef<IHL7EI> filler = obr ? obr->GetFiller_Order_No() : nullptr;
  if (!filler) return "#F0FFFF";
  // A search from position 0 is a prefix test, and it is case-sensitive. It comes first, so a
  // matching namespace decides the colour even when the universal ID is 2184 or 1964.
  if (filler->GetNameSpaceID().rfind("Kestle", 0) == 0) return "#FFFACD";
  if (filler->GetUniversalID() == "2184") return "#E6E6FA";
  if (filler->GetUniversalID() == "1964") return "#FDF5E6";
  return "#F0FFFF";
}

using TReportTagWriter =
    std::function<void(TReportPrintState&, TReportPageTemplates&, TTagEventData&)>;

// The tag table: upper-cased names to writers.
const std::map<std::string, TReportTagWriter>& ReportTagTable() {
  // Built once, on the first lookup, and shared by all template sets. The writers therefore hold
  // no state of their own and get it as a parameter. Keys must be in upper case, because
  // HandlerFor converts the tag name before searching; a lower-case key would not be found.
  static const std::map<std::string, TReportTagWriter> table = [] {
    std::map<std::string, TReportTagWriter> t;
    // Wraps a function of the patient segment as a writer. The null check is made here, so the
    // functions passed in may use the segment without testing it.
    const auto pidText = [](std::function<std::string(const TRef<IPID>&)> value) {
      return [value](TReportPrintState& s, TReportPageTemplates&, TTagEventData& e) {
        const TRef<IPID> pid = StatePID(s);
        if (pid) e.Write(value(pid));
      };
    };
    // Unlike pidText, this passes a null request on, so a function given to it has to cope with
    // null itself. That lets LABDISPLAY and HIGHLIGHTCOLOUR still supply a usable style value when
    // there is no request.
    const auto obrText = [](std::function<std::string(const TRef<IOBR>&)> value) {
      return [value](TReportPrintState& s, TReportPageTemplates&, TTagEventData& e) {
        e.Write(value(StateOBR(s)));
      };
    };
    t["DOB"] = pidText([](const TRef<IPID>& p) { return ReportDate(p->GetDate_Of_Birth()); });
    t["PATIENTNAME"] = pidText([](const TRef<IPID>& p) {
      return p->GetPatient_Name_Count() > 0 ? TXPNDisplay(p->GetPatient_Name(0)).DisplayName()
                                            : std::string();
    });
    t["REQUESTEDBY"] =
        obrText([](const TRef<IOBR>& o) { return InitialForm(OrderingProvider(o)); });
    t["REQUESTED"] = obrText(RequestDate);
    t["TESTDATE"] = obrText([](const TRef<IOBR>& o) {
      return ReportDate(o ? o->GetObservation_Date() : std::string());
    });
    t["REPORTED"] = obrText([](const TRef<IOBR>& o) {
      return ReportDate(o ? o->GetResult_Status_Date() : std::string());
    });
    // Reads the clock at each expansion, so pages produced at different moments can show different
    // times.
    t["PRINTED"] = [](TReportPrintState&, TReportPageTemplates&, TTagEventData& e) {
      e.Write(Escaped(FormatDateTime(
          FormatSettings().ShortDateFormat + " " + FormatSettings().LongTimeFormat, Now())));
    };
    t["PATIENTHOMEPHONE"] =
        pidText([](const TRef<IPID>& p) { return PhoneOfKind(p, TXTNType::xtHomePhone); });
    t["PATIENTHOMEMOBILE"] =
        pidText([](const TRef<IPID>& p) { return PhoneOfKind(p, TXTNType::xtHomeMobile); });
    t["PATIENTHOMEFAX"] =
        pidText([](const TRef<IPID>& p) { return PhoneOfKind(p, TXTNType::xtHomeFax); });
    const auto cxTag = [&pidText](std::initializer_list<TCXType> kinds) {
      // The kinds are copied because an initializer list's array ends with the statement that made
      // it, while the writer lives on in the static table.
      const std::vector<TCXType> held(kinds);
      // Asking for one kind at a time lets an identifier with an empty number fall through to the
      // next kind; a single call with all kinds would stop at the empty one.
      return pidText([held](const TRef<IPID>& p) {
        for (TCXType kind : held) {
          const std::string id = CXOfKinds(p, {kind});
          if (!id.empty()) return Escaped(id);
        }
        return std::string();
      });
    };
    t["PATIENTMEDICARENO"] = cxTag({TCXType::cxMedicare});
    // The order is the preference: the plain kind is tried first, then gold, orange and white.
    t["PATIENTDVANO"] =
        cxTag({TCXType::cxDVA, TCXType::cxDVAGold, TCXType::cxDVAOrange, TCXType::cxDVAWhite});
    t["PATIENTIHI"] = cxTag({TCXType::cxAUNationalUniqueIndividualIdentifier});
    // The home record number is preferred and the other one is the fallback; the two tags below
    // give each of them without a fallback.
    t["PATIENTMEDICALRECORDNO"] =
        cxTag({TCXType::cxHomeMedicalRecordNumber, TCXType::cxOtherMedicalRecordNumber});
    t["MRNUMBERHOME"] = cxTag({TCXType::cxHomeMedicalRecordNumber});
    t["MRNUMBEROTHER"] = cxTag({TCXType::cxOtherMedicalRecordNumber});
    t["URNUMBER"] = cxTag({TCXType::cxUnitRecord});
    t["PATIENTADDRESS"] = pidText([](const TRef<IPID>& p) {
      const TRef<IHL7XAD> a = FirstAddress(p);
      return a ? JoinBlanks({a->GetStreetAddress(), a->GetOtherDesignation(), a->GetCity(),
                             a->GetPostCode()})
               : std::string();
    });
    // The break is a part of its own in the join, so it is written even when the street or the
    // later parts are empty.
    t["PATIENTADDRESSWITHHTMLBREAK"] = pidText([](const TRef<IPID>& p) {
      const TRef<IHL7XAD> a = FirstAddress(p);
      return a ? JoinBlanks({a->GetStreetAddress(), "<BR>", a->GetOtherDesignation(), a->GetCity(),
                             a->GetPostCode()})
               : std::string();
    });
    // Lines are escaped one by one and joined with breaks afterwards, since escaping the joined
    // text would turn the breaks into visible characters. Three lines get two breaks, none after
    // the last.
    t["PATIENTADDRESSFULL"] = pidText([](const TRef<IPID>& p) {
      const TRef<IHL7XAD> a = FirstAddress(p);
      if (!a) return std::string();
      TXADDisplay display(a, TWorkHomeBias::biasHome);
      display.SetHideCountryIfAustralia(true);
      std::string text;
      for (std::int32_t i = 0; i < display.LineCount(); ++i)
        text += (i > 0 ? "<br>\r\n" : "") + Escaped(display.AddressLine(i));
      return text;
    });
    // Needs both segments, so it uses neither wrapper; its error text is written even when there
    // is no patient.
    t["PATIENTAGE"] = [](TReportPrintState& s, TReportPageTemplates&, TTagEventData& e) {
      e.Write(PatientAge(StatePID(s), StateOBR(s)));
    };
    t["PATIENTSEX"] = pidText([](const TRef<IPID>& p) { return SexText(p->GetSex()); });
    t["YOURREF"] = obrText([](const TRef<IOBR>& o) {
      return o && o->GetPlacer_Order_No() ? o->GetPlacer_Order_No()->GetEntityIdentifier()
                                          : std::string();
    });
    t["LABNO"] = obrText(LabNo);
    t["ORIGINALRECIPIENT"] = obrText([](const TRef<IOBR>& o) {
      const TRef<IHL7XCN> ordering = OrderingProvider(o);
      return ordering ? Escaped(InitialForm(ordering)) : std::string();
    });
    t["COPIESTOHORIZONTAL"] = obrText(CopiesToHorizontal);
    // Written without obrText because it also needs the current recipient, which is held in the
    // state and not in the request.
    t["COPIESTOHORIZONTALWITHOUTCURRENTXCN"] = [](TReportPrintState& s, TReportPageTemplates&,
                                                  TTagEventData& e) {
      e.Write(CopiesToWithoutCurrent(StateOBR(s), s.CurrentXCN));
    };
    t["SELECTEDXCNLISTWITHOUTCURRENTXCN"] = [](TReportPrintState& s, TReportPageTemplates&,
                                               TTagEventData& e) {
      e.Write(SelectedWithoutCurrent(s.XCNList, s.CurrentXCN));
    };
    t["COPIESTOVERTICLE"] = obrText(CopiesToVertical);
    // Expands the base style in a nested call, which resolves that style's own tags, such as
    // HIGHLIGHTCOLOUR. A base style must not contain this tag, or its expansion would ask for
    // itself again.
    t["STYLESHEETQDPRINT"] = [](TReportPrintState&, TReportPageTemplates& r, TTagEventData& e) {
      e.Writeln(r.Content(TReportTemplate::BaseStyle));
    };
    // The layout follows the paper size at the moment of expansion: the custom style for the
    // pathology paper, the A4 style for any other size.
    t["STYLESHEETCHANGELAYOUT"] = [](TReportPrintState& s, TReportPageTemplates& r,
                                     TTagEventData& e) {
      e.Writeln(r.Content(s.PaperSize == TPaperSize::ppPathology ? TReportTemplate::CustomStyle
                                                                 : TReportTemplate::A4Style));
    };
    const auto targetDoctor = [](TReportPrintState& s, TReportPageTemplates&, TTagEventData& e) {
      e.Write(TargetDoctorBlock(s));
    };
    t["TARGETDOCTORFULLADDRESS"] = targetDoctor;
    t["TARGETDOCTORFULLADDRESSWITHPROVIDERID"] = targetDoctor;
    t["TARGETDOCTORFULLADDRESSCAPCASE"] = [](TReportPrintState& s, TReportPageTemplates&,
                                             TTagEventData& e) {
      e.Write(CapCase(TargetDoctorBlock(s)));
    };
    // This list skips nobody: the ordering provider and the current recipient stay in, unlike in
    // the other copies-to tags. The heading is left out when there are no copies.
    t["TARGETDOCTORSCCLIST"] = obrText([](const TRef<IOBR>& o) {
      if (!o || o->Result_Copies_To_Count() == 0) return std::string();
      std::string text = "Copies To:<BR>";
      for (std::int32_t i = 0; i < o->Result_Copies_To_Count(); ++i)
        text += FullForm(o->GetResult_Copies_To(i)) + "<BR>";
      return text;
    });
    // The number is taken from the state as it stands, so the caller has to advance it before
    // producing the next page.
    t["PAGENUMBER"] = [](TReportPrintState& s, TReportPageTemplates&, TTagEventData& e) {
      e.Write(std::to_string(s.PageNumber));
    };
    t["PAGECOUNT"] = [](TReportPrintState& s, TReportPageTemplates&, TTagEventData& e) {
      e.Write(std::to_string(s.PageCount));
    };
    t["COPYFOR"] = [](TReportPrintState& s, TReportPageTemplates&, TTagEventData& e) {
      e.Write(Escaped(FullFormWithID(s.CurrentXCN)));
    };
    t["CURRENTXCN"] = [](TReportPrintState& s, TReportPageTemplates&, TTagEventData& e) {
      e.Write(FullFormWithID(s.CurrentXCN));
    };
    // Gives the CSS display value for the laboratory block in the A4 style. The whole namespace
    // has to match here, ignoring case, while HighlightColour is content with a prefix; a message
    // can thus get the colour and no laboratory block.
    t["LABDISPLAY"] = obrText([](const TRef<IOBR>& o) {
      const TRef<IHL7EI> filler = o ? o->GetFiller_Order_No() : nullptr;
      return filler && SameText(filler->GetNameSpaceID(), "Kestle Pathology Sunshine Coast")
                 ? "inline"
                 : "none";
    });
    t["HIGHLIGHTCOLOUR"] = obrText(HighlightColour);
    t["REPORTEDBY"] = obrText(ReportedBy);
    return t;
  }();
  return table;
}

}  // namespace

// The array is indexed by the enum's value, so the names have to stay in the enum's order. If the
// count grows without a new name here, the added slot holds a null pointer.
const char* ReportTemplateFileName(TReportTemplate which) {
  static constexpr std::array<const char*, kReportTemplateCount> names = {
      "Path1_Header.html", "Path1_Footer.html", "Path1_Default.css", "Path1_A4.css",
      "Path1_Custom.css"};
  return names[static_cast<std::size_t>(which)];
}

// Header and footer are joined with the same head at this point, so both pull in the same two
// styles when expanded.
std::string BuiltInReportTemplate(TReportTemplate which) {
  switch (which) {
    case TReportTemplate::Header:
      return std::string(kReportHead) + kReportHeaderBody;
    case TReportTemplate::Footer:
      return std::string(kReportHead) + kReportFooterBody;
    case TReportTemplate::BaseStyle:
      return kReportBaseStyle;
    case TReportTemplate::A4Style:
      return kReportA4Style;
    case TReportTemplate::CustomStyle:
      return kReportCustomStyle;
  }
  return {};
}

// Keeps a reference to the state, which has to outlive this object. The callbacks hold this
// object's address as well, so the producers work only while it stays in place.
TReportPageTemplates::TReportPageTemplates(TReportPrintState& state) : FState(state) {
  for (int i = 0; i < kReportTemplateCount; ++i) {
    const auto which = static_cast<TReportTemplate>(i);
    FProducers[i].Name = ReportTemplateFileName(which);
    FProducers[i].OnNeedContentProcedure = [this](TTagItem& item) {
      item.ContentHandler = HandlerFor(item.TagName());
    };
    // The built-in text is a starting value, which a later SetTemplate call for the same template
    // replaces.
    SetTemplate(which, BuiltInReportTemplate(which));
  }
}

THL7ContentProducer& TReportPageTemplates::Producer(TReportTemplate which) {
  return FProducers[static_cast<int>(which)];
}

// The text is handed over as a list of lines, so line ends read back through Template may differ
// from those passed in.
void TReportPageTemplates::SetTemplate(TReportTemplate which, const std::string& text) {
  TStringList lines;
  lines.SetText(text);
  Producer(which).SetHTMLDoc(lines);
}

// Returns the text with its tags still in it; Content returns the expanded form.
std::string TReportPageTemplates::Template(TReportTemplate which) {
  return Producer(which).HTMLDoc().Text();
}

// Tags are resolved anew on each call against the state of that moment, so a change of page or
// recipient shows up without setting the template again.
std::string TReportPageTemplates::Content(TReportTemplate which) {
  return Producer(which).Content();
}

// Tag names match in any case because of the upper-casing. An unknown tag yields an empty handler,
// leaving the producer without a writer for it.
TContentHandlerProc TReportPageTemplates::HandlerFor(std::string_view tagName) {
  const auto& table = ReportTagTable();
  const auto found = table.find(UpperCase(tagName));
  if (found == table.end()) return nullptr;
  TReportTagWriter writer = found->second;
  // The handler carries its own copy of the writer but refers to this object, so it must not be
  // kept longer than the templates.
  return [this, writer](TTagItem&, TTagEventData& e) { writer(FState, *this, e); };
}

// Builds an address block as HTML from the staff cache. An ordinary lookup failure is logged and
// treated like an unknown provider; both give an empty text, the value on which TargetDoctorBlock
// falls back to the name.
std::string ProviderCacheAddress(const std::string& providerNumber) {
  TRef<ISTF> stf;
  try {
    const TRef<ISTFCache> cache = GetSTFCache();
    if (cache) stf = Supports<ISTF>(cache->STFFromProviderNo(providerNumber, "UPIN", false, true));
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    PrintLog(2, "ProviderCacheAddress", error.what());
  }
  if (!stf) return {};
  std::string block = FullForm(stf->GetAsXCN()) + "<br>";
  // The first address on record is used; without one the block consists of the name and its line
  // break.
  const TRef<IHL7XAD> address =
      stf->Office_Home_Address_count() > 0 ? stf->getOffice_Home_Address(0) : nullptr;
  if (address)
    block += address->GetOtherDesignation() + "<br>" + address->GetStreetAddress() + "<br>" +
             address->GetCity() + "&nbsp;" + address->GetPostCode() + "<br>";
  return block;
}

// Takes apart an ID of the form output:queue:paper:provider. All three colons are located before
// anything is assigned, so on false the four output strings keep their previous values.
bool SplitXCNID(const std::string& id, std::string& printOrFax, std::string& printQueue,
                std::string& paperSize, std::string& providerID) {
  const std::size_t first = id.find(':');
  if (first == std::string::npos) return false;
  const std::size_t second = id.find(':', first + 1);
  if (second == std::string::npos) return false;
  const std::size_t third = id.find(':', second + 1);
  if (third == std::string::npos) return false;
  printOrFax = id.substr(0, first);
  // For "P:Q1:A4:123" the colons are at 1, 4 and 7: the queue is 2 characters from 2, the paper
  // size 2 characters from 5, and the provider ID everything from 8, including any further colons.
  printQueue = id.substr(first + 1, second - first - 1);
  paperSize = id.substr(second + 1, third - second - 1);
  providerID = id.substr(third + 1);
  return true;
}

// An ID with fewer than three colons is returned whole, so plain provider numbers pass through:
// "P:Q1:A4:123" and "123" both give "123".
std::string GetProviderNo(const std::string& id) {
  std::string printOrFax, printQueue, paperSize, providerID;
  return SplitXCNID(id, printOrFax, printQueue, paperSize, providerID) ? providerID : id;
}

// The shortened ID is set on a clone, so the recipient passed in keeps its routing parts for the
// caller. Null is a caller's error and throws.
TRef<IHL7XCN> FixXCNID(const TRef<IHL7XCN>& xcn) {
  if (!xcn) throw EAssertionFailed("XCN is not assigned");
  TRef<IHL7XCN> fixed = TDefaultXCN::CloneXCN(xcn);
  fixed->SetIDNumber(GetProviderNo(xcn->GetIDNumber()));
  return fixed;
}

// Lower-cases the text, then raises each ASCII letter that starts a word or follows a non-letter:
// "DR O'BRIEN" becomes "Dr O'Brien", and "SMITH-JONES" becomes "Smith-Jones".
std::string CapCase(const std::string& text) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  std::string lowered = LowerCase(text);
  std::string result;
  std::size_t start = 0;
  // The bound includes the text's size so that a trailing blank yields one last empty word and is
  // kept; "AB " gives "Ab " with its blank.
  while (start <= lowered.size()) {
    std::size_t end = lowered.find(' ', start);
    if (end == std::string::npos) end = lowered.size();
    std::string word = lowered.substr(start, end - start);
    for (std::size_t i = 0; i < word.size(); ++i)
      if (word[i] >= 'a' && word[i] <= 'z' && (i == 0 || !isLetter(word[i - 1])))
        word[i] = static_cast<char>(word[i] - 'a' + 'A');
    // Testing start as well keeps a leading blank: for " AB" the first word is empty, so result is
    // still empty when the second word, at start 1, needs its blank.
    if (!result.empty() || start > 0) result += ' ';
    result += word;
    start = end + 1;
  }
  return result;
}

}  // namespace halyard
