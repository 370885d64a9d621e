// The library's exported functions.
#include "Xportal.h"

#include "DataFileConversion.h"
#include "XportalState.h"

#include <new>

// Each text goes through SetSoftId, so a null argument leaves that slot as it was and a long text
// is cut to 31 characters. The texts are process-wide and stay set for later conversions.
extern "C" XPORTAL_API int DllSetConvertSoftID(const char* packageName, const char* packageVersion,
                                               const char* softwareName,
                                               const char* softwareVersion) {
    xportal::SetSoftId(xportal::kPackageName, packageName);
    xportal::SetSoftId(xportal::kPackageVersion, packageVersion);
    xportal::SetSoftId(xportal::kSoftwareName, softwareName);
    xportal::SetSoftId(xportal::kSoftwareVersion, softwareVersion);
    return 0;
}

// The handle is stored unchecked and replaces the former one for the whole process; the result is
// 0 whatever the handle.
extern "C" XPORTAL_API int DllSetHWND(HWND window) {
    xportal::SetProgressWindow(window);
    return 0;
}

// The arguments are gathered into one request, and the result of Run is returned unchanged. If
// something throws, the conversion object is destroyed during unwinding, before a handler picks
// the result code.
extern "C" XPORTAL_API int DllConvertKQFile(const char* inputPath, const char* outputPath, int kind,
                                            int byChannel, int firstGroup, int lastGroup,
                                            int firstChannel, int lastChannel, int unit, int fifo,
                                            int firstRecord, int lastRecord, int step,
                                            int transpose, int progress,
                                            const char* displaySettingPath) {
    // Nothing thrown inside may cross the library's boundary: memory that
    // runs out anywhere in a conversion is its memory result.
    try {
        ConvertCall request;
        // A std::string must not be built from a null pointer, so a null path becomes an empty one
        // here.
        request.input = inputPath ? inputPath : "";
        request.output = outputPath ? outputPath : "";
        request.kind = kind;
        request.byChannel = byChannel;
        request.firstGroup = firstGroup;
        request.lastGroup = lastGroup;
        request.firstChannel = firstChannel;
        request.lastChannel = lastChannel;
        request.unit = unit;
        request.fifo = fifo;
        request.firstRecord = firstRecord;
        request.lastRecord = lastRecord;
        request.step = step;
        request.transpose = transpose;
        request.progress = progress;
        request.displaySetting = displaySettingPath ? displaySettingPath : "";
        CDataFileConversion conversion(request);
        return conversion.Run();
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the catch-all, which would otherwise report a memory
        // shortage as an output failure.
        return XPORTAL_E_MEMORY;
    } catch (...) {
        return XPORTAL_E_OUTPUT;
    }
}
