/*
 * Turns the argument list into a RunOptions, or into one error message. parseOptions walks the
 * arguments once from left to right; each branch takes its own values, checks them with the
 * readers of option_values and the small helpers here, and stores them. Rules that join several
 * flags are checked after the walk, so the order of the flags does not matter to them. Some values
 * are also kept as typed, so that a later refusal can quote them.
 */
#include "app/options.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/option_values.hpp"
#include "platform/core/printable.hpp"
#include "platform/ui/ui_layout.hpp"

namespace egg {

namespace {

// Splits at commas and drops empty parts: A.x,,B.y, gives A.x and B.y, and a lone comma gives an
// empty list, which --trace refuses.
std::vector<std::string> splitList(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  // start may equal the size, after a closing comma or for empty text; find then gives npos and
  // the loop ends with nothing added.
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!part.empty()) out.push_back(part);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// Cuts off any fraction, so callers pass whole limits or round first, as the frame count does with
// std::ceil.
std::string whole(double v) { return std::to_string(static_cast<long long>(v)); }

const std::string kTimeRange = "from 0 to " + whole(kMaxRunSeconds) + " seconds";

// A time on the run's clock: 0 up to a week.
std::optional<double> parseTime(std::string_view text) {
  const auto t = parseDecimalOrFraction(text);
  if (!t || *t < 0 || *t > kMaxRunSeconds) return std::nullopt;
  return t;
}

// What is wrong with a file or folder name, or nothing. `kind`: "a file" or "a folder".
std::optional<std::string> pathProblem(const std::string& path, const std::string& kind) {
  // Each answer finishes the sentence that refuse begins with the flag and the quoted value, as in
  // --report: '' is empty: give a file.
  if (path.empty()) return "is empty: give " + kind;
  if (hasControlCharacter(path)) return "holds a control character";
  return std::nullopt;
}

// A scene path: a name, or names between slashes, as objects are named in the scene.
bool isScenePath(std::string_view path) {
  // The test for empty text comes first because front and back need a character. Canvas/PlayButton
  // passes; /Canvas, Canvas/ and Canvas//PlayButton do not.
  return !path.empty() && !hasControlCharacter(path) && path.front() != '/' && path.back() != '/' &&
         path.find("//") == std::string_view::npos;
}

}  // namespace

// The limits in this text are typed by hand: 604800 is kMaxRunSeconds, 36288000 is kMaxRunFrames
// (604800 times 60) and 100000 is kMaxDragDistance. A change to a constant in options.hpp needs
// the same change here.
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
  --seconds S            length of a headless run in seconds of the run's clock, 0 to 604800
                         (a week; default 10); a headless run takes at most 36288000 frames
  --seed N               seed of the game's random source, 0 to 18446744073709551615 (default 1)
  --dt T                 frame time of a headless run, 1/1000 to 1/3 of a second, in seconds or
                         a fraction like 1/60 (default 1/60)
  --call T:Class.Method  call a method by name at time T; the class must have exactly one
                         instance at that moment (repeatable)
  --tap T[:X:Y]          press the primary pointer at time T (repeatable): alone it lands where
                         no button is, like Space; at X:Y (reference pixels of the 1080 x 1920
                         canvas from the bottom left) a button there takes the press instead of
                         the egg, as with a real pointer
  --bot                  a player that looks ahead taps for the egg: it jumps at the end of each
                         platform and plays the next 1.5 s forward to skip a tap that would kill
                         or take one that saves; on the menu it presses play
  --click T:PATH         click the UI object at scene path PATH at time T, through the same hit
                         test a real click uses; one off screen, covered or taking no hits is
                         not clicked and the log says why (repeatable)
  --drag T:PATH:DX:S     press the UI object at PATH at time T (through the hit test, like
                         --click), carry the pointer DX reference pixels sideways (negative:
                         to the left, at most 100000 either way) over S seconds, then let go;
                         a drag that falls due while another is held starts once that one
                         ends (repeatable)
  --trace FILE FIELDS    write one JSON line per frame to FILE with the comma-separated FIELDS,
                         each Class.field of a component with one instance, or a class-wide field
  --report FILE          also write the final report to FILE
  --commit-log FILE      append one JSON line to FILE for each value handed to the preference
                         store or the save file and for each one they report on disk, for crash
                         tests (the events are listed in platform/store/commit_log.hpp)
  --data-dir DIR         folder for preferences, the save file, settings.json and the log
                         (default: preferences and save file in $XDG_DATA_HOME/eggspire or
                         ~/.local/share/eggspire, settings.json in $XDG_CONFIG_HOME/eggspire or
                         ~/.config/eggspire, the log in $XDG_STATE_HOME/eggspire or
                         ~/.local/state/eggspire)
  --assets DIR           folder holding scenes/ and fonts/ (default: the assets shipped with the
                         game: assets/ beside the binary, else ../share/eggspire from it)
  --screenshot FILE      write a PNG of the game's view to FILE at the time given by --at; with
                         --headless it is drawn offscreen (no display needed)
  --at T                 game time of the screenshot in seconds (default 0: the first frame)
  --window WxH           window size in points (default 540x960, or the size the window had when
                         the game last ended); also the screenshot's size
  --lang CODE            the language of the game's texts, a catalogue in assets/lang (en, de, fr,
                         es); default: the system's language when there is one for it, else
                         English (headless: English)
  --fullscreen           open fullscreen (the game otherwise opens as it was last left)
  --fps-cap N            window: at most N frames a second, 1 to 240 (default: the game's rate),
                         for measuring the game at a given frame rate
  --settings FILE        settings file read over the data folder's settings.json: a JSON object
                         with any of adGameId, probeHost, storePackage, webPage, jsonLink,
                         dataFolder (a regular file of at most 1 MiB, as settings.json is)
  --probe-host HOST      host the connectivity check asks, without a scheme (default example.com;
                         headless runs default to none, so they reach no network)
  --ad-game-id ID        the game's identifier at the ad service
  --store-package ID     the app's package identifier in the app store (the rate button)
  --web-page URL         the maker's web page, an https:// address
  --json-link URL        the one address fetched at start, http:// or https:// (headless runs
                         default to none; empty: no request)
  --ad OUTCOME           headless: how each shown advertisement ends: completed (default, after
                         its countdown), skipped, unknown or fail (a show failure)
  --version              the game's version
  --help                 this text

