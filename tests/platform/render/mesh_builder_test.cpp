// Procedural shapes: their boxes, their winding and their names in scene data.
#include "platform/render/mesh_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace egg {
namespace {

// Compares each axis within 1e-4, since the expected boxes and the built vertices reach their
// values through different float arithmetic.
void expectNear(const vec3& a, const vec3& b, const char* what, const std::string& text) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what << " x of " << text;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what << " y of " << text;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what << " z of " << text;
}

struct BoundsCase {
  const char* text;
  vec3 min, max;
};

// Both the sine and the cosine of 45 degrees, the half sweep of the 90 degree arcs below.
const float kS45 = std::sqrt(0.5f);

// An arc is centred on +z, so half its sweep decides the box. For 2.5 to 5.5 over 90 degrees, x
// reaches 5.5 * 0.7071 = 3.89, z starts at the inner corner 2.5 * 0.7071 = 1.77 and ends at 5.5.
// Over 270 degrees the half sweep passes 90, so x reaches the full 4 and the lowest z is the outer
// corner, -4 * 0.7071 = -2.83.
const BoundsCase kBoundsCases[] = {
    {"cube", vec3(-0.5f), vec3(0.5f)},
    {"cube 2 1 4", {-1, -0.5f, -2}, {1, 0.5f, 2}},
    {"sphere", vec3(-0.5f), vec3(0.5f)},
    {"sphere 2", vec3(-2), vec3(2)},
    {"cylinder 2.5 5", {-2.5f, -2.5f, -2.5f}, {2.5f, 2.5f, 2.5f}},
    {"tube 2.5 5", {-2.5f, -2.5f, -2.5f}, {2.5f, 2.5f, 2.5f}},
    {"capsule 0.5 3", {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}},
    {"capsule 1 1", vec3(-1), vec3(1)},  // never shorter than its two caps
    {"ovoid", {-0.5f, -0.7f, -0.5f}, {0.5f, 0.7f, 0.5f}},
    {"ovoid 1 3 0.3", {-1, -1.5f, -1}, {1, 1.5f, 1}},
    {"arc",
     {-5.5f * std::sin(0.3926991f), -0.15f, 2.5f * std::cos(0.3926991f)},
     {5.5f * std::sin(0.3926991f), 0.15f, 5.5f}},
    {"arc 2.5 5.5 90 0.4", {-5.5f * kS45, -0.2f, 2.5f * kS45}, {5.5f * kS45, 0.2f, 5.5f}},
    {"arc 2 4 270 1", {-4, -0.5f, -4 * kS45}, {4, 0.5f, 4}},
    {"arc 0 4 360 1", {-4, -0.5f, -4}, {4, 0.5f, 4}},
    {"ledge 2.5 5.5 90 0.4", {-5.5f * kS45, -0.2f, 2.5f * kS45}, {5.5f * kS45, 0.2f, 5.5f}},
    {"quad 2 3", {-1, -1.5f, 0}, {1, 1.5f, 0}},
    {"disc", {-0.5f, -0.5f, -0.05f}, {0.5f, 0.5f, 0.05f}},
    {"cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"cone 0.2 1.5", {-0.2f, -0.75f, -0.2f}, {0.2f, 0.75f, 0.2f}},
    {"star", {-0.5f, -0.5f, -0.05f}, {0.5f, 0.5f, 0.05f}},
    // Five points: the top one at +y, none straight down, the widest pair at 72 degrees.
    {"star 1 0.5 5 0.2", {-std::sin(1.2566371f), -std::cos(0.6283185f), -0.1f}, {std::sin(1.2566371f), 1, 0.1f}},
};

TEST(RenderMeshBuilder, BoundsOfEveryShapeAreTightAndMatchTheBuiltVertices) {
  for (const BoundsCase& c : kBoundsCases) {
    std::string error;
    auto meshSpec = parseMeshSpec(c.text, 0, &error);
    ASSERT_TRUE(meshSpec) << c.text << ": " << error;
    // The box worked out from the spec alone, without building the shape. It must agree with the
    // vertices actually reached and with the box stored in the built mesh, so a change to a
    // shape's geometry has to be made in meshBounds as well.
    const Bounds b = meshBounds(*meshSpec);
    expectNear(b.min, c.min, "min", c.text);
    expectNear(b.max, c.max, "max", c.text);

    const MeshData m = buildMesh(*meshSpec);
    ASSERT_FALSE(m.positions.empty()) << c.text;
    // Starts from the first vertex and not from an empty box at the origin: the 90 degree arc
    // begins at z 1.77, and a box that held the origin would hide that.
    Bounds reached{m.positions[0], m.positions[0]};
    for (const vec3& p : m.positions) reached.encapsulate(p);
    expectNear(reached.min, b.min, "vertex min", c.text);
    expectNear(reached.max, b.max, "vertex max", c.text);
    expectNear(m.bounds.min, b.min, "built min", c.text);
    expectNear(m.bounds.max, b.max, "built max", c.text);
  }
}

TEST(RenderMeshBuilder, TrianglesFaceOutwardWithUnitNormals) {
  for (const BoundsCase& c : kBoundsCases) {
    const MeshData m = buildMesh(*parseMeshSpec(c.text));
    ASSERT_EQ(m.normals.size(), m.positions.size()) << c.text;
    ASSERT_EQ(m.uvs.size(), m.positions.size()) << c.text;
    // The loop below reads three indices at a time, so a remainder would send it past the end.
    ASSERT_EQ(m.indices.size() % 3, 0u) << c.text;
    for (const vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.f, 1e-4f) << c.text;
    int faces = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const uint32_t a = m.indices[i], b = m.indices[i + 1], d = m.indices[i + 2];
      // Checked before the indices are used, because the next line reads the positions with them.
      ASSERT_LT(std::max({a, b, d}), m.positions.size()) << c.text;
      // The cross product follows the winding order and its length is twice the triangle's area.
      // It has to point the same way as the summed vertex normals; swapping two indices would flip
      // it and make the dot product negative.
      const vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[d] - m.positions[a]);
      ASSERT_GT(glm::length(face), 1e-7f) << c.text << ": degenerate triangle " << i / 3;
      const vec3 vertexNormals = m.normals[a] + m.normals[b] + m.normals[d];
      ASSERT_GT(glm::dot(face, vertexNormals), 0.f) << c.text << ": triangle " << i / 3 << " faces inwards";
      ++faces;
    }
    EXPECT_GT(faces, 0) << c.text;
  }
}

