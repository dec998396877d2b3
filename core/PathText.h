// Paths as text: the folder part of a file's path.
#pragma once

// Ends `path` at its last backslash or slash, or empties it when there is none:
// C:\\Tools\\phone.exe gives C:\\Tools, and C:\\phone.exe gives C:.
void CutToDirectory(wchar_t* path);
