// The coded element or designator that a composite is itself (the units of a quantity, the range
// units of a price, the sensitivity units of a waveform channel; the source application of a
// document, the application of a reference pointer): their parts at places the composite chooses.
#pragma once

#include <cstdint>
#include <string>

#include "hl7/HL7DataTypesGen.h"

namespace halyard {

// Serves IHL7CE through ReadCEPart/WriteCEPart; part 1 is the identifier, 9 the original text.
class THL7CEParts : public virtual IHL7CE {
 public:
  std::string GetIdentifier() override { return ReadCEPart(1); }
  void SetIdentifier(const std::string& value) override { WriteCEPart(1, value); }
  std::string GetText() override { return ReadCEPart(2); }
  void SetText(const std::string& value) override { WriteCEPart(2, value); }
  std::string GetNameOfCodingSystem() override { return ReadCEPart(3); }
  void SetNameOfCodingSystem(const std::string& value) override { WriteCEPart(3, value); }
  std::string GetAlternateIdentifier() override { return ReadCEPart(4); }
  void SetAlternateIdentifier(const std::string& value) override { WriteCEPart(4, value); }
  std::string GetAlternateText() override { return ReadCEPart(5); }
  void SetAlternateText(const std::string& value) override { WriteCEPart(5, value); }
  std::string GetNameOfAlternateCodingSystem() override { return ReadCEPart(6); }
  void SetNameOfAlternateCodingSystem(const std::string& value) override { WriteCEPart(6, value); }
  std::string GetCodingSystemVersionID() override { return ReadCEPart(7); }
  void SetCodingSystemVersionID(const std::string& value) override { WriteCEPart(7, value); }
  std::string GetAlternateCodingSystemVersionID() override { return ReadCEPart(8); }
  void SetAlternateCodingSystemVersionID(const std::string& value) override {
    WriteCEPart(8, value);
  }
  std::string GetOriginalText() override { return ReadCEPart(9); }
  void SetOriginalText(const std::string& value) override { WriteCEPart(9, value); }

 protected:
  virtual std::string ReadCEPart(std::int32_t part) = 0;
  virtual void WriteCEPart(std::int32_t part, const std::string& value) = 0;
};

// Serves IHL7HD through ReadHDPart/WriteHDPart; part 1 is the namespace ID, 3 the universal ID
// type.
class THL7HDParts : public virtual IHL7HD {
 public:
  std::string GetNameSpaceID() override { return ReadHDPart(1); }
  void SetNameSpaceID(const std::string& value) override { WriteHDPart(1, value); }
  std::string GetUniversalID() override { return ReadHDPart(2); }
  void SetUniversalID(const std::string& value) override { WriteHDPart(2, value); }
  std::string GetUniversalIDType() override { return ReadHDPart(3); }
  void SetUniversalIDType(const std::string& value) override { WriteHDPart(3, value); }

 protected:
  virtual std::string ReadHDPart(std::int32_t part) = 0;
  virtual void WriteHDPart(std::int32_t part, const std::string& value) = 0;
};

}  // namespace halyard
