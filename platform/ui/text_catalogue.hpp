#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace egg {

// The game's words in one language. Scene data and game code write English; the text a player
// sees is looked up here as it is drawn, by the whole English text. A text with numbers in it
// ("BUY 1000") is found through its pattern ("BUY {n}"), the numbers put back in order. A text
// with no entry is drawn as written, so a missing word shows English, never nothing.
class TextCatalogue {
public:
  static constexpr const char* kEnglish = "en";

  // English: every text as written.
  TextCatalogue() = default;
  // A catalogue file's text: a JSON object of English text to translation. False with `error`
  // naming the fault; the catalogue is then left as it was.
  bool parse(const std::string& language, const std::string& json, std::string* error);

  const std::string& language() const { return language_; }
  // Differs between any two sets of words, of this catalogue or another: a copy of a translation
  // made while it read N is current while it still reads N.
  uint64_t revision() const { return revision_; }
  size_t size() const { return words_.size(); }
  // What a player reading this language sees for `english`. A whole-text word stays valid while
  // the catalogue lives; a filled-in pattern only until the next call (the filled ones are kept in
  // a bounded cache), so a caller copies what it keeps.
  std::string_view translate(std::string_view english) const;
  // The English texts and patterns it has words for.
  std::vector<std::string> keys() const;

  // The first of the player's preferred languages ("de-AT", "pt_BR", "fr") that is available,
  // by its primary code; English when none is.
  static std::string choose(const std::vector<std::string>& preferred, const std::vector<std::string>& available);

private:
  static uint64_t nextRevision();

  std::string language_ = kEnglish;
  uint64_t revision_ = nextRevision();
  std::map<std::string, std::string, std::less<>> words_;
  mutable std::map<std::string, std::string, std::less<>> filled_;  // patterns met, filled in
};

}  // namespace egg
