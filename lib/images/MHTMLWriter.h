// An MHTML file: one MIME message of type multipart/related whose first part is the page and
// whose further parts carry what the page names, each found by its Content-Location.
#pragma once

#include <memory>
#include <string>

namespace halyard {

class TStream;
class TwltMessageParts;

inline constexpr const char* kMHTMLMailer = "Quandrel";

class TMHTMLWriter {
 public:
  TMHTMLWriter();
  ~TMHTMLWriter();
  TMHTMLWriter(const TMHTMLWriter&) = delete;
  TMHTMLWriter& operator=(const TMHTMLWriter&) = delete;

  // The page, sent first whenever it is set ("text/html", UTF-8, 8bit).
  void SetHTML(std::string html) { FHTML = std::move(html); }
  // A part of `bytes` in base64 ("7bit" with `asText`, for plain text). Raises EwltException
  // "Invalid header value" when the type or location holds a CR or LF.
  void AddPart(const std::string& contentType, const std::string& location, std::string bytes,
               bool asText = false);
  int PartCount() const;
  // The whole message at the stream's position.
  void Write(TStream& stream);

 private:
  std::string FHTML;
  std::unique_ptr<TwltMessageParts> FParts;
};

}  // namespace halyard
