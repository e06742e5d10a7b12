/*
 * Turns text such as "cylinder 0.5 2" into a MeshSpec, and a spec into vertices, normals, texture
 * coordinates and triangles. parseMeshSpec checks the sizes; the builders divide by some of them
 * and do not check again. buildMesh picks a builder by shape: round shapes and arcs hand profiles
 * to lathe, flat faces go through addQuad or addFacing. meshBounds works from the spec alone, so a
 * box can be had without building a mesh, and it must be kept in step with the builders.
 */
#include "platform/render/mesh_builder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/core/decimal_text.hpp"

namespace egg {

namespace {

constexpr float kPi = 3.14159265358979f;

// Only the first sizeCount entries of defaults and sizeNames are in use; they run in the order the
// sizes are written in the text and stored in MeshSpec::p.
struct ShapeInfo {
  MeshShape shape;
  const char* name;
  int sizeCount;
  float defaults[4];
  const char* sizeNames[4];
};

// info() indexes this table by the enum's value, so each row must sit at the position of its
// MeshShape. A new shape also needs a case in buildMesh and meshBounds.
constexpr ShapeInfo kShapes[] = {
    {MeshShape::Cube, "cube", 3, {1, 1, 1, 0}, {"sizeX", "sizeY", "sizeZ", ""}},
    {MeshShape::Sphere, "sphere", 1, {0.5f, 0, 0, 0}, {"radius", "", "", ""}},
    {MeshShape::Cylinder, "cylinder", 2, {0.5f, 1, 0, 0}, {"radius", "height", "", ""}},
    {MeshShape::Capsule, "capsule", 2, {0.5f, 2, 0, 0}, {"radius", "height", "", ""}},
    {MeshShape::Ovoid, "ovoid", 3, {0.5f, 1.4f, 0.42f, 0}, {"radius", "height", "lowerShare", ""}},
    {MeshShape::Arc, "arc", 4, {2.5f, 5.5f, 45, 0.3f}, {"innerRadius", "outerRadius", "sweepDegrees", "thickness"}},
    {MeshShape::Quad, "quad", 2, {1, 1, 0, 0}, {"width", "height", "", ""}},
    {MeshShape::Disc, "disc", 2, {0.5f, 0.1f, 0, 0}, {"radius", "thickness", "", ""}},
    {MeshShape::Cone, "cone", 2, {0.5f, 1, 0, 0}, {"radius", "height", "", ""}},
    {MeshShape::Star, "star", 4, {0.5f, 0.35f, 8, 0.1f}, {"outerRadius", "innerRadius", "points", "thickness"}},
    {MeshShape::Tube, "tube", 2, {0.5f, 1, 0, 0}, {"radius", "height", "", ""}},
    {MeshShape::Ledge, "ledge", 4, {2.5f, 5.5f, 45, 0.3f}, {"innerRadius", "outerRadius", "sweepDegrees", "thickness"}},
};

const ShapeInfo& info(MeshShape s) { return kShapes[static_cast<int>(s)]; }

// True for shapes swept through a full turn, whose segment count meshSegments rounds to a multiple
// of four.
bool isRound(MeshShape s) {
  return s != MeshShape::Cube && s != MeshShape::Quad && s != MeshShape::Arc && s != MeshShape::Ledge &&
         s != MeshShape::Star;
}

std::string shapeList() {
  std::string out;
  for (const auto& s : kShapes) out += (out.empty() ? "" : ", ") + std::string(s.name);
  return out;
}

// Why a parsed size cannot make a shape, or nullptr when it can.
const char* sizeFault(const MeshSpec& s) {
  const float* p = s.p;
  switch (s.shape) {
    case MeshShape::Arc:
    case MeshShape::Ledge:
      // Zero is allowed: the arc becomes a solid wedge, and buildArc leaves out its inner face.
      if (p[0] < 0) return "innerRadius must not be negative";
      if (p[1] <= p[0]) return "outerRadius must be greater than innerRadius";
      if (p[2] <= 0 || p[2] > 360) return "sweepDegrees must be above 0 and at most 360";
      if (p[3] <= 0) return "thickness must be positive";
      return nullptr;
    case MeshShape::Star:
      if (p[0] <= 0 || p[1] <= 0 || p[3] <= 0) return "sizes must be positive";
      if (p[1] >= p[0]) return "innerRadius must be less than outerRadius";
      // buildStar and meshBounds cast this to int, which is exact only for a whole number.
      if (p[2] < 3 || p[2] > 64 || p[2] != std::floor(p[2])) return "points must be a whole number from 3 to 64";
      return nullptr;
    case MeshShape::Ovoid:
      // Both ends are excluded because either would give one half of the ovoid zero height, and
      // buildRounded divides by those heights.
      if (p[2] <= 0 || p[2] >= 1) return "lowerShare must be between 0 and 1";
      if (p[0] <= 0 || p[1] <= 0) return "sizes must be positive";
      return nullptr;
    default:
      for (int i = 0; i < info(s.shape).sizeCount; ++i)
        if (p[i] <= 0) return "sizes must be positive";
      return nullptr;
  }
}

// One point of a lathe profile: distance from the y axis, height, and the outward and upward parts
// of the normal. The normal may have any length but zero, since lathe normalises it.
struct ProfilePoint {
  float r, y, nr, ny;
};

void addTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  m.indices.push_back(a);
  m.indices.push_back(b);
  m.indices.push_back(c);
}

// Sweeps a profile (radius, height) about the y axis from angle a0 to a1; angle 0 is +z and
// angles grow towards +x. Consecutive profile points make one band; a band edge on the axis
// makes single triangles instead of degenerate pairs.
void lathe(MeshData& m, const ProfilePoint* pts, size_t n, float a0, float a1, int segs) {
  // New vertices go after those already in the mesh, so several sweeps can share one. Each profile
  // point gets segs + 1 columns: on a full turn the last column repeats the first position but has
  // u = 1 instead of 0, which lets a texture wrap. A cylinder side with 24 segments has 2 * 25 =
  // 50 vertices.
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  const uint32_t cols = static_cast<uint32_t>(segs + 1);
  for (size_t j = 0; j < n; ++j) {
    for (int i = 0; i <= segs; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(segs);
      const float a = a0 + (a1 - a0) * t;
      const float s = std::sin(a), c = std::cos(a);
      m.positions.emplace_back(pts[j].r * s, pts[j].y, pts[j].r * c);
      m.normals.push_back(glm::normalize(vec3(pts[j].nr * s, pts[j].ny, pts[j].nr * c)));
      m.uvs.emplace_back(t, n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.f);
    }
  }
  for (size_t j = 0; j + 1 < n; ++j) {
    for (uint32_t i = 0; i < static_cast<uint32_t>(segs); ++i) {
      // a and b lie on the lower profile point, c and d on the next one. The winding faces out
      // when the front of the surface is to the right of the profile's direction, with radius
      // drawn rightwards and y up: an outer wall runs upwards, a top runs in towards the axis. A
      // profile listed backwards would face the wrong way.
      const uint32_t a = base + static_cast<uint32_t>(j) * cols + i, b = a + 1, c = a + cols, d = c + 1;
      // With this point on the axis, a and b coincide and the triangle would have no area; the
      // same goes for c and d below. The test needs a radius of exactly zero at the axis.
      if (pts[j].r > 0) addTriangle(m, a, b, d);
      if (pts[j + 1].r > 0) addTriangle(m, a, d, c);
    }
  }
}

// A flat four-cornered face; the corners may come in either turning order.
void addQuad(MeshData& m, const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3, const vec3& n) {
  // Each face has its own four vertices, so its normal is not shared with a neighbour and edges
  // stay sharp.
  const uint32_t b = static_cast<uint32_t>(m.positions.size());
  for (const vec3& p : {p0, p1, p2, p3}) {
    m.positions.push_back(p);
    m.normals.push_back(n);
  }
  m.uvs.insert(m.uvs.end(), {vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)});
  // Compares the turning order of the first three corners with n and reverses both triangles if
  // they disagree. The corners must still go round the face in sequence, because the split runs
  // from p0 to p2.
  if (glm::dot(glm::cross(p1 - p0, p2 - p0), n) >= 0) {
    addTriangle(m, b, b + 1, b + 2);
    addTriangle(m, b, b + 2, b + 3);
  } else {
    addTriangle(m, b, b + 2, b + 1);
    addTriangle(m, b, b + 3, b + 2);
  }
}

