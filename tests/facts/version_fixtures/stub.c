/* The smallest program a version resource can be linked into. */
void start(void) {}
