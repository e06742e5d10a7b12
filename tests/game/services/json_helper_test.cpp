// Cutting JSON objects out of a text by key: what matches, what the brace counting returns, and
// the errors for bad keys, runaway searches and texts that end too soon.
#include "game/services/json_helper.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "platform/net/text_pattern.hpp"

namespace egg {
namespace {

using Texts = std::vector<std::string>;

struct ObjectCase {
  const char* what;
  std::string key;
  std::string text;
  std::optional<std::string> first;  // GetJsonObject
  std::optional<Texts> all;          // GetJsonObjects
};

TEST(JsonHelper, ObjectsUnderAKey) {
  const std::string nbsp = "\xC2\xA0";
  const ObjectCase cases[] = {
      {"nested object is returned whole", "player",
       R"({"player": {"name": "egg", "stats": {"hp": 3, "buffs": {}}}, "level": 2})",
       R"({"name": "egg", "stats": {"hp": 3, "buffs": {}}})",
       Texts{R"({"name": "egg", "stats": {"hp": 3, "buffs": {}}})"}},
      {"key twice: first, then both in order", "item", R"([{"item": {"id": 1}}, {"item": {"id": 2}}])", R"({"id": 1})",
       Texts{R"({"id": 1})", R"({"id": 2})"}},
      {"same key nested: outer first, inner after", "node", R"({"node": {"node": {"v": 1}, "w": 2}})",
       R"({"node": {"v": 1}, "w": 2})", Texts{R"({"node": {"v": 1}, "w": 2})", R"({"v": 1})"}},
      {"number under the key", "item", R"({"item": 5})", std::nullopt, std::nullopt},
      {"array under the key", "item", R"({"item": [{"id": 1}]})", std::nullopt, std::nullopt},
      {"white space and line breaks", "item", "{\"item\" \r\n\t:\n   {\"id\":1}}", R"({"id":1})", Texts{R"({"id":1})"}},
      {"Unicode white space", "item", "{\"item\"" + nbsp + ":" + nbsp + "{\"id\":1}}", R"({"id":1})",
       Texts{R"({"id":1})"}},
      {"closing brace in a string cuts the object", "msg", R"({"msg": {"text": "a } b", "n": 1}})", R"({"text": "a })",
       Texts{R"({"text": "a })"}},
      {"opening brace in a string swallows the rest", "msg", R"({"msg": {"t": "{"}, "x": {}})",
       R"({"t": "{"}, "x": {}})", Texts{R"({"t": "{"}, "x": {}})"}},
      {"key must be quoted", "item", R"({item: {"id": 1}})", std::nullopt, std::nullopt},
      {"key is matched whole between its quotes", "tem", R"({"item": {"id": 1}})", std::nullopt, std::nullopt},
      {"pattern characters in the key act as syntax", "it.m", R"({"item": {"a": 1}, "itxm": {"b": 2}})", R"({"a": 1})",
       Texts{R"({"a": 1})", R"({"b": 2})"}},
      {"alternation in the key", "(coin|egg)", R"({"egg": {"n": 2}, "coin": {"n": 5}})", R"({"n": 2})",
       Texts{R"({"n": 2})", R"({"n": 5})"}},
      {"a bare brace in the key is literal", "a{b", R"({"a{b": {"ok": true}})", R"({"ok": true})",
       Texts{R"({"ok": true})"}},
      {"non-ASCII key and values come back intact", "名前", R"({"名前": {"ä": "€🥚"}})", R"({"ä": "€🥚"})",
       Texts{R"({"ä": "€🥚"})"}},
      {"empty text", "item", "", std::nullopt, std::nullopt},
      {"invalid UTF-8 in the text is stepped over", "item", "{\"\xFF\": 1, \"item\": {\"a\": \"\xC3\"}}",
       "{\"a\": \"\xC3\"}", Texts{"{\"a\": \"\xC3\"}"}},
  };
  for (const ObjectCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JsonHelper::GetJsonObject(c.text, c.key), c.first);
    EXPECT_EQ(JsonHelper::GetJsonObjects(c.text, c.key), c.all);
  }
}

TEST(JsonHelper, ElementsOfAnArrayOfObjects) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<Texts> elements;
  };
  const Case cases[] = {
      {"three objects", R"({"items": [ {"a": 1}, {"b": {"c": 2}}, {"d": [3]} ], "more": [{"e": 4}]})",
       Texts{R"({"a": 1})", R"({"b": {"c": 2}})", R"({"d": [3]})"}},
      {"line breaks around the elements", "{\"items\"\n:\n[\n  {\"a\":1},\n  {\"a\":2}\n]\n}",
       Texts{R"({"a":1})", R"({"a":2})"}},
      {"first element not an object", R"({"items": [1, {"a": 1}]})", std::nullopt},
      {"empty array", R"({"items": []})", std::nullopt},
      {"object, not an array", R"({"items": {"a": 1}})", std::nullopt},
      {"non-object elements between objects are stepped over", R"({"items": [{"a": 1}, 5, "x", {"b": 2}]})",
       Texts{R"({"a": 1})", R"({"b": 2})"}},
      {"only the first array under the key", R"({"items": [{"a": 1}], "x": {"items": [{"b": 2}]}})",
       Texts{R"({"a": 1})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JsonHelper::GetJsonObjectArray(c.text, "items"), c.elements);
  }
}

// Every operation, so each error can be checked against all three.
const std::pair<const char*, std::function<void(std::string_view, std::string_view)>> kOperations[] = {
    {"GetJsonObject", [](std::string_view t, std::string_view k) { (void)JsonHelper::GetJsonObject(t, k); }},
    {"GetJsonObjects", [](std::string_view t, std::string_view k) { (void)JsonHelper::GetJsonObjects(t, k); }},
    {"GetJsonObjectArray", [](std::string_view t, std::string_view k) { (void)JsonHelper::GetJsonObjectArray(t, k); }},
};

TEST(JsonHelper, KeyThatIsNoPatternIsAnErrorNamingIt) {
  for (const std::string key : {"(", "item)", "[ab", "a{2,1}", "(?P=nope)", "(?<name", "bad\xFFutf8"}) {
    for (auto& [name, op] : kOperations) {
      SCOPED_TRACE(std::string(name) + " with key " + key);
      try {
        op(R"({"item": {"a": 1}, "items": [{"a": 1}]})", key);
        ADD_FAILURE() << "no error";
      } catch (const PatternError& e) {
        EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("offset"), std::string::npos) << e.what();
      }
    }
  }
}

TEST(JsonHelper, TextEndingBeforeTheBracesBalanceIsOutOfRange) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case objectCases[] = {
      {"unclosed object", R"({"item": {"a": {"b": 1})"},
      {"text ends right after the brace", R"({"item": {)"},
      {"second match unclosed", R"([{"item": {"id": 1}}, {"item": {"id": 2])"},
  };
  for (const Case& c : objectCases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW((void)JsonHelper::GetJsonObjects(c.text, "item"), std::out_of_range);
  }
  EXPECT_THROW((void)JsonHelper::GetJsonObject(R"({"item": {"a": {"b": 1})", "item"), std::out_of_range);
  EXPECT_EQ(JsonHelper::GetJsonObject(R"([{"item": {"id": 1}}, {"item": {"id": 2])", "item"), R"({"id": 1})")
      << "only the first match is scanned";

