// What the provider look-up does without a window: the search types, the master-file query a
// search text turns into, the list row of a staff record, the walk over a reply, and the
// address-book XML of the routable records of a reply.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ebInterface.h"
#include "ebobj/HL7MessageType.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"

namespace halyard {

class ISTF;
class TMFQCreate;
class THL7MsgTranslator;
class TebErrorHandler;

inline constexpr const char* kStaffNoMatches = "No matches";
inline constexpr const char* kStaffNoResults = "No results.";
inline constexpr const char* kStaffXMLCopied = "XML has been copied to the clipboard.";
inline constexpr const char* kStaffAddressBookFailed = "The address book could not be written: %s";
inline constexpr const char* kStaffRoutingFailed = "The server could not route the look-up.";
inline constexpr const char* kAddressBookErrorText = "<address_book_list>Error<address_book_list/>";
inline constexpr const char* kAddressBookLocation = "WriteSTFToXMLGenie";
inline constexpr const char* kAllCountries = "ALL COUNTRIES";
inline constexpr const char* kAllCountriesCode = "---";
inline constexpr const char* kJobTitleMissing = "Job Title Missing";
inline constexpr const char* kPostCodeMissing = "Post Code Missing";
inline constexpr const char* kDistanceMissing = "Distance Missing";
inline constexpr const char* kUnknownSearchType = "Unknown Search Type";
inline constexpr const char* kNotImplemented = "Not Implemented";
inline constexpr const char* kStaffNumberCode = "UPIN";
inline constexpr int kStaffLookupMaxMatches = 50;
inline constexpr int kDefaultDistanceKm = 10;
inline constexpr int kStaffLookupTries = 3;

enum TStaffSearchType : int {
  stName = 0,
  stProviderNumber = 1,
  stPostCode = 2,
  stPKIKeyName = 3,
  stOrganisationName = 4,
  stSpecialty = 5,
};

// One entry of the search-type box: its text, the label over the search edit and the edit's
// hint (null: the hint stays as it was).
struct TStaffSearchTypeRow {
  const char* Text;
  const char* Label;
  const char* Hint;
};
inline constexpr int kStaffSearchTypeCount = 6;
// Raises EHL7ParameterError "Not Implemented" outside 0..5.
const TStaffSearchTypeRow& StaffSearchTypeRow(int searchType);

// The type Enter searches with when the regular search shows a text: Shift organisation name,
// else Ctrl provider number, else Alt postcode, else `searchType`.
int SearchTypeForModifiers(int searchType, bool shift, bool ctrl, bool alt);
// The type a search text decides by itself: a provider number (or maker identifier) is searched
// as one; four digits as a postcode, except in a specialty search.
int AutomaticSearchType(const std::string& upperText, int searchType);
// "---" for item 0 reading "ALL COUNTRIES", else the item's code.
std::string StaffSearchCountry(int itemIndex, const std::string& itemText,
                               const std::string& itemCode);
// mtSelf_Or_Server for a local search, mtSTF for the master directory.
THL7MessageType StaffSearchMessageType(bool localVisible, bool masterChecked);

// What the dialog's controls hold for one search.
struct TStaffSearch {
  std::string Text;  // the search edit, as typed
  int SearchType = stName;
  std::string Country;
  std::string MaxMatches = "50";
  bool ShowInactive = false;
  bool SiteOnly = false;
  bool LocalVisible = true;
  bool MasterChecked = false;
  std::string Specialty;
  std::string PostCode;
  std::string Distance = "10";
};

// One query for the search; the index of the reply's first STF or -1. `proceed` is false when
// the specialty checks stopped the query (their entries go to `errors`, which presents them).
// The search type the text decided is written back into `search`.
std::int32_t QuerySTF(TMFQCreate& query, TStaffSearch& search, THL7MessageType messageType,
                      const std::string& staffNumberCode, TebErrorHandler* errors, bool& proceed);
// The whole search: the local one, then the master directory when the local one found nothing
// (unless site-only or the master directory was asked for already).
std::int32_t RunStaffSearch(TMFQCreate& query, TStaffSearch& search, TebErrorHandler* errors);
// Runs `search` up to three times while the server answers with a routing failure; false when
// the third try failed so.
bool WithRoutingRetries(const std::function<void()>& search);

// The texts of one list row.
struct TStaffRow {
  std::string Caption;
  bool Online = false;
  std::string JobTitle;
  std::string PracticeName;
  std::string Phone;
  std::string Address;
  std::string ProviderID;
};
// `cache` answers whether the record is online (null: the program's provider cache).
TStaffRow StaffRow(const TRef<ISTF>& stf, const TRef<ISTFCache>& cache = nullptr);
// The provider cache's view of whether the record is online.
bool StaffUserOnline(const TRef<ISTF>& stf);

// Visits the reply from `first` on inside a batch of the provider cache (null: the program's): each
// STF is cached and, unless `onlineOnly` drops it, handed to `addRow` with its segment index; an
// ERR raises an Exception with the server's text after the rows before it were handed over. True
// when an STF was seen.
bool VisitStaffReply(THL7MsgTranslator& reply, std::int32_t first, bool onlineOnly,
                     const std::function<void(std::int32_t, const TStaffRow&)>& addRow,
                     const TRef<ISTFCache>& cache = nullptr);

// The address book of the reply's routable STF records; false with the failure's text.
bool TryWriteSTFToXMLGenie(THL7MsgTranslator& translator, std::string& xml, std::string& error);
// The same; a failure is logged and gives the fixed error text.
std::string WriteSTFToXMLGenie(THL7MsgTranslator& translator);

}  // namespace halyard
