/*
 * Finds dosbox on PATH and runs a DOS program of the current directory in it. runDosProgram checks
 * the command line, lets the user's own configuration change the job, and fills a private
 * directory with the configuration files and a link to the game directory. runAndWait then spawns
 * DOSBox and reaps it. Success is judged by the status file that the generated [autoexec] writes,
 * and the private directory is removed whether the run worked or not.
 */
#include "platform/processes/dosbox.h"

#include "platform/files/dos_files.h"
#include "platform/processes/dosbox_config.h"
#include "platform/processes/dosbox_folder.h"
#include "platform/processes/dosbox_log.h"
#include "platform/processes/program_kind.h"
#include "platform/signals/launch_guard.h"
#include "platform/signals/temporaries.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed on unchanged to posix_spawn, so DOSBox sees the same HOME and display variables as this
// program.
extern char** environ;

namespace platform {
namespace {

// Larger than any real configuration; anything bigger is not one and is left out.
constexpr long UserConfigurationLimit = 1L << 20;

// A directory can pass the X_OK test too, hence the check for a regular file. stat follows links,
// so a link to a program counts.
bool isExecutableFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The size is taken by seeking to the end. A file over the limit of 1048576 bytes or a short read
// gives false; an empty file gives true with an empty text.
bool readWholeFile(const std::string& path, std::string& text) {
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) return false;
    bool fits = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) >= 0 && std::ftell(file) <= UserConfigurationLimit;
    if (fits) {
        text.resize(static_cast<std::size_t>(std::ftell(file)));
        std::rewind(file);
        fits = std::fread(text.data(), 1, text.size(), file) == text.size();
    }
    std::fclose(file);
    return fits;
}

bool writeWholeFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wbe");
    if (file == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts because buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && written;
}

std::string currentDirectory() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

// Starts DOSBox with the signals a child expects, its console output in the log, and waits for it.
bool runAndWait(const std::string& dosbox, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // posix_spawn wants char* but does not write to the strings; they belong to the caller and
    // outlive the call.
    argv.push_back(const_cast<char*>(dosbox.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals and the blocked mask are inherited across exec. Without this reset DOSBox
    // could start deaf to Ctrl-C or to a request to end.
    for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&defaults, signal);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &unblocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t outputs;
    posix_spawn_file_actions_init(&outputs);
    int log = openDosboxLog();
    // Without a log DOSBox simply keeps this program's own output and error streams.
    if (log >= 0) {
        posix_spawn_file_actions_adddup2(&outputs, log, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&outputs, log, STDERR_FILENO);
    }
    pid_t child = 0;
    int started = posix_spawn(&child, dosbox.c_str(), &outputs, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&outputs);
    posix_spawnattr_destroy(&attributes);
    if (log >= 0) ::close(log);
    // posix_spawn returns the error number itself; it does not give -1 and set errno.
    if (started != 0) return false;
    setLaunchChild(child);
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    // Once waitpid has reaped the child its number may go to another process, so it must not stay
    // registered.
    setLaunchChild(0);
    return waited == child;
}

// The user's own DOSBox configuration as it stands; false when there is none to read.
bool readUserConfiguration(std::string& text) {
    std::string path = userDosboxConfiguration(std::getenv("HOME"));
    return !path.empty() && readWholeFile(path, text);
}

}  // namespace

