#pragma once
#include <string>
// The registry store of the page: the same REGEDIT4 file the Linux program keeps
// (platform/RegistryFileStore), in the page's in-memory file system, mirrored to the
// browser's local storage so that it outlives the page.

namespace StoreMirror {
// Local storage into the file, before anything reads the store. True when local storage
// held a store.
bool Start();
// The file into local storage when it changed since the last look.
void Sync();
// Local storage changed under the program (another page wrote it): merged into the file.
void Reload();
// A .reg file the user loaded (REGEDIT4, or a regedit export in UTF-16) replaces the store
// when it parses whole; otherwise nothing changes. Returns what went wrong, or "".
std::string LoadFile();
}  // namespace StoreMirror
