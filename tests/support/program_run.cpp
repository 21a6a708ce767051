// SPDX-License-Identifier: MIT
#include "support/program_run.h"

#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/notepad_viewer.h"
#include "platform/unicode.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

// Both versions of RunProgram send the child's output to two files in a temporary folder, wait for
// the child to end and only then read the files back, so a child that writes a lot cannot block on
// a full pipe. The POSIX version also builds the child's environment from this process's own. If
// the child cannot be started, started stays false and exit_status stays -1.
extern char** environ;
#endif

namespace mogurappa::test_support {

#ifdef _WIN32

ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& folder, const ProgramEnvironment&) {
  // The child inherits the environment as it is: the variables the tests change are POSIX ones.
  ProgramRun run;
  TempDir streams;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto create = [&](const char* name) {
    // The handle must be inheritable, and CreateProcessW must be told to inherit handles, or the
    // child could not write to it.
    return ::CreateFileW((streams / name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE out = create("out");
  HANDLE err = create("err");
  // The program goes first on the command line, because CreateProcessW gets no separate
  // application name.
  std::u16string command_line = QuoteCommandLineArgument(DisplayPath(program));
  for (const std::string& arg : args)
    command_line += u" " + QuoteCommandLineArgument(Utf8ToUtf16(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line, so it gets a buffer of its own.
  std::wstring writable(command_line.begin(), command_line.end());
  if (::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                       &startup, &process)) {
    run.started = true;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
    run.exit_status = static_cast<int>(status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  ::CloseHandle(out);
  ::CloseHandle(err);
  run.out = ReadBytes(streams / "out");
  run.err = ReadBytes(streams / "err");
  return run;
}

#else

ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& folder, const ProgramEnvironment& env) {
  ProgramRun run;
  TempDir streams;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // An inherited entry is dropped if its name is unset or set anew. With "A=1" inherited and
    // "A=2" in env.set, only "A=2" reaches the child.
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool removed = false;
    for (const std::string& unset : env.unset) removed = removed || unset == name;
    for (const std::string& set : env.set)
      removed = removed || set.substr(0, set.find('=')) == name;
    if (!removed) environment.push_back(text);
  }
  for (const std::string& entry : env.set) environment.push_back(entry);
  std::vector<char*> envp;
  // The pointers are taken once the vector is complete, since growing it could move the strings
  // they point into.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::string program_name = program.native();
  std::vector<std::string> words = args;
  std::vector<char*> argv{program_name.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = (streams / "out").native();
  const std::string err = (streams / "err").native();
  // Reading standard input gives end of file at once, so the child cannot wait for a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in order, so the stream files are opened before the folder changes.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  if (posix_spawn(&pid, program_name.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    run.started = true;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gets 128 plus its number, as in a shell: signal 11 gives 139.
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadBytes(streams / "out");
  run.err = ReadBytes(streams / "err");
  return run;
}

#endif

}  // namespace mogurappa::test_support
