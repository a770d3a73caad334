// The acknowledgements of routes that give none.
#include "routing/DORUPusher.h"

#include <vector>

#include "core/SysUtils.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

using TFields = std::vector<std::string>;

// The order matters: translate in Segments maps the input's delimiter at position i to the
// character at position i here, and Component and Escape name the same characters literally.
constexpr const char* kStandardEncoding = "^~\\&";

// One segment's fields: [0] the name, then field 1 on. For MSH, FHS and BHS field 1 is the
// separator and field 2 the encoding characters, as HL7 numbers them.
struct TSegment {
  TFields Fields;
  std::string Name() const { return Fields.empty() ? std::string() : Fields[0]; }
  // A field the segment doesn't have reads as empty, so Generate_ACK can ask a short MSH for field
  // 13 without checking its length.
  std::string Field(std::size_t n) const { return n < Fields.size() ? Fields[n] : std::string(); }
};

bool IsHeader(const std::string& name) {
  return name == "MSH" || name == "FHS" || name == "BHS";
}

std::string Escape(const std::string& text);

// Splits the container's text into segments; each header brings its own separators, and the
// fields it gives are re-written with the standard encoding characters.
std::vector<TSegment> Segments(const std::string& text) {
  std::vector<TSegment> result;
  // These two outlive the loop's turns: a PID line is cut with the separators of the header before
  // it, and lines ahead of a header use the standard ones.
  char field = '|';
  std::string encoding = kStandardEncoding;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find_first_of("\r\n", start);
    if (stop == std::string::npos) stop = text.size();
    const std::string line = text.substr(start, stop - start);
    // A "\r\n" pair yields an empty line between its two characters, which the next test drops.
    start = stop + 1;
    if (line.empty()) continue;
    const std::string name = line.substr(0, 3);
    std::size_t bodyStart = 3;
    TSegment segment;
    segment.Fields.push_back(name);
    if (IsHeader(name) && line.size() > 3) {
      field = line[3];
      const std::size_t encodingEnd = line.find(field, 4);
      encoding = line.substr(4, encodingEnd == std::string::npos ? std::string::npos : encodingEnd - 4);
      // A header that declares fewer than four characters is padded with '\0', which translate
      // skips, so the missing delimiters match nothing in the data.
      encoding.resize(4, '\0');
      segment.Fields.push_back(std::string(1, '|'));
      segment.Fields.push_back(kStandardEncoding);
      bodyStart = encodingEnd == std::string::npos ? line.size() : encodingEnd;
    }
    std::string value;
    // The input's delimiters become the standard ones; a standard delimiter that is data in
    // the input's own scheme is escaped, so it stays data in the acknowledgement.
    const auto translate = [&](char ch) -> std::string {
      // The input's own delimiters must be tried before Escape. With '%' as component separator,
      // "A%B^C" becomes "A^B\S\C"; with the standard set '^' maps to itself and isn't escaped.
      for (std::size_t i = 0; i < 4; ++i)
        if (encoding[i] != '\0' && ch == encoding[i]) return std::string(1, kStandardEncoding[i]);
      return Escape(std::string(1, ch));
    };
    if (bodyStart < line.size()) {
      // bodyStart is the position of a separator, and running up to line.size() itself stores the
      // last field. "PID|1||X" gives "PID", "1", "" and "X", so each index equals the HL7 field
      // number.
      for (std::size_t i = bodyStart + 1; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == field) {
          segment.Fields.push_back(value);
          value.clear();
        } else {
          value += translate(line[i]);
        }
      }
    }
    result.push_back(std::move(segment));
  }
  return result;
}

