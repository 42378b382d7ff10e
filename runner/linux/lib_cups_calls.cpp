// libcups behind CupsCalls.
#include <cups/cups.h>

#include "cups_calls.h"

namespace vyk::runner {

namespace {

// Copies all text into owned strings, so the result stays valid after the CUPS memory is freed.
// Null names and values become empty text.
CupsCalls::Destination toDestination(const cups_dest_t& dest) {
    CupsCalls::Destination result;
    result.name = dest.name ? dest.name : "";
    result.isDefault = dest.is_default != 0;
    for (int i = 0; i < dest.num_options; ++i) {
        result.options.emplace(dest.options[i].name, dest.options[i].value ? dest.options[i].value : "");
    }
    return result;
}

// Queries and cancelling use the default connection, while creating and sending a job use _http.
// Call openJobConnection first and check it: a null _http equals CUPS_HTTP_DEFAULT, so job calls
// would go to the shared connection.
class LibCupsCalls : public CupsCalls {
public:
    ~LibCupsCalls() override { closeJobConnection(); }

    std::vector<Destination> destinations() override {
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::vector<Destination> result;
        for (int i = 0; i < count; ++i) {
            // Instances ("queue/instance") are option sets of one queue, not printers.
            if (dests[i].instance) continue;
            result.push_back(toDestination(dests[i]));
        }
        cupsFreeDests(count, dests);
        return result;
    }

    std::optional<Destination> namedDestination(const std::string& name) override {
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
        if (!dest) return std::nullopt;
        Destination result = toDestination(*dest);
        cupsFreeDests(1, dest);
        return result;
    }

    int activeJobCount(const std::string& name) override {
        cups_job_t* jobs = nullptr;
        // The 0 asks for the jobs of all users, not just the current one. A negative count signals
        // an error and is reported as no jobs.
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
        if (count > 0) cupsFreeJobs(count, jobs);
        return count > 0 ? count : 0;
    }

    bool openJobConnection() override {
        closeJobConnection();
        // AF_UNSPEC allows IPv4 and IPv6; the call blocks for at most 30000 ms while connecting.
        _http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        return _http != nullptr;
    }

    void closeJobConnection() override {
        if (_http) httpClose(_http);
        _http = nullptr;
    }

    int createJob(const std::string& name, const std::string& title) override {
        return cupsCreateJob(_http, name.c_str(), title.c_str(), 0, nullptr);
    }

    bool startRawDocument(const std::string& name, int jobId, const std::string& title) override {
        // The raw format asks CUPS to pass the bytes on unfiltered. The final 1 marks this as the
        // job's last document, and CONTINUE means the server is ready for data.
        return cupsStartDocument(_http, name.c_str(), jobId, title.c_str(), CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE;
    }

    bool writeData(const std::uint8_t* data, std::size_t size) override {
        return cupsWriteRequestData(_http, reinterpret_cast<const char*>(data), size) == HTTP_STATUS_CONTINUE;
    }

    bool finishDocument(const std::string& name) override {
        // The server's verdict on the whole upload arrives here, so successful writes alone don't
        // prove that the job was accepted.
        return cupsFinishDocument(_http, name.c_str()) == IPP_STATUS_OK;
    }

    void cancelJob(const std::string& name, int jobId) override {
        // The final 0 cancels the job without purging it. The default connection is used because
        // the job's own may already be closed.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), jobId, 0);
    }

    std::string lastError() override {
        const char* text = cupsLastErrorString();
        return text ? text : "";
    }

private:
    http_t* _http = nullptr;
};

}  // namespace

std::unique_ptr<CupsCalls> makeLibCupsCalls() {
    return std::make_unique<LibCupsCalls>();
}

}  // namespace vyk::runner
