// The calls that keep whatever a program starts from outliving it on
// Windows, gathered in one place so that a test can make each of them fail.
#ifndef ANSWERGEN_JOBS_WIN32_H_
#define ANSWERGEN_JOBS_WIN32_H_

#include <windows.h>

struct JobCalls {
  decltype(&CreateJobObjectW) create_job = CreateJobObjectW;
  decltype(&SetInformationJobObject) set_job_information =
      SetInformationJobObject;
  decltype(&AssignProcessToJobObject) assign_to_job = AssignProcessToJobObject;
};

#endif  // ANSWERGEN_JOBS_WIN32_H_
