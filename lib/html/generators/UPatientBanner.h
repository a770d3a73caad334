// What the patient banners of result and referral pages read from the patient identification
// segment, and the labelled cells they are laid out in.
#pragma once

#include <string>
#include <string_view>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

class IPID;
class TXMLNode;

inline constexpr const char* kBannerDeceasedBorder =
    "border-right: 1px solid #C11B17; border-left: 1px solid #C11B17";

// A new child element, with its class when one is given.
TXMLNode* BannerElement(TXMLNode* parent, std::string_view name, std::string_view cssClass = {});
// A cell with its colspan, starting with an italic label (markup).
TXMLNode* BannerLabelledCell(TXMLNode* row, int colSpan, std::string_view labelMarkup);

// The full display name without degree; "" for null.
std::string BannerPersonName(const TRef<IHL7XXN>& person);
// Street, city, state and postcode, each followed by a blank when present, trimmed;
// "Not recorded" for null.
std::string BannerAddressText(const TRef<IHL7XAD>& address);
TRef<IHL7XAD> BannerFirstAddress(const TRef<IPID>& pid);
TRef<IHL7XPN> BannerPatientName(const TRef<IPID>& pid);
// PID-7 is a date (not empty, invalid or the null date).
bool BannerBirthRecorded(const TRef<IPID>& pid);
// PID-7 in the HTML date-time format.
std::string BannerBirthDate(const TRef<IPID>& pid);
// "(<years>y)&nbsp;&nbsp;" at the current time for a recorded birth date; a birth date after
// today reads "(Invalid)&nbsp;&nbsp;" instead of raising.
std::string BannerAgeText(const TRef<IPID>& pid);
// The age of a birth date on `atDate` as the banners write it: "<years>y", the years counted
// from date to date (a time of day on either takes no part: a birthday is had from its
// morning), or "Invalid" for a birth after that day.
std::string BirthAgeText(TDateTime birth, TDateTime atDate);
// The one way a patient's birth date is shown with the age, in a banner of a document and in
// a window's header alike: "12-Mar-1980 (46y)" (the HTML date format and the age at `atDate`);
// "" when PID-7 holds no date.
std::string BirthDateWithAge(const std::string& birthTS, TDateTime atDate);
// The span the patient's name goes in: "highlightText", and with a document adapter also
// "patientDetails" with the external patient ID (PID-2) as "data-patient-id".
TXMLNode* AddBannerNameSpan(TXMLNode* nameCell, const TRef<IPID>& pid,
                            const TRef<IHTMLDisplayParams>& params);
// PID-30 is "Y" (any case).
bool BannerIsDeceased(const TRef<IPID>& pid);
// PID-29 in the HTML date-time format; "" when it is no date.
std::string BannerDeathDate(const TRef<IPID>& pid);
// The first home number (else business number) that is neither an e-mail entry ("NET") nor a
// fax ("FX"): area code and number, or the full number; false when the patient has none.
bool BannerTelephone(const TRef<IPID>& pid, std::string& text);
// The telephone text in the cell: as text for the printer, else a link that dials its digits
// ("tel:" on the web, the page's dial action in the viewer); "Not recorded" without one.
void AddBannerTelephone(TXMLNode* cell, const TRef<IPID>& pid,
                        const TRef<IHTMLDisplayParams>& params);
// The ID number of the Medicare identifier of PID-3; "" without one.
std::string BannerMedicareNumber(const TRef<IPID>& pid);
// The ID number of the DVA card identifier of PID-3; "" without one.
std::string BannerDVANumber(const TRef<IPID>& pid);
// "goldDVA", "orangeDVA", "whiteDVA" by the card's kind; "" for others.
std::string BannerDVAClass(const TRef<IPID>& pid);

}  // namespace halyard