Times on the command line are unscaled seconds from 0 to 604800 (a week): a paused run still
ends on time. Numbers are decimal (2, 0.5, 1e-3); files and folders are named, never empty.
In the window, --seconds ends the game after that long, --call and --tap happen at their times
on the real clock, and a --screenshot without --seconds ends the game once it is written.
Window keys: left mouse, touch or Space tap; Escape pauses; F11 switches fullscreen. A game
controller's A taps, and its Start or B pauses.
A bad flag or value stops with a message naming the flag, the value and what is wrong with it,
and exit code 2.
)";
}

// EGGSPIRE_VERSION must expand to a string literal, since the three pieces are joined at compile
// time.
const char* versionText() { return "eggspire " EGGSPIRE_VERSION "\n"; }

// The first bad flag or value ends the walk. A repeated flag with a single value overwrites the
// earlier one, while --call, --tap, --click and --drag add to their lists. --help and --version
// only set a marker, so a bad flag beside them is still refused.
std::optional<RunOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
  RunOptions o;
  // Only counts what is left and moves nothing: the caller steps i on with ++i for each value it
  // takes. What follows is taken as the value whatever it looks like, so --report --headless names
  // the report file --headless.
  auto need = [&](size_t& i, const std::string& flag, int count) -> bool {
    if (i + count >= args.size()) {
      error = flag + " needs " + (count == 1 ? std::string("a value") : std::to_string(count) + " values");
      return false;
    }
    return true;
  };
  // Every refusal names the flag, the value as given (control characters escaped) and why.
  auto refuse = [&](const std::string& flag, const std::string& value, const std::string& why) {
    error = flag + ": '" + printable(value) + "' " + why;
    return std::nullopt;
  };
  // These texts serve the frame-count refusal at the end, and the first two must match the
  // defaults of RunOptions, 10 and 1/60. atText can start empty: without --at the picture is due
  // at 0, which takes 0 frames and is never refused there.
  std::string secondsText = "10", dtText = "1/60", atText;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--scene") {
      if (!need(i, a, 1)) return std::nullopt;
      o.scene = args[++i];
      o.sceneGiven = true;
      // With slashes and .. refused, the name stays a single file inside assets/scenes. The test
      // for .. looks anywhere in the name, so a..b is refused too.
      if (o.scene.empty() || o.scene.find('/') != std::string::npos || o.scene.find("..") != std::string::npos ||
          hasControlCharacter(o.scene))
        return refuse(a, o.scene, "is not a scene name (the NAME of assets/scenes/NAME.json)");
    } else if (a == "--lang") {
      if (!need(i, a, 1)) return std::nullopt;
      o.language = args[++i];
      // Checks the form alone, by plain a to z instead of the locale's idea of a letter; whether a
      // catalogue exists for the code is not asked here.
      const bool letters = o.language.size() >= 2 && o.language.size() <= 3 &&
                           std::all_of(o.language.begin(), o.language.end(),
                                       [](char c) { return c >= 'a' && c <= 'z'; });
      if (!letters) return refuse(a, o.language, "is not a language code like de (two or three small letters)");
    } else if (a == "--seconds") {
      if (!need(i, a, 1)) return std::nullopt;
      secondsText = args[++i];
      const auto t = parseTime(secondsText);
      if (!t) return refuse(a, secondsText, "is not a length of run " + kTimeRange + " (a week)");
      o.seconds = *t;
      o.secondsGiven = true;
    } else if (a == "--seed") {
      if (!need(i, a, 1)) return std::nullopt;
      const auto seed = parseWholeNumber(args[++i]);
      if (!seed) return refuse(a, args[i], "is not a whole number from 0 to 18446744073709551615");
      o.seed = *seed;
    } else if (a == "--dt") {
      if (!need(i, a, 1)) return std::nullopt;
      dtText = args[++i];
      // Given as 1/1000 the value is divided just as kMinFrameTime is, so the lower limit itself
      // passes.
      const auto dt = parseDecimalOrFraction(dtText);
      // Longer frames would be clamped by the frame loop while the run's clock went on.
      if (!dt || *dt < kMinFrameTime || *dt > kMaxFrameTime)
        return refuse(a, dtText, "is not a frame time from 1/1000 to 1/3 of a second");
      o.dt = *dt;
    } else if (a == "--call") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      const auto colon = v.find(':');
      const auto dot = v.rfind('.');
      std::optional<double> at;
      // The first colon ends the time and the last dot starts the method, since the time may hold
      // a dot of its own. In 2.5:Egg.jump the dot found is the one after Egg; in 2.5:Egg it is the
      // one in the time, before the colon, and the value is refused.
      if (colon != std::string::npos && dot != std::string::npos && dot > colon) at = parseTime(v.substr(0, colon));
      // at is tested first: when it is empty, colon or dot may be npos and the substr calls must
      // not run. A second dot, as in 2:A.B.c, leaves A.B as the class, which isIdentifier refuses.
      if (!at || !isIdentifier(v.substr(colon + 1, dot - colon - 1)) || !isIdentifier(v.substr(dot + 1)))
        return refuse(a, v, "is not T:Class.Method (T " + kTimeRange + "; Class and Method of letters, digits and _)");
      o.calls.push_back({*at, v.substr(colon + 1, dot - colon - 1), v.substr(dot + 1)});
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--tap") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      const auto first = v.find(':');
      const auto t = parseTime(std::string_view(v).substr(0, first));
      if (first == std::string::npos) {
        if (!t) return refuse(a, v, "is not a time " + kTimeRange + " (or T:X:Y)");
        o.taps.push_back({*t, std::nullopt});
      } else {
        const auto second = v.find(':', first + 1);
        std::optional<double> x, y;
        // A third colon stays in the text for Y, where parseDecimal refuses it. X and Y are plain
        // decimals: a fraction like 1/2 does not pass.
        if (second != std::string::npos) {
          x = parseDecimal(std::string_view(v).substr(first + 1, second - first - 1));
          y = parseDecimal(std::string_view(v).substr(second + 1));
        }
        if (!t || !x || !y || *x < 0 || *x > kCanvasSize.x || *y < 0 || *y > kCanvasSize.y)
          return refuse(a, v,
                        "is not T:X:Y (T " + kTimeRange + ", X from 0 to " + whole(kCanvasSize.x) +
                            " and Y from 0 to " + whole(kCanvasSize.y) + " reference pixels from the bottom left)");
        o.taps.push_back({*t, vec2(static_cast<float>(*x), static_cast<float>(*y))});
      }
    } else if (a == "--click") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      const auto colon = v.find(':');
      std::optional<double> at;
      // Only the first colon divides, so the path may hold colons of its own: 2:Menu:A/Play clicks
      // Menu:A/Play at 2 s.
      if (colon != std::string::npos) at = parseTime(v.substr(0, colon));
      if (!at || !isScenePath(std::string_view(v).substr(colon + 1)))
        return refuse(a, v, "is not T:PATH (T " + kTimeRange + ", PATH a scene path like Canvas/PlayButton)");
      o.clicks.push_back({*at, v.substr(colon + 1)});
    } else if (a == "--drag") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      const auto first = v.find(':');
      const auto last = v.rfind(':');
      // The path may hold colons, so the time is cut at the first colon and the two numbers at the
      // last two. In 1:Canvas/Knob:-200:0.5 the colons stand at 1, 13 and 18, and the path is the
      // 11 characters from 2. A last colon at 0 is handled apart because last - 1 would wrap round
      // to npos and search the whole text again.
      const auto middle = last == std::string::npos || last == 0 ? std::string::npos : v.rfind(':', last - 1);
      std::optional<double> at, dx, seconds;
      // Fewer than three colons put middle on first or leave it npos: in 1:Knob:5 both are 1, so
      // nothing is read and the value is refused.
      if (first != std::string::npos && middle != std::string::npos && middle > first) {
        at = parseTime(v.substr(0, first));
        dx = parseDecimalOrFraction(v.substr(middle + 1, last - middle - 1));
        seconds = parseTime(v.substr(last + 1));
      }
      if (!at || !dx || std::abs(*dx) > kMaxDragDistance || !seconds ||
          !isScenePath(std::string_view(v).substr(first + 1, middle - first - 1)))
        return refuse(a, v,
                      "is not T:PATH:DX:SECONDS (T and SECONDS " + kTimeRange + ", DX from -" +
                          whole(kMaxDragDistance) + " to " + whole(kMaxDragDistance) + " reference pixels)");
      o.drags.push_back({*at, v.substr(first + 1, middle - first - 1), *dx, *seconds});
    } else if (a == "--trace") {
      if (!need(i, a, 2)) return std::nullopt;
      o.traceFile = args[++i];
      if (auto why = pathProblem(o.traceFile, "a file")) return refuse(a, o.traceFile, *why);
      o.traceFields = splitList(args[++i]);
      // By now args[i] is the field list, not the file. Its parts are not matched against real
      // components here; only an empty list or a control character is refused.
      if (o.traceFields.empty()) return refuse(a, args[i], "names no fields (give Class.field,...)");
      if (hasControlCharacter(args[i])) return refuse(a, args[i], "holds a control character");
    } else if (a == "--report" || a == "--data-dir" || a == "--assets" || a == "--screenshot" || a == "--settings" ||
               a == "--commit-log") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      const bool folder = a == "--data-dir" || a == "--assets";
      // The chain below picks the member that receives the value. Its last arm takes whatever is
      // left, so a new flag in the condition above needs an arm of its own, or its value lands in
      // settings.file.
      if (auto why = pathProblem(v, folder ? "a folder" : "a file")) return refuse(a, v, *why);
      (a == "--report"       ? o.reportFile
       : a == "--data-dir"   ? o.dataFolder
       : a == "--assets"     ? o.assetFolder
       : a == "--screenshot" ? o.screenshotFile
       : a == "--commit-log" ? o.commitLogFile
                             : o.settings.file) = v;
    } else if (a == "--at") {
      if (!need(i, a, 1)) return std::nullopt;
      atText = args[++i];
      const auto t = parseTime(atText);
      if (!t) return refuse(a, atText, "is not a time " + kTimeRange);
      o.screenshotAt = *t;
      o.screenshotAtGiven = true;
    } else if (a == "--window") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      // Split at the first small x: 540x960 gives 540 and 960, while 540x960x2 leaves 960x2, which
      // is no whole number.
      const auto x = v.find('x');
      std::optional<uint64_t> w, h;
      if (x != std::string::npos) {
        w = parseWholeNumber(v.substr(0, x));
        h = parseWholeNumber(v.substr(x + 1));
      }
      if (!w || !h || *w < 16 || *h < 16 || *w > 16384 || *h > 16384)
        return refuse(a, v, "is not a size like 540x960 (16 to 16384 each way)");
      o.windowWidth = static_cast<int>(*w);
      o.windowHeight = static_cast<int>(*h);
      o.windowGiven = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--fps-cap") {
      if (!need(i, a, 1)) return std::nullopt;
      const auto n = parseWholeNumber(args[++i]);
      if (!n || *n < 1 || *n > 240) return refuse(a, args[i], "is not a frame rate from 1 to 240");
      o.fpsCap = static_cast<int>(*n);
    } else if (a == "--probe-host" || a == "--ad-game-id" || a == "--store-package" || a == "--web-page" ||
               a == "--json-link") {
      if (!need(i, a, 1)) return std::nullopt;
      const std::string& v = args[++i];
      // The keys are those of the settings file, so one checker, settingsValueProblem, judges a
      // value by its key. The last arm stands for --json-link, both here and in the chain that
      // stores the value.
      const char* key = a == "--probe-host"      ? "probeHost"
                        : a == "--ad-game-id"    ? "adGameId"
                        : a == "--store-package" ? "storePackage"
                        : a == "--web-page"      ? "webPage"
                                                 : "jsonLink";
      // An empty answer means the value is accepted. The message gives the flag and the reason and
      // does not go through refuse, which would quote the value.
      if (std::string why = settingsValueProblem(key, v); !why.empty()) {
        error = a + ": " + why;
        return std::nullopt;
      }
      SettingsLayer& l = o.settings.values;
      (a == "--probe-host"      ? l.probeHost
       : a == "--ad-game-id"    ? l.adGameId
       : a == "--store-package" ? l.storePackage
       : a == "--web-page"      ? l.webPage
                                : l.jsonLink) = v;
    } else if (a == "--ad") {
      if (!need(i, a, 1)) return std::nullopt;
      auto script = adScriptNamed(args[++i]);
      if (!script) return refuse(a, args[i], "is not one of completed, skipped, unknown, fail");
      o.adScript = *script;
      o.adScriptGiven = true;
    } else {
      // A value joined to its flag, as in --seed=5, ends here too, since arguments are compared
      // whole.
      error = "unknown flag '" + printable(a) + "' (see --help)";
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
  // Counts only with --seconds given: the default of 10 must not refuse --at 12, where the run
  // lasts until the picture. A picture at exactly the end is allowed.
  if (!o.screenshotFile.empty() && o.secondsGiven && o.screenshotAt > o.seconds) {
    // %g prints six significant digits at most, so both numbers fit in 96 characters with the
    // words around them.
    char text[96];
    std::snprintf(text, sizeof text, "--at %g is after the end of the run (--seconds %g)", o.screenshotAt, o.seconds);
    error = text;
    return std::nullopt;
  }
  if (o.headless) {
    // A headless screenshot without --seconds runs until the picture.
    const bool byAt = !o.screenshotFile.empty() && !o.secondsGiven;
    // The limit is on frames, not time: a week at 1/60 s makes 36288000 and just passes, while at
    // 1/120 s it makes 72576000 and is refused. A window runs on the real clock and is not
    // counted.
    const double frames = (byAt ? o.screenshotAt : o.seconds) / o.dt;
    if (frames > kMaxRunFrames)
      return refuse(byAt ? "--at" : "--seconds", byAt ? atText : secondsText,
                    "at a frame time of " + dtText + " s takes " + whole(std::ceil(frames)) +
                        " frames; a run takes at most " + whole(kMaxRunFrames) + " (a week at 60 a second)");
  }
  return o;
}

}  // namespace egg
