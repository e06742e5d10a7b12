#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/app/window.hpp"
#include "platform/gl/gl_renderer.hpp"

namespace egg::test {

// One offscreen GL context and renderer for a whole test suite (opening one costs tens of ms).
inline void openOffscreenGl(int width, int height, Window*& window, GlRenderer*& renderer) {
  std::string error;
  WindowConfig config;
  config.offscreen = true;
  config.width = width;
  config.height = height;
  window = Window::open(config, &error).release();
  ASSERT_NE(window, nullptr) << error;
  renderer = GlRenderer::create(&error).release();
  ASSERT_NE(renderer, nullptr) << error;
}

inline void closeOffscreenGl(Window*& window, GlRenderer*& renderer) {
  delete renderer;
  delete window;
  renderer = nullptr;
  window = nullptr;
}

}  // namespace egg::test