void buildCube(MeshData& m, const vec3& size) {
  const vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.f, -1.f}) {
      vec3 n{0.f};
      n[axis] = sign;
      vec3 u{0.f}, v{0.f};
      // The two other axes span the face. For size (2, 4, 6) the +x face is centred on (1, 0, 0),
      // with corners at y -2 or 2 and z -3 or 3.
      u[(axis + 1) % 3] = h[(axis + 1) % 3];
      v[(axis + 2) % 3] = h[(axis + 2) % 3];
      const vec3 c = n * h[axis];
      addQuad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
    }
  }
}

void buildSphere(MeshData& m, float radius, int segs) {
  // Half as many bands from pole to pole as segments around gives equal angle steps: 24 segments
  // make 12 bands of 15 degrees.
  const int rings = segs / 2;
  std::vector<ProfilePoint> pts;
  for (int k = 0; k <= rings; ++k) {
    const float phi = kPi * static_cast<float>(k) / static_cast<float>(rings);
    // The poles are set to exactly zero, as the sine of a rounded pi is not, and lathe's axis test
    // depends on it.
    const float s = (k == 0 || k == rings) ? 0.f : std::sin(phi), c = std::cos(phi);
    pts.push_back({radius * s, -radius * c, s, -c});
  }
  lathe(m, pts.data(), pts.size(), 0, 2 * kPi, segs);
}

