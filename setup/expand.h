// Copying a distribution file into place, expanding it when it is stored
// SZDD-compressed (libmspack), as LZCopy did for compressed and plain files
// alike. The copy is written beside the target under a temporary name and
// renamed over it only when complete, so a failed copy never leaves a short
// file or destroys the file it would have replaced.
#pragma once
#include <cstdint>
#include <string>

// LZEXPAND's error numbers, which the write-failure message shows.
enum : int {
    LZERROR_BADINHANDLE = -1,
    LZERROR_BADOUTHANDLE = -2,
    LZERROR_READ = -3,
    LZERROR_WRITE = -4,
    LZERROR_GLOBALLOC = -5,
};

enum class CopyStatus { Ok, OpenSource, OpenTarget, Write };
struct CopyResult {
    CopyStatus status;
    int code; // an LZERROR_ number when status is Write
};

// True when the bytes begin with the SZDD signature.
bool IsSzddData(const std::uint8_t* data, std::size_t size);

// Copies source to target, expanding SZDD data. The expanded length must be
// the one the header gives: a truncated file is refused (LZERROR_READ). The
// target gets the source's permission bits (less the umask), so a program
// stays executable.
CopyResult CopyExpanded(const std::string& source, const std::string& target);
