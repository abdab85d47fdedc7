// velvetora: the game in a desktop window, or headless with scripts, traces and dumps
// (`velvetora --help`).
#include <string>
#include <vector>

#include "apps/velvetora/app.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return app::runMain(args);
}
