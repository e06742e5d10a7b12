#pragma once
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

// Lives on an object that stays active; `strip` is what shows. A small strip at the foot of the screen that tells the
// player what the log says about their data: a settings file with faults, progress that cannot be saved. Each message
// shows for kShowSeconds (real time) or until tapped; a message that changes shows again.
class NoticeStrip final : public Component {
public:
  static constexpr double kShowSeconds = 10.0;
  static constexpr size_t kLineChars = 40;  // what one line of the strip holds at its font size

  ObjectRef strip;
  Ref<Text> label;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  // The strip's tap: the message showing goes for good.
  void Dismiss();

  // The messages waiting, in the order they show; empty when there is none.
  std::vector<std::string> messages() const;
  const std::string& showing() const { return showing_; }

private:
  std::string settingsMessage_;
  bool settingsDone_ = false;  // shown out or dismissed
  // The store's notice shown out or dismissed; forgotten once the store can write again, so a
  // later failure shows.
  std::string storageDone_;
  std::string showing_;
  double shownAt_ = 0;
};

// Breaks a text into lines of at most `width` characters at spaces (a longer word keeps a line
// of its own).
std::string wrapWords(const std::string& text, size_t width);

// What the strip says about the data folder's settings file, from its problems (one per line);
// empty when there were none.
std::string settingsNoticeMessage(const std::string& problems);

}  // namespace egg
