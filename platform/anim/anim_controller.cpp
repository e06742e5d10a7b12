/*
 * Turns controller and clip JSON into plain data, then plays that data one update at a time.
 * Parsing is strict: the helpers pass the JSON path of the value in hand down through the nested
 * values, and the first problem throws with that path. References by name become indices while
 * parsing, so playback looks up a name only when a caller sets or reads a parameter. A state
 * machine shares the read-only data and keeps its own state, time and parameter values; each
 * update picks a transition, advances time, samples the current clip and gathers the events that
 * the step crossed.
 */
#include "platform/anim/anim_controller.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/core/printable.hpp"

namespace egg {

namespace {

using nlohmann::json;

// Reserved on both sides: parseStates refuses it as a state name, which keeps a transition's
// "from" unambiguous.
constexpr std::string_view kAny = "any";
// A huge dt over a short looping clip would otherwise report thousands of repeats in one update.
constexpr double kMaxEventLaps = 16;

// One row ties a property to its spelling in the data and to the number of values in a key.
// Parsing, error texts and the public lookups all read it, so a new property needs a row here. The
// arity may not exceed 4, because key values are written into a vec4.
struct PropertyInfo {
  AnimProperty property;
  std::string_view name;
  int arity;
};

constexpr PropertyInfo kProperties[] = {
    {AnimProperty::Position, "position", 3}, {AnimProperty::Rotation, "rotation", 3},
    {AnimProperty::Scale, "scale", 3},       {AnimProperty::AnchoredPosition, "anchoredPosition", 2},
    {AnimProperty::Opacity, "opacity", 1},   {AnimProperty::Active, "active", 1},
};

const PropertyInfo& info(AnimProperty p) {
  for (const auto& i : kProperties)
    if (i.property == p) return i;
  // Reached for a value without a row, which then passes for a position.
  return kProperties[0];
}

// --- JSON paths and errors ---------------------------------------------------------------

std::string escapeKey(std::string_view key) {
  // Escapes as JSON Pointer does, so that a slash inside a key can't be taken for a path
  // separator: "a/b~c" becomes "a~1b~0c".
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string at(const std::string& base, std::string_view key) { return base + "/" + escapeKey(key); }
std::string at(const std::string& base, std::size_t index) { return base + "/" + std::to_string(index); }

// Paths and names come from the data: a key of control characters must not reach the log raw.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw AnimDataError(printable((path.empty() ? std::string("(top level)") : path) + ": " + what));
}

// Describes the offending value by type and text. Long values are cut to 37 characters plus three
// dots, 40 in all, so a whole object in the wrong place doesn't flood the message.
std::string got(const json& v) {
  std::string text = v.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return std::string("got ") + v.type_name() + " " + text;
}

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// Stream formatting rounds to six significant digits, so a float 0.35 widened to double still
// reads as 0.35 in messages.
std::string num(double v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

// Refuses unknown keys as well as non-objects. Without this a misspelt optional key, such as "lop"
// for "loop", would silently leave the default in force.
void checkObject(const json& j, const std::string& path, std::string_view what,
                 std::initializer_list<std::string_view> keys) {
  if (!j.is_object()) fail(path, "expected " + std::string(what) + " (an object), " + got(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find(keys.begin(), keys.end(), it.key()) != keys.end()) continue;
    std::string list;
    for (auto k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
    fail(at(path, it.key()), "unknown key in " + std::string(what) + ", expected one of: " + list);
  }
}

// A key set to null counts as absent, so optional values fall back to their defaults and required
// ones are reported as missing. The pointer refers into obj and lives no longer than it.
const json* member(const json& obj, std::string_view key) {
  auto it = obj.find(key);
  return it == obj.end() || it->is_null() ? nullptr : &*it;
}

const json& required(const json& obj, std::string_view key, const std::string& path, std::string_view what) {
  const json* v = member(obj, key);
  if (!v) fail(at(path, key), "missing, expected " + std::string(what));
  return *v;
}

std::string nameValue(const json& v, const std::string& path, std::string_view what) {
  if (!v.is_string() || v.get_ref<const std::string&>().empty())
    fail(path, "expected " + std::string(what) + " (a non-empty string), " + got(v));
  return v.get<std::string>();
}

std::string requiredName(const json& obj, std::string_view key, const std::string& path, std::string_view what) {
  return nameValue(required(obj, key, path, what), at(path, key), what);
}

// Accepts real booleans only; 0, 1 or "true" in quotes is an error and does not fall back.
bool optionalBool(const json& obj, std::string_view key, const std::string& path, bool fallback) {
  const json* v = member(obj, key);
  if (!v) return fallback;
  if (!v->is_boolean()) fail(at(path, key), "expected true or false, " + got(*v));
  return v->get<bool>();
}

float numberValue(const json& v, const std::string& path, double min, double max, std::string_view range) {
  if (!v.is_number()) fail(path, "expected a number " + std::string(range) + ", " + got(v));
  const double d = v.get<double>();
  // Compared as stored: a key written as 0.35 on a clip 0.35 long must pass.
  const float f = static_cast<float>(d);
  // The finite test has to stay beside the range test: NaN compares false with both bounds and
  // would pass them.
  if (!std::isfinite(d) || f < static_cast<float>(min) || f > static_cast<float>(max))
    fail(path, "expected a number " + std::string(range) + ", got " + num(d));
  return f;
}

const json& arrayValue(const json& v, const std::string& path, std::string_view what) {
  if (!v.is_array()) fail(path, "expected " + std::string(what) + " (an array), " + got(v));
  return v;
}

const json& optionalArray(const json& obj, std::string_view key, const std::string& path, std::string_view what) {
  // Static because a reference is returned: callers can loop over an absent list as over an empty
  // one, with nothing dangling.
  static const json empty = json::array();
  const json* v = member(obj, key);
  return v ? arrayValue(*v, at(path, key), what) : empty;
}

// --- clips ---------------------------------------------------------------------------------

std::string trackPath(const json& track, const std::string& path) {
  const json* v = member(track, "path");
  if (!v) return {};
  const std::string where = at(path, "path");
  if (!v->is_string()) fail(where, "expected a child path (a string), " + got(*v));
  const auto& s = v->get_ref<const std::string&>();
  // An empty path is allowed, as is "Panel/Title". "/Panel", "Panel/" and "Panel//Title" are
  // refused because each contains an empty child name.
  if (!s.empty() && (s.front() == '/' || s.back() == '/' || s.find("//") != std::string::npos))
    fail(where, "expected \"\" or child names joined by '/', got " + inQuotes(s));
  return s;
}

AnimProperty trackProperty(const json& track, const std::string& path) {
  const std::string where = at(path, "property");
  const json& v = required(track, "property", path, "a property name");
  std::string list;
  for (const auto& i : kProperties) {
    if (v.is_string() && v.get_ref<const std::string&>() == i.name) return i.property;
    // Collects the names passed over, so the list is complete exactly when no row matched and the
    // error needs it.
    list += (list.empty() ? "" : ", ") + std::string(i.name);
  }
  fail(where, "unknown property, expected one of: " + list + "; " + got(v));
}

// Needs the clip's length up front, since key times are checked against it. The property is read
// before the keys because its arity fixes their shape: an anchoredPosition key must have 1 + 2
// elements, as in [0.5, 10, 20].
AnimTrack parseTrack(const json& j, const std::string& path, float length) {
  checkObject(j, path, "a track", {"path", "property", "keys"});
  AnimTrack track;
  track.path = trackPath(j, path);
  track.property = trackProperty(j, path);
  const int arity = animPropertyArity(track.property);
  const std::string keysPath = at(path, "keys");
  const json& keys = arrayValue(required(j, "keys", path, "an array of keys"), keysPath, "an array of keys");
  if (keys.empty()) fail(keysPath, "expected at least one key");
  const std::string range = "within 0.." + num(length) + " (the clip's length)";
  track.keys.reserve(keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::string keyPath = at(keysPath, k);
    const json& key = keys[k];
    const std::string shape = "[time, " + std::to_string(arity) + " value" + (arity > 1 ? "s" : "") + "] for " +
                              inQuotes(animPropertyName(track.property));
    if (!key.is_array() || key.size() != static_cast<std::size_t>(arity) + 1)
      fail(keyPath, "expected " + shape + ", " + got(key));
    // Starts with a zeroed value, so the components beyond the arity stay 0.
    AnimKey out;
    out.time = numberValue(key[0], at(keyPath, std::size_t{0}), 0, length, range);
    for (int c = 0; c < arity; ++c) {
      const std::size_t index = static_cast<std::size_t>(c) + 1;
      out.value[c] = numberValue(key[index], at(keyPath, index), -std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::max(), "(a key value)");
    }
    // Only a step backwards is refused. Equal times are kept in written order, which is what makes
    // a jump possible; sample relies on this order for its binary search.
    if (!track.keys.empty() && out.time < track.keys.back().time)
      fail(at(keyPath, std::size_t{0}),
           "keys not sorted by time: " + num(out.time) + " comes after " + num(track.keys.back().time));
    track.keys.push_back(out);
  }
  return track;
}

}  // namespace

std::string_view animPropertyName(AnimProperty property) { return info(property).name; }
int animPropertyArity(AnimProperty property) { return info(property).arity; }

// Example with keys 0 at time 0 and 1 at time 0.5: time 0.25 gives 0 + (1 - 0) * (0.25 / 0.5) =
// 0.5. Times before the first key or after the last take that key's value unchanged, and a track
// without keys yields zeros.
glm::vec4 AnimTrack::sample(float time) const {
  if (keys.empty()) return glm::vec4(0.0f);
  glm::vec4 v;
  if (time <= keys.front().time) {
    v = keys.front().value;
  } else if (time >= keys.back().time) {
    v = keys.back().value;
  } else {
    // First key after `time`; the one before it exists because time > front's time.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimKey& k) { return t < k.time; });
    // Here a.time <= time < b.time. With two keys at the same inner time, sampling at exactly that
    // time therefore starts from the later one, the far side of the jump.
    const AnimKey& b = *next;
    const AnimKey& a = *(next - 1);
    const float span = b.time - a.time;
    v = span > 0 ? a.value + (b.value - a.value) * ((time - a.time) / span) : b.value;
  }
  // Applied after interpolation, so a change from 0 to 1 switches half way between its keys, not
  // at the second one.
  if (property == AnimProperty::Active) v = glm::vec4(v.x >= 0.5f ? 1.0f : 0.0f, 0, 0, 0);
  return v;
}

// Reads the length first because track keys and events are both checked against it. The name stays
// empty: it is the caller that knows the key the clip was listed under.
AnimClip parseAnimClip(const json& j, const std::string& jsonPath) {
  checkObject(j, jsonPath, "a clip", {"length", "tracks", "events"});
  AnimClip clip;
  clip.length = numberValue(required(j, "length", jsonPath, "the clip's length in seconds"), at(jsonPath, "length"), 0,
                            std::numeric_limits<float>::max(), "of seconds, at least 0");

  const std::string tracksPath = at(jsonPath, "tracks");
  const json& tracks = optionalArray(j, "tracks", jsonPath, "an array of tracks");
  clip.tracks.reserve(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::string path = at(tracksPath, i);
    AnimTrack track = parseTrack(tracks[i], path, clip.length);
    // Two tracks for the same property of the same object would both yield a sample in each
    // update, and the result would depend on their order.
    for (std::size_t other = 0; other < clip.tracks.size(); ++other) {
      if (clip.tracks[other].path == track.path && clip.tracks[other].property == track.property)
        fail(path, "duplicate track: tracks/" + std::to_string(other) + " already animates " +
                       inQuotes(animPropertyName(track.property)) + " of " + inQuotes(track.path));
    }
    clip.tracks.push_back(std::move(track));
  }

  const std::string eventsPath = at(jsonPath, "events");
  const json& events = optionalArray(j, "events", jsonPath, "an array of events");
  clip.events.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string path = at(eventsPath, i);
    checkObject(events[i], path, "an event", {"time", "method"});
    AnimEvent event;
    event.time = numberValue(required(events[i], "time", path, "the event's time"), at(path, "time"), 0, clip.length,
                             "within 0.." + num(clip.length) + " (the clip's length)");
    event.method = requiredName(events[i], "method", path, "a method name");
    clip.events.push_back(std::move(event));
  }
  // Events may be written in any order. The stable sort keeps those with equal times as written,
  // and collectEvents walks the list in this order, so it is also the order in which the caller
  // receives them.
  std::stable_sort(clip.events.begin(), clip.events.end(),
                   [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  return clip;
}

// --- controllers -----------------------------------------------------------------------------

namespace {

// Linear search that returns the first match, or nothing. The parser refuses duplicates, so in
// parsed data the first match is the only one.
template <class Items>
std::optional<std::size_t> findByName(const Items& items, std::string_view name) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].name == name) return i;
  return std::nullopt;
}

void parseParameters(const json& j, const std::string& base, AnimControllerData& data) {
  const std::string listPath = at(base, "parameters");
  const json& list = optionalArray(j, "parameters", base, "an array of parameters");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = at(listPath, i);
    checkObject(list[i], path, "a parameter", {"name", "type", "default"});
    AnimParameter p;
    p.name = requiredName(list[i], "name", path, "a parameter name");
    if (data.findParameter(p.name)) fail(at(path, "name"), "duplicate parameter " + inQuotes(p.name));
    const json& type = required(list[i], "type", path, "\"trigger\" or \"bool\"");
    // A type that isn't a string compares unequal to both names and ends in the same error as an
    // unknown one.
    if (type == "trigger")
      p.type = AnimParamType::Trigger;
    else if (type == "bool")
      p.type = AnimParamType::Bool;
    else
      fail(at(path, "type"), "expected \"trigger\" or \"bool\", " + got(type));
    // Allowed for triggers too: one with a default of true is already set when the machine starts
    // and after every reset.
    p.defaultValue = optionalBool(list[i], "default", path, false);
    data.parameters.push_back(std::move(p));
  }
}

// Must run before parseStates, which resolves clip names against data.clips.
void parseClips(const json& j, const std::string& base, AnimControllerData& data) {
  const json* clips = member(j, "clips");
  if (!clips) return;
  const std::string path = at(base, "clips");
  if (!clips->is_object()) fail(path, "expected a map of clip names to clips (an object), " + got(*clips));
  for (auto it = clips->begin(); it != clips->end(); ++it) {
    const std::string clipPath = at(path, it.key());
    if (it.key().empty()) fail(clipPath, "expected a non-empty clip name");
    AnimClip clip = parseAnimClip(it.value(), clipPath);
    clip.name = it.key();
    data.clips.push_back(std::move(clip));
  }
}

void parseStates(const json& j, const std::string& base, AnimControllerData& data) {
  const std::string listPath = at(base, "states");
  const json& list = arrayValue(required(j, "states", base, "an array of states"), listPath, "an array of states");
  if (list.empty()) fail(listPath, "expected at least one state");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = at(listPath, i);
    checkObject(list[i], path, "a state", {"name", "clip", "loop", "speed"});
    AnimState s;
    s.name = requiredName(list[i], "name", path, "a state name");
    if (s.name == kAny) fail(at(path, "name"), "'any' is reserved for transitions from every state");
    if (data.findState(s.name)) fail(at(path, "name"), "duplicate state " + inQuotes(s.name));
    if (const json* clip = member(list[i], "clip")) {
      const std::string clipName = nameValue(*clip, at(path, "clip"), "a clip name");
      // Stores the index, not a pointer, so the controller data can be copied or moved without
      // breaking the link.
      s.clip = data.findClip(clipName);
      if (!s.clip) fail(at(path, "clip"), "unknown clip " + inQuotes(clipName));
    }
    s.loop = optionalBool(list[i], "loop", path, false);
    // Speed 0 is valid: time then stays at 0, the first pose is held, and an exit time above 0 on
    // a clip with a length is not reached.
    if (const json* speed = member(list[i], "speed"))
      s.speed = numberValue(*speed, at(path, "speed"), 0, std::numeric_limits<float>::max(), "at least 0");
    data.states.push_back(std::move(s));
  }
}

