/*
 * Turns the callbacks of an ad service into short strings that a test can compare as one sequence.
 * The three listener interfaces append to the same vector, so the order between initialization,
 * loading and showing is kept as well.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/ads/ad_service.hpp"

namespace egg::test {

// Listens to every answer of an ad service and writes each down as one short line.
struct AdRecorder final : InitializationListener, LoadListener, ShowListener {
  std::vector<std::string> heard;
  void OnInitializationComplete() override { heard.push_back("init"); }
  // The message text is left out of the line, here and in the other failure callbacks, so
  // comparisons depend on the error's name alone.
  void OnInitializationFailed(InitializationError e, const std::string&) override {
    heard.push_back(std::string("init failed ") + nameOf(e));
  }
  void OnAdLoaded(const std::string& u) override { heard.push_back("loaded " + u); }
  void OnAdFailedToLoad(const std::string& u, LoadError e, const std::string&) override {
    heard.push_back("load failed " + u + " " + nameOf(e));
  }
  void OnAdShowFailure(const std::string& u, ShowError e, const std::string&) override {
    heard.push_back("show failed " + u + " " + nameOf(e));
  }
  void OnAdShowStart(const std::string& u) override { heard.push_back("start " + u); }
  void OnAdShowClick(const std::string& u) override { heard.push_back("click " + u); }
  void OnAdShowComplete(const std::string& u, ShowCompletionState s) override {
    heard.push_back("complete " + u + " " + nameOf(s));
  }
};

}  // namespace egg::test
