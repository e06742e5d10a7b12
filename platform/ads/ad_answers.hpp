#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/handle.hpp"

namespace egg {

// The answers an ad service owes, each kept with its listener's life token until the service's
// next advance; an answer to a listener that has gone by then is dropped.
class AdAnswers {
public:
  void add(LifeView guard, std::function<void()> call) { due_.push_back({std::move(call), std::move(guard)}); }

  // Answers may start more work (a load after a finished show): only what is due now is delivered.
  void deliver() {
    std::vector<Answer> now;
    now.swap(due_);
    for (Answer& a : now)
      if (!a.guard.expired()) a.call();
  }

private:
  struct Answer {
    std::function<void()> call;
    LifeView guard;
  };
  std::vector<Answer> due_;
};

}  // namespace egg
