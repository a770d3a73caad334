// Reading a print spool stream record by record, with a typed view of each kind of record the
// program uses. Every size the stream states is checked against the bytes it holds before use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halyard {

class TStream;
class TMetafile;

inline constexpr std::uint32_t kEMFSpoolVersion = 0x00010000;
inline constexpr std::uint32_t kEMFSpoolHeaderSize = 16;
// A record of this size runs to the end of the stream.
inline constexpr std::uint32_t kEMFSpoolToEnd = 0x80000000;

enum TEMFSpoolRecordType : std::uint32_t {
  EMRI_METAFILE = 1,
  EMRI_ENGINE_FONT = 2,
  EMRI_DEVMODE = 3,
  EMRI_TYPE1_FONT = 4,
  EMRI_DESIGNVECTOR = 6,
  EMRI_SUBSET_FONT = 7,
  EMRI_DELTA_FONT = 8,
  EMRI_FORM_METAFILE = 9,
  EMRI_BW_METAFILE = 10,
  EMRI_BW_FORM_METAFILE = 11,
  EMRI_METAFILE_DATA = 12,
  EMRI_METAFILE_EXT = 13,
  EMRI_BW_METAFILE_EXT = 14,
};

// The font checksum: sum := sum * 257 + word over the whole little-endian words, 2 when below 2.
std::uint32_t EMFSpoolFontChecksum(const std::uint8_t* data, std::size_t length);

struct TUniversalFontId {
  std::uint32_t Checksum = 0;
  std::uint32_t Index = 0;
  static TUniversalFontId Create(std::uint32_t index, const std::uint8_t* data, std::size_t length);
  // Checksums 0, 1 and 2 stand for "not computed" and pass.
  bool Validate(const std::string& fontData) const;
};

// Base of every record view: reads its record at the stream's position, skips what it does not
// read, checks its type.
class TEMFSpool_Record {
 public:
  virtual ~TEMFSpool_Record();

 protected:
  explicit TEMFSpool_Record(TStream& stream) : FStream(&stream) {}
  // Runs ReadRecord, SkipData and Validate in that order (virtual calls need a made object).
  void Load();
  virtual void ReadRecord(TStream& stream) = 0;
  virtual void SkipData() {}
  virtual void Validate() {}
  // Bytes from the position to the stream's end.
  std::int64_t BytesLeft();

  TStream* FStream;
  std::string FMS;  // the record's own header bytes

  template <class T>
  friend std::unique_ptr<T> OpenSpoolView(TStream& stream);
};

// Makes a view of the record at the stream's position.
template <class T>
std::unique_ptr<T> OpenSpoolView(TStream& stream) {
  std::unique_ptr<T> view(new T(stream));
  view->Load();
  return view;
}

class TEMFSpool_Header : public TEMFSpool_Record {
 public:
  std::uint32_t Version() const;
  std::uint32_t HeaderSize() const;
  // The document name and the output device: empty when their offset is 0.
  std::string GetDocName() const;
  std::string GetOutput() const;

 protected:
  using TEMFSpool_Record::TEMFSpool_Record;
  void ReadRecord(TStream& stream) override;
  void Validate() override;
  template <class T>
  friend std::unique_ptr<T> OpenSpoolView(TStream& stream);

 private:
  std::string StringAt(std::uint32_t offset) const;
};

class TEMFSpool_Data_Base : public TEMFSpool_Record {
 public:
  std::uint32_t GetID() const { return FType; }
  std::uint32_t GetSize() const { return FSize; }
  std::int64_t StartPosition() const { return FStartPosition; }
  // -1 when the record holds no data.
  std::int64_t DataPosition() const { return FDataPosition; }
  // The data size, or the bytes to the stream's end for a record that runs there.
  std::int64_t DataSize() const { return FDataSize; }

 protected:
  using TEMFSpool_Record::TEMFSpool_Record;
  void ReadRecord(TStream& stream) override;
  void SkipData() override;
  // Raises EReadError "Stream read error" unless `count` more bytes from `position` lie inside
  // the record.
  void CheckInside(std::int64_t position, std::int64_t count) const;

