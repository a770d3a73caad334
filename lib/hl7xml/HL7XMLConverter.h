// The HL7/XML converter: an HL7 v2 message (ER7) as XML in the HL7 v2 XML encoding
// ("urn:hl7-org:v2xml") and back. The converter is written here on libxml2; there is no converter
// library to load, no entry points to bind, no schema or dictionary files (".des") to find and no
// library buffers to release.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IHL72XML : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{3177EF82-1EEA-4F07-B8F6-7FAB58AFAB50}";
  // The XML of an ER7 message or batch.
  virtual std::string HL72XML(const std::string& hl7Message) = 0;
  // The ER7 text of an XML message.
  virtual std::string XML2HL7(const std::string& xmlMessage) = 0;
};

// The converter. Stateless, so any number of threads may convert through one object.
//
// HL72XML: the root element is named after MSH-9 ("ORU_R01"), in the namespace above; one
// element per segment in message order (no structure groups); field n of segment SEG is an element
// "SEG.n" per repetition; components and sub-components are named after the field's data type
// ("XPN.1", "XPN.1.2") where the segment tables type the field, else "SEG.n.m" and "SEG.n.m.k";
// empty fields and components are left out, an empty repetition between others is an empty
// element. Separator escapes are decoded; any other escape sequence (formatting, hexadecimal) is
// an element escape with the sequence in its attribute V, and a byte XML cannot carry is written
// as the hexadecimal escape.
//
// XML2HL7: segments are found at any depth below the root (group elements are walked through);
// places are taken from the number after the last dot of an element's name; the ER7 is written
// with the separators of MSH-1 and MSH-2 ("|" and "^~\&" when absent) and read back through the
// message store, one segment a line ended by CR. Input that is no XML raises the XML reader's
// error; a segment or field the encoding cannot hold raises EHL7XMLException.
class THl7XML : public TebInterfacedObject, public virtual IHL72XML {
 public:
  std::string HL72XML(const std::string& hl7Message) override;
  std::string XML2HL7(const std::string& xmlMessage) override;
};

// The process-wide converter, made on first use under its creation lock.
TRef<IHL72XML> GetHL7XMLConverter();

}  // namespace halyard
