#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace egg {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

inline constexpr vec3 kUp{0, 1, 0};
inline constexpr vec3 kForward{0, 0, 1};
inline constexpr vec3 kRight{1, 0, 0};

// a + b held at the int limits instead of overflowing.
int saturatingAdd(int a, int b);

float clamp01(float t);
float lerp(float a, float b, float t);  // t clamped to 0..1
float moveTowards(float current, float target, float maxDelta);
vec3 moveTowards(const vec3& current, const vec3& target, float maxDistanceDelta);

// Critically damped spring: reaches the target in about smoothTime without overshoot; the
// caller carries the velocity between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
vec3 smoothDamp(const vec3& current, const vec3& target, vec3& velocity, float smoothTime, float maxSpeed, float dt);

quat angleAxis(float degrees, const vec3& axis);
// Euler angles in degrees, applied about z, then x, then y (so yaw is outermost).
quat fromEuler(const vec3& degrees);
vec3 toEuler(const quat& q);
quat slerpClamped(const quat& a, const quat& b, float t);

// Positions closer than 1e-5 count as the same point.
bool approxEqual(const vec3& a, const vec3& b);
bool approxEqual(const quat& a, const quat& b);

}  // namespace egg
