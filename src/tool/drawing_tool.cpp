/*
 * Decides from the command name which of the two tool programs handles a command line, and hands
 * lines it does not run itself over to the sibling program by replacing the current process.
 */
#include "tool/drawing_tool.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tool/tool_command.h"

namespace tundrix::tool {

bool RunsHere(int argc, char** argv) {
    if (argc < 2) return false;
    const std::string name = argv[1];
    for (const auto& c : Registry())
        if (c.name == name) return true;
    return false;
}

int RunInDrawingTool(char** argv) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The executable's own path comes from /proc/self/exe, else argv[0] made absolute; the sibling
    // lies in that folder.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv[0], ec);
    const fs::path drawing = self.parent_path() / "tundrix-tool-gui";
    ::execv(drawing.c_str(), argv);
    // Reached only when execv failed; errno still holds its reason.
    std::fprintf(stderr, "tundrix-tool: cannot start %s: %s\n", drawing.c_str(), std::strerror(errno));
    return kExitFailed;
}

}  // namespace tundrix::tool
