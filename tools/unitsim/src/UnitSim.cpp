#include "unitsim/UnitSim.h"

namespace unitsim {

struct UnitSim::Impl {};

UnitSim::UnitSim() : impl_(std::make_unique<Impl>()) {}
UnitSim::~UnitSim() = default;

bool UnitSim::Start(const std::vector<UnitDescription>&, const SimOptions&, std::string* error) {
    if (error) *error = "not available";
    return false;
}
void UnitSim::Stop() {}
bool UnitSim::IsRunning() const { return false; }
size_t UnitSim::UnitCount() const { return 0; }
Endpoint UnitSim::TcpEndpoint(size_t) const { return {}; }
std::vector<Endpoint> UnitSim::TcpEndpoints() const { return {}; }
Endpoint UnitSim::UdpEndpoint() const { return {}; }
uint16_t UnitSim::UdpPort() const { return 0; }
void UnitSim::SetTcpFault(size_t, uint32_t, TcpFault, int, uint32_t) {}
void UnitSim::SetUdpFault(size_t, uint32_t, UdpFault, int, uint32_t) {}
void UnitSim::SetUdpBurst(int) {}
void UnitSim::ClearFaults() {}
std::vector<LogEntry> UnitSim::Log() const { return {}; }
size_t UnitSim::RequestCount() const { return 0; }
void UnitSim::ClearLog() {}
bool UnitSim::WaitForRequests(size_t, std::chrono::milliseconds) const { return false; }
UnitState UnitSim::State(size_t) const { return {}; }

std::string FormatLogLine(const LogEntry&) { return {}; }

bool ParseDescription(const std::string&, const std::string& fileName,
                      std::vector<UnitDescription>*, std::string* error) {
    if (error) *error = fileName + ":1: not available";
    return false;
}
bool LoadDescription(const std::string& path, std::vector<UnitDescription>* units,
                     std::string* error) {
    return ParseDescription({}, path, units, error);
}

} // namespace unitsim