void buildCylinder(MeshData& m, float radius, float height, int segs, bool ends = true) {
  const float h = height * 0.5f;
  const ProfilePoint side[] = {{radius, -h, 1, 0}, {radius, h, 1, 0}};
  // The ends repeat the rim vertices with vertical normals, so the edge between side and end is
  // shaded sharply.
  const ProfilePoint top[] = {{radius, h, 0, 1}, {0, h, 0, 1}};
  const ProfilePoint bottom[] = {{0, -h, 0, -1}, {radius, -h, 0, -1}};
  lathe(m, side, 2, 0, 2 * kPi, segs);
  if (!ends) return;
  lathe(m, top, 2, 0, 2 * kPi, segs);
  lathe(m, bottom, 2, 0, 2 * kPi, segs);
}

void buildCone(MeshData& m, float radius, float height, int segs) {
  const float h = height * 0.5f;
  // The side's normal leans up by as much as the side leans in.
  const vec3 n = glm::normalize(vec3(height, radius, 0));
  // The tip is a row of vertices at one position, each with the normal of its own column, so
  // shading runs smoothly around the side. A radius of 3 and height of 4 give the normal (0.8,
  // 0.6).
  const ProfilePoint side[] = {{radius, -h, n.x, n.y}, {0, h, n.x, n.y}};
  const ProfilePoint bottom[] = {{0, -h, 0, -1}, {radius, -h, 0, -1}};
  lathe(m, side, 2, 0, 2 * kPi, segs);
  lathe(m, bottom, 2, 0, 2 * kPi, segs);
}

