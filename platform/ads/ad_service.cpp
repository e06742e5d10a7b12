/*
 * Maps ad errors and completion states to fixed upper-case names. The results are string literals,
 * so callers may keep the pointer and must not free it.
 */
#include "platform/ads/ad_service.hpp"

namespace egg {

const char* nameOf(InitializationError e) {
  switch (e) {
    case InitializationError::InternalError: return "INTERNAL_ERROR";
    case InitializationError::InvalidArgument: return "INVALID_ARGUMENT";
    // Unknown leaves the switch and shares the final return with values outside the enumeration.
    // With no default label, compilers can warn when a new enumerator is left out.
    case InitializationError::Unknown: break;
  }
  return "UNKNOWN";
}

const char* nameOf(LoadError e) {
  switch (e) {
    case LoadError::InitializeFailed: return "INITIALIZE_FAILED";
    case LoadError::InternalError: return "INTERNAL_ERROR";
    case LoadError::InvalidArgument: return "INVALID_ARGUMENT";
    case LoadError::NoFill: return "NO_FILL";
    case LoadError::NoConnection: return "NO_CONNECTION";
    case LoadError::Unknown: break;
  }
  return "UNKNOWN";
}

// No case here breaks out, so "UNKNOWN" is reached only by a value that matches none of the listed
// ones.
const char* nameOf(ShowError e) {
  switch (e) {
    case ShowError::NotInitialized: return "NOT_INITIALIZED";
    case ShowError::NotReady: return "NOT_READY";
    case ShowError::VideoPlayerError: return "VIDEO_PLAYER_ERROR";
    case ShowError::InvalidArgument: return "INVALID_ARGUMENT";
    case ShowError::AlreadyShowing: return "ALREADY_SHOWING";
    case ShowError::InternalError: return "INTERNAL_ERROR";
  }
  return "UNKNOWN";
}

const char* nameOf(ShowCompletionState s) {
  switch (s) {
    case ShowCompletionState::Skipped: return "SKIPPED";
    case ShowCompletionState::Completed: return "COMPLETED";
    case ShowCompletionState::Unknown: break;
  }
  return "UNKNOWN";
}

}  // namespace egg
