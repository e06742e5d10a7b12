#pragma once
#include <cstdint>
#include <vector>

#include "platform/gl/gl_api.hpp"

namespace egg {

// The smaller levels of a texture, made on the CPU: each level halves the one above (never below
// one texel) by averaging the texels it covers, down to 1x1. A software rasterizer compiles a
// blit program for glGenerateMipmap the first time it is called, which costs more than making
// the levels here; on a worker thread they cost the main thread nothing.
struct MipLevel {
  int width = 0, height = 0;
  std::vector<uint8_t> texels;
};
std::vector<MipLevel> mipLevelsBelow(const uint8_t* base, int width, int height, int channels);

// Fills the bound 2D texture: the base image as level 0, then the given levels, each of
// `format` with one byte a channel; the texture samples with mipmaps from then on.
void texImageWithLevels(GLint internalFormat, GLenum format, int width, int height, const uint8_t* base,
                        const std::vector<MipLevel>& below);

}  // namespace egg
