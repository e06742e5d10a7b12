#include "app/options.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace egg {

namespace {

bool parseNumber(const std::string& s, double& out) {
  // "1/60" is allowed for frame times.
  auto slash = s.find('/');
  if (slash != std::string::npos) {
    double a = 0, b = 0;
    if (!parseNumber(s.substr(0, slash), a) || !parseNumber(s.substr(slash + 1), b) || b == 0) return false;
    out = a / b;
    return true;
  }
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

std::vector<std::string> splitList(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!part.empty()) out.push_back(part);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

const char* usageText() {
  return R"(eggspire - an endless runner on a turning tower

Usage:
  eggspire [flags]                 the game in a window
  eggspire --headless [flags]      the same game with no window and no sound device, on a
                                   virtual clock; prints a JSON report at the end

Flags:
  --headless             run without a window on a fixed frame time
  --scene NAME           scene to start on, assets/scenes/NAME.json (default: game headless; the
                         window opens on the loading scene, which brings in the game)
  --seconds S            length of a headless run in seconds of the run's clock (default 10)
  --seed N               seed of the game's random source (default 1)
  --dt T                 frame time of a headless run, seconds or a fraction like 1/60 (default 1/60)
  --call T:Class.Method  call a method by name at time T; the class must have exactly one
                         instance at that moment (repeatable)
  --tap T                press the primary pointer at time T (repeatable)
  --bot                  a simple player taps for the egg: it jumps at the end of each platform
                         and over wall spikes coming its way
  --click T:PATH         click the UI object at scene path PATH at time T, through the same hit
                         test a real click uses (repeatable)
  --drag T:PATH:DX:S     press the UI object at PATH at time T (through the hit test, like
                         --click), carry the pointer DX reference pixels sideways (negative:
                         to the left) over S seconds, then let go; a drag that falls due while
                         another is held starts once that one ends (repeatable)
  --trace FILE FIELDS    write one JSON line per frame to FILE with the comma-separated FIELDS,
                         each Class.field of a component with one instance, or a class-wide field
  --report FILE          also write the final report to FILE
  --data-dir DIR         folder for preferences, the save file and the log
                         (default: $XDG_DATA_HOME/eggspire or ~/.local/share/eggspire)
  --assets DIR           folder holding scenes/ (default: the assets the game was built with)
  --screenshot FILE      write a PNG of the game's view to FILE at the time given by --at; with
                         --headless it is drawn offscreen (no display needed)
  --at T                 game time of the screenshot in seconds (default 0: the first frame)
  --window WxH           window size in points (default 540x960); also the screenshot's size
  --settings FILE        settings file read over the data folder's settings.json: a JSON object
                         with any of adGameId, probeHost, storePackage, webPage, dataFolder
  --probe-host HOST      host the connectivity check asks, without a scheme (default example.com;
                         headless runs default to none, so they reach no network)
  --ad-game-id ID        the game's identifier at the ad service
  --store-package ID     the app's package identifier in the app store (the rate button)
  --web-page URL         the maker's web page, an https:// address
  --ad OUTCOME           headless: how each shown advertisement ends: completed (default, after
                         its countdown), skipped, unknown or fail (a show failure)
  --help                 this text

Times on the command line are unscaled seconds: a paused run still ends on time.
In the window, --seconds ends the game after that long, --call and --tap happen at their times
on the real clock, and a --screenshot without --seconds ends the game once it is written.
Window keys: left mouse, touch or Space tap; Escape pauses; F11 switches fullscreen.
A bad flag or value stops with a message and exit code 2.
)";
}

std::optional<RunOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
  RunOptions o;
  auto need = [&](size_t& i, const std::string& flag, int count) -> bool {
    if (i + count >= args.size()) {
      error = flag + " needs " + (count == 1 ? std::string("a value") : std::to_string(count) + " values");
      return false;
    }
    return true;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--scene") {
      if (!need(i, a, 1)) return std::nullopt;
      o.scene = args[++i];
      o.sceneGiven = true;
      if (o.scene.empty() || o.scene.find('/') != std::string::npos || o.scene.find("..") != std::string::npos) {
        error = "--scene: '" + o.scene + "' is not a scene name";
        return std::nullopt;
      }
    } else if (a == "--seconds") {
      if (!need(i, a, 1)) return std::nullopt;
      if (!parseNumber(args[++i], o.seconds) || o.seconds < 0) {
        error = "--seconds: '" + args[i] + "' is not a number of seconds (0 or more)";
        return std::nullopt;
      }
      o.secondsGiven = true;
    } else if (a == "--seed") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      char* end = nullptr;
      errno = 0;
      o.seed = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || v[0] == '-' || errno != 0 || *end != '\0') {
        error = "--seed: '" + v + "' is not a whole number";
        return std::nullopt;
      }
    } else if (a == "--dt") {
      if (!need(i, a, 1)) return std::nullopt;
      if (!parseNumber(args[++i], o.dt) || o.dt <= 0 || o.dt > 1) {
        error = "--dt: '" + args[i] + "' is not a frame time above 0 and at most 1 second";
        return std::nullopt;
      }
    } else if (a == "--call") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      auto colon = v.find(':');
      auto dot = v.rfind('.');
      ScheduledCall c{};
      if (colon == std::string::npos || dot == std::string::npos || dot < colon ||
          !parseNumber(v.substr(0, colon), c.at) || c.at < 0 || dot == colon + 1 || dot + 1 == v.size()) {
        error = "--call: '" + v + "' is not T:Class.Method";
        return std::nullopt;
      }
      c.className = v.substr(colon + 1, dot - colon - 1);
      c.method = v.substr(dot + 1);
      o.calls.push_back(c);
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--tap") {
      if (!need(i, a, 1)) return std::nullopt;
      double t = 0;
      if (!parseNumber(args[++i], t) || t < 0) {
        error = "--tap: '" + args[i] + "' is not a time in seconds";
        return std::nullopt;
      }
      o.taps.push_back(t);
    } else if (a == "--click") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      auto colon = v.find(':');
      ScheduledClick c{};
      if (colon == std::string::npos || colon + 1 == v.size() || !parseNumber(v.substr(0, colon), c.at) || c.at < 0) {
        error = "--click: '" + v + "' is not T:PATH";
        return std::nullopt;
      }
      c.path = v.substr(colon + 1);
      o.clicks.push_back(c);
    } else if (a == "--drag") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      const auto first = v.find(':');
      const auto last = v.rfind(':');
      const auto middle = last == std::string::npos || last == 0 ? std::string::npos : v.rfind(':', last - 1);
      ScheduledDrag d{};
      if (first == std::string::npos || middle == std::string::npos || middle <= first + 1 ||
          !parseNumber(v.substr(0, first), d.at) || d.at < 0 || !parseNumber(v.substr(middle + 1, last - middle - 1), d.dx) ||
          !parseNumber(v.substr(last + 1), d.seconds) || d.seconds < 0) {
        error = "--drag: '" + v + "' is not T:PATH:DX:SECONDS (T and SECONDS 0 or more)";
        return std::nullopt;
      }
      d.path = v.substr(first + 1, middle - first - 1);
      o.drags.push_back(d);
    } else if (a == "--trace") {
      if (!need(i, a, 2)) return std::nullopt;
      o.traceFile = args[++i];
      o.traceFields = splitList(args[++i]);
      if (o.traceFields.empty()) {
        error = "--trace: no fields given";
        return std::nullopt;
      }
    } else if (a == "--report") {
      if (!need(i, a, 1)) return std::nullopt;
      o.reportFile = args[++i];
    } else if (a == "--data-dir") {
      if (!need(i, a, 1)) return std::nullopt;
      o.dataFolder = args[++i];
    } else if (a == "--assets") {
      if (!need(i, a, 1)) return std::nullopt;
      o.assetFolder = args[++i];
    } else if (a == "--screenshot") {
      if (!need(i, a, 1)) return std::nullopt;
      o.screenshotFile = args[++i];
      if (o.screenshotFile.empty()) {
        error = "--screenshot: no file given";
        return std::nullopt;
      }
    } else if (a == "--at") {
      if (!need(i, a, 1)) return std::nullopt;
      if (!parseNumber(args[++i], o.screenshotAt) || o.screenshotAt < 0) {
        error = "--at: '" + args[i] + "' is not a time in seconds (0 or more)";
        return std::nullopt;
      }
      o.screenshotAtGiven = true;
    } else if (a == "--window") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      const auto x = v.find('x');
      double w = 0, h = 0;
      if (x == std::string::npos || !parseNumber(v.substr(0, x), w) || !parseNumber(v.substr(x + 1), h) || w < 16 ||
          h < 16 || w > 16384 || h > 16384 || w != std::floor(w) || h != std::floor(h)) {
        error = "--window: '" + v + "' is not a size like 540x960 (16 to 16384 each way)";
        return std::nullopt;
      }
      o.windowWidth = static_cast<int>(w);
      o.windowHeight = static_cast<int>(h);
    } else if (a == "--settings") {
      if (!need(i, a, 1)) return std::nullopt;
      o.settings.file = args[++i];
      if (o.settings.file.empty()) {
        error = "--settings: no file given";
        return std::nullopt;
      }
    } else if (a == "--probe-host" || a == "--ad-game-id" || a == "--store-package" || a == "--web-page") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      const char* key = a == "--probe-host" ? "probeHost" : a == "--ad-game-id" ? "adGameId"
                        : a == "--store-package" ? "storePackage" : "webPage";
      if (std::string why = settingsValueProblem(key, v); !why.empty()) {
        error = a + ": " + why;
        return std::nullopt;
      }
      SettingsLayer& l = o.settings.values;
      (a == "--probe-host" ? l.probeHost : a == "--ad-game-id" ? l.adGameId : a == "--store-package" ? l.storePackage
                                                                                                     : l.webPage) = v;
    } else if (a == "--ad") {
      if (!need(i, a, 1)) return std::nullopt;
      auto script = adScriptNamed(args[++i]);
      if (!script) {
        error = "--ad: '" + args[i] + "' is not one of completed, skipped, unknown, fail";
        return std::nullopt;
      }
      o.adScript = *script;
      o.adScriptGiven = true;
    } else {
      error = "unknown flag '" + a + "' (see --help)";
      return std::nullopt;
    }
  }
  if (o.adScriptGiven && !o.headless) {
    error = "--ad scripts the advertisements of a headless run: it needs --headless";
    return std::nullopt;
  }
  if (!o.drags.empty() && !o.headless) {
    error = "--drag scripts the pointer of a headless run: it needs --headless";
    return std::nullopt;
  }
  if (o.screenshotAtGiven && o.screenshotFile.empty()) {
    error = "--at needs --screenshot FILE";
    return std::nullopt;
  }
  if (!o.screenshotFile.empty() && o.secondsGiven && o.screenshotAt > o.seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "--at %g is after the end of the run (--seconds %g)", o.screenshotAt, o.seconds);
    error = text;
    return std::nullopt;
  }
  return o;
}

}  // namespace egg
