#pragma once
// Animation controllers: the data (parameters, states, clips, transitions) and the state machine
// that plays them. This module knows nothing of scene objects; the caller applies the samples
// and calls the event methods.
//
// ## Animation controller format
//
// A controller is a JSON object:
//
//     {
//       "parameters": [ {"name": "Jump", "type": "trigger"},
//                       {"name": "Running", "type": "bool", "default": false} ],
//       "entry": "Idle",
//       "states": [ {"name": "Idle", "clip": "idle", "loop": true},
//                   {"name": "Jump", "clip": "jump", "speed": 1.5},
//                   {"name": "Hidden"} ],
//       "clips": { "idle": { ...clip... }, "jump": { ...clip... } },
//       "transitions": [
//         {"from": "Idle", "to": "Jump", "conditions": [{"param": "Jump"}]},
//         {"from": "Jump", "to": "Idle", "exitTime": 1},
//         {"from": "any", "to": "Hidden", "conditions": [{"param": "Running", "equals": false}]}
//       ]
//     }
//
// - `parameters` (optional): `name` (unique), `type` "trigger" or "bool", `default` (optional
//   bool, false). A trigger stays set until a transition that tests it is taken.
// - `entry` (required): the name of the state the controller starts in and goes back to when
//   it is reset (its object deactivated).
// - `states` (required, at least one): `name` (unique, not "any"), `clip` (optional: a name in
//   `clips`; without it the state is empty and animates nothing), `loop` (optional, false: the
//   clip wraps round; otherwise it holds its last pose), `speed` (optional, 1, at least 0).
// - `clips` (optional): clip name -> clip, described below.
// - `transitions` (optional), checked once per update before time advances: first those
//   leaving the current state, then those `from` "any", each group in the order written; the
//   first whose requirements all hold is taken, and at most one per update. The new state starts
//   at time 0.
//   - `from`: a state name or "any"; `to`: a state name.
//   - `conditions` (optional): `{"param": "Jump"}` for a trigger (holds while it is set; taking
//     the transition clears it) or `{"param": "Running", "equals": true}` for a bool.
//   - `exitTime` (optional, at least 0): the current state's clip must have played this many
//     lengths (1 = once through, 0.5 = half way; for a looping clip, 2 = twice round). A state
//     without a clip, or with a zero-length one, counts as played through at once. A transition
//     with an exit time and no conditions is an automatic one.
//   - `canSelf` (optional, false): whether the transition may be taken when `to` is the current
//     state (restarting it); without it such a transition is skipped.
//
// A clip is a JSON object:
//
//     { "length": 0.5,
//       "tracks": [ {"path": "", "property": "anchoredPosition", "keys": [[0, 0, -300], [0.5, 0, 0]]},
//                   {"path": "Panel/Title", "property": "opacity", "keys": [[0, 0], [0.5, 1]]} ],
//       "events": [ {"time": 0.5, "method": "OnShown"} ] }
//
// - `length` (required): seconds, at least 0.
// - `tracks` (optional): `path` (optional, "": the animator's own object; otherwise child names
//   joined by "/", from the animator's object down), `property`, `keys`. One track per path and
//   property.
//   - `property` and the values after each key's time: "position" x y z, "rotation" x y z (Euler
//     angles in degrees), "scale" x y z, "anchoredPosition" x y, "opacity" a, "active" v (on at
//     0.5 or more).
//   - `keys`: at least one `[time, values...]`, times within 0..length and never decreasing (two
//     keys at the same time make a jump). Values are interpolated linearly between keys and held
//     before the first and after the last.
// - `events` (optional): `time` (within 0..length) and `method`, the name of a method called on
//   the animator's object when playback reaches that time: once each time it is passed, and an
//   event at time 0 when the state is entered (and, looping, at every wrap).
//
// Keys not listed here are errors, as are unknown names, wrong value counts and out-of-range
// numbers; each error names the JSON path of the offending value.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

