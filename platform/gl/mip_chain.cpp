/*
 * Makes a texture's smaller levels on the CPU and uploads them with the base image. Each level is
 * averaged from the one before it, and the upload expects them in that order, largest first.
 */
#include "platform/gl/mip_chain.hpp"

#include <algorithm>

namespace egg {

std::vector<MipLevel> mipLevelsBelow(const uint8_t* base, int width, int height, int channels) {
  std::vector<MipLevel> levels;
  if (!base || width <= 0 || height <= 0 || channels <= 0) return levels;
  const uint8_t* src = base;
  int sw = width, sh = height;
  while (sw > 1 || sh > 1) {
    MipLevel l;
    l.width = std::max(1, sw / 2);
    l.height = std::max(1, sh / 2);
    l.texels.resize(static_cast<size_t>(l.width) * static_cast<size_t>(l.height) * static_cast<size_t>(channels));
    // An odd edge folds its last row or column into the texel beside it, so nothing is dropped.
    for (int y = 0; y < l.height; ++y) {
      // A height of 5 halves to 2: row 0 averages source rows 0 and 1, row 1 averages rows 2 to 4.
      // When both edges are odd, the corner texel averages nine.
      const int y0 = y * 2, y1 = std::min(sh, y == l.height - 1 ? sh : y0 + 2);
      for (int x = 0; x < l.width; ++x) {
        const int x0 = x * 2, x1 = std::min(sw, x == l.width - 1 ? sw : x0 + 2);
        const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
        for (int c = 0; c < channels; ++c) {
          unsigned sum = 0;
          for (int yy = y0; yy < y1; ++yy)
            for (int xx = x0; xx < x1; ++xx)
              sum += src[(static_cast<size_t>(yy) * static_cast<size_t>(sw) + static_cast<size_t>(xx)) *
                             static_cast<size_t>(channels) +
                         static_cast<size_t>(c)];
          // Adding half the count rounds to nearest: a sum of 7 over 4 texels gives 2, not 1.
          l.texels[(static_cast<size_t>(y) * static_cast<size_t>(l.width) + static_cast<size_t>(x)) *
                       static_cast<size_t>(channels) +
                   static_cast<size_t>(c)] = static_cast<uint8_t>((sum + count / 2) / count);
        }
      }
    }
    levels.push_back(std::move(l));
    // Taken from the stored level, since l has given its texels away.
    src = levels.back().texels.data();
    sw = levels.back().width;
    sh = levels.back().height;
  }
  return levels;
}

void texImageWithLevels(GLint internalFormat, GLenum format, int width, int height, const uint8_t* base,
                        const std::vector<MipLevel>& below) {
  // Rows are tightly packed; GL's default alignment of 4 would misread three-channel rows of width
  // 5, which are 15 bytes long.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, base);
  GLint level = 0;
  for (const MipLevel& l : below)
    gl.TexImage2D(GL_TEXTURE_2D, ++level, internalFormat, l.width, l.height, 0, format, GL_UNSIGNED_BYTE,
                  l.texels.data());
  // Without this limit GL would expect levels down to 1x1 and treat a shorter chain as incomplete.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, level > 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
}

}  // namespace egg
