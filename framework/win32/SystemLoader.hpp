// The system's library loader, for DynamicLibrary.cpp, which cannot see
// <windows.h> beside the framework's functions of the same names.
#ifndef FRAMEWORK_SYSTEMLOADER_HPP
#define FRAMEWORK_SYSTEMLOADER_HPP

#include <string>

#include "WindowHandles.hpp"

HMODULE SystemLoadLibrary(const char* fileName);   // LoadLibraryA
void* SystemProcAddress(HMODULE module, const char* name);  // GetProcAddress
bool SystemFreeLibrary(HMODULE module);  // FreeLibrary
// GetLastError's code, and its message.
std::string SystemLastError();

#endif  // FRAMEWORK_SYSTEMLOADER_HPP
