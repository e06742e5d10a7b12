#pragma once
#include <string>

namespace egg {

// The assets the game ships with, found from the executable's own folder so that a moved build
// tree or any install prefix works: <executable folder>/assets (the build tree), else the
// install's data folder beside bin/ (<prefix>/share/eggspire). Where the executable's folder is
// unknown (SDL cannot tell), "assets" as the platform resolves it.
std::string builtInAssetFolder();

// `folder`/`relative` when `folder` holds that file, else the built-in assets' one: an --assets
// folder need hold only what it replaces.
std::string assetPath(const std::string& folder, const std::string& relative);

// Shipped files inside an asset folder: the UI font, and the icon the window shows (drawn by the
// build, as the installed icons are).
inline constexpr const char* kUiFontAsset = "fonts/DejaVuSans.ttf";
inline constexpr const char* kWindowIconAsset = "icons/eggspire-128.png";

}  // namespace egg
