// Pictures fetched from the server on demand: a picture of the drug database by a virtual-table
// query, and an image a result refers to by a reference pointer, by a stored-procedure call.
// Both come back base64-encoded in an RDT row and are kept as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hl7/DrugRecordsGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/lookups/HL7Producer.h"

namespace halyard {

inline constexpr const char* kMimsImageRowTag = "MIMSIMG";
inline constexpr const char* kMimsImageMissing = "Failed to return Mims image";
inline constexpr const char* kMimsImageTypeUnknown = "Unknown MIMS image type \"%s\".";
inline constexpr const char* kRPImageRowTag = "OK";
inline constexpr const char* kRPImageMissing = "Failed to return RP image: %s";
inline constexpr const char* kRPImageProcedure = "RP_Image_Retrieval";
inline constexpr const char* kRPImageQueryTag = "IMAGE";
inline constexpr const char* kRPImageSourcePrefix = "hl7://";
inline constexpr const char* kImageTooLarge = "Image too large";
// The most a decoded image may hold; a larger one is refused rather than held.
inline constexpr std::size_t kMaxImageBytes = 64u * 1024u * 1024u;

class TMimsImageProducer : public TRDTProducer, public virtual IMims_Image {
 public:
  // `imageType` is one of "IMAGE", "CMI", "CHEM", "TABLE" (checked when the request is built).
  TMimsImageProducer(std::int32_t token, THL7MessageType messageType,
                     const std::string& imageName, const std::string& imageType);
  static TRef<TMimsImageProducer> CreateForMimsImage(std::int32_t token,
                                                     THL7MessageType messageType,
                                                     const std::string& imageName,
                                                     const std::string& imageType);

  // --- IMims_Image
  std::string GetImageName() override { return FImageName; }
  std::vector<std::uint8_t> GetImage() override { return FImage; }
  std::string GetImageType() override { return FImageType; }
  void SetImage(const std::vector<std::uint8_t>& value) override { FImage = value; }

 protected:
  void ProduceHL7Now() override;
  void ProcessResponse() override;

 private:
  std::vector<std::uint8_t> FImage;
  std::string FImageName;
  std::string FImageType;
};

class TRPImageProducer : public TRDTProducer, public virtual IRPImage {
 public:
  // `source` is an RP in ER7, optionally behind "hl7://"; its pointer may carry a password
  // after its first "=".
  TRPImageProducer(std::int32_t token, THL7MessageType messageType, const std::string& source);
  static TRef<TRPImageProducer> CreateForRPImage(std::int32_t token,
                                                 THL7MessageType messageType,
                                                 const std::string& source);

  // --- IRPImage
  std::vector<std::uint8_t> GetImage() override { return FImage; }
  // The source as given, prefix included.
  std::string GetSRC() override { return FSRC; }

  const std::string& ImagePointer() const { return FImagePointer; }

 protected:
  void ProduceHL7Now() override;
  void ProcessResponse() override;

 private:
  std::vector<std::uint8_t> FImage;
  std::string FSRC;
  std::string FImagePointer;
  std::string FImagepassword;
  TRef<IHL7RP> FRP;
};

}  // namespace halyard
