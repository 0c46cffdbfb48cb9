// tundrix-tool: the command-line companion of Tundrix.

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "base/large_heap.h"
#include "base/version.h"
#include "tool/drawing_tool.h"
#include "tool/tool_command.h"

namespace {

// Help asked for goes to standard output; help shown because no command was
// given is a usage error and goes to standard error.
void PrintHelp(std::ostream& out) {
    auto commands = tundrix::tool::Registry();
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    out << "tundrix-tool: batch work for Tundrix (terrain sheets, maps, survey files)\n\n"
           "usage: tundrix-tool COMMAND [ARGS...]\n"
           "       tundrix-tool COMMAND --help\n"
           "       tundrix-tool --version\n\ncommands:\n";
    for (const auto& c : commands) out << "  " << c.name << std::string(12 - std::min<size_t>(11, c.name.size()), ' ') << c.summary << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tundrix::tool;
    // A command runs once and builds its data from nothing: on small pages
    // every fresh 4 KB of it costs a fault, much of a contour run's time.
    tundrix::PutHeapOnLargePages();
    // The version needs no command and starts nothing.
    if (argc >= 2 && std::string(argv[1]) == "--version") {
        std::cout << "tundrix-tool " << tundrix::kProgramVersion << "\n" << tundrix::kLicenceNotice;
        return kExitOk;
    }
#ifdef TUNDRIX_TOOL_WITHOUT_DRAWING
    if (!RunsHere(argc, argv)) return RunInDrawingTool(argv);
#endif
    if (argc < 2) {
        PrintHelp(std::cerr);
        return kExitUsage;
    }
    if (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h" || std::string(argv[1]) == "help") {
        PrintHelp(std::cout);
        return kExitOk;
    }
    const std::string name = argv[1];
    for (const auto& c : Registry()) {
        if (c.name != name) continue;
        std::vector<std::string> args(argv + 2, argv + argc);
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            std::cout << c.usage;
            return kExitOk;
        }
        return c.run(args);
    }
    PrintError(name, "unknown command (see tundrix-tool --help)");
    return kExitUsage;
}
