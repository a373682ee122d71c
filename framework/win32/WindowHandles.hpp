// The Win32 types the framework's headers name, declared as <windows.h>
// declares them, so that a unit written against the framework does not take
// in the whole Win32 API (whose LoadLibrary, GetProcAddress and FreeLibrary
// would hide the framework's own).
#ifndef FRAMEWORK_WINDOWHANDLES_HPP
#define FRAMEWORK_WINDOWHANDLES_HPP

struct HWND__;
struct HFONT__;
struct HBRUSH__;
struct HINSTANCE__;
using HWND = HWND__*;
using HFONT = HFONT__*;
using HBRUSH = HBRUSH__*;
using HMODULE = HINSTANCE__*;

// A colour as 0x00BBGGRR (COLORREF).
using TColorRef = unsigned long;

#endif  // FRAMEWORK_WINDOWHANDLES_HPP
