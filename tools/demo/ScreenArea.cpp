/*
 * Copies a rectangle of the screen into a memory bitmap with GDI and writes it to a file as an
 * uncompressed 24-bit BMP, after clipping the rectangle to the screen.
 */
#include "tools/demo/ScreenArea.h"

#include <vector>

bool SaveScreenArea(const RECT* area, const wchar_t* path) {
    // The part starts as the whole primary screen. A given area is intersected with it, so only
    // the on-screen part of an area is kept.
    RECT part = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (area) IntersectRect(&part, &part, area);
    const int w = part.right - part.left, h = part.bottom - part.top;
    // An area wholly off screen intersects to an empty rectangle, so nothing is captured and no
    // file is created.
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, part.left, part.top, SRCCOPY);
    // The bitmap is taken out of the memory DC again before GetDIBits reads it.
    SelectObject(memory, old);

    // A positive height asks for bottom-up rows, the order a BMP file stores them in.
    BITMAPINFOHEADER info = {sizeof info, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Rows are padded to a multiple of four bytes: for w = 5, 15 bytes become 16.
    const DWORD row = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    std::vector<unsigned char> pixels(static_cast<size_t>(row) * static_cast<size_t>(h));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    // The pixels start right after the two headers. The file size is both headers plus the padded
    // rows.
    BITMAPFILEHEADER file = {0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof info + pixels.size()), 0, 0,
                             sizeof(BITMAPFILEHEADER) + sizeof info};
    HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // The && chain stops at the first failed write and returns false.
    const bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) &&
                    WriteFile(out, &info, sizeof info, &written, nullptr) &&
                    WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
    CloseHandle(out);
    return ok;
}
