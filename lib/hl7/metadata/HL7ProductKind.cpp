/*
 * Keeps one process-wide, replaceable callback under a mutex and asks it at each query.
 */
#include "hl7/metadata/HL7ProductKind.h"

#include <mutex>
#include <utility>

namespace halyard {

namespace {

struct TProductAnswer {
  std::mutex Lock;
  std::function<bool()> Answer;
};

TProductAnswer& ProductAnswer() {
  static TProductAnswer answer;
  return answer;
}

}  // namespace

bool IsApplicationServerProduct() {
  // Copied under the lock but called after its release, so the callback may itself install another
  // answer without deadlock.
  std::function<bool()> answer;
  {
    std::lock_guard<std::mutex> guard(ProductAnswer().Lock);
    answer = ProductAnswer().Answer;
  }
  return answer ? answer() : false;
}

void SetApplicationServerProductAnswer(std::function<bool()> answer) {
  std::lock_guard<std::mutex> guard(ProductAnswer().Lock);
  ProductAnswer().Answer = std::move(answer);
}

}  // namespace halyard
