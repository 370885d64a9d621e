// unitsim: plays the units of a description file on loopback until the
// time is up or it is interrupted, printing where each unit listens.
#include "unitsim/UnitSim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

void Usage() {
    std::fprintf(stderr, "usage: unitsim DESCRIPTION [--log FILE] [--seconds N] [--inside-netns]\n"
                         "               [--tcp-address A] [--tcp-port P] [--udp-address A]\n"
                         "               [--reply-address A] [--udp-port P]\n");
}

// Accepts a whole decimal number from 0 to 65535 and leaves *port alone otherwise. "80x" fails
// because strtol stops at the x, and empty text is turned down by the first test. Port 0 passes
// and lets the system pick one.
bool ParsePort(const char* text, uint16_t* port) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || v < 0 || v > 65535) return false;
    *port = uint16_t(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string description;
    unitsim::SimOptions options;
    long seconds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value matches none of the branches that need one and
        // ends in the usage branch.
        const bool hasValue = i + 1 < argc;
        if (arg == "--inside-netns") {
            options.insideNetns = true;
        } else if (arg == "--log" && hasValue) {
            options.logPath = argv[++i];
        } else if (arg == "--seconds" && hasValue) {
            char* end = nullptr;
            seconds = std::strtol(argv[++i], &end, 10);
            // The comma expression prints the usage and yields exit status 2; failures after the
            // arguments are read give 1 instead.
            if (*end != '\0' || seconds < 0) return Usage(), 2;
        } else if (arg == "--tcp-address" && hasValue) {
            options.tcpFirstAddress = argv[++i];
        } else if (arg == "--udp-address" && hasValue) {
            options.udpListenAddress = argv[++i];
        } else if (arg == "--reply-address" && hasValue) {
            options.udpReplyAddress = argv[++i];
        } else if (arg == "--tcp-port" && hasValue) {
            if (!ParsePort(argv[++i], &options.tcpPort)) return Usage(), 2;
        } else if (arg == "--udp-port" && hasValue) {
            if (!ParsePort(argv[++i], &options.udpPort)) return Usage(), 2;
        } else if (!arg.empty() && arg[0] != '-' && description.empty()) {
            // The first bare argument is the description; a second one finds it filled and gets
            // the usage text.
            description = arg;
        } else {
            return Usage(), 2;
        }
    }
    if (description.empty()) return Usage(), 2;

    std::vector<unitsim::UnitDescription> units;
    std::string error;
    if (!unitsim::LoadDescription(description, &units, &error)) {
        std::fprintf(stderr, "unitsim: %s\n", error.c_str());
        return 1;
    }

    // The worker inherits the blocked signals; they are taken below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This has to come before Start, because a thread takes its signal mask from its creator.
    // Otherwise SIGINT could reach the worker and end the process before Stop runs.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    unitsim::UnitSim sim;
    if (!sim.Start(units, options, &error)) {
        std::fprintf(stderr, "unitsim: %s\n", error.c_str());
        return 1;
    }
    for (size_t i = 0; i < units.size(); ++i) {
        // Start has bound the sockets by now, so a port given as 0 is printed as the number really
        // in use.
        const unitsim::Endpoint e = sim.TcpEndpoint(i);
        std::printf("unit %zu %s tcp %s:%u\n", i, units[i].serial.c_str(), e.address.c_str(),
                    e.port);
    }
    const unitsim::Endpoint udp = sim.UdpEndpoint();
    std::printf("udp %s:%u answers from %s:%u\n", udp.address.c_str(), udp.port,
                options.udpReplyAddress.c_str(), udp.port);
    // Output to a pipe is buffered in full, so without the flush a reader would wait for these
    // lines until exit.
    std::fflush(stdout);

    // Zero stands for no time limit.
    const time_t end = seconds > 0 ? std::time(nullptr) + seconds : 0;
    for (;;) {
        timespec wait{1, 0};
        // Returns the signal number, or -1 after a second without one, which lets the time limit
        // be checked about once a second.
        if (sigtimedwait(&stopSignals, nullptr, &wait) > 0) break;
        if (end && std::time(nullptr) >= end) break;
    }
    sim.Stop();
    return 0;
}
