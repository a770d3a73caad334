// The pictures of a result message: read out of its image OBX groups (title, image, comment),
// embedded or pointed to on the server, and written back as OBX segments; and the image cache
// that fetches a server image itself when asked for one it does not hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"
#include "images/ebImageCache.h"

namespace halyard {

class IHL7Producer;
class IMESSAGE_ORX;
class TStream;
class THL7Translator;

inline constexpr const char* kImageTitleOBXCode = "QD_IMAGE_TITLE";
inline constexpr const char* kImageOBXCode = "QD_IMAGE";
inline constexpr const char* kImageCommentOBXCode = "QD_IMAGE_COMMENT";
inline constexpr const char* kImageOBXCodingSystem = "L";
inline constexpr const char* kDICOMNotSupported = "DICOM not supported";
inline constexpr const char* kMimsImagesNotSupported =
    "Mims images not supported in normal messages";
// The token of the image request a standalone cache sends (as a result message, mtORU_R).
inline constexpr std::int32_t kStandaloneImageToken = 19;

class IHL7Image : public virtual IInterface {
 public:
  virtual std::string GetComment() = 0;
  // The bytes to show; a DICOM image raises "DICOM not supported".
  virtual std::vector<std::uint8_t> GetDisplayJPEG() = 0;
  virtual std::vector<std::uint8_t> GetImage() = 0;
  virtual std::string GetImage_Date() = 0;
  virtual THL7ED_SubType GetImage_SubType() = 0;
  virtual THL7ED_Type GetImage_Type() = 0;
  virtual std::string GetTitle() = 0;
  // True once an image loaded from a message has been replaced.
  virtual bool GetUpdated() = 0;
  // The pointer the image was fetched by; null for an embedded or new image.
  virtual TRef<IHL7RP> GetImageRP() = 0;
  virtual void LoadFromED(const TRef<IHL7ED>& ed) = 0;
  virtual void LoadFromFile(const std::string& fileName) = 0;
  // Fetches the image through the global image cache; the image stays as it was when neither
  // the cache nor the server has it.
  virtual void LoadFromRP(const TRef<IHL7RP>& rp) = 0;
  virtual void LoadFromStream(TStream& stream, const std::string& imageHL7Date,
                              THL7ED_Type imageType, THL7ED_SubType imageSubType) = 0;
  virtual void SetComment(const std::string& value) = 0;
  virtual void SetImage(const std::vector<std::uint8_t>& value) = 0;
  virtual void SetImage_Date(const std::string& value) = 0;
  virtual void SetImage_SubType(THL7ED_SubType value) = 0;
  virtual void SetImage_Type(THL7ED_Type value) = 0;
  virtual void SetTitle(const std::string& value) = 0;
  virtual void SetUpdated(bool value) = 0;
  virtual void SetImageRP(const TRef<IHL7RP>& value) = 0;
  virtual void WriteToED(const TRef<IHL7ED>& ed) = 0;
};

class IHL7ImageList : public virtual IInterface {
 public:
  // An index outside the list raises the list's index error.
  virtual TRef<IHL7Image> GetHL7Image(std::int32_t index) = 0;
  virtual std::int32_t AddImage(const TRef<IHL7Image>& image) = 0;
  virtual void Clear() = 0;
  virtual std::int32_t Count() = 0;
  virtual void DeleteImage(std::int32_t index) = 0;
  // A new empty image, not added to the list.
  virtual TRef<IHL7Image> NewImage() = 0;
  // Reads nothing: -1 for both positions, 0 images.
  virtual std::int32_t ReadFromHL7(THL7Translator& translator, std::int32_t& startOBX,
                                   std::int32_t& endOBX) = 0;
  virtual std::int32_t ReadFromORX(const TRef<IMESSAGE_ORX>& orx) = 0;
  // Appends the images of the image block of the current order; the positions are those of its
  // first and last OBX within the order (-1 without a block). Gives the number of groups.
  virtual std::int32_t ReadFromORX(const TRef<IMESSAGE_ORX>& orx, std::int32_t& startOBX,
                                   std::int32_t& endOBX) = 0;
  // Appends each image as its OBX segments, numbered from `obxID` on, one sub-ID per image;
  // gives the number of images.
  virtual std::int32_t WriteToHL7(std::int32_t& obxID, std::int32_t& subID,
                                  THL7Translator& translator) = 0;
};

class THL7Image : public TebInterfacedObject, public virtual IHL7Image {
 public:
  // The source application starts as a copy of the program's own assigning authority.
  THL7Image();

