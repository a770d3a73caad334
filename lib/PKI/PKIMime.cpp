/*
 * Builds MIME entities from attachments and takes received ones apart again. Composing runs from
 * the attachment list of TPKIMimeMessage to Entity, which writes each attachment as base64 under
 * checked header values. Reading runs from MimeLeafParts into CollectParts, which splits one level
 * with ReadMimeEntity, calls itself for the parts of a multipart body and decodes the leaves.
 * ReadMimeEntity stores field names in lower case, and the header lookups depend on that.
 * TPKIMimeResult collects what a decoder adds to it; in both classes an index out of range throws.
 */
#include "PKI/PKIMime.h"

#include <openssl/x509.h>

#include <algorithm>
#include <cctype>

#include "PKI/PKIX509Certificate.h"
#include "core/Encoding.h"
#include "core/SysUtils.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// The outermost entity has depth 0. A multipart entity reached at depth 8 is not split but kept
// whole as one leaf, which bounds the recursion.
constexpr int kMaxMimeDepth = 8;
constexpr std::size_t kMaxMimeParts = 1000;
// A fixed boundary works because attachments are written in base64, whose alphabet has no "-", so
// no data line can look like a delimiter. It contains "=", so the header has to quote it.
constexpr const char* kBoundary = "----=_HalyardPart_8c1f4e0b2a";
constexpr const char* kTextPlain = "text/plain";

std::string Lower(std::string_view text) {
  std::string result(text);
  // The cast matters: std::tolower is undefined for negative values, which a plain char above 127
  // can have.
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The next line of `text` from `pos` without its line end; `pos` moves past the line end.
std::string_view NextLine(std::string_view text, std::size_t& pos) {
  // A last line without a line end runs to the end of the text and leaves `pos` at its size, which
  // ends the callers' loops.
  const std::size_t end = text.find('\n', pos);
  std::string_view line = text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
  pos = end == std::string_view::npos ? text.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Works in one pass: "a=3Db=\r\nc" becomes "a=bc", as "=3D" is the byte 0x3D and "=" before a line
// end joins the lines. An "=" that starts neither form is kept as it stands.
std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '\n') {  // soft line break
      i += 1;
    } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
      i += 2;
    } else if (i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += '=';
    }
  }
  return out;
}

std::string DecodeBody(const TMimeEntity& entity) {
  const std::string encoding = Lower(TrimBlanks(entity.Header("content-transfer-encoding")));
  if (encoding == "base64") {
    std::string clean;
    // Line ends and blanks are removed first, because the base64 text arrives wrapped and the
    // length check and the decoder get one unbroken run.
    clean.reserve(entity.Body.size());
    for (char c : entity.Body)
      if (c != '\r' && c != '\n' && c != ' ' && c != '\t') clean += c;
    std::int64_t length = 0;
    if (!TryBase64DecodedLength(clean, length)) return entity.Body;  // kept as it came
    return Base64DecodeAnsi(clean);
  }
  if (encoding == "quoted-printable") return DecodeQuotedPrintable(entity.Body);
  // Any other encoding, such as 7bit or 8bit, or none at all, leaves the body unchanged.
  return entity.Body;
}

std::string PartFileName(const TMimeEntity& entity) {
  // The disposition's file name takes precedence; the "name" of the content type is the fallback
  // for parts that carry just that.
  std::string name = MimeHeaderParameter(entity.Header("content-disposition"), "filename");
  if (name.empty()) name = MimeHeaderParameter(entity.Header("content-type"), "name");
  return name;
}

void CollectParts(std::string_view text, int depth, std::vector<TMimePart>& parts) {
  if (parts.size() >= kMaxMimeParts) return;
  TMimeEntity entity = ReadMimeEntity(text);
  const std::string type = entity.ContentType();
  const std::string boundary = MimeHeaderParameter(entity.Header("content-type"), "boundary");
  // A multipart entity that names no boundary cannot be split, so it becomes a leaf like an
  // ordinary part, with its multipart type kept.
  if (type.rfind("multipart/", 0) != 0 || boundary.empty() || depth >= kMaxMimeDepth) {
    parts.push_back({DecodeBody(entity), PartFileName(entity), type});
    return;
  }
  // Parts lie between lines "--boundary"; "--boundary--" closes the body.
  const std::string delimiter = "--" + boundary;
  // The view points into the local `entity`, which outlives the recursive calls below; each call
  // copies the part it is given into an entity of its own.
  std::string_view body = entity.Body;
  std::size_t pos = 0;
  // No part is open until the first delimiter is seen, so any text before it is skipped.
  std::size_t partStart = std::string_view::npos;
  while (pos < body.size() && parts.size() < kMaxMimeParts) {
    const std::size_t lineStart = pos;
    std::string_view line = TrimBlanks(NextLine(body, pos));
    if (line.rfind(delimiter, 0) != 0) continue;
    const bool closing = line.substr(delimiter.size()).rfind("--", 0) == 0;
    if (partStart != std::string_view::npos) {
      // With boundary "b" and the body "--b\r\nA\r\n--b--", the part starts at 5 and the closing
      // line at 8. Dropping "\n" and then "\r" moves the end to 6, which leaves "A". At most one
      // line end is removed, so blank lines that belong to the part stay.
      std::size_t partEnd = lineStart;
      // The line end before the delimiter belongs to the delimiter.
      if (partEnd > partStart && body[partEnd - 1] == '\n') --partEnd;
      if (partEnd > partStart && body[partEnd - 1] == '\r') --partEnd;
      CollectParts(body.substr(partStart, partEnd - partStart), depth + 1, parts);
    }
    if (closing) return;
    partStart = pos;
  }
}

