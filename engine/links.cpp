#include "engine/links.h"
#include "engine/log.h"
#include "engine/engine.h"

#include <cstdio>


namespace eng {

namespace {

LinkState& state() { return Engine::current().links(); }

}  // namespace

void openURL(const std::string& url) {
    LinkState& s = state();
    s.opened.push_back(url);
    // Copies, so a callback may replace itself or the other one safely.
    if (auto observer = s.observer) observer(url);
    if (auto opener = s.opener) {
        if (!opener(url)) logFormat(LogLevel::Warn, "links: could not open %s", url.c_str());
    }
}

// This is the live list: it grows with later requests and empties on clearOpenedLinks, so copy it
// to keep it.
const std::vector<std::string>& openedLinks() { return state().opened; }

void clearOpenedLinks() { state().opened.clear(); }

void setLinkOpener(std::function<bool(const std::string& url)> opener) { state().opener = std::move(opener); }

void setLinkObserver(std::function<void(const std::string& url)> observer) { state().observer = std::move(observer); }

}  // namespace eng
