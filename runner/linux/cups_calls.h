#pragma once

// The handful of CUPS client calls the raw printer makes, behind an interface
// so a failing print system can be played in tests.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vyk::runner {

class CupsCalls {
public:
    struct Destination {
        std::string name;
        bool isDefault = false;
        /// The destination's options ("printer-state", "printer-type", …).
        std::map<std::string, std::string> options;
    };

    virtual ~CupsCalls() = default;

    virtual std::vector<Destination> destinations() = 0;
    virtual std::optional<Destination> namedDestination(const std::string& name) = 0;
    virtual int activeJobCount(const std::string& name) = 0;

    /// A connection of its own for one job; the calls below use it.
    virtual bool openJobConnection() = 0;
    /// Closes the job connection; any document still being sent is cut off.
    virtual void closeJobConnection() = 0;
    /// The new job's id, 0 on failure.
    virtual int createJob(const std::string& name, const std::string& title) = 0;
    virtual bool startRawDocument(const std::string& name, int jobId, const std::string& title) = 0;
    virtual bool writeData(const std::uint8_t* data, std::size_t size) = 0;
    virtual bool finishDocument(const std::string& name) = 0;
    /// Cancels a job over the default connection.
    virtual void cancelJob(const std::string& name, int jobId) = 0;

    /// The print system's last error text ("" when it gave none).
    virtual std::string lastError() = 0;
};

/// The calls made through libcups, to the server CUPS_SERVER or the client
/// configuration names.
std::unique_ptr<CupsCalls> makeLibCupsCalls();

}  // namespace vyk::runner
