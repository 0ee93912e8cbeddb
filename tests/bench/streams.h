// The benchmark's byte streams, all made by one deterministic generator.
#pragma once
#include <string>

enum class Stream { PlainText, SgrAndAddressing, Scrolling, MixedLog, DenseCells };

const char* StreamName(Stream s);
// About bytes long; the same bytes on every call.
std::string MakeStream(Stream s, size_t bytes);