std::string findDosbox() {
    const char* path = std::getenv("PATH");
    std::string directories;
    if (path != nullptr) {
        directories = path;
    } else {
        // execvp's own default when PATH is not set.
        std::size_t size = confstr(_CS_PATH, nullptr, 0);
        // confstr counts the closing NUL: for "/bin:/usr/bin" it returns 14, and the last resize
        // brings the string back to 13. 0 means there is no value.
        directories.resize(size);
        if (size > 0) confstr(_CS_PATH, directories.data(), size);
        directories.resize(size > 0 ? size - 1 : 0);
    }
    std::size_t start = 0;
    // The `<=` lets an empty last field count. With "/bin:" the second round starts at 5, the
    // length, and yields an empty directory, which stands for the current one and becomes
    // "./dosbox". An empty PATH gives one such field.
    while (start <= directories.size()) {
        std::size_t end = directories.find(':', start);
        if (end == std::string::npos) end = directories.size();
        std::string directory = directories.substr(start, end - start);
        std::string candidate = (directory.empty() ? std::string(".") : directory) + "/dosbox";
        if (isExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

bool dosboxAvailable() {
    return !findDosbox().empty();
}

bool runsInDosbox(const char* program) {
    std::string path = dosPath(program);
    return !path.empty() && programKindOfFile(path.c_str()) == ProgramKind::Dos;
}

bool dosboxMissingFor(const char* program) {
    return runsInDosbox(program) && !dosboxAvailable();
}

bool dosboxDisplayMissing() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as not set.
        if (value != nullptr && value[0] != '\0') return false;
    }
    return true;
}

std::vector<std::string> userIpxnetCommands() {
    std::string text;
    return readUserConfiguration(text) ? ipxnetCommands(text) : std::vector<std::string>{};
}

std::string userDosboxConfiguration(const char* home) {
    if (home == nullptr || home[0] == '\0') return {};
    std::string folder = std::string(home) + "/.dosbox";
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return {};
    std::string chosen;
    struct timespec chosenTime {};
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        // The prefix has 7 characters and the ending 5, so more than 12 means something stands
        // between them: "dosbox-0.74.conf" has 16 and is taken, "dosbox-.conf" has 12 and is not.
        // Testing the length first also keeps `name.size() - 5` from wrapping around on short
        // names.
        if (name.size() <= 12 || name.rfind("dosbox-", 0) != 0 || name.compare(name.size() - 5, 5, ".conf") != 0) continue;
        std::string path = folder + "/" + name;
        struct stat status {};
        if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        const struct timespec& changed = status.st_mtim;
        // readdir gives the entries in no fixed order. Equal seconds are settled by the
        // nanoseconds and equal times by the greater path, so the same files lead to the same
        // choice.
        bool later = chosen.empty() || changed.tv_sec > chosenTime.tv_sec ||
                     (changed.tv_sec == chosenTime.tv_sec &&
                      (changed.tv_nsec > chosenTime.tv_nsec || (changed.tv_nsec == chosenTime.tv_nsec && path > chosen)));
        if (later) {
            chosen = path;
            chosenTime = changed;
        }
    }
    closedir(directory);
    return chosen;
}

bool runDosProgram(const char* program, const std::vector<std::string>& arguments, const DosboxLink& link) {
    DosboxJob job;
    // The line, dosbox and the current directory are checked before the private directory is made,
    // so a refusal here leaves nothing to remove.
    if (!dosCommandLine(program, arguments, job.commandLine)) return false;
    std::string dosbox = findDosbox();
    std::string gameDirectory = currentDirectory();
    if (dosbox.empty() || gameDirectory.empty()) return false;
    job.program = program;
    job.link = link;

    std::string userText;
    bool haveUser = readUserConfiguration(userText);
    // Must come before dosboxConfiguration, which writes out what the job holds by then. It is
    // called without a user configuration too, since it also moves the link's own ipxnet command
    // into the job.
    takeUserChoices(job, userText);

    job.statusDirectory = makePrivateDirectory();
    if (job.statusDirectory.empty()) return false;
    std::string ours = dosboxConfiguration(job);
    std::string userCopy = job.statusDirectory + "/user.conf";
    std::string ourFile = job.statusDirectory + "/korbot.conf";
    std::string statusFile = job.statusDirectory + "/" + DosboxStatusFile;
    std::string gameLink = job.statusDirectory + "/" + DosboxGameLink;
    // A signal that ends the program takes the private directory with it.
    RegisteredTemporary directoryWhileHere(job.statusDirectory.c_str(), true);
    // These names are registered before the files are made, so none of them exists unregistered.
    RegisteredTemporary oursWhileHere(ourFile.c_str());
    RegisteredTemporary userCopyWhileHere(userCopy.c_str());
    RegisteredTemporary statusWhileHere(statusFile.c_str());
    RegisteredTemporary linkWhileHere(gameLink.c_str());
    std::vector<std::string> dosboxArguments;
    // The steps stop at the first failure, and DOSBox is then not started.
    bool ready = !ours.empty() && symlink(gameDirectory.c_str(), gameLink.c_str()) == 0 && writeWholeFile(ourFile, ours);
    if (ready && haveUser) {
        ready = writeWholeFile(userCopy, withoutAutoexec(userText));
        dosboxArguments = {"-conf", userCopy};
    }
    dosboxArguments.insert(dosboxArguments.end(), {"-conf", ourFile});

    // runAndWait only tells that DOSBox started and ended. The status file shows that its
    // [autoexec] got past the check for the program.
    bool ran = ready && runAndWait(dosbox, dosboxArguments) && access(statusFile.c_str(), F_OK) == 0;
    std::error_code ignored;
    // remove_all deletes the link to the game directory without following it, so the game's files
    // stay.
    std::filesystem::remove_all(job.statusDirectory, ignored);
    return ran;
}

}  // namespace platform
