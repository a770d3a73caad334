/*
 * Turns a staff search into master-file queries, and their replies into list rows or address-book
 * XML. RunStaffSearch picks the message type and calls QuerySTF, which may change the type in the
 * shared TStaffSearch before it sends its query; the segment index that comes back is where
 * VisitStaffReply can start its walk. That walk puts each STF into the provider cache and then has
 * StaffRow ask the same cache for the online flag. The XML path stands apart: it goes through a
 * translator from index 0 and keeps the records STFIsRoutable accepts.
 */
#include "dialogs_ui/lookups/StaffLookupQuery.h"

#include "XML/XMLLiteNode.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IERRGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/caches/USTFCache.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "hl7client/registrar/UHL7TypeDisplay.h"
#include "ui/ClientErrHnd.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Indexed by the TStaffSearchType value, so the rows must stay in the order of that enum: row 2 is
// stPostCode, row 5 is stSpecialty.
constexpr TStaffSearchTypeRow kSearchTypes[kStaffSearchTypeCount] = {
    {"Name", "Surname <space> Firstname <Return>",
     "Type in 'Surname' , a space and 'Firstname' then press Enter to lookup provider"},
    {"Provider Number", "Provider Number <Return>",
     "Type in the provider number and press Enter to lookup provider"},
    {"Post code", "Full Postal code <Return>",
     "Type in the postal code and press Enter to lookup provider"},
    {"PKI Key Name", "PKI Key Name <Return>",
     "Type in PKI Key Name and press enter to lookup provider"},
    {"Organisation Name", "Organisation Name <Return>",
     "Type in the Organisation Name and press enter to lookup provider"},
    {"Specialty", "Postal Code <Return>", nullptr},
};

// The text up to the first blank and the text after it, each trimmed.
void SplitName(const std::string& text, std::string& surname, std::string& firstName) {
  // Without a blank, find gives npos, so the whole text becomes the surname and the first name
  // stays empty. "Smith John Paul" splits at the first blank into "Smith" and "John Paul".
  const auto blank = text.find(' ');
  surname = Trim(text.substr(0, blank));
  firstName = blank == std::string::npos ? std::string() : Trim(text.substr(blank + 1));
}

// Null when the record has no address, so a caller has to test the result before using it, as
// StaffRow does.
TRef<IHL7XAD> FirstAddress(const TRef<ISTF>& stf) {
  return stf->Office_Home_Address_count() > 0 ? stf->getOffice_Home_Address(0) : nullptr;
}

// A record's value as XML 1.0 can carry it: ill-formed UTF-8 becomes U+FFFD and the characters
// XML refuses (controls other than tab and line ends, U+FFFE, U+FFFF) are left out, so that one
// odd byte in a reply cannot make the whole address book unreadable.
std::string AddressBookText(std::string_view value) {
  // Sanitising comes before the loop so that the decoder meets well-formed sequences only and pos
  // moves from one character boundary to the next.
  const std::string text = Utf8Sanitize(value);
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = Utf8DecodeNext(text, pos);
    const bool allowed =
        c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
    // Copies the character's own bytes instead of encoding it again: a three-byte character moves
    // pos by 3, and those 3 bytes are appended.
    if (allowed) kept.append(text, start, pos - start);
  }
  return kept;
}

