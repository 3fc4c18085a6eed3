// Replacing a file so that a crash or a failed write never leaves a damaged or empty file behind.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace quil {

// Writes the bytes to a given open descriptor; true when all of them were written.
using WriteBytesFn = std::function<bool(int fd, std::string_view data)>;

// Writes data to a new temporary file in the target's folder, flushes it to disk, and renames it
// over the target in one step. Until the rename the old file stays untouched; after it the new one
// is complete. A symbolic link at the path is followed, so the file it names is replaced. A new
// file gets the usual permissions (0666 less the umask), a replaced one keeps its own. On failure
// the temporary file is removed and false is returned. `write` replaces the plain write step
// (tests use it to fail or crash half-way).
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         const WriteBytesFn& write = {});

}  // namespace quil
