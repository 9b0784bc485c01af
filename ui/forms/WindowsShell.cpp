#ifdef _WIN32

#include "ui/forms/WindowsShell.h"

#include <string>

#include "engine/WindowsApi.h"
#include "engine/WindowsSystem.h"

#include <shellapi.h>  // after <windows.h>, which it needs

namespace windowsshell {

namespace {

// The shell takes paths as a user types them: no "\\?\" prefix, '\' between
// the names.
std::wstring ShellPath(const QByteArray& path) {
    std::wstring wide = engine::windows::ToUtf16({path.constData(), std::size_t(path.size())});
    for (wchar_t& c : wide) {
        c = c == L'/' ? L'\\' : c;
    }
    return wide;
}

// ShellExecuteW's result is an error code up to 32, anything above means done.
bool Executed(HINSTANCE result) {
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace

bool Open(const QByteArray& path) {
    return Executed(
        ShellExecuteW(nullptr, L"open", ShellPath(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

bool ShowSelected(const QByteArray& file) {
    const std::wstring arguments = L"/select,\"" + ShellPath(file) + L"\"";
    return Executed(ShellExecuteW(nullptr, L"open", L"explorer.exe", arguments.c_str(), nullptr,
                                  SW_SHOWNORMAL));
}

}  // namespace windowsshell

#endif
