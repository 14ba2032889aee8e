// A new empty working folder for each test, and the POSIX platform working
// in it. Shared by the tests of the POSIX files.
#ifndef ANSWERGEN_TESTS_POSIX_FIXTURE_H_
#define ANSWERGEN_TESTS_POSIX_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "disk-posix.h"
#include "subprocess-posix.h"
#include "test_files.h"

class PosixFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/answergen-posix-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    old_folder_ = fs::current_path();
    fs::current_path(folder_);
    const char* path = getenv("PATH");
    old_path_ = path ? path : "";
  }

  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::current_path(old_folder_);
    fs::remove_all(folder_);
  }

  static void Write(const fs::path& path, const std::string& text) {
    WriteFile(path, text);
  }

  static void WriteScript(const fs::path& path, const std::string& body) {
    Write(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read |
                              fs::perms::group_exec);
  }

  static std::string Read(const fs::path& path) { return ReadFile(path); }

  fs::path folder_, old_folder_;
  std::string old_path_;
};

class PosixPlatform : public PosixFolder {
 protected:
  // Runs a command to its end. Returns its status, and puts what it wrote
  // to standard error in *error.
  int Run(const std::string& command, std::string* error = nullptr) {
    Command program;
    program.text = command;
    ::testing::internal::CaptureStderr();
    const int status = RunToEnd(*programs_, program).status;
    const std::string text = ::testing::internal::GetCapturedStderr();
    if (error) *error = text;
    return status;
  }

  // Starts the program name.exe as a solution and waits for its end.
  // Returns how it went.
  Outcome RunSolution(const std::string& name, Solution solution = {}) {
    solution.name = name;
    const int id = programs_->Add(solution);
    const std::map<int, Outcome> ended = Await(1);
    EXPECT_EQ(ended.count(id), 1u);
    return ended.count(id) ? ended.at(id) : Outcome();
  }

  // Starts SUM.exe as a solution apart from the console in the private
  // folder .run\NAME (made here; .run must be there), its input NAME, its
  // streams .run\NAME.out and .err. Returns its number.
  int StartInFolder(const std::string& name, double time_limit = 0) {
    const std::string folder = ".run\\" + name;
    EXPECT_TRUE(disk_.MakeFolder(folder));
    Write(".run/" + name + "/SUM.INP", name + "\n");
    Solution solution;
    solution.name = "SUM";
    solution.folder = folder;
    solution.streams = {folder + ".out", folder + ".err"};
    solution.console = ConsoleUse::kApart;
    solution.wall_limit = time_limit;
    return programs_->Add(solution);
  }

  // Waits until `count` programs have ended. Returns how each went, by
  // number.
  std::map<int, Outcome> Await(std::size_t count) {
    std::map<int, Outcome> ended;
    while (ended.size() < count) {
      while (const std::optional<Finished> one = programs_->NextFinished())
        ended[one->id] = one->outcome;
      if (ended.size() < count) programs_->DoWork();
    }
    return ended;
  }

  PosixDisk disk_;
  PosixProcesses processes_{disk_};
  std::unique_ptr<SubprocessSet> programs_ = NewSubprocessSet(processes_);
};

#endif  // ANSWERGEN_TESTS_POSIX_FIXTURE_H_