std::size_t stateRef(const json& obj, std::string_view key, const std::string& path, const AnimControllerData& data) {
  const std::string name = requiredName(obj, key, path, "a state name");
  auto state = data.findState(name);
  if (!state) fail(at(path, key), "unknown state " + inQuotes(name));
  return *state;
}

// A trigger condition carries no "equals" and keeps the default of true, so canTake can compare
// triggers and bools in the same way. A bool condition must state its value; null counts as
// missing here too.
AnimCondition parseCondition(const json& j, const std::string& path, const AnimControllerData& data) {
  checkObject(j, path, "a condition", {"param", "equals"});
  const std::string name = requiredName(j, "param", path, "a parameter name");
  auto param = data.findParameter(name);
  if (!param) fail(at(path, "param"), "unknown parameter " + inQuotes(name));
  AnimCondition c;
  c.param = *param;
  const json* equals = member(j, "equals");
  if (data.parameters[*param].type == AnimParamType::Trigger) {
    if (equals) fail(at(path, "equals"), "trigger " + inQuotes(name) + " takes no value; it holds while set");
  } else {
    if (!equals) fail(at(path, "equals"), "missing, expected true or false for bool " + inQuotes(name));
    c.equals = optionalBool(j, "equals", path, true);
  }
  return c;
}

