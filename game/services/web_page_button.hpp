#pragma once
#include "platform/core/component.hpp"

namespace egg {

// Opens the maker's web page in the device's browser.
class WebPageButton final : public Component {
public:
  void reflect(Reflector& r) override;
  void redirect();
};

}  // namespace egg
