/* The program the signature tests sign, alter and leave unsigned. The
   end-to-end cases start it and read its prompt: it lives until they end it,
   so that it is held and presented whatever the load, instead of racing the
   watch with a start that ends at once. Plain C, so the tests' *.cpp glob
   leaves it out. */
#include <windows.h>

int main(void) {
  Sleep(60000);
  return 0;
}
