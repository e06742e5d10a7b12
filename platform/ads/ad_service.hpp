#pragma once
#include <string>

#include "platform/core/handle.hpp"

namespace egg {

enum class InitializationError { Unknown, InternalError, InvalidArgument };
enum class LoadError { Unknown, InitializeFailed, InternalError, InvalidArgument, NoFill, NoConnection };
enum class ShowError { NotInitialized, NotReady, VideoPlayerError, InvalidArgument, AlreadyShowing, InternalError };
enum class ShowCompletionState { Skipped, Completed, Unknown };

// The names the log lines use ("NOT_READY", "COMPLETED", ...).
const char* nameOf(InitializationError e);
const char* nameOf(LoadError e);
const char* nameOf(ShowError e);
const char* nameOf(ShowCompletionState s);

// The answers of the ad service. They arrive on the main thread between frames, never inside a
// call of the service, so a listener may call the service again from any of them.
class InitializationListener {
public:
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(InitializationError error, const std::string& message) = 0;

protected:
  ~InitializationListener() = default;
};

class LoadListener {
public:
  virtual void OnAdLoaded(const std::string& adUnitId) = 0;
  virtual void OnAdFailedToLoad(const std::string& adUnitId, LoadError error, const std::string& message) = 0;

protected:
  ~LoadListener() = default;
};

class ShowListener {
public:
  virtual void OnAdShowFailure(const std::string& adUnitId, ShowError error, const std::string& message) = 0;
  virtual void OnAdShowStart(const std::string& adUnitId) = 0;
  virtual void OnAdShowClick(const std::string& adUnitId) = 0;
  virtual void OnAdShowComplete(const std::string& adUnitId, ShowCompletionState state) = 0;

protected:
  ~ShowListener() = default;
};

// Advertisements: initialise once, load a unit, show a loaded unit. Every call answers later
// through its listener. A listener may go before its answer comes (a component destroyed with
// its scene): each call takes the listener's life token, and answers to a gone one are dropped.
class AdService {
public:
  virtual ~AdService() = default;

  virtual const std::string& name() const = 0;
  virtual void initialize(const std::string& gameId, bool testMode, InitializationListener* listener,
                          LifeView guard) = 0;
  virtual void load(const std::string& adUnitId, LoadListener* listener, LifeView guard) = 0;
  virtual void show(const std::string& adUnitId, ShowListener* listener, LifeView guard) = 0;

  // Between frames on the main thread: moves the service on by the time that passed and delivers
  // the answers that are due. True while an advertisement covers the screen: the game is
  // suspended then, as a phone suspends it, and the caller runs no game frame.
  virtual bool advance(double elapsedSeconds) = 0;
  virtual bool showing() const = 0;
};

}  // namespace egg
