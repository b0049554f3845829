#pragma once
// Text at the Win32 boundary: the program's texts are UTF-8, the system's wide calls
// take UTF-16.

#include <string>

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);