  const Case arrayCases[] = {
      {"element unclosed", R"({"items": [{"a": 1)"},
      {"ends after an element", R"({"items": [{"a": 1})"},
      {"ends between elements", R"({"items": [{"a": 1}, 5, )"},
      {"ends inside the first element", R"({"items": [{)"},
  };
  for (const Case& c : arrayCases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW((void)JsonHelper::GetJsonObjectArray(c.text, "items"), std::out_of_range);
  }
}

TEST(JsonHelper, NothingIsReadPastTheEndOfTheText) {
  // The bytes just past each view would close what the view leaves open.
  const std::string object = R"({"item": {"a": 1}})";
  const std::string array = R"({"items": [{"a": 1}]})";
  EXPECT_THROW((void)JsonHelper::GetJsonObject(std::string_view(object).substr(0, object.size() - 2), "item"),
               std::out_of_range);
  EXPECT_THROW((void)JsonHelper::GetJsonObjectArray(std::string_view(array).substr(0, array.size() - 2), "items"),
               std::out_of_range);
  EXPECT_EQ(JsonHelper::GetJsonObject(std::string_view(object).substr(0, object.size() - 1), "item"), R"({"a": 1})");
}

TEST(JsonHelper, RunawaySearchesStopAtTheirLimit) {
  // Nested repetition with no way to match: exponential backtracking for a naive engine.
  const std::string text = "\"" + std::string(40, 'a') + "!\": {}";
  for (auto& [name, op] : kOperations) {
    SCOPED_TRACE(name);
    EXPECT_THROW(op(text, "(a+)+"), PatternSearchError);
  }
}