// The rim of a star in the x-y plane: outer and inner corners by turns, the first at +y.
vec2 starRimPoint(float outer, float inner, int points, int k) {
  // Corners are pi / points apart: with 8 points that is 22.5 degrees, even k on the outer radius
  // and odd k on the inner one.
  const float a = kPi * static_cast<float>(k) / static_cast<float>(points);
  const float r = k % 2 == 0 ? outer : inner;
  return vec2(r * std::sin(a), r * std::cos(a));
}

std::vector<vec2> starRim(float outer, float inner, int points) {
  std::vector<vec2> rim;
  for (int k = 0; k < 2 * points; ++k) rim.push_back(starRimPoint(outer, inner, points, k));
  return rim;
}

// A triangle wound to face `n`.
void addFacing(MeshData& m, const vec3& a, const vec3& b, const vec3& c, const vec3& n) {
  const uint32_t i = static_cast<uint32_t>(m.positions.size());
  for (const vec3& p : {a, b, c}) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    // Texture coordinates here are plain x and y in mesh units, not stretched to 0..1 as in
    // addQuad.
    m.uvs.emplace_back(p.x, p.y);
  }
  if (glm::dot(glm::cross(b - a, c - a), n) >= 0)
    addTriangle(m, i, i + 1, i + 2);
  else
    addTriangle(m, i, i + 2, i + 1);
}

void buildStar(MeshData& m, float outer, float inner, int points, float thick) {
  const std::vector<vec2> rim = starRim(outer, inner, points);
  const float h = thick * 0.5f;
  // Each rim edge makes a triangle to the centre on both faces and a quad across the thickness.
  // The fan works despite the notches because a straight line from the centre reaches each rim
  // point without leaving the star. Eight points give 16 edges and 64 triangles.
  for (size_t k = 0; k < rim.size(); ++k) {
    const vec2 a = rim[k], b = rim[(k + 1) % rim.size()];
    for (float side : {-1.f, 1.f})
      addFacing(m, vec3(0, 0, side * h), vec3(a, side * h), vec3(b, side * h), vec3(0, 0, side));
    const vec2 edge = b - a;
    // A perpendicular of the edge may point either way; the one leading away from the centre is
    // used.
    const vec3 out = glm::normalize(vec3(edge.y, -edge.x, 0));
    addQuad(m, vec3(a, -h), vec3(b, -h), vec3(b, h), vec3(a, h), glm::dot(out, vec3(a, 0)) >= 0 ? out : -out);
  }
}

// Two half-ellipsoids meeting at their widest ring: lowerAxis below it, upperAxis above it,
// centred on y = ringY. A capsule is the case with a straight band between them.
void buildRounded(MeshData& m, float radius, float lowerAxis, float upperAxis, float lowerY, float upperY, int segs) {
  // Each half covers a quarter turn in q steps. segs must be at least 4, which meshSegments
  // ensures, or q would be zero and the angles would divide by it.
  const int q = segs / 4;
  std::vector<ProfilePoint> pts;
  for (int k = 0; k <= q; ++k) {
    const float phi = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(q);
    const float s = k == 0 ? 0.f : std::sin(phi), c = k == q ? 0.f : std::cos(phi);
    // The normal is the ellipsoid's gradient, hence the division by each axis; using the
    // position's direction would shade a stretched half wrongly.
    pts.push_back({radius * s, lowerY - lowerAxis * c, s / radius, -c / lowerAxis});
  }
  // When both halves meet in one ring the first loop has already added it, so this one starts a
  // step later. A capsule with a straight part keeps both rings, and the band between them is its
  // wall.
  for (int k = (upperY > lowerY ? 0 : 1); k <= q; ++k) {
    const float phi = 0.5f * kPi * (1.f + static_cast<float>(k) / static_cast<float>(q));
    const float s = k == q ? 0.f : std::sin(phi), c = k == 0 ? 0.f : std::cos(phi);
    pts.push_back({radius * s, upperY - upperAxis * c, s / radius, -c / upperAxis});
  }
  lathe(m, pts.data(), pts.size(), 0, 2 * kPi, segs);
}

