// The batch and file envelope segments (FHS, BHS, BTS, FTS): generated fields and the separators
// of the two headers (the message's own, as in MSH); their copy routines are generated
// (hl7/model/HL7TypesSegmentAssign.h).
#pragma once

#include "hl7/segments/HL7MSHMessageObjects.h"
#include "hl7/THL7BHSGen.h"
#include "hl7/THL7BTSGen.h"
#include "hl7/THL7FHSGen.h"
#include "hl7/THL7FTSGen.h"

namespace halyard {

// FHS and BHS show the message's separators as MSH does; both setters ignore the value and
// write the message's own encoding characters into field index 1 again.
template <class Gen>
class THL7EnvelopeHeader : public Gen {
 public:
  using Gen::Gen;
  std::string GetField_Separator() override { return HL7FieldSeparator(this->Message()); }
  void SetField_Separator(const std::string&) override {
    HL7RefreshEncodingField(*this, this->Message());
  }
  std::string GetEncoding_Char() override { return HL7EncodingCharacters(this->Message()); }
  void SetEncoding_Char(const std::string&) override {
    HL7RefreshEncodingField(*this, this->Message());
  }
};

class THL7FHS : public THL7EnvelopeHeader<THL7FHSGen> {
 public:
  using THL7EnvelopeHeader::THL7EnvelopeHeader;
};

class THL7BHS : public THL7EnvelopeHeader<THL7BHSGen> {
 public:
  using THL7EnvelopeHeader::THL7EnvelopeHeader;
};

class THL7FTS : public THL7FTSGen {
 public:
  using THL7FTSGen::THL7FTSGen;
};

class THL7BTS : public THL7BTSGen {
 public:
  using THL7BTSGen::THL7BTSGen;
};

}  // namespace halyard
