/*
 * Carries one synchronise or combine job from the command line to a reported result. RunMergely
 * parses the arguments, lets CMergelyDlg settle the input and output paths, starts a worker thread
 * and waits for it. The worker has the document collect the linked files once, then creates and
 * writes the output, repeating that part while RetryOutputError offers another path. The mode must
 * be set before SetupCommandLine, because the output extension depends on it.
 * m_document.m_outputPath is shared by these steps and names the output in the messages and the
 * final report.
 */
#include "MergelyJob.h"

#include "Errdeck.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The directory keeps its closing separator and the extension its dot, so joining the four parts
// gives a usable path.
struct PathParts {
    std::string drive, dir, name, ext;
};

PathParts Split(const std::string& path) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path.c_str(), drive, dir, fname, ext);
    return PathParts{drive, dir, fname, ext};
}

// The pattern must take one string. Results are cut at 1023 characters.
std::string Format(const char* pattern, const std::string& value) {
    char text[1024];
    std::snprintf(text, sizeof text, pattern, value.c_str());
    return text;
}

// Reads hexadecimal, so 10 means 16; text that is no number gives 0.
LONG Hex(const char* text) {
    unsigned value = 0;
    std::sscanf(text, "%x", &value);
    return static_cast<LONG>(value);
}

// The fallback folder for outputs on a full or write-protected medium: a
// per-user work folder, since the program's own folder is not writable on
// an installed system. Empty when it cannot be made.
std::string MakeFallbackFolder() {
    return kq::CacheFolder("Mergely/Temp");
}

} // namespace

void CMergelyCommandLineInfo::ParseParam(const char* param) {
    if (*param == '/' || *param == '-') ++param;
    // Shorter text would let the key loop read past its terminator.
    if (std::strlen(param) < 4) return;
    char prefix[5] = {};
    for (int i = 0; i < 4; ++i)
        prefix[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(param[i])));
    const char* value = param + 4;
    // A path that is too long is not stored; the flag makes RunMergely end with
    // SYNC_INVALID_ARGUMENT.
    auto path = [&](std::string* field) {
        if (std::strlen(value) >= MAX_PATH)
            m_tooLong = true;
        else
            *field = value;
    };
    if (!std::strcmp(prefix, "PWH="))
        m_parent = static_cast<HWND>(Hex(value));
    else if (!std::strcmp(prefix, "IFN="))
        path(&m_input);
    else if (!std::strcmp(prefix, "OFN="))
        path(&m_output);
    else if (!std::strcmp(prefix, "SWF="))
        m_showMessages = Hex(value);
    else if (!std::strcmp(prefix, "TYP="))
        m_mode = Hex(value);
}

void CMergelyCommandLineInfo::Parse(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        ParseParam(argument.c_str());
}

CMergelyDlg::CMergelyDlg(IViewerLink* viewer, IStatusDisplay* status)
    : m_viewer(viewer), m_document(viewer, status) {
    m_fallbackFolder = MakeFallbackFolder();
}

// Destroying a std::thread that is still joinable ends the program, and the worker uses this
// object's members until it finishes.
CMergelyDlg::~CMergelyDlg() {
    WaitForWorker();
}

void CMergelyDlg::SetShowMessages(bool show) {
    m_showMessages = show;
    m_document.m_showMessages = show;
    // Without messages the one-time timing notice is off as well.
    if (!show) m_document.m_timingNoticeShown = true;
}

int CMergelyDlg::SetupCommandLine(const char* input, const char* output, HWND parent) {
    m_parent = parent;
    m_document.m_parent = parent;
    const PathParts in = Split(input ? input : "");
    // The name test comes first, so a null input returns before strlen sees it.
    if (in.name.empty() || in.ext.empty() || std::strlen(input) >= MAX_PATH)
        return SYNC_INVALID_ARGUMENT;
    m_input = input;

    std::string out;
    if (output && *output) {
        const PathParts given = Split(output);
        // An output name without a directory goes to the input's folder: for C:\data\run.kqd,
        // x.kqs becomes C:\data\x.kqs. With no output given, the input's name takes the mode's
        // extension.
        out = given.dir.empty() ? in.drive + in.dir + given.name + given.ext : output;
    } else {
        out = in.drive + in.dir + in.name + (m_mode == kModeSynchronise ? ".kqs" : ".kqc");
    }
    if (out.size() >= MAX_PATH) return SYNC_INVALID_ARGUMENT;
    const PathParts parts = Split(out);
    if (parts.name.empty()) return SYNC_INVALID_ARGUMENT;
    const char* wanted = m_mode != kModeSynchronise ? ".kqc" : ".kqs";
    if (strcasecmp(parts.ext.c_str(), wanted) != 0) return SYNC_INVALID_ARGUMENT;
    // Kept apart from the path because RetryOutputError numbers its names from this one.
    m_baseName = parts.name;
    m_document.m_outputPath = out;
    return 0;
}