void CheckHeaderValue(const std::string& value) {
  // A CR or LF would end the field early and turn the rest of the value into further header lines.
  // The explicit length 3 is needed because the string would otherwise stop before the NUL.
  if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
    throw EPKIException(Format(kMimeInvalidHeader, {value}));
}

std::string WrappedBase64(const std::string& data) {
  const std::string encoded = Base64EncodeAnsi(data);
  std::string out;
  // Each line of 76 characters adds 2 bytes, hence the division by 38, and the last 2 cover a
  // short final line. 60 bytes of data give 80 characters in lines of 76 and 4, or 84 bytes,
  // exactly what is reserved.
  out.reserve(encoded.size() + encoded.size() / 38 + 2);
  for (std::size_t i = 0; i < encoded.size(); i += 76) out += encoded.substr(i, 76) + "\r\n";
  return out;
}

std::string AttachmentEntity(const TPKIMimeMessage::TAttachment& attachment) {
  CheckHeaderValue(attachment.FileName);
  CheckHeaderValue(attachment.ContentType);
  std::string entity = "Content-Type: " + attachment.ContentType;
  // The name is written here and again in the disposition below, the two places where PartFileName
  // looks for it.
  if (!attachment.FileName.empty()) entity += "; name=\"" + attachment.FileName + "\"";
  entity += "\r\nContent-Transfer-Encoding: base64\r\n";
  if (!attachment.FileName.empty())
    entity += "Content-Disposition: attachment; filename=\"" + attachment.FileName + "\"\r\n";
  return entity + "\r\n" + WrappedBase64(attachment.Data);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The entity reader

std::string TMimeEntity::Header(std::string_view name) const {
  // The comparison is exact, so `name` must be given in lower case. When a field is repeated, the
  // first one counts.
  for (const auto& [field, value] : Headers)
    if (field == name) return value;
  return "";
}

std::string TMimeEntity::ContentType() const {
  std::string value = Header("content-type");
  const std::size_t semicolon = value.find(';');
  // Without a semicolon the substring is the whole value. "Multipart/Mixed; boundary=b1" gives
  // "multipart/mixed", so callers can compare with lower-case literals.
  std::string type = Lower(TrimBlanks(std::string_view(value).substr(0, semicolon)));
  return type.empty() ? kTextPlain : type;
}

TMimeEntity ReadMimeEntity(std::string_view text) {
  TMimeEntity entity;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::string_view line = NextLine(text, pos);
    // NextLine has already moved past the empty line, so the body starts right behind it. Text
    // without an empty line is read as header throughout and gives an empty body.
    if (line.empty()) break;
    // A line that starts with a blank continues the previous field and is joined to it with one
    // space. Before the first field there is nothing to continue, so it is treated as an ordinary
    // line.
    if ((line.front() == ' ' || line.front() == '\t') && !entity.Headers.empty()) {
      entity.Headers.back().second += " " + std::string(TrimBlanks(line));
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    entity.Headers.emplace_back(Lower(TrimBlanks(line.substr(0, colon))),
                                std::string(TrimBlanks(line.substr(colon + 1))));
  }
  entity.Body = std::string(text.substr(std::min(pos, text.size())));
  return entity;
}

std::string MimeHeaderParameter(std::string_view value, std::string_view parameter) {
  const std::string wanted = Lower(parameter);
  // Starting at the first semicolon keeps the leading "type/subtype" out of the search.
  std::size_t pos = value.find(';');
  while (pos != std::string_view::npos && pos < value.size()) {
    ++pos;
    const std::size_t equals = value.find('=', pos);
    if (equals == std::string_view::npos) return "";
    const std::string name = Lower(TrimBlanks(value.substr(pos, equals - pos)));
    std::size_t start = equals + 1;
    while (start < value.size() && (value[start] == ' ' || value[start] == '\t')) ++start;
    std::string result;
    std::size_t next;
    if (start < value.size() && value[start] == '"') {
      const std::size_t close = value.find('"', start + 1);
      result = std::string(value.substr(start + 1, close == value.npos ? value.npos
                                                                       : close - start - 1));
      // The search resumes behind the closing quote, so a semicolon inside quotes does not split
      // the value: boundary="b;1" yields b;1. With no closing quote, the rest of the text is the
      // value and the loop ends.
      next = close == value.npos ? value.npos : value.find(';', close);
    } else {
      next = value.find(';', start);
      result = std::string(TrimBlanks(value.substr(start, next == value.npos ? value.npos
                                                                       : next - start)));
    }
    if (name == wanted) return result;
    pos = next;
  }
  return "";
}

std::vector<TMimePart> MimeLeafParts(std::string_view text) {
  std::vector<TMimePart> parts;
  CollectParts(text, 0, parts);
  return parts;
}

bool IsSMimeEntity(const TMimeEntity& entity) {
  const std::string type = entity.ContentType();
  return type == "application/pkcs7-mime" || type == "application/x-pkcs7-mime" ||
         type == "multipart/signed";
}

// ---------------------------------------------------------------------------------------------
// TPKIMimeMessage

void TPKIMimeMessage::AddAttachment(const std::string& text, const std::string& fileName,
                                    const std::string& contentType) {
  // The text is encoded once, here, so Parts later returns the encoded bytes and not the text
  // passed in.
  AddAttachmentBytes(EncodeText(text, teANSI), fileName, contentType);
}

void TPKIMimeMessage::AddAttachmentBytes(const std::string& data, const std::string& fileName,
                                         const std::string& contentType) {
  FAttachments.push_back({data, fileName, contentType.empty() ? kTextPlain : contentType});
}

std::string TPKIMimeMessage::Parts(int index) {
  // A negative index turns into a huge unsigned value, so at() throws std::out_of_range for it as
  // well.
  return FAttachments.at(static_cast<std::size_t>(index)).Data;
}

void TPKIMimeMessage::SetParts(int index, const std::string& data) {
  FAttachments.at(static_cast<std::size_t>(index)).Data = data;
}

void TPKIMimeMessage::AddRecipient(const TRef<IPKICertificate>& certificate) {
  // Null certificates are dropped, so RecipientCount can be lower than the number of calls.
  if (certificate) FRecipients.push_back(certificate);
}

TRef<IPKICertificate> TPKIMimeMessage::Recipient(int index) {
  return FRecipients.at(static_cast<std::size_t>(index));
}

void TPKIMimeMessage::SetSigningKey(const TRef<IPKICertificate>& certificate) {
  FSigningKey = certificate;
}

// Empty fields are left out, and no empty line closes the block, so the header fields of an entity
// can follow directly. Entity does not include these fields itself.
std::string TPKIMimeMessage::MailHeaders() const {
  std::string headers;
  auto add = [&headers](const char* name, const std::string& value) {
    CheckHeaderValue(value);
    if (!value.empty()) headers += std::string(name) + ": " + value + "\r\n";
  };
  add("From", FFrom);
  add("To", FAddressedTo);
  add("Subject", FSubject);
  return headers;
}

std::string TPKIMimeMessage::Entity() const {
  if (FAttachments.empty()) return "Content-Type: text/plain\r\n\r\n";
  if (FAttachments.size() == 1) return AttachmentEntity(FAttachments.front());
  std::string entity =
      std::string("Content-Type: multipart/mixed; boundary=\"") + kBoundary + "\"\r\n\r\n";
  // AttachmentEntity ends with CRLF even for empty data, so each following delimiter starts on a
  // line of its own. CollectParts takes that line end off again when it reads the part.
  for (const TAttachment& attachment : FAttachments)
    entity += std::string("--") + kBoundary + "\r\n" + AttachmentEntity(attachment);
  return entity + "--" + kBoundary + "--\r\n";
}

// ---------------------------------------------------------------------------------------------
// TPKIMimeResult

void TPKIMimeResult::AddPart(const std::string& part, const std::string& fileName,
                             const std::string& encoding) {
  FParts.push_back({part, fileName, encoding});
}

void TPKIMimeResult::AddCertificate(X509* certificate) {
  if (!certificate) return;
  // The result keeps a duplicate, so it does not depend on the caller's object. When the
  // duplication fails, nothing is added and the count stays as it was.
  X509* copy = X509_dup(certificate);
  if (!copy) return;
  FCertificates.push_back(MakeRef<TPKIX509Certificate>(copy, false));
  X509_free(copy);  // the certificate object holds its own reference
}

void TPKIMimeResult::AddSignature(const std::string& signerName, const TPKIBytes& certificate) {
  auto name = MakeRef<TPKINameManager>(signerName);
  name->derCertificateBytes = certificate;
  // SignatureCount counts FSignatures while GetSignature reads FSignerNames, so both lists must
  // grow together.
  FSignatures.Add(name->CommonName());
  FSignerNames.push_back(name);
}

const TMimePart& TPKIMimeResult::GetPart(int index) {
  // The returned reference points into FParts, and a later AddPart may move the elements, so it
  // should not be held across one.
  return FParts.at(static_cast<std::size_t>(index));
}

TRef<IPKICertificate> TPKIMimeResult::GetCertificate(int index) {
  return FCertificates.at(static_cast<std::size_t>(index));
}

TRef<IPKIName> TPKIMimeResult::GetSignature(int index) {
  return FSignerNames.at(static_cast<std::size_t>(index));
}

}  // namespace halyard
