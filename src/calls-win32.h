// The calls that starting a program, keeping whatever it starts from
// outliving it, and relaying what it writes rest on, on Windows, gathered
// in one place so that a test can make each of them fail.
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
};

#endif  // ANSWERGEN_CALLS_WIN32_H_
