// A temporary directory with a settings file, for the shell tests.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct TempDir {
    TempDir() {
        // mkdtemp replaces the X characters in place, so this must be a writable array.
        char tmpl[] = "/tmp/kelvane-shell-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        // The error code overload reports a failed removal here instead of throwing out of a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }
    std::string Read(const std::string& name) const { return ReadPath(File(name)); }
    static std::string ReadPath(const std::string& p) {
        // Binary mode keeps the line ends as written. A missing file reads as empty text.
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
    std::string path;
};
