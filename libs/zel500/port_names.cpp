/*
 * Turns COM numbers into device paths and lists the serial devices present. A lookup uses the
 * settings path held in one shared string, so the setter has to run first for the file's entries
 * to count; until then the built-in defaults answer. The device list comes from the directories
 * alone and does not consult the settings.
 */
#include "libs/zel500/port_names.h"

#include "platform/profile.h"

#include <algorithm>
#include <dirent.h>
#include <string>

namespace {

std::string settingsFile;
constexpr int kDefaultPorts = 4;

// Entries of dir whose names start with prefix, as full paths, sorted.
std::vector<std::string> entries(const char* dir, const char* prefix) {
    std::vector<std::string> out;
    DIR* d = opendir(dir);
    if (!d) return out;
    std::string p = prefix;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // An empty prefix matches every name, which is why the two dot entries are dropped above.
        if (name.compare(0, p.size(), p) == 0) out.push_back(std::string(dir) + "/" + name);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

void SetPortSettingsFile(const char* path) {
    settingsFile = path ? path : "";
}

std::string PortDevicePath(int comNumber) {
    if (comNumber < 1 || comNumber > 254) return "";
    // COM3 defaults to /dev/ttyS2 and COM5 to an empty string, so a number above 4 needs its own
    // key.
    std::string def =
        comNumber <= kDefaultPorts ? "/dev/ttyS" + std::to_string(comNumber - 1) : std::string();
    if (settingsFile.empty()) return def;
    std::string key = "COM" + std::to_string(comNumber);
    return ProfileGetText("Ports", key.c_str(), def.c_str(), settingsFile.c_str());
}

std::vector<std::string> ListSerialDevices() {
    std::vector<std::string> all = entries("/dev/serial/by-id", "");
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        std::vector<std::string> more = entries("/dev", prefix);
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}
