// The PC speaker on Linux: the kernel's pcspkr input device plays a tone of
// a given frequency (EV_SND / SND_TONE). Opening it usually needs root or
// the device's group; without it each tone is a terminal bell.
#include "platform/speaker.h"

#include <fcntl.h>
#include <glob.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/speakerdevice.h"
#include "platform/posix/terminal.h"

namespace {

constexpr int kUnknown = -2;
constexpr int kMaxEventDevices = 32;

int speakerFd = kUnknown;
volatile bool toneOn = false;

bool HasBit(const unsigned char* bits, unsigned bit) { return (bits[bit / 8] >> (bit % 8)) & 1; }

bool CanPlayTones(int fd) {
  unsigned char types[EV_MAX / 8 + 1] = {};
  unsigned char sounds[SND_MAX / 8 + 1] = {};
  return ioctl(fd, EVIOCGBIT(0, sizeof types), types) >= 0 && HasBit(types, EV_SND) &&
         ioctl(fd, EVIOCGBIT(EV_SND, sizeof sounds), sounds) >= 0 && HasBit(sounds, SND_TONE);
}

int OpenToneDevice(const char* path) {
  const int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (CanPlayTones(fd)) return fd;
  close(fd);
  return -1;
}

int FindSpeaker() {
  glob_t found{};
  int fd = -1;
  if (glob("/dev/input/by-path/*-pcspkr-event-spkr", 0, nullptr, &found) == 0) {
    for (size_t i = 0; i < found.gl_pathc && fd < 0; ++i) fd = OpenToneDevice(found.gl_pathv[i]);
  }
  globfree(&found);
  for (int n = 0; n < kMaxEventDevices && fd < 0; ++n) {
    char path[32];
    std::snprintf(path, sizeof path, "/dev/input/event%d", n);
    fd = OpenToneDevice(path);
  }
  return fd;
}

void SendTone(int hz) {
  input_event event{};
  event.type = EV_SND;
  event.code = SND_TONE;
  event.value = hz;
  const ssize_t written = write(speakerFd, &event, sizeof event);
  (void)written;  // a tone that cannot sound is no reason to stop the program
}

}  // namespace

namespace platform::posix::speaker {

void EmergencyOff() {
  if (speakerFd >= 0 && toneOn) SendTone(0);
  toneOn = false;
}

}  // namespace platform::posix::speaker

namespace platform {

void SpeakerOn(uint16_t frequencyHz) {
  if (speakerFd == kUnknown) speakerFd = FindSpeaker();
  if (speakerFd >= 0) {
    SendTone(frequencyHz);
  } else if (!toneOn) {
    platform::posix::term::Bell();
  }
  toneOn = true;
}

void SpeakerOff() {
  if (speakerFd >= 0 && toneOn) SendTone(0);
  toneOn = false;
}

void DelayMs(uint16_t milliseconds) {
  platform::posix::term::Flush();
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
