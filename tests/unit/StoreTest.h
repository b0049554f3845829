#pragma once
// The fixture of the store tests that run on every platform: a private registry file on
// Linux (TempStore.h), the program's key in Wine's registry on Windows
// (win32/WineRegistry.h). Both fill the program's key with WriteKey(value lines) and
// take it away with RemoveProgramKey().

#ifdef _WIN32
#include "WineRegistry.h"
using StoreTest = WineRegistryTest;
#else
#include "TempStore.h"
using StoreTest = TempStoreTest;
#endif