// Keeps the written order, which is the priority among transitions of the same group when several
// could be taken.
void parseTransitions(const json& j, const std::string& base, AnimControllerData& data) {
  const std::string listPath = at(base, "transitions");
  const json& list = optionalArray(j, "transitions", base, "an array of transitions");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = at(listPath, i);
    const json& tj = list[i];
    checkObject(tj, path, "a transition", {"from", "to", "conditions", "exitTime", "canSelf"});
    AnimTransition t;
    const json& from = required(tj, "from", path, "a state name or \"any\"");
    // For "any", t.from stays empty, and the state machine reads that as leaving every state.
    // Other values, including ones that aren't strings, go through stateRef and its errors.
    if (!(from.is_string() && from.get_ref<const std::string&>() == kAny)) t.from = stateRef(tj, "from", path, data);
    t.to = stateRef(tj, "to", path, data);
    const std::string condPath = at(path, "conditions");
    const json& conditions = optionalArray(tj, "conditions", path, "an array of conditions");
    for (std::size_t c = 0; c < conditions.size(); ++c)
      t.conditions.push_back(parseCondition(conditions[c], at(condPath, c), data));
    if (const json* exit = member(tj, "exitTime"))
      t.exitTime = numberValue(*exit, at(path, "exitTime"), 0, std::numeric_limits<float>::max(),
                               "of clip lengths, at least 0");
    t.canSelf = optionalBool(tj, "canSelf", path, false);
    data.transitions.push_back(std::move(t));
  }
}

}  // namespace

