// The full file name of the running executable, as the system gives it (UTF-16).
#pragma once

#include "platform/file_system.h"

namespace quillora {

// Asks with a buffer that grows until the whole name fits, so names longer than MAX_PATH come
// back whole. Empty if the system cannot tell.
Path ModuleFileName();

}  // namespace quillora