void CMergelyDlg::StartWorker(int (CMergelyDlg::*worker)()) {
    // Cleared before the thread exists, so a quick worker's true cannot be overwritten. The
    // worker's return value is dropped; ReportResultToParent stores it in m_result.
    m_workerEnded = false;
    m_worker = std::thread([this, worker] {
        // The job runs below the priority of the user interface.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()),
                    getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) + 1);
        (this->*worker)();
        m_workerEnded = true;
    });
}

// Returns 1 whether or not a job was started. A finished worker still counts as running until
// WaitForWorker has joined it.
LRESULT CMergelyDlg::OnStartSync() {
    // A second start while the job runs would change the mode under the
    // running worker (its result code and messages follow the mode).
    if (m_worker.joinable()) return 1;
    m_mode = kModeSynchronise;
    StartWorker(&CMergelyDlg::SyncWorker);
    return 1;
}

LRESULT CMergelyDlg::OnStartCombine() {
    if (m_worker.joinable()) return 1;
    m_mode = kModeCombine;
    StartWorker(&CMergelyDlg::CombineWorker);
    return 1;
}

// Harmless when nothing was started. After the join, the caller can read what the worker wrote,
// such as m_result.
void CMergelyDlg::WaitForWorker() {
    if (m_worker.joinable()) m_worker.join();
}

// A failed collection skips the output but is still reported. Each round reads m_outputPath
// afresh, since RetryOutputError may have changed it, and writes only if creating succeeded.
// CombineWorker follows the same steps.
int CMergelyDlg::SyncWorker() {
    int result = m_document.CollectSyncFiles(m_input.c_str());
    if (result != 0) {
        ShowResultMessage(result);
    } else {
        int counter = 0;
        do {
            result = m_document.CreateSyncOutput(m_document.m_outputPath.c_str());
            if (result == 0) result = m_document.WriteSyncFile();
        } while (RetryOutputError(result, &counter) == 1);
    }
    ReportResultToParent(CD_SYNC_RESULT, result);
    return result;
}

int CMergelyDlg::CombineWorker() {
    int result = m_document.CollectCombineFiles(m_input.c_str());
    if (result != 0) {
        ShowResultMessage(result);
    } else {
        int counter = 0;
        do {
            result = m_document.CreateCombineOutput(m_document.m_outputPath.c_str());
            if (result == 0) result = m_document.WriteCombineFile();
        } while (RetryOutputError(result, &counter) == 1);
    }
    ReportResultToParent(CD_COMBINE_RESULT, result);
    return result;
}

void CMergelyDlg::ShowResultMessage(int result) {
    if (!m_showMessages) return;
    struct Row {
        int result, string, id, kind;
    };
    static const Row rows[] = {
        {-1, 5, 3152, MESSAGE_KIND_ERROR},  {1, 6, 3153, MESSAGE_KIND_ERROR},
        {2, 7, 3, MESSAGE_KIND_ERROR},      {3, 7, 3, MESSAGE_KIND_ERROR},
        {4, 8, 3154, MESSAGE_KIND_ERROR},   {5, 9, 4, MESSAGE_KIND_ERROR},
        {8, 13, 3157, MESSAGE_KIND_ERROR},  {9, 14, 3158, MESSAGE_KIND_ERROR},
        {10, 16, 3160, MESSAGE_KIND_ERROR}, {11, 15, 3159, MESSAGE_KIND_ERROR},
        {12, 17, 3161, MESSAGE_KIND_ERROR}, {15, 22, 3166, MESSAGE_KIND_INFORMATION},
        {16, 24, 3168, MESSAGE_KIND_ERROR}, {21, 26, 3170, MESSAGE_KIND_INFORMATION},
    };
    Row row{};
    // This result has a text for each mode, so it is not in the table. Results without a row, 0
    // among them, show nothing.
    if (result == SYNC_LATEST)
        row = m_mode == kModeSynchronise ? Row{6, 10, 3155, MESSAGE_KIND_INFORMATION}
                                         : Row{6, 30, 3171, MESSAGE_KIND_INFORMATION};
    for (const Row& r : rows)
        if (r.result == result) row = r;
    if (row.string == 0) return;
    std::string text = MergelyString(row.string);
    if (result == SYNC_SYNC_FILE_EXISTS || result == SYNC_COMBINE_FILE_EXISTS)
        text = Format(text.c_str(), m_document.m_outputPath);
    ShowMessageBox(m_viewer->Owner(), row.id, row.kind, text.c_str(), 0);
}

