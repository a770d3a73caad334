// The options a message is rendered to HTML with (IHTMLDisplayParams), the running state of the
// OBX table renderer, the options of order forms, the sender's banner and the optional receiver
// of named parts of the document. Renderers also write state back into the options.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collections/HDValue.h"
#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"
#include "html/obx/UHL7OBXIndentationCalculator.h"
#include "html/style/UHTMLDisplayKinds.h"
#include "html/xhtml/HTMLLinkEvaluatorIntf.h"
#include "util/ebConst.h"

namespace halyard {

class IHL7ED;
class IHL7EI;
class TStringList;

using TScalingFunc = std::function<std::int32_t(std::int32_t number)>;

enum class TResultColumn { rcReference, rcUnits };
using TResultColumnOrder = std::vector<TResultColumn>;
enum class TAbnormalFlagDisplay { afSeparateColumn, afNextToValueColumn };
enum class TAbnormalFlagMode { afmDefault, afmHighLowOnly };

// A receiver that assembles a document of its own from the parts renderers hand it. The system
// carries no implementation; with none, renderers write their default content.
class IHTMLDocumentAdapter : public virtual IInterface {
 public:
  // The HTML rendered for one display kind of a group.
  virtual void AddDisplaySegment(const TRef<IDisplaySegmentType>& displaySegmentType,
                                 std::int32_t flag, const std::string& html) = 0;
  // A named part: "header", "footer", "allergies", "diagnosis", "associatedProviders",
  // "currentMedication", "pastMedication".
  virtual void AddPart(const std::string& name, const std::string& html) = 0;
  // One action of the action bar.
  virtual void AddAction(const std::string& actionName) = 0;
  // Values of the patient header and of the report.
  virtual void AddHeaderValue(const std::string& name, const std::string& value) = 0;
  virtual void AddReportValue(const std::string& name, const std::string& value) = 0;
  virtual void AddResultValue(const std::string& name, const std::string& value) = 0;
  // Not called by the renderers.
  virtual void AddCustomValue(const std::string& name, const std::string& value) = 0;
  // A named part with one attribute ("relevantClinicalInfo", "clinicalInfoPosition").
  virtual void AddPartWithAttribute(const std::string& name, const std::string& html,
                                    const std::string& attributeName,
                                    const std::string& attributeValue) = 0;
  // The bytes of a display segment with the subtype they are to be read as.
  virtual void AddDisplaySegmentData(const TRef<IDisplaySegmentType>& displaySegmentType,
                                     THL7ED_SubType subType,
                                     const std::vector<std::uint8_t>& data) = 0;
};

// The sender's banner image, its alternative text and web site.
class ISenderResolver : public virtual IInterface {
 public:
  virtual std::string GetImgSrc() = 0;
  virtual std::string GetImgSrcAlt() = 0;
  virtual std::string GetWebsiteURL() = 0;
  virtual void LookupHD(const TRef<IHL7HD>& hd) = 0;
};

// Looks nothing up: image and web site stay empty unless SetSenderInfo gives them.
class TSenderResolverBasic : public TebInterfacedObject, public virtual ISenderResolver {
 public:
  TSenderResolverBasic();
  std::string GetImgSrc() override { return FImgSrc; }
  // The facility's display text.
  std::string GetImgSrcAlt() override;
  std::string GetWebsiteURL() override { return FWebsiteURL; }
  void LookupHD(const TRef<IHL7HD>& hd) override { FHD = hd; }
  void SetSenderInfo(const std::string& websiteURL, const std::string& imgSrc);

