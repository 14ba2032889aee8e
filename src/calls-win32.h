// The calls that starting a program, keeping whatever it starts from
// outliving it, relaying what it writes and reading what it spent rest on,
// on Windows, gathered in one place so that a test can make each of them
// fail or tell otherwise.
#ifndef ANSWERGEN_CALLS_WIN32_H_
#define ANSWERGEN_CALLS_WIN32_H_

#include <windows.h>

struct Win32Calls {
  decltype(&CreateProcessW) create_process = CreateProcessW;
  decltype(&CreateJobObjectW) create_job = CreateJobObjectW;
  decltype(&SetInformationJobObject) set_job_information =
      SetInformationJobObject;
  decltype(&AssignProcessToJobObject) assign_to_job = AssignProcessToJobObject;
  decltype(&CreateNamedPipeW) create_pipe = CreateNamedPipeW;
  decltype(&QueryInformationJobObject) query_job_information =
      QueryInformationJobObject;
};

#endif  // ANSWERGEN_CALLS_WIN32_H_
