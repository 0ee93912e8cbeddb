// A far-end program for the transfer tests and benchmarks.
#pragma once
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// A program started with an argument vector in a directory of its own,
// optionally with standard input and output on a file; killed with its
// process group when the object goes.
class FarProgram {
  public:
    FarProgram(const std::vector<std::string>& argv, const std::filesystem::path& dir,
               const std::string& io = "") {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
        std::string log = (dir / "program.log").string();
        if (io.empty()) {
            posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                             0600);
        } else {
            posix_spawn_file_actions_addopen(&fa, 0, io.c_str(), O_RDWR | O_NOCTTY, 0);
            posix_spawn_file_actions_adddup2(&fa, 0, 1);
        }
        posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        if (posix_spawn(&pid_, argv[0].c_str(), &fa, &attr, args.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
    }
    ~FarProgram() { Kill(); }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    // The exit status, or -1 when it is still running after ms.
    int Wait(int ms) {
        for (int waited = 0; pid_ > 0 && waited <= ms; waited += 20) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            usleep(20000);
        }
        return -1;
    }
    bool Started() const { return pid_ > 0; }

  private:
    pid_t pid_ = 0;
};
