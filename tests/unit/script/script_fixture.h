// A session whose connection is one end of a socket pair: what a script
// sends arrives at the other end exactly, and what the test writes there
// reaches the script through the socket and the telnet engine.
#pragma once
#include "app/script/script.h"
#include "app/script/script_services.h"
#include "tests/unit/app/session_fixture.h"

#include <string>
#include <vector>

struct ScriptSession {
    ScriptSession();
    ~ScriptSession();
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

    // Writes text to a new file in the scratch directory; returns its path.
    std::string File(const std::string& name, const std::string& text);
    // Runs text as a script the way the connect sequence does.
    int Run(const std::string& text);
    int RunFile(const std::string& path);
    void HostSends(const std::string& bytes);
    // Everything the script sent to the host so far.
    std::string Sent();
    std::string LastStatus() const;
    ScriptState* State() { return ScriptStateOf(t.ctx); }

    TestSession t;
    int hostEnd = -1;
    std::string dir;
    std::string sent;
    // Answers of the reply dialog, in order; each question is recorded.
    std::vector<std::string> answers;
    std::vector<std::string> questions;
    std::vector<std::string> defaults;
    std::vector<std::vector<std::string>> started;
};
