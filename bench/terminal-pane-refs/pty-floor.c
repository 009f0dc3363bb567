/* The pty floor: `cat FILE` on a fresh terminal, drained with read(8192)
 * and nothing else. Prints the bytes read and the seconds it took. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: pty-floor FILE\n");
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  int master;
  pid_t child = forkpty(&master, NULL, NULL, NULL);
  if (child < 0) {
    perror("forkpty");
    return 1;
  }
  if (child == 0) {
    execlp("cat", "cat", argv[1], (char *)NULL);
    _exit(127);
  }
  char buffer[8192];
  unsigned long long total = 0;
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      total += (unsigned long long)n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break; /* EIO: cat is done and the terminal's other side closed */
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  waitpid(child, NULL, 0);
  double seconds = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
  printf("%llu %.6f\n", total, seconds);
  return 0;
}