std::optional<std::size_t> AnimControllerData::findParameter(std::string_view name) const {
  return findByName(parameters, name);
}
std::optional<std::size_t> AnimControllerData::findState(std::string_view name) const {
  return findByName(states, name);
}
std::optional<std::size_t> AnimControllerData::findClip(std::string_view name) const { return findByName(clips, name); }
// The pointer refers into clips, so it holds only while that vector is unchanged. An index out of
// range throws std::out_of_range.
const AnimClip* AnimControllerData::clipOf(std::size_t state) const {
  const auto& clip = states.at(state).clip;
  return clip ? &clips.at(*clip) : nullptr;
}

// The order of the steps matters: states look up clips, the entry looks up states, and transitions
// look up both states and parameters. The source path is kept for the log lines of the state
// machine.
AnimControllerData parseAnimController(const json& j, const std::string& jsonPath) {
  checkObject(j, jsonPath, "an animation controller", {"parameters", "entry", "states", "clips", "transitions"});
  AnimControllerData data;
  data.source = jsonPath;
  parseParameters(j, jsonPath, data);
  parseClips(j, jsonPath, data);
  parseStates(j, jsonPath, data);
  data.entry = stateRef(j, "entry", jsonPath, data);
  parseTransitions(j, jsonPath, data);
  return data;
}

