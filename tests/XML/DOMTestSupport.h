// The lightweight DOM tests' fixture: the library registered, one DOM, and short ways to load a
// page, read it back without its declaration line and reach the nodes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "XML/RegisterXML.h"
#include "XML/ebDOMObjects.h"

namespace halyard {

class DOMTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterXML(); }

  TRef<IebDocument> Doc() { return dom->GetDocument(); }

  // Loads the page and gives its root element.
  TRef<IebElement> Load(std::string_view text) {
    dom->SetasString(text);
    return Doc()->GetdocumentElement();
  }

  // The page text after the declaration line.
  std::string Body() {
    const std::string text = dom->GetasString();
    return text.substr(text.find('\n') + 1);
  }

  // The first element of that name below the root.
  TRef<IebElement> Find(std::string_view tagName) {
    TRef<IebNodeList> found = Doc()->getElementsByTagName(tagName);
    EXPECT_GT(found->Getlength(), 0) << tagName;
    return Supports<IebElement>(found->Getitem(0));
  }

  TRef<IebDOM> dom = NewDOM();
};

// The interface `I` of a node that must offer it.
template <class I, class T>
TRef<I> As(const TRef<T>& node) {
  TRef<I> result = Supports<I>(node);
  EXPECT_TRUE(result) << "interface missing";
  return result;
}

// Expects `call` to raise EDOMException with that code and message.
inline void ExpectDOMError(const std::function<void()>& call, std::int8_t code,
                           const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "nothing raised, expected EDOMException " << int{code} << " " << message;
  } catch (const EDOMException& e) {
    EXPECT_EQ(e.code(), code);
    EXPECT_EQ(e.Message(), message);
  }
}

// Whether two references, of whatever interfaces, are to the same object.
template <class A, class B>
bool SameObject(const TRef<A>& a, const TRef<B>& b) {
  return static_cast<IInterface*>(a.get()) == static_cast<IInterface*>(b.get());
}

}  // namespace halyard