  std::int64_t FStartPosition = 0;
  std::uint32_t FType = 0;
  std::uint32_t FSize = 0;
  std::int64_t FDataPosition = -1;
  std::int64_t FDataSize = 0;
};

class TEMFSpool_Data_PageContent : public TEMFSpool_Data_Base {
 public:
  void SaveToStream(TStream& emfStream);

 protected:
  using TEMFSpool_Data_Base::TEMFSpool_Data_Base;
  void Validate() override;
  template <class T>
  friend std::unique_ptr<T> OpenSpoolView(TStream& stream);
};

class TEMFSpool_PageOffset : public TEMFSpool_Data_Base {
 public:
  std::uint64_t Offset() const { return FOffset; }
  // Raises EIntOverflow "Arithmetic overflow" when the offset reaches before the stream.
  std::int64_t GetPageContentPosition() const;
  void SaveToMetafile(TMetafile& metafile);

 protected:
  using TEMFSpool_Data_Base::TEMFSpool_Data_Base;
  void ReadRecord(TStream& stream) override;
  template <class T>
  friend std::unique_ptr<T> OpenSpoolView(TStream& stream);

 private:
  std::uint64_t FOffset = 0;
};

class TEMFSpool_Data_Font_Engine;
class TEMFSpool_Data_Font_Subset;
class TEMFSpool_Data_Font_Delta;

class TEMFSpool_Data_Font_Definitions : public TEMFSpool_Data_Base {
 public:
  TEMFSpool_Data_Font_Engine& GetTrueType_Font();
  TEMFSpool_Data_Font_Subset& GetSubsetFont();
  TEMFSpool_Data_Font_Delta& GetDeltaFont();
  ~TEMFSpool_Data_Font_Definitions() override;

 protected:
  using TEMFSpool_Data_Base::TEMFSpool_Data_Base;
  void Validate() override;
  template <class T>
  friend std::unique_ptr<T> OpenSpoolView(TStream& stream);

 private:
  std::unique_ptr<TEMFSpool_Data_Font_Engine> FEngine;
  std::unique_ptr<TEMFSpool_Data_Font_Subset> FSubset;
  std::unique_ptr<TEMFSpool_Data_Font_Delta> FDelta;
};

class TEMFSpool_Data_FontOffset : public TEMFSpool_Data_Base {
 public:
  std::int64_t GetOffset() const { return FOffset; }
  std::int64_t GetFontDefinitionPosition() const;
  TEMFSpool_Data_Font_Definitions& GetFontDefinition();
  ~TEMFSpool_Data_FontOffset() override;

 protected:
  using TEMFSpool_Data_Base::TEMFSpool_Data_Base;
  void ReadRecord(TStream& stream) override;
  template <class T>
  friend std::unique_ptr<T> OpenSpoolView(TStream& stream);

 private:
  std::int64_t FOffset = 0;
  std::unique_ptr<TEMFSpool_Data_Font_Definitions> FDefinition;
};

class TEMFSpool_Data_Font_Engine : public TEMFSpool_Data_Base {
 public:
  std::uint32_t Type1ID() const { return FType1ID; }
  std::uint32_t FileCount() const { return static_cast<std::uint32_t>(FFileSizes.size()); }
  std::uint32_t GetFileSize(std::uint32_t index) const;
  std::int64_t GetFilePosition(std::uint32_t index) const;
  std::string GetFileContent(std::uint32_t index);
  // Raises "Invalid index" outside 0 to FileCount() - 1.
  void SaveToStream(std::uint32_t index, TStream& stream);

 protected:
  using TEMFSpool_Data_Base::TEMFSpool_Data_Base;
  void ReadRecord(TStream& stream) override;
  void Validate() override;
  template <class T>
  friend std::unique_ptr<T> OpenSpoolView(TStream& stream);

 private:
  void CheckIndex(std::uint32_t index) const;

  std::uint32_t FType1ID = 0;
  std::vector<std::uint32_t> FFileSizes;
  std::vector<std::int64_t> FFilePositions;
};