// --- state machine ---------------------------------------------------------------------------

namespace {

// The data may have been built by hand and not by the parser. Playback indexes states, transitions
// and parameter values without bounds checks, so every index is checked once here.
void checkIndices(const AnimControllerData& d) {
  auto bad = [](const std::string& what) {
    throw std::invalid_argument("animation controller data: " + what + " out of range");
  };
  if (d.states.empty() || d.entry >= d.states.size()) bad("entry state");
  for (const auto& s : d.states)
    if (s.clip && *s.clip >= d.clips.size()) bad("clip of state " + inQuotes(s.name));
  for (std::size_t i = 0; i < d.transitions.size(); ++i) {
    const auto& t = d.transitions[i];
    if ((t.from && *t.from >= d.states.size()) || t.to >= d.states.size())
      bad("state of transition " + std::to_string(i));
    for (const auto& c : t.conditions)
      if (c.param >= d.parameters.size()) bad("parameter of transition " + std::to_string(i));
  }
}

}  // namespace

// Sorts transition indices into one list per state plus one for "any", so an update scans just
// those that could apply. With states Idle, Jump, Hidden and transitions Idle to Jump, Jump to
// Idle, any to Hidden, leaving_ is {0}, {1}, {} and fromAny_ is {2}.
AnimStateMachine::AnimStateMachine(std::shared_ptr<const AnimControllerData> data) : data_(std::move(data)) {
  if (!data_) throw std::invalid_argument("animation controller data: null");
  checkIndices(*data_);
  leaving_.resize(data_->states.size());
  for (std::size_t i = 0; i < data_->transitions.size(); ++i) {
    const auto& from = data_->transitions[i].from;
    (from ? leaving_[*from] : fromAny_).push_back(i);
  }
  reset();
}

