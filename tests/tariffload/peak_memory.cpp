// peak_memory OUT PROGRAM [ARGS...]: runs PROGRAM and writes its peak resident
// memory in KiB (the high-water mark the system keeps for it) to OUT; exits
// with the program's exit code. A test helper for the memory a start costs.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_memory OUT PROGRAM [ARGS...]\n");
        return 64;
    }
    const pid_t child = fork();
    if (child < 0)
        return 70;
    if (child == 0) {
        // Ends with this wrapper, when a test kills it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        return 70;
    if (std::FILE* out = std::fopen(argv[1], "w")) {
        std::fprintf(out, "%ld\n", usage.ru_maxrss);
        std::fclose(out);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