TEST(JsonHelper, LongTextsAreSearchedWithoutDeepRecursion) {
  const std::string padding(2'000'000, 'x');
  const std::string text = R"({"pad": ")" + padding + R"(", "item": {"v": 1}, "items": [{"w": 2}]})";
  EXPECT_EQ(JsonHelper::GetJsonObject(text, "item"), R"({"v": 1})");
  EXPECT_EQ(JsonHelper::GetJsonObject(text, "[a-z\\s]+"), R"({"v": 1})");
  // A group repeated once per character needs a backtracking frame for each: on two million
  // characters that ends at the limit, as an error, instead of exhausting the stack.
  EXPECT_THROW((void)JsonHelper::GetJsonObject(text, "(?:[a-z]|\\s)+"), PatternSearchError);
  EXPECT_EQ(JsonHelper::GetJsonObjectArray(text, "it.*?"), Texts{R"({"w": 2})"});
  // An empty alternative matches everywhere; each scan starts one character further on, up to the
  // match at the very end, which has no object to scan.
  EXPECT_EQ(JsonHelper::GetJsonObject("ab}", "x||y"), "{ab}");
  EXPECT_THROW((void)JsonHelper::GetJsonObjects("ab}", "x||y"), std::out_of_range);
}

// One call draws on one budget, over every place its pattern is tried and every search it makes.
TEST(JsonHelper, ACallEndsAtOneBudgetForItsWholeText) {
  // 186 quoted runs of twenty a's, 4 KB: each run alone is inside the engine's own limit, and
  // all of them together once took seconds and then answered "none".
  std::string runs = "[";
  for (int i = 0; i < 186; ++i) runs += "\"" + std::string(20, 'a') + "\", ";
  runs += "{}]";
  for (auto& [name, op] : kOperations) {
    SCOPED_TRACE(name);
    try {
      op(runs, "(a+)+");
      ADD_FAILURE() << "no error";
    } catch (const PatternSearchError& e) {
      EXPECT_NE(std::string(e.what()).find("budget"), std::string::npos) << e.what();
    }
  }

  // Objects nested under one key are each read again by GetJsonObjects: four thousand of them
  // would be sixteen million characters, past the budget; the first object is one read.
  const std::string nests = std::string(4096, '{') + std::string(4097, '}');
  EXPECT_THROW((void)JsonHelper::GetJsonObjects(nests, "x||y"), PatternSearchError);
  EXPECT_EQ(JsonHelper::GetJsonObject(nests, "x||y")->size(), nests.size() + 1);
}

TEST(JsonHelper, EverySearchOfGetJsonObjectsDrawsOnTheSameBudget) {
  // Before each match, a run that costs a search a good part of its budget: one such search is
  // fine, the searches for all the matches together are not.
  const std::string key = "(?:(a+)+|b)";
  const std::string segment = "\"" + std::string(14, 'a') + "\", \"b\": {}, ";
  const TextPattern pattern("\"" + key + R"("\s*:\s*\{)");  // what GetJsonObjects searches with
  TextPattern::Budget one(std::numeric_limits<uint64_t>::max());
  ASSERT_TRUE(pattern.find(segment, 0, one));
  const uint64_t budget = pattern.budgetFor(segment).limit();
  ASSERT_LT(one.spent(), budget / 3);
  std::string text;
  for (uint64_t i = 0; i < budget / one.spent() + 2; ++i) text += segment;
  ASSERT_EQ(pattern.budgetFor(text).limit(), budget);

  EXPECT_EQ(JsonHelper::GetJsonObject(text, key), "{}");
  EXPECT_THROW((void)JsonHelper::GetJsonObjects(text, key), PatternSearchError);
  EXPECT_EQ(JsonHelper::GetJsonObjects(text.substr(0, 2 * segment.size()), key), (Texts{"{}", "{}"}));
}

}  // namespace
}  // namespace egg
