#pragma once
// tundrix-tool commands register themselves here; main dispatches on the
// first argument.

#include <functional>
#include <string>
#include <vector>

namespace tundrix::tool {

struct Command {
    std::string name;     // "where", "sheets", ...
    std::string summary;  // one line for --help
    std::string usage;    // full usage text
    std::function<int(const std::vector<std::string>& args)> run;  // args after the name
};

std::vector<Command>& Registry();

struct RegisterCommand {
    explicit RegisterCommand(Command c) { Registry().push_back(std::move(c)); }
};

// Exit statuses shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the work ran and found a fault
inline constexpr int kExitUsage = 2;   // bad arguments or input

// JSON string literal with escapes.
std::string JsonString(const std::string& s);
// Prints "tundrix-tool NAME: message" on stderr.
void PrintError(const std::string& command, const std::string& message);

}  // namespace tundrix::tool
