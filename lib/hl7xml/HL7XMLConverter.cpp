// The HL7/XML converter on libxml2: ER7 split by its own separators into the HL7 v2 XML encoding,
// and the encoding's elements joined back into ER7.
#include "hl7xml/HL7XMLConverter.h"

#include <libxml/tree.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

#include "XML/LibxmlDocument.h"
#include "core/Utf8.h"
#include "core/ebCreationLock.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/types/HL7FieldTypes.h"
#include "hl7xml/HL7XMLExceptions.h"

namespace halyard {

namespace {

constexpr std::string_view kNamespace = "urn:hl7-org:v2xml";
constexpr std::string_view kEscapeElement = "escape";
constexpr const char* kDefaultRoot = "HL7Message";

struct TSeparators {
  char Field = '|';
  char Component = '^';
  char Repetition = '~';
  char Escape = '\\';
  char SubComponent = '&';
};

bool IsHeaderSegment(std::string_view name) {
  return name == "MSH" || name == "FHS" || name == "BHS";
}

bool IsAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A segment name as the XML encoding can carry it: three upper-case letters or digits, the
// first a letter.
bool IsSegmentName(std::string_view name) {
  return name.size() == 3 && name[0] >= 'A' && name[0] <= 'Z' && IsAsciiAlnum(name[1]) &&
         IsAsciiAlnum(name[2]) && !(name[1] >= 'a' && name[1] <= 'z') &&
         !(name[2] >= 'a' && name[2] <= 'z');
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Separators both forms can carry: five different printable ASCII characters, none a letter or
// digit.
void CheckSeparators(const TSeparators& seps, const std::string& segment) {
  const char all[] = {seps.Field, seps.Component, seps.Repetition, seps.Escape, seps.SubComponent};
  for (std::size_t i = 0; i < sizeof all; ++i) {
    unsigned char c = static_cast<unsigned char>(all[i]);
    bool usable = c >= 0x21 && c <= 0x7E && !IsAsciiAlnum(all[i]);
    for (std::size_t j = 0; j < i; ++j) usable = usable && all[i] != all[j];
    if (!usable) throw EHL7XMLException("%s declares unusable separators", {segment});
  }
}

// ---------------------------------------------------------------------------------------------
// ER7 to XML

class TXMLWriter {
 public:
  void Open(std::string_view name) {
    FText += '<';
    FText += name;
    FText += '>';
  }
  void Close(std::string_view name) {
    FText += "</";
    FText += name;
    FText += '>';
  }
  void Empty(std::string_view name) {
    FText += '<';
    FText += name;
    FText += "/>";
  }
  void Escape(std::string_view sequence) {
    FText += "<escape V=\"";
    AppendText(sequence, true);
    FText += "\"/>";
  }
  void Raw(std::string_view text) { FText += text; }
  // Character data (or an attribute value); a byte XML cannot carry becomes a hexadecimal escape.
  void AppendText(std::string_view text, bool attribute = false) {
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t start = pos;
      bool valid = true;
      char32_t code = Utf8DecodeNext(text, pos, &valid);
      bool allowed = valid && (code == 0x9 || (code >= 0x20 && code < 0xD800) ||
                               (code >= 0xE000 && code < 0xFFFE) || code >= 0x10000);
      if (!allowed) {
        for (std::size_t i = start; i < pos; ++i) {
          char hex[4];
          std::snprintf(hex, sizeof hex, "X%02X", static_cast<unsigned char>(text[i]));
          if (attribute) {
            // Attribute values only ever hold escape sequences, which are ASCII already.
            FText += hex;
          } else {
            Escape(hex);
          }
        }
        continue;
      }
      switch (code) {
        case '&': FText += "&amp;"; break;
        case '<': FText += "&lt;"; break;
        case '>': FText += "&gt;"; break;
        case '"': FText += attribute ? "&quot;" : "\""; break;
        default: FText.append(text.substr(start, pos - start));
      }
    }
  }
  std::string Take() { return std::move(FText); }

 private:
  std::string FText;
};

// Writes an ER7 value: separator escapes decoded, other escape sequences as escape elements.
void WriteValue(TXMLWriter& out, std::string_view value, const TSeparators& seps) {
  std::size_t pos = 0;
  std::size_t plain = 0;
  while (pos < value.size()) {
    if (value[pos] != seps.Escape) {
      ++pos;
      continue;
    }
    std::size_t close = value.find(seps.Escape, pos + 1);
    if (close == std::string_view::npos) break;  // never closed: kept as text
    out.AppendText(value.substr(plain, pos - plain));
    std::string_view sequence = value.substr(pos + 1, close - pos - 1);
    std::string decoded;
    if (sequence == "F") decoded = seps.Field;
    else if (sequence == "S") decoded = seps.Component;
    else if (sequence == "T") decoded = seps.SubComponent;
    else if (sequence == "R") decoded = seps.Repetition;
    else if (sequence == "E") decoded = seps.Escape;
    // Only a sequence of printable ASCII travels as an escape element (an attribute value loses
    // tabs and cannot hold other control bytes); any other stays text.
    bool printable = !sequence.empty();
    for (char c : sequence) printable = printable && c >= 0x20 && c <= 0x7E;
    if (!decoded.empty()) out.AppendText(decoded);
    else if (printable) out.Escape(sequence);
    else out.AppendText(value.substr(pos, close - pos + 1));
    pos = close + 1;
    plain = pos;
  }
  out.AppendText(value.substr(plain));
}

// Field `fieldNumber` of `segment` as the standard counts it; the store's index of the field is
// one less in the header segments.
void WriteField(TXMLWriter& out, const std::string& segment, int fieldNumber,
                std::string_view field, const TSeparators& seps) {
  const std::string fieldName = segment + "." + std::to_string(fieldNumber);
  std::string_view type =
      HL7FieldDataType(segment, IsHeaderSegment(segment) ? fieldNumber - 1 : fieldNumber);
  const std::string partBase = type.empty() ? fieldName : std::string(type);
  std::vector<std::string_view> repeats = Split(field, seps.Repetition);
  // A repetition of separators only is empty; trailing empty repetitions are no places.
  auto isEmpty = [&](std::string_view repeat) {
    return repeat.find_first_not_of(std::string{seps.Component, seps.SubComponent}) ==
           std::string_view::npos;
  };
  while (!repeats.empty() && isEmpty(repeats.back())) repeats.pop_back();
  for (std::string_view repeat : repeats) {
    // Trailing empty components and sub-components are no places: "A^" is written as "A".
    std::vector<std::vector<std::string_view>> components;
    for (std::string_view component : Split(repeat, seps.Component)) {
      std::vector<std::string_view> subs = Split(component, seps.SubComponent);
      while (subs.size() > 1 && subs.back().empty()) subs.pop_back();
      components.push_back(std::move(subs));
    }
    while (components.size() > 1 && components.back().size() == 1 && components.back()[0].empty())
      components.pop_back();
    if (components.size() == 1 && components[0].size() == 1) {
      if (components[0][0].empty()) {
        out.Empty(fieldName);
      } else {
        out.Open(fieldName);
        WriteValue(out, components[0][0], seps);
        out.Close(fieldName);
      }
      continue;
    }
    out.Open(fieldName);
    for (std::size_t c = 0; c < components.size(); ++c) {
      const std::vector<std::string_view>& subs = components[c];
      if (subs.size() == 1 && subs[0].empty()) continue;
      const std::string componentName = partBase + "." + std::to_string(c + 1);
      out.Open(componentName);
      if (subs.size() == 1) {
        WriteValue(out, subs[0], seps);
      } else {
        for (std::size_t k = 0; k < subs.size(); ++k) {
          if (subs[k].empty()) continue;
          const std::string subName = componentName + "." + std::to_string(k + 1);
          out.Open(subName);
          WriteValue(out, subs[k], seps);
          out.Close(subName);
        }
      }
      out.Close(componentName);
    }
    out.Close(fieldName);
  }
}

// The root's name from the first MSH's MSH-9 (its first repetition): message code "_" trigger
// event, each letters and digits only; otherwise "HL7Message".
std::string RootName(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.size() < 8 || line.compare(0, 3, "MSH") != 0) continue;
    std::vector<std::string_view> fields = Split(line, line[3]);
    if (fields.size() < 9) return kDefaultRoot;
    std::string_view first = Split(fields[8], line[5])[0];
    // The first sub-component of each part: trailing places do not change the name.
    std::vector<std::string_view> parts = Split(first, line[4]);
    const char subComponent = line[7] == line[3] ? '&' : line[7];
    for (std::string_view& part : parts) part = Split(part, subComponent)[0];
    auto plain = [](std::string_view part) {
      if (part.empty()) return false;
      for (char c : part)
        if (!IsAsciiAlnum(c)) return false;
      return true;
    };
    if (!plain(parts[0]) || !(parts[0][0] >= 'A' && parts[0][0] <= 'Z')) return kDefaultRoot;
    std::string name(parts[0]);
    if (parts.size() > 1 && plain(parts[1])) name += "_" + std::string(parts[1]);
    return name;
  }
  return kDefaultRoot;
}