  std::string GetComment() override { return FComment; }
  std::vector<std::uint8_t> GetDisplayJPEG() override;
  std::vector<std::uint8_t> GetImage() override { return FImage; }
  std::string GetImage_Date() override { return FImage_Date; }
  THL7ED_SubType GetImage_SubType() override { return FImage_SubType; }
  THL7ED_Type GetImage_Type() override { return FImage_Type; }
  std::string GetTitle() override { return FTitle; }
  bool GetUpdated() override { return FUpdated && FLoaded; }
  TRef<IHL7RP> GetImageRP() override { return FImageRP; }
  void LoadFromED(const TRef<IHL7ED>& ed) override;
  void LoadFromFile(const std::string&) override {}
  void LoadFromRP(const TRef<IHL7RP>& rp) override;
  void LoadFromStream(TStream& stream, const std::string& imageHL7Date, THL7ED_Type imageType,
                      THL7ED_SubType imageSubType) override;
  void SetComment(const std::string& value) override { FComment = value; }
  void SetImage(const std::vector<std::uint8_t>& value) override;
  void SetImage_Date(const std::string& value) override { FImage_Date = value; }
  void SetImage_SubType(THL7ED_SubType value) override { FImage_SubType = value; }
  void SetImage_Type(THL7ED_Type value) override { FImage_Type = value; }
  void SetTitle(const std::string& value) override { FTitle = value; }
  void SetUpdated(bool value) override { FUpdated = value; }
  void SetImageRP(const TRef<IHL7RP>& value) override { FImageRP = value; }
  void WriteToED(const TRef<IHL7ED>& ed) override;

  TRef<IHL7HD> SourceApplication() const { return FSourceApplication; }
  // Copies the three components of `value` into the image's own value.
  void SetSourceApplication(const TRef<IHL7HD>& value);

 private:
  std::string FComment;
  std::vector<std::uint8_t> FImage;
  std::string FImage_Date;
  THL7ED_SubType FImage_SubType = THL7ED_SubType::stNone;
  THL7ED_Type FImage_Type = THL7ED_Type::edNone;
  TRef<IHL7HD> FSourceApplication;
  std::string FTitle;
  bool FUpdated = false;
  bool FLoaded = false;
  TRef<IHL7RP> FImageRP;
};

class THL7ImageList : public TebInterfacedObject, public virtual IHL7ImageList {
 public:
  TRef<IHL7Image> GetHL7Image(std::int32_t index) override;
  std::int32_t AddImage(const TRef<IHL7Image>& image) override;
  void Clear() override { FImages.clear(); }
  std::int32_t Count() override { return static_cast<std::int32_t>(FImages.size()); }
  void DeleteImage(std::int32_t index) override;
  TRef<IHL7Image> NewImage() override;
  std::int32_t ReadFromHL7(THL7Translator& translator, std::int32_t& startOBX,
                           std::int32_t& endOBX) override;
  std::int32_t ReadFromORX(const TRef<IMESSAGE_ORX>& orx) override;
  std::int32_t ReadFromORX(const TRef<IMESSAGE_ORX>& orx, std::int32_t& startOBX,
                           std::int32_t& endOBX) override;
  std::int32_t WriteToHL7(std::int32_t& obxID, std::int32_t& subID,
                          THL7Translator& translator) override;

 private:
  std::vector<TRef<IHL7Image>> FImages;
};

// An image cache that, asked for a server image it does not hold, fetches it on the calling
// thread (blocking until the server answers) and caches it.
class TStandaloneImagecache : public TImageCache {
 public:
  explicit TStandaloneImagecache(TComponent* owner = nullptr);

  // Caches the image a finished image request produced; nothing unless it succeeded.
  void AddImageLater(const TRef<IHL7Producer>& producer);
  // Set when the last server fetch added an image.
  bool Success() const { return FSuccess; }

 private:
  void NeedImage(TImageGroup imageGroup, const std::string& imageName, TMemoryStream*& image);

  bool FSuccess = false;
};

}  // namespace halyard