// Also finishes construction, as it sizes values_. Names already warned about are kept, so a reset
// doesn't repeat their log lines.
void AnimStateMachine::reset() {
  values_.resize(data_->parameters.size());
  for (std::size_t i = 0; i < values_.size(); ++i) values_[i] = data_->parameters[i].defaultValue;
  enter(data_->entry);
}

// Sets time and the entry flag together: update relies on time being 0 whenever the flag is set,
// including when a state is restarted by a transition to itself.
void AnimStateMachine::enter(std::size_t state) {
  state_ = state;
  time_ = 0;
  justEntered_ = true;
}

// A wrong name or type is no error for the caller: setters then do nothing and getters return
// false. The name is remembered before logging, so a call repeated in every frame logs once, even
// if it later asks for the other type.
std::optional<std::size_t> AnimStateMachine::lookup(std::string_view name, AnimParamType type) const {
  auto index = data_->findParameter(name);
  if (index && data_->parameters[*index].type == type) return index;
  if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.emplace_back(name);
    const char* wanted = type == AnimParamType::Trigger ? "trigger" : "bool";
    logLine(printable("Animation controller " + data_->source + ": " +
                      (index ? "parameter " + inQuotes(name) + " is not a " + wanted
                             : "no " + std::string(wanted) + " parameter " + inQuotes(name))));
  }
  return std::nullopt;
}

// Setting a trigger that is already set changes nothing, so two calls before a transition consumes
// it count as one.
void AnimStateMachine::setTrigger(std::string_view name) {
  if (auto i = lookup(name, AnimParamType::Trigger)) values_[*i] = true;
}
void AnimStateMachine::resetTrigger(std::string_view name) {
  if (auto i = lookup(name, AnimParamType::Trigger)) values_[*i] = false;
}
void AnimStateMachine::setBool(std::string_view name, bool value) {
  if (auto i = lookup(name, AnimParamType::Bool)) values_[*i] = value;
}
bool AnimStateMachine::getBool(std::string_view name) const {
  auto i = lookup(name, AnimParamType::Bool);
  return i && values_[*i];
}
bool AnimStateMachine::trigger(std::string_view name) const {
  auto i = lookup(name, AnimParamType::Trigger);
  return i && values_[*i];
}

const std::string& AnimStateMachine::currentState() const { return data_->states[state_].name; }

bool AnimStateMachine::canTake(const AnimTransition& t) const {
  if (t.to == state_ && !t.canSelf) return false;
  if (t.exitTime) {
    const AnimClip* clip = data_->clipOf(state_);
    // time_ is not wrapped, so exit times above 1 work on looping clips: exitTime 2 on a 0.5
    // second clip holds from time 1.0. The time already includes the state's speed.
    if (clip && clip->length > 0 && time_ < double(*t.exitTime) * clip->length) return false;
  }
  // All conditions must hold; an empty list holds at once, leaving the exit time, if any, to
  // decide.
  for (const auto& c : t.conditions)
    if (bool(values_[c.param]) != c.equals) return false;
  return true;
}