// Throws what a failure while building would have thrown, for the callers that log it.
void BuildAddressBook(THL7MsgTranslator& translator, TXMLDoc& doc) {
  TXMLNode* root = doc.Root();
  root->SetName("address_book_list");
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    if (translator.GetSegmentName(index) != "STF") continue;
    const TRef<ISTF> stf = Supports<ISTF>(translator.GetSegment(index));
    // One STF segment that does not offer ISTF ends the whole build; TryWriteSTFToXMLGenie catches
    // this and reports failure instead of a partial book.
    if (!stf) throw EInvalidCast("Invalid class typecast");
    // Skipped records leave no trace in the XML, so a reply without routable records still
    // succeeds and gives a root element with no entries.
    if (!STFIsRoutable(stf)) continue;
    TXMLNode* entry = root->NodeNew("address_book");
    const TRef<IHL7XPN> name = stf->GetStaff_Name();
    const TRef<IHL7XAD> address = stf->getOffice_Home_Address(0);
    const TRef<IHL7XCN> xcn = stf->GetAsXCN();
    // The elements are written in the order of this array. "active" is the same for each entry,
    // while "current" depends on the record: flag "A" gives "true", any other value, an empty one
    // included, gives "false".
    const std::pair<const char*, std::string> values[] = {
        {"title", name->GetPrefix()},
        {"first_name", name->GetGivenName()},
        {"surname", name->GetFamilyName()},
        {"clinic", address->GetOtherDesignation()},
        {"address1", address->GetStreetAddress()},
        {"suburb", address->GetCity()},
        {"provider_no", xcn->GetIDNumber()},
        {"state", address->GetState()},
        {"postcode", address->GetPostCode()},
        {"active", "true"},
        {"current", stf->GetActive_Inactive_Flag() == "A" ? "true" : "false"},
    };
    for (const auto& [element, value] : values)
      entry->NodeNew(element)->SetValueAsString(AddressBookText(value));
  }
}

}  // namespace

const TStaffSearchTypeRow& StaffSearchTypeRow(int searchType) {
  if (searchType < 0 || searchType >= kStaffSearchTypeCount)
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParameterError>(),
                                      kNotImplemented);
  return kSearchTypes[searchType];
}

int SearchTypeForModifiers(int searchType, bool shift, bool ctrl, bool alt) {
  if (shift) return stOrganisationName;
  if (ctrl) return stProviderNumber;
  if (alt) return stPostCode;
  return searchType;
}

int AutomaticSearchType(const std::string& upperText, int searchType) {
  // Tested first and without regard to searchType, so a provider number typed into a specialty
  // search also turns it into a provider number search.
  if (IsProviderNumberOrQuandrelID(upperText)) return stProviderNumber;
  // Counts on the caller having trimmed the text, since a stray blank would change the size.
  // "4000" in a name search becomes a postcode search; "400" and "40000" keep the chosen type.
  if (upperText.size() == 4 && IsAllDigits(upperText) && searchType != stSpecialty)
    return stPostCode;
  return searchType;
}

std::string StaffSearchCountry(int itemIndex, const std::string& itemText,
                               const std::string& itemCode) {
  if (itemIndex == 0 && itemText == kAllCountries) return kAllCountriesCode;
  return itemCode;
}

THL7MessageType StaffSearchMessageType(bool localVisible, bool masterChecked) {
  // The master choice outranks a visible local one: local visible with master checked gives mtSTF,
  // as does a hidden local choice.
  return localVisible && !masterChecked ? THL7MessageType::mtSelf_Or_Server
                                        : THL7MessageType::mtSTF;
}

