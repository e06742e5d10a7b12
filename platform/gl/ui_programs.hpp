#pragma once
#include <cstdint>
#include <string>

namespace egg {

// The canvas's programs, one for each kind of quad: a CPU rasterizer runs every branch of a
// shader for every pixel, so each pixel should run only its own shape's code.
enum class UiProgram : uint8_t {
  Text,    // font glyphs
  Box,     // rectangles, square or rounded
  Shapes,  // the simple procedural shapes: discs, play, pause, cross, ovoid
  Icons,   // the drawn icons
  Filled,  // any shape cut by a fill amount below one
  Count
};

// The shader's numbers for the shapes, in UiShape's order, and for a glyph.
constexpr float kUiShaderGlyph = 7;
constexpr float kUiShaderFirstIcon = 9;

// Which program draws a quad of the shader's shape number at this fill amount.
UiProgram uiProgramFor(float shaderShape, float fillAmount);

const char* uiVertexSource();
std::string uiFragmentSource(UiProgram program);

}  // namespace egg
