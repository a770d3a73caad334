// The class library's ini files: the abstract ini file with its typed-value conventions, and the
// in-memory ini file that loads and saves a text file of sections and name=value lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/Component.h"

namespace halyard {

class TStringList;
using TDateTime = double;

// A store of named sections holding named keys with text values. The typed operations keep the
// class library's conventions on top of ReadString and WriteString: Booleans are written "1" and
// "0" and read as integers (not 0 is true); integers are decimal, or hexadecimal after "0x" (any
// case); floats, dates and times are written and parsed with the process's format settings.
// A typed read returns the default when the key is absent or its text does not convert.
class TCustomIniFile : public TObject {
 public:
  explicit TCustomIniFile(std::string fileName);
  ~TCustomIniFile() override;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }

  // True when the section holds at least one key.
  virtual bool SectionExists(const std::string& section);
  virtual std::string ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) = 0;
  virtual void WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) = 0;
  virtual int ReadInteger(const std::string& section, const std::string& ident, int defaultValue);
  virtual void WriteInteger(const std::string& section, const std::string& ident, int value);
  virtual bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue);
  virtual void WriteBool(const std::string& section, const std::string& ident, bool value);
  virtual TDateTime ReadDate(const std::string& section, const std::string& name,
                             TDateTime defaultValue);
  virtual TDateTime ReadDateTime(const std::string& section, const std::string& name,
                                 TDateTime defaultValue);
  virtual double ReadFloat(const std::string& section, const std::string& name,
                           double defaultValue);
  virtual TDateTime ReadTime(const std::string& section, const std::string& name,
                             TDateTime defaultValue);
  virtual void WriteDate(const std::string& section, const std::string& name, TDateTime value);
  virtual void WriteDateTime(const std::string& section, const std::string& name, TDateTime value);
  virtual void WriteFloat(const std::string& section, const std::string& name, double value);
  virtual void WriteTime(const std::string& section, const std::string& name, TDateTime value);
  // Adds the section's key names to `strings`.
  virtual void ReadSection(const std::string& section, TStringList& strings) = 0;
  // Adds every section name.
  virtual void ReadSections(TStringList& strings) = 0;
  // Adds one "key=value" line per key of the section.
  virtual void ReadSectionValues(const std::string& section, TStringList& strings) = 0;
  virtual void EraseSection(const std::string& section) = 0;
  virtual void DeleteKey(const std::string& section, const std::string& ident) = 0;
  // Makes pending changes durable.
  virtual void UpdateFile() = 0;
  virtual bool ValueExists(const std::string& section, const std::string& ident);

 protected:
  void SetFileName(std::string fileName) { FFileName = std::move(fileName); }

 private:
  std::string FFileName;
};

// The class library's integer reading of an ini value: decimal, or hexadecimal after "0x".
int IniStrToIntDef(const std::string& text, int defaultValue);

// An ini file held in memory. Section and key names compare without regard to the case of ASCII
// letters, keep the spelling of their first write and keep their order. It is loaded from its
// file (when that exists) at construction and written back only by UpdateFile. Not thread-safe.
class TMemIniFile : public TCustomIniFile {
 public:
  // Without a file name the object is a plain in-memory store.
  explicit TMemIniFile(const std::string& fileName = std::string());
  ~TMemIniFile() override;

  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override;
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override;
  void ReadSection(const std::string& section, TStringList& strings) override;
  void ReadSections(TStringList& strings) override;
  void ReadSectionValues(const std::string& section, TStringList& strings) override;
  void EraseSection(const std::string& section) override;
  void DeleteKey(const std::string& section, const std::string& ident) override;
  bool ValueExists(const std::string& section, const std::string& ident) override;
  // Writes the content to the file (UTF-8); nothing without a file name.
  void UpdateFile() override;

  void Clear();
  // The content as ini lines: "[section]", its "key=value" lines and one empty line per section.
  void GetStrings(TStringList& list) const;
  // Replaces the content with the sections and keys of ini lines: blank lines and lines starting
  // with ";" are skipped, lines before the first section are ignored, blanks around a section
  // name and around the "=" of a key line are dropped. A repeated section continues the first.
  void SetStrings(const TStringList& list);
  // SetStrings from ini text; a byte-order mark is honoured, other text is read as UTF-8 when it
  // is valid UTF-8 and as Windows-1252 otherwise.
  void SetText(const std::string& bytes);
  // The lines that are not blank and that the last SetStrings (or load) skipped: comments and
  // lines before the first section, which GetStrings does not give back.
  std::size_t LinesLeftOut() const { return FLinesLeftOut; }
  // Takes another file name; with `reload` the content is read anew from that file (a missing
  // file leaves the object empty).
  void Rename(const std::string& fileName, bool reload);

 private:
  struct TKey {
    std::string Name;
    std::string Value;
  };
  struct TSection {
    std::string Name;
    std::vector<TKey> Keys;
  };
  TSection* FindSection(const std::string& section);
  TSection& AddSection(const std::string& section);
  TKey* FindKey(const std::string& section, const std::string& ident);
  void LoadValues();

  std::vector<TSection> FSections;
  std::size_t FLinesLeftOut = 0;
};

}  // namespace halyard
