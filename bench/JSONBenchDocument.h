// The generated JSON document of the JSON and BJSON benchmarks.
#pragma once

#include <random>
#include <string>

namespace halyard {

// Records of objects, arrays, numbers and ASCII and non-ASCII strings until `size` bytes.
inline std::string MakeDocument(std::size_t size) {
  std::mt19937 random(42);
  const char* words[] = {"alpha", "beta", "gamma", "Zürich", "café", "naïve €", "delta\\n",
                         "epsilon \\\"quoted\\\"", "日本語", "omega"};
  std::string text = "[";
  for (int record = 0; text.size() < size; ++record) {
    if (record > 0) text += ",\n";
    text += "{\"id\":" + std::to_string(record) + ",\"name\":\"" + words[random() % 10] + " " +
            words[random() % 10] + "\",\"score\":" + std::to_string(random() % 100000) + "." +
            std::to_string(random() % 1000) + ",\"ratio\":-" + std::to_string(random() % 9) +
            ".5e-3,\"active\":" + (random() % 2 ? "true" : "false") +
            ",\"tags\":[\"" + words[random() % 10] + "\",\"" + words[random() % 10] +
            "\",null],\"nested\":{\"a\":" + std::to_string(random() % 1000) +
            ",\"b\":[1,2,3,{\"c\":\"" + words[random() % 10] + "\"}]}}";
  }
  return text + "]";
}

}  // namespace halyard
