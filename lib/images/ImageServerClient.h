// The image server's REST interface under "/rest/images/": the filter lists, the procedure list,
// a procedure's image identifiers, one image, the "reported" mark and the server's name; and the
// reading of what it answers (comma lists, procedure XML, exam dates).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/FormatSettings.h"

namespace halyard {

// The UDP port image servers answer discovery requests on.
inline constexpr int kImageServerDiscoveryPort = 21735;
inline constexpr const char* kImageRestPath = "/rest/images/";
inline constexpr const char* kExamDateToday = "TODAY";
inline constexpr const char* kFilterAll = "ALL";
inline constexpr const char* kImageMediaType = "image/jpeg";
inline constexpr const char* kUnexpectedContentType = "Unexpected content-type: %s";
// The most a reply may hold: an image, and any list or XML answer.
inline constexpr std::size_t kImageReplyLimit = 32u << 20;
inline constexpr std::size_t kListReplyLimit = 8u << 20;

// The filter choices as the combos show them.
struct TImageQueryFilters {
  std::string Room;
  std::string Doctor;
  std::string MedicalProcedure;
  std::string Reported;  // "Unreported", "Reported", "ALL" or empty
  std::string ExamDate;  // "TODAY", empty, "ALL" or a date in the locale's short form
};

// "Unreported" "0", "Reported" "-1", anything else "ALL".
std::string ReportedStatusCode(const std::string& item);
// "TODAY" for "TODAY" or nothing; a date read with `locale` as "YYYY/MM/DD" (always "/", which
// is the server's own form whatever the locale's separator); other text unchanged.
std::string ExamDateForServer(const std::string& shown, const TFormatSettings& locale);
// "?Room=…&Doctor=…&MedicalProcedure=…&Reported=…&ExamDate=…", each value percent-encoded.
std::string BuildImageQuery(const TImageQueryFilters& filters, const TFormatSettings& locale);

// A comma list as the server writes it (quoted items, blanks outside quotes also separate).
std::vector<std::string> ReadCommaList(const std::string& text);
// The image identifiers of an "imagelist" answer: each item's first comma part, quotes at its
// ends dropped, trimmed; empty items left out.
std::vector<std::string> ReadImageIdentifiers(const std::string& text);
// The exam dates of an "examdates" answer for display: "TODAY" first, then each date
// ("YYYY/MM/DD") in the locale's short date form; "ALL" and empty items stay as they are. An
// item that is not three numbers forming a date raises EQDException.
std::vector<std::string> ExamDatesForDisplay(const std::vector<std::string>& items,
                                             const TFormatSettings& locale);

// One procedure of the procedure list.
struct TImageProcedure {
  std::int32_t Key = 0;
  std::string Room;
  std::string Clinic;
  std::string Doctor;    // name-cased
  std::string ExamDate;  // as sent, "YYYY/MM/DD"
  std::string ExamTime;
  std::string Procedure;    // name-cased
  std::string PatientName;  // name-cased
  std::string PatientDOB;
  // PatientName " (" PatientDOB ")".
  std::string Patient() const;
};
// The procedures of a "procedurelist/xml" answer: the children of the first "Items" element;
// none without one. Text that is no XML raises the parser's error; an "ID" that is no integer
// gives the key 0.
std::vector<TImageProcedure> ReadProcedureList(const std::string& xml);

// The image client's name casing: trimmed, lower case, only a-z, digits, blanks and "()./"
// kept, a letter upper-cased at the start and after a blank or one of "()./".
std::string ImageClientNameCase(const std::string& text);

// The requests of one image server, each through a new transport of its own.
class TImageServerClient {
 public:
  TImageServerClient(std::string host, int port, bool useHTTPS);

  // "http://host:port/rest/images/" ("https" when asked).
  std::string BaseURL() const;
  // A filter list ("rooms", "doctors", "examdates", "medicalprocedures") for the query.
  std::vector<std::string> List(const std::string& requestName, const std::string& query) const;
  std::vector<TImageProcedure> ProcedureList(const std::string& query) const;
  // The image identifiers of a procedure.
  std::vector<std::string> ImageList(const std::string& procedureKey) const;
  std::string ImageListURL(const std::string& procedureKey) const;
  std::string ImageURL(const std::string& imageID) const;
  // The JPEG bytes at `url`; a reply of another media type raises EQDException
  // "Unexpected content-type: %s" with the whole content type.
  std::string FetchImage(const std::string& url) const;
  // Marks the procedure reported; the answer is not read.
  void ReportRecord(const std::string& procedureKey) const;
  // The server's own name, its address when it answers with nothing.
  std::string ServerName() const;

  // The body at `url` as text, at most `limit` bytes; an answer with an error status raises.
  std::string GetText(const std::string& url, std::size_t limit) const;

 private:
  std::string FHost;
  int FPort;
  bool FUseHTTPS;
};

// The name an image server gives itself at `host`:`port` (its address when it answers with
// nothing), over plain HTTP unless `useHTTPS`.
std::string RequestImageServerName(const std::string& host, const std::string& port, bool useHTTPS);

}  // namespace halyard