// What a stacked or leaning shape leaves out is only the face nobody sees: a tube its ends, a
// ledge its inner side; the rest is the cylinder's and the arc's own.
TEST(RenderMeshBuilder, TubeAndLedgeLeaveOutOnlyTheirHiddenFaces) {
  struct Case {
    const char* full;
    const char* open;
    // Tells from a normal alone whether its vertex belongs to a face the open shape does without.
    // The lambdas capture nothing, so they convert to this plain function pointer.
    bool (*leftOut)(const vec3& normal);
  };
  // The ledge's test must not catch the arc's two end faces. With a sweep of 48 degrees the inner
  // side's normals have z of at most -cos 24 = -0.91, while the end faces have -sin 24 = -0.41.
  // The limit of -0.5 lies between them, so a much wider sweep would need another limit.
  const Case cases[] = {
      {"cylinder 2.5 5", "tube 2.5 5", [](const vec3& n) { return std::abs(n.y) > 0.99f; }},
      {"arc 2.5 5.5 48 0.3", "ledge 2.5 5.5 48 0.3",
       [](const vec3& n) { return n.x * n.x + n.z * n.z > 0.99f && n.z < -0.5f; }},
  };
  for (const Case& c : cases) {
    const MeshData full = buildMesh(*parseMeshSpec(c.full)), open = buildMesh(*parseMeshSpec(c.open));
    size_t kept = 0;
    for (size_t i = 0; i < full.normals.size(); ++i) kept += c.leftOut(full.normals[i]) ? 0 : 1;
    for (const vec3& n : open.normals) EXPECT_FALSE(c.leftOut(n)) << c.open << " still has a hidden face";
    // The loop above shows that no hidden face is left; the equal count shows that nothing else
    // went with it.
    EXPECT_EQ(open.positions.size(), kept) << c.open << " left out more than its hidden faces";
  }
}

TEST(RenderMeshBuilder, QuadFacesACameraLookingAlongZ) {
  const MeshData m = buildMesh(*parseMeshSpec("quad"));
  // The normal points back along the line of sight: a camera looking towards +z sees the side that
  // faces -z.
  for (const vec3& n : m.normals) EXPECT_EQ(n, vec3(0, 0, -1));
}

TEST(RenderMeshBuilder, EggIsWidestBelowItsMiddle) {
  const MeshData m = buildMesh(*parseMeshSpec("ovoid 0.5 1.4"));
  // The search below moves to a new height only for a radius larger by more than 1e-5, so rounding
  // among nearly equal points does not shift the answer.
  float widestY = 0, widest = 0;
  for (const vec3& p : m.positions)
    if (float r = std::hypot(p.x, p.z); r > widest + 1e-5f) widest = r, widestY = p.y;
  EXPECT_NEAR(widest, 0.5f, 1e-4f);
  // With no third size given, the widest ring lies 0.42 of the height above the bottom: -0.7 +
  // 0.588 = -0.112, just under the middle at 0.
  EXPECT_NEAR(widestY, -0.7f + 1.4f * 0.42f, 1e-4f);
}

