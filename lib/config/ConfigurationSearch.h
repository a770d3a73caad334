// The configuration search: a word index per page class built from the page's form description
// and caption, and the search that answers whether a text matches a page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/DFMParser.h"

namespace halyard {

// One page's index: entries "word=name" in the order found.
using TDFMSearchList = std::vector<std::string>;

class IDFMSearchIndexer : public virtual IInterface {
 public:
  virtual void AddIndexablePropertyName(const std::string& propertyName) = 0;
  virtual void AddIndexablePropertyNames(const std::vector<std::string>& propertyNames) = 0;
  virtual void AddIndexableObjectClass(const std::string& className) = 0;
  virtual void AddIndexableObjectClasses(const std::vector<std::string>& classNames) = 0;
  virtual void AddToIndex(TDFMSearchList& list, const std::string& value,
                          const std::string& name) = 0;
  // Parses the description registered under `className` and indexes it; false (list unchanged)
  // when there is none or it does not parse.
  virtual bool Index(TDFMSearchList& list, const std::string& className) = 0;
  // Indexes a description already in model form, such as one made from a page's controls.
  virtual void IndexObject(TDFMSearchList& list, const TRef<IDFMObject>& root) = 0;
};

class IDFMSearcher : public virtual IInterface {
 public:
  virtual bool AllowAllSearch() = 0;
  virtual void SetAllowAllSearch(bool value) = 0;
  virtual bool AllowAnySearch() = 0;
  virtual void SetAllowAnySearch(bool value) = 0;
  virtual bool Search(const TDFMSearchList& list, const std::string& searchValue,
                      std::string& value, std::string& name) = 0;
};

class IDFMSearchMap : public virtual IInterface {
 public:
  virtual int Count() = 0;
  virtual std::string GetKey(int index) = 0;
  virtual TDFMSearchList& GetList(int index) = 0;
  // Takes the list only when the key is new.
  virtual void Add(const std::string& key, std::unique_ptr<TDFMSearchList> list) = 0;
  virtual bool Exists(const std::string& key) = 0;
  virtual void Delete(const std::string& key) = 0;
  virtual bool Retrieve(const std::string& key, TDFMSearchList*& list) = 0;
};

class IConfigurationSearch : public virtual IInterface {
 public:
  virtual bool AddToIndex(const std::string& className) = 0;
  // Indexes a page's description given as a model; the class's list is made when missing.
  virtual void AddToIndex(const std::string& className, const TRef<IDFMObject>& root) = 0;
  virtual void AddToIndex(const std::string& className, const std::string& value,
                          const std::string& name) = 0;
  virtual bool Search(const std::string& className, const std::string& searchValue,
                      std::string& value, std::string& name) = 0;
  virtual bool Search(const std::string& className, const std::string& searchValue) = 0;
  virtual std::string Output() = 0;
};

TRef<IDFMSearchIndexer> NewDFMSearchIndexer();
TRef<IDFMSearcher> NewDFMSearcher();
TRef<IDFMSearchMap> NewDFMSearchMap();
TRef<IConfigurationSearch> NewConfigurationSearch();

}  // namespace halyard
