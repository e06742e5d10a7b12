/*
 * Numbers each service type in order of first use, starting at 0, and throws std::logic_error for
 * a missing one.
 */
#include "platform/core/services.hpp"

#include <atomic>
#include <stdexcept>
#include <string>

namespace egg {

size_t Services::nextId() {
  static std::atomic<size_t> next{0};
  return next++;
}

void Services::missing(const char* type) {
  throw std::logic_error(std::string("no service of type ") + type + " is provided");
}

}  // namespace egg