 private:
  TRef<IHL7HD> FHD;
  std::string FImgSrc;
  std::string FWebsiteURL;
};

// The state the OBX table renderer carries from one line to the next.
class IOBXDisplayParams : public virtual IInterface {
 public:
#define OBX_DISPLAY_STATE(Name, Type, Default) virtual Type Get##Name() = 0;
#include "html/style/HTMLDisplayParams.def"
  virtual TRef<IHL7OBXIndentationCalculator> GetIndentCalculator() = 0;
#define OBX_DISPLAY_STATE(Name, Type, Default) virtual void Set##Name(const Type& value) = 0;
#include "html/style/HTMLDisplayParams.def"
  // True exactly at StartHeaderIndex.
  virtual bool NeedHeader(std::int32_t obxIndex) = 0;
  // "odd" becomes "even"; anything else becomes "odd".
  virtual void ToggleRowClass() = 0;
};

class TOBXDisplayParams : public TebInterfacedObject, public virtual IOBXDisplayParams {
 public:
#define OBX_DISPLAY_STATE(Name, Type, Default)              \
  Type Get##Name() override { return F##Name; }             \
  void Set##Name(const Type& value) override { F##Name = value; }
#include "html/style/HTMLDisplayParams.def"
  TRef<IHL7OBXIndentationCalculator> GetIndentCalculator() override { return FIndentCalculator; }
  bool NeedHeader(std::int32_t obxIndex) override { return obxIndex == FStartHeaderIndex; }
  void ToggleRowClass() override;

 private:
#define OBX_DISPLAY_STATE(Name, Type, Default) Type F##Name = Default;
#include "html/style/HTMLDisplayParams.def"
  TRef<IHL7OBXIndentationCalculator> FIndentCalculator =
      MakeRef<THL7OBXIndentationCalculator>();
};

// The options of the order-form HTML.
class IORMDisplayParams : public virtual IInterface {
 public:
#define ORM_DISPLAY_OPTION(Name, Type, Default) virtual Type Get##Name() = 0;
#include "html/style/HTMLDisplayParams.def"
#define ORM_DISPLAY_OPTION(Name, Type, Default) virtual void Set##Name(const Type& value) = 0;
#include "html/style/HTMLDisplayParams.def"
};

class TORMDisplayParams : public TebInterfacedObject, public virtual IORMDisplayParams {
 public:
#define ORM_DISPLAY_OPTION(Name, Type, Default)             \
  Type Get##Name() override { return F##Name; }             \
  void Set##Name(const Type& value) override { F##Name = value; }
#include "html/style/HTMLDisplayParams.def"

