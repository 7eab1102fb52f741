#include "platform/posix/syncer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/textfile.h"

namespace platform::posix::syncer {
namespace {

// A day file and the run log are all the logger writes: more than a few
// waiting means the disk has stopped answering, and the caller then waits.
constexpr int kMaxWaiting = 8;

struct Job {
  int fd = -1;
  bool folderToo = false;
  char path[files::kMaxPathLength] = {};
};

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t jobCame = PTHREAD_COND_INITIALIZER;
pthread_cond_t jobDone = PTHREAD_COND_INITIALIZER;
Job waiting[kMaxWaiting];
int firstWaiting = 0;
int waitingCount = 0;
bool running = false;  // the thread is syncing a job it took
bool threadStarted = false;
uint16_t failure = platform::kDosOk;
char failedPath[files::kMaxPathLength] = {};
SyncFunction syncFunction = nullptr;

void CopyPath(char (&to)[files::kMaxPathLength], const char* from) {
  const size_t length = strnlen(from, files::kMaxPathLength - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

uint16_t SyncFd(int fd) {
  for (;;) {
    const int result = syncFunction != nullptr ? syncFunction(fd) : fsync(fd);
    if (result == 0) return platform::kDosOk;
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) return platform::kDosOk;  // a file that keeps nothing to sync
    return files::DosErrorOf(errno, files::Step::kClose);
  }
}

// A new file's name is on the disk only once its folder is synced too.
uint16_t SyncFolderOf(const char* path) {
  char folder[files::kMaxPathLength];
  files::FolderOf(path, folder);
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return platform::kDosOk;  // not ours to open: the file itself is synced
  const uint16_t result = SyncFd(fd);
  close(fd);
  return result;
}

uint16_t SyncAndClose(const Job& job) {
  uint16_t result = SyncFd(job.fd);
  if (result == platform::kDosOk && job.folderToo) result = SyncFolderOf(job.path);
  if (close(job.fd) != 0 && errno != EINTR && result == platform::kDosOk) {
    result = files::DosErrorOf(errno, files::Step::kClose);
  }
  return result;
}

// Called with the lock held.
void NoteResult(uint16_t result, const char* path) {
  if (result == platform::kDosOk || failure != platform::kDosOk) return;
  failure = result;
  CopyPath(failedPath, path);
}

void* Work(void*) {
  pthread_mutex_lock(&lock);
  for (;;) {
    while (waitingCount == 0) pthread_cond_wait(&jobCame, &lock);
    const Job job = waiting[firstWaiting];
    firstWaiting = (firstWaiting + 1) % kMaxWaiting;
    --waitingCount;
    running = true;
    pthread_mutex_unlock(&lock);
    const uint16_t result = SyncAndClose(job);
    pthread_mutex_lock(&lock);
    running = false;
    NoteResult(result, job.path);
    pthread_cond_broadcast(&jobDone);
  }
  return nullptr;
}

// Called with the lock held. The thread takes no signal: the program's
// handlers must run on the thread that polls.
bool StartThread() {
  if (threadStarted) return true;
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  threadStarted = pthread_create(&thread, &attributes, Work, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return threadStarted;
}

// A job of that file still waiting syncs what was written since: its sync
// has not begun.
Job* WaitingFor(const char* path) {
  for (int i = 0; i < waitingCount; ++i) {
    Job& job = waiting[(firstWaiting + i) % kMaxWaiting];
    if (std::strcmp(job.path, path) == 0) return &job;
  }
  return nullptr;
}

}  // namespace

void HandOver(int fd, const char* path, bool folderToo) {
  pthread_mutex_lock(&lock);
  if (Job* same = WaitingFor(path)) {
    same->folderToo = same->folderToo || folderToo;
    pthread_mutex_unlock(&lock);
    close(fd);
    return;
  }
  if (waitingCount < kMaxWaiting && StartThread()) {
    Job& job = waiting[(firstWaiting + waitingCount) % kMaxWaiting];
    job.fd = fd;
    job.folderToo = folderToo;
    CopyPath(job.path, path);
    ++waitingCount;
    pthread_cond_signal(&jobCame);
    pthread_mutex_unlock(&lock);
    return;
  }
  pthread_mutex_unlock(&lock);
  Job job;
  job.fd = fd;
  job.folderToo = folderToo;
  CopyPath(job.path, path);
  const uint16_t result = SyncAndClose(job);
  pthread_mutex_lock(&lock);
  NoteResult(result, path);
  pthread_mutex_unlock(&lock);
}

uint16_t TakeFailure(char (&path)[files::kMaxPathLength]) {
  pthread_mutex_lock(&lock);
  const uint16_t result = failure;
  if (result != platform::kDosOk) {
    CopyPath(path, failedPath);
    failure = platform::kDosOk;
  }
  pthread_mutex_unlock(&lock);
  return result;
}

void Finish() {
  pthread_mutex_lock(&lock);
  while (waitingCount > 0 || running) pthread_cond_wait(&jobDone, &lock);
  pthread_mutex_unlock(&lock);
}

bool Busy() {
  pthread_mutex_lock(&lock);
  const bool busy = waitingCount > 0 || running;
  pthread_mutex_unlock(&lock);
  return busy;
}

void SetSyncFunction(SyncFunction sync) { syncFunction = sync; }

}  // namespace platform::posix::syncer
