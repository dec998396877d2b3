/*
 * Loads a bitmap file into the owned handle, first joining the name to the program's folder when
 * asked; any failure leaves the handle empty.
 */
#include "ui/FileBitmap.h"
#include "config/ProgramPath.h"

bool CFileBitmap::Load(const wchar_t* name, bool relativeToProgram) {
    wchar_t path[kTextUnits];
    const wchar_t* file = name;
    if (relativeToProgram) {
        if (!ProgramPath(path, name)) {
            m_bitmap.Reset();
            return false;
        }
        file = path;
    }
    m_bitmap.Reset(static_cast<HBITMAP>(LoadImageW(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
    return static_cast<bool>(m_bitmap);
}
