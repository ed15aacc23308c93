// The frame everything runs in: start-up, the event hold count, raising events through the one
// table of bindings, the message loop and the fatal error stop.
#pragma once

#include <string_view>

namespace quillora {

// kSessionEnding: the user logs off or Windows shuts down, and the process may be ended as soon
// as the window has answered.
enum class Event { kCreated, kDestroying, kClicked, kSessionEnding };

// Tells the user that a run-time error has ended the program and ends the process with exit
// code -1. No handler runs from its first step on, and nothing is saved.
[[noreturn]] void FatalErrorStop(std::string_view message);

// The whole run: start-up, the main window, the message loop. Returns the exit code.
int StartProgram();

}  // namespace quillora
