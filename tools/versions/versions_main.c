/* Prints the versions of both libraries through their public C API: a
 * smoke check that both shared libraries load and answer. */
#include <stdio.h>

#include "torvik32.h"
#include "untorvik32.h"

int main(void) {
  int16_t major = 0, minor = 0;
  Torvik_GetVersion(&major, &minor);
  printf("torvik32 %d.%d\n", major, minor);
  Untorvik_GetVersion(&major, &minor);
  printf("untorvik32 %d.%d\n", major, minor);
  return 0;
}
