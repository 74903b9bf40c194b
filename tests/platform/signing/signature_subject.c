/* The program the signature tests sign, alter and leave unsigned. It is never
   run: only its bytes matter. Plain C, so the tests' *.cpp glob leaves it out. */
int main(void) { return 0; }
