// Every process a case starts, itself or through Kavelin (a held program, the
// Explorer of "定位", the copy an install hands over to, a program Wine starts
// on a shell call), ends with the case. One left behind would be held or
// watched by nothing the next case knows of, and under Wine it keeps the
// standard error of this test program open: ctest then waits for the end of
// that pipe until its time limit, although every case has passed.
//
// The test program puts itself in a job first; the processes it starts, and
// theirs, belong to that job. After each case, and once more at the end, the
// job's processes other than this one are named on standard error and ended.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kavelin_driver.h"
#include "platform/win32/wide_text.h"

namespace kavelin::e2e {
namespace {

using platform::win32::Narrow;

// A job that ends its processes when its last handle goes, so that not even a
// test program ended by ctest's time limit leaves any behind.
HANDLE MakeJob() {
  // Wine starts the process that draws the desktop for the first program that
  // needs it, as that program's child: it is made before the job, never in it.
  ::GetDesktopWindow();
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  if (::AssignProcessToJobObject(job, ::GetCurrentProcess()) == FALSE) {
    std::fprintf(stderr, "[ rig ] cannot put the test program in a job (error %lu): leftover processes go unseen\n",
                 ::GetLastError());
    ::CloseHandle(job);
    return nullptr;
  }
  return job;
}

std::vector<DWORD> ProcessesOf(HANDLE job) {
  // Room for many; a job with more than that is named in part.
  struct {
    JOBOBJECT_BASIC_PROCESS_ID_LIST Header;
    ULONG_PTR More[1023];
  } list{};
  std::vector<DWORD> pids;
  if (::QueryInformationJobObject(job, JobObjectBasicProcessIdList, &list, sizeof(list), nullptr) == FALSE &&
      ::GetLastError() != ERROR_MORE_DATA) {
    return pids;
  }
  const ULONG_PTR* ids = list.Header.ProcessIdList;
  for (DWORD i = 0; i < list.Header.NumberOfProcessIdsInList && i < 1024; ++i) {
    const auto pid = static_cast<DWORD>(ids[i]);
    if (pid != ::GetCurrentProcessId()) pids.push_back(pid);
  }
  return pids;
}

void EndLeftovers(HANDLE job, const std::string& after) {
  if (job == nullptr) return;
  for (const DWORD pid : ProcessesOf(job)) {
    const HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    // Ended in between: nothing is left of it.
    if (process == nullptr) continue;
    if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
      std::fprintf(stderr, "[ rig ] left running after %s: pid %lu %s, ended now\n", after.c_str(), pid,
                   Narrow(ImagePathOf(pid)).c_str());
      ::TerminateProcess(process, 1);
      ::WaitForSingleObject(process, 5000);
    }
    ::CloseHandle(process);
  }
  std::fflush(stderr);
}

class LeftoverProcesses final : public ::testing::EmptyTestEventListener {
 public:
  LeftoverProcesses() : job_(MakeJob()) {}
  ~LeftoverProcesses() override {
    if (job_ != nullptr) ::CloseHandle(job_);
  }
  LeftoverProcesses(const LeftoverProcesses&) = delete;
  LeftoverProcesses& operator=(const LeftoverProcesses&) = delete;

 private:
  void OnTestEnd(const ::testing::TestInfo& test) override {
    EndLeftovers(job_, std::string(test.test_suite_name()) + "." + test.name());
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override { EndLeftovers(job_, "the last case"); }

  HANDLE job_;
};

// Installed before main runs, so that the job holds every process a case
// starts; gtest owns the listener from then on.
const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverProcesses);
  return true;
}();

}  // namespace
}  // namespace kavelin::e2e
