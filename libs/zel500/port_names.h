// COM numbers on this system: COM n is the device path of key "COMn" in the
// [Ports] section of the settings file; COM1 to COM4 default to /dev/ttyS0
// to /dev/ttyS3.
#pragma once
#include <string>
#include <vector>

// The settings file the open calls read [Ports] from ("" for none).
void SetPortSettingsFile(const char* path);
// The device of COM comNumber (1-based); "" when there is none.
std::string PortDevicePath(int comNumber);
// Serial devices present now: /dev/serial/by-id/*, /dev/ttyUSB*,
// /dev/ttyACM*, /dev/ttyS*, in that order, sorted within each.
std::vector<std::string> ListSerialDevices();