// ---------------------------------------------------------------------------------------------
// XML to ER7

// The number after the last dot of an element name; 0 when there is none.
int PlaceOf(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return 0;
  int place = 0;
  for (char c : name.substr(dot + 1)) {
    if (c < '0' || c > '9') return 0;
    place = place * 10 + (c - '0');
    if (place > 100000) return 0;
  }
  return place;
}

std::string_view LocalName(const xmlNode* node) {
  return reinterpret_cast<const char*>(node->name);
}

bool IsElement(const xmlNode* node) { return node->type == XML_ELEMENT_NODE; }

bool HasElementChildren(const xmlNode* node) {
  for (const xmlNode* child = node->children; child; child = child->next)
    if (IsElement(child) && LocalName(child) != kEscapeElement) return true;
  return false;
}

class TER7Builder {
 public:
  explicit TER7Builder(const TSeparators& seps) : FSeps(seps) {}

  // The ER7 of a value element's content: text escaped, escape elements written as sequences.
  std::string Value(const xmlNode* element) const {
    std::string text;
    for (const xmlNode* child = element->children; child; child = child->next) {
      if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
        EscapeInto(text, reinterpret_cast<const char*>(child->content));
      } else if (IsElement(child) && LocalName(child) == kEscapeElement) {
        xmlChar* sequence = xmlGetProp(child, reinterpret_cast<const xmlChar*>("V"));
        std::string value = sequence ? reinterpret_cast<const char*>(sequence) : "";
        xmlFree(sequence);
        for (char c : value) {
          if (c == FSeps.Escape || c == FSeps.Field || c == FSeps.Component ||
              c == FSeps.Repetition || c == FSeps.SubComponent || c == '\r' || c == '\n')
            throw EHL7XMLException("Escape sequence \"%s\" holds a separator", {value});
        }
        text += FSeps.Escape;
        text += value;
        text += FSeps.Escape;
      }
    }
    return text;
  }

  // Parts of an element keyed by their place (the number after the last dot), in order.
  static std::map<int, const xmlNode*> Parts(const xmlNode* element, const char* what) {
    std::map<int, const xmlNode*> parts;
    for (const xmlNode* child = element->children; child; child = child->next) {
      if (!IsElement(child) || LocalName(child) == kEscapeElement) continue;
      int place = PlaceOf(LocalName(child));
      if (place < 1)
        throw EHL7XMLException("Element %s has no %s number", {std::string(LocalName(child)), what});
      parts.emplace(place, child);
    }
    return parts;
  }

  std::string Repeat(const xmlNode* element) const {
    if (!HasElementChildren(element)) return Value(element);
    std::string text;
    int next = 1;
    for (const auto& [place, component] : Parts(element, "component")) {
      for (; next < place; ++next) text += FSeps.Component;
      if (!HasElementChildren(component)) {
        text += Value(component);
        continue;
      }
      int nextSub = 1;
      for (const auto& [subPlace, sub] : Parts(component, "sub-component")) {
        for (; nextSub < subPlace; ++nextSub) text += FSeps.SubComponent;
        text += Value(sub);
      }
    }
    return text;
  }

  std::string Segment(const xmlNode* element) const {
    const std::string name(LocalName(element));
    std::map<int, std::vector<const xmlNode*>> fields;
    for (const xmlNode* child = element->children; child; child = child->next) {
      if (!IsElement(child)) continue;
      std::string_view childName = LocalName(child);
      int place = PlaceOf(childName);
      if (place < 1 || childName.substr(0, childName.rfind('.')) != name)
        throw EHL7XMLException("Element %s is no field of segment %s",
                               {std::string(childName), name});
      fields[place].push_back(child);
    }
    std::string text = name;
    const bool header = IsHeaderSegment(name);
    int next = 1;
    if (header) {
      // Fields 1 and 2 are the separators themselves.
      text += FSeps.Field;
      text += FSeps.Component;
      text += FSeps.Repetition;
      text += FSeps.Escape;
      text += FSeps.SubComponent;
      // The store reads a header only with the separator after its encoding characters.
      text += FSeps.Field;
      next = 4;
    }
    for (const auto& [place, repeats] : fields) {
      if (header && place <= 2) continue;
      for (; next <= place; ++next) text += FSeps.Field;
      for (std::size_t r = 0; r < repeats.size(); ++r) {
        if (r > 0) text += FSeps.Repetition;
        text += Repeat(repeats[r]);
      }
    }
    return text;
  }

 private:
  void EscapeInto(std::string& text, const char* content) const {
    if (!content) return;
    for (const char* p = content; *p; ++p) {
      char c = *p;
      if (c == FSeps.Escape) text += {FSeps.Escape, 'E', FSeps.Escape};
      else if (c == FSeps.Field) text += {FSeps.Escape, 'F', FSeps.Escape};
      else if (c == FSeps.Component) text += {FSeps.Escape, 'S', FSeps.Escape};
      else if (c == FSeps.SubComponent) text += {FSeps.Escape, 'T', FSeps.Escape};
      else if (c == FSeps.Repetition) text += {FSeps.Escape, 'R', FSeps.Escape};
      else if (c == '\r') text += {FSeps.Escape, 'X', '0', 'D', FSeps.Escape};
      else if (c == '\n') text += {FSeps.Escape, 'X', '0', 'A', FSeps.Escape};
      else text += c;
    }
  }

  TSeparators FSeps;
};

