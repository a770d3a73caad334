// Reader of a program's version information in the shape of a version resource: the fixed part
// with its version numbers, the translation table and the version strings of each translation.
// On this platform it reads the version record the build puts into every program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

class TMemIniFile;

// The one translation of a version record: its strings are Australian English (the program's
// locale profile) in UTF-8 (code page 65001).
inline constexpr std::uint16_t kVersionRecordLanguage = 0x0C09;
inline constexpr std::uint16_t kVersionRecordCharset = 65001;
inline constexpr const char* kVersionRecordLanguageName = "English (Australia)";
// What the language-name call answers for any other language.
inline constexpr const char* kNeutralLanguageName = "Language Neutral";

class TVersionInfo {
 public:
  // The fixed part of a version resource; a version record fills the two versions.
  struct TFixedFileInfo {
    std::uint64_t FileVersion = 0;
    std::uint64_t ProductVersion = 0;
    std::uint32_t FileFlagsMask = 0;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOS = 0;
    std::uint32_t FileType = 0;
    std::uint32_t FileSubtype = 0;
    std::uint64_t FileDate = 0;
  };
  struct TTranslation {
    std::uint16_t Language = 0;
    std::uint16_t Charset = 0;
  };

  // Reads the version information of the program file `fileName`: the running program's from its
  // memory, any other program's from its file. A file without a version record, or one that
  // cannot be read, gives an object that is not valid.
  explicit TVersionInfo(const std::string& fileName);
  // Over the bytes of a version record as the build writes it; an empty record is none.
  static TVersionInfo FromRecord(std::string_view record);
  ~TVersionInfo();
  TVersionInfo(TVersionInfo&&) noexcept;
  TVersionInfo& operator=(TVersionInfo&&) noexcept;

  bool Valid() const { return FValid; }
  // 0 when not valid or without a fixed part. The versions hold the most significant 32 bits
  // (major << 16 | minor) above the least significant (release << 16 | build).
  std::uint64_t FileVersion() const;
  std::uint64_t ProductVersion() const;
  // The flags masked by the flag mask.
  std::uint32_t FileFlags() const;
  std::uint32_t FileType() const;
  std::uint32_t FileSubtype() const;
  std::uint32_t FileOS() const;
  std::uint64_t FileDate() const;

  int TranslationCount() const { return FTranslationCount; }
  // The identifiers and language name of a translation; an index outside the table, or any index
  // when not valid, raises EListError "List index out of bounds (<index>)".
  std::uint16_t GetLanguage(int index) const;
  std::uint16_t GetCharset(int index) const;
  std::string GetLanguageName(int index) const;

  // The value of a version string ("FileVersion") of one translation: by its index in the table
  // (raising as GetLanguage), by language and character set, or by the translation text
  // ("0c09fde9"). Empty when not found or not valid.
  std::string GetString(const std::string& key, int index) const;
  std::string GetString(const std::string& key, std::uint16_t language,
                        std::uint16_t charset) const;
  std::string GetString(const std::string& key, const std::string& translation) const;
  // The value of the first translation; empty where there is none.
  std::string DoGetString(const std::string& key) const;

 private:
  TVersionInfo() = default;
  void Read(std::string record);
  const TTranslation& Translation(int index) const;

  // The whole record: the version information's ini text, a NUL, the build description.
  std::string FVersionBuffer;
  bool FValid = false;
  std::unique_ptr<TFixedFileInfo> FFileInfo;
  std::vector<TTranslation> FTranslationTable;
  int FTranslationCount = 0;
  std::unique_ptr<TMemIniFile> FStrings;
};

}  // namespace halyard