// Counts from 1 and splits at '^' whatever the sender used, because Segments has already rewritten
// the delimiters. For "ORU^R01", n = 2 gives "R01"; a component that isn't there gives an empty
// string.
std::string Component(const std::string& value, std::size_t n) {
  std::size_t start = 0;
  for (std::size_t i = 1; i < n; ++i) {
    start = value.find('^', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  const std::size_t stop = value.find('^', start);
  return value.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
}

// Works in one pass over the input, so the backslashes it adds aren't escaped again: "A&B" becomes
// "A\T\B". Carriage return and line feed become hex escapes, because left as they are they would
// end the segment early.
std::string Escape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '\\': out += "\\E\\"; break;
      case '|': out += "\\F\\"; break;
      case '^': out += "\\S\\"; break;
      case '~': out += "\\R\\"; break;
      case '&': out += "\\T\\"; break;
      case '\r': out += "\\X0D\\"; break;
      case '\n': out += "\\X0A\\"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string HDText(const TRef<IHL7HD>& hd) {
  if (!hd) return {};
  // The parts are escaped before joining, so a '^' at the end can only be a joint and may be
  // trimmed: a name space "LAB" with two empty parts gives "LAB", not "LAB^^".
  std::string text = Escape(hd->GetNameSpaceID()) + "^" + Escape(hd->GetUniversalID()) + "^" +
                     Escape(hd->GetUniversalIDType());
  while (!text.empty() && text.back() == '^') text.pop_back();
  return text;
}

std::string Join(const TFields& fields) {
  // fields[0] is the name; for a header fields[1] is the separator itself.
  std::string line = fields[0];
  // A header needs at least three entries: fields[2] is written straight after the first separator
  // and fields[1] isn't written at all. Trailing empty fields are then dropped, so {"MSA", "AA",
  // ""} gives "MSA|AA".
  std::size_t first = 1;
  if (IsHeader(fields[0])) {
    line += "|" + fields[2];
    first = 3;
  }
  std::size_t last = fields.size();
  while (last > first && fields[last - 1].empty()) --last;
  for (std::size_t i = first; i < last; ++i) line += "|" + fields[i];
  return line + "\r";
}

}  // namespace

TdmORUPusher::TdmORUPusher(TComponent* owner)
    : TComponent(owner), FACKApplication(MakeRef<TDefaultHD>()) {}

TdmORUPusher::~TdmORUPusher() = default;

// Each call overwrites the same object, so a reference from an earlier call shows the newest
// values. Generate_ACK turns the result into text at once for that reason.
TRef<IHL7HD> TdmORUPusher::GetACKApplication(TACKType index) {
  switch (index) {
    case TACKType::atAutoEMAIL:
      FACKApplication->SetNameSpaceID("EMAIL Auto Ack");
      FACKApplication->SetUniversalID("EMAIL");
      FACKApplication->SetUniversalIDType("L");
      break;
    case TACKType::atFileRouting:
      FACKApplication->SetNameSpaceID("Route to File");
      FACKApplication->SetUniversalID("FILEBASED");
      FACKApplication->SetUniversalIDType("L");
      break;
    case TACKType::atOther: {
      TRef<IHL7HD> mine = HL7RegistrarServices()->MySendingApplication();
      // Without a sending application the three parts are blanked, otherwise the values of an
      // earlier call would remain.
      FACKApplication->SetNameSpaceID(mine ? mine->GetNameSpaceID() : std::string());
      FACKApplication->SetUniversalID(mine ? mine->GetUniversalID() : std::string());
      FACKApplication->SetUniversalIDType(mine ? mine->GetUniversalIDType() : std::string());
      break;
    }
  }
  return FACKApplication;
}

void TdmORUPusher::Generate_ACK(const std::string& inMessage, const std::string& hl7ACKDate,
                                std::string& autoACK, TACKType ackType,
                                const std::string& errorCode) {
  // Cleared first and assigned only at the very end, so an early return or an exception leaves no
  // partial acknowledgement with the caller.
  autoACK.clear();
  std::string text;
  // Blank text bypasses the parser and leaves no segments, which leads to the "Empty ORU Message"
  // exception below.
  if (!Trim(inMessage).empty()) {
    THL7ComboBase oruIn;
    oruIn.LoadFromString(inMessage);
    text = oruIn.AsString();
  }
  const std::vector<TSegment> segments = Segments(text);
  if (segments.empty())
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7Exception>(), kEmptyORUMessage);

  std::string out;
  const bool batch = segments.front().Name() == "FHS";
  if (batch) {
    const std::string now = NowAsHL7TS(5, true);
    out += Join({"FHS", "|", kStandardEncoding, "", "", "", "", now});
    out += Join({"BHS", "|", kStandardEncoding, "", "", "", "", now});
  }
  bool anyMessage = false;
  for (const TSegment& msh : segments) {
    if (msh.Name() != "MSH") continue;
    anyMessage = true;
    const std::string type = Component(msh.Field(9), 1);
    // This return also drops the acknowledgements already gathered in `out` for earlier messages
    // of the same input.
    if (type == "ACK" || type == "ORR") return;  // acknowledgements are never acknowledged
    // MDM keeps its trigger event, so "MDM^T02" is answered with "ACK^T02"; ORM gets "ORR^O02" and
    // other types "ACK^R01".
    std::string ackType9 = "ACK^R01";
    if (type == "MDM")
      ackType9 = "ACK^" + Component(msh.Field(9), 2);
    else if (type == "ORM")
      ackType9 = "ORR^O02";
    TRef<IHL7RegistrarServices> registrar = HL7RegistrarServices();
    // Eighteen entries make the index equal to the MSH field number up to 17; those not set below
    // stay as empty fields.
    TFields ack(18);
    ack[0] = "MSH";
    ack[1] = "|";
    ack[2] = kStandardEncoding;
    ack[3] = HDText(GetACKApplication(ackType));
    ack[4] = FReflectReceiverAsSender ? msh.Field(6) : HDText(registrar->MyAssigningFacility());
    // Sender and receiver change places: MSH-3 and MSH-4 of the input become MSH-5 and MSH-6.
    // Fields copied from `msh` are already in standard encoding, so a further Escape would turn
    // their separators into data.
    ack[5] = msh.Field(3);
    ack[6] = msh.Field(4);
    ack[7] = Escape(hl7ACKDate);  // callers give a time stamp; anything else stays data
    ack[9] = ackType9;
    ack[10] = Escape(registrar->NextControlID());
    ack[11] = "P";
    ack[12] = kAutoACKVersion;
    ack[13] = msh.Field(13);
    ack[17] = "AUS";
    out += Join(ack);
    // MSA-2 repeats the control ID of the message being answered, while MSH-10 above carries a new
    // one for the acknowledgement itself.
    if (errorCode.empty())
      out += Join({"MSA", "AA", msh.Field(10)});
    else
      out += Join({"MSA", "AE", msh.Field(10), Escape(errorCode)});
  }
  if (!anyMessage) return;
  if (batch) {
    out += "BTS\r";
    out += Join({"FTS", "1", kAutoACKTrailer});
  }
  autoACK = out;
}

}  // namespace halyard
