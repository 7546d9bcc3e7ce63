/*
 * Starts the development server as a child process and stops it again. The constructor finds the
 * program and builds the argument list. It then forks, piping the child's stdout back and sending
 * its stderr to a log file in a temporary root. It waits up to 30 seconds for one JSON line that
 * names the server's addresses. The current Settings are saved and then pointed at those
 * addresses. stop, which the destructor also calls, restores the settings, ends the child and
 * closes the pipe.
 */
#include "support/devserver_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vorlix::test {

namespace {

namespace fs = std::filesystem;

fs::path findProgram(const std::string& given) {
  if (!given.empty()) return given;
  if (const char* env = std::getenv("VORLIX_DEVSERVER")) return env;
  // Test programs live in <build>/tests/, the server in <build>/devserver/.
  std::error_code error;
  // If /proc is missing, self stays empty and the loop below never runs, so the search ends in the
  // throw.
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  // Walks upward and stops before the root. From /b/tests/t it tries
  // /b/tests/devserver/vorlix_devserver, then /b/devserver/vorlix_devserver.
  for (fs::path dir = self.parent_path(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path()) {
    fs::path candidate = dir / "devserver" / "vorlix_devserver";
    if (fs::exists(candidate)) return candidate;
  }
  throw std::runtime_error("vorlix_devserver not found; set VORLIX_DEVSERVER");
}

// Reads one line from fd within the time limit; false when the writer closed
// the pipe or the time ran out first.
bool readLine(int fd, std::string& line, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  line.clear();
  for (;;) {
    // The remaining time is worked out again on each pass, so retries and partial lines never
    // stretch the total wait past the limit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    int ready = poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char c;
    // Reads one byte at a time so nothing after the newline is taken from the pipe.
    ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    line.push_back(c);
  }
}

}  // namespace

DevServer::DevServer(Options options) : _root(std::make_unique<TempDir>()) {
  fs::path program = findProgram(options.program);
  fs::path dataDir = options.dataDir.value_or(_root->path() / "data");
  _logFile = _root->path() / "server.log";

  // Port 0 lets the server pick its ports. The ports actually used come back in the JSON line.
  std::vector<std::string> args{program.string(), "--data-dir=" + dataDir.string(), "--port=0",
                                "--messaging-port=0"};
  if (options.demo) args.emplace_back("--demo");
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  std::vector<char*> argv;
  // argv points into the strings held by args, so args must stay alive until execv.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  // O_CLOEXEC keeps these descriptors out of the server, except for the dup2 copies. Without it,
  // stray write ends would stop the parent from seeing end-of-file.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  int logFd = open(_logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (logFd < 0) throw std::runtime_error("cannot open the server log");
  // Taken before fork so the child can tell whether its parent has already gone.
  const pid_t parent = getpid();

  _pid = fork();
  if (_pid == 0) {
    // Only async-signal-safe calls until exec.
    dup2(pipeFds[1], STDOUT_FILENO);
    dup2(logFd, STDERR_FILENO);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, the death signal would never arrive, so the
    // child exits.
    if (getppid() != parent) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent must drop its write end. Otherwise readLine would not see end-of-file when the
  // server exits early. Both ends are closed before the fork check, so a failed fork leaks
  // neither.
  close(pipeFds[1]);
  close(logFd);
  if (_pid < 0) {
    close(pipeFds[0]);
    throw std::runtime_error("fork failed");
  }
  _stdout = pipeFds[0];

  std::string line;
  bool started = readLine(_stdout, line, std::chrono::seconds(30));
  if (started) {
    // Parsing without exceptions turns bad input into a discarded value, which is_object rejects.
    _info = nlohmann::json::parse(line, nullptr, false);
    started = _info.is_object() && _info.contains("endpoint");
  }
  if (!started) {
    // A constructor that throws gets no destructor call. So the log is read first, then stop reaps
    // the child explicitly. No settings are saved yet, so none are restored.
    std::string log = this->log();
    stop();
    throw std::runtime_error("vorlix_devserver did not start: " + line + "\n" + log);
  }

  _savedSettings = Settings::current();
  Settings& settings = Settings::current();
  settings.caFile = caFile();
  settings.directoryUrl = directoryUrl();
  settings.updateUrl = updateUrl();
  settings.keyManagerUrl = keyManagerBase();
  settings.messagingHost = messagingUrl();
}

DevServer::~DevServer() { stop(); }

std::string DevServer::text(const char* key) const {
  auto it = _info.find(key);
  // A missing or non-string key gives an empty string.
  return it != _info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string DevServer::log() const {
  std::ifstream in(_logFile);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void DevServer::restoreSettings() {
  if (_savedSettings) Settings::current() = *_savedSettings;
  // Resetting makes a second call a no-op, as when the destructor runs after stop.
  _savedSettings.reset();
}

int DevServer::stop() {
  restoreSettings();
  int result = -1;
  if (_pid > 0) {
    kill(_pid, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pid_t done = 0;
    // Checks every 20 ms until the child is reaped or 10 s pass.
    while ((done = waitpid(_pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The child is still running after the deadline. It is killed and reaped, and the result stays
    // -1.
    if (done == 0) {
      kill(_pid, SIGKILL);
      waitpid(_pid, &status, 0);
    } else if (done == _pid && WIFEXITED(status)) {
      result = WEXITSTATUS(status);
    }
    _pid = -1;
  }
  if (_stdout >= 0) {
    close(_stdout);
    _stdout = -1;
  }
  return result;
}

}  // namespace vorlix::test
