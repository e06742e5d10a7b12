#include "platform/net/curl_library.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace egg {
namespace {

constexpr const char* kSkip = "GNUTLS_NO_IMPLICIT_INIT";

// Each case runs in a process of its own, started afresh, where nothing has loaded libcurl yet.
class CurlLibraryDeathTest : public testing::Test {
protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CurlLibraryDeathTest, LoadedBeforeThreadsSkipsGnutlsStartAndLeavesNoVariable) {
  if (std::getenv(kSkip)) GTEST_SKIP() << "the variable is set from outside";
  EXPECT_EXIT(
      {
        std::string why;
        if (!loadCurlBeforeThreads(&why)) {
          std::fprintf(stderr, "%s\n", why.c_str());
          std::exit(1);
        }
        std::exit(gnutlsStartSkipped() && !std::getenv(kSkip) && curlLibrary() ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(CurlLibraryDeathTest, AValueTheUserGaveIsLeftAsItWas) {
  EXPECT_EXIT(
      {
        setenv(kSkip, "0", 1);
        loadCurlBeforeThreads();
        const char* left = std::getenv(kSkip);
        std::exit(!gnutlsStartSkipped() && left && std::string(left) == "0" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(CurlLibraryDeathTest, LoadedAtFirstUseStillServes) {
  EXPECT_EXIT(
      {
        const CurlLibrary* curl = curlLibrary();
        CURL* easy = curl ? curl->easyInit() : nullptr;
        if (easy) curl->easyCleanup(easy);
        // Too late to keep GnuTLS idle once the library is in.
        std::exit(easy && loadCurlBeforeThreads() && !gnutlsStartSkipped() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace egg
