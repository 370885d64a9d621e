#include "ConvaroApp.h"

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/SafeFile.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// The job yields to interactive work, as a below-normal thread does.
constexpr int kWorkerNiceness = 5;

void LowerThreadPriority() {
    const id_t thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0) ::setpriority(PRIO_PROCESS, thread, current + kWorkerNiceness);
}
} // namespace

int RunConvaroMain(int argc, char** argv, CConvaroStatus* status, ParentNotifier notifier) {
#ifdef __GLIBC__
    // A conversion frees and takes again read buffers and blocks of a few
    // hundred kilobytes thousands of times, on many threads. Kept in the
    // process, they are not handed back to the system and faulted in again
    // each time; what stays is at most what the run used at its peak.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    std::vector<std::string> words = kq::ArgumentsFromNative(argc, argv);
    std::vector<char*> converted;
    for (std::string& word : words)
        converted.push_back(word.data());
    converted.push_back(nullptr);
    return RunConvaro(static_cast<int>(words.size()), converted.data(), status,
                      std::move(notifier));
}

std::string RequestPathFromCommandLine(int argc, char** argv) {
    return RequestPathFromArguments(argc, argv);
}

int RunConvaro(int argc, char** argv, CConvaroStatus* status, ParentNotifier notifier) {
    CConvaroStatus plain;
    if (!status) status = &plain;
    // A stopped conversion takes its unfinished output files with it.
    kq::RemoveTemporariesOnSignals();
    const std::string requestPath = RequestPathFromCommandLine(argc, argv);
    if (requestPath.empty()) return kJobBadRequest;

    CGKQCVDocument document;
    if (document.ReadParameterFile(requestPath.c_str()) != kJobOk) return kJobBadRequest;
    if (notifier) document.SetParentNotifier(std::move(notifier));
    const HWND window = status->Open(document.m_request);
    if (document.m_request.deleteRequest) DeleteFile(requestPath.c_str());

    // The exit code stays 19 until a job ends.
    int exitCode = kJobBadRequest;
    std::mutex endLock;
    std::condition_variable endChanged;
    bool ended = false;
    std::thread worker([&] {
        LowerThreadPriority();
        document.SetStatusWindow(window);
        // Memory that runs out anywhere in the job is its memory result.
        try {
            exitCode = document.RunJob();
        } catch (const std::bad_alloc&) {
            exitCode = kJobNoMemory;
        }
        status->JobDone(exitCode);
        std::lock_guard<std::mutex> lock(endLock);
        ended = true;
        endChanged.notify_all();
    });
    // The program's thread serves the status window meanwhile. Asked whether
    // the worker has ended, it waits a moment for the end, which follows
    // the job's end message at once, rather than answering no and sleeping
    // a whole poll interval.
    status->Run(document, [&] {
        std::unique_lock<std::mutex> lock(endLock);
        return endChanged.wait_for(lock, std::chrono::milliseconds(20), [&] { return ended; });
    });
    worker.join();
    return exitCode;
}
