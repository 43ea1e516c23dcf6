#pragma once
// The maker's whole-file helpers. Contents are byte strings, written and read in binary.
// Every path must be absolute: a relative or empty one is refused, so that nothing lands in, is read
// from or is deleted in the host's current folder. Failures are returned, never thrown (except where
// ListFilesWithExtension says so).
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hollowmere
{
constexpr size_t kSmallFileLimit = 65536;
// A temporary of WriteFileAtomic this old was left by a writer that never finished.
constexpr std::chrono::seconds kStaleTemporaryAge{60};

// Replaces target whole, creating missing parent folders: the data goes to a sibling temporary of its
// own (target's name, ".partial-", a random number), is flushed to disk and closed, and only then renamed
// over target. On false target is untouched, no temporary is left, and error holds "could not write "
// and target's full path. Either way, temporaries of target's own pattern older than
// kStaleTemporaryAge (a writer killed before its rename) are deleted; nothing else is touched.
bool WriteFileAtomic(const std::filesystem::path& target, const std::string& contents, std::string& error);

// The same replacement for files that several threads, instances and processes write at once (each
// writer has its own temporary; the last rename wins). Reports only success.
bool WriteSharedFileAtomic(const std::filesystem::path& target, const std::string& contents);

// The whole contents of a regular file of at most kSmallFileLimit bytes; empty when the file is missing,
// unreadable, not a regular file (a folder, a FIFO) or larger. Reading stops at the bound.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file);

// Deletes one file (never a folder). True only when a file was deleted; otherwise error holds
// "could not delete " and the file's name (its last component).
bool RemoveFile(const std::filesystem::path& file, std::string& error);

// The regular files directly inside folder whose extension equals extension exactly (case-sensitive),
// in the order the system enumerates them; empty when folder is not a folder. Throws
// std::filesystem::filesystem_error when advancing the enumeration fails.
std::vector<std::filesystem::path> ListFilesWithExtension(const std::filesystem::path& folder,
                                                          const std::string& extension);
} // namespace hollowmere