// Returns 1 when m_outputPath holds a new path worth trying and 0 when the run should end, which
// includes success. The caller keeps the counter, so numbering continues across rounds.
int CMergelyDlg::RetryOutputError(int result, int* counter) {
    const PathParts out = Split(m_document.m_outputPath);
    switch (result) {
    case SYNC_WRITE_PROTECTED:
    case SYNC_DISK_FULL: {
        // Writing the output elsewhere is the user's choice. Without a user
        // to ask, the run ends with the failure and the older output stays
        // where it was.
        if (!m_showMessages || !m_viewer->UserPresent()) {
            ShowResultMessage(result);
            return 0;
        }
        const std::string moved = m_fallbackFolder + out.name + out.ext;
        // Finding the output already in the fallback folder ends the run, otherwise a full disk
        // there would offer the same path again and again.
        if (m_fallbackFolder.empty() || m_fallbackFolder.size() >= MAX_PATH ||
            m_fallbackFolder == out.drive + out.dir || moved.size() + 1 > MAX_PATH) {
            ShowResultMessage(result);
            return 0;
        }
        m_document.m_outputPath = moved;
        const std::string text =
            Format(MergelyString(result == SYNC_WRITE_PROTECTED ? 18 : 19), moved);
        return ShowMessageBox(m_viewer->Owner(), result == SYNC_WRITE_PROTECTED ? 3162 : 3163,
                              MESSAGE_KIND_ERROR, text.c_str(), MB_YESNO) == IDYES;
    }
    case SYNC_ACCESS_DENIED:
    case SYNC_NAME_TAKEN: {
        // Numbered names after the base name as resolved at start; the
        // numbering stops somewhere, so an endless run of taken names ends.
        if (*counter >= kMaxRenames) {
            ShowResultMessage(result);
            return 0;
        }
        *counter += 1;
        // Built from m_baseName, not the current name, so run.kqs leads to run-1.kqs and run-2.kqs
        // instead of run-1-2.kqs.
        const std::string renamed =
            out.drive + out.dir + m_baseName + "-" + std::to_string(*counter) + out.ext;
        if (renamed.size() + 1 > MAX_PATH) {
            if (result == SYNC_ACCESS_DENIED) ShowResultMessage(result);
            return 0;
        }
        m_document.m_outputPath = renamed;
        // A taken name moves on to the next number without asking. Denied access asks first,
        // unless messages are off.
        if (result == SYNC_NAME_TAKEN || !m_showMessages) return 1;
        const std::string text = Format(MergelyString(20), renamed);
        return ShowMessageBox(m_viewer->Owner(), 3164, MESSAGE_KIND_ERROR, text.c_str(),
                              MB_YESNO) == IDYES;
    }
    default:
        ShowResultMessage(result);
        return 0;
    }
}

// Packs the result into the upper 16 bits above the code: 8 adds 0x00080000 and -1 adds
// 0xFFFF0000. Without a living parent window, the viewer is told that the job is done.
void CMergelyDlg::ReportResultToParent(DWORD code, int result) {
    m_result = result;
    if (m_parent && m_viewer->ParentExists(m_parent)) {
        char payload[kCopyDataBytes] = {};
        // The array starts zeroed and its last byte is left alone, so a path that is too long is
        // cut but still terminated.
        std::strncpy(payload, m_document.m_outputPath.c_str(), kCopyDataBytes - 1);
        const DWORD data = code | (static_cast<DWORD>(result) << 16);
        m_viewer->SendCopyData(m_parent, data, payload);
    } else {
        m_viewer->PostJobDone();
    }
}

int RunMergely(const std::vector<std::string>& arguments, IViewerLink& viewer,
               IStatusDisplay& status) {
    CMergelyCommandLineInfo info;
    info.Parse(arguments);
    CMergelyDlg dialog(&viewer, &status);
    dialog.SetMode(info.m_mode);
    int rc = info.m_tooLong ? SYNC_INVALID_ARGUMENT
                            : dialog.SetupCommandLine(info.m_input.c_str(), info.m_output.c_str(),
                                                      info.m_parent);
    dialog.SetShowMessages(info.m_showMessages != 0);
    if (rc != 0) {
        if (info.m_showMessages)
            ShowMessageBox(viewer.Owner(), 3156, MESSAGE_KIND_ERROR, MergelyString(11), 0);
        return SYNC_INVALID_ARGUMENT;
    }
    // Without a viewer to start it, the job starts itself.
    if (info.m_mode == kModeCombine)
        dialog.OnStartCombine();
    else if (info.m_mode == kModeSynchronise)
        dialog.OnStartSync();
    // Joining here makes Result read the worker's final value. With neither mode set, no thread
    // exists and this returns at once.
    dialog.WaitForWorker();
    return dialog.Result();
}
