/*
 * Reads window and menu state as plain strings that tests compare; DescribeMenu walks a menu
 * recursively and uses MenuItemText for each item's label.
 */
#include "tests/support/Ui.h"

#include <vector>

std::wstring WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    // One extra element holds the terminator; a zero or negative length still gives a one-element
    // empty buffer.
    std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
    // Building the string from data() stops at the first null, so a text shorter than the reported
    // length is trimmed.
    return text.data();
}

std::wstring ClassNameOf(HWND hwnd) {
    wchar_t name[256] = L"";
    GetClassNameW(hwnd, name, 256);
    return name;
}

std::wstring MenuItemText(HMENU menu, int position) {
    wchar_t text[1024] = L"";
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 1024;
    // TRUE selects the item by position rather than by command id; on failure the buffer stays
    // empty.
    GetMenuItemInfoW(menu, position, TRUE, &info);
    return text;
}

std::wstring DescribeMenu(HMENU menu, bool ids) {
    std::wstring line;
    const int count = GetMenuItemCount(menu);
    for (int p = 0; p < count; ++p) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_ID;
        GetMenuItemInfoW(menu, p, TRUE, &info);
        if (p) line += L"|";
        if (info.fType & MFT_SEPARATOR) {
            line += L"-";
            continue;
        }
        line += MenuItemText(menu, p);
        if (info.hSubMenu)
            line += L"[" + DescribeMenu(info.hSubMenu, ids) + L"]";
        else if (ids)
            line += L"=" + std::to_wstring(info.wID);
    }
    return line;
}

bool IconAlive(HICON icon) {
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return false;
    // GetIconInfo hands back bitmaps that the caller owns, so both are deleted.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return true;
}
