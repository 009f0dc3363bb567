/* The program the real adapter debugs: a breakpoint goes on the marked line,
   and the stack there is main -> add. */
#include <stdio.h>

static int add(int a, int b) {
  int sum = a + b; /* breakpoint */
  return sum;
}

int main(void) {
  int total = 0;
  for (int i = 0; i < 3; ++i) total = add(total, i);
  printf("total %d\n", total);
  return total == 3 ? 0 : 1;
}
