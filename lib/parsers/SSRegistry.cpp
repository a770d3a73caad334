/*
 * Holds four name-keyed maps, two of table views and two of factories, behind one reader-writer
 * lock. Registration goes through Put, which takes the lock exclusively; look-ups go through Get,
 * which shares it and copies the entry out. The Create functions then call the copied factory, so
 * a class must be registered before it is created by name.
 */
#include "parsers/SSRegistry.h"

#include <map>
#include <shared_mutex>

#include "parsers/SSException.h"
#include "parsers/SSLex.h"
#include "parsers/SSYacc.h"

namespace halyard {

namespace {

// The table maps own nothing: a registered view must stay alive as long as it can be looked up.
struct TRegistry {
  std::shared_mutex lock;
  std::map<std::string, const grammar::TLexTableView*> lexTables;
  std::map<std::string, const grammar::TYaccTableView*> yaccTables;
  std::map<std::string, TLexClassFactory> lexClasses;
  std::map<std::string, TYaccClassFactory> yaccClasses;
};

// Built on first use, so a registration made during another file's static initialisation still
// finds constructed maps.
TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

template <class Map, class Value>
void Put(Map& map, const std::string& name, Value value) {
  std::unique_lock guard(Registry().lock);
  map[name] = std::move(value);
}

// Returns a copy because the entry may be replaced once the lock is released. A missing name gives
// a null pointer or an empty function.
template <class Map>
typename Map::mapped_type Get(Map& map, const std::string& name) {
  std::shared_lock guard(Registry().lock);
  auto found = map.find(name);
  return found == map.end() ? typename Map::mapped_type() : found->second;
}

}  // namespace

void RegisterLexTable(const std::string& resourceName, const grammar::TLexTableView* table) {
  Put(Registry().lexTables, resourceName, table);
}
void RegisterYaccTable(const std::string& resourceName, const grammar::TYaccTableView* table) {
  Put(Registry().yaccTables, resourceName, table);
}
const grammar::TLexTableView* FindLexTable(const std::string& resourceName) {
  return Get(Registry().lexTables, resourceName);
}
const grammar::TYaccTableView* FindYaccTable(const std::string& resourceName) {
  return Get(Registry().yaccTables, resourceName);
}
void RegisterLexClass(const std::string& className, TLexClassFactory factory) {
  Put(Registry().lexClasses, className, std::move(factory));
}
void RegisterYaccClass(const std::string& className, TYaccClassFactory factory) {
  Put(Registry().yaccClasses, className, std::move(factory));
}
void RegisterTableLexClass(const std::string& className) {
  RegisterLexClass(className, [](SSLexConsumer* consumer, SSLexTable& table) {
    return std::make_unique<SSLex>(consumer, table);
  });
}

std::unique_ptr<SSLex> CreateLexClass(const std::string& className, SSLexConsumer* consumer, SSLexTable& table) {
  // The lock is already released when the factory runs, so a factory may use the registry itself
  // without deadlock.
  TLexClassFactory factory = Get(Registry().lexClasses, className);
  if (!factory) throw SSException(TSSErrorKind::ssLexClassNotFound, {className});
  return factory(consumer, table);
}

std::unique_ptr<SSYacc> CreateYaccClass(const std::string& className, SSYaccTable& table) {
  TYaccClassFactory factory = Get(Registry().yaccClasses, className);
  if (!factory) throw SSException(TSSErrorKind::ssYaccClassNotFound, {className});
  return factory(table);
}

}  // namespace halyard
