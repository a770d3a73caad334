// What one result group (one patient, one OBR and its OBX segments) is made of: the editing
// analysis tells whether order entry can open it and where its free text, RTF or HTML display,
// images, signature and archetype entries sit; the image analysis finds the run of images (title,
// image, comment each). Both match the group's OBX identifiers ("identifier^coding system", one
// item per OBX) against the built-in EDITING_ANALYSIS and IMAGELIST structures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IMESSAGE_ORX;
class TRootNode;

using TORXMessageTypes = TEnumSet<TORXMessageType>;

class IHL7ImageAnalysis : public virtual IInterface {
 public:
  // Last OBX index of the image run; -1 when none.
  virtual std::int32_t GetEndOBX() = 0;
  // OBX indexes of the parts of image ImageIndex in the last read; -1 when absent.
  virtual std::int32_t CommentOBXIndex() = 0;
  virtual bool ContainsImages(const TRef<IMESSAGE_ORX>& orx) = 0;
  // Through the installed result-message access: true when the first group of some message of
  // the text holds an image run.
  virtual bool ContainsImages(const std::string& hl7Message) = 0;
  virtual std::int32_t GetImageIndex() = 0;
  // First OBX index of the image run; -1 when none.
  virtual std::int32_t GetStartOBX() = 0;
  virtual std::int32_t ImageCount() = 0;
  virtual std::int32_t ImageOBXIndex() = 0;
  // Which image the index operations address, 0 for the first; no read changes it.
  virtual void SetImageIndex(std::int32_t value) = 0;
  virtual bool StructureContainsImages(const TStringList& codeList) = 0;
  virtual std::int32_t TitleOBXIndex() = 0;
};

class IORXEditingAnalysis : public virtual IInterface {
 public:
  virtual std::int32_t GetFreeTextIndex() = 0;
  virtual bool ContainsArchetype() = 0;
  virtual bool ContainsFreetext() = 0;
  virtual bool ContainsHTML() = 0;
  virtual bool ContainsImages() = 0;
  virtual bool ContainsRTF() = 0;
  virtual bool ContainsSignature() = 0;
  // Archetype references of the groups read since the analysis was made or last cleared.
  virtual const TStringList& GetArchetypes() = 0;
  virtual std::int32_t GetHTMLIndex() = 0;
  virtual TRef<IHL7ImageAnalysis> GetImageAnalysis() = 0;
  virtual std::int32_t GetImageCount() = 0;
  virtual std::int32_t GetPKISignatureIndex() = 0;
  virtual std::int32_t GetRTFIndex() = 0;
  virtual std::int32_t GetSignatureHeaderIndex() = 0;
  // Images only, or images and a signature.
  virtual bool JustImages() = 0;
  virtual TORXMessageTypes MessageProperties() = 0;
  // Whether the group can be edited in the rich-text editor.
  virtual bool ORXSuitableForQDWord() = 0;
  // The first group of message `messageIndex` of the text, through the installed result-message
  // access; false for an index outside the text's messages.
  virtual bool ReadMessage(const std::string& hl7Message, std::int32_t messageIndex) = 0;
  // True when the whole group matches the editing structure; otherwise the group's OBX segments
  // are scanned one by one for the displays, the signature and archetype entries.
  virtual bool ReadORX(const TRef<IMESSAGE_ORX>& orx) = 0;
  // Matches a list of items without image analysis or scan.
  virtual bool ReadStructureList(const TStringList& list) = 0;
};

class THL7ImageAnalysis : public TebInterfacedObject, public virtual IHL7ImageAnalysis {
 public:
  THL7ImageAnalysis();
  ~THL7ImageAnalysis() override;

  // Forgets the last read; ImageIndex stays.
  void Clear();

  std::int32_t GetEndOBX() override { return FEndOBX; }
  std::int32_t CommentOBXIndex() override;
  bool ContainsImages(const TRef<IMESSAGE_ORX>& orx) override;
  bool ContainsImages(const std::string& hl7Message) override;
  std::int32_t GetImageIndex() override { return FImageIndex; }
  std::int32_t GetStartOBX() override { return FStartOBX; }
  std::int32_t ImageCount() override;
  std::int32_t ImageOBXIndex() override;
  void SetImageIndex(std::int32_t value) override { FImageIndex = value; }
  bool StructureContainsImages(const TStringList& codeList) override;
  std::int32_t TitleOBXIndex() override;

 private:
  bool FindImageRun();
  std::int32_t ImagePartIndex(const char* part);

  std::int32_t FEndOBX = -1;
  std::int32_t FImageIndex = 0;
  TStringList FSL;
  std::unique_ptr<TRootNode> FMap;
  std::int32_t FStartOBX = -1;
};

class THL7ORXEditingAnalysis : public TebInterfacedObject, public virtual IORXEditingAnalysis {
 public:
  THL7ORXEditingAnalysis();
  ~THL7ORXEditingAnalysis() override;

  // Forgets the last read, the archetype list included.
  void Clear();

  std::int32_t GetFreeTextIndex() override;
  bool ContainsArchetype() override { return FFirstArchetypeIndex != -1; }
  bool ContainsFreetext() override { return GetFreeTextIndex() != -1; }
  bool ContainsHTML() override { return FHTMLIndex != -1; }
  bool ContainsImages() override;
  bool ContainsRTF() override { return FRTFIndex != -1; }
  bool ContainsSignature() override { return FSignatureStart != -1; }
  const TStringList& GetArchetypes() override { return FArchetypes; }
  std::int32_t GetHTMLIndex() override { return FHTMLIndex; }
  TRef<IHL7ImageAnalysis> GetImageAnalysis() override { return FImageAnalysis; }
  std::int32_t GetImageCount() override;
  std::int32_t GetPKISignatureIndex() override;
  std::int32_t GetRTFIndex() override { return FRTFIndex; }
  std::int32_t GetSignatureHeaderIndex() override { return FSignatureStart; }
  bool JustImages() override;
  TORXMessageTypes MessageProperties() override;
  bool ORXSuitableForQDWord() override;
  bool ReadMessage(const std::string& hl7Message, std::int32_t messageIndex) override;
  bool ReadORX(const TRef<IMESSAGE_ORX>& orx) override;
  bool ReadStructureList(const TStringList& list) override;

 private:
  bool MatchStructure();
  void ScanOBXSegments(const TRef<IMESSAGE_ORX>& orx);

  TStringList FArchetypes;
  TRef<IHL7ImageAnalysis> FImageAnalysis;
  TStringList FSL;
  std::unique_ptr<TRootNode> FMap;
  std::int32_t FRTFIndex = -1;
  std::int32_t FSignatureStart = -1;
  std::int32_t FFirstArchetypeIndex = -1;
  std::int32_t FHTMLIndex = -1;
  bool FSimpleScheme = false;
  bool FFreeTextAtStart = false;
};

TRef<IORXEditingAnalysis> CreateORXEditingAnalysis();
TRef<IHL7ImageAnalysis> CreateImageAnalysis();

}  // namespace halyard
