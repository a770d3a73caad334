// Encapsulated documents, reference pointers, formatted text and waveform channels: the data
// types that add behaviour to their generated members (tables/encapsulated.tsv).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hl7/types/HL7CEParts.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/THL7CDGen.h"
#include "hl7/THL7EDGen.h"
#include "hl7/THL7RPGen.h"

namespace halyard {

class TStream;

inline constexpr const char* kHexEncodingNotImplemented = "Hex encoding not implemented";
inline constexpr const char* kInvalidEDEncoding = "Invalid ED Encoding";
inline constexpr const char* kUnsupportedEDEncoding =
    "Unsupported encapsulated data encoding detected";
inline constexpr const char* kHexDataOddLength =
    "Hex encoded data has an odd number of digits and cannot be decoded";
inline constexpr const char* kHexDataNotHex =
    "Hex encoded data holds a character that is not a hexadecimal digit";
// The texts written to the encoding component.
inline constexpr const char* kEDEncodingBase64 = "Base64";
inline constexpr const char* kEDEncodingHex = "Hex";
inline constexpr const char* kEDEncodingASCII = "A";

// A document in one field: source application (component 1, the ED itself), type, subtype,
// encoding and the encoded data (component 5).
class THL7ED : public THL7EDGen, public THL7HDParts {
 public:
  using THL7EDGen::THL7EDGen;

  TRef<IHL7HD> GetSourceApplication() override;
  void SetSourceApplication(const TRef<IHL7HD>& value) override;

  // Read and written with the message's formatted-text word wrap off (restored afterwards).
  std::string GetData() override;
  void SetData(const std::string& value) override;

  void AddStream(TStream& stream, THL7ED_Type type, THL7ED_SubType subType,
                 THL7ED_Encoding encoding) override;
  void AddStream(TStream& stream, const std::string& type, const std::string& subType,
                 THL7ED_Encoding encoding) override;
  void AddString(const std::string& s, THL7ED_Type type, THL7ED_SubType subType,
                 THL7ED_Encoding encoding) override;
  void AddTBytes(const std::vector<std::uint8_t>& bytes, THL7ED_Type type,
                 THL7ED_SubType subType, THL7ED_Encoding encoding) override;
  void Clear() override;

  std::string LoadDataString(THL7ED_Type& type, THL7ED_SubType& subType) override;
  std::string LoadDataString() override;
  void DataTypesPresent(THL7ED_Type& type, THL7ED_SubType& subType) override;
  THL7ED_SubType GetData_SubType() override;
  void SetData_SubType(THL7ED_SubType value) override;
  THL7ED_Type GetData_Type() override;
  void SetData_Type(THL7ED_Type value) override;
  THL7ED_Encoding GetEncodingType() override;
  // MD5 of the stored (encoded) data text, 32 lower-case hexadecimal digits.
  std::string GetTheHashCode() override;
  // Decodes the data into the stream at its position: Base64, hexadecimal digit pairs, or the
  // text's own bytes.
  void LoadDataStream(TStream& stream) override;
  void LoadDataStream(TStream& stream, THL7ED_Type& type, THL7ED_SubType& subType) override;
  std::vector<std::uint8_t> LoadDataTBytes() override;
  std::vector<std::uint8_t> LoadDataTBytes(THL7ED_Type& type, THL7ED_SubType& subType);
  // Loads the document and stores it again in `newEncoding`, with the type texts written anew.
  void ReEncode(THL7ED_Encoding newEncoding) override;

 protected:
  std::string ReadHDPart(std::int32_t part) override { return GetHL7Value(1, part); }
  void WriteHDPart(std::int32_t part, const std::string& value) override {
    SetHL7Value(value, 1, part);
  }

 private:
  // SetData for the Base64 text this object made, whose buffer the message may take.
  void StoreEncodedData(std::string&& value);
  // Calls `sink` once with the decoded bytes (none for an empty document).
  template <class Sink>
  void DecodeData(Sink&& sink);
};

// A pointer to data held elsewhere; its application ID (component 2) is the RP itself.
class THL7RP : public THL7RPGen, public THL7HDParts {
 public:
  using THL7RPGen::THL7RPGen;

  TRef<IHL7HD> GetApplicationID() override;
  void SetApplicationID(const TRef<IHL7HD>& value) override;

  void DataTypesPresent(THL7ED_Type& type, THL7ED_SubType& subType) override;
  THL7ED_SubType GetData_SubType() override;
  // Writes the subtype text as it is named (never lower-cased).
  void SetData_SubType(THL7ED_SubType value) override;
  THL7ED_Type GetData_Type() override;
  void SetData_Type(THL7ED_Type value) override;

 protected:
  std::string ReadHDPart(std::int32_t part) override { return GetHL7Value(2, part); }
  void WriteHDPart(std::int32_t part, const std::string& value) override {
    SetHL7Value(value, 2, part);
  }
};

// Formatted text: component 1, with the pieces a sender's unescaped "&" split off joined back.
class THL7FT : public THL7MessageBase,
               public virtual IOBXFT_Utils,
               public virtual IHL7SimpleTypes {
 public:
  explicit THL7FT(THL7MessageBase* segment) : THL7MessageBase(segment) {}
  // "&" followed by each sub-component from the second on, up to the first empty one.
  std::string GetBad_Text_for_And_Error() override;
  std::string GetSimpleTypeValue(bool wordwrapped) override;
  void SetSimpleTypeValue(const std::string& value) override;
  // SetSimpleTypeValue(GetSimpleTypeValue(true)) when the value reads longer than `units`
  // UTF-16 units, in one pass over its ER7 text where the message can make it so (see
  // THL7_Message::WordwrapPlainText); false, with nothing changed, where it cannot.
  bool WordwrapPlainText(std::size_t units);
};

// Text: every repeat of component 1, joined by CR LF.
class THL7TX : public THL7MessageBase, public virtual IHL7SimpleTypes {
 public:
  explicit THL7TX(THL7MessageBase* segment) : THL7MessageBase(segment) {}
  std::string GetSimpleTypeValue(bool wordwrapped) override;
  // Writes component 1 of the object's current repeat.
  void SetSimpleTypeValue(const std::string& value) override;
};

// A waveform channel; its sensitivity units (component 3, after the sensitivity itself) are the
// CD itself.
class THL7CD : public THL7CDGen, public THL7CEParts {
 public:
  using THL7CDGen::THL7CDGen;
  TRef<IHL7CE> GetChannelSensitivityUnits() override;
  void SetChannelSensitivityUnits(const TRef<IHL7CE>& value) override;
  std::string GetElectrodeName();
  void SetElectrodeName(const std::string& value);

 protected:
  std::string ReadCEPart(std::int32_t part) override;
  void WriteCEPart(std::int32_t part, const std::string& value) override;
};

}  // namespace halyard
