/*
 * Shows pending notices one at a time, the settings message before the store's. Each frame onFrame
 * retires a notice whose time is up, asks messages() what still waits and puts the first of it on
 * the label. Dismiss, by tap or by timeout, records the notice as done, which keeps messages()
 * from offering it again.
 */
#include "game/hud/notice_strip.hpp"

#include <algorithm>

#include "game/common/scene_helpers.hpp"
#include "platform/app/settings.hpp"
#include "platform/engine/engine.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/text_catalogue.hpp"

namespace egg {

// Fills each line as far as it goes. At width 10, "save failed now" breaks after "save", since 4 +
// 1 + 6 is 11, while "failed now" fits at exactly 10. Runs of spaces shrink to one.
std::string wrapWords(const std::string& text, size_t width) {
  std::string out;
  size_t lineLength = 0;
  size_t from = 0;
  while (from < text.size()) {
    // After the last word find gives npos; the min turns it into the text's end, and the step past
    // it ends the loop.
    const size_t space = std::min(text.find(' ', from), text.size());
    const std::string_view word(text.data() + from, space - from);
    if (!word.empty()) {
      if (lineLength > 0 && lineLength + 1 + word.size() > width) {
        out += '\n';
        lineLength = 0;
      } else if (lineLength > 0) {
        out += ' ';
        ++lineLength;
      }
      out += word;
      lineLength += word.size();
    }
    from = space + 1;
  }
  return out;
}

std::string settingsNoticeMessage(const std::string& problems) {
  if (problems.empty()) return {};
  const size_t count = static_cast<size_t>(std::count(problems.begin(), problems.end(), '\n')) + 1;
  return std::string(Settings::kFileName) + " has " + std::to_string(count) + (count == 1 ? " fault" : " faults") +
         ": the defaults stand in. Details are in eggspire.log.";
}

void NoticeStrip::reflect(Reflector& r) {
  r.field("strip", strip, FieldRule::mustGive());
  r.field("label", label, FieldRule::mustGive());
  r.method("Dismiss", &NoticeStrip::Dismiss);
}

void NoticeStrip::onStart() { settingsMessage_ = settingsNoticeMessage(engine().settings().notice); }

std::vector<std::string> NoticeStrip::messages() const {
  std::vector<std::string> out;
  if (!settingsMessage_.empty() && !settingsDone_) out.push_back(settingsMessage_);
  const std::string& storage = engine().prefs().storageNotice();
  if (!storage.empty() && storage != storageDone_) out.push_back(storage);
  return out;
}

void NoticeStrip::onFrame() {
  const double now = time().realTime;
  // The store's notice comes and goes with its state, so it is read again every frame.
  if (engine().prefs().storageNotice().empty()) storageDone_.clear();
  // Done before the list is read, so the next notice can appear in the same frame.
  if (!showing_.empty() && now - shownAt_ >= kShowSeconds) Dismiss();
  const std::vector<std::string> waiting = messages();
  const std::string next = waiting.empty() ? std::string() : waiting.front();
  if (next != showing_) {
    // Keeps the untranslated text, because Dismiss and the check above compare it with the
    // original messages.
    showing_ = next;
    shownAt_ = now;
    // Put into the player's words before it is wrapped: a translation breaks its own lines.
    const TextCatalogue* words = scene().services().find<TextCatalogue>();
    if (label) label->show(wrapWords(std::string(words ? words->translate(showing_) : showing_), kLineChars));
  }
  setActive(strip, !showing_.empty());
}

void NoticeStrip::Dismiss() {
  if (showing_.empty()) return;
  if (showing_ == settingsMessage_)
    settingsDone_ = true;
  else
    storageDone_ = showing_;
  showing_.clear();
  if (label) label->show("");
  setActive(strip, false);
}

}  // namespace egg
