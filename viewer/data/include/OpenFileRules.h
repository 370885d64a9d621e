// What the viewer decides about a path before it opens it: the file class
// by extension, the path as typed or passed (quotes), whether it exists,
// and whether two data files are pieces of one measurement that a combine
// would join.
#pragma once

#include "platform/WinTypes.h"

#include <string>

// File classes: 1 data, synchronised or combined file; 2 report file;
// 3 manual-sample file; 0 anything else.
enum DataFileClass : int {
    kFileNotViewer = 0,
    kFileData = 1,
    kFileReport = 2,
    kFileManual = 3,
};

// The class of the path by its extension, without regard to case.
int ClassifyDataFile(const char* path);

// The path longest path the viewer opens, in bytes.
inline constexpr size_t kMaxOpenPath = 259;

// The path to open from what was given: one leading double quote is
// skipped and then the text is cut at its last double quote, so that a
// quoted path, a quoted path followed by more text and the bare path give
// the same file. A name that does not begin with a quote is taken whole
// (names may hold quotes). False for an empty result or one longer than
// kMaxOpenPath: such a path is refused, never cut to another file's name.
bool NormaliseOpenPath(const char* given, std::string& out);

// Whether the path names an existing file that is not a folder.
bool DataFileExists(const char* path);

// What says whether two data files join: the measurement, the file number,
// how the recording began and ended (2: at a divided point), and the
// identity of the first unit.
struct RelatedFileKey {
    GUID measurement{};
    LONGLONG fileNumber = 0;
    LONG startCondition = 0;
    LONG endCondition = 0;
    LONGLONG unitIdentity = 0;
};

// Reads the key of a data file written by a unit itself; 0, the access
// library's result, or 16 for a file of another creator.
int ReadRelatedFileKey(const char* path, RelatedFileKey& key);
// Whether `found` joins `opened`: the same measurement and unit, and the
// file numbers of the same recording (other high part) or of neighbouring
// pieces divided between them.
bool KeysAreRelated(const RelatedFileKey& opened, const RelatedFileKey& found);
// Whether the folder entry (a name in `folder`) is a data file that joins
// the opened one.
bool IsRelatedFile(const std::string& folder, const std::string& name, bool isFolder,
                   const RelatedFileKey& opened);
// Whether another data file (".kqd") in the path's folder joins it.
bool HasRelatedFiles(const char* path);
