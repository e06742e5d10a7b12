#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/bounds.hpp"

namespace egg {

// The game's shapes are all procedural: a renderer names one with its sizes and the drawing code
// builds the vertices from that name.
enum class MeshShape { Cube, Sphere, Cylinder, Capsule, Ovoid, Arc, Quad, Disc, Cone, Star, Tube, Ledge };

// Sizes by shape, in the order they are written after the name ("arc 2.5 5.5 45 0.3"); a size
// left out takes the default shown.
//   cube      sizeX 1, sizeY 1, sizeZ 1
//   sphere    radius 0.5
//   cylinder  radius 0.5, height 1              (axis y, centred)
//   capsule   radius 0.5, height 2              (axis y, total height, at least 2 x radius)
//   ovoid     radius 0.5, height 1.4, lowerShare 0.42  (axis y, centred; widest ring at
//                                                       lowerShare of the height from the bottom)
//   arc       innerRadius 2.5, outerRadius 5.5, sweepDegrees 45, thickness 0.3
//             (a platform around the y axis, centred on +z, y from -thickness/2 to +thickness/2)
//   quad      width 1, height 1                 (x-y plane, facing -z, towards a camera looking +z)
//   disc      radius 0.5, thickness 0.1         (facing along z)
//   cone      radius 0.5, height 1              (axis y, centred, the point at +y)
//   star      outerRadius 0.5, innerRadius 0.35, points 8, thickness 0.1
//             (a flat star facing along z like a disc, its first point at +y)
//   tube      radius 0.5, height 1              (a cylinder's side alone, open at both ends: for
//                                                stacked ones, whose ends nobody sees)
//   ledge     as arc, without the inner face     (a platform whose inner side rests against a
//                                                wall as wide, and is never seen)
struct MeshSpec {
  MeshShape shape = MeshShape::Cube;
  float p[4] = {0, 0, 0, 0};  // sizes in the order above, defaults filled in
  int segments = 0;           // round shapes: around the axis; arc: along the sweep; 0 = default

  bool operator==(const MeshSpec&) const = default;
};

struct MeshSpecHash {
  size_t operator()(const MeshSpec& s) const;
};

// Parses "name [size...]"; nullopt with a message naming the fault on a bad name or number.
std::optional<MeshSpec> parseMeshSpec(std::string_view text, int segments = 0, std::string* error = nullptr);
MeshSpec defaultMeshSpec(MeshShape shape);
const char* meshShapeName(MeshShape shape);
// Segment count actually used (round shapes round up to a multiple of 4 so the extremes are vertices).
int meshSegments(const MeshSpec& meshSpec);

// Triangles wind counter-clockwise about their outward normal (cross(b - a, c - a) points out).
// The camera's view turns the left-handed world (right x up = forward) into a right-handed eye
// space, which mirrors it: on screen a front face is clockwise, so the GL side culls with
// glFrontFace(GL_CW).
struct MeshData {
  std::vector<vec3> positions;
  std::vector<vec3> normals;
  std::vector<vec2> uvs;
  std::vector<uint32_t> indices;
  Bounds bounds;
};

MeshData buildMesh(const MeshSpec& meshSpec);
// The same box as buildMesh(meshSpec).bounds, without building anything (renderers ask every frame).
Bounds meshBounds(const MeshSpec& meshSpec);

}  // namespace egg
