/*
 * Changes environment variables through set() and undoes the changes in the destructor, from a
 * list of earlier values.
 */
#pragma once
#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace egg::test {

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvOverride {
public:
  EnvOverride() = default;
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;
  void set(const char* name, std::optional<std::string> value) {
    const char* old = std::getenv(name);
    // Copied before apply() runs, since setenv may invalidate the pointer from getenv; nullopt
    // records that the variable was unset.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    apply(name, value);
  }
  ~EnvOverride() {
    // Newest first: if A was 1 and is set to 2, then 3, undoing restores 2, then 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first.c_str(), it->second);
  }

private:
  static void apply(const char* name, const std::optional<std::string>& v) {
    if (v) {
      ::setenv(name, v->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace egg::test
