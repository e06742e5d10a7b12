#include "platform/ui/ui_widgets.hpp"

#include "platform/ui/text_catalogue.hpp"

namespace egg {

std::string_view Text::translated(const TextCatalogue* words) const {
  if (!words) return text;
  if (translatedBy_ != words->revision() || translatedFrom_ != text) {
    // Copied: a filled-in pattern lasts only until the catalogue's next lookup.
    translation_.assign(words->translate(text));
    translatedFrom_.assign(text);
    translatedBy_ = words->revision();
  }
  return translation_;
}

}  // namespace egg
