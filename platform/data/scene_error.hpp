#pragma once
#include <stdexcept>
#include <string>

#include "platform/core/printable.hpp"

namespace egg {

// A scene that cannot start: names the file, the JSON path and what was expected there. Keys and
// values of the file show in the message escaped, as printable() writes them.
class SceneError : public std::runtime_error {
public:
  SceneError(std::string file, std::string jsonPath, std::string what)
      : std::runtime_error(printable(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + what)),
        file_(std::move(file)),
        path_(std::move(jsonPath)) {}
  const std::string& file() const { return file_; }
  const std::string& jsonPath() const { return path_; }

private:
  std::string file_, path_;
};

}  // namespace egg
