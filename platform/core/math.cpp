/*
 * Arithmetic, motion and rotation helpers over glm, taking and giving angles in degrees. The
 * vector forms of moveTowards and smoothDamp follow the scalar ones but limit the length of the
 * whole step, which keeps its direction. smoothDamp holds no state, so the caller must pass the
 * same velocity variable on each step.
 */
#include "platform/core/math.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <glm/gtx/euler_angles.hpp>

namespace egg {

int saturatingAdd(int a, int b) {
  // Compares with the room left before adding, as signed overflow is undefined: with b = 5, any a
  // above INT_MAX - 5 gives INT_MAX.
  if (b > 0 && a > INT_MAX - b) return INT_MAX;
  if (b < 0 && a < INT_MIN - b) return INT_MIN;
  return a + b;
}

float clamp01(float t) { return std::clamp(t, 0.f, 1.f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

vec3 moveTowards(const vec3& current, const vec3& target, float maxDistanceDelta) {
  vec3 d = target - current;
  float dist = glm::length(d);
  // The zero test prevents a division by zero when the points coincide and the allowed distance is
  // negative.
  if (dist <= maxDistanceDelta || dist == 0.f) return target;
  return current + d / dist * maxDistanceDelta;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * dt;
  // Approximates e^-x without calling exp: x = 1 gives 1 / 2.715, about 0.3683, against 0.3679.
  float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance limits the speed; the target is then moved to match, while originalTo
  // keeps the real one for the overshoot test.
  change = std::clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the real target.
  if ((originalTo - current > 0.f) == (output > originalTo)) {
    output = originalTo;
    velocity = dt > 0.f ? (output - originalTo) / dt : 0.f;
  }
  return output;
}

vec3 smoothDamp(const vec3& current, const vec3& target, vec3& velocity, float smoothTime, float maxSpeed, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * dt;
  float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  vec3 change = current - target;
  vec3 originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  float len = glm::length(change);
  if (len > maxChange && len > 0.f) change = change / len * maxChange;
  vec3 clampedTarget = current - change;
  vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  vec3 output = clampedTarget + (change + temp) * exp;
  // A positive dot product means the output lies beyond the target in the direction of travel.
  if (glm::dot(originalTo - current, output - originalTo) > 0.f) {
    output = originalTo;
    velocity = dt > 0.f ? (output - originalTo) / dt : vec3(0.f);
  }
  return output;
}

// The axis may have any length except zero, which cannot be normalized.
quat angleAxis(float degrees, const vec3& axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

quat fromEuler(const vec3& d) { return angleAxis(d.y, kUp) * angleAxis(d.x, kRight) * angleAxis(d.z, kForward); }

vec3 toEuler(const quat& q) {
  float x = 0, y = 0, z = 0;
  // The YXZ order must match the product in fromEuler. Here x comes out within 90 degrees of zero,
  // so a pitch of 100 returns as 80 with y and z turned by 180.
  glm::extractEulerAngleYXZ(glm::mat4_cast(q), y, x, z);
  auto wrap = [](float deg) { return deg < 0.f ? deg + 360.f : deg; };
  return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

quat slerpClamped(const quat& a, const quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

bool approxEqual(const vec3& a, const vec3& b) { return glm::length(a - b) < 1e-5f; }
// The absolute value is needed because q and -q are the same rotation; both inputs must be unit
// length.
bool approxEqual(const quat& a, const quat& b) { return std::fabs(glm::dot(a, b)) > 1.f - 1e-6f; }

}  // namespace egg