 private:
#define ORM_DISPLAY_OPTION(Name, Type, Default) Type F##Name = Default;
#include "html/style/HTMLDisplayParams.def"
};

// The options of one rendering; see THtmlDisplayParams for the defaults.
class IHTMLDisplayParams : public virtual IInterface {
 public:
#define HTML_DISPLAY_OPTION(Name, Type, Default) \
  virtual Type Get##Name() = 0;                  \
  virtual void Set##Name(const Type& value) = 0;
#include "html/style/HTMLDisplayParams.def"
  virtual TRef<IDisplaySegmentTypeListContainer> GetDisplaySegmentTypeListContainer() = 0;
  virtual TRef<IOBXDisplayParams> GetOBXProperties() = 0;
  // Display-kind names in order of preference; the parameters own the list.
  virtual TStringList& GetDisplaySegmentTypePrecedence() = 0;
  // The images the HTML refers to: names with their streams (TStream) attached.
  virtual TStringList* GetImages() = 0;
  // Releases the current list (when it is the parameters' own) and keeps the caller's, which
  // the caller goes on owning; the list already held releases nothing.
  virtual void SetImages(TStringList* images) = 0;
  virtual bool GetForBestPractice() = 0;
  // Either value also sets EmbedImgSrcData.
  virtual void SetForBestPractice(bool value) = 0;
  // The parameters' own identifier; writing copies the components in (null clears them).
  virtual TRef<IHL7EI> GetReportID() = 0;
  virtual void SetReportID(const TRef<IHL7EI>& value) = 0;
  // While APUTSDisplay is set these three read the standard's layout; writes always store.
  virtual TAbnormalFlagDisplay GetAbnormalFlagDisplay() = 0;
  virtual void SetAbnormalFlagDisplay(TAbnormalFlagDisplay value) = 0;
  virtual TAbnormalFlagMode GetAbnormalFlagMode() = 0;
  virtual void SetAbnormalFlagMode(TAbnormalFlagMode value) = 0;
  virtual TResultColumnOrder GetResultColumnOrder() = 0;
  virtual void SetResultColumnOrder(const TResultColumnOrder& value) = 0;
  // PixelScalingFunc of `pixels`, or `pixels` without one.
  virtual std::int32_t ScalePixels(std::int32_t pixels) = 0;
  // A file made for this rendering (a copy of a received document that a page shows from its
  // own file); the parameters delete it when they are released.
  virtual void AddTemporaryFile(const std::string& path) = 0;
  virtual std::vector<std::string> GetTemporaryFiles() = 0;
};

class THtmlDisplayParams : public TebInterfacedObject, public virtual IHTMLDisplayParams {
 public:
  THtmlDisplayParams();
  ~THtmlDisplayParams() override;

#define HTML_DISPLAY_OPTION(Name, Type, Default)  \
  Type Get##Name() override { return F##Name; } \
  void Set##Name(const Type& value) override { F##Name = value; }
#include "html/style/HTMLDisplayParams.def"
  TRef<IDisplaySegmentTypeListContainer> GetDisplaySegmentTypeListContainer() override {
    return FDisplaySegmentTypeListContainer;
  }
  TRef<IOBXDisplayParams> GetOBXProperties() override { return FOBXProperties; }
  TStringList& GetDisplaySegmentTypePrecedence() override { return *FDisplaySegmentTypePrecedence; }
  TStringList* GetImages() override { return FImages; }
  void SetImages(TStringList* images) override;
  bool GetForBestPractice() override { return FForBestPractice; }
  void SetForBestPractice(bool value) override;
  TRef<IHL7EI> GetReportID() override;
  void SetReportID(const TRef<IHL7EI>& value) override;
  TAbnormalFlagDisplay GetAbnormalFlagDisplay() override;
  void SetAbnormalFlagDisplay(TAbnormalFlagDisplay value) override { FAbnormalFlagDisplay = value; }
  TAbnormalFlagMode GetAbnormalFlagMode() override;
  void SetAbnormalFlagMode(TAbnormalFlagMode value) override { FAbnormalFlagMode = value; }
  TResultColumnOrder GetResultColumnOrder() override;
  void SetResultColumnOrder(const TResultColumnOrder& value) override {
    FResultColumnOrder = value;
  }
  std::int32_t ScalePixels(std::int32_t pixels) override;
  void AddTemporaryFile(const std::string& path) override { FTemporaryFiles.push_back(path); }
  std::vector<std::string> GetTemporaryFiles() override { return FTemporaryFiles; }

  // True while the image list is the parameters' own.
  bool OwnsImageObjects() const { return FOwnsImageObjects; }

 private:
  void ReleaseImages();

#define HTML_DISPLAY_OPTION(Name, Type, Default) Type F##Name = Default;
#include "html/style/HTMLDisplayParams.def"
  TRef<IDisplaySegmentTypeListContainer> FDisplaySegmentTypeListContainer;
  TRef<IOBXDisplayParams> FOBXProperties;
  std::unique_ptr<TStringList> FDisplaySegmentTypePrecedence;
  TStringList* FImages = nullptr;
  bool FOwnsImageObjects = true;
  bool FForBestPractice = false;
  TRef<IHL7EI> FReportID;
  TAbnormalFlagDisplay FAbnormalFlagDisplay = TAbnormalFlagDisplay::afSeparateColumn;
  TAbnormalFlagMode FAbnormalFlagMode = TAbnormalFlagMode::afmDefault;
  TResultColumnOrder FResultColumnOrder{TResultColumn::rcUnits, TResultColumn::rcReference};
  std::vector<std::string> FTemporaryFiles;
};

// The border attribute renderers give their tables: "0".
std::string DefaultTableBorder();

// "data:image/" + the ED's subtype and ";" + its encoding, both in lower case, "," + its data.
std::string EDToImageDataURI(const TRef<IHL7ED>& ed);

}  // namespace halyard