// A transition leaving the current state wins over one from any state, even if the latter was
// written first.
const AnimTransition* AnimStateMachine::chooseTransition() const {
  for (std::size_t i : leaving_[state_])
    if (canTake(data_->transitions[i])) return &data_->transitions[i];
  for (std::size_t i : fromAny_)
    if (canTake(data_->transitions[i])) return &data_->transitions[i];
  return nullptr;
}

void AnimStateMachine::update(float dt, std::vector<AnimSample>& samplesOut, std::vector<const AnimEvent*>& eventsOut) {
  samplesOut.clear();
  eventsOut.clear();
  // With dt 0 the update still runs: a transition may be taken, the pose is sampled, and events at
  // time 0 of a newly entered state are reported.
  if (!(dt > 0)) dt = 0;  // also catches NaN

  if (const AnimTransition* t = chooseTransition()) {
    // Clears just the triggers that the taken transition tested; others stay set and can fire a
    // later transition. This must come after the choice, since canTake reads the same values.
    for (const auto& c : t->conditions)
      if (data_->parameters[c.param].type == AnimParamType::Trigger) values_[c.param] = false;
    enter(t->to);
  }

  // Read after the transition, so the whole of dt counts for the new state. An exit time reached
  // by this step is noticed by the next update.
  const AnimState& state = data_->states[state_];
  const double before = time_;
  time_ += double(dt) * state.speed;
  const bool entering = justEntered_;
  justEntered_ = false;

  const AnimClip* clip = data_->clipOf(state_);
  // An empty state still advances its time, but leaves both output vectors empty.
  if (!clip) return;

  const double length = clip->length;
  double clipTime = 0;
  // With length 0.5 and time 1.25, a looping clip is sampled at 0.25 and any other at 0.5, its
  // last pose. At exactly one length a looping clip is back at 0. The length test keeps fmod from
  // dividing by zero.
  if (length > 0) clipTime = state.loop ? std::fmod(time_, length) : std::min(time_, length);
  // Each sample points at a track inside the shared data, so it stays valid as long as that data
  // does.
  for (const auto& track : clip->tracks) samplesOut.push_back({&track, track.sample(static_cast<float>(clipTime))});

  // An event at time 0 belongs to the moment of entering, so the window is closed at `before`.
  collectEvents(*clip, state.loop, entering ? std::nextafter(before, -1.0) : before, time_, eventsOut);
}

// Reports events with from < time <= to, so consecutive updates neither repeat nor skip one on
// their shared boundary. No progress, as with dt or speed 0, reports nothing.
void AnimStateMachine::collectEvents(const AnimClip& clip, bool loop, double from, double to,
                                     std::vector<const AnimEvent*>& eventsOut) const {
  if (clip.events.empty() || !(to > from)) return;
  const double length = clip.length;
  if (!loop || length <= 0) {
    // Clamping both ends to the length empties the window once the clip has finished, so its last
    // event isn't reported again while the pose is held.
    const double lo = std::min(from, length);
    const double hi = std::min(to, length);
    for (const auto& e : clip.events)
      if (e.time > lo && e.time <= hi) eventsOut.push_back(&e);
    return;
  }
  // Example with length 0.5, from 0.4 and to 1.1: laps 0 to 2 are visited. An event at 0.25 falls
  // at 0.25, 0.75 and 1.25, and only 0.75 is inside; an event at 0 is reported twice, at 0.5 and
  // 1.0.
  const double lastLap = std::floor(to / length);
  // Lap 0 at least: on entering, `from` is just below 0 and an event at the clip's end must not
  // count as the end of a lap that was never played.
  const double firstLap = std::max({std::floor(from / length), lastLap - (kMaxEventLaps - 1), 0.0});
  // When the cap applies, the oldest laps are dropped: from 0 to 20 with length 0.5 visits laps 25
  // to 40. An event at the clip's end is reported before one at time 0 of the next lap, though
  // both fall at the same moment.
  for (double lap = firstLap; lap <= lastLap; ++lap) {
    const double base = lap * length;
    for (const auto& e : clip.events) {
      const double t = base + e.time;
      if (t > from && t <= to) eventsOut.push_back(&e);
    }
  }
}

}  // namespace egg
