// Display segments: one display form of a message after rendering (atomic data, HTML, PDF, RTF,
// images, text) with its kind, names, HTML and the images that HTML refers to; and the list a
// preview keeps them in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IDisplaySegment : public virtual IInterface {
 public:
  // The code of the display kind ("ATOMIC", "HTML", "PDF", ...).
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& value) = 0;
  // The caption of the display kind ("Basic", "HTML", "PDF", ...).
  virtual std::string GetDisplayName() = 0;
  virtual void SetDisplayName(const std::string& value) = 0;
  virtual TDisplaySegmentType GetDisplaySegmentType() = 0;
  virtual void SetDisplaySegmentType(TDisplaySegmentType value) = 0;
  virtual std::string GetHTML() = 0;
  virtual void SetHTML(const std::string& value) = 0;
  // The names of the images the HTML refers to, each with its image as a TStream object that
  // the segment owns (or none).
  virtual TStringList& GetImages() = 0;
  virtual bool GetIsAPUTSDisplay() = 0;
  virtual bool GetIsIdealisedDisplay() = 0;
  virtual void SetIsAPUTSDisplay(bool value) = 0;
  virtual void SetIsIdealisedDisplay(bool value) = 0;
};

// Made empty, of kind dstOther; its creator fills it. Destroying it frees the stream of every
// image entry, from the last entry to the first.
class TDisplaySegment : public TebInterfacedObject, public virtual IDisplaySegment {
 public:
  TDisplaySegment() = default;
  ~TDisplaySegment() override;
  TDisplaySegment(const TDisplaySegment&) = delete;
  TDisplaySegment& operator=(const TDisplaySegment&) = delete;

  std::string GetName() override { return FName; }
  void SetName(const std::string& value) override { FName = value; }
  std::string GetDisplayName() override { return FDisplayName; }
  void SetDisplayName(const std::string& value) override { FDisplayName = value; }
  TDisplaySegmentType GetDisplaySegmentType() override { return FDisplaySegmentType; }
  void SetDisplaySegmentType(TDisplaySegmentType value) override { FDisplaySegmentType = value; }
  std::string GetHTML() override { return FHTML; }
  void SetHTML(const std::string& value) override { FHTML = value; }
  TStringList& GetImages() override { return FImages; }
  bool GetIsAPUTSDisplay() override { return FIsAPUTSDisplay; }
  bool GetIsIdealisedDisplay() override { return FIsIdealisedDisplay; }
  void SetIsAPUTSDisplay(bool value) override { FIsAPUTSDisplay = value; }
  void SetIsIdealisedDisplay(bool value) override { FIsIdealisedDisplay = value; }

 private:
  std::string FName;
  std::string FDisplayName;
  TDisplaySegmentType FDisplaySegmentType = TDisplaySegmentType::dstOther;
  std::string FHTML;
  TStringList FImages;
  bool FIsAPUTSDisplay = false;
  bool FIsIdealisedDisplay = false;
};

class IDisplaySegmentList : public virtual IInterface {
 public:
  virtual std::int32_t GetCount() = 0;
  // A position outside the list raises EListError.
  virtual TRef<IDisplaySegment> GetDisplaySegment(std::int32_t index) = 0;
  virtual void Clear() = 0;
  // Appends and returns the new position.
  virtual std::int32_t Add(const TRef<IDisplaySegment>& displaySegment) = 0;
};

// Holds its segments by counted reference, in the order they were added.
class TDisplaySegmentList : public TebInterfacedObject, public virtual IDisplaySegmentList {
 public:
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FSegments.size()); }
  TRef<IDisplaySegment> GetDisplaySegment(std::int32_t index) override;
  void Clear() override { FSegments.clear(); }
  std::int32_t Add(const TRef<IDisplaySegment>& displaySegment) override;

 private:
  std::vector<TRef<IDisplaySegment>> FSegments;
};

}  // namespace halyard