// The text of the field element `SEG.n` directly below a header segment element.
std::string HeaderField(const xmlNode* segment, int place, bool& present) {
  present = false;
  for (const xmlNode* child = segment->children; child; child = child->next) {
    if (IsElement(child) && PlaceOf(LocalName(child)) == place) {
      present = true;
      xmlChar* content = xmlNodeGetContent(child);
      std::string text = content ? reinterpret_cast<const char*>(content) : "";
      xmlFree(content);
      return text;
    }
  }
  return {};
}

// The separators a header segment element declares.
TSeparators HeaderSeparators(const xmlNode* segment) {
  TSeparators seps;
  bool present = false;
  std::string field = HeaderField(segment, 1, present);
  if (present) {
    if (field.size() != 1) throw EHL7XMLException("%s.1 must be one character", {std::string(LocalName(segment))});
    seps.Field = field[0];
  }
  std::string encoding = HeaderField(segment, 2, present);
  if (present) {
    if (encoding.empty() || encoding.size() > 4)
      throw EHL7XMLException("%s.2 must be one to four characters",
                             {std::string(LocalName(segment))});
    // Separators a short MSH-2 leaves out take their usual characters.
    char* parts[] = {&seps.Component, &seps.Repetition, &seps.Escape, &seps.SubComponent};
    for (std::size_t i = 0; i < encoding.size(); ++i) *parts[i] = encoding[i];
  }
  CheckSeparators(seps, std::string(LocalName(segment)));
  return seps;
}

