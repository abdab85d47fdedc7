// Opening links (a store page, a web page). The engine never opens anything by itself: it records
// every request, tells an optional observer, and hands the link to the opener the app installs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

// Records the link, tells the observer, then calls the installed opener, if any (a failing opener
// is logged with one line, log.h).
// What the current engine (engine.h) keeps about links.
struct LinkState {
    std::vector<std::string> opened;
    std::function<bool(const std::string&)> opener;
    std::function<void(const std::string&)> observer;
};

void openURL(const std::string& url);

// Every link asked for since the start (or the last clear), in order.
const std::vector<std::string>& openedLinks();
void clearOpenedLinks();

// The platform's opener; returns whether it opened the link. nullptr removes it.
void setLinkOpener(std::function<bool(const std::string& url)> opener);
// Told of every request, before the opener runs (traces). nullptr removes it.
void setLinkObserver(std::function<void(const std::string& url)> observer);

}  // namespace eng
