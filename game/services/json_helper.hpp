#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace egg {

// Cuts JSON objects out of a text by the key that names them, without parsing the document: a
// pattern finds the quoted key, a colon and an opening brace, and brace counting finds the
// matching closing brace. Braces inside quoted strings are counted too, so such a brace cuts the
// object short. The key is inserted into the pattern unchanged: pattern characters in it act as
// pattern syntax.
//
// Errors, thrown to the caller:
//   PatternError (std::invalid_argument)  the key does not make a valid pattern;
//   PatternSearchError (std::runtime_error) the search ran into its step or memory limit; the steps
//                                          of one call, over every place the pattern is tried, are
//                                          bounded by the text's length (TextPattern::budgetFor);
//   std::out_of_range                      the text ends before the braces balance, or before an
//                                          array of objects goes on or closes.
// Nothing is ever read past the end of the text.
class JsonHelper {
public:
  // The first object under the key, from its opening brace through its matching closing brace;
  // nothing when the key is not followed by an object anywhere.
  static std::optional<std::string> GetJsonObject(std::string_view jsonString, std::string_view handle);

  // Every object under the key, in text order, including objects nested under the same key inside
  // an earlier one; nothing when there is none.
  static std::optional<std::vector<std::string>> GetJsonObjects(std::string_view jsonString, std::string_view handle);

  // The object elements of the first array of objects under the key; nothing when the key is not
  // followed by an array whose first element is an object.
  static std::optional<std::vector<std::string>> GetJsonObjectArray(std::string_view jsonString,
                                                                    std::string_view handle);
};

}  // namespace egg