void buildArc(MeshData& m, float ri, float ro, float sweepDeg, float thick, int segs, bool innerFace = true) {
  // Dividing by 360 rather than 180 gives half the sweep in radians, so the arc is centred on +z:
  // 45 degrees runs from -22.5 to 22.5.
  const float a1 = sweepDeg * kPi / 360.f, a0 = -a1, h = thick * 0.5f;
  const ProfilePoint outer[] = {{ro, -h, 1, 0}, {ro, h, 1, 0}};
  const ProfilePoint top[] = {{ro, h, 0, 1}, {ri, h, 0, 1}};
  const ProfilePoint inner[] = {{ri, h, -1, 0}, {ri, -h, -1, 0}};
  const ProfilePoint bottom[] = {{ri, -h, 0, -1}, {ro, -h, 0, -1}};
  lathe(m, outer, 2, a0, a1, segs);
  lathe(m, top, 2, a0, a1, segs);
  // With no inner radius this wall would have no area.
  if (ri > 0 && innerFace) lathe(m, inner, 2, a0, a1, segs);
  lathe(m, bottom, 2, a0, a1, segs);
  if (sweepDeg >= 360) return;  // a full ring has no ends
  for (float a : {a0, a1}) {
    const vec3 dir{std::sin(a), 0, std::cos(a)};
    const vec3 along{std::cos(a), 0, -std::sin(a)};  // the way the angle grows
    // The two ends face opposite ways: against the angle's growth at the start, along it at the
    // end.
    const vec3 n = a == a1 ? along : -along;
    addQuad(m, dir * ri + vec3(0, -h, 0), dir * ro + vec3(0, -h, 0), dir * ro + vec3(0, h, 0), dir * ri + vec3(0, h, 0),
            n);
  }
}

Bounds arcBounds(float ri, float ro, float sweepDeg, float thick, int segs) {
  const float a1 = sweepDeg * kPi / 360.f, a0 = -a1, h = thick * 0.5f;
  // The box starts at a real corner of the arc. Starting from a default box would pull in the
  // origin, which an arc with an inner radius may not reach.
  Bounds b{vec3(0, -h, ro * std::cos(a0)), vec3(0, h, ro * std::cos(a0))};
  b.min.x = b.max.x = ro * std::sin(a0);
  // Samples the same angles as lathe, so the box fits the flat-sided mesh rather than the ideal
  // circle. The inner radius counts too: for 2.5 to 5.5 over 45 degrees the smallest z is 2.5 *
  // cos(22.5) = 2.31, on the inner edge.
  for (int i = 0; i <= segs; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segs);
    const float s = std::sin(a), c = std::cos(a);
    for (float r : {ri, ro}) {
      b.encapsulate(vec3(r * s, -h, r * c));
      b.encapsulate(vec3(r * s, h, r * c));
    }
  }
  return b;
}

}  // namespace

size_t MeshSpecHash::operator()(const MeshSpec& s) const {
  size_t h = static_cast<size_t>(s.shape) * 1000003u ^ static_cast<size_t>(s.segments);
  for (float f : s.p) {
    uint32_t bits;
    // Hashes the bits of each size, as a cast to an integer would lump 0.5 and 0.7 together.
    std::memcpy(&bits, &f, sizeof bits);
    h = h * 31u + bits;
  }
  return h;
}

const char* meshShapeName(MeshShape shape) { return info(shape).name; }

MeshSpec defaultMeshSpec(MeshShape shape) {
  MeshSpec s;
  s.shape = shape;
  std::copy(std::begin(info(shape).defaults), std::end(info(shape).defaults), s.p);
  return s;
}