std::int32_t QuerySTF(TMFQCreate& query, TStaffSearch& search, THL7MessageType messageType,
                      const std::string& staffNumberCode, TebErrorHandler* errors, bool& proceed) {
  proceed = true;
  // The trimmed upper-case copy decides the type and is what the provider number and postcode
  // queries send; the name, key name and organisation queries work from the text as typed.
  const std::string upperText = Trim(UpperCase(search.Text));
  // Stored in `search` so that the caller sees the type really used. A second call with the same
  // text arrives at the same type again.
  search.SearchType = AutomaticSearchType(upperText, search.SearchType);
  // An empty or non-numeric limit does not fail the search but falls back to 50.
  const int maxMatches = StrToIntDef(Trim(search.MaxMatches), kStaffLookupMaxMatches);
  const std::string& country = search.Country;
  switch (search.SearchType) {
    case stName: {
      std::string surname, firstName;
      SplitName(search.Text, surname, firstName);
      // staffNumberCode and SiteOnly are handed on in this branch alone; the other queries are
      // sent without them.
      return query.GetSTFByName(surname, firstName, "", staffNumberCode, messageType,
                                search.ShowInactive, maxMatches, country, search.SiteOnly);
    }
    case stProviderNumber:
      return query.GetSTFByProviderNumber(upperText, messageType, kDefaultServerName, maxMatches,
                                          country);
    case stPostCode:
      return query.GetBulk_STF_by_PostCode(0.0, upperText, messageType, kDefaultServerName,
                                           maxMatches, country);
    case stPKIKeyName:
      return query.GetSTFByPKIKeyName(search.Text, messageType, country);
    case stOrganisationName:
      return query.GetSTFByOtherDesignation(search.Text, messageType, kDefaultServerName,
                                            search.ShowInactive, maxMatches, country, false);
    case stSpecialty: {
      // The other search types never touch `errors`, so a null handler is acceptable for them but
      // not here.
      HALYARD_ASSERT(errors, "Specialty search without error handler");
      // Entries left from an earlier search would otherwise count against this one in CanProceed.
      errors->Clear();
      if (Trim(search.Specialty).empty()) errors->Add(kJobTitleMissing, TErrorType::etValidation);
      if (Trim(search.PostCode).empty()) errors->Add(kPostCodeMissing, TErrorType::etValidation);
      if (Trim(search.Distance).empty()) errors->Add(kDistanceMissing, TErrorType::etValidation);
      // Asked once, after all three checks, so that a form with several empty fields has every
      // missing one listed together.
      proceed = errors->CanProceed();
      // The -1 alone would look like a query without matches; the cleared `proceed` tells
      // RunStaffSearch that nothing was sent.
      if (!proceed) return -1;
      TStringList include;
      include.Add(search.Specialty);
      // messageType plays no part here, as this query goes out as mtSTF whatever the caller asked
      // for. A distance that is not a number, such as "ten", is searched as 10 km.
      return query.GetSpecialist_STF_by_PostCode(
          Trim(search.PostCode), &include, nullptr, THL7MessageType::mtSTF,
          StrToIntDef(Trim(search.Distance), kDefaultDistanceKm), kDefaultServerName, country,
          maxMatches);
    }
    default:
      ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7UnknownMethod>(),
                                        kUnknownSearchType);
  }
}

std::int32_t RunStaffSearch(TMFQCreate& query, TStaffSearch& search, TebErrorHandler* errors) {
  // Read before QuerySTF can change the type. The text can turn a name search into another type
  // but never another type into a name search, so choosing the code once is enough for both
  // queries.
  const std::string staffNumberCode = search.SearchType == stName ? kStaffNumberCode : "";
  bool proceed = true;
  std::int32_t first =
      QuerySTF(query, search, StaffSearchMessageType(search.LocalVisible, search.MasterChecked),
               staffNumberCode, errors, proceed);
  // Testing `proceed` keeps a specialty search that failed its checks from running them, and
  // adding their entries, a second time.
  if (first == -1 && !search.MasterChecked && proceed && !search.SiteOnly)
    first = QuerySTF(query, search, THL7MessageType::mtSTF, staffNumberCode, errors, proceed);
  return first;
}

// `search` is started again from the beginning on each try, so it must cope with whatever an
// earlier failed try left behind.
bool WithRoutingRetries(const std::function<void()>& search) {
  for (int attempt = 1;; ++attempt) {
    try {
      search();
      return true;
    } catch (const EHL7ResponseException& e) {
      // A response error that carries no remote exception, or one of another kind, makes the cast
      // null and goes straight to the caller without a retry.
      if (!dynamic_cast<const EHL7RoutingException*>(e.RemoteException())) throw;
      // Failures on attempts 1 and 2 fall through to the next round; the one on attempt 3 returns
      // false, and the exception is not passed on.
      if (attempt >= kStaffLookupTries) return false;
    }
  }
}