// A spike reads only if it points where the scene aims it: the point on +y, the base under it.
TEST(RenderMeshBuilder, ConePointsUpFromAFlatBase) {
  // A height of 1.2 centred on the origin puts the point at 0.6 and the base at -0.6. No vertex
  // may lie between the two.
  const MeshData m = buildMesh(*parseMeshSpec("cone 0.3 1.2", 8));
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const vec3& p = m.positions[i];
    const float r = std::hypot(p.x, p.z);
    if (p.y > 0.f) {
      EXPECT_NEAR(r, 0.f, 1e-5f) << "only the point stands above the middle";
      EXPECT_NEAR(p.y, 0.6f, 1e-5f);
    } else {
      EXPECT_NEAR(p.y, -0.6f, 1e-5f) << "the rest is the base ring";
    }
    // Side normals lean up, so a normal that points down at all must be the base's and point
    // straight down. A blend of side and base at the rim would fail here.
    if (m.normals[i].y < 0.f) {
      EXPECT_NEAR(m.normals[i].y, -1.f, 1e-5f) << "only the base faces down";
    }
  }
  // The side leans in by 0.3 over 1.2: its normals lean up by the same ratio.
  const auto side = std::find_if(m.normals.begin(), m.normals.end(), [](const vec3& n) { return n.y > 0.f; });
  ASSERT_NE(side, m.normals.end());
  EXPECT_NEAR(side->y / std::hypot(side->x, side->z), 0.3f / 1.2f, 1e-4f);
}

TEST(RenderMeshBuilder, SegmentsRefineRoundShapesAndArcs) {
  const size_t coarse = buildMesh(*parseMeshSpec("sphere", 8)).positions.size();
  const size_t fine = buildMesh(*parseMeshSpec("sphere", 48)).positions.size();
  EXPECT_LT(coarse, fine);
  EXPECT_EQ(meshSegments(*parseMeshSpec("cylinder", 6)), 8);  // rounded up to a multiple of 4
  EXPECT_EQ(meshSegments(*parseMeshSpec("arc 2 5 45")), 10);  // even: the middle is a vertex
  // A count asked for on an arc is taken as it is, even an odd one, whereas the cylinder's 6
  // became 8.
  EXPECT_EQ(meshSegments(*parseMeshSpec("arc 2 5 45", 3)), 3);
}

// Refusal is an empty result plus a reason in the error text. The reasons are matched as parts of
// the message, so wording around them may change, but the size names in them, such as lowerShare,
// may not.
TEST(RenderMeshBuilder, BadMeshTextIsRefusedWithTheReason) {
  struct Case {
    const char* text;
    int segments;
    const char* reason;
  };
  const Case cases[] = {
      {"", 0, "empty mesh name"},
      {"pyramid 1", 0, "unknown mesh 'pyramid' (expected one of cube, sphere"},
      {"sphere big", 0, "radius 'big' is not a number"},
      {"cube 1 2 3 4", 0, "at most 3 sizes"},
      {"sphere -1", 0, "sizes must be positive"},
      {"arc 3 2", 0, "outerRadius must be greater than innerRadius"},
      {"arc 2 3 400", 0, "sweepDegrees"},
      {"ovoid 0.5 1 1.5", 0, "lowerShare"},
      {"cube", -2, "segments must not be negative"},
      {"star 0.5 0.6", 0, "innerRadius must be less than outerRadius"},
      {"star 0.5 0.3 2.5", 0, "points must be a whole number"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseMeshSpec(c.text, c.segments, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(RenderMeshBuilder, SpecsCompareAndHashBySizes) {
  // The doubled space in b must make no difference: specs compare by the sizes they were parsed
  // to, not by their text.
  const MeshSpec a = *parseMeshSpec("arc 2 5 45 0.3"), b = *parseMeshSpec("arc  2 5 45 0.3"),
                 c = *parseMeshSpec("arc 2 5 46 0.3");
  EXPECT_EQ(a, b);
  EXPECT_EQ(MeshSpecHash{}(a), MeshSpecHash{}(b));
  EXPECT_NE(a, c);
  // Equal specs must hash alike, as the line above asks; different ones may collide in general.
  // This pins only that one degree of sweep reaches the hash.
  EXPECT_NE(MeshSpecHash{}(a), MeshSpecHash{}(c));
}

}  // namespace
}  // namespace egg
