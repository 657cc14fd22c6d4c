#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/system_file_dialog.h"

extern char** environ;

namespace {

// The first executable called program in a folder of PATH, or an empty text.
std::string findOnPath(const char* program) {
    const char* folders = std::getenv("PATH");
    if (folders == nullptr) return {};
    for (const char* start = folders;; ++start) {
        const char* end = std::strchr(start, ':');
        const std::string folder(start, end != nullptr ? end - start : std::strlen(start));
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == nullptr) return {};
        start = end;
    }
}

// Reads the child's whole output; keeps it only while it fits a path.
bool readChosenPath(int descriptor, char* path) {
    uint32_t length = 0;
    bool fits = true;
    char block[256];
    for (;;) {
        const ssize_t got = read(descriptor, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (length + 1 < kDialogPathCapacity) path[length++] = block[i];
            else fits = false;
        }
    }
    while (length > 0 && (path[length - 1] == '\n' || path[length - 1] == '\r')) --length;
    path[length] = '\0';
    return fits && length > 0;
}

// Runs the chooser without a shell and takes the path it prints; a chooser that fails means cancelled.
bool runChooser(std::vector<std::string> arguments, char* path) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    const bool chosen = spawned == 0 && readChosenPath(output[0], path);
    close(output[0]);
    if (spawned != 0) return false;
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A host that ignores SIGCHLD leaves no status to read; the printed path then decides.
    const bool succeeded = waited < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (!(chosen && succeeded)) path[0] = '\0';
    return chosen && succeeded;
}

class DesktopFileDialog : public FileDialog {
public:
    bool chooseOpenPath(void*, const char* title, const char* filterName, const char* pattern, char* path) override {
        return choose(false, title, filterName, pattern, path);
    }
    bool chooseSavePath(void*, const char* title, const char* filterName, const char* pattern, char* path) override {
        return choose(true, title, filterName, pattern, path);
    }

private:
    static bool choose(bool save, const char* title, const char* filterName, const char* pattern, char* path) {
        path[0] = '\0';
        if (const std::string zenity = findOnPath("zenity"); !zenity.empty()) {
            std::vector<std::string> arguments = {zenity, "--file-selection", std::string("--title=") + title,
                                                  std::string("--file-filter=") + filterName + " | " + pattern};
            if (save) arguments.push_back("--save");
            return runChooser(arguments, path);
        }
        if (const std::string kdialog = findOnPath("kdialog"); !kdialog.empty()) {
            return runChooser({kdialog, "--title", title, save ? "--getsavefilename" : "--getopenfilename", ".",
                               std::string(pattern) + "|" + filterName},
                              path);
        }
        return false;
    }
};

}  // namespace

FileDialog& systemFileDialog() {
    static DesktopFileDialog dialog;
    return dialog;
}