// Every segment element below `parent`, groups walked through, in document order.
void CollectSegments(const xmlNode* parent, std::vector<const xmlNode*>& segments, int depth) {
  if (depth > 64) throw EHL7XMLException("Groups nested too deeply");
  for (const xmlNode* child = parent->children; child; child = child->next) {
    if (!IsElement(child)) continue;
    if (IsSegmentName(LocalName(child))) segments.push_back(child);
    else CollectSegments(child, segments, depth + 1);
  }
}

TebCreationLock gConverterLock;
TRef<IHL72XML> gConverter;
std::atomic<bool> gConverterMade{false};

}  // namespace

std::string THl7XML::HL72XML(const std::string& hl7Message) {
  auto message = MakeRef<THL7_Message>();
  message->SetReadDelimitors(true);
  message->SetHL7MessageString(hl7Message);
  std::vector<std::string> lines;
  const std::int32_t count = message->GetSegmentCount();
  lines.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (std::int32_t index = 0; index < count; ++index)
    lines.push_back(message->GetHL7SegmentString(index));

  TXMLWriter out;
  const std::string root = RootName(lines);
  out.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<");
  out.Raw(root);
  out.Raw(" xmlns=\"");
  out.Raw(kNamespace);
  out.Raw("\">");
  // The store has checked that every header is long enough to hold its separators.
  TSeparators seps;
  for (const std::string& line : lines) {
    std::string name = line.substr(0, 3);
    if (!IsSegmentName(name))
      throw EHL7XMLException("Segment name \"%s\" cannot be written as XML", {name});
    const bool header = IsHeaderSegment(name);
    if (header) {
      // Each header brings the separators of the segments after it, as the store reads them
      // (a header of four characters has the usual sub-component separator).
      seps.Field = line[3];
      seps.Component = line[4];
      seps.Repetition = line[5];
      seps.Escape = line[6];
      seps.SubComponent = line[7] == line[3] ? '&' : line[7];
      CheckSeparators(seps, name);
    }
    out.Open(name);
    if (line.size() > 3 && line[3] == seps.Field) {
      std::vector<std::string_view> fields = Split(std::string_view(line).substr(4), seps.Field);
      int fieldIndex = 1;
      std::size_t first = 0;
      if (header) {
        out.Open(name + ".1");
        out.AppendText(std::string(1, seps.Field));
        out.Close(name + ".1");
        // The four separators in force: a header of three gives the usual sub-component one.
        out.Open(name + ".2");
        out.AppendText(std::string{seps.Component, seps.Repetition, seps.Escape, seps.SubComponent});
        out.Close(name + ".2");
        first = 1;
        fieldIndex = 3;
      }
      for (std::size_t f = first; f < fields.size(); ++f, ++fieldIndex) {
        if (fields[f].empty()) continue;
        WriteField(out, name, fieldIndex, fields[f], seps);
      }
    }
    out.Close(name);
  }
  out.Close(root);
  out.Raw("\n");
  return out.Take();
}

