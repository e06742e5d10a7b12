#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace egg::test {

// A fresh data folder per test, removed afterwards.
class TempFolder {
public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "eggspire-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

}  // namespace egg::test