class TEMFSpool_Data_DevMode : public TEMFSpool_Data_Base {
 public:
  // The device mode's bytes; empty when the record holds none.
  const std::string& GetDevMode() const { return FDevMode; }
  std::vector<std::uint8_t> GetDevModeBytes() const;
  void SaveToStream(TStream& emfStream) const;

 protected:
  using TEMFSpool_Data_Base::TEMFSpool_Data_Base;
  void ReadRecord(TStream& stream) override;
  void Validate() override;
  template <class T>
  friend std::unique_ptr<T> OpenSpoolView(TStream& stream);

 private:
  std::string FDevMode;
};

class TEMFSpool_Data_Font_Base_DeltaOrSubset : public TEMFSpool_Data_Base {
 public:
  const TUniversalFontId& FontId() const { return FFontId; }
  const std::string& FontData() const { return FFontData; }
  std::uint32_t ComputedChecksum() const;
  void SaveToStream(TStream& stream) const;

 protected:
  using TEMFSpool_Data_Base::TEMFSpool_Data_Base;
  void ReadRecord(TStream& stream) override;
  void Validate() override;

 private:
  TUniversalFontId FFontId;
  std::string FFontData;
};

class TEMFSpool_Data_Font_Subset : public TEMFSpool_Data_Font_Base_DeltaOrSubset {
 protected:
  using TEMFSpool_Data_Font_Base_DeltaOrSubset::TEMFSpool_Data_Font_Base_DeltaOrSubset;
  void Validate() override;
  template <class T>
  friend std::unique_ptr<T> OpenSpoolView(TStream& stream);
};

class TEMFSpool_Data_Font_Delta : public TEMFSpool_Data_Font_Base_DeltaOrSubset {
 protected:
  using TEMFSpool_Data_Font_Base_DeltaOrSubset::TEMFSpool_Data_Font_Base_DeltaOrSubset;
  void Validate() override;
  template <class T>
  friend std::unique_ptr<T> OpenSpoolView(TStream& stream);
};

// Any record, with its typed views made on first use at the record's start.
class TEMFSpool_Data : public TEMFSpool_Data_Base {
 public:
  ~TEMFSpool_Data() override;
  TEMFSpool_Data_Font_Engine& GetTrueType_Font();
  TEMFSpool_Data_PageContent& GetPageContent();
  TEMFSpool_PageOffset& GetPageOffset();
  TEMFSpool_Data_FontOffset& GetFontOffSet();
  TEMFSpool_Data_DevMode& GetDeviceMode();

 protected:
  using TEMFSpool_Data_Base::TEMFSpool_Data_Base;
  template <class T>
  friend std::unique_ptr<T> OpenSpoolView(TStream& stream);

 private:
  template <class T>
  T& View(std::unique_ptr<T>& slot);

  std::unique_ptr<TEMFSpool_Data_Font_Engine> FTrueTypeFont;
  std::unique_ptr<TEMFSpool_Data_PageContent> FPageContent;
  std::unique_ptr<TEMFSpool_PageOffset> FPageOffset;
  std::unique_ptr<TEMFSpool_Data_FontOffset> FFontOffset;
  std::unique_ptr<TEMFSpool_Data_DevMode> FDeviceMode;
};

// Walks a spool stream: First, then DataRecord and Next until Eof.
class TEMFSpool {
 public:
  // Reads the header at the stream's position; raises "Invalid EMFSpool data" when it is none.
  TEMFSpool(TStream& stream, bool ownsStream);
  ~TEMFSpool();
  TEMFSpool(const TEMFSpool&) = delete;
  TEMFSpool& operator=(const TEMFSpool&) = delete;

  TEMFSpool_Header& Header() { return *FHeader; }
  void First();
  bool Eof();
  TEMFSpool_Data& DataRecord();
  void Next();
  TStream& Stream() { return *FStream; }

 private:
  TStream* FStream;
  bool FOwnsStream;
  std::int64_t FSpoolPosStart;
  std::unique_ptr<TEMFSpool_Header> FHeader;
  std::int64_t FCurrPos = 0;
  std::unique_ptr<TEMFSpool_Data> FSpoolData;
};

}  // namespace halyard
