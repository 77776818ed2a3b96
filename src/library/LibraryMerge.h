#pragma once

#include "SnippetLibrary.h"
#include "core/Date.h"

// Merging the library in memory with the one just read from a shared file, which other programs and computers
// write too. Every computer must reach the same library from the same two, so ties are broken by content.
namespace zv::LibraryMerge {

// Combines `memory` with `file` read at time `now`: the newest version of each item (ids compared without
// case) unless a newer deletion removes it; deletions are kept for a while so that old copies cannot bring
// items back. With `base`, the library the file held when memory last took it in: an item that the file
// changed since while memory did not is the file's edit and wins whatever its date; the reverse keeps memory's.
SnippetLibrary merge(const SnippetLibrary& memory, const SnippetLibrary& file, Date now,
                     const SnippetLibrary* base = nullptr);
// Whether the file's content equals the merged library's, ignoring order, id case and top-level extras.
bool sameContent(const SnippetLibrary& file, const SnippetLibrary& merged);
// Whether merging `file` at time `now` into an empty library gives `file` back unchanged: one item per id, no
// deletion of a present item, none expired, deletions in date order, no reference to a missing group. A file
// this program wrote is settled, so the start-up can take it as it is.
bool isSettled(const SnippetLibrary& file, Date now);

} // namespace zv::LibraryMerge