std::optional<MeshSpec> parseMeshSpec(std::string_view text, int segments, std::string* error) {
  // Gives callers one way out on failure; error may be null when the reason is not wanted.
  auto fail = [&](std::string why) -> std::optional<MeshSpec> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // Kept on the stack: a renderer parses its mesh as each copy of a template is made. Words past
  // the first few are only counted (no shape takes that many sizes).
  std::array<std::string_view, 8> words;
  size_t wordCount = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    size_t j = text.find_first_of(" \t", i);
    if (j == std::string_view::npos) j = text.size();
    // Words that do not fit are dropped but counted, and the size count check below refuses such
    // text before a missing word could be read.
    if (wordCount < words.size()) words[wordCount] = text.substr(i, j - i);
    ++wordCount;
    i = j;
  }
  if (wordCount == 0) return fail("empty mesh name (expected one of " + shapeList() + ")");
  const ShapeInfo* found = nullptr;
  for (const auto& s : kShapes)
    if (words[0] == s.name) found = &s;
  if (!found) return fail("unknown mesh '" + std::string(words[0]) + "' (expected one of " + shapeList() + ")");
  if (static_cast<int>(wordCount) - 1 > found->sizeCount)
    return fail("mesh '" + std::string(found->name) + "' takes at most " + std::to_string(found->sizeCount) +
                " sizes, got " + std::to_string(wordCount - 1));
  // Starts from the defaults, so sizes left out keep theirs: "capsule 0.3" has radius 0.3 and
  // height 2.
  MeshSpec meshSpec = defaultMeshSpec(found->shape);
  for (size_t i = 1; i < wordCount; ++i) {
    const auto read = readDecimal(words[i]);
    const float v = read ? static_cast<float>(*read) : 0.0f;
    // The check for finite comes after narrowing to float, so a number too large for a float is
    // refused too.
    if (!read || !std::isfinite(v))
      return fail("mesh '" + std::string(found->name) + "': " + found->sizeNames[i - 1] + " '" + std::string(words[i]) +
                  "' is not a number");
    meshSpec.p[i - 1] = v;
  }
  if (segments < 0) return fail("mesh '" + std::string(found->name) + "': segments must not be negative");
  meshSpec.segments = segments;
  // Runs once all sizes are in place because some rules compare two of them: "arc 6" fails, since
  // the outer radius is still the default 5.5.
  if (const char* why = sizeFault(meshSpec)) return fail("mesh '" + std::string(text) + "': " + why);
  return meshSpec;
}

int meshSegments(const MeshSpec& s) {
  if (s.shape == MeshShape::Arc || s.shape == MeshShape::Ledge) {
    // A count given for an arc is used as it is, odd or not; the even rounding below applies to
    // the automatic one.
    if (s.segments > 0) return s.segments;
    // About one segment per 5 degrees: a sweep of 45 gives 9, made even as 10.
    const int n = static_cast<int>(std::ceil(s.p[2] / 5.f));
    return std::max(2, n + (n % 2));  // even, so the middle of the sweep is a vertex
  }
  if (!isRound(s.shape)) return 1;
  const int n = s.segments > 0 ? s.segments : 24;
  // Rounds up to a multiple of four, so 10 becomes 12. buildRounded needs whole quarters, and
  // vertices then fall on the x and z axes, where the mesh reaches the full radius that meshBounds
  // reports.
  return std::max(4, (n + 3) / 4 * 4);
}

