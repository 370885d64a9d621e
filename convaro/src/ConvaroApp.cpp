#include "ConvaroApp.h"

#include "platform/Files.h"
#include "platform/SafeFile.h"

#include <atomic>
#include <new>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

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
    std::atomic<bool> ended{false};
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
        ended = true;
    });
    // The program's thread serves the status window meanwhile.
    status->Run(document, [&ended] { return ended.load(); });
    worker.join();
    return exitCode;
}
