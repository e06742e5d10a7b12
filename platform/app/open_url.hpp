#pragma once
#include <string>
#include <vector>

namespace egg {

// Hands addresses to the device's handler for them (the browser, the app store). The address
// goes to SDL_OpenURL as it is, never through a shell, so no text in it can become a command.
// Headless runs open nothing: they only keep the addresses, for the report and the tests.
class AddressOpener {
public:
  explicit AddressOpener(bool forReal) : forReal_(forReal) {}

  // False, with the reason logged, when the device has no handler or the address is empty.
  bool open(const std::string& address);
  const std::vector<std::string>& opened() const { return opened_; }

private:
  bool forReal_;
  std::vector<std::string> opened_;
};

}  // namespace egg
