/* A bare terminal's echo: one byte to `cat` on a fresh terminal in raw mode
 * and back, read as soon as it comes, `gap` ms apart, with nothing else in
 * the way. Prints each round trip in ms, one per line. */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* Writes one byte and waits for it back; -1 on a time-out or an error. */
static double echo_once(int master, char key) {
  double start = now_ms();
  if (write(master, &key, 1) != 1) return -1;
  for (;;) {
    struct pollfd fd = {master, POLLIN, 0};
    int ready = poll(&fd, 1, 5000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    char got;
    ssize_t n = read(master, &got, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) return -1;
    if (got == key) return now_ms() - start;
  }
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: pty-echo SAMPLES GAP_MS\n");
    return 2;
  }
  int samples = atoi(argv[1]);
  int gap_ms = atoi(argv[2]);
  int master;
  pid_t child = forkpty(&master, NULL, NULL, NULL);
  if (child < 0) {
    perror("forkpty");
    return 1;
  }
  if (child == 0) {
    struct termios raw;
    tcgetattr(STDIN_FILENO, &raw);
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    execlp("cat", "cat", (char *)NULL);
    _exit(127);
  }
  /* cat is there once its first echo is. */
  if (echo_once(master, '.') < 0) {
    fprintf(stderr, "pty-echo: no echo from cat\n");
    return 1;
  }
  struct timespec gap = {gap_ms / 1000, (long)(gap_ms % 1000) * 1000000L};
  for (int i = 0; i < samples; ++i) {
    nanosleep(&gap, NULL);
    double ms = echo_once(master, (char)('a' + i % 26));
    if (ms < 0) break;
    printf("%.4f\n", ms);
  }
  close(master);
  waitpid(child, NULL, 0);
  return 0;
}