TStaffRow StaffRow(const TRef<ISTF>& stf, const TRef<ISTFCache>& cache) {
  TStaffRow row;
  const TRef<IHL7XPN> name = stf->GetStaff_Name();
  row.Caption = name->GetFamilyName() + ", " + name->GetGivenName();
  row.Online = cache ? cache->UserOnline(stf) : StaffUserOnline(stf);
  row.JobTitle = stf->GetJob_Title();
  // Without an address the practice name and address texts stay empty; the row itself is still
  // made.
  if (const TRef<IHL7XAD> address = FirstAddress(stf)) {
    const TRef<IXADDisplay> display =
        TXADDisplay::CreateInterface(address, TWorkHomeBias::biasHome);
    row.PracticeName = display->GetPracticeName();
    row.Address = display->CityAndStreet();
  }
  if (const TRef<IHL7XTN> phone =
          TXTNListDisplay::CreateInterface(stf->GetPhone_List())->WorkPhone())
    row.Phone = TXTNDisplay::CreateInterface(phone)->LocalNumber();
  std::string providerID;
  TCXType idType{};
  // When the code list yields no provider ID, the identifier of the record's primary key is shown
  // instead. idType is filled because the call wants it and is not used further.
  if (stf->GetStaff_ID_Code_List()->GetProviderID(providerID, idType))
    row.ProviderID = providerID;
  else
    row.ProviderID = stf->GetPrimary_Key_Value_STF()->GetIdentifier();
  return row;
}

bool StaffUserOnline(const TRef<ISTF>& stf) {
  return HL7STFCache()->UserOnline(stf);
}

bool VisitStaffReply(THL7MsgTranslator& reply, std::int32_t first, bool onlineOnly,
                     const std::function<void(std::int32_t, const TStaffRow&)>& addRow,
                     const TRef<ISTFCache>& cacheToUse) {
  const TRef<ISTFCache> cache = cacheToUse ? cacheToUse : HL7STFCache();
  // Batching is optional: a cache that does not offer this interface gets its records one by one.
  const TRef<ISTFCacheBatchUpdate> batch = Supports<ISTFCacheBatchUpdate>(cache);
  if (batch) batch->BeginUpdate();
  bool sawSTF = false;
  try {
    // A `first` of -1, the "nothing found" answer of the queries, skips the loop, so the result is
    // false and no row is added.
    for (std::int32_t index = first; index >= 0 && index < reply.GetCount(); ++index) {
      const std::string name = reply.GetSegmentName(index);
      if (name == "STF") {
        // Set before the online filter, so the result can be true although `onlineOnly` dropped
        // every record and addRow was never called.
        sawSTF = true;
        const TRef<ISTF> stf = Supports<ISTF>(reply.GetSegment(index));
        // Must come before StaffRow, which asks this cache whether the record is online. Records
        // the filter drops are cached as well.
        cache->AddSTF(stf);
        const TStaffRow row = StaffRow(stf, cache);
        if (!onlineOnly || row.Online) addRow(index, row);
      } else if (name == "ERR") {
        const TRef<IERR> err = Supports<IERR>(reply.GetSegment(index));
        // Ends the walk at the first ERR; segments after it are neither cached nor shown. The
        // handler below closes the batch before the exception leaves.
        throw Exception(err->GetError_Code(0)->GetCodeIdentifyingError()->GetText());
      }
    }
  } catch (...) {
    // BeginUpdate needs its EndUpdate on this path too, also when addRow itself throws; otherwise
    // the batch would stay open.
    if (batch) batch->EndUpdate();
    throw;
  }
  if (batch) batch->EndUpdate();
  return sawSTF;
}

bool TryWriteSTFToXMLGenie(THL7MsgTranslator& translator, std::string& xml, std::string& error) {
  try {
    TXMLDoc doc;
    BuildAddressBook(translator, doc);
    // Assigned only once the whole book is built, so a failure while building leaves the caller's
    // `xml` as it was.
    xml = doc.WriteToString();
    return true;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    error = e.what();
    // Only the framework's own Exception type is logged, and only if a log exists; other standard
    // exceptions are reported through `error` alone.
    if (const auto* failure = dynamic_cast<const Exception*>(&e)) {
      if (TRef<IebLog> log = FrameworkLog())
        log->SendException(*failure, kAddressBookLocation, false);
    }
    return false;
  }
}

std::string WriteSTFToXMLGenie(THL7MsgTranslator& translator) {
  std::string xml, error;
  return TryWriteSTFToXMLGenie(translator, xml, error) ? xml : std::string(kAddressBookErrorText);
}

}  // namespace halyard
