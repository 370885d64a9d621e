// Named mutexes when several programs start at once: of those that look for
// the name and then create it, exactly one finds itself first. Threads stand
// in for the programs: each handle is an open file of its own.
#include "platform/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

TEST(NamedMutex, OfProgramsStartedTogetherExactlyOneRuns) {
    constexpr int kPrograms = 8;
    constexpr int kRounds = 200;
    const char* name = "Kq Mutex Race Test";
    std::vector<std::atomic<int>> runners(kRounds);
    std::barrier start(kPrograms), end(kPrograms);
    auto program = [&] {
        for (int round = 0; round < kRounds; ++round) {
            start.arrive_and_wait();
            HANDLE h = OpenMutex(MUTEX_ALL_ACCESS, FALSE, name);
            bool runs = false;
            if (!h) {
                h = CreateMutex(nullptr, TRUE, name);
                runs = h && GetLastError() == ERROR_SUCCESS;
            }
            if (runs) {
                ++runners[round];
            } else if (h) {
                CloseHandle(h);
                h = nullptr;
            }
            end.arrive_and_wait();
            if (runs) CloseHandle(h);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kPrograms; ++i)
        threads.emplace_back(program);
    for (std::thread& t : threads)
        t.join();
    for (int round = 0; round < kRounds; ++round)
        EXPECT_EQ(runners[round].load(), 1) << "round " << round;
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, FALSE, name), nullptr);
}
