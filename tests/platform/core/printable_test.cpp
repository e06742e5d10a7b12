// Text as messages show it: control characters and stray bytes escaped, everything else kept.
#include "platform/core/printable.hpp"

#include <gtest/gtest.h>

namespace egg {
namespace {

TEST(Printable, ControlCharactersAndStrayBytesAreEscaped) {
  const struct {
    std::string text;
    std::string shown;
    bool control;  // a C0 control character or DEL
  } cases[] = {
      {"plain/path-1.json", "plain/path-1.json", false},
      {"", "", false},
      {"a\nb\tc\rd", "a\\x0Ab\\x09c\\x0Dd", true},
      {"\x1B]0;pwned\x07", "\\x1B]0;pwned\\x07", true},  // a terminal title sequence
      {std::string("nul\0in", 6), "nul\\x00in", true},
      {"del\x7F", "del\\x7F", true},
      {"\xC2\x9B"
       "2J",
       "\\xC2\\x9B2J", false},  // C1 control sequence introducer, encoded
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xA5\x9A", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xA5\x9A", false},
      {"bad\xFF", "bad\\xFF", false},
      {"cut\xE2\x82", "cut\\xE2\\x82", false},
      {"overlong\xC0\xAF", "overlong\\xC0\\xAF", false},
      {"surrogate\xED\xA0\x80", "surrogate\\xED\\xA0\\x80", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(printable(c.text), c.shown);
    EXPECT_EQ(hasControlCharacter(c.text), c.control);
  }
}

}  // namespace
}  // namespace egg