std::string THl7XML::XML2HL7(const std::string& xmlMessage) {
  auto document = MakeRef<TLibXMLDoc>();
  document->LoadFromString(xmlMessage);
  const xmlNode* root = xmlDocGetRootElement(document->GetxmlDoc());
  if (!root) throw EHL7XMLException("The XML holds no message");
  std::vector<const xmlNode*> segments;
  CollectSegments(root, segments, 0);
  if (segments.empty()) throw EHL7XMLException("The XML holds no segment");

  std::string er7;
  TSeparators seps;
  for (const xmlNode* segment : segments) {
    if (IsHeaderSegment(LocalName(segment))) seps = HeaderSeparators(segment);
    er7 += TER7Builder(seps).Segment(segment);
    er7 += '\r';
  }
  auto message = MakeRef<THL7_Message>();
  message->SetReadDelimitors(true);
  message->SetHL7MessageString(er7);
  return message->GetHL7MessageString();
}

TRef<IHL72XML> GetHL7XMLConverter() {
  if (!gConverterMade.load(std::memory_order_acquire)) {
    TCreationLockGuard guard(gConverterLock);
    if (!gConverterMade.load(std::memory_order_relaxed)) {
      gConverter = MakeRef<THl7XML>();
      gConverterMade.store(true, std::memory_order_release);
    }
  }
  return gConverter;
}

}  // namespace halyard