namespace egg {

// Bad controller or clip data; the message starts with the JSON path of the offending value.
class AnimDataError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class AnimProperty : std::uint8_t { Position, Rotation, Scale, AnchoredPosition, Opacity, Active };

// The name used in the data ("anchoredPosition").
std::string_view animPropertyName(AnimProperty property);
// How many values each key of this property carries (3, 2 or 1).
int animPropertyArity(AnimProperty property);

struct AnimKey {
  float time = 0;
  glm::vec4 value{0.0f};  // unused components are 0
};

struct AnimTrack {
  std::string path;  // "" is the animator's own object
  AnimProperty property = AnimProperty::Position;
  std::vector<AnimKey> keys;  // at least one, times never decreasing

  // Linear between keys, held outside them; "active" comes back as exactly 0 or 1 in x.
  glm::vec4 sample(float time) const;
};

struct AnimEvent {
  float time = 0;
  std::string method;
};

struct AnimClip {
  std::string name;  // the key it was listed under in a controller; empty from parseAnimClip
  float length = 0;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;  // sorted by time
};

enum class AnimParamType : std::uint8_t { Trigger, Bool };

struct AnimParameter {
  std::string name;
  AnimParamType type = AnimParamType::Trigger;
  bool defaultValue = false;
};

struct AnimCondition {
  std::size_t param = 0;  // index into AnimControllerData::parameters
  bool equals = true;     // always true for a trigger: it holds while the trigger is set
};

struct AnimState {
  std::string name;
  std::optional<std::size_t> clip;  // index into AnimControllerData::clips; none for an empty state
  bool loop = false;
  float speed = 1;
};

struct AnimTransition {
  std::optional<std::size_t> from;  // none: from any state
  std::size_t to = 0;
  std::vector<AnimCondition> conditions;
  std::optional<float> exitTime;  // in clip lengths
  bool canSelf = false;
};

struct AnimControllerData {
  std::string source;  // the JSON path it was read from, for log lines
  std::vector<AnimParameter> parameters;
  std::vector<AnimClip> clips;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  std::size_t entry = 0;

  std::optional<std::size_t> findParameter(std::string_view name) const;
  std::optional<std::size_t> findState(std::string_view name) const;
  std::optional<std::size_t> findClip(std::string_view name) const;
  // The clip a state plays, or nullptr for an empty state.
  const AnimClip* clipOf(std::size_t state) const;
};

// jsonPath is where `j` sits in its file ("/animators/menu"); error messages start with it.
AnimControllerData parseAnimController(const nlohmann::json& j, const std::string& jsonPath);
AnimClip parseAnimClip(const nlohmann::json& j, const std::string& jsonPath);

struct AnimSample {
  const AnimTrack* track = nullptr;  // points into the controller data
  glm::vec4 value{0.0f};
};

// One running copy of a controller. Parameter names that the controller does not have (or of
// the other type) are ignored with one log line per name.
class AnimStateMachine {
public:
  // Throws std::invalid_argument for null data or data whose indices don't fit together.
  explicit AnimStateMachine(std::shared_ptr<const AnimControllerData> data);

  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  bool trigger(std::string_view name) const;  // whether the trigger is still set

  const std::string& currentState() const;
  // Seconds played in the current state, scaled by its speed; not wrapped or clamped.
  double stateTime() const { return time_; }
  // Back to the entry state at time 0 with every parameter at its default.
  void reset();

  // Takes at most one transition, advances the current state by dt (scaled by its speed),
  // then replaces the vectors' contents with the current clip's pose and the events passed.
  // Reuses the vectors' storage, so a caller that keeps them allocates nothing once warm.
  void update(float dt, std::vector<AnimSample>& samplesOut, std::vector<const AnimEvent*>& eventsOut);

  const AnimControllerData& data() const { return *data_; }

private:
  std::optional<std::size_t> lookup(std::string_view name, AnimParamType type) const;
  bool canTake(const AnimTransition& t) const;
  const AnimTransition* chooseTransition() const;
  void enter(std::size_t state);
  void collectEvents(const AnimClip& clip, bool loop, double from, double to,
                     std::vector<const AnimEvent*>& eventsOut) const;

  std::shared_ptr<const AnimControllerData> data_;
  std::vector<std::vector<std::size_t>> leaving_;  // per state, transitions in data order
  std::vector<std::size_t> fromAny_;
  std::vector<char> values_;  // per parameter
  std::size_t state_ = 0;
  double time_ = 0;
  bool justEntered_ = true;  // events at time 0 are still due
  mutable std::vector<std::string> warned_;
};

}  // namespace egg
