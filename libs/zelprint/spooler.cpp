// The print system's side: its default destination and raw documents for
// its queues, through libcups (the server from CUPS_SERVER or the client
// configuration, as every CUPS client finds it).
#include "libs/zelprint/zelprint.h"

#include <cups/cups.h>

#include <cstdio>
#include <cstring>

struct RawSpoolJob {
    http_t* http;
    char queue[256];
    int jobId;
};

namespace {

void copyField(char* out, std::size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

// The server as the environment and the client configuration name it now:
// libcups keeps the first answer otherwise, and the print system may have
// moved since (a server started later, CUPS_SERVER set for a test).
void freshServer() {
    cupsSetServer(nullptr);
}

} // namespace

int DefaultPrinterDevice(PrinterDevice* device) {
    if (!device) return 0;
    freshServer();
    *device = PrinterDevice{};
    cups_dest_t* dests = nullptr;
    int count = cupsGetDests(&dests);
    const cups_dest_t* chosen = cupsGetDest(nullptr, nullptr, count, dests);
    const char* name = chosen ? chosen->name : nullptr;
    if (!name) name = cupsGetDefault();
    bool found = name && *name;
    if (found) {
        copyField(device->name, sizeof device->name, name);
        copyField(device->driver, sizeof device->driver, "CUPS");
        copyField(device->port, sizeof device->port, name);
    }
    cupsFreeDests(count, dests);
    return found ? 1 : 0;
}

RawSpoolJob* OpenRawSpool(const char* queue, const char* title) {
    if (!queue || !*queue || std::strlen(queue) >= sizeof RawSpoolJob{}.queue) return nullptr;
    freshServer();
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                30000, nullptr);
    if (!http) return nullptr;
    const char* name = title && *title ? title : "Kelvane";
    int id = cupsCreateJob(http, queue, name, 0, nullptr);
    if (id <= 0) {
        httpClose(http);
        return nullptr;
    }
    if (cupsStartDocument(http, queue, id, name, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(http, queue, id, 0);
        httpClose(http);
        return nullptr;
    }
    auto* job = new RawSpoolJob{http, {}, id};
    copyField(job->queue, sizeof job->queue, queue);
    return job;
}

int WriteRawSpool(RawSpoolJob* job, const void* data, std::size_t size) {
    if (!job) return 0;
    if (size == 0) return 1;
    return cupsWriteRequestData(job->http, static_cast<const char*>(data), size) ==
                   HTTP_STATUS_CONTINUE
               ? 1
               : 0;
}

int CloseRawSpool(RawSpoolJob* job, bool cancel) {
    if (!job) return 0;
    int ok = 0;
    if (cancel) {
        cupsFinishDocument(job->http, job->queue);
        cupsCancelJob2(job->http, job->queue, job->jobId, 0);
    } else {
        ok = cupsFinishDocument(job->http, job->queue) == IPP_STATUS_OK ? 1 : 0;
    }
    httpClose(job->http);
    delete job;
    return ok;
}
