// An archetype document: archetypes in document order, found by identifier without regard to
// letter case, read and written as XML (files, strings, streams) and as JSON in its two forms.
#pragma once

#include <memory>
#include <string>

#include "archetype/ArchetypeModelBase.h"
#include "core/StringList.h"
#include "core/ebInterface.h"
#include "json/JSONText.h"

namespace halyard {

class TStream;
class TXMLDoc;
class TXMLNode;

// {649E47CA-3E48-4654-B3F3-80E88163E3AF}
class IArchetypeCollection : public virtual IInterface {
 public:
  // Position errors raise the string list's index error.
  virtual TArchetype* GetArchetype(int index) = 0;
  // A new, empty archetype of this document appended under the key `archetypeID`; its own
  // identifier stays empty until the caller sets it.
  virtual TArchetype* Add(const std::string& archetypeID) = 0;
  // The document takes ownership; the key is the archetype's identifier trimmed.
  virtual void AddArchetype(std::unique_ptr<TArchetype> archetype) = 0;
  // At 0..count.
  virtual void InsertArchetype(int index, std::unique_ptr<TArchetype> archetype) = 0;
  // The archetype alone as a complete document text.
  virtual std::string ArchetypeAsString(int index) = 0;
  // The first archetype whose key equals the identifier without regard to case; null when none.
  virtual TArchetype* ArchetypeByName(const std::string& archetypeID) = 0;
  virtual int ArchetypeIndex(const std::string& archetypeID) = 0;
  virtual int ArchetypeIndex(const TArchetype* archetype) = 0;
  // Frees every archetype; the file name and the follow-links flag stay.
  virtual void clear() = 0;
  // A new document of read-only copies: all archetypes without a selection, else those whose
  // identifier the selection holds (its own comparison).
  virtual TRef<IArchetypeCollection> Clone(const TStringList* selectedArchetypeIDs) = 0;
  virtual int count() = 0;
  virtual void DeleteArchetype(int index) = 0;
  virtual void DeleteArchetype(const TArchetype* archetype) = 0;
  // MD5 of the UTF-8 text of SaveToString, 32 lower-case hex digits.
  virtual std::string FileHash() = 0;
  virtual std::string GetFilename() = 0;
  virtual bool GetFollowLinks() = 0;
  // Loading appends to what the document holds; an error of the XML or JSON model passes on
  // unchanged, and archetypes read before it (and the one being read) stay.
  virtual void LoadFromFile(const std::string& fileName) = 0;
  virtual void LoadFromJSON(const TRef<IJSONText>& jsonText, TArchetypeJSONFormat format,
                            const std::string& fileName) = 0;
  virtual void LoadFromStream(TStream& xmlStream) = 0;
  virtual void LoadFromString(const std::string& xmlArchetype, const std::string& fileName) = 0;
  virtual void LoadFromXML(TXMLDoc& xmlDoc, const std::string& fileName) = 0;
  virtual void ReadFromXML(TXMLNode* node) = 0;
  // UTF-8 with a declaration, replacing the file whole.
  virtual void SaveToFile(const std::string& fileName) = 0;
  virtual void SaveToJSON(const TRef<IJSONText>& jsonText, TArchetypeJSONFormat format) = 0;
  virtual std::string SaveToString() = 0;
  virtual void SaveToXML(TXMLDoc& xmlDoc) = 0;
  virtual void WriteToXML(TXMLNode* node) = 0;
  virtual void SetFilename(const std::string& value) = 0;
  virtual void SetFollowLinks(bool value) = 0;
};

class TArchetypeCollection : public TebInterfacedObject, public virtual IArchetypeCollection {
 public:
  TArchetypeCollection();
  ~TArchetypeCollection() override;

  static TRef<IArchetypeCollection> Create();

  TArchetype* GetArchetype(int index) override;
  TArchetype* Add(const std::string& archetypeID) override;
  void AddArchetype(std::unique_ptr<TArchetype> archetype) override;
  void InsertArchetype(int index, std::unique_ptr<TArchetype> archetype) override;
  std::string ArchetypeAsString(int index) override;
  TArchetype* ArchetypeByName(const std::string& archetypeID) override;
  int ArchetypeIndex(const std::string& archetypeID) override;
  int ArchetypeIndex(const TArchetype* archetype) override;
  void clear() override;
  TRef<IArchetypeCollection> Clone(const TStringList* selectedArchetypeIDs) override;
  int count() override { return FArchetypes.Count(); }
  void DeleteArchetype(int index) override;
  void DeleteArchetype(const TArchetype* archetype) override;
  std::string FileHash() override;
  std::string GetFilename() override { return FFilename; }
  bool GetFollowLinks() override { return FFollowLinks; }
  void LoadFromFile(const std::string& fileName) override;
  void LoadFromJSON(const TRef<IJSONText>& jsonText, TArchetypeJSONFormat format,
                    const std::string& fileName) override;
  void LoadFromStream(TStream& xmlStream) override;
  void LoadFromString(const std::string& xmlArchetype, const std::string& fileName) override;
  void LoadFromXML(TXMLDoc& xmlDoc, const std::string& fileName) override;
  void ReadFromXML(TXMLNode* node) override;
  void SaveToFile(const std::string& fileName) override;
  void SaveToJSON(const TRef<IJSONText>& jsonText, TArchetypeJSONFormat format) override;
  std::string SaveToString() override;
  void SaveToXML(TXMLDoc& xmlDoc) override;
  void WriteToXML(TXMLNode* node) override;
  void SetFilename(const std::string& value) override { FFilename = value; }
  void SetFollowLinks(bool value) override { FFollowLinks = value; }

 private:
  // A new archetype of this document, appended under its identifier once `read` has run, also
  // when `read` raises.
  template <class F>
  void ReadArchetype(F&& read);

  // Keys with the owned archetypes as objects.
  TStringList FArchetypes;
  std::string FFilename;
  bool FFollowLinks = false;
};

}  // namespace halyard