MeshData buildMesh(const MeshSpec& s) {
  MeshData m;
  const float* p = s.p;
  const int segs = meshSegments(s);
  switch (s.shape) {
    case MeshShape::Cube: buildCube(m, vec3(p[0], p[1], p[2])); break;
    case MeshShape::Sphere: buildSphere(m, p[0], segs); break;
    case MeshShape::Cylinder: buildCylinder(m, p[0], p[1], segs); break;
    case MeshShape::Tube: buildCylinder(m, p[0], p[1], segs, false); break;
    case MeshShape::Capsule: {
      // Height includes the round ends. A capsule shorter than its diameter becomes a sphere:
      // radius 0.5 and height 0.6 give half = 0.5 and no straight part. meshBounds applies the
      // same maximum.
      const float half = std::max(p[1] * 0.5f, p[0]);
      buildRounded(m, p[0], p[0], p[0], -(half - p[0]), half - p[0], segs);
      break;
    }
    case MeshShape::Ovoid: {
      // Places the widest ring so that the whole is centred on y = 0. With height 1.4 and
      // lowerShare 0.42, lower is 0.588 and ringY -0.112, so the ends are at -0.7 and 0.7.
      const float lower = p[1] * p[2], upper = p[1] - lower, ringY = -p[1] * 0.5f + lower;
      buildRounded(m, p[0], lower, upper, ringY, ringY, segs);
      break;
    }
    case MeshShape::Arc: buildArc(m, p[0], p[1], p[2], p[3], segs); break;
    case MeshShape::Ledge: buildArc(m, p[0], p[1], p[2], p[3], segs, false); break;
    case MeshShape::Cone: buildCone(m, p[0], p[1], segs); break;
    case MeshShape::Star: buildStar(m, p[0], p[1], static_cast<int>(p[2]), p[3]); break;
    case MeshShape::Quad: {
      const float w = p[0] * 0.5f, h = p[1] * 0.5f;
      // Has one side only, facing -z, towards a viewer looking along +z.
      addQuad(m, vec3(-w, -h, 0), vec3(w, -h, 0), vec3(w, h, 0), vec3(-w, h, 0), vec3(0, 0, -1));
      break;
    }
    case MeshShape::Disc: {
      buildCylinder(m, p[0], p[1], segs);
      // Stand the disc up: its axis goes from y to z (a proper rotation, so winding holds).
      for (auto* list : {&m.positions, &m.normals})
        for (vec3& v : *list) v = vec3(v.x, -v.z, v.y);
      break;
    }
  }
  m.bounds = meshBounds(s);
  return m;
}

Bounds meshBounds(const MeshSpec& s) {
  const float* p = s.p;
  switch (s.shape) {
    case MeshShape::Cube: return Bounds::around(vec3(0.f), vec3(p[0], p[1], p[2]) * 0.5f);
    case MeshShape::Sphere: return Bounds::around(vec3(0.f), vec3(p[0]));
    case MeshShape::Cylinder:
    case MeshShape::Tube: return Bounds::around(vec3(0.f), vec3(p[0], p[1] * 0.5f, p[0]));
    case MeshShape::Capsule: return Bounds::around(vec3(0.f), vec3(p[0], std::max(p[1] * 0.5f, p[0]), p[0]));
    case MeshShape::Ovoid: return Bounds::around(vec3(0.f), vec3(p[0], p[1] * 0.5f, p[0]));
    case MeshShape::Arc:
    // Must use the segment count buildMesh uses, or the box would belong to a differently divided
    // arc.
    case MeshShape::Ledge: return arcBounds(p[0], p[1], p[2], p[3], meshSegments(s));
    case MeshShape::Quad: return Bounds::around(vec3(0.f), vec3(p[0] * 0.5f, p[1] * 0.5f, 0));
    case MeshShape::Disc: return Bounds::around(vec3(0.f), vec3(p[0], p[0], p[1] * 0.5f));
    case MeshShape::Cone: return Bounds::around(vec3(0.f), vec3(p[0], p[1] * 0.5f, p[0]));
    case MeshShape::Star: {
      // The start box supplies the thickness; the rim points at z = 0 then widen only x and y.
      Bounds b{vec3(0, 0, -p[3] * 0.5f), vec3(0, 0, p[3] * 0.5f)};
      // Point by point: bounds are asked of every new renderer, and need no list.
      const int points = static_cast<int>(p[2]);
      for (int k = 0; k < 2 * points; ++k) b.encapsulate(vec3(starRimPoint(p[0], p[1], points, k), 0));
      return b;
    }
  }
  return {};
}

}  // namespace egg
